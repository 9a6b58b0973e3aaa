// The marking-code pages on a registered virtual register: what each button sends and shows,
// the code field's group separators, the form's rules, and a marked item checked, accepted, sold
// and its notification read whole and confirmed.
#include "common/BinUtils.h"
#include "common/Errors.h"
#include "emulator/engine/FiscalNotifications.h"
#include "testbench/pages/fiscal_storage/untFNNotificationArchive.h"
#include "testbench/pages/marking/fmuFNKTN.h"
#include "testbench/pages/marking/fmuFNKTN2.h"
#include "testbench/pages/marking/untBarcodeMemo.h"
#include "testbench/pages/marking/untMarkingTypes.h"
#include "testbench/shell/untPageKit.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Drives the marking pages TfmFNKTN2 and TfmFNKTN on the emulated register that PageOnRegister
// sets up, registering it before each test. Tests click buttons by object name, read the page's
// result area with Lines, and look up in the engine's call log what the driver passed. Codes are
// typed on the pages with the group separator written as the text "<0x1D>". GS holds the real
// character 29 and is used to build what the engine is expected to receive. Several tests leave a
// code pending in the register, so they decline it before the next check.
const QString GS(QChar(0x1D));
const QString kSample = "0104600000000001215abcde<0x1D>91EE10<0x1D>92rQmTgiVUKpFey6SQIQ6nGu20HJaWBLzbghmGoAM5eo8=";

// The template keyword is needed because findChild is called on a dependent type. ASSERT_NE
// returns only from ClickOn, so a missing button fails the test while the caller's later steps
// still run.
template <class P> void ClickOn(P &page, const char *name)
{
    auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

} // namespace

class MarkingPages : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        Register();
    }
    // The inputs the register received with the last call of a method.
    QVariantMap LastInputs(const QString &method)
    {
        // Walks the log from its end so that the most recent call of the method is found. If there
        // is no such call, it records a failure and returns an empty map, whose value() lookups
        // then give empty or zero results.
        const QList<emu::CallRecord> log = engine->callLog();
        for (auto it = log.crbegin(); it != log.crend(); ++it)
            if (it->method == method)
                return it->inputs;
        ADD_FAILURE() << "no call of " << method.toStdString();
        return {};
    }
};

TEST_F(MarkingPages, CheckedCodeIsAcceptedSoldAndItsNotificationConfirmed)
{
    TfmFNKTN2 page;
    ASSERT_EQ(page.memBarcode->toPlainText(), kSample);
    page.cbItemStatus->setCurrentIndex(0);
    ClickOn(page, "btnCheckItemBarcode");
    const QStringList lines = Lines(page.memResult);
    ASSERT_GE(lines.size(), 13) << page.memResult->toPlainText().toStdString();
    EXPECT_EQ(lines[0], "Статус локальной проверки    : 3");
    EXPECT_EQ(lines[3], "Результат локальной проверки : 0, КМ проверен в ФН");
    EXPECT_EQ(lines[5], "Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет");
    EXPECT_EQ(lines[6], "Результат проверки КМ        : 15");
    EXPECT_EQ(lines[12], "Реквизиты ответа сервера     : 39 08 01 00 00 3D 08 01 00 01 3A 08 01 00 0F");
    // The page replaces each "<0x1D>" text with the real separator before sending, and combo index
    // 0 is sent as item status 1.
    EXPECT_EQ(LastInputs("FNCheckItemBarcode").value("BarCode").toString(), QString(kSample).replace("<0x1D>", GS));
    EXPECT_EQ(LastInputs("FNCheckItemBarcode").value("ItemStatus").toInt(), 1);

    // Accepting stores the check result, shown as 15, for the position opened below.
    ClickOn(page, "btnAcceptMarkingCode");
    EXPECT_EQ(Lines(page.memResult).value(0), "Сохраненный результат проверки КМ: 15");
    // The position of the receipt page takes the code the driver still holds.
    TDriver &d = *Driver();
    d.SetCheckType(1);
    d.SetPrice(1000000);
    d.SetQuantity(1);
    d.SetTax1(1);
    d.SetPaymentTypeSign(4);
    d.SetPaymentItemSign(33);
    d.SetStringForPrinting(QStringLiteral("Обувь"));
    // FNOperation and FNCloseCheckEx must both return 0, with Summ1 equal to the price of the
    // single item. After the receipt closes, the queue is expected to hold one notification.
    ASSERT_EQ(d.FNOperation(), 0);
    d.SetSumm1(1000000);
    ASSERT_EQ(d.FNCloseCheckEx(), 0);

    ClickOn(page, "btnGetMarkingCodeWorkStatus");
    EXPECT_EQ(Lines(page.memResult).value(6), "Количество уведомлений в очереди: 1");
    ClickOn(page, "btnBeginReadNotifications");
    EXPECT_EQ(Lines(page.memResult).value(0), "Количество уведомлений    : 1");
    ClickOn(page, "btnReadNotification");
    const QStringList read = Lines(page.memResult);
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[0], "Уведомление: 1");
    // read[3] holds the notification data in hex. Its checksum must equal the CRC line, and must
    // also equal the 16-bit value stored low byte first at data bytes 2 and 3.
    const QByteArray data = HexToBytes(read[3]);
    const quint16 crc = emu::fn::notificationChecksum(data);
    EXPECT_EQ(read[1], "CRC: " + QString::number(crc));
    EXPECT_EQ(quint16(quint8(data[2]) | quint8(data[3]) << 8), crc);
    // Reading fills the confirm fields with the number and the CRC, so the confirm click uses them
    // as they stand.
    EXPECT_EQ(page.edtNotificationNumber->text(), "1");
    EXPECT_EQ(page.edtCheckSum->text(), QString::number(crc));
    ClickOn(page, "btnConfirmNotificationRead");
    EXPECT_EQ(d.ResultCode(), 0);
    ClickOn(page, "btnKMServerExchangeStatus");
    EXPECT_EQ(Lines(page.memResult).value(1), "Количество уведомлений в очереди : 0");
}

TEST_F(MarkingPages, QuantityTagsOfMeasuredGoods)
{
    TfmFNKTN2 page;
    page.cbItemStatus->setCurrentIndex(1); // 2. measured goods being sold
    SelectItemByCode(page.cbMeasureUnit, 11);
    page.edtQuantity->setText("1,5");
    ClickOn(page, "btnCheckItemBarcode");
    // Compared through HexToBytes and toHex(' ') so that only the bytes matter, not the spacing or
    // letter case of the sent hex text.
    EXPECT_EQ(HexToBytes(LastInputs("FNCheckItemBarcode").value("TLVDataHex").toString()).toHex(' '),
              QByteArray("3c 08 01 00 0b ff 03 02 00 01 0f"));
    // A code awaiting its decision makes the register refuse the next one, so each check is
    // declined before the next.
    ClickOn(page, "btnDeclineMarkingCode");

    // This click turns the fractional quantity on, and with numerator 1 and denominator 3 the sent
    // bytes become the longer block below.
    page.chkDivisionalQuantity->click();
    page.edtNumerator->setText("1");
    page.edtDenominator->setText("3");
    ClickOn(page, "btnCheckItemBarcode");
    EXPECT_EQ(HexToBytes(LastInputs("FNCheckItemBarcode").value("TLVDataHex").toString()).toHex(' '),
              QByteArray("3c 08 01 00 0b ff 03 02 00 00 01 0b 05 0a 00 0d 05 01 00 01 0e 05 01 00 03"));
    ClickOn(page, "btnDeclineMarkingCode");

    // A piece (no status 2 or 4) sends no quantity; a quantity that is no number sends nothing.
    page.cbItemStatus->setCurrentIndex(0);
    ClickOn(page, "btnCheckItemBarcode");
    EXPECT_TRUE(LastInputs("FNCheckItemBarcode").value("TLVDataHex").toString().isEmpty());
    ClickOn(page, "btnDeclineMarkingCode");
    page.cbItemStatus->setCurrentIndex(1);
    // This second click turns the fractional quantity off again, so the text "nan" in the quantity
    // field is what gets read. The page sends no check, and one box is expected.
    page.chkDivisionalQuantity->click();
    page.edtQuantity->setText("nan");
    const int checks = CallCount("FNCheckItemBarcode");
    ClickOn(page, "btnCheckItemBarcode");
    EXPECT_EQ(CallCount("FNCheckItemBarcode"), checks);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST_F(MarkingPages, FormFollowsThePlannedStatus)
{
    TfmFNKTN2 page;
    // fractional is the checkbox state set before UpdateForm; the other fields are the states
    // expected after it. Index 4 ends with the box checked and disabled, whatever it held before.
    // Index 2 keeps the box checked but leaves numerator and denominator disabled. With index 1,
    // the quantity field is enabled only while the box is unchecked.
    struct Case {
        int index;
        bool fractional;   // before the update
        bool measure, quantity, fractionalOn, fractionalEnabled, fraction;
    } const cases[] = {
        {0, false, false, false, false, true, false},
        {1, false, true, true, false, true, false},
        {1, true, true, false, true, true, true},
        {3, true, true, false, true, true, true},
        {4, false, false, false, true, false, true},
        {5, true, false, false, true, true, true},
        {2, true, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        page.chkDivisionalQuantity->setChecked(c.fractional);
        page.cbItemStatus->setCurrentIndex(c.index);
        page.UpdateForm();
        SCOPED_TRACE(c.index);
        EXPECT_EQ(page.cbMeasureUnit->isEnabled(), c.measure);
        EXPECT_EQ(page.edtQuantity->isEnabled(), c.quantity);
        EXPECT_EQ(page.chkDivisionalQuantity->isChecked(), c.fractionalOn);
        EXPECT_EQ(page.chkDivisionalQuantity->isEnabled(), c.fractionalEnabled);
        EXPECT_EQ(page.edtNumerator->isEnabled(), c.fraction);
        EXPECT_EQ(page.edtDenominator->isEnabled(), c.fraction);
    }
    // chkSeparateKT is enabled only while chkOSUSign is checked, and unchecking chkOSUSign also
    // clears it.
    EXPECT_FALSE(page.chkSeparateKT->isEnabled());
    page.chkOSUSign->click();
    page.chkSeparateKT->setChecked(true);
    EXPECT_TRUE(page.chkSeparateKT->isEnabled());
    page.chkOSUSign->click();
    EXPECT_FALSE(page.chkSeparateKT->isEnabled());
    EXPECT_FALSE(page.chkSeparateKT->isChecked());
    // Saved values set back without a click (the bench starting on this tab) follow the rule too.
    page.chkOSUSign->setChecked(true);
    page.chkSeparateKT->setChecked(true);
    EXPECT_TRUE(page.chkSeparateKT->isEnabled());
}

TEST_F(MarkingPages, RecognitionSendsTheGtinOnlyWhenThereIsOne)
{
    TfmFNKTN2 page;
    page.chkOSUSign->click();
    // With chkOSUSign and chkSeparateKT both on, a code with a 14-digit leading part sends only
    // those digits. kSample sends the 14 characters after its leading 01. A code without such a
    // part is sent whole, with its separators turned into GS.
    page.chkSeparateKT->setChecked(true);
    struct Case {
        QString code;
        QString sent;
    } const cases[] = {
        {"04600000000004ABCDEFGHIJKLMNO", "04600000000004"},
        {"21ABCDEFGH<0x1D>91EE10", "21ABCDEFGH" + GS + "91EE10"},
        {kSample, "04600000000001"},
    };
    for (const Case &c : cases) {
        page.memBarcode->setPlainText(c.code);
        ClickOn(page, "btnSendItemBarcode");
        EXPECT_EQ(LastInputs("FNSendItemBarcode").value("BarCode").toString(), c.sent) << c.code.toStdString();
        EXPECT_EQ(LastInputs("FNSendItemBarcode").value("MCOSUSign").toBool(), true);
        ClickOn(page, "btnDeclineMarkingCode");
    }
    // With chkOSUSign off, no online check runs, so the result area holds only six lines.
    page.chkOSUSign->click();
    page.memBarcode->setPlainText(kSample);
    ClickOn(page, "btnSendItemBarcode");
    const QStringList lines = Lines(page.memResult);
    EXPECT_EQ(lines.value(0), "Распознанный тип КТ: Код GS1 Data Matrix: КМ-44");
    EXPECT_EQ(lines.value(5), "Распознанный тип КМ          : 4, КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН");
    EXPECT_EQ(lines.size(), 6) << "no online check, no server lines";
    // A code the register refuses (another one waits for its decision) leaves the area empty.
    ClickOn(page, "btnSendItemBarcode");
    ClickOn(page, "btnCheckItemBarcode");
    ClickOn(page, "btnSendItemBarcode");
    EXPECT_NE(Driver()->ResultCode(), 0);
    EXPECT_TRUE(page.memResult->toPlainText().isEmpty());

    // HEX sends the text as BarcodeHex, which is the same code as BarCode.
    ClickOn(page, "btnDeclineMarkingCode");
    page.rbHEX->setChecked(true);
    page.memBarcode->setPlainText("34 36 30 30 30 30 30 30 30 30 30 30 31");
    ClickOn(page, "btnSendItemBarcode");
    EXPECT_EQ(LastInputs("FNSendItemBarcode").value("BarCode").toString(), "4600000000001");
    EXPECT_EQ(Lines(page.memResult).value(0), "Распознанный тип КТ: Код EAN-13, UPC-A");
}

TEST_F(MarkingPages, ServerFaultsOnThePage)
{
    TfmFNKTN2 page;
    page.cbItemStatus->setCurrentIndex(0);
    // The fault state answer-error:4 gives FN answer code 32, whose table text is empty, followed
    // by a reason line. The timeout state gives 255 with no reason line, and the work status then
    // reports state 3.
    SetState(QStringLiteral("marking.server.fault"), QStringLiteral("answer-error:4"));
    ClickOn(page, "btnCheckItemBarcode");
    QStringList lines = Lines(page.memResult);
    EXPECT_EQ(lines.value(5), "Код ответа ФН на команду онлайн-проверки: 32, ");
    EXPECT_EQ(lines.value(6), "Причина ошибки             : 4, Неверный номер ФН");
    EXPECT_EQ(lines.size(), 7);
    ClickOn(page, "btnDeclineMarkingCode");
    SetState(QStringLiteral("marking.server.fault"), QStringLiteral("timeout"));
    ClickOn(page, "btnCheckItemBarcode");
    lines = Lines(page.memResult);
    EXPECT_EQ(lines.value(5), "Код ответа ФН на команду онлайн-проверки: 255, Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась");
    EXPECT_EQ(lines.size(), 6);
    ClickOn(page, "btnGetMarkingCodeWorkStatus");
    EXPECT_EQ(Lines(page.memResult).value(0), "Состояние проверки КМ               : 3, сформирован запрос о статусе КМ в команде B5h");
}

TEST_F(MarkingPages, NotificationReadFromTheMiddleOrBrokenGivesNoChecksum)
{
    // A 300-byte notification is queued directly into the store, without any receipt, before the
    // page is built.
    ASSERT_TRUE(engine->transact([](emu::Store &s) { emu::fn::queueNotification(s, QByteArray(300, 'x')); }));
    TfmFNKTN2 page;
    ClickOn(page, "btnBeginReadNotifications");
    // Reading one block first leaves the read in the middle of the notification. The whole read
    // that follows therefore gets number 0, CRC 0 and no data, and the checksum field takes 0.
    ClickOn(page, "btnReadNotificationBlock");
    EXPECT_EQ(Lines(page.memResult).value(1), "Смещение текущего уведомления: 0");
    ClickOn(page, "btnReadNotification");
    ExpectLines(Lines(page.memResult), {"Уведомление: 0", "CRC: 0", "Данные:", ""});
    EXPECT_EQ(page.edtCheckSum->text(), "0");

    struct Case {
        const char *what;
        QList<TNotificationBlock> blocks;
        int number;
        int checkSum;
    } const cases[] = {
        {"whole", {{0, 0, 9, 5, "123456789"}}, 5, TFNNotificationArchive::GetCRC("123456789")},
        {"blocks of 8 for a size of 10", {{0, 0, 10, 5, QByteArray(8, 'a')}, {0, 8, 10, 5, QByteArray(8, 'b')}}, 0, 0},
        {"an empty block", {{0, 0, 10, 5, {}}}, 0, 0},
        {"the end before its end", {{0, 0, 10, 5, QByteArray(4, 'a')}}, 5, 0},
    };
    // Each case feeds ReadNotification its blocks in order, followed by an endless filler block;
    // at most 3 reads shows that the read stops rather than looping. Only the whole case, one
    // block holding all nine bytes, gives a checksum. Blocks overrunning the size, an empty block,
    // or data ending short all give checksum 0, and only the short one keeps its number.
    for (const Case &c : cases) {
        QList<TNotificationBlock> blocks = c.blocks;
        int reads = 0;
        const auto n = TfmFNKTN2::ReadNotification([&] {
            ++reads;
            return blocks.isEmpty() ? TNotificationBlock{8, 0, 0, 0, {}} : blocks.takeFirst();
        });
        EXPECT_LE(reads, 3) << c.what;
        EXPECT_EQ(n.Number, c.number) << c.what;
        EXPECT_EQ(n.CheckSum, c.checkSum) << c.what;
    }
}

TEST_F(MarkingPages, ConfirmRefusesFieldsThatAreNoIntegers)
{
    TfmFNKTN2 page;
    // "1x" is not an integer, so the confirm command is never sent and the page shows one box.
    page.edtNotificationNumber->setText("1x");
    ClickOn(page, "btnConfirmNotificationRead");
    EXPECT_EQ(CallCount("FNConfirmNotificationRead"), 0);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

TEST(BarcodeMemo, SeparatorsAreWrittenAsText)
{
    TBarcodeMemo memo;
    memo.setPlainText("01");
    memo.moveCursor(QTextCursor::End);
    // A scanner sends the separator as a key with the character 29 and no key code of its own.
    QKeyEvent separator(QEvent::KeyPress, 0, Qt::NoModifier, GS);
    QApplication::sendEvent(&memo, &separator);
    QTest::keyClicks(&memo, "91");
    EXPECT_EQ(memo.toPlainText(), "01<0x1D>91");
    QGuiApplication::clipboard()->setText("21ab" + GS + "93cd");
    // After the paste, the clipboard itself also holds the text form rather than the raw
    // separator.
    memo.paste();
    EXPECT_EQ(memo.toPlainText(), "01<0x1D>9121ab<0x1D>93cd");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "21ab<0x1D>93cd");
    // With true, CodeText turns "<0x1D>" in either letter case into GS and drops line breaks. With
    // false, it keeps the text form and drops only the line breaks.
    EXPECT_EQ(TBarcodeMemo::CodeText("01<0x1d>9\r\n1<0X1D>", true), "01" + GS + "91" + GS);
    EXPECT_EQ(TBarcodeMemo::CodeText("01<0x1d>9\n1", false), "01<0x1d>91");
}

TEST(MarkingTypes, Names)
{
    EXPECT_EQ(MarkingTypeToStr(17485, 2), "Код GS1 Data Matrix: Табачный");
    EXPECT_EQ(MarkingTypeToStr(17485, 7), "Код GS1 Data Matrix: ");
    EXPECT_EQ(MarkingTypeToStr(21062, 2), "Код мехового изделия");
    EXPECT_EQ(MarkingTypeToStr(0, 0), "Нераспознанный код");
    EXPECT_EQ(MarkingTypeToStr(1, 0), "Неизвестный тип");
}

TEST_F(MarkingPages, ProductCodePageSendsWhatItsTypeTakes)
{
    TfmFNKTN page;
    // Until a type that takes a GTIN is chosen, the GTIN field stays disabled and the label asks
    // for up to 30 bytes.
    EXPECT_FALSE(page.edtGTIN->isEnabled());
    EXPECT_EQ(page.lblDataInfo->text(), "Массив информации шк товара. Длина до 30 байт");
    SelectItemByCode(page.cbMarkingType, 17485);
    EXPECT_TRUE(page.edtGTIN->isEnabled());
    EXPECT_EQ(page.lblDataInfo->text(), "Серийный номер (и GTIN)");
    TDriver &d = *Driver();
    d.SetCheckType(1);
    d.SetPrice(10000);
    d.SetQuantity(1);
    d.SetTax1(1);
    d.SetPaymentTypeSign(4);
    d.SetPaymentItemSign(1);
    ASSERT_EQ(d.FNOperation(), 0);
    page.edtGTIN->setText("04600000000001");
    page.memBarcode->setPlainText("ABC");
    ClickOn(page, "btnFNSendItemCodeData");
    EXPECT_EQ(d.ResultCode(), 0);
    QVariantMap in = LastInputs("FNSendItemCodeData");
    EXPECT_EQ(in.value("MarkingType").toInt(), 17485);
    EXPECT_EQ(in.value("SerialNumber").toString(), "ABC");
    EXPECT_EQ(in.value("GTIN").toString(), "04600000000001");
    SelectItemByCode(page.cbMarkingType, 17677);
    page.rbHEX->setChecked(true);
    // In HEX mode the line break is dropped without adding a space, so BarcodeHex gets "34 3630"
    // while BarCode holds the decoded text.
    page.memBarcode->setPlainText("34 36\r\n30");
    ClickOn(page, "btnFNSendItemCodeData");
    in = LastInputs("FNSendItemCodeData");
    EXPECT_EQ(in.value("BarcodeHex").toString(), "34 3630");
    EXPECT_EQ(in.value("BarCode").toString(), "460");
}
