// Page "Фискализация ФН" and the reason-codes dialog: registration and re-registration through
// the page (also with a replaced storage), the masks of the boxes, the checks before anything
// is written, the results read back, and the document and tag queries.
#include "common/BinUtils.h"
#include "common/FiscalTlv.h"
#include "common/RNMUtil.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "testbench/pages/fiscal_storage/fmuFNFiscalization.h"
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace fn = emu::fn;

namespace {

// A ten-digit INN, the length the page requires for INN type index 1.
const QString kInn = QStringLiteral("7712345671");

class FiscalizationPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        // The page is created after the base setup has prepared the register, and registerSerial
        // feeds MakeRNM in the tests.
        page = std::make_unique<TfmFNFiscalization>();
        registerSerial = engine->profile().identity.value("serialNumber").toString();
    }
    void TearDown() override
    {
        // The page is destroyed before the base fixture's teardown runs.
        page.reset();
        PageOnRegister::TearDown();
    }

    void Click(const char *name)
    {
        // ASSERT_NE returns only from this helper when the button is missing.
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    QCheckBox *Box(const char *name) { return page->findChild<QCheckBox *>(QString::fromLatin1(name)); }
    QStringList Report() const { return Lines(page->Memo); }

    void WriteCell(int table, int field, const QVariant &value)
    {
        // rc starts at -1, so the assertion also fails when the write's lambda never runs.
        int rc = -1;
        engine->transact([&](emu::Store &s) { rc = emu::writeCell(s, engine->profile(), table, 1, field, value); });
        ASSERT_EQ(rc, 0);
    }
    QString Cell(int table, int field)
    {
        QString v;
        // Returns an empty string when the read does not happen.
        engine->transact([&](emu::Store &s) { v = emu::readCell(s, engine->profile(), table, 1, field).toString(); });
        return v;
    }

    // A company's registration data typed into the page.
    void FillCompany(const QString &ordinal)
    {
        // Index 1 is the INN type that expects ten digits, matching kInn.
        page->cbINNType->setCurrentIndex(1);
        page->edtINN->setText(kInn);
        // The surrounding spaces check that the page trims the registration number before writing
        // it.
        page->edtKKTRegistrationNumber->setText(QStringLiteral("  ") + MakeRNM(ordinal, kInn, registerSerial) + QStringLiteral(" "));
        Box("chbTax0")->setChecked(true);
    }

    int Calls(const QString &method) const { return CallCount(method); }

    std::unique_ptr<TfmFNFiscalization> page;
    QString registerSerial;
};

TEST_F(FiscalizationPage, BoxesBuildTheMasksAndTheMachineNumberFollowsTheAutomaticMode)
{
    // Tax boxes 0 and 5 give the mask 1 + 32 = 33.
    Box("chbTax0")->click();
    Box("chbTax5")->click();
    EXPECT_EQ(page->edtTaxType->text(), QStringLiteral("33"));
    // Clicking every work-mode box gives 255, and the machine number field is enabled while bit 2
    // is set.
    for (QCheckBox *box : page->WorkModeBoxes)
        box->click();
    EXPECT_EQ(page->edtWorkMode->text(), QStringLiteral("255"));
    EXPECT_TRUE(page->edtAutomatNumber->isEnabled());
    // Clearing bit 2 gives 255 - 4 = 251 and disables the machine number field.
    Box("chbWorkMode2")->click();
    EXPECT_EQ(page->edtWorkMode->text(), QStringLiteral("251"));
    EXPECT_FALSE(page->edtAutomatNumber->isEnabled());
    // Extended modes 7 and 0 give 128 + 1 = 129.
    Box("chkWorkModeEx7")->click();
    Box("chkWorkModeEx0")->click();
    EXPECT_EQ(page->edtWorkModeEx->text(), QStringLiteral("129"));

    // The time zone's hint follows its choice; showing the page clears the choice.
    page->cbTimeZone->setCurrentIndex(0);
    EXPECT_TRUE(page->cbTimeZone->toolTip().startsWith(QStringLiteral("1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2):\n")));
    page->cbTimeZone->setCurrentIndex(4);
    EXPECT_TRUE(page->cbTimeZone->toolTip().startsWith(QStringLiteral("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): ")));
    // Showing the page resets the zone to no choice and the hint to its prompt.
    page->UpdatePage();
    EXPECT_EQ(page->cbTimeZone->currentIndex(), -1);
    EXPECT_EQ(page->cbTimeZone->toolTip(), QStringLiteral("Выберите часовой пояс, если необходимо"));
}

TEST_F(FiscalizationPage, ATaxpayerNumberOfTheWrongLengthStopsBeforeAnythingIsWritten)
{
    struct Case {
        int type;
        const char *inn;
        const char *error;
    };
    const Case cases[] = {
        {1, "123456789012", "Длина ИНН должна быть 10 символов"},
        {0, "7712345671", "Длина ИНН должна быть 12 символов"},
    };
    // Each case pairs an INN type with a number of the other length: type 1 wants 10 digits, type
    // 0 wants 12.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inn);
        boxes.Boxes.clear();
        page->cbINNType->setCurrentIndex(c.type);
        page->edtINN->setText(QString::fromLatin1(c.inn));
        page->cbTimeZone->setCurrentIndex(3);
        engine->clearCallLog();
        Click("btnFNFiscalization");
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromUtf8(c.error));
        // The length check runs before any driver call, so even the selected time zone is not
        // written.
        EXPECT_TRUE(engine->callLog().isEmpty()) << "nothing written, not even the time zone";
        // The re-registration button applies the same check and also calls nothing.
        Click("btnFNBuildReregistrationReport");
        EXPECT_TRUE(engine->callLog().isEmpty());
    }
}

TEST_F(FiscalizationPage, ARegistrationThroughThePageWritesTheTablesAndTheStorage)
{
    WriteCell(17, 17, 4);   // format 1.2: the reasons go to the table too
    Driver()->SetTimeout(5000);
    FillCompany(QStringLiteral("1"));
    Box("chkWorkModeEx1")->setChecked(true);
    // Time zone index 2 is stored as 3 in table 17, field 66.
    page->cbTimeZone->setCurrentIndex(2); // after the boxes: a box's click clears the zone
    // 4294967295 sets all 32 reason bits. Table 18, field 22 reads it back as the signed value -1.
    page->edtReasonCodeEx->setText(QStringLiteral("4294967295"));
    Click("btnFNFiscalization");
    EXPECT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
    // The page changes the driver's time-out during registration and sets 5000 back afterwards.
    EXPECT_EQ(Driver()->Timeout(), 5000) << "the time-out comes back";
    const auto sign = [&] { return QString::number(quint32(Driver()->FiscalSign())); };
    ExpectLines(Report(), {QStringLiteral(" Сформировать отчет о регистрации ККТ"), Separator(40), Field(QStringLiteral("Номер ФД"), QStringLiteral("1"), 24),
                           Field(QStringLiteral("Фискальный признак"), sign(), 24)});
    EXPECT_EQ(Cell(17, 66), QStringLiteral("3"));
    // Extended mode box 1 gives the value 2 in table 18, field 21.
    EXPECT_EQ(Cell(18, 21), QStringLiteral("2"));
    EXPECT_EQ(Cell(18, 22), QStringLiteral("-1")) << "all 32 bits";
    EXPECT_EQ(Cell(18, 2), kInn);
    EXPECT_EQ(Cell(18, 3), MakeRNM(QStringLiteral("1"), kInn, registerSerial)) << "spaces trimmed";

    // The result as the page shows it; the boxes follow.
    for (QCheckBox *box : page->WorkModeExBoxes)
        box->setChecked(false);
    Click("btnFNGetFiscalizationResult");
    const QStringList r = Report();
    ASSERT_GE(r.size(), 30);
    EXPECT_EQ(r[0], QStringLiteral(" Запрос итогов фискализации ФН"));
    EXPECT_EQ(r[2], Field(QStringLiteral("ИНН"), kInn, 24));
    EXPECT_EQ(r[4], Field(QStringLiteral("Рег. номер ККТ"), MakeRNM(QStringLiteral("1"), kInn, registerSerial), 24));
    EXPECT_EQ(r[5], Field(QStringLiteral("Код сист. налогообложения"), QStringLiteral("1"), 24));
    EXPECT_TRUE(r.contains(Field(QStringLiteral("  Признак проведения азартных игр"), QStringLiteral("[да]"), 40)));
    EXPECT_TRUE(Box("chkWorkModeEx1")->isChecked());
    EXPECT_TRUE(r.contains(Field(QStringLiteral("Код причины изменения сведений о ККТ"), QStringLiteral("0"), 24)));
    EXPECT_EQ(r.last(), Field(QStringLiteral("Фискальный признак"), sign(), 24));

    // The document and one of its tags, read from the storage.
    Click("btnReadRegistrationDoc");
    EXPECT_TRUE(page->Memo->toPlainText().startsWith(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ\nномер ФД(1040): 1\n")));
    page->edtTagNumber->setText(QStringLiteral("1062"));
    Click("btnReadRegistrationTag");
    // The page shows the tag's value bytes in hex.
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("26 04 01 00 01"));
    // A tag the document does not have: the storage answers "no data" and the text stays.
    page->edtTagNumber->setText(QStringLiteral("1036"));
    Click("btnReadRegistrationTag");
    // Result code 8 is the storage's "no data" answer, and the memo keeps its previous text.
    EXPECT_EQ(Driver()->ResultCode(), 8);
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("26 04 01 00 01"));
    page->edtRegistrationNumber->setText(QStringLiteral("2"));
    Click("btnReadRegistrationDoc");
    // Document number 2 does not exist, and the memo still shows the earlier text.
    EXPECT_EQ(page->Memo->toPlainText(), QStringLiteral("26 04 01 00 01")) << "a failed query shows no stale text";
}

TEST_F(FiscalizationPage, AFormatBelowOneTwoWritesTheAdditionalModesButNotTheReasons)
{
    // Format value 2 in table 17, field 17 is below 1.2, so the reason mask is not written. The 5
    // placed in table 18, field 22 must survive.
    WriteCell(17, 17, 2);
    WriteCell(18, 22, 5);
    FillCompany(QStringLiteral("1"));
    Box("chkWorkModeEx0")->setChecked(true);
    page->edtReasonCodeEx->setText(QStringLiteral("7"));
    Click("btnFNFiscalization");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // Extended mode box 0 gives 1.
    EXPECT_EQ(Cell(18, 21), QStringLiteral("1"));
    EXPECT_EQ(Cell(18, 22), QStringLiteral("5")) << "left as it was";
    int machineWrites = 0;
    for (const emu::CallRecord &call : engine->callLog())
        machineWrites += call.method == QStringLiteral("WriteTable") && call.inputs.value(QStringLiteral("TableNumber")).toInt() == 24;
    EXPECT_EQ(machineWrites, 0) << "no machine number without the automatic mode";
}

TEST_F(FiscalizationPage, AReregistrationWithANewStorageThroughThePage)
{
    WriteCell(17, 17, 4);
    FillCompany(QStringLiteral("1"));
    Click("btnFNFiscalization");
    ASSERT_EQ(Driver()->ResultCode(), 0);

    // A re-registration of the same storage names its reason.
    page->cbReasonCode->setCurrentIndex(2);
    page->edtKKTRegistrationNumber->setText(MakeRNM(QStringLiteral("2"), kInn, registerSerial));
    Click("btnFNBuildReregistrationReport");
    ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
    EXPECT_EQ(Report().first(), QStringLiteral(" Сформировать отчет о перерегистрации"));

    // The technician replaces the storage; the page registers the register with the new one.
    QString archive, serial, error;
    ASSERT_TRUE(engine->replaceFiscalStorage(&archive, &serial, &error)) << error.toStdString();
    // Report type index 1 is chosen before beginning registration on the replaced storage.
    page->cbReportTypeInt->setCurrentIndex(1);
    Click("btnFNBeginFiscalization");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    Click("btnFNFiscalization");
    ASSERT_EQ(Driver()->ResultCode(), 0) << Driver()->ResultCodeDescription().toStdString();
    Click("btnFNGetFiscalizationResult");
    const QStringList r = Report();
    // After the replacement the result reports the reason "1, Замена ФН", and the document number
    // starts again at 1.
    EXPECT_TRUE(r.contains(Field(QStringLiteral("Код причины перерегистрации"), QStringLiteral("1, Замена ФН"), 24)));
    EXPECT_TRUE(r.contains(Field(QStringLiteral("  Замена фискального накопителя"), QStringLiteral("[да]"), 40)));
    EXPECT_TRUE(r.contains(Field(QStringLiteral("Номер ФД"), QStringLiteral("1"), 24)));

    // The document in the new storage, as TLV.
    Driver()->SetDocumentNumber(1);
    ASSERT_EQ(Driver()->FNRequestFiscalDocumentTLV(), 0);
    EXPECT_EQ(Driver()->DocumentType(), fn::kDocReregistration);
    QByteArray tlv;
    // Reads TLV chunks until the driver returns nonzero and joins them into one buffer. Tag 1041
    // must equal the serial returned by the replacement, and 1101 must be 1.
    while (Driver()->FNReadFiscalDocumentTLV() == 0)
        tlv += StringToBytes(Driver()->TLVData());
    const auto nodes = TlvReader::parse(tlv);
    ASSERT_TRUE(nodes);
    EXPECT_EQ(TlvReader::toString(TlvReader::find(*nodes, 1041)->value), serial);
    EXPECT_EQ(TlvReader::toUInt(TlvReader::find(*nodes, 1101)->value), 1u);
}

TEST_F(FiscalizationPage, TheResultFallsBackToTheTableForTheOfdsTaxpayerNumber)
{
    FillCompany(QStringLiteral("1"));
    Click("btnFNFiscalization");
    ASSERT_EQ(Driver()->ResultCode(), 0);
    // The OFD INN is written to table 18 only after registration.
    WriteCell(18, 12, QStringLiteral("7704211201"));
    Click("btnFNGetFiscalizationResult");
    // The current result falls back to the table's value.
    EXPECT_EQ(Report()[3], Field(QStringLiteral("ИНН ОФД"), QStringLiteral("7704211201"), 24));
    page->edtRegistrationNumber->setText(QStringLiteral("1"));
    Click("btnFNGetFiscalizationResultByNumber");
    EXPECT_EQ(Report()[0], QStringLiteral(" Запрос итогов фискализации ФН по номеру"));
    // The by-number query shows the storage's empty value instead.
    EXPECT_EQ(Report()[3], Field(QStringLiteral("ИНН ОФД"), QString(), 24)) << "by number: as the storage says";
    // 2147483648 is 2^31, one past the largest signed 32-bit number, and is refused with a message
    // box.
    page->edtRegistrationNumber->setText(QStringLiteral("2147483648"));
    boxes.Boxes.clear();
    Click("btnFNGetFiscalizationResultByNumber");
    ASSERT_EQ(boxes.Boxes.size(), 1u) << "a number that does not fit is refused";
}

TEST_F(FiscalizationPage, TheReasonCodesDialogShowsAndGivesTheMask)
{
    TfmReasonCodes &dialog = ReasonCodesDialog(page.get());
    // There are 23 reason boxes, from "1." to "32.".
    ASSERT_EQ(dialog.Boxes.size(), 23u);
    EXPECT_EQ(dialog.Boxes.front().first->text(), QStringLiteral("1. Замена фискального накопителя"));
    EXPECT_EQ(dialog.Boxes.back().first->text(), QStringLiteral("32. Иные причины"));

    // The zero timer fires while btn1's click is showing the dialog, so the callback edits the
    // boxes and presses OK before Click returns.
    const auto openAndAnswer = [&](const std::function<void()> &inside) {
        QTimer::singleShot(0, &dialog, [&] {
            inside();
            dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        Click("btn1");
    };
    // 2147483649 is 2^31 + 1, so the dialog opens with boxes "1" and "32" checked. Unchecking
    // everything gives 0.
    page->edtReasonCodeEx->setText(QStringLiteral("2147483649"));
    QStringList checked;
    openAndAnswer([&] {
        for (const auto &[box, bit] : dialog.Boxes)
            if (box->isChecked())
                checked << box->text().section(QLatin1Char('.'), 0, 0);
        for (const auto &[box, bit] : dialog.Boxes)
            box->setChecked(false);
    });
    EXPECT_EQ(checked, QStringList({QStringLiteral("1"), QStringLiteral("32")}));
    EXPECT_EQ(page->edtReasonCodeEx->text(), QStringLiteral("0"));

    openAndAnswer([&] {
        dialog.Boxes[21].first->setChecked(true); // "22."
        dialog.Boxes[22].first->setChecked(true); // "32."
    });
    // Box index 21 ("22.") is bit 21 and index 22 ("32.") is bit 31: 2097152 | 2147483648 =
    // 2149580800.
    EXPECT_EQ(page->edtReasonCodeEx->text(), QString::number((1u << 21) | (1u << 31)));

    // A cancelled dialog leaves the field as it was.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Boxes[0].first->setChecked(true);
        dialog.reject();
    });
    Click("btn1");
    EXPECT_EQ(page->edtReasonCodeEx->text(), QString::number((1u << 21) | (1u << 31)));
}

TEST_F(FiscalizationPage, SpecialConditionsAskFirstWhenTheStorageLacksThem)
{
    // A storage status of 255 makes the page ask before registering with work mode bit 6.
    engine->transact([](emu::Store &s) { s.setValue(QStringLiteral("fn.osuStatus"), 255); });
    FillCompany(QStringLiteral("1"));
    Box("chbWorkMode6")->setChecked(true);
    // Answering no stops the registration before any report is built.
    Answer = false;
    engine->clearCallLog();
    Click("btnFNFiscalization");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Внимание | ФН не поддерживает ОСУ.\n")));
    EXPECT_EQ(Calls(QStringLiteral("FNBuildRegistrationReport")), 0) << "Cancel does nothing";
    Answer = true;
    // With a yes, begin-registration asks again, then opens the registration document in the
    // storage.
    Click("btnFNBeginFiscalization");
    EXPECT_EQ(Questions.size(), 2);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    ASSERT_EQ(Driver()->FNGetStatus(), 0);
    EXPECT_EQ(Driver()->FNCurrentDocument(), fn::kOpenRegistration);
}

} // namespace
