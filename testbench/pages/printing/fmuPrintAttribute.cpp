/*
 * Prints register attributes in two ways. One button writes the number and value from the fields
 * and calls PrintAttribute, ignoring its result. The other loops over every number from 0 to
 * kLastAttribute, with a single space as the value.
 */
#include "testbench/pages/printing/fmuPrintAttribute.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untPrintPages.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using T = TfmPrintAttribute;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

constexpr int kLastAttribute = 255;

const F kFields[] = {
    F::Int(&T::edtAttributeNumber, "edtAttributeNumber", N_("Номер реквизита, 0..255:"), "1").Feeds(P::AttributeNumber),
    F::Memo(&T::memAttributeValue, "memAttributeValue", N_("Значение реквизита:"), FIXED_("test1")).MaxLength(4096).CrLf()
        .Feeds(P::AttributeValue),
};

const B kButtons[] = {
    B("btnPrintAttribute", N_("Печать реквизита")).Writes({P::AttributeNumber, P::AttributeValue})
        .Calls(TMethod::PrintAttribute, TResultUse::Ignore),
    B("btnPrintAllAttributes", N_("Печать реквизитов")).Click(&T::btnPrintAllAttributesClick),
};

} // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Реквизиты"));
    SetPageLayout(this, Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}));
}

// Every number is sent, whatever the register answers to the ones before.
void TfmPrintAttribute::btnPrintAllAttributesClick()
{
    RunOperation([] {
        TDriver &d = *Driver();
        // Runs 256 times, for numbers 0 through 255 inclusive.
        for (int number = 0; number <= kLastAttribute; ++number) {
            d.SetAttributeNumber(number);
            // The value is set again on each pass, together with the number.
            d.SetAttributeValue(QStringLiteral(" "));
            d.PrintAttribute();
        }
    });
}
