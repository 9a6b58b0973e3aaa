// Every kind of work of the wizard driven through its window, page by page, against the
// virtual register, ending with the register's state: registered, re-registered with the
// reasons chosen and the new storage, the archive closed.
#include "RegistrationFixture.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/RNMUtil.h"
#include "driver/wrapper/untDriver.h"
#include "emulator/engine/StatusState.h"
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "testbench/pages/fiscal_storage/fmuFNData.h"
#include "testbench/pages/fiscal_storage/fmuFNFiscalization.h"
#include "wizard/registration/RegReport.h"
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
#include "wizard/registration/fmuX5Params.h"
#include "wizard/registration/untTextFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace wizard;
using namespace wizard::PageClass;

namespace {

// Ten digits, which is why the INN page limits the field to 10 for a legal entity.
const QString kINN = QStringLiteral("7712345671");
// The factory serial written on the serial page and used to build the RNM.
const QString kSerial = QStringLiteral("0000000000014027");

class RegistrationPath : public RegistrationWizard {
protected:
    // Finds the checkbox for a bit among a page's bit boxes. If there is none, it records a
    // failure and returns nullptr.
    QCheckBox *Box(const std::vector<TfmWorkMode::TBitBox> &Boxes, int Bit)
    {
        for (const auto &b : Boxes)
            if (b.Bit == Bit)
                return b.Box;
        ADD_FAILURE() << "no box for bit " << Bit;
        return nullptr;
    }

    // Client type and FFD version (code 2 or 4), then the OFD and user pages filled in.
    void ClientFFDOFDUser(int FFDRow)
    {
        NextTo(FFD);
        Page<TfmFFD>(FFD)->lbFFD->setCurrentRow(FFDRow);
        NextTo(OFDParams);
        auto *ofd = Page<TfmOFDParams>(OFDParams);
        ofd->edtOFDServer->setText(QStringLiteral("127.0.0.1"));
        ofd->edtOFDPort->setText(QStringLiteral("21101"));
        ofd->edtOFDName->setText(QStringLiteral("ООО \"ОФД\""));
        ofd->edtOFDUrl->setText(QStringLiteral("ofd.example.ru"));
        ofd->edtINNOFD->setText(QStringLiteral("7707083893"));
        ofd->edtServerKM->setText(QStringLiteral("km.example.ru"));
        ofd->edtPortKM->setText(QStringLiteral("7777"));
        ofd->edtSenderEmail->setText(QStringLiteral("kkt@example.ru"));
        NextTo(UserParams);
        auto *user = Page<TfmUserParams>(UserParams);
        user->edtUser->setText(QStringLiteral("ООО \"Ромашка\""));
        user->edtCashier->setText(QStringLiteral("Иванов И.И."));
        user->edtAddress->setText(QStringLiteral("г. Москва, ул. Ленина, 1"));
        user->edtPayPlace->setText(QStringLiteral("Магазин"));
        user->edtCashierINN->setText(QStringLiteral("500100732259"));
        // The sender e-mail typed on the OFD page is carried over to the user page.
        EXPECT_EQ(user->edtSenderEmail->text(), QStringLiteral("kkt@example.ru")); // from the OFD page
        NextTo(INN);
    }

    // The pairs of the register's WriteTable calls and the fiscal storage calls, in order.
    QStringList RegisterWrites(int Mark) const
    {
        // Lists, from Mark on, each WriteTable call as "table/row/field" (for example "18/1/7").
        // It also lists each FNB… call, each FNCancelDocument and each FNSendTag with its tag
        // number, and skips every other call.
        QStringList seen;
        const auto log = Engine->callLog();
        for (int i = Mark; i < log.size(); ++i) {
            const emu::CallRecord &r = log[i];
            if (r.method == QLatin1String("WriteTable"))
                seen << QStringLiteral("%1/%2/%3").arg(r.inputs.value("TableNumber").toInt()).arg(r.inputs.value("RowNumber").toInt()).arg(r.inputs.value("FieldNumber").toInt());
            else if (r.method.startsWith(QLatin1String("FNB")) || r.method == QLatin1String("FNSendTag")
                     || r.method == QLatin1String("FNCancelDocument"))
                seen << r.method + (r.method == QLatin1String("FNSendTag") ? QStringLiteral(" %1").arg(r.inputs.value("TagNumber").toInt()) : QString());
        }
        return seen;
    }

    // The last registration document as the storage keeps it.
    emu::fn::Document LastRegistration()
    {
        // Uses the count of registrations done as the number of the last one. If the storage has
        // none, it returns a default Document.
        return InStore([&](emu::Store &s) {
            const int n = emu::fn::registrationsDone(s);
            return emu::fn::registrationDocument(s, n).value_or(emu::fn::Document());
        });
    }
};

// A first registration through every page, from a register with no factory serial to the saved
// report and back to the start.
TEST_F(RegistrationPath, NewRegistrationRunsToItsEnd)
{
    // A register with no factory serial yet: the serial page writes one.
    ASSERT_TRUE(Engine->transact([](emu::Store &s) { s.setValue(emu::key::serialNumber, QStringLiteral("0000000000000000")); }));
    Open();
    StartWork(TWorkType::Registration);
    NextTo(CheckStatusBeforeRegistration);
    auto *check = Page<TfmCheckStatus>(CheckStatusBeforeRegistration);
    EXPECT_TRUE(Window->btnNext->isEnabled());
    EXPECT_EQ(check->lblStatus->text(), QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\nНажмите \"Далее\" для продолжения"));

    NextTo(EnterSerial);
    auto *serialPage = Page<TfmEnterSerial>(EnterSerial);
    EXPECT_TRUE(serialPage->edtSerial->isEnabled());
    EXPECT_FALSE(serialPage->lblEntered->isVisible());
    // The value is entered as four ';'-separated fields. The stored serial must come out as just
    // kSerial, the third field.
    serialPage->edtSerial->setText(QStringLiteral("1;2;") + kSerial + QStringLiteral(";4"));
    NextTo(SelectClientType);
    EXPECT_EQ(LastMessageText(), QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство"));
    EXPECT_EQ(InStore([](emu::Store &s) { return s.strValue(emu::key::serialNumber); }), kSerial);
    EXPECT_EQ(Cell(18, 1, 1), kSerial); // the register's table says the same

    ClientFFDOFDUser(1); // FFD 1.2
    auto *inn = Page<TfmINN>(INN);
    EXPECT_TRUE(inn->edtINN->isEnabled());
    EXPECT_FALSE(inn->lblWarning->isVisible());
    EXPECT_EQ(inn->edtINN->maxLength(), 10); // a legal entity
    inn->edtINN->setText(kINN);
    // The RNM is built from "1", the INN and the new serial. The preview and the stored document
    // must show it unchanged.
    const QString rnm = MakeRNM(QStringLiteral("1"), kINN, kSerial);
    inn->edtRNM->setText(rnm);
    NextTo(WorkMode);
    // No OK/Cancel question may have been asked. The message after << is built only when the check
    // fails, so Questions.front() is then never empty.
    EXPECT_TRUE(Questions.empty()) << Questions.front().Text.toStdString();

    auto *modes = Page<TfmWorkMode>(WorkMode);
    EXPECT_FALSE(modes->cbReasonCode->isEnabled()); // a first registration has no reason
    // With FFD 1.2 chosen, the agent group stays disabled.
    EXPECT_FALSE(modes->grpAgents->isEnabled());    // agents are for FFD 1.05
    EXPECT_TRUE(Box(modes->WorkModesEx, 4)->isEnabled());
    Box(modes->TaxSystems, 0)->setChecked(true);
    Box(modes->TaxSystems, 1)->setChecked(true);
    Box(modes->WorkModes, 2)->setChecked(true);
    EXPECT_TRUE(modes->edtAutomatNumber->isEnabled());
    modes->edtAutomatNumber->setText(QStringLiteral("A-17"));
    Box(modes->WorkModes, 5)->setChecked(true);
    Box(modes->WorkModesEx, 4)->setChecked(true);
    // Index 4 shows the "5-я часовая зона" hint and writes "5" into 17/1/66. The write happens on
    // leaving the page, before any registration call.
    modes->cbTimeZone->setCurrentIndex(4);
    EXPECT_EQ(modes->cbTimeZone->toolTip(), QStringLiteral("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область"));
    NextTo(FiscalizationBefore);
    EXPECT_EQ(Cell(17, 1, 66), QStringLiteral("5")); // the time zone is written at once

    auto *preview = Page<TfmFiscalizationBefore>(FiscalizationBefore);
    EXPECT_EQ(preview->lblHeading->text(), QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:"));
    const QStringList previewLines = preview->memReport->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(previewLines.size(), 3);
    // The preview uses the 24-column name layout, the same one P builds in the report tests.
    EXPECT_EQ(previewLines[0], QStringLiteral("РНМ ККТ:                : ") + rnm);
    EXPECT_EQ(previewLines[1], QStringLiteral("ЗН ККТ:                 : ") + kSerial);

    // The registration: the tables in order, then the report in the fiscal storage.
    const int mark = CallMark();
    NextTo(FiscalizationInfo);
    EXPECT_EQ(RegisterWrites(mark).mid(0, 20),
              QStringList({"17/1/17", "17/1/3", "18/1/7", "18/1/8", "18/1/9", "18/1/10", "18/1/11", "18/1/12", "18/1/13",
                           "18/1/14", "18/1/15", "18/1/21", "24/1/1", "19/1/1", "19/1/2", "19/1/5", "19/1/6",
                           "FNBeginRegistrationReport", "FNSendTag 1203", "FNBuildRegistrationReport"}));
    const QVariantMap begin = [&] {
        for (const emu::CallRecord &r : Engine->callLog())
            if (r.method == QLatin1String("FNBeginRegistrationReport"))
                return r.inputs;
        return QVariantMap();
    }();
    // ReportTypeInt is 0 for a first registration. With a new storage it is 1, as the test further
    // down checks.
    EXPECT_EQ(begin.value("ReportTypeInt").toInt(), 0);

    // The register is registered with what was entered.
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    const emu::fn::Document doc = LastRegistration();
    EXPECT_EQ(doc.type, emu::fn::kDocRegistration);
    EXPECT_EQ(doc.fields.value(emu::fn::field::inn).toString(), kINN);
    EXPECT_EQ(doc.fields.value(emu::fn::field::rnm).toString(), rnm);
    // The tax boxes for bits 0 and 1 give 0b11. The work-mode bits 2 and 5 and the extended bit 4
    // arrive as set on the page.
    EXPECT_EQ(doc.fields.value(emu::fn::field::taxType).toInt(), 0b11);
    EXPECT_EQ(doc.fields.value(emu::fn::field::workMode).toInt(), (1 << 2) | (1 << 5));
    EXPECT_EQ(doc.fields.value(emu::fn::field::workModeEx).toInt(), 1 << 4);
    EXPECT_EQ(Cell(18, 1, 7), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(Cell(18, 1, 2), kINN);
    EXPECT_EQ(Cell(19, 1, 2), QStringLiteral("21101"));
    EXPECT_EQ(Cell(24, 1, 1), QStringLiteral("A-17"));
    // Table 18, field 4 holds the serial of the storage in use.
    EXPECT_EQ(Cell(18, 1, 4), InStore([](emu::Store &s) { return emu::fn::serialNumber(s); }));

    // The result page reads it all back and shows the report at the printer's width.
    auto *info = Page<TfmFiscalizationInfo>(FiscalizationInfo);
    EXPECT_EQ(info->lblHeading->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
    EXPECT_FALSE(info->btnSaveX5->isVisible());
    const QStringList lines = info->ReportLines();
    // Here the printer reports 48 columns. The heading's indent is (48 - 19) / 2, rounded down,
    // which is 14.
    const auto R = [](const char *Name, const QString &Value) {
        const QString name = QString::fromUtf8(Name);
        return name + QString(qMax(1, 48 - int(name.size() + Value.size())), QLatin1Char(' ')) + Value;
    };
    const QString fnSerial = Cell(18, 1, 4);
    // Unlike the printed-report test, the cashier INN line is present because one was entered.
    const QStringList expected = {
        QString(14, QLatin1Char(' ')) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
        R("Дата, Время:", DateTimeToStr(Controller().RegParams.DateTime)),
        R("Номер ФД:", QString::number(doc.number)),
        R("ФПД:", QString::number(doc.fiscalSign)),
        R("РНМ ККТ:", rnm),
        R("ЗН ККТ:", kSerial),
        R("ЗН ФН:", fnSerial),
        R("Пользователь:", QStringLiteral("ООО \"Ромашка\"")),
        R("ИНН пользователя:", kINN),
        R("Кассир:", QStringLiteral("Иванов И.И.")),
        R("ИНН кассира:", QStringLiteral("500100732259")),
        R("Адрес расчета:", QStringLiteral("г. Москва, ул. Ленина, 1")),
        R("Место расчета:", QStringLiteral("Магазин")),
        R("E-mail отправит.:", QStringLiteral("kkt@example.ru")),
        R("Сайт налог. органа:", QStringLiteral("www.nalog.gov.ru")),
        R("Версия ФФД:", QStringLiteral("ФФД 1.2")),
        R("Имя ОФД:", QStringLiteral("ООО \"ОФД\"")),
        R("ИНН ОФД:", QStringLiteral("7707083893")),
        R("Сайт ОФД:", QStringLiteral("ofd.example.ru")),
        R("Сервер ОФД:", QStringLiteral("127.0.0.1")),
        R("Порт ОФД:", QStringLiteral("21101")),
        R("Сервер КМ:", QStringLiteral("km.example.ru")),
        R("Порт КМ:", QStringLiteral("7777")),
        QStringLiteral("Системы налогообложения"),
        QStringLiteral(" [ОСН]"),
        QStringLiteral(" [УСН доход]"),
        QStringLiteral("Режим работы"),
        QStringLiteral(" [Автоматический режим]"),
        R(" Номер автомата", QStringLiteral("A-17")),
        QStringLiteral(" [Примен. в Интернет]"),
        QStringLiteral(" [Торговля маркированными товарами]"),
        QStringLiteral("Признак агента"),
        QStringLiteral(" Нет"),
    };
    // Compares up to the longer list, so a missing or extra report line fails at its index.
    for (int i = 0; i < qMax(lines.size(), expected.size()); ++i)
        EXPECT_EQ(lines.value(i).toStdString(), expected.value(i).toStdString()) << i;
    // DocType is 1 after a registration. The reregistration test below expects 2.
    EXPECT_EQ(Controller().RegParams.DocType, 1);

    // Saved as it is shown.
    ChosenFile = Files.filePath(QStringLiteral("Fiscalization.txt"));
    QTest::mouseClick(info->btnSave, Qt::LeftButton);
    ASSERT_FALSE(FileRequests.empty());
    EXPECT_EQ(FileRequests.back().FileName, QStringLiteral("Fiscalization.txt"));
    EXPECT_EQ(ReadTextLines(ChosenFile), lines);

    NextTo(FinalMessage);
    NextTo(ConnectDevice);
}

// The register is made registered and every document confirmed by the OFD first. Otherwise the
// status check would stop the wizard on unsent messages, as the closing test shows.
TEST_F(RegistrationPath, ReregistrationWithoutNewStorageKeepsTheNumbersAndSendsTheReasons)
{
    MakeRegistered();
    ConfirmAllByOfd();
    const QString oldINN = Cell(18, 1, 2);
    const QString oldRNM = Cell(18, 1, 3);
    const int registrations = InStore([](emu::Store &s) { return emu::fn::registrationsDone(s); });
    Open();
    StartWork(TWorkType::ReregistrationKeepFN);
    NextTo(CheckStatusBeforeReRegistration);
    NextTo(SelectClientType);
    ClientFFDOFDUser(1);
    // The numbers come from the register and cannot be changed.
    auto *inn = Page<TfmINN>(INN);
    // When the storage is kept, the INN and RNM come from the register read-only, and a warning is
    // shown.
    EXPECT_FALSE(inn->edtINN->isEnabled());
    EXPECT_TRUE(inn->lblWarning->isVisible());
    EXPECT_EQ(inn->edtINN->text(), oldINN);
    EXPECT_EQ(inn->edtRNM->text(), oldRNM);
    NextTo(WorkMode);

    auto *modes = Page<TfmWorkMode>(WorkMode);
    EXPECT_TRUE(modes->cbReasonCode->isVisible());
    // The tax systems come from the registration the register holds.
    EXPECT_TRUE(Box(modes->TaxSystems, 0)->isChecked());
    modes->cbReasonCode->setCurrentIndex(1); // "3. Изменение реквизитов"
    // FFD 1.2 wants an extended reason: none is refused.
    modes->edtReasonCodesEx->setText(QStringLiteral("0"));
    ClickNext();
    EXPECT_EQ(CurrentClass().toStdString(), std::string(WorkMode));
    EXPECT_TRUE(LastMessageText().startsWith(QStringLiteral("Внимание!\r\nНе выбрана ни один из расширенных кодов")));
    // Chosen in the dialog: the user ticks "3. Изменение наименования..." and "32. Иные причины".
    ModalAnswer = [](QDialog *Dialog) {
        auto *codes = qobject_cast<TfmReasonCodes *>(Dialog);
        for (const auto &b : codes->Boxes())
            b.Box->setChecked(b.Bit == 2 || b.Bit == 31);
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(modes->btnReasonCodes, Qt::LeftButton);
    // Bits 31 and 2 give 2147483648 + 4 = 2147483652, which the dialog writes back as decimal
    // text.
    EXPECT_EQ(modes->edtReasonCodesEx->text(), QStringLiteral("2147483652"));
    NextTo(FiscalizationBefore);
    EXPECT_EQ(Page<TfmFiscalizationBefore>(FiscalizationBefore)->lblHeading->text(),
              QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    const int mark = CallMark();
    NextTo(FiscalizationInfo);
    const QStringList writes = RegisterWrites(mark);
    // After the report is begun and tag 1203 sent, the wizard writes table 18, row 1, field 22
    // before building the reregistration report.
    EXPECT_EQ(writes.mid(writes.indexOf(QStringLiteral("FNBeginRegistrationReport"))),
              QStringList({"FNBeginRegistrationReport", "FNSendTag 1203", "18/1/22", "FNBuildReregistrationReport"}));

    const emu::fn::Document doc = LastRegistration();
    EXPECT_EQ(doc.type, emu::fn::kDocReregistration);
    EXPECT_EQ(doc.fields.value(emu::fn::field::reasonCode).toInt(), 3);
    // Read as a long long and cut to 32 bits, because bit 31 does not fit in a signed int.
    EXPECT_EQ(static_cast<quint32>(doc.fields.value(emu::fn::field::reasonCodeEx).toLongLong()), (1u << 2) | (1u << 31));
    EXPECT_EQ(doc.fields.value(emu::fn::field::inn).toString(), oldINN);
    // A reregistration adds exactly one registration to the count.
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::registrationsDone(s); }), registrations + 1);
    auto *info = Page<TfmFiscalizationInfo>(FiscalizationInfo);
    EXPECT_EQ(info->lblHeading->text(), QStringLiteral("Произведена перерегистрация ККТ со следующими параметрами:"));
    const QString report = info->ReportLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(QStringLiteral("Изменение реквизитов"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("  31 [Иные причины]")));
    EXPECT_EQ(Controller().RegParams.DocType, 2);
}

// Replacing the storage returns the new serial, and the test requires it to differ from the old
// one. The wizard must then register the new storage, not reregister the old one.
TEST_F(RegistrationPath, ReregistrationWithNewStorageRegistersTheNewOne)
{
    MakeRegistered();
    ConfirmAllByOfd();
    const QString oldStorage = InStore([](emu::Store &s) { return emu::fn::serialNumber(s); });
    QString archive, newStorage, error;
    ASSERT_TRUE(Engine->replaceFiscalStorage(&archive, &newStorage, &error)) << error.toStdString();
    ASSERT_NE(newStorage, oldStorage);
    Open();
    StartWork(TWorkType::ReregistrationNewFN);
    NextTo(CheckStatusBeforeReRegistration);
    NextTo(SelectClientType);
    ClientFFDOFDUser(0); // FFD 1.05: agents are offered
    auto *inn = Page<TfmINN>(INN);
    EXPECT_TRUE(inn->edtINN->isEnabled()); // with a new storage the numbers may change
    EXPECT_EQ(inn->edtINN->text(), Cell(18, 1, 2));
    NextTo(WorkMode);
    auto *modes = Page<TfmWorkMode>(WorkMode);
    // With a new storage the reason combo is hidden. With FFD 1.05 the agent group is enabled.
    EXPECT_FALSE(modes->cbReasonCode->isVisible());
    EXPECT_TRUE(modes->grpAgents->isEnabled());
    Box(modes->TaxSystems, 0)->setChecked(true);
    Box(modes->Agents, 2)->setChecked(true);
    // The chosen index is ignored: FNBuildRegistrationReport is sent with reason 1.
    modes->cbReasonCode->setCurrentIndex(2); // whatever is chosen, a new storage is reason 1
    NextTo(FiscalizationBefore);
    const int mark = CallMark();
    NextTo(FiscalizationInfo);
    const QStringList writes = RegisterWrites(mark);
    // The agent value goes to table 18, field 16, because FFD 1.05 was chosen.
    EXPECT_TRUE(writes.contains(QStringLiteral("18/1/16"))); // agents written for FFD 1.05
    // No 18/1/22 write appears here, and the report built is a registration report, though the
    // stored document is a reregistration.
    EXPECT_EQ(writes.mid(writes.indexOf(QStringLiteral("FNBeginRegistrationReport"))),
              QStringList({"FNBeginRegistrationReport", "FNSendTag 1203", "FNBuildRegistrationReport"}));
    for (const emu::CallRecord &r : Engine->callLog().mid(mark)) {
        if (r.method == QLatin1String("FNBeginRegistrationReport")) {
            EXPECT_EQ(r.inputs.value("ReportTypeInt").toInt(), 1);
        }
        if (r.method == QLatin1String("FNBuildRegistrationReport")) {
            EXPECT_EQ(r.inputs.value("RegistrationReasonCode").toInt(), 1);
        }
    }
    const emu::fn::Document doc = LastRegistration();
    EXPECT_EQ(doc.type, emu::fn::kDocReregistration);
    EXPECT_EQ(doc.fields.value(emu::fn::field::reasonCode).toInt(), 1);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    EXPECT_EQ(Cell(18, 1, 4), newStorage);
    // The wizard's parameters take the new storage's serial, so the report names it.
    EXPECT_EQ(Controller().RegParams.FNSerial, newStorage);
    const QString report = Page<TfmFiscalizationInfo>(FiscalizationInfo)->ReportLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(newStorage));
    EXPECT_TRUE(report.contains(QStringLiteral(" [Плат. агент]")));
    // A new storage prints no reason line, matching the newFN case in the report tests.
    EXPECT_FALSE(report.contains(QStringLiteral("Причина перерегистр.")));
}

// Closing is refused until a cashier is entered. The cashier is then written to table 2, row 30,
// field 2 before the archive is closed.
TEST_F(RegistrationPath, ClosingTheArchiveWantsTheCashier)
{
    MakeRegistered();
    ConfirmAllByOfd();
    Open();
    StartWork(TWorkType::CloseFN);
    NextTo(CheckStatusBeforeCloseFN);
    NextTo(BeforeCloseFN);
    auto *before = Page<TfmBeforeCloseFN>(BeforeCloseFN);
    ClickNext();
    EXPECT_EQ(CurrentClass().toStdString(), std::string(BeforeCloseFN));
    EXPECT_EQ(LastMessageText(), QStringLiteral("Введите имя и должность кассира"));
    // The refused step leaves the storage in fiscal mode.
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    before->edtCashier->setText(QStringLiteral("Администратор Петров"));
    NextTo(CloseFN);
    EXPECT_EQ(Cell(2, 30, 2), QStringLiteral("Администратор Петров"));
    auto *close = Page<TfmCloseFN>(CloseFN);
    // The expected text ends with a blank.
    EXPECT_EQ(close->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
    EXPECT_FALSE(close->btnSaveX5->isVisible());
    // Only the closed bit is tested, so any other bits in the life state do not matter.
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s) & emu::fn::kLifeFiscalClosed; }), emu::fn::kLifeFiscalClosed);
    const emu::fn::Document last =
        InStore([](emu::Store &s) { return emu::fn::document(s, emu::fn::lastDocumentNumber(s)).value_or(emu::fn::Document()); });
    EXPECT_EQ(last.type, emu::fn::kDocCloseFiscalMode);
    NextTo(SelectWorkType);

    // Closing again fails on the register and says so on the page; "Далее >" still leads back.
    auto *types = Page<TfmSelectWorkType>(SelectWorkType)->lbWorkType;
    // Row 4 of the work-type list leads to the closing pages again.
    types->setCurrentRow(4);
    NextTo(CheckStatusBeforeCloseFN);
    // The closing report waits for the OFD: the check holds the wizard until the user skips it.
    auto *check = Page<TfmCheckStatus>(CheckStatusBeforeCloseFN);
    // The closing document of the first pass is not yet confirmed by the OFD, so one message is
    // unsent and "Далее >" stays disabled.
    EXPECT_FALSE(Window->btnNext->isEnabled());
    EXPECT_EQ(check->lblStatus->text(),
              QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (1 шт.)\nПродолжение невозможно"));
    ASSERT_TRUE(check->btnSkip->isVisible());
    // Skipping leaves the check and goes to the cashier page. A second close then fails on the
    // register, and the failure is shown in the page's status.
    QTest::mouseClick(check->btnSkip, Qt::LeftButton);
    ASSERT_EQ(CurrentClass().toStdString(), std::string(BeforeCloseFN));
    NextTo(CloseFN);
    EXPECT_TRUE(close->lblStatus->text().startsWith(QStringLiteral("Ошибка при закрытии архива ФН: "))) << close->lblStatus->text().toStdString();
    NextTo(SelectWorkType);
}

// The bench's "Состояние ФН" and "Фискализация ФН" pages on the register the wizard worked on:
// each of the wizard's passes (registration, re-registration with a new storage, closing the
// archive) is read back through the bench's own driver object and must show what the wizard
// reported.
class SeenOnTheBench : public RegistrationPath {
protected:
    // Points the bench's global driver factory at the built-in emulator on this fixture's state
    // file, with password 30. FreeDriver drops any driver made earlier, so the next ::Driver()
    // comes from this factory.
    void SetUp() override
    {
        RegistrationPath::SetUp();
        // Copied into the lambda by value, so the factory never refers back to the fixture.
        const QString file = StateFile;
        ::SetDriverFactory([file] {
            auto d = std::make_shared<TDriver>();
            d->SetConnectionType(zelmar::kConnectionBuiltIn);
            d->SetEmulatorStateFile(file);
            d->SetPassword(30);
            return d;
        });
        ::FreeDriver();
    }
    // Frees the bench driver and removes the factory before the base teardown, the reverse of
    // SetUp.
    void TearDown() override
    {
        ::FreeDriver();
        ::SetDriverFactory(nullptr);
        RegistrationPath::TearDown();
    }

    // The bench page's report after one of its buttons, as its lines.
    static QStringList BenchReport(QWidget &Page, QPlainTextEdit *Memo, const char *Button)
    {
        // Finds the button by its object name, clicks it and requires result code 0. If the button
        // is missing, a failure is recorded and the memo is still read.
        auto *b = Page.findChild<QPushButton *>(QString::fromLatin1(Button));
        EXPECT_NE(b, nullptr) << Button;
        if (b)
            b->click();
        EXPECT_EQ(::Driver()->ResultCode(), 0) << Button << ": " << ::Driver()->ResultCodeDescription().toStdString();
        return Memo->toPlainText().split(QLatin1Char('\n'));
    }
    // The value of a report line " <label padded to Width>: <value>", or a null text without one.
    static QString ValueOf(const QStringList &Report, const QString &Label, int Width = 24)
    {
        // For example, "ИНН" gives " ИНН" plus 21 blanks plus ": ". Nested labels carry their own
        // two leading blanks inside the same width. The first matching line wins, and its value is
        // trimmed.
        const QString head = QLatin1Char(' ') + Label.leftJustified(Width, QLatin1Char(' ')) + QStringLiteral(": ");
        for (const QString &line : Report)
            if (line.startsWith(head))
                return line.mid(head.size()).trimmed();
        ADD_FAILURE() << "no line " << Label.toStdString() << " in\n" << Report.join(QLatin1Char('\n')).toStdString();
        return QString();
    }

    // What the bench shows of the storage and of its last registration, against what the
    // wizard's result page reported.
    void ExpectBenchShows(const TRegParams &Wizard, const QString &Reason)
    {
        // The status page must show fiscal mode open and not closed. It must show the wizard's
        // storage serial, and the wizard's document as the last one.
        TfmFN status;
        const QStringList s = BenchReport(status, status.Memo, "btnGetStatus");
        EXPECT_EQ(ValueOf(s, QStringLiteral("  Открыт фискальный режим")), QStringLiteral("[да]"));
        EXPECT_EQ(ValueOf(s, QStringLiteral("  Закрыт фискальный режим")), QStringLiteral("[нет]"));
        EXPECT_EQ(ValueOf(s, QStringLiteral("Номер ФН")), Wizard.FNSerial);
        EXPECT_EQ(ValueOf(s, QStringLiteral("Номер последнего ФД")), QString::number(Wizard.DocNumber));

        TfmFNFiscalization fiscal;
        const QStringList f = BenchReport(fiscal, fiscal.Memo, "btnFNGetFiscalizationResult");
        EXPECT_EQ(ValueOf(f, QStringLiteral("ИНН")), Wizard.INN);
        EXPECT_EQ(ValueOf(f, QStringLiteral("Рег. номер ККТ")), Wizard.RNM);
        EXPECT_EQ(ValueOf(f, QStringLiteral("ИНН ОФД")), Wizard.OFDINN);
        // The tax code is shown as the mask in decimal. For example, 0b100001 is shown as "33".
        EXPECT_EQ(ValueOf(f, QStringLiteral("Код сист. налогообложения")), QString::number(Wizard.TaxSystem));
        EXPECT_EQ(ValueOf(f, QStringLiteral("Режим работы")), QString::number(Wizard.WorkMode));
        // The reason shows as "0," after a first registration and "1, Замена ФН" after a
        // reregistration with a new storage.
        EXPECT_EQ(ValueOf(f, QStringLiteral("Код причины перерегистрации")), Reason);
        EXPECT_EQ(ValueOf(f, QStringLiteral("Номер ФД")), QString::number(Wizard.DocNumber));
        EXPECT_EQ(ValueOf(f, QStringLiteral("Фискальный признак")), Wizard.FiscalSign);
        // The bench's date and time, joined with one blank, must equal the wizard's DateTimeToStr
        // text.
        EXPECT_EQ(ValueOf(f, QStringLiteral("Дата")) + QLatin1Char(' ') + ValueOf(f, QStringLiteral("Время")),
                  DateTimeToStr(Wizard.DateTime));

        // The document itself, read from the archive on the "Данные" page.
        TfmFNData data;
        // The document is read by the wizard's document number. Each value need only appear
        // somewhere in its text.
        data.edtDocumentNumber->setText(QString::number(Wizard.DocNumber));
        const QString document = BenchReport(data, data.Memo, "btnReadDocument").join(QLatin1Char('\n'));
        for (const QString &value : {Wizard.INN, Wizard.RNM, Wizard.FNSerial, Wizard.User, Wizard.FiscalSign})
            EXPECT_TRUE(document.contains(value)) << value.toStdString() << " not in\n" << document.toStdString();
    }

    // From the wizard's last page back to its start.
    void Finish()
    {
        NextTo(FinalMessage);
        NextTo(ConnectDevice);
    }
};

// All three passes run in one window on the same register. The serial page is passed unchanged
// because this register already has a serial, whose value is read from 18/1/1.
TEST_F(SeenOnTheBench, RegistrationReregistrationAndClosing)
{
    Open();
    // A first registration with FFD 1.2 and two tax systems.
    StartWork(TWorkType::Registration);
    NextTo(CheckStatusBeforeRegistration);
    NextTo(EnterSerial);
    NextTo(SelectClientType);
    ClientFFDOFDUser(1);
    auto *inn = Page<TfmINN>(INN);
    inn->edtINN->setText(kINN);
    inn->edtRNM->setText(MakeRNM(QStringLiteral("5"), kINN, Cell(18, 1, 1)));
    NextTo(WorkMode);
    auto *modes = Page<TfmWorkMode>(WorkMode);
    Box(modes->TaxSystems, 0)->setChecked(true);
    Box(modes->TaxSystems, 5)->setChecked(true);
    Box(modes->WorkModes, 3)->setChecked(true);
    NextTo(FiscalizationBefore);
    NextTo(FiscalizationInfo);
    const TRegParams registered = Controller().RegParams;
    // The tax boxes 0 and 5 give 0b100001, and the work-mode box 3 gives 1 << 3.
    ASSERT_EQ(registered.TaxSystem, 0b100001);
    ASSERT_EQ(registered.WorkMode, 1 << 3);
    ASSERT_EQ(registered.RNM, MakeRNM(QStringLiteral("5"), kINN, Cell(18, 1, 1)));
    ExpectBenchShows(registered, QStringLiteral("0,"));
    Finish();

    // The storage is replaced and the register re-registered with the new one.
    ConfirmAllByOfd();
    QString archive, newStorage, error;
    ASSERT_TRUE(Engine->replaceFiscalStorage(&archive, &newStorage, &error)) << error.toStdString();
    StartWork(TWorkType::ReregistrationNewFN);
    NextTo(CheckStatusBeforeReRegistration);
    NextTo(SelectClientType);
    ClientFFDOFDUser(1);
    // The RNM field comes prefilled with the old number. A new one built from "6" must differ from
    // it, which is checked below.
    EXPECT_EQ(inn->edtRNM->text(), registered.RNM);
    inn->edtRNM->setText(MakeRNM(QStringLiteral("6"), kINN, Cell(18, 1, 1)));
    NextTo(WorkMode);
    // The new storage holds no registration to take the tax systems from.
    Box(modes->TaxSystems, 0)->setChecked(true);
    // With FFD 1.2 an extended reason must be given. The keep-storage test shows that "0" is
    // refused.
    modes->edtReasonCodesEx->setText(QStringLiteral("1"));
    NextTo(FiscalizationBefore);
    NextTo(FiscalizationInfo);
    const TRegParams reregistered = Controller().RegParams;
    ASSERT_EQ(reregistered.FNSerial, newStorage);
    ASSERT_NE(reregistered.RNM, registered.RNM);
    ExpectBenchShows(reregistered, QStringLiteral("1, Замена ФН"));
    Finish();

    // The archive of the new storage closed.
    ConfirmAllByOfd();
    StartWork(TWorkType::CloseFN);
    NextTo(CheckStatusBeforeCloseFN);
    NextTo(BeforeCloseFN);
    Page<TfmBeforeCloseFN>(BeforeCloseFN)->edtCashier->setText(QStringLiteral("Администратор Петров"));
    NextTo(CloseFN);
    ASSERT_EQ(Page<TfmCloseFN>(CloseFN)->lblStatus->text(), QStringLiteral("Архив ФН успешно закрыт "));
    TfmFN status;
    const QStringList s = BenchReport(status, status.Memo, "btnGetStatus");
    EXPECT_EQ(ValueOf(s, QStringLiteral("  Закрыт фискальный режим")), QStringLiteral("[да]"));
    EXPECT_EQ(ValueOf(s, QStringLiteral("Номер ФН")), newStorage);
    // Closing adds one document, so the last document number is the reregistration's number plus
    // one.
    EXPECT_EQ(ValueOf(s, QStringLiteral("Номер последнего ФД")), QString::number(reregistered.DocNumber + 1));
    // The registration the storage keeps is still the wizard's re-registration.
    TfmFNFiscalization fiscal;
    const QStringList f = BenchReport(fiscal, fiscal.Memo, "btnFNGetFiscalizationResult");
    // Closing does not replace the registration the storage reports.
    EXPECT_EQ(ValueOf(f, QStringLiteral("Рег. номер ККТ")), reregistered.RNM);
    EXPECT_EQ(ValueOf(f, QStringLiteral("Номер ФД")), QString::number(reregistered.DocNumber));
}

// The registration pages in English: every caption, label, button, list item and hint a user
// reads there comes from the wizard's catalogue; only data (what is typed in, what the register
// holds, the names of template files) stays as it is.
class InEnglish : public RegistrationPath {
protected:
    // English is bound before the base SetUp so that every page the window builds picks up English
    // texts.
    void SetUp() override
    {
        BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("EN"));
        RegistrationPath::SetUp();
    }
    // Russian is restored after the base teardown so later tests run in Russian.
    void TearDown() override
    {
        RegistrationPath::TearDown();
        BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU"));
    }

    // The texts of a page (and of the widgets on it) that are still in Russian.
    static QStringList RussianTexts(QWidget *Page)
    {
        // Matches any character in U+0400 to U+04FF, the Cyrillic block.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        QStringList found;
        // Each hit is recorded as objectName.kind: the first 60 characters of the text.
        const auto check = [&](QWidget *w, const QString &What, const QString &Text) {
            if (Text.contains(cyrillic))
                found << w->objectName() + QLatin1Char('.') + What + QStringLiteral(": ") + Text.left(60);
        };
        QList<QWidget *> widgets = Page->findChildren<QWidget *>();
        // findChildren does not return the page itself, so the page is added first to have its own
        // hint checked.
        widgets.prepend(Page);
        for (QWidget *w : widgets) {
            check(w, QStringLiteral("hint"), w->toolTip());
            if (auto *l = qobject_cast<QLabel *>(w))
                check(w, QStringLiteral("text"), l->text());
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                check(w, QStringLiteral("text"), b->text());
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                check(w, QStringLiteral("title"), g->title());
            else if (auto *c = qobject_cast<QComboBox *>(w)) {
                // The template list names files after its first item.
                const int items = c->objectName() == QLatin1String("cbTemplates") ? qMin(1, c->count()) : c->count();
                for (int i = 0; i < items; ++i)
                    check(w, QStringLiteral("item"), c->itemText(i));
            } else if (auto *list = qobject_cast<QListWidget *>(w)) {
                for (int i = 0; i < list->count(); ++i)
                    check(w, QStringLiteral("item"), list->item(i)->text());
            }
        }
        return found;
    }
    void ExpectEnglish(QWidget *Page, const QString &Name)
    {
        const QStringList russian = RussianTexts(Page);
        EXPECT_TRUE(russian.isEmpty()) << Name.toStdString() << ":\n" << russian.join(QLatin1Char('\n')).toStdString();
    }
    void ExpectCurrentInEnglish() { ExpectEnglish(Current(), CurrentClass()); }
    void NextToInEnglish(const char *ClassName)
    {
        NextTo(ClassName);
        ExpectCurrentInEnglish();
    }
};

TEST_F(InEnglish, RegistrationAndClosingPages)
{
    // The all-zero serial makes the serial page appear, so its texts are checked in English too.
    ASSERT_TRUE(Engine->transact([](emu::Store &s) { s.setValue(emu::key::serialNumber, QStringLiteral("0000000000000000")); }));
    Open();
    StartWork(TWorkType::Registration);
    NextToInEnglish(CheckStatusBeforeRegistration);
    EXPECT_EQ(Page<TfmCheckStatus>(CheckStatusBeforeRegistration)->lblStatus->text(),
              QStringLiteral("The shift is closed. Every message has been sent to the OFD.\nPress \"Next\" to go on"));
    NextToInEnglish(EnterSerial);
    Page<TfmEnterSerial>(EnterSerial)->edtSerial->setText(kSerial);
    NextToInEnglish(SelectClientType);
    EXPECT_EQ(LastMessageText(), QStringLiteral("The serial number is entered!\r\nRestart the device"));
    NextToInEnglish(FFD);
    Page<TfmFFD>(FFD)->lbFFD->setCurrentRow(1);
    NextToInEnglish(OFDParams);
    auto *ofd = Page<TfmOFDParams>(OFDParams);
    ofd->edtOFDServer->setText(QStringLiteral("127.0.0.1"));
    ofd->edtOFDPort->setText(QStringLiteral("21101"));
    ofd->edtOFDName->setText(QStringLiteral("OFD"));
    ofd->edtOFDUrl->setText(QStringLiteral("ofd.example.ru"));
    ofd->edtINNOFD->setText(QStringLiteral("7707083893"));
    ofd->edtServerKM->setText(QStringLiteral("km.example.ru"));
    ofd->edtPortKM->setText(QStringLiteral("7777"));
    // "kkt@" is refused with an English message, and the wizard stays on the OFD page.
    ofd->edtSenderEmail->setText(QStringLiteral("kkt@"));
    ClickNext();
    EXPECT_EQ(LastMessageText(), QStringLiteral("The sender e-mail is not valid"));
    ofd->edtSenderEmail->setText(QStringLiteral("kkt@example.ru"));
    NextToInEnglish(UserParams);
    auto *user = Page<TfmUserParams>(UserParams);
    user->edtUser->setText(QStringLiteral("Romashka LLC"));
    user->edtCashier->setText(QStringLiteral("Ivanov"));
    user->edtAddress->setText(QStringLiteral("Moscow"));
    user->edtPayPlace->setText(QStringLiteral("Shop"));
    NextToInEnglish(INN);
    auto *inn = Page<TfmINN>(INN);
    inn->edtINN->setText(kINN);
    inn->edtRNM->setText(MakeRNM(QStringLiteral("1"), kINN, kSerial));
    NextToInEnglish(WorkMode);
    auto *modes = Page<TfmWorkMode>(WorkMode);
    // Moving on with no tax system checked is refused with an English message.
    ClickNext();
    EXPECT_EQ(LastMessageText(), QStringLiteral("Attention!\r\nChoose a tax system"));
    // Changing the zone replaces the combo's hint, so the page is checked again.
    modes->cbTimeZone->setCurrentIndex(1);
    ExpectCurrentInEnglish(); // the zone's hint
    Box(modes->TaxSystems, 0)->setChecked(true);
    NextToInEnglish(FiscalizationBefore);
    const QStringList preview = Page<TfmFiscalizationBefore>(FiscalizationBefore)->memReport->toPlainText().split(QLatin1Char('\n'));
    // Every value was typed in Latin letters, so any Cyrillic in the preview would have to come
    // from its labels.
    EXPECT_FALSE(preview.join(QLatin1Char('\n')).contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]"))))
        << preview.join(QLatin1Char('\n')).toStdString();
    NextToInEnglish(FiscalizationInfo);
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifeFiscal);
    NextTo(FinalMessage);
    NextTo(ConnectDevice);

    ConfirmAllByOfd();
    StartWork(TWorkType::CloseFN);
    NextToInEnglish(CheckStatusBeforeCloseFN);
    NextToInEnglish(BeforeCloseFN);
    ClickNext();
    EXPECT_EQ(LastMessageText(), QStringLiteral("Enter the cashier's name and position"));
    Page<TfmBeforeCloseFN>(BeforeCloseFN)->edtCashier->setText(QStringLiteral("Administrator"));
    NextToInEnglish(CloseFN);
    // After closing, the life state must equal kLifePostFiscal exactly.
    EXPECT_EQ(InStore([](emu::Store &s) { return emu::fn::lifeState(s); }), emu::fn::kLifePostFiscal);
}

// These pages are built on their own, outside any wizard window, and must already be in English.
TEST_F(InEnglish, X5PagesAndTheReasonCodes)
{
    TfmKKTParamsX5 kkt;
    TfmOpenRegParamsX5 open;
    TfmRegParamsX5 reg;
    TfmReasonCodes codes;
    TfmCloseFN close;
    ExpectEnglish(&kkt, QStringLiteral("KKTParamsX5"));
    ExpectEnglish(&open, QStringLiteral("OpenRegParamsX5"));
    ExpectEnglish(&reg, QStringLiteral("RegParamsX5"));
    ExpectEnglish(&codes, QStringLiteral("ReasonCodes"));
    ExpectEnglish(&close, QStringLiteral("CloseFN"));
}

} // namespace
