/*
 * Computes the registration number from three typed texts without asking the register. The
 * register's factory number can be fetched instead: its button has ReadSerialNumber called, and
 * ShowSerial copies the answer into the field.
 */
#include "testbench/pages/fiscal_storage/fmuRNM.h"

#include "common/LangUtils.h"
#include "common/RNMUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>

namespace {

using F = TField<TfmRNM>;
using B = TButton<TfmRNM>;
using P = TProp;

// Digits and the full stop only; other keys are swallowed.
constexpr const char kNumberKeys[] = "[0-9.]*";

// The three inputs share the digits-and-dot filter and carry the lengths their captions state. The
// result field only shows output.
const F kFields[] = {
    F::Text(&TfmRNM::edtINN, "edtINN", N_("ИНН (макс. 12 симв.):")).MaxLength(12).Keys(kNumberKeys),
    F::Text(&TfmRNM::edtSerial, "edtSerial", N_("Зав. Номер ККТ (макс 20 симв.):")).MaxLength(20).Keys(kNumberKeys),
    F::Text(&TfmRNM::edtNumber, "edtNumber", N_("Номер ККТ (макс. 10 симв.):")).MaxLength(10).Keys(kNumberKeys),
    F::Output(&TfmRNM::edtRNM, "edtRNM", N_("РНМ:")),
};

const B kButtons[] = {
    B("btnGenerateRNM", N_("Сгенерировать РНМ")).Click(&TfmRNM::GenerateRNM),
    B("btnReadSerial", N_("Запросить зав. номер")).Calls(TMethod::ReadSerialNumber).Shows(&TfmRNM::ShowSerial),
};

} // namespace

TfmRNM::TfmRNM(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("РНМ"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
}

// No driver call: the check value of the three texts as they are typed.
void TfmRNM::GenerateRNM() { edtRNM->setText(MakeRNM(edtNumber->text(), edtINN->text(), edtSerial->text())); }

// Only fills the field; the generate button must be pressed again to use the new number.
void TfmRNM::ShowSerial(TDriver &d) { edtSerial->setText(d.SerialNumber()); }
