/*
 * Page for the organisation name, operator name, payment address and place, sender e-mail and
 * cashier INN. Shown prefers values already in the registration parameters and reads the first
 * four from the register only when they are empty; the e-mail and cashier INN come only from the
 * parameters. Next checks the fields, with stricter rules for formats above kFFD10New. It stores
 * all six only when every check passes.
 */
#include "wizard/registration/fmuUserParams.h"

#include "common/Errors.h"
#include "common/INNUtil.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untRegParams.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace wizard {

namespace {

// A cashier's taxpayer number that is filled in must be valid; a non-digit is not valid either.
bool CashierINNAccepted(const QString &INN)
{
    // For example, "" is accepted and a valid INN is accepted, but text that makes IsValidINN
    // throw EConvertError is rejected.
    if (INN.isEmpty())
        return true;
    try {
        return IsValidINN(INN);
    } catch (const EConvertError &) {
        return false;
    }
}

} // namespace

TfmUserParams::TfmUserParams(QWidget *Parent) : TParamPage(Parent)
{
    // The register keeps 256 characters of the names and addresses and 64 of the operator.
    edtUser = MakeEdit(this, "edtUser", 256);
    edtCashier = MakeEdit(this, "edtCashier", 64);
    edtAddress = MakeEdit(this, "edtAddress", 256);
    edtPayPlace = MakeEdit(this, "edtPayPlace", 256);
    edtSenderEmail = MakeEdit(this, "edtSenderEmail", 64);
    // The cashier INN field is not limited to digits; CashierINNAccepted rejects bad text when
    // Next runs.
    edtCashierINN = MakeEdit(this, "edtCashierINN", 64);
    auto *note = new QLabel(this);
    SetLabelText(note, RegRes(N_("* Если нет необходимости передавать ИНН кассира, поле можно оставить пустым")));
    note->setWordWrap(true);
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Наименование организации:")), edtUser);
    fields->addRow(RegRes(N_("Имя оператора:")), edtCashier);
    fields->addRow(RegRes(N_("Адрес расчетов:")), edtAddress);
    fields->addRow(RegRes(N_("Место расчетов:")), edtPayPlace);
    fields->addRow(RegRes(N_("E-mail отправителя:")), edtSenderEmail);
    fields->addRow(RegRes(N_("ИНН кассира*:")), edtCashierINN);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addWidget(note);
    layout->addStretch(1);
}

void TfmUserParams::Shown()
{
    const TRegParams &p = Controller().RegParams;
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // The register is read only for a field whose stored value is empty. The value read from the
    // register is trimmed, but a stored value is used as it is.
    const auto fill = [](QLineEdit *Edit, const QString &Value, const std::function<QString()> &FromRegister) {
        Edit->setText(!Value.isEmpty() ? Value : FromRegister().trimmed());
    };
    fill(edtUser, p.User, [&] { return ReadTableString(d, 18, 1, 7); });
    fill(edtCashier, p.Cashier, [&] { return ReadTableString(d, 18, 1, 8); });
    fill(edtAddress, p.Address, [&] { return ReadTableString(d, 18, 1, 9); });
    fill(edtPayPlace, p.PayPlace, [&] { return ReadTableStringOpt(d, 18, 1, 14); });
    edtSenderEmail->setText(p.SenderEmail);
    edtCashierINN->setText(p.CashierINN);
    edtUser->setFocus();
}

void TfmUserParams::Next()
{
    TRegParams &p = Controller().RegParams;
    const QString user = edtUser->text();
    const QString cashier = edtCashier->text();
    const QString address = edtAddress->text();
    const QString place = edtPayPlace->text();
    const QString email = edtSenderEmail->text();
    const QString cashierINN = edtCashierINN->text();
    // Address and place may both be left empty, but once either is filled the address becomes
    // required. For example, a filled place with an empty address throws, while a filled address
    // with an empty place passes this check.
    const bool bothEmpty = address.isEmpty() && place.isEmpty();
    CheckNotEmpty(user, RegRes(N_("Наименование организации")));
    CheckNotEmpty(cashier, RegRes(N_("Имя оператора")));
    if (!bothEmpty)
        CheckNotEmpty(address, RegRes(N_("Адрес организации")));
    // For formats above kFFD10New, apart from kRegParamNotChosen, a missing place needs
    // confirmation (Cancel throws EmptyValueError) and the e-mail must be filled and valid. For
    // other formats the e-mail is stored without any check.
    if (p.FFD > kFFD10New && p.FFD != kRegParamNotChosen) {
        if (!bothEmpty && place.isEmpty()
            && !AskOkCancel(this, RegRes(N_("Внимание")), RegRes(N_("Не введено место расчета\nПродолжить?\n"))))
            throw EmptyValueError(RegRes(N_("Место расчетов")));
        CheckNotEmpty(email, RegRes(N_("E-mail отправителя")));
        if (!IsValidEmail(email))
            throw EError(RegRes(N_("Введен некорректный E-mail отправителя")));
    }
    // Checked last, so any other error is shown first.
    if (!CashierINNAccepted(cashierINN))
        throw EError(RegRes(N_("Введен невалидный \"ИНН кассира\" !")));
    // Values are stored only after every check has passed, so a failed Next leaves RegParams
    // unchanged.
    p.User = user;
    p.Cashier = cashier;
    p.Address = address;
    p.PayPlace = place;
    p.SenderEmail = email;
    p.CashierINN = cashierINN;
    SetNextPageFromGraph();
}

} // namespace wizard
