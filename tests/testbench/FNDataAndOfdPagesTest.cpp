// Pages "Данные" and "ОФД": the document list read by a worker, a document as text and as TLV,
// TLV sent by the user, the file of a document's hexadecimal text; the exchange with the OFD as
// the storage reports it and the extended view from the register's tables.
#include "common/BinUtils.h"
#include "common/DateText.h"
#include "common/Errors.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "testbench/pages/fiscal_storage/fmuFNData.h"
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"
#include "testbench/pages/fiscal_storage/untFNFileQuestions.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace fn = emu::fn;

namespace {

// A page of type P on its own register, with its buttons clicked by name.
template <class P> class PageTest : public PageOnRegister {
protected:
    // The base fixture is set up before the page is built, and TearDown undoes the two steps in
    // reverse order, so the page never outlives the base fixture's register.
    void SetUp() override
    {
        PageOnRegister::SetUp();
        page = std::make_unique<P>();
    }
    void TearDown() override
    {
        page.reset();
        PageOnRegister::TearDown();
    }
    // Finds the button among the page's children by its object name. The `template` keyword is
    // needed because the page's type depends on P. A failed ASSERT here returns only from Click,
    // so the test goes on after the failure is recorded.
    void Click(const char *name)
    {
        auto *b = page->template findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }

    // The page under test; it is made in SetUp and destroyed in TearDown.
    std::unique_ptr<P> page;
};

// A registered storage holding Count documents: the registration and settlement reports.
void ManyDocuments(const std::shared_ptr<emu::Engine> &engine, int Count)
{
    int rc = -1;
    engine->transact([&](emu::Store &s) {
        rc = fn::makeRegistered(s, engine->profile());
        for (int i = 1; rc == 0 && i < Count; ++i)
            rc = fn::buildDocument(s, engine->profile(), fn::kOpenCalculationReport, fn::kDocCalculationReport, {}, nullptr);
    });
    ASSERT_EQ(rc, 0);
}

// Five documents: registration, shift opening, a receipt of income return, the settlement
// report, the shift's closing.
void FiveDocuments(PageOnRegister &, std::shared_ptr<emu::Engine> engine, TDriver &d)
{
    int rc = -1;
    engine->transact([&](emu::Store &s) { rc = fn::makeRegistered(s, engine->profile()); });
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(d.OpenSession(), 0);
    // The receipt is written straight into the store while the shift opened through the driver is
    // still open.
    engine->transact([&](emu::Store &s) {
        rc = fn::buildDocument(s, engine->profile(), fn::kOpenReceipt, fn::kDocReceipt,
                               {{fn::field::operationType, 2}, {fn::field::amount, 1234500}}, nullptr);
    });
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(d.FNBuildCalculationStateReport(), 0);
    ASSERT_EQ(d.PrintReportWithCleaning(), 0);
}

// Replaces the page's range and save-as questions with lambdas that record what they were offered
// and answer from the fields below. TearDown puts the previous hooks back so later tests see them
// unchanged.
class DataPage : public PageTest<TfmFNData> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The question is handed the storage's last document number, which is 5 after
        // FiveDocuments. It answers with Range.
        FPreviousRange = SetDocumentRangeQuestion([this](QWidget *, int last) {
            OfferedLast = last;
            return Range;
        });
        // Records "proposed name | filter" and answers with SaveAsName and the choice 1.
        FPreviousSaveAs = SetSaveAsQuestion([this](QWidget *, const QString &filter, const QString &, const QString &proposed) {
            Proposed << proposed + QStringLiteral(" | ") + filter;
            return TSaveChoice{SaveAsName, 1};
        });
    }
    void TearDown() override
    {
        SetDocumentRangeQuestion(FPreviousRange);
        SetSaveAsQuestion(FPreviousSaveAs);
        PageTest::TearDown();
    }
    // Waits for the list reading to end (a watchdog, not a timing condition).
    bool ReadingEnds()
    {
        QElapsedTimer t;
        t.start();
        while (page->Reading() && t.elapsed() < 30000)
            QTest::qWait(10);
        return !page->Reading();
    }

    // A false first member stands for a cancelled question, as the second test shows. The two
    // numbers are the first and last document of the range.
    TDocumentRange Range{true, 1, 1};
    // Stays at -1 until the range question is asked.
    int OfferedLast = -1;
    QStringList Proposed;
    QString SaveAsName;

private:
    TDocumentRangeQuestion FPreviousRange;
    TSaveAsQuestion FPreviousSaveAs;
};

TEST_F(DataPage, TheListOfARangeIsReadByAWorkerAndItsFirstRowShown)
{
    FiveDocuments(*this, engine, *Driver());
    // The range 2..4 must give three rows, for documents 2, 3 and 4.
    Range = {true, 2, 4};
    Click("btnRefresh");
    EXPECT_EQ(OfferedLast, 5);
    // While the worker reads, the refresh button turns into the stop ("Прервать") and stays
    // enabled, and the other buttons are off.
    EXPECT_EQ(page->btnRefresh->text(), QStringLiteral("Прервать"));
    EXPECT_TRUE(page->btnRefresh->isEnabled());
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("btnReadDocument"))->isEnabled()) << "only the stop works";
    ASSERT_TRUE(ReadingEnds());
    EXPECT_EQ(page->btnRefresh->text(), QStringLiteral("Обновить список"));
    EXPECT_EQ(page->lblDocuments->text(), QStringLiteral("Документы ФН:"));
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("btnReadDocument"))->isEnabled());
    ASSERT_EQ(page->lvDocuments->topLevelItemCount(), 3);
    // Columns 0 to 4 hold the number, the date and time, the short type name, the amount and the
    // fiscal sign.
    const auto row = [&](int i) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << page->lvDocuments->topLevelItem(i)->text(c);
        return cells;
    };
    EXPECT_EQ(row(0)[2], QStringLiteral("откр. смены №1"));
    // Documents without an amount show "-" in the amount column.
    EXPECT_EQ(row(0)[3], QStringLiteral("-"));
    EXPECT_EQ(row(1)[0], QStringLiteral("3"));
    EXPECT_EQ(row(1)[2], QStringLiteral("чек возвр. прихода"));
    // The amount follows the system locale's decimal point, so 1234500 becomes "123" + point +
    // "45".
    EXPECT_EQ(row(1)[3], QStringLiteral("123") + QLocale::system().decimalPoint() + QStringLiteral("45"));
    EXPECT_EQ(row(2)[2], QStringLiteral("отч. о тек. сост. расч."));
    // The driver reads document 3 only after the worker has finished, so this read cannot
    // interleave with the list reading. Its sign and moment are the expected cells.
    Driver()->SetDocumentNumber(3);
    ASSERT_EQ(Driver()->FNFindDocument(), 0);
    EXPECT_EQ(row(1)[4], Driver()->FiscalSignAsString());
    EXPECT_EQ(row(1)[1], TDateTimeToDateTime(Driver()->Date() + Driver()->Time()).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    // The first row was read into the text area.
    EXPECT_EQ(page->edtDocumentNumber->text(), QStringLiteral("2"));
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ\n")));

    // Picking another row reads it.
    page->lvDocuments->setCurrentItem(page->lvDocuments->topLevelItem(1));
    EXPECT_EQ(page->edtDocumentNumber->text(), QStringLiteral("3"));
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("КАССОВЫЙ ЧЕК\n")));
}

TEST_F(DataPage, ADocumentThatCannotBeFoundEndsTheListAndTheButtonsComeBack)
{
    FiveDocuments(*this, engine, *Driver());
    // The storage says 5; a range past its end finds nothing from its first number.
    Range = {true, 6, 6};
    Click("btnRefresh");
    ASSERT_TRUE(ReadingEnds());
    EXPECT_EQ(page->lvDocuments->topLevelItemCount(), 0);
    EXPECT_TRUE(page->btnRefresh->isEnabled());
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("btnSave"))->isEnabled());
    // A cancelled range question reads nothing.
    Range = {false, 1, 5};
    // The call log is cleared first, so the count below covers only this click. A zero count means
    // nothing was read.
    engine->clearCallLog();
    Click("btnRefresh");
    EXPECT_FALSE(page->Reading());
    EXPECT_EQ(CallCount(QStringLiteral("FNFindDocument")), 0);
}

TEST_F(DataPage, TheStopEndsTheReadingAfterTheDocumentInProgress)
{
    // 2000 documents keep the worker busy long enough that the stop clicked at once lands before
    // the list ends.
    constexpr int kDocuments = 2000;
    ManyDocuments(engine, kDocuments);
    Range = {true, 1, kDocuments};
    Click("btnRefresh");
    Click("btnRefresh"); // "Прервать", at once
    ASSERT_TRUE(ReadingEnds());
    const int rows = page->lvDocuments->topLevelItemCount();
    EXPECT_LT(rows, kDocuments);
    // Whatever was read before the stop must be a prefix in order: 1, 2, 3 and so on up to the row
    // count.
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(page->lvDocuments->topLevelItem(i)->text(0), QString::number(i + 1)) << "the rows read so far, in order";
    EXPECT_EQ(page->btnRefresh->text(), QStringLiteral("Обновить список"));
}

// While the worker reads the list, the page's other buttons stay off whatever one-shot
// operation of the page ends meanwhile (its end turns the page's buttons back on).
TEST_F(DataPage, TheButtonsStayOffWhileTheListIsReadWhateverEndsMeanwhile)
{
    constexpr int kDocuments = 2000;
    ManyDocuments(engine, kDocuments);
    Range = {true, 1, kDocuments};
    Click("btnRefresh");
    ASSERT_TRUE(page->Reading());
    // An empty operation ends at once, and its end turns the page's buttons back on. The test
    // checks that the reading in progress keeps them off anyway.
    page->RunOperation([] {});
    // The list is taken once, so the same buttons are checked again after the stop. The refresh
    // button is among them.
    const QList<QPushButton *> buttons = page->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b != page->btnRefresh) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    }
    EXPECT_TRUE(page->btnRefresh->isEnabled()) << "the stop stays at hand";
    Click("btnRefresh");
    ASSERT_TRUE(ReadingEnds());
    for (QPushButton *b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(DataPage, ADocumentsTlvAsHexTextAndBackIntoTheStorage)
{
    FiveDocuments(*this, engine, *Driver());
    page->edtDocumentNumber->setText(QStringLiteral("2"));
    // Asking for the TLV gives two lines, the document type and its length.
    Click("btnRequestFiscalDocumentTLV");
    const QStringList lines = Lines(page->Memo);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Тип документа: 2"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Длина док-та: ")));

    // Reading the TLV gives each byte as two hex digits followed by a space, including the last
    // byte. Converting the text back must give exactly the stored TLV of document 2.
    Click("btnReadFiscalDocumentTLV");
    const QString hex = page->Memo->toPlainText();
    EXPECT_TRUE(hex.startsWith(QStringLiteral("10 04 04 00 02 00 00 00 F4 03 04 00 "))) << hex.toStdString();
    EXPECT_TRUE(hex.endsWith(QLatin1Char(' ')));
    std::optional<fn::Document> doc;
    engine->transact([&](emu::Store &s) { doc = fn::document(s, 2); });
    ASSERT_TRUE(doc);
    EXPECT_EQ(HexToBytes(hex), doc->tlv);

    // A document the storage does not have: nothing.
    page->edtDocumentNumber->setText(QStringLiteral("99"));
    Click("btnReadFiscalDocumentTLV");
    EXPECT_TRUE(page->Memo->toPlainText().isEmpty());

    // Typed TLV goes into the open document.
    ASSERT_EQ(Driver()->FNBeginOpenSession(), 0);
    page->Memo->setPlainText(QStringLiteral("FD 03 05 00 49 76 61 6E 6F"));
    Click("btnSendTLV");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    ASSERT_EQ(Driver()->OpenSession(), 0);
    engine->transact([&](emu::Store &s) { doc = fn::document(s, 6); });
    ASSERT_TRUE(doc);
    // The typed bytes must appear unchanged inside document 6's stored TLV.
    EXPECT_TRUE(doc->tlv.contains(QByteArray("\xFD\x03\x05\x00Ivano", 9)));
}

TEST_F(DataPage, TextPrintAndTheLastDocument)
{
    FiveDocuments(*this, engine, *Driver());
    // Reading the last document fills the number field with 5, the shift's closing.
    Click("btnReadLastDocument");
    EXPECT_EQ(page->edtDocumentNumber->text(), QStringLiteral("5"));
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ\n")));
    // With the tag box checked, each field carries its tag number, as in "(1040)". Unchecking it
    // prints the plain label.
    EXPECT_TRUE(page->Memo->toPlainText().contains(QStringLiteral("номер ФД(1040): 5")));
    page->chbShowTag->setChecked(false);
    Click("btnReadDocument");
    EXPECT_TRUE(page->Memo->toPlainText().contains(QStringLiteral("\nномер ФД: 5\n")));
    page->edtDocumentNumber->setText(QStringLiteral("3"));
    Click("btnPrintDocument");
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("КАССОВЫЙ ЧЕК\n")));
    Click("btnPrintLastDocument");
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ\n")));
    // Both print clicks call FNPrintDocument once each. The log is not cleared in this test, so
    // the count also covers any earlier calls.
    EXPECT_EQ(CallCount(QStringLiteral("FNPrintDocument")), 2);
    // A failed reading leaves the area empty, not the previous text.
    page->edtDocumentNumber->setText(QStringLiteral("77"));
    Click("btnReadDocument");
    EXPECT_EQ(Driver()->ResultCode(), 8);
    EXPECT_TRUE(page->Memo->toPlainText().isEmpty());
}

TEST_F(DataPage, TheHexTextIsSavedUnderTheDocumentsName)
{
    // Needs no documents, because saving only writes what the text area holds.
    QTemporaryDir dir;
    SaveAsName = dir.path() + QStringLiteral("/Doc17.hex");
    page->edtDocumentNumber->setText(QStringLiteral("17"));
    page->Memo->setPlainText(QStringLiteral("01 02\nFF"));
    Click("btnSave");
    ASSERT_EQ(Proposed.size(), 1);
    // The proposed name comes from the number field, as "Doc" + 17 + ".hex". The filter lists hex
    // files first.
    EXPECT_EQ(Proposed[0], QStringLiteral("Doc17.hex | Hex files (*.hex);;Все файлы (*.*)"));
    QFile f(SaveAsName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line is written with a CRLF ending, the last one too. So "01 02\nFF" becomes "01
    // 02\r\nFF\r\n".
    EXPECT_EQ(f.readAll(), QByteArray("01 02\r\nFF\r\n"));
}

TEST(TlvReading, AReaderThatNeverEndsStopsAtTheBound)
{
    int reads = 0;
    QString hex;
    // A reader that always returns 0 with a two-character block must be cut off after kMaxTlvReads
    // reads with an EError. The text gathered so far holds each character's hex code.
    const auto endless = [&](QString *block) {
        ++reads;
        *block = QStringLiteral("AB");
        return 0;
    };
    EXPECT_THROW(ReadWholeTlv(endless, &hex), EError);
    EXPECT_EQ(reads, kMaxTlvReads);
    EXPECT_TRUE(hex.startsWith(QStringLiteral("41 42 41 42 ")));
    reads = 0;
    // The first read of 65000 characters is under 64 KiB (65536), so reading goes on. After the
    // second read the total is 130000, and reading stops with an EError.
    const auto big = [&](QString *block) {
        ++reads;
        *block = QString(65000, QLatin1Char('x'));
        return 0;
    };
    EXPECT_THROW(ReadWholeTlv(big, &hex), EError);
    EXPECT_EQ(reads, 2) << "stopped past 64 KiB";
    // An empty first block ends the reading quietly with an empty text. The text held content from
    // the previous call, so ReadWholeTlv clears it.
    const auto empty = [](QString *block) {
        block->clear();
        return 0;
    };
    ReadWholeTlv(empty, &hex);
    EXPECT_TRUE(hex.isEmpty());
    // Code 8 on the first read ends the reading without an error, and the block's text is not
    // kept.
    const auto noData = [](QString *block) {
        *block = QStringLiteral("stale");
        return 8;
    };
    ReadWholeTlv(noData, &hex);
    EXPECT_TRUE(hex.isEmpty()) << "a first read of 8 leaves the text empty";
}

TEST(FNDocumentType, ShortNamesOfTheList)
{
    // Each case gives the type, the operation value and the shift number. The operation adds a
    // suffix only to receipt-like types, and the shift number only to shift documents. Type 1
    // ignores the operation value 2. Operation 9 on type 31 adds no suffix, and the unknown type
    // 99 gives "неизв.".
    const std::tuple<int, int, int, const char *> cases[] = {
        {3, 2, 0, "чек возвр. прихода"}, {5, 0, 7, "закр. смены №7"}, {41, 4, 0, "БСО корр. возвр. расхода"},
        {1, 2, 0, "регистрация ФН"},      {99, 1, 0, "неизв."},        {31, 9, 0, "чек корр."},
    };
    for (const auto &[type, check, shift, text] : cases)
        EXPECT_EQ(FNDocumentTypeToStr(type, check, shift), QString::fromUtf8(text)) << type;
}

// Each test starts on a registered storage, so document 1 is unsent.
class OfdPage : public PageTest<TfmFNOFD> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Register();
    }
    // Writes row 1 of the given table and field in one transaction.
    void WriteCell(int table, int field, const QVariant &value)
    {
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, 1, field, value); });
        ASSERT_EQ(rc, 0);
    }
    // L pads the label to width 24. B pads to 40 and prints the value as "[да]" or "[нет]".
    QString L(const QString &label, const QString &value) { return Field(label, value, 24); }
    QString B(const QString &label, bool value) { return Field(label, value ? QStringLiteral("[да]") : QStringLiteral("[нет]"), 40); }
};

TEST_F(OfdPage, TheExchangeStatusAndItsExtendedView)
{
    Click("btnGetInfoExchangeStatus");
    Driver()->SetDocumentNumber(1);
    ASSERT_EQ(Driver()->FNFindDocument(), 0);
    // The only queued document is the registration, number 1. Its moment comes from the driver, so
    // the expected text matches whatever the storage recorded.
    const QString moment = DateTimeToStr(Driver()->Date() + Driver()->Time());
    const QStringList block = {Separator(40), L(QStringLiteral("Статус инф. обмена"), QStringLiteral("2h")), Separator(40),
                               B(QStringLiteral("Транспортное соединение установлено"), false),
                               B(QStringLiteral("Есть сообщение для передачи в ОФД"), true),
                               B(QStringLiteral("Ожидание ответного сообщения от ОФД"), false), B(QStringLiteral("Есть команда от ОФД"), false),
                               B(QStringLiteral("Изменились настройки соединения с ОФД"), false),
                               B(QStringLiteral("Ожидание ответа на команду от ОФД"), false), Separator(40),
                               B(QStringLiteral("Состояние чтения сообщения"), false),
                               L(QStringLiteral("Количество сообщений для ОФД"), QStringLiteral("1")),
                               L(QStringLiteral("Номер документа для ОФД первого в очереди"), QStringLiteral("1")),
                               L(QStringLiteral("Дата и время документа для ОФД первого в очереди"), moment)};
    ExpectLines(Lines(page->Memo), block);

    // Table 20's field 7 is the answer code, shown decoded as "5, Неверный CRC". Field 9 is copied
    // into the log as a line.
    WriteCell(20, 6, 1);
    WriteCell(20, 7, 5);
    WriteCell(20, 9, QStringLiteral("12.12 10:00:00 ФД 1: ОФД 5, Неверный CRC"));
    WriteCell(18, 12, QStringLiteral("7704211201"));
    WriteCell(19, 2, 7779); // no server: the register does not try to reach an OFD meanwhile
    WriteCell(16, 1, 1);
    for (int f = 3; f <= 6; ++f)
        WriteCell(16, f, (f - 2) * 10);
    Click("btnGetInfoExchangeStatusEx");
    QStringList expected = block;
    expected << Separator(40) << QStringLiteral(" Лог обмена с ОФД") << Separator(40) << QStringLiteral(" Код ответа ОФД: 5, Неверный CRC")
             << QStringLiteral(" 12.12 10:00:00 ФД 1: ОФД 5, Неверный CRC") << Separator(40) << QStringLiteral(" Параметры обмена с ОФД")
             << Separator(40) << QStringLiteral(" ИНН ОФД    : 7704211201") << QStringLiteral(" Сервер ОФД : ")
             << QStringLiteral(" Порт ОФД   : 7779") << QString() << QStringLiteral(" IP KKT     : Статический")
             << QStringLiteral(" IP ККТ     : 10.20.30.40") << QString() << QStringLiteral(" Socks5 клиент: Выключен")
             << QStringLiteral(" IP Socks5  : 0.0.0.0") << QStringLiteral(" Порт Socks5: 1080") << QString()
             << QStringLiteral(" tarvgate    : Служба остановлена");
    ExpectLines(Lines(page->Memo), expected);
    // The extended view stops the text area's drawing while it fills; this checks that drawing is
    // on again afterwards.
    EXPECT_TRUE(page->Memo->updatesEnabled()) << "drawing resumes";
}

TEST_F(OfdPage, UnconfirmedCountTicketsAndNotifications)
{
    Click("btnGetUnconfirmedDocCount");
    // The registration is the only unconfirmed document.
    ExpectLines(Lines(page->Memo), {L(QStringLiteral("Кол-во неподтвержденных документов"), QStringLiteral("1"))});
    page->edtDocumentNumber->setText(QStringLiteral("1"));
    // No ticket has been stored for document 1, so the request fails with code 8 and leaves no
    // output.
    Click("btnGetOFDTicket");
    EXPECT_EQ(Driver()->ResultCode(), 8) << "no ticket yet";
    EXPECT_TRUE(Lines(page->Memo).isEmpty());

    const QByteArray sign = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F101112");
    QDateTime when(QDate(2026, 3, 1), QTime(12, 30, 0));
    // Stores a ticket for document 1 with an 18-byte sign. The page prints the sign as spaced hex
    // bytes.
    engine->transact([&](emu::Store &s) { fn::acceptTicket(s, {1, when, sign}); });
    Click("btnGetOFDTicket");
    ExpectLines(Lines(page->Memo), {Separator(40), QStringLiteral("Квитанция"), Separator(40),
                                    L(QStringLiteral("Дата и время"), DateTimeToStr(emu::toTDateTime(when))),
                                    L(QStringLiteral("Фискальный признак ОФД"), QStringLiteral("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12")),
                                    L(QStringLiteral("Номер ФД"), QStringLiteral("1"))});
    engine->clearCallLog();
    Click("btnPrintOperatorConfirm");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // Printing the confirmation leaves the ticket's six lines in place.
    EXPECT_EQ(Lines(page->Memo).size(), 6) << "the output stays";

    Click("btnGetKMServerExchangeStatus");
    ExpectLines(Lines(page->Memo), {QStringLiteral("Состояние передачи уведомлений   : 0, нет активного обмена"),
                                    QStringLiteral("Количество уведомлений в очереди : 0"),
                                    QStringLiteral("Номер текущего уведомления       : 0"),
                                    QStringLiteral("Дата и время текущего уведомления: на все уведомления получена квитанция"),
                                    QStringLiteral("Заполн. обл. хранения уведомлений  : 0%")});
}

TEST_F(OfdPage, TheOutputIsPrintedOnTheRegister)
{
    page->Memo->setPlainText(QStringLiteral("Строка 1\nСтрока 2"));
    engine->clearCallLog();
    Click("btnPrint");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // Each of the two lines goes out through PrintStringWithFont. The document is then finished
    // once, and the text area keeps its text.
    EXPECT_GE(CallCount(QStringLiteral("PrintStringWithFont")), 2);
    EXPECT_EQ(CallCount(QStringLiteral("FinishDocument")), 1);
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("Строка 1\nСтрока 2"));
}

TEST(OfdTexts, OperatorErrorsAndNotificationStates)
{
    // Codes without a known text fall back to a generic text, still with the code in front for OFD
    // errors.
    EXPECT_EQ(OFDErrorToStr(5), QStringLiteral("5, Неверный CRC"));
    EXPECT_EQ(OFDErrorToStr(9), QStringLiteral("9, Неизвестный код ошибки"));
    EXPECT_EQ(MessageStateToStr(2), QStringLiteral("ожидание квитанции на уведомление"));
    EXPECT_EQ(MessageStateToStr(7), QStringLiteral("неизвестное значение"));
}

} // namespace
