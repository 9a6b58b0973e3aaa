// The registration pages one by one: what each refuses, asks and writes.
#include "RegistrationFixture.h"
#include "ScriptedRegister.h"

#include "common/RNMUtil.h"
#include "driver/core/ResultCodes.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/StatusState.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/registration/fmuCheckStatus.h"
#include "wizard/registration/fmuCloseFN.h"
#include "wizard/registration/fmuFFD.h"
#include "wizard/registration/fmuFiscalization.h"
#include "wizard/registration/fmuINN.h"
#include "wizard/registration/fmuOFDParams.h"
#include "wizard/registration/fmuReasonCodes.h"
#include "wizard/registration/fmuSerial.h"
#include "wizard/registration/fmuUserParams.h"
#include "wizard/registration/fmuWorkMode.h"
#include "wizard/registration/untOFDTemplates.h"
#include "wizard/registration/untRegistration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace wizard;

namespace {

class RegPages : public RegistrationWizard {
protected:
    // Runs a page's Next as "Далее >" does; true when it went through.
    bool Next(TParamPage &Page)
    {
        // Clearing NextPageClass first keeps a value from an earlier page from passing for this
        // page's choice.
        Controller().NextPageClass.clear();
        return RunWizardStep([&] { Page.Next(); });
    }
    // Runs the page's Shown handler under the same error handling as Next.
    bool Shown(TParamPage &Page) { return RunWizardStep([&] { Page.Shown(); }); }
    TRegParams &Params() { return Controller().RegParams; }
};

// --- the status check -------------------------------------------------------------------------

TEST(CheckStatusText, TimeDifference)
{
    // Zero has its own wording, and the sign of the difference is dropped.
    EXPECT_EQ(TimeDifferenceText(0), QStringLiteral("время совпадает"));
    EXPECT_EQ(TimeDifferenceText(75), QStringLiteral("1 мин. 15 сек."));
    EXPECT_EQ(TimeDifferenceText(-75), QStringLiteral("1 мин. 15 сек."));
    // Under a minute there is no minutes part and a leading blank. Even an hour stays in minutes:
    // 3600 gives "60 мин. 0 сек.".
    EXPECT_EQ(TimeDifferenceText(40), QStringLiteral(" 40 сек."));
    EXPECT_EQ(TimeDifferenceText(3600), QStringLiteral("60 мин. 0 сек."));
}

// An open shift disables "Далее" and enables closing it. Closing prints a report with cleaning,
// which queues one OFD message. After confirmation and "update" the page allows going on.
TEST_F(RegPages, CheckHoldsAnOpenShiftUntilItIsClosed)
{
    MakeRegistered();
    // openSession returns 0 on success.
    ASSERT_EQ(InStore([&](emu::Store &s) { return emu::fn::openSession(s, Engine->profile(), nullptr); }), 0);
    // Confirming everything first leaves the open shift as the only thing that blocks the page.
    ConfirmAllByOfd();
    Open();
    StartWork(TWorkType::ReregistrationKeepFN);
    NextTo(PageClass::CheckStatusBeforeReRegistration);
    auto *check = Page<TfmCheckStatus>(PageClass::CheckStatusBeforeReRegistration);
    EXPECT_FALSE(Window->btnNext->isEnabled());
    EXPECT_TRUE(check->btnCloseSession->isEnabled());
    EXPECT_EQ(check->lblStatus->text(), QStringLiteral("Внимание! Смена не закрыта.\nПродолжение невозможно"));
    EXPECT_TRUE(check->lblStatus->styleSheet().contains(QStringLiteral("red")));

    QTest::mouseClick(check->btnCloseSession, Qt::LeftButton);
    EXPECT_TRUE(CalledMethods().contains(QStringLiteral("PrintReportWithCleaning")));
    EXPECT_FALSE(InStore([](emu::Store &s) { return emu::fn::session(s).open; }));
    // The closing report went to the OFD's queue: one message now waits.
    EXPECT_EQ(check->lblStatus->text(), QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (1 шт.)\nПродолжение невозможно"));
    ConfirmAllByOfd();
    QTest::mouseClick(check->btnUpdate, Qt::LeftButton);
    EXPECT_EQ(check->lblStatus->text(), QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения"));
    EXPECT_FALSE(check->btnCloseSession->isEnabled());
    // The skip button stays hidden before re-registration; the closing-FN check below shows it.
    EXPECT_FALSE(check->btnSkip->isVisible());
    EXPECT_TRUE(Window->btnNext->isEnabled());
    NextTo(PageClass::SelectClientType);
}

// A shift opened and closed without confirmations leaves three messages waiting. The page counts
// them, and before closing the storage it offers skipping.
TEST_F(RegPages, CheckCountsUnsentMessages)
{
    MakeRegistered();
    ASSERT_TRUE(Engine->transact([&](emu::Store &s) {
        emu::fn::openSession(s, Engine->profile(), nullptr);
        emu::fn::closeSession(s, Engine->profile(), nullptr);
    }));
    Open();
    StartWork(TWorkType::CloseFN);
    NextTo(PageClass::CheckStatusBeforeCloseFN);
    auto *check = Page<TfmCheckStatus>(PageClass::CheckStatusBeforeCloseFN);
    EXPECT_EQ(check->lblStatus->text(), QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\nПродолжение невозможно"));
    EXPECT_FALSE(Window->btnNext->isEnabled());
    EXPECT_TRUE(check->btnUpdate->isEnabled());
    EXPECT_TRUE(check->btnSkip->isVisible());
    // The exchange with the OFD is let go while messages wait.
    EXPECT_FALSE(Controller().Driver().OFDExchangeSuspended());
}

// The injected clock returns 23:59:59.900 on the first reading and 00:00:00.100 of the next day
// afterwards. Taking the date from one reading and the time from another would give the 5th at
// 00:00 or the 6th at 23:59. The accepted window allows the emulated clock to run on.
TEST_F(RegPages, ClockIsSetFromOneReading)
{
    // The computer's clock passes midnight between two readings.
    int readings = 0;
    const QDate day(2025, 3, 5);
    const TClock old = SetCheckStatusClock([&] {
        return ++readings == 1 ? QDateTime(day, QTime(23, 59, 59, 900)) : QDateTime(day.addDays(1), QTime(0, 0, 0, 100));
    });
    Open();
    StartWork(TWorkType::Registration);
    NextTo(PageClass::CheckStatusBeforeRegistration);
    auto *check = Page<TfmCheckStatus>(PageClass::CheckStatusBeforeRegistration);
    // Readings from showing the page are discarded, so the click's first reading is the 23:59:59
    // one.
    readings = 0;
    QTest::mouseClick(check->btnSyncTime, Qt::LeftButton);
    // The previous clock is put back before any assertion can end the test.
    SetCheckStatusClock(old);
    EXPECT_TRUE(Messages.empty()) << LastMessageText().toStdString();
    const QDateTime clock = InStore([](emu::Store &s) { return emu::registerNow(s); });
    // The register keeps running from 23:59:59 of the 5th: never the 5th at midnight.
    EXPECT_TRUE((clock.date() == day && clock.time() >= QTime(23, 59, 0)) || (clock.date() == day.addDays(1) && clock.time() < QTime(0, 1)))
        << clock.toString(Qt::ISODate).toStdString();
    // Exactly one SetDate and one ConfirmDate, so the click set the clock once from one reading.
    EXPECT_EQ(CallsSince(0).count(QStringLiteral("SetDate")), 1);
    EXPECT_EQ(CallsSince(0).count(QStringLiteral("ConfirmDate")), 1);
}

// --- the serial number -------------------------------------------------------------------------

TEST(SerialText, ScannedAndEmptySerials)
{
    // With three or more ";"-separated fields the third is taken. With fewer the whole text stays.
    EXPECT_EQ(ScannedSerial(QStringLiteral("a;b;0123;d")), QStringLiteral("0123"));
    EXPECT_EQ(ScannedSerial(QStringLiteral("a;0123")), QStringLiteral("a;0123"));
    EXPECT_EQ(ScannedSerial(QStringLiteral("0123")), QStringLiteral("0123"));
    // An empty serial or one of only zeros counts as no serial.
    EXPECT_TRUE(IsEmptySerial(QString()));
    EXPECT_TRUE(IsEmptySerial(QStringLiteral("0000")));
    EXPECT_FALSE(IsEmptySerial(QStringLiteral("0010")));
}

// The emulated register already has serial 0000000000014027, so the page shows it read-only. Next
// skips SetSerialNumber and goes straight to choosing the client type.
TEST_F(RegPages, ASerialThatIsThereIsNeverWrittenAgain)
{
    Controller().CreateDriver();
    TfmEnterSerial page;
    ASSERT_TRUE(Shown(page));
    EXPECT_FALSE(page.edtSerial->isEnabled());
    EXPECT_EQ(page.edtSerial->text(), QStringLiteral("0000000000014027"));
    EXPECT_FALSE(page.lblEntered->isHidden());
    ASSERT_TRUE(Next(page));
    EXPECT_FALSE(CalledMethods().contains(QStringLiteral("SetSerialNumber")));
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::SelectClientType));

    // The register refuses a second serial by itself, too.
    TZelmar &d = Controller().Driver();
    // The string overload only sets the driver's property; the call without arguments sends it and
    // returns a result code.
    d.SetSerialNumber(QStringLiteral("123"));
    EXPECT_NE(d.SetSerialNumber(), 0);
}

TEST_F(RegPages, SerialFieldTakesWhatAScannerSends)
{
    // A serial of zeros counts as empty, so the field is enabled for entry.
    ASSERT_TRUE(Engine->transact([](emu::Store &s) { s.setValue(emu::key::serialNumber, QStringLiteral("0000")); }));
    Controller().CreateDriver();
    TfmEnterSerial page;
    page.show();
    ASSERT_TRUE(Shown(page));
    ASSERT_TRUE(page.edtSerial->isEnabled());
    QTest::keyClicks(page.edtSerial, QStringLiteral("ab;c d;12-3;x"));
    // A blank is dropped; Enter keeps the third field.
    EXPECT_EQ(page.edtSerial->text(), QStringLiteral("ab;cd;12-3;x"));
    QTest::keyClick(page.edtSerial, Qt::Key_Return);
    // Enter replaces the text with the third field, and the cursor ends after its four characters.
    EXPECT_EQ(page.edtSerial->text(), QStringLiteral("12-3"));
    EXPECT_EQ(page.edtSerial->cursorPosition(), 4);
}

// --- the FFD version ---------------------------------------------------------------------------

TEST(FFDVersion, FirmwareThatKnowsFFD12)
{
    // Letter D with any suffix, C from .3 and E up to .3 count as knowing FFD 1.2. C.2, E.4, lower
    // case, B and an empty version do not.
    for (const char *v : {"D.1", "D", "C.4", "C.3", "E.3"})
        EXPECT_TRUE(FirmwareKnowsFFD12(QString::fromLatin1(v))) << v;
    for (const char *v : {"C.2", "E.4", "", "c.4", "B.9"})
        EXPECT_FALSE(FirmwareKnowsFFD12(QString::fromLatin1(v))) << v;
}

// The register's version 4 preselects "ФФД 1.2". Choosing row 0 stores FFD 2, so the choice in the
// list is what counts, and no question is asked.
TEST_F(RegPages, FFDPageSelectsTheRegistersVersion)
{
    Controller().CreateDriver();
    SetFFDVersion(Controller().Driver(), 4);
    TfmFFD page;
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(page.lbFFD->currentItem()->text(), QStringLiteral("ФФД 1.2"));
    page.lbFFD->setCurrentRow(0);
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Params().FFD, 2);
    EXPECT_TRUE(Questions.empty());
}

// --- the OFD settings ---------------------------------------------------------------------------

class OFDPage : public RegPages {
protected:
    // Each test gets a fresh page with the OFD enabled and FFD 4, so the server and marking fields
    // are active.
    void SetUp() override
    {
        RegPages::SetUp();
        Controller().CreateDriver();
        Params().OFDEnabled = true;
        Params().FFD = 4;
        Page = std::make_unique<TfmOFDParams>();
    }
    void TearDown() override
    {
        // Templates written by a test are removed so the next test's list starts empty.
        for (const QString &file : ListOFDTemplates())
            QFile::remove(file);
        // The page is destroyed before the base fixture tears the controller down.
        Page.reset();
        RegPages::TearDown();
    }
    // Sets all nine fields in template order to values the page accepts, so each case can spoil
    // one.
    void Fill()
    {
        Page->SetFieldValues({QStringLiteral("ofd.example.ru"), QStringLiteral("21101"), QStringLiteral("ОФД"),
                              QStringLiteral("www.ofd.ru"), QStringLiteral("7707083893"), TaxServiceURL(),
                              QStringLiteral("km.example.ru"), QStringLiteral("7777"), QStringLiteral("a@b")});
    }
    std::unique_ptr<TfmOFDParams> Page;
};

// Each case fills valid values, spoils one field and expects a refusal with its message. Ports
// must be 1..65535 here. An INN with a wrong check digit and one with a letter get different
// messages.
TEST_F(OFDPage, RefusesWhatCannotBeRegistered)
{
    ASSERT_TRUE(Shown(*Page));
    struct {
        const char *what;
        std::function<void(TfmOFDParams &)> change;
        const char *error;
    } cases[] = {
        {"no server", [](TfmOFDParams &p) { p.edtOFDServer->clear(); }, "Введите значение \"Сервер ОФД\"!"},
        {"no port", [](TfmOFDParams &p) { p.edtOFDPort->clear(); }, "Введите значение \"Порт сервера ОФД\"!"},
        {"no name", [](TfmOFDParams &p) { p.edtOFDName->clear(); }, "Введите значение \"Имя ОФД\"!"},
        {"no url", [](TfmOFDParams &p) { p.edtOFDUrl->clear(); }, "Введите значение \"URL ОФД\"!"},
        {"no inn", [](TfmOFDParams &p) { p.edtINNOFD->clear(); }, "Введите значение \"ИНН ОФД\"!"},
        {"no km server", [](TfmOFDParams &p) { p.edtServerKM->clear(); }, "Введите значение \"Сервер KM\"!"},
        {"e-mail ends in @", [](TfmOFDParams &p) { p.edtSenderEmail->setText(QStringLiteral("a@")); }, "Введен некорректный E-mail отправителя"},
        {"e-mail starts with @", [](TfmOFDParams &p) { p.edtSenderEmail->setText(QStringLiteral("@b")); }, "Введен некорректный E-mail отправителя"},
        {"no e-mail", [](TfmOFDParams &p) { p.edtSenderEmail->clear(); }, "Введен некорректный E-mail отправителя"},
        {"bad OFD INN", [](TfmOFDParams &p) { p.edtINNOFD->setText(QStringLiteral("7707083894")); }, "ИНН ОФД не валидный!"},
        {"OFD INN not digits", [](TfmOFDParams &p) { p.edtINNOFD->setText(QStringLiteral("77070838x3")); }, "Ошибка в ИНН ОФД"},
        {"port beyond 16 bits", [](TfmOFDParams &p) { p.edtOFDPort->setText(QStringLiteral("70000")); },
         "В поле \"Порт сервера ОФД\" должен быть номер порта от 1 до 65535"},
        {"port 0", [](TfmOFDParams &p) { p.edtOFDPort->setText(QStringLiteral("0")); },
         "В поле \"Порт сервера ОФД\" должен быть номер порта от 1 до 65535"},
        {"marking port beyond 16 bits", [](TfmOFDParams &p) { p.edtPortKM->setText(QStringLiteral("99999")); },
         "В поле \"Порт сервера KM\" должен быть номер порта от 1 до 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Refilling before each change means only that case's field is wrong.
        Fill();
        c.change(*Page);
        Messages.clear();
        EXPECT_FALSE(Next(*Page));
        EXPECT_EQ(LastMessageText().toStdString(), std::string(c.error));
        EXPECT_TRUE(Params().OFDServer.isEmpty()); // nothing is kept from a refused page
    }
    Fill();
    ASSERT_TRUE(Next(*Page));
    // Ports are stored as numbers, and going on leads to the user-parameters page.
    EXPECT_EQ(Params().OFDServer, QStringLiteral("ofd.example.ru"));
    EXPECT_EQ(Params().OFDPort, 21101);
    EXPECT_EQ(Params().PortKM, 7777);
    EXPECT_EQ(Params().SenderEmail, QStringLiteral("a@b"));
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::UserParams));
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(CalledMethods().contains(QStringLiteral("WriteTable"))); // nothing is written here
}

// A tax-authority URL other than the standard one needs confirmation. Cancel refuses with a
// message, and OK keeps the entered URL.
TEST_F(OFDPage, AnotherTaxAuthorityAddressIsAskedAbout)
{
    ASSERT_TRUE(Shown(*Page));
    Fill();
    Page->edtTaxOfficeURL->setText(QStringLiteral("nalog.example"));
    AnswerOk = false;
    EXPECT_FALSE(Next(*Page));
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0].Title, QStringLiteral("Внимание!"));
    EXPECT_EQ(Questions[0].Text, QStringLiteral("URL налогового органа отличается от \r\n\"www.nalog.gov.ru\"\r\nПродолжить?"));
    EXPECT_EQ(LastMessageText(), QStringLiteral("Исправьте URL налогового органа"));
    AnswerOk = true;
    EXPECT_TRUE(Next(*Page));
    EXPECT_EQ(Params().TaxOfficeURL, QStringLiteral("nalog.example"));
}

// Without an OFD table and with FFD 2, the server fields are disabled. Empty servers are accepted,
// and both ports are stored as 0, even the invalid 99999.
TEST_F(OFDPage, WithoutAnOFDTableTheServerIsNotAskedFor)
{
    Params().OFDEnabled = false;
    Params().FFD = 2;
    ASSERT_TRUE(Shown(*Page));
    EXPECT_FALSE(Page->edtOFDServer->isEnabled());
    EXPECT_FALSE(Page->edtServerKM->isEnabled());
    Fill();
    Page->edtOFDServer->clear();
    Page->edtOFDPort->clear();
    Page->edtPortKM->setText(QStringLiteral("99999")); // not used with this format: kept as no port
    ASSERT_TRUE(Next(*Page)) << LastMessageText().toStdString();
    EXPECT_EQ(Params().OFDPort, 0);
    EXPECT_EQ(Params().PortKM, 0);
}

// A value already in the parameters wins, so the OFD name from table 18 field 10 is ignored.
// Server, port and marking server come from table 19 fields 1, 2 and 5. The tax URL falls back to
// TaxServiceURL.
TEST_F(OFDPage, FieldsComeFromTheParametersFirstThenFromTheRegister)
{
    TZelmar &d = Controller().Driver();
    WriteTableString(d, 19, 1, 1, QStringLiteral("ofd.register.ru"));
    WriteTableValue(d, 19, 1, 2, 7790);
    WriteTableString(d, 18, 1, 10, QStringLiteral("ОФД в ККТ"));
    WriteTableString(d, 19, 1, 5, QStringLiteral("km.register.ru"));
    Params().OFDName = QStringLiteral("ОФД из параметров");
    ASSERT_TRUE(Shown(*Page));
    EXPECT_EQ(Page->edtOFDServer->text(), QStringLiteral("ofd.register.ru"));
    EXPECT_EQ(Page->edtOFDPort->text(), QStringLiteral("7790"));
    EXPECT_EQ(Page->edtOFDName->text(), QStringLiteral("ОФД из параметров"));
    EXPECT_EQ(Page->edtTaxOfficeURL->text(), TaxServiceURL());
    EXPECT_EQ(Page->edtServerKM->text(), QStringLiteral("km.register.ru"));
}

TEST_F(OFDPage, TemplatesFillTheFieldsAndTheChoiceBackRestoresThem)
{
    const QString dir = OFDTemplatesDir();
    TOFDTemplate yarus{QStringLiteral("ofd.yarus.example"), QStringLiteral("7777"), QStringLiteral("ЯРУС"), QStringLiteral("yarus.example"),
                       QStringLiteral("7707083893"), TaxServiceURL(), QStringLiteral("km.yarus.example"), QStringLiteral("7001"),
                       QStringLiteral("kkt@yarus.example")};
    WriteOFDTemplate(QDir(dir).filePath(QStringLiteral("Альфа.xml")), {});
    WriteOFDTemplate(QDir(dir).filePath(QStringLiteral("ЯРУС (ОФД-Я).xml")), yarus);
    {
        // A template whose port is not a number, to show that it is listed yet refused when
        // chosen.
        QFile bad(QDir(dir).filePath(QStringLiteral("Бета.xml")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("<OFDParams>\n<OFDPort>порт</OFDPort>\n</OFDParams>\n");
    }
    ASSERT_TRUE(Shown(*Page));
    // Item 0 is the placeholder, followed by the three files in ListOFDTemplates order, the broken
    // one included.
    ASSERT_EQ(Page->cbTemplates->count(), 4);
    EXPECT_EQ(Page->cbTemplates->itemText(0), QStringLiteral("--Выбрать шаблон--"));
    EXPECT_EQ(Page->cbTemplates->itemText(1), QStringLiteral("ЯРУС (ОФД-Я)"));
    EXPECT_EQ(Page->cbTemplates->itemText(2), QStringLiteral("Альфа"));
    EXPECT_EQ(Page->cbTemplates->currentIndex(), 0);
    // The fields as shown before any template was chosen; choosing the placeholder again must
    // bring these back.
    const TOFDTemplate defaults = Page->FieldValues();

    Page->cbTemplates->setCurrentIndex(1);
    EXPECT_EQ(Page->FieldValues(), yarus);
    // A broken template names its line and leaves the fields alone.
    Page->cbTemplates->setCurrentIndex(3);
    EXPECT_EQ(LastMessageText().toStdString(),
              std::string("Ошибка в шаблоне ОФД, строка 2: в элементе OFDPort должен быть номер порта от 0 до 65535, а не \"порт\""));
    EXPECT_EQ(Page->FieldValues(), yarus);
    Page->cbTemplates->setCurrentIndex(0);
    EXPECT_EQ(Page->FieldValues(), defaults);

    // Saved from the fields into the folder of templates, and listed at once.
    Page->edtOFDName->setText(QStringLiteral("Новый ОФД"));
    // ChosenFile answers the save dialog, so no real dialog opens.
    ChosenFile = QDir(dir).filePath(QStringLiteral("Новый.xml"));
    QTest::mouseClick(Page->btnSaveTemplate, Qt::LeftButton);
    // The save dialog starts in the template folder, and the new file is listed right away (count
    // 5).
    EXPECT_EQ(FileRequests.back().Folder, dir);
    EXPECT_EQ(ReadOFDTemplate(ChosenFile).OFDName, QStringLiteral("Новый ОФД"));
    EXPECT_EQ(Page->cbTemplates->count(), 5);
    // Opened from anywhere.
    ChosenFile = QDir(dir).filePath(QStringLiteral("ЯРУС (ОФД-Я).xml"));
    QTest::mouseClick(Page->btnOpenTemplate, Qt::LeftButton);
    EXPECT_EQ(Page->FieldValues(), yarus);
}

// --- the place of use ---------------------------------------------------------------------------

TEST_F(RegPages, UserPageRules)
{
    Controller().CreateDriver();
    Params().FFD = 4;
    TfmUserParams page;
    ASSERT_TRUE(Shown(page));
    struct {
        const char *what;
        const char *user, *cashier, *address, *place, *email, *cashierINN;
        bool answer;
        const char *error; // empty: accepted
    } cases[] = {
        {"no organisation", "", "К", "А", "М", "a@b", "", true, "Введите значение \"Наименование организации\"!"},
        {"no operator", "О", "", "А", "М", "a@b", "", true, "Введите значение \"Имя оператора\"!"},
        {"place without address", "О", "К", "", "М", "a@b", "", true, "Введите значение \"Адрес организации\"!"},
        {"address and place both empty", "О", "К", "", "", "a@b", "", true, ""},
        {"no place, the user goes on", "О", "К", "А", "", "a@b", "", true, ""},
        {"no place, the user stops", "О", "К", "А", "", "a@b", "", false, "Введите значение \"Место расчетов\"!"},
        {"no e-mail", "О", "К", "А", "М", "", "", true, "Введите значение \"E-mail отправителя\"!"},
        {"bad e-mail", "О", "К", "А", "М", "ab@", "", true, "Введен некорректный E-mail отправителя"},
        {"bad cashier INN", "О", "К", "А", "М", "a@b", "500100732258", true, "Введен невалидный \"ИНН кассира\" !"},
        {"cashier INN with a letter", "О", "К", "А", "М", "a@b", "50010073225x", true, "Введен невалидный \"ИНН кассира\" !"},
        {"all good", "О", "К", "А", "М", "a@b", "500100732259", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        page.edtUser->setText(QString::fromUtf8(c.user));
        page.edtCashier->setText(QString::fromUtf8(c.cashier));
        page.edtAddress->setText(QString::fromUtf8(c.address));
        page.edtPayPlace->setText(QString::fromUtf8(c.place));
        page.edtSenderEmail->setText(QString::fromUtf8(c.email));
        page.edtCashierINN->setText(QString::fromUtf8(c.cashierINN));
        AnswerOk = c.answer;
        Messages.clear();
        Questions.clear();
        const bool passed = Next(page);
        // An empty error string means the case must pass and show no message.
        EXPECT_EQ(passed, *c.error == 0);
        EXPECT_EQ(LastMessageText().toStdString(), std::string(c.error));
    }
    // The last case is the accepted one, so its cashier INN is the one stored, and the next page
    // is the INN page.
    EXPECT_EQ(Params().CashierINN, QStringLiteral("500100732259"));
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::INN));
}

// --- INN and RNM --------------------------------------------------------------------------------

TEST(RNMCheck, ValuesOfTheRegistrationNumber)
{
    // MakeRNM builds a 16-character number from an ordinal part, the INN and the register serial.
    // IsValidRNM refuses it when a digit, the INN or the serial differs.
    EXPECT_EQ(MakeRNM(QStringLiteral("1"), QStringLiteral("7712345678"), QStringLiteral("12345")), QStringLiteral("0000000001016129"));
    EXPECT_TRUE(IsValidRNM(QStringLiteral("0000000001016129"), QStringLiteral("7712345678"), QStringLiteral("12345")));
    EXPECT_FALSE(IsValidRNM(QStringLiteral("0000000001016128"), QStringLiteral("7712345678"), QStringLiteral("12345")));
    EXPECT_FALSE(IsValidRNM(QStringLiteral("0000000001016129"), QStringLiteral("7712345671"), QStringLiteral("12345")));
    // An ordinal part of 12 characters is used whole: the RNM has 18.
    EXPECT_EQ(MakeRNM(QStringLiteral("123456789012"), QStringLiteral("7712345678"), QStringLiteral("12345")).size(), 18);
}

// For a person (Yur false) the INN field takes 12 digits. A wrong check digit or length is
// refused. An RNM made for another serial is asked about, and the answer decides.
TEST_F(RegPages, INNPageChecksTheNumbers)
{
    Controller().CreateDriver();
    Params().FirstTime = true;
    Controller().Yur = false;
    TfmINN page;
    ASSERT_TRUE(Shown(page));
    EXPECT_EQ(page.edtINN->maxLength(), 12);
    const QString serial = QStringLiteral("0000000000014027");
    const QString inn = QStringLiteral("500100732259");
    struct {
        const char *what;
        QString inn, rnm;
        bool answer;
        const char *error;
        bool passes;
    } cases[] = {
        {"wrong check digit", QStringLiteral("500100732258"), QStringLiteral("1"), true, "Введен некорректный ИНН!", false},
        {"eleven digits", QStringLiteral("50010073225"), QStringLiteral("1"), true, "Введен некорректный ИНН!", false},
        {"no RNM", inn, QString(), true, "Введите РНМ!", false},
        {"RNM of another register, stopped", inn, MakeRNM(QStringLiteral("1"), inn, QStringLiteral("1")), false, "", false},
        {"RNM of another register, taken anyway", inn, MakeRNM(QStringLiteral("1"), inn, QStringLiteral("1")), true, "", true},
        {"right RNM", inn, MakeRNM(QStringLiteral("7"), inn, serial), true, "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        page.edtINN->setText(c.inn);
        page.edtRNM->setText(c.rnm);
        AnswerOk = c.answer;
        Messages.clear();
        Questions.clear();
        EXPECT_EQ(Next(page), c.passes);
        EXPECT_EQ(LastMessageText().toStdString(), std::string(c.error));
        // A question is expected only when the RNM is not empty, does not match the register's
        // serial and no message was shown.
        const bool asked = !IsValidRNM(c.rnm, c.inn, serial) && !c.rnm.isEmpty() && *c.error == 0;
        EXPECT_EQ(Questions.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(Questions[0].Text, QStringLiteral("Введен некорректный РНМ для данной ККТ\r\nВсе равно продолжить?"));
        }
    }
    // The RNM of the last accepted case, built for this register's serial, is what remains in the
    // parameters.
    EXPECT_EQ(Params().RNM, MakeRNM(QStringLiteral("7"), inn, serial));
}

// --- tax systems and work modes -----------------------------------------------------------------

TEST_F(RegPages, WorkModePageRules)
{
    Controller().CreateDriver();
    Params().FirstTime = false;
    Params().FFD = 4;
    TfmWorkMode page;
    ASSERT_TRUE(Shown(page));
    EXPECT_FALSE(Next(page));
    EXPECT_EQ(LastMessageText(), QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
    page.TaxSystems.front().Box->setChecked(true);
    // "4294967295" is a mask with every bit; junk is a conversion error.
    page.edtReasonCodesEx->setText(QStringLiteral("42949672951"));
    EXPECT_FALSE(Next(page));
    EXPECT_EQ(LastMessageText(), QStringLiteral("'42949672951' не является допустимым целым значением"));
    page.edtReasonCodesEx->setText(QStringLiteral("4294967295"));

    // Vending machine on a storage without OSU: the user is asked, Cancel stops silently.
    ASSERT_TRUE(Engine->transact([](emu::Store &s) { s.setValue(QStringLiteral("fn.osuStatus"), 255); }));
    // Only additional work-mode bit 7, the vending machine, is ticked.
    for (const auto &b : page.WorkModesEx)
        b.Box->setChecked(b.Bit == 7);
    page.cbTimeZone->setCurrentIndex(2);
    AnswerOk = false;
    Messages.clear();
    EXPECT_FALSE(Next(page));
    EXPECT_TRUE(Messages.empty());
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].Text.startsWith(QStringLiteral("ФН не поддерживает ОСУ.\r\n")));
    EXPECT_NE(Cell(17, 1, 66), QStringLiteral("3")); // nothing written after a Cancel
    AnswerOk = true;
    ASSERT_TRUE(Next(page));
    // Time-zone index 2 reaches table 17 field 66 as "3" only after the confirmation.
    EXPECT_EQ(Cell(17, 1, 66), QStringLiteral("3"));
    // The full mask reaches the parameters as 0xFFFFFFFF, and bit 7 as 0x80.
    EXPECT_EQ(Params().ReasonCodesEx, 0xFFFFFFFFu);
    EXPECT_EQ(Params().WorkModeEx, 0x80);
    EXPECT_EQ(Params().ReasonCode, 2);

    // The reason-codes dialog: a mask with bits 0 and 31 ticks "1." and "32." only.
    page.edtReasonCodesEx->setText(QStringLiteral("2147483649"));
    // ModalAnswer stands in for the user: it checks the ticked boxes, clears them all and accepts.
    ModalAnswer = [&](QDialog *) {
        std::vector<int> ticked;
        for (const auto &b : page.ReasonCodesDialog->Boxes())
            if (b.Box->isChecked())
                ticked.push_back(b.Bit);
        EXPECT_EQ(ticked, std::vector<int>({0, 31}));
        EXPECT_EQ(page.ReasonCodesDialog->Boxes().back().Box->text(), QStringLiteral("32. Иные причины"));
        for (const auto &b : page.ReasonCodesDialog->Boxes())
            b.Box->setChecked(false);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(page.btnReasonCodes, Qt::LeftButton);
    // Accepting with nothing ticked writes mask 0 back to the field. The dialog has 23 boxes, the
    // last one for bit 31.
    EXPECT_EQ(page.edtReasonCodesEx->text(), QStringLiteral("0"));
    EXPECT_EQ(page.ReasonCodesDialog->Boxes().size(), 23u);
}

TEST_F(RegPages, WorkModePageAsksWhenTheFirmwareLacksOSU)
{
    // The scripted register answers "command not supported" to the OSU query and leaves every
    // other call to the emulator.
    TScriptedRegister reg(Engine, [](zelmar::MethodId Method, const std::vector<QVariant> &) -> std::optional<int> {
        if (Method == zelmar::MethodId::FNGetOSUSupportStatus)
            return zelmar::kRegCommandNotSupported;
        return std::nullopt;
    });
    // The driver connects over TCP to the scripted register's port instead of the default
    // connection.
    Controller().SetDriverFactory([&] {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(6);
        d->SetIPAddress(QStringLiteral("127.0.0.1"));
        d->SetUseIPAddress(true);
        d->SetTCPPort(reg.Port());
        return d;
    });
    Controller().CreateDriver();
    Params().FirstTime = true;
    Params().FFD = 4;
    TfmWorkMode page;
    ASSERT_TRUE(Shown(page));
    page.TaxSystems.front().Box->setChecked(true);
    // With wholesale chosen on firmware that cannot report OSU, the page asks before going on. Its
    // title has no "!".
    page.WorkModes.back().Box->setChecked(true); // wholesale
    AnswerOk = false;
    EXPECT_FALSE(Next(page));
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].Text.startsWith(QStringLiteral("Текущая прошивка ККТ \r\nне поддерживает следующие параметры:")));
    EXPECT_EQ(Questions[0].Title, QStringLiteral("Внимание"));
}

// --- the registration operation -------------------------------------------------------------------

TRegParams RegistrationParams()
{
    TRegParams p;
    p.FirstTime = true;
    p.OFDEnabled = true;
    p.INN = QStringLiteral("7712345671");
    p.RNM = MakeRNM(QStringLiteral("1"), p.INN, QStringLiteral("0000000000014027"));
    p.User = QStringLiteral("ООО");
    p.Cashier = QStringLiteral("Кассир");
    p.Address = QStringLiteral("Адрес");
    p.TaxSystem = 1;
    p.Agent = 0;
    p.WorkMode = 0;
    p.WorkModeEx = 0;
    p.FFD = 2;
    p.OFDServer = QStringLiteral("127.0.0.1");
    p.OFDPort = 21101;
    p.OFDINN = QStringLiteral("7707083893");
    return p;
}

TEST_F(RegPages, AFailedReportIsCancelledBeforeTheErrorIsShown)
{
    // FNBuildRegistrationReport answers "printer busy" twice, then error 9.
    int busy = 2;
    TScriptedRegister reg(Engine, [&](zelmar::MethodId Method, const std::vector<QVariant> &) -> std::optional<int> {
        if (Method != zelmar::MethodId::FNBuildRegistrationReport)
            return std::nullopt;
        if (busy > 0) {
            --busy;
            return zelmar::kRegPrinterBusy;
        }
        return 0x09;
    });
    Controller().SetDriverFactory([&] {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(6);
        d->SetIPAddress(QStringLiteral("127.0.0.1"));
        d->SetUseIPAddress(true);
        d->SetTCPPort(reg.Port());
        return d;
    });
    Controller().CreateDriver();
    TZelmar &d = Controller().Driver();
    const TRegParams p = RegistrationParams();
    QString error;
    try {
        RegisterKKT(d, p);
    } catch (const EError &e) {
        error = e.Message();
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка 9, "))) << error.toStdString();
    const QStringList calls = CalledMethods();
    // Busy answers were asked again; the document was cancelled after the failure.
    EXPECT_EQ(calls.count(QStringLiteral("FNBeginRegistrationReport")), 1);
    ASSERT_FALSE(calls.isEmpty());
    // The open document is cancelled as the last call, so the storage stays new with nothing open.
    EXPECT_EQ(calls.back(), QStringLiteral("FNCancelDocument"));
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::openDocument(s); }), emu::fn::kOpenNone);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeNew);
    // The table writes stay.
    EXPECT_EQ(Cell(18, 1, 7), QStringLiteral("ООО"));
    // busy at 0 proves both busy answers were used and retried.
    EXPECT_EQ(busy, 0);
}

TEST_F(RegPages, RegistrationOnTheSharedTableLayout)
{
    // A model with parameter 28: the FFD, modes and reasons go to tables 10 and 13.
    SetModelParam(28, 1);
    Controller().CreateDriver();
    TZelmar &d = Controller().Driver();
    ASSERT_TRUE(HasModelParam28(d));
    TRegParams p = RegistrationParams();
    p.Agent = 1 << 2;
    p.WorkModeEx = 1 << 0;
    p.CashierINN = QStringLiteral("500100732259");
    // CallMark lets the comparison below see only the calls of this registration.
    const int mark = CallMark();
    try {
        RegisterKKT(d, p);
    } catch (const EError &) {
        // The virtual register may refuse the document; the sequence is what this test checks.
    }
    QStringList seen;
    for (const emu::CallRecord &r : Engine->callLog().mid(mark)) {
        if (r.method == QLatin1String("WriteTable"))
            seen << QStringLiteral("%1/%2").arg(r.inputs.value("TableNumber").toInt()).arg(r.inputs.value("FieldNumber").toInt());
        else if (r.method.startsWith(QLatin1String("FNB")) || r.method == QLatin1String("FNSendTag"))
            seen << r.method + (r.method == QLatin1String("FNSendTag") ? QStringLiteral(" %1").arg(r.inputs.value("TagNumber").toInt()) : QString());
    }
    // Table writes come first: 10 fields 32 and 29, 18 fields 7 to 15, 13 field 21, 19 fields 1
    // and 2. Then the report is begun, tags 1203 and 1057 are sent for the cashier INN and agent
    // set above, and the report is built.
    EXPECT_EQ(seen, QStringList({"10/32", "10/29", "18/7", "18/8", "18/9", "18/10", "18/11", "18/12", "18/13", "18/14", "18/15",
                                 "13/21", "19/1", "19/2", "FNBeginRegistrationReport", "FNSendTag 1203", "FNSendTag 1057",
                                 "FNBuildRegistrationReport"}));
}

} // namespace

namespace {

// Closing fiscal mode answers error 3. Showing the page reports it, cancels the open document and
// leaves the storage fiscal. The X5 save stays hidden, and Next returns to choosing the work type.
TEST_F(RegPages, AClosingThatFailsLeavesNoOpenDocument)
{
    MakeRegistered();
    TScriptedRegister reg(Engine, [](zelmar::MethodId Method, const std::vector<QVariant> &) -> std::optional<int> {
        return Method == zelmar::MethodId::FNCloseFiscalMode ? std::optional<int>(0x03) : std::nullopt;
    });
    Controller().SetDriverFactory([&] {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(6);
        d->SetIPAddress(QStringLiteral("127.0.0.1"));
        d->SetUseIPAddress(true);
        d->SetTCPPort(reg.Port());
        return d;
    });
    Controller().CreateDriver();
    TfmCloseFN page;
    ASSERT_TRUE(Shown(page));
    EXPECT_TRUE(page.lblStatus->text().startsWith(QStringLiteral("Ошибка при закрытии архива ФН: 3, "))) << page.lblStatus->text().toStdString();
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::openDocument(s); }), emu::fn::kOpenNone);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    EXPECT_FALSE(page.btnSaveX5->isVisible());
    ASSERT_TRUE(Next(page));
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(PageClass::SelectWorkType));
}

} // namespace

#include "emulator/engine/PaperTape.h"

namespace {

TEST_F(RegPages, TheReportIsPrintedLineByLineAndABusyLineIsSkipped)
{
    // The register keeps answering busy for one line; feeding and cutting are answered here.
    int busyCalls = 0, feeds = 0, cuts = 0;
    // PrintString for "занято" always answers busy; feed and cut are answered here so they can be
    // counted.
    TScriptedRegister reg(Engine, [&](zelmar::MethodId Method, const std::vector<QVariant> &Inputs) -> std::optional<int> {
        if (Method == zelmar::MethodId::FeedDocument) {
            // On the receipt tape only, eight lines; a feed on no station is refused.
            EXPECT_EQ(Inputs, (std::vector<QVariant>{true, false, false, 8}));
            ++feeds;
            return 0;
        }
        if (Method == zelmar::MethodId::CutCheck) {
            ++cuts;
            return 0;
        }
        if (Method == zelmar::MethodId::PrintString && Inputs.front().toString() == QStringLiteral("занято")) {
            ++busyCalls;
            return zelmar::kRegPrinterBusy;
        }
        return std::nullopt;
    });
    Controller().SetDriverFactory([&] {
        auto d = std::make_unique<TZelmar>();
        d->SetConnectionType(6);
        d->SetIPAddress(QStringLiteral("127.0.0.1"));
        d->SetUseIPAddress(true);
        d->SetTCPPort(reg.Port());
        return d;
    });
    Controller().CreateDriver();
    TZelmar &d = Controller().Driver();
    // Only tape items after this id are read, so earlier printing does not count.
    const qint64 tapeBefore = InStore([](emu::Store &s) { return emu::lastTapeId(s); });
    PrintSlipLines(d, {QStringLiteral("ОТЧЕТ"), QStringLiteral("занято"), QStringLiteral("Номер ФД: 1")}, 0);
    // After five busy answers the line is given up and printing goes on with the next one.
    EXPECT_EQ(busyCalls, 5); // five tries, then the next line
    const QStringList printed = InStore([&](emu::Store &s) {
        QStringList lines;
        for (const emu::TapeItem &item : emu::tapeItems(s, tapeBefore))
            if (item.kind == emu::TapeKind::Text)
                lines << item.text;
        return lines;
    });
    // The busy line never reaches the tape, and the lines around it keep their order.
    EXPECT_EQ(printed, QStringList({QStringLiteral("ОТЧЕТ"), QStringLiteral("Номер ФД: 1")}));
    // Fed, and cut since the register has a cutter (model parameter 35).
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(PrinterCharsPerLine(d), 48); // 576 dots of 12
}

// The result page's button on the register itself: every line of the report on the tape, in
// order, then the feed and, with a cutter, the cut; nothing is reported as an error.
TEST_F(RegPages, TheResultPagePrintsItsReportOnTheRegistersTape)
{
    MakeRegistered();
    Controller().CreateDriver();
    Params().FirstTime = true;
    TfmFiscalizationInfo page;
    ASSERT_TRUE(Shown(page));
    const QStringList lines = page.ReportLines();
    // More than 20 lines guards against an empty or cut report passing the comparison below.
    ASSERT_GT(lines.size(), 20);
    const qint64 tapeBefore = InStore([](emu::Store &s) { return emu::lastTapeId(s); });
    Messages.clear();
    QTest::mouseClick(page.btnPrint, Qt::LeftButton);
    EXPECT_TRUE(Messages.empty()) << LastMessageText().toStdString();
    const QList<emu::TapeItem> tape = InStore([&](emu::Store &s) { return emu::tapeItems(s, tapeBefore); });
    QStringList printed;
    int feeds = 0, cuts = 0;
    for (const emu::TapeItem &item : tape) {
        if (item.kind == emu::TapeKind::Text)
            printed << item.text;
        // Feeds are counted at least once, while exactly one cut is expected.
        feeds += item.kind == emu::TapeKind::Feed ? 1 : 0;
        cuts += item.kind == emu::TapeKind::Cut ? 1 : 0;
    }
    EXPECT_EQ(printed, lines);
    EXPECT_GE(feeds, 1);
    EXPECT_EQ(cuts, 1);
}

} // namespace

namespace {

// With no FFD chosen, WriteOFDParams writes the name, OFD INN and e-mail to table 18 fields 10, 12
// and 15, and server and port to table 19 fields 1 and 2. The marking server and its port, fields
// 5 and 6, follow only with kFFD12.
TEST_F(RegPages, OFDSettingsWrittenForTheLinkPass)
{
    Controller().CreateDriver();
    TRegParams p;
    p.OFDEnabled = true;
    p.FFD = kRegParamNotChosen; // the link pass chooses no format
    p.OFDName = QStringLiteral("ОФД");
    p.OFDUrl = QStringLiteral("ofd.example.ru");
    p.OFDINN = QStringLiteral("7707083893");
    p.TaxOfficeURL = TaxServiceURL();
    p.SenderEmail = QStringLiteral("a@b");
    p.OFDServer = QStringLiteral("127.0.0.1");
    p.OFDPort = 21101;
    p.ServerKM = QStringLiteral("km");
    WriteOFDParams(Controller().Driver(), p);
    EXPECT_EQ(Cell(18, 1, 10), QStringLiteral("ОФД"));
    EXPECT_EQ(Cell(18, 1, 12), QStringLiteral("7707083893"));
    EXPECT_EQ(Cell(18, 1, 15), QStringLiteral("a@b"));
    EXPECT_EQ(Cell(19, 1, 1), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Cell(19, 1, 2), QStringLiteral("21101"));
    EXPECT_EQ(Cell(19, 1, 5), QString()); // the marking server only with FFD 1.2
    p.FFD = kFFD12;
    p.PortKM = 7001;
    WriteOFDParams(Controller().Driver(), p);
    EXPECT_EQ(Cell(19, 1, 5), QStringLiteral("km"));
    EXPECT_EQ(Cell(19, 1, 6), QStringLiteral("7001"));
}

} // namespace
