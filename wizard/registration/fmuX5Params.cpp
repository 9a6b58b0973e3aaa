/*
 * Holds three wizard pages for the X5 flow. The first reads the register's serial, model and the
 * FN serial from the device. It saves them, with the entered factory code and automat number, to a
 * text file named from the date, document kind, factory code and serial. The second parses a
 * chosen parameters file into RegParams, derives the additional work modes from it and replaces
 * the serials with the device's. The third adds the cashier, tax office site, sender address, FFD
 * and reason code. Each Next moves on through the page graph only after its work succeeds, and a
 * cancelled file dialog keeps the wizard on the page.
 */
#include "wizard/registration/fmuX5Params.h"

#include "common/Errors.h"
#include "common/INNUtil.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untTextFiles.h"
#include "wizard/registration/untX5Files.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace wizard {

namespace {

// Word-wrapped label whose text goes through SetLabelText; used for the pages' instructions.
QLabel *MakeText(QWidget *Parent, const QString &Text)
{
    auto *label = new QLabel(Parent);
    SetLabelText(label, Text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// --- the register's parameters ----------------------------------------------------------------

TfmKKTParamsX5::TfmKKTParamsX5(QWidget *Parent) : TParamPage(Parent)
{
    edtFactoryCode = MakeEdit(this, "edtFactoryCode", 32);
    edtAutomatNumber = MakeEdit(this, "edtAutomatNumber", 20);
    cbFNModel = new QComboBox(this);
    cbFNModel->setObjectName(QStringLiteral("cbFNModel"));
    cbFNModel->addItems({QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Код завода:")), edtFactoryCode);
    fields->addRow(RegRes(N_("Номер автомата:")), edtAutomatNumber);
    fields->addRow(RegRes(N_("Модель ФН:")), cbFNModel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addWidget(MakeText(this, RegRes(N_("Нажмите \"Далее\", чтобы сохранить параметры ФР"))));
    layout->addStretch(1);
}

void TfmKKTParamsX5::Shown()
{
    // Selects the first FN model on the first visit only; later visits keep the user's choice.
    if (cbFNModel->currentIndex() < 0)
        cbFNModel->setCurrentIndex(0);
    edtFactoryCode->setFocus();
}

void TfmKKTParamsX5::Next()
{
    TController &c = Controller();
    TX5KKTParamsRec r;
    r.FactoryCode = edtFactoryCode->text();
    r.AutomatNumber = edtAutomatNumber->text();
    // The automat number reaches RegParams before any device call, so it stays stored even if a
    // read fails or the save is cancelled; X5FactoryCode is set only after the reads.
    c.RegParams.AutomatNumber = r.AutomatNumber;
    TZelmar &d = c.Driver();
    {
        TDisconnectOnExit disconnect(d);
        // SerialNumber() reports the latest serial read, so the register's serial is copied before
        // FNGetSerial replaces it; each call's result goes through CheckResult before its value is
        // used.
        CheckResult(d, d.ReadSerialNumber());
        r.KKTSerial = d.SerialNumber();
        CheckResult(d, d.GetDeviceMetrics());
        r.KKTModel = d.UDescription();
        r.KKTModelNumber = QString::number(d.UModel());
        CheckResult(d, d.FNGetSerial());
        r.FNSerial = d.SerialNumber();
    }
    c.RegParams.X5FactoryCode = r.FactoryCode;
    // The model text follows the combo position: 0 for 1.0, 1 for 1.05, 2 for 1.1.
    r.FNModel = X5FNModelText(cbFNModel->currentIndex());
    const QString name = X5FileName(QDate::currentDate(), kX5DocKKTParams, r.FactoryCode, r.KKTSerial);
    const QString file = AskSaveFile(this, {TFileDialogKind::Save, DocumentsFolder(), name, QStringLiteral("*.txt"), QStringLiteral("txt")});
    if (file.isEmpty())
        return; // cancelled: the wizard stays on the page
    // The file is written only once a path is chosen, and the page advances only after writing
    // returns.
    WriteTextLines(file, X5KKTParamsLines(r));
    SetNextPageFromGraph();
}

// --- the registration parameters file ---------------------------------------------------------

TfmOpenRegParamsX5::TfmOpenRegParamsX5(QWidget *Parent) : TParamPage(Parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MakeText(this, RegRes(N_("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"))));
    layout->addStretch(1);
}

void TfmOpenRegParamsX5::Next()
{
    // Nothing is read or changed until a file is picked.
    const QString file = AskOpenFile(this, {TFileDialogKind::Open, DocumentsFolder(), QString(), QStringLiteral("*.txt"), QString()});
    if (file.isEmpty())
        return; // cancelled: the wizard stays on the page
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    ReadX5RegParams(ReadTextLines(file), p);
    // The file's flags for excise goods, gambling, lottery and a printer in an automat are the
    // additional work modes registered; nothing the file does not say is registered.
    p.WorkModeEx = X5WorkModeEx(p);
    TZelmar &d = c.Driver();
    {
        TDisconnectOnExit disconnect(d);
        // These device reads come after the parse, so the connected device's serials replace any
        // that the file set.
        CheckResult(d, d.FNGetSerial());
        p.FNSerial = d.SerialNumber();
        CheckResult(d, d.ReadSerialNumber());
        p.KKTSerial = d.SerialNumber();
    }
    SetNextPageFromGraph();
}

// --- the cashier and the rest ------------------------------------------------------------------

TfmRegParamsX5::TfmRegParamsX5(QWidget *Parent) : TParamPage(Parent)
{
    edtCashierName = MakeEdit(this, "edtCashierName", 64);
    edtCashierPosition = MakeEdit(this, "edtCashierPosition", 64);
    edtCashierINN = MakeEdit(this, "edtCashierINN", 12);
    edtTaxOfficeURL = MakeEdit(this, "edtTaxOfficeURL", 64);
    edtTaxOfficeURL->setText(X5TaxOfficeURL());
    edtSenderEmail = MakeEdit(this, "edtSenderEmail", 64);
    edtSenderEmail->setText(X5SenderEmail());
    cbFFD = new QComboBox(this);
    cbFFD->setObjectName(QStringLiteral("cbFFD"));
    // The customer's list: its position is the FFD code ("1.0" is code 0).
    cbFFD->addItems({QStringLiteral("1.0"), QStringLiteral("1.0 beta"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    cbFFD->setCurrentIndex(0);
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    cbReasonCode->addItems({RegRes(N_("Замена ОФД")), RegRes(N_("Изменение реквизитов")), RegRes(N_("Изменение настроек ККТ"))});
    cbReasonCode->setCurrentIndex(0);
    lblReasonCode = new QLabel(RegRes(N_("Причина перерегистрации:")), this);
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("ФИО кассира:")), edtCashierName);
    fields->addRow(RegRes(N_("Должность кассира:")), edtCashierPosition);
    fields->addRow(RegRes(N_("ИНН кассира:")), edtCashierINN);
    fields->addRow(RegRes(N_("Сайт ФНС:")), edtTaxOfficeURL);
    fields->addRow(RegRes(N_("Адрес отправителя:")), edtSenderEmail);
    fields->addRow(RegRes(N_("Версия ФФД:")), cbFFD);
    fields->addRow(lblReasonCode, cbReasonCode);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
}

void TfmRegParamsX5::Shown()
{
    const TRegParams &p = Controller().RegParams;
    // The reason combo appears only on re-registration that keeps the same FN.
    const bool sameFN = !p.FirstTime && !p.NewFN;
    lblReasonCode->setVisible(sameFN);
    cbReasonCode->setVisible(sameFN);
    edtCashierName->setFocus();
}

void TfmRegParamsX5::Next()
{
    const QString name = edtCashierName->text();
    const QString position = edtCashierPosition->text();
    const QString cashierINN = edtCashierINN->text();
    // Name and position are required. The INN is optional, but a filled one must pass IsValidINN;
    // an EConvertError thrown by it counts as invalid too.
    if (name.isEmpty())
        throw EError(RegRes(N_("Введите ФИО кассира!")));
    if (position.isEmpty())
        throw EError(RegRes(N_("Введите должность кассира!")));
    if (!cashierINN.isEmpty()) {
        bool valid = false;
        try {
            valid = IsValidINN(cashierINN);
        } catch (const EConvertError &) {
        }
        if (!valid)
            throw EError(RegRes(N_("Некорректный ИНН кассира!")));
    }
    TRegParams &p = Controller().RegParams;
    // Stored as position, a blank, then the name: position Кассир and name A B give "Кассир A B".
    p.Cashier = position + QLatin1Char(' ') + name;
    p.CashierINN = cashierINN;
    p.TaxOfficeURL = edtTaxOfficeURL->text();
    p.SenderEmail = edtSenderEmail->text();
    // The list position is the FFD code: "1.05" at position 2 is stored as 2.
    p.FFD = cbFFD->currentIndex();
    // Stored as index plus 2 even when Shown hid the combo, so it stays 2 unless changed.
    p.ReasonCode = cbReasonCode->currentIndex() + 2;
    SetNextPageFromGraph();
}

} // namespace wizard
