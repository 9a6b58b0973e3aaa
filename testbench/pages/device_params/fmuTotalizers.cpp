#include "testbench/pages/device_params/fmuTotalizers.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPushButton>

// How one kind of register is read: the method, and the properties of its name and content.
struct TRegisterKind {
    TMethod Method;
    TProp Name;
    TProp Content;
};

namespace {

using T = TfmTotalizers;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

const TRegisterKind kOperationReg{M::GetOperationReg, P::NameOperationReg, P::ContentsOfOperationRegister};
const TRegisterKind kCashReg{M::GetCashReg, P::NameCashReg, P::ContentsOfCashRegister};
const TRegisterKind kCashRegEx{M::GetCashRegEx, P::NameCashRegEx, P::ContentsOfCashRegister};

const F kFields[] = {
    F::Int(&T::edtRegisterNumber, "edtRegisterNumber", N_("Номер регистра:"), "0").Feeds(P::RegisterNumber),
    F::Output(&T::edtRegisterName, "edtRegisterName", N_("Название регистра:")),
    F::Output(&T::edtRegisterContent, "edtRegisterContent", N_("Содержимое регистра:")),
};

const B kButtons[] = {
    B("btnOperationReg", N_("Операционный регистр")).Click(&T::btnOperationRegClick),
    B("btnCashReg", N_("Денежный регистр")).Click(&T::btnCashRegClick),
    B("btnCashRegEx", N_("Денежный регистр (K)")).Click(&T::btnCashRegExClick),
};

} // namespace

TfmTotalizers::TfmTotalizers(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Регистры"));
    SetPageLayout(this, Column({Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}), Stretch()}));
}

void TfmTotalizers::btnOperationRegClick() { ReadRegister(kOperationReg); }
void TfmTotalizers::btnCashRegClick() { ReadRegister(kCashReg); }
void TfmTotalizers::btnCashRegExClick() { ReadRegister(kCashRegEx); }

// Both fields show the register, or are emptied when it could not be read. An operation
// register's count is shown as an amount equal to it.
void TfmTotalizers::ReadRegister(const TRegisterKind &Kind)
{
    RunOperation([&] {
        TDriver &d = *Driver();
        edtRegisterName->clear();
        edtRegisterContent->clear();
        WriteFields(this, d, {P::RegisterNumber});
        Check(d.call(Kind.Method));
        const qint64 content = d.value(Kind.Content).toLongLong();
        edtRegisterName->setText(d.value(Kind.Name).toString());
        edtRegisterContent->setText(d.AmountToStr(Kind.Method == M::GetOperationReg ? content * 10000 : content));
    });
}
