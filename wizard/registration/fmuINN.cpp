/*
 * Page where the user enters the taxpayer number (INN) and the register's registration number
 * (RNM). Shown clears both fields and, unless this is a first registration, refills them from the
 * register; on a re-registration that keeps the FN, both fields are locked and a warning is shown.
 * Next checks the INN, demands an RNM, reads the register's serial number and checks the RNM
 * against INN and serial, letting the user override a mismatch. Only then does it store both
 * values in the controller's registration parameters and move on.
 */
#include "wizard/registration/fmuINN.h"

#include "common/Errors.h"
#include "common/INNUtil.h"
#include "common/RNMUtil.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace wizard {

TfmINN::TfmINN(QWidget *Parent) : TParamPage(Parent)
{
    // Both fields accept digits only. The pattern also allows an empty field, which Next rejects
    // with its own messages.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    edtINN = new QLineEdit(this);
    edtINN->setObjectName(QStringLiteral("edtINN"));
    edtINN->setValidator(new QRegularExpressionValidator(digits, edtINN));
    edtINN->setMaximumWidth(220);
    edtRNM = new QLineEdit(this);
    edtRNM->setObjectName(QStringLiteral("edtRNM"));
    edtRNM->setMaxLength(20);
    edtRNM->setValidator(new QRegularExpressionValidator(digits, edtRNM));
    edtRNM->setMaximumWidth(220);
    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    SetLabelText(lblWarning, RegRes(N_("Внимание! Менять ИНН и РНМ при перерегистрации без замены ФН нельзя!")));
    lblWarning->hide();
    auto *note = new QLabel(this);
    SetLabelText(note, RegRes(N_("Нажмите \"Далее\" для продолжения")));
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("ИНН:")), edtINN);
    fields->addRow(RegRes(N_("РНМ:")), edtRNM);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addWidget(lblWarning);
    layout->addStretch(1);
}

void TfmINN::Shown()
{
    TController &c = Controller();
    const TRegParams &p = c.RegParams;
    // Locked only on a re-registration that keeps the FN, that is, FirstTime and NewFN both false.
    const bool locked = !p.FirstTime && !p.NewFN;
    lblWarning->setVisible(locked);
    edtINN->setEnabled(!locked);
    edtRNM->setEnabled(!locked);
    edtINN->clear();
    edtRNM->clear();
    // A legal entity gets a 10-character limit and anyone else 12, so the limit follows the client
    // type chosen earlier in the controller.
    edtINN->setMaxLength(c.Yur ? 10 : 12);
    // On a first registration the fields stay empty; otherwise the values stored in the register
    // are read, trimmed and shown while the guard object lives.
    if (!p.FirstTime) {
        TZelmar &d = c.Driver();
        TDisconnectOnExit disconnect(d);
        edtINN->setText(ReadTableString(d, 18, 1, 2).trimmed());
        edtRNM->setText(ReadTableString(d, 18, 1, 3).trimmed());
    }
    if (edtINN->isEnabled()) {
        edtINN->setFocus();
        edtINN->setCursorPosition(0);
    }
}

void TfmINN::Next()
{
    const QString inn = edtINN->text();
    const QString rnm = edtRNM->text();
    bool validINN = false;
    // IsValidINN may throw EConvertError for text it cannot convert. That case counts as an
    // invalid INN, so both paths give the same error.
    try {
        validINN = IsValidINN(inn);
    } catch (const EConvertError &) {
    }
    if (!validINN)
        throw EError(RegRes(N_("Введен некорректный ИНН!")));
    if (rnm.isEmpty())
        throw EError(RegRes(N_("Введите РНМ!")));
    TZelmar &d = WizardDriver();
    QString serial;
    {
        TDisconnectOnExit disconnect(d);
        // The serial is read fresh from the register. CheckResult turns a failed read into an
        // exception, so Next stops before anything is stored.
        CheckResult(d, d.ReadSerialNumber());
        serial = d.SerialNumber().trimmed();
    }
    // A mismatch is not fatal: OK continues, while Cancel throws EAbort with an empty message and
    // the page stays open.
    if (!IsValidRNM(rnm.trimmed(), inn.trimmed(), serial)
        && !AskOkCancel(this, RegRes(N_("Внимание!")), RegRes(N_("Введен некорректный РНМ для данной ККТ\nВсе равно продолжить?"))))
        throw EAbort(QString());
    // The parameters are written only after every check has passed, so a failed Next leaves
    // RegParams as it was.
    TRegParams &p = Controller().RegParams;
    p.INN = inn;
    p.RNM = rnm;
    SetNextPageFromGraph();
}

} // namespace wizard
