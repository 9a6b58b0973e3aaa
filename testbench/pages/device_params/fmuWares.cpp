/*
 * Builds the goods-base page from two tables: kFields binds each edit or list to the driver
 * property it feeds, and kButtons gives, for each button, the properties written to the driver
 * before the call, the method called, and what is read back or shown. Reading a ware fills the
 * fields listed in kWare, updating writes all eight properties, and removing sends only the code.
 * The register button passes the driver to ShowWareRegisters, which writes the report lines into
 * Memo.
 */
#include "testbench/pages/device_params/fmuWares.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using T = TfmWares;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

constexpr int kMaxPriceLength = 100;

// Each of the four tax lists gets its own copy of these five entries, with "нет" first.
TItems TaxItems() { return IndexItems({N_("нет"), N_("1 группа"), N_("2 группа"), N_("3 группа"), N_("4 группа")}); }

const F kFields[] = {
    F::Int(&T::edtWareCode, "edtWareCode", N_("Код товара:"), "0").Feeds(P::WareCode),
    F::Amount(&T::edtPrice, "edtPrice", N_("Цена:"), "0").Feeds(P::Price).MaxLength(kMaxPriceLength),
    F::Int(&T::edtDepartment, "edtDepartment", N_("Отдел:"), "0").Feeds(P::Department),
    F::List(&T::cbTax1, "cbTax1", N_("Налог 1:"), TaxItems()).Feeds(P::Tax1),
    F::List(&T::cbTax2, "cbTax2", N_("Налог 2:"), TaxItems()).Feeds(P::Tax2),
    F::List(&T::cbTax3, "cbTax3", N_("Налог 3:"), TaxItems()).Feeds(P::Tax3),
    F::List(&T::cbTax4, "cbTax4", N_("Налог 4:"), TaxItems()).Feeds(P::Tax4),
    F::Text(&T::edtText, "edtText", N_("Текст:")).Feeds(P::StringForPrinting),
};

// The properties read back after ReadWare: every field except the code, which is the key and keeps
// what was typed.
const TFieldRefs kWare = {P::Department, P::Price, P::StringForPrinting, P::Tax1, P::Tax2, P::Tax3, P::Tax4};

// The first three buttons use KeepsOutput and leave the report area as it is; only the register
// query writes into it, through ShowWareRegisters.
const B kButtons[] = {
    B("btnReadWare", N_("Считать товар из базы товаров")).Writes({P::WareCode}).Calls(M::ReadWare).Reads(kWare).KeepsOutput(),
    B("btnUpdateWare", N_("Обновить товар в базе товаров"))
        .Writes({P::WareCode, P::Department, P::Price, P::StringForPrinting, P::Tax1, P::Tax2, P::Tax3, P::Tax4})
        .Calls(M::UpdateWare).KeepsOutput(),
    B("btnRemoveWare", N_("Удалить товар")).Writes({P::WareCode}).Calls(M::RemoveWare).KeepsOutput(),
    B("btnGetWareRegisters", N_("Прочитать регистры")).Writes({P::WareCode}).Calls(M::GetWareBaseCashRegs)
        .Shows(&T::ShowWareRegisters),
};

struct TWareRegister {
    const char *Text;
    TProp Property;
};

// Entries are shown in this order, one line each; every value is read as a 64-bit integer and
// formatted by AmountText.
const TWareRegister kWareRegisters[] = {
    {N_("Регистр продаж по данному товару в чеке"), P::RegSaleRec},
    {N_("Регистр покупок по данному товару в чеке"), P::RegBuyRec},
    {N_("Регистр возврата продаж по данному товару в чеке"), P::RegSaleReturnRec},
    {N_("Регистр возврата покупок по данному товару в чеке"), P::RegBuyReturnRec},
    {N_("Регистр продаж по данному товару за смену"), P::RegSaleSession},
    {N_("Регистр покупок по данному товару за смену"), P::RegBuySession},
    {N_("Регистр возврата продаж по данному товару за смену"), P::RegSaleReturnSession},
    {N_("Регистр возврата покупок по данному товару за смену"), P::RegBuyReturnSession},
};

} // namespace

TfmWares::TfmWares(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Товары"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {ReportArea(this, &T::Memo), 1}}), 1}, ButtonColumn(this, kButtons)}));
}

void TfmWares::ShowWareRegisters(TReportLines &r, TDriver &d)
{
    // The heading names the code the driver holds after the call, and the empty line that follows
    // separates it from the register lines.
    r.AddPlain(QStringLiteral("%1: %2").arg(GetRes("Запрос денежных регистров по коду товара")).arg(d.WareCode()));
    r.AddPlain(QString());
    for (const TWareRegister &reg : kWareRegisters)
        r.AddPlain(QStringLiteral("%1: %2").arg(GetRes(reg.Text), AmountText(d.value(reg.Property).toLongLong())));
}
