/*
 * Builds the older receipt page from tables. Field definitions are laid out in item, closing,
 * receipt and result grids. Ten item buttons each write the item parameters and call one TZelmar
 * method, and a further fifteen buttons are bound to click handlers. Each handler runs inside
 * RunOperation: it passes some texts through CheckIntStr, writes named fields with WriteFields in
 * a fixed order, calls one driver method and shows amounts only when that method answered 0.
 * UpdatePage relabels the storno and cancel buttons as corrections when model parameter 31 reads
 * 3. The extended closing also takes payments 5 to 16 from the TfmExPayments2 dialog.
 */
#include "testbench/pages/receipts/fmuReceipt.h"

#include "common/LangUtils.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using F = TField<TfmReceipt>;
using B = TButton<TfmReceipt>;
using P = TProp;

constexpr int kMaxTextLength = 4096;
constexpr int kMaxAmountLength = 16;
constexpr int kMaxQuantityLength = 25;
constexpr int kMaxBelAmountLength = 25;
constexpr int kMaxDiscountLength = 100;
// The number of buttons in each row of the page's button grid.
constexpr int kButtonColumns = 5;
// Model parameter 31: the register's storno is a correction when it is 3.
constexpr int kStornoModeParam = 31;
constexpr int kStornoIsCorrection = 3;

TItems TaxItems()
{
    return IndexItems({N_("нет"), N_("1 группа"), N_("2 группа"), N_("3 группа"), N_("4 группа"), N_("5 группа"), N_("6 группа")});
}

TItems CheckTypeItems()
{
    // The list's values are the check-type codes 0 to 3, in the order shown.
    return {{N_("Продажа"), 0}, {N_("Покупка"), 1}, {N_("Возврат продажи"), 2}, {N_("Возврат покупки"), 3}};
}

TItems OperationTypeItems()
{
    TItems items = CheckTypeItems();
    // Each storno code is 16 plus the matching check-type code. For example, "Сторно возврата
    // продажи" is 16 + 2 = 18.
    items.insert(items.end(), {{N_("Сторно продажи"), 16},
                               {N_("Сторно покупки"), 17},
                               {N_("Сторно возврата продажи"), 18},
                               {N_("Сторно возврата покупки"), 19}});
    return items;
}

// Both edtName here and edtString in the closing fields feed StringForPrinting. Which text reaches
// the driver depends on the handler: SetParams writes edtName, while the closings and the
// excisable operation write edtString.
const F kItemFields[] = {
    F::Text(&TfmReceipt::edtName, "edtName", N_("Название:"), FIXED_("Булка")).Feeds(P::StringForPrinting).MaxLength(kMaxTextLength),
    F::Float(&TfmReceipt::edtQuantity, "edtQuantity", N_("Кол-во:"), "1").Feeds(P::Quantity).MaxLength(kMaxQuantityLength),
    F::Amount(&TfmReceipt::edtPrice, "edtPrice", N_("Цена:"), "100").Feeds(P::Price).MaxLength(kMaxAmountLength),
    F::Int(&TfmReceipt::edtDepartment, "edtDepartment", N_("Отдел:"), "1").Feeds(P::Department),
    F::Check(&TfmReceipt::chkUseWareCode, "chkUseWareCode", N_("Исп. код товара")).Feeds(P::UseWareCode),
    F::Int(&TfmReceipt::edtWareCode, "edtWareCode", N_("Код товара:"), "1").Feeds(P::WareCode),
    F::List(&TfmReceipt::cbTax1, "cbTax1", N_("Налог1:"), TaxItems()).Feeds(P::Tax1),
    F::List(&TfmReceipt::cbTax2, "cbTax2", N_("Налог2:"), TaxItems()).Feeds(P::Tax2),
    F::List(&TfmReceipt::cbTax3, "cbTax3", N_("Налог3:"), TaxItems()).Feeds(P::Tax3),
    F::List(&TfmReceipt::cbTax4, "cbTax4", N_("Налог4:"), TaxItems()).Feeds(P::Tax4),
};

const F kClosingFields[] = {
    F::Amount(&TfmReceipt::edtSumm1, "edtSumm1", N_("Сумма1:"), "0").Feeds(P::Summ1).MaxLength(kMaxAmountLength),
    F::Amount(&TfmReceipt::edtSumm2, "edtSumm2", N_("Сумма2:"), "0").Feeds(P::Summ2).MaxLength(kMaxAmountLength),
    F::Amount(&TfmReceipt::edtSumm3, "edtSumm3", N_("Сумма3:"), "0").Feeds(P::Summ3).MaxLength(kMaxAmountLength),
    F::Amount(&TfmReceipt::edtSumm4, "edtSumm4", N_("Сумма4:"), "0").Feeds(P::Summ4).MaxLength(kMaxAmountLength),
    F::Float(&TfmReceipt::edtDiscountOnCheck, "edtDiscountOnCheck", N_("Скидка на чек,%"), "0")
        .Feeds(P::DiscountOnCheck).MaxLength(kMaxDiscountLength),
    F::Text(&TfmReceipt::edtString, "edtString", N_("Строка:"), FIXED_("Строка для печати")).Feeds(P::StringForPrinting).MaxLength(kMaxTextLength),
    F::Amount(&TfmReceipt::edtDiscountValue, "edtDiscountValue", N_("Абс. скидка (Бел.):"), "0")
        .Feeds(P::DiscountValue).MaxLength(kMaxBelAmountLength),
    F::Amount(&TfmReceipt::edtChargeValue, "edtChargeValue", N_("Абс. надбавка (Бел.):"), "0")
        .Feeds(P::ChargeValue).MaxLength(kMaxBelAmountLength),
};

// cbNumberType and edtNumber feed no property, so WriteFields never sends them. They only drive
// the enabling done in NumberTypeChanged.
const F kTypeFields[] = {
    F::List(&TfmReceipt::cbCheckType, "cbCheckType", N_("Тип:"), CheckTypeItems()).Feeds(P::CheckType),
    F::List(&TfmReceipt::cbOperationType, "cbOperationType", N_("Операция:"), OperationTypeItems()).Feeds(P::OperationType),
    F::Int(&TfmReceipt::edtExciseCode, "edtExciseCode", N_("Акциз:"), "1").Feeds(P::ExciseCode),
    F::Text(&TfmReceipt::edtBarCode, "edtBarCode", N_("Штрихкод:"), "0").Feeds(P::BarCode),
    F::List(&TfmReceipt::cbNumberType, "cbNumberType", N_("Исп. номер:"), IndexItems({N_("без номера"), N_("№ ТРК"), N_("№ счета")})),
    F::Int(&TfmReceipt::edtNumber, "edtNumber", nullptr, "1"),
};

const F kOutputFields[] = {
    F::Output(&TfmReceipt::edtSubTotal, "edtSubTotal", N_("Подытог:")),
    F::Output(&TfmReceipt::edtChange, "edtChange", N_("Сдача")),
    F::Output(&TfmReceipt::edtKPK, "edtKPK", N_("КПК:")),
};

// The item buttons: item parameters, then the method.
struct TItemButton {
    const char *Name;
    const char *Caption;
    // The driver method the button calls without arguments; ItemOperation ignores its result.
    int (TZelmar::*Method)();
    // The page member that receives the button, or null when the page keeps no pointer to it. Only
    // the three storno buttons are kept, so that UpdatePage can relabel them.
    QPushButton *TfmReceipt::*Member;
};
const TItemButton kItemButtons[] = {
    {"btnSale", N_("Продажа"), &TZelmar::Sale, nullptr},
    {"btnSaleEx", N_("Продажа (Точно)"), &TZelmar::SaleEx, nullptr},
    {"btnBuy", N_("Покупка"), &TZelmar::Buy, nullptr},
    {"btnReturnSale", N_("Возврат продажи"), &TZelmar::ReturnSale, nullptr},
    {"btnReturnBuy", N_("Возврат покупки"), &TZelmar::ReturnBuy, nullptr},
    {"btnStorno", N_("Сторно"), &TZelmar::Storno, &TfmReceipt::btnStorno},
    {"btnCharge", N_("Надбавка"), &TZelmar::Charge, nullptr},
    {"btnStornoCharge", N_("Сторно надбавки"), &TZelmar::StornoCharge, &TfmReceipt::btnStornoCharge},
    {"btnDiscount", N_("Скидка"), &TZelmar::Discount, nullptr},
    {"btnStornoDiscount", N_("Сторно скидки"), &TZelmar::StornoDiscount, &TfmReceipt::btnStornoDiscount},
};

// Only btnCancelCheck is stored here through Into, because kStornoCaptions relabels it too.
const B kButtons[] = {
    B("btnSubTotal", N_("Подытог чека")).Click(&TfmReceipt::btnSubTotalClick),
    B("btnCashIn", N_("Внесение")).Click(&TfmReceipt::btnCashInClick),
    B("btnCashOut", N_("Выплата")).Click(&TfmReceipt::btnCashOutClick),
    B("btnOpenCheck", N_("Открыть чек")).Click(&TfmReceipt::btnOpenCheckClick),
    B("btnCloseCheck", N_("Закрыть чек")).Click(&TfmReceipt::btnCloseCheckClick),
    B("btnCloseCheckWithKPK", N_("Закр. чека c КПК")).Click(&TfmReceipt::btnCloseCheckWithKPKClick),
    B("btnCloseCheckEx", N_("Закрыть чек расш.")).Click(&TfmReceipt::btnCloseCheckExClick),
    B("btnCloseCheckBel", N_("Закрыть чек Бел.")).Click(&TfmReceipt::btnCloseCheckBelClick),
    B("btnExcisableOperation", N_("Подакцизн. операция")).Click(&TfmReceipt::btnExcisableOperationClick),
    B("btnRepeatDocument", N_("Печать копии чека")).Click(&TfmReceipt::btnRepeatDocumentClick),
    B("btnSysAdminCancelCheck", N_("Адм. отмена чека")).Click(&TfmReceipt::btnSysAdminCancelCheckClick),
    B("btnCancelCheck", N_("Аннулировать")).Into(&TfmReceipt::btnCancelCheck).Click(&TfmReceipt::btnCancelCheckClick),
    B("btnContinuePrint", N_("Продолжить печать")).Click(&TfmReceipt::btnContinuePrintClick),
    B("btnBeep", N_("Гудок")).Click(&TfmReceipt::btnBeepClick),
    B("btnExPayments", N_("Сумма5 – Сумма16...")).Click(&TfmReceipt::btnExPaymentsClick),
};

// The captions of the four buttons whose methods the register may take as corrections.
struct TStornoCaption {
    QPushButton *TfmReceipt::*Member;
    const char *Storno;
    const char *Correction;
};
// UpdatePage dereferences all four members. The constructor sets three of them from kItemButtons
// and btnCancelCheck through Into.
const TStornoCaption kStornoCaptions[] = {
    {&TfmReceipt::btnStorno, N_("Сторно"), N_("Коррекция")},
    {&TfmReceipt::btnStornoCharge, N_("Сторно надбавки"), N_("Коррекция надбавки")},
    {&TfmReceipt::btnStornoDiscount, N_("Сторно скидки"), N_("Коррекция скидки")},
    {&TfmReceipt::btnCancelCheck, N_("Аннулировать"), N_("Отменить чек")},
};

// The payments 5..16 the extended closing takes from the dialog.
constexpr int kFirstExPayment = 5;
// The setter for payment n is at index n - 5. Payment 5 maps to SetSumm5 at index 0, and payment
// 16 to SetSumm16 at index 11, the last of the twelve entries.
constexpr int kLastExPayment = 16;
void (TZelmar::*const kExPaymentSetters[])(Currency) = {
    &TZelmar::SetSumm5,  &TZelmar::SetSumm6,  &TZelmar::SetSumm7,  &TZelmar::SetSumm8,  &TZelmar::SetSumm9,  &TZelmar::SetSumm10,
    &TZelmar::SetSumm11, &TZelmar::SetSumm12, &TZelmar::SetSumm13, &TZelmar::SetSumm14, &TZelmar::SetSumm15, &TZelmar::SetSumm16};

} // namespace

TfmReceipt::TfmReceipt(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Регистрация (устаревш.)"));
    std::vector<QPushButton *> itemButtons;
    for (const TItemButton &b : kItemButtons) {
        QPushButton *button = MakeButton(this, TButtonDef(b.Name, b.Caption));
        if (b.Member)
            this->*b.Member = button;
        // The method is captured by value, so each button keeps calling its own method after the
        // loop moves on.
        connect(button, &QPushButton::clicked, this, [this, method = b.Method] { ItemOperation(method); });
        itemButtons.push_back(button);
    }
    std::vector<QPushButton *> buttons = MakeButtons(this, kButtons);
    // The item buttons are placed first. With 10 item buttons and 15 others in a grid of 5
    // columns, the item buttons fill the first two rows and the others the next three.
    buttons.insert(buttons.begin(), itemButtons.begin(), itemButtons.end());

    SetPageLayout(this, Column({Row({{Group(N_("Товар"), FieldGrid(this, kItemFields), "gbItem"), 2},
                                     {Column({Group(N_("Закрытие чека"), FieldGrid(this, kClosingFields), "gbClosing"),
                                              Group(N_("Результат"), FieldGrid(this, kOutputFields), "gbResult")}),
                                      3},
                                     {Column({Group(N_("Чек"), FieldGrid(this, kTypeFields), "gbReceipt"), Stretch()}), 2}}),
                                ButtonGridOf(buttons, kButtonColumns), Stretch()}));

    connect(cbNumberType, &QComboBox::currentIndexChanged, this, [this](int index) { NumberTypeChanged(index); });
    // setCurrentIndex emits no signal when the index is already 0. The direct call sets the number
    // field's starting state regardless.
    cbNumberType->setCurrentIndex(0);
    NumberTypeChanged(0);
}

Currency TfmReceipt::ExPayment(int Number) const
{
    const auto it = FExPayments.find(Number);
    // Until the first extended closing the map is empty, so every payment reads 0.
    return it == FExPayments.end() ? 0 : it->second;
}

// The number field feeds nothing: it is on only while a kind of number is chosen.
void TfmReceipt::NumberTypeChanged(int Index)
{
    // Index 0 is "без номера", which switches the number field off. Either numbered kind switches
    // it on.
    const bool on = Index > 0;
    edtNumber->setEnabled(on);
    QPalette palette = edtNumber->palette();
    // A disabled field takes the page's Button colour as its background, and an enabled one takes
    // the page's Base colour.
    palette.setColor(QPalette::Base, this->palette().color(on ? QPalette::Base : QPalette::Button));
    edtNumber->setPalette(palette);
}

void TfmReceipt::UpdatePage()
{
    // The captions are left as they are when there is no driver, when the model index is 0, or
    // when reading the parameter answers with anything but 0.
    if (!DriverExists())
        return;
    TDriver &d = *Driver();
    if (d.ModelIndex() == 0)
        return;
    d.SetModelParamNumber(kStornoModeParam);
    if (d.ReadModelParamValue() != 0)
        return;
    bool isNumber = false;
    // Only a text that reads as the integer 3 chooses the correction captions. Any other value,
    // including a non-number (which toInt reads as 0 with isNumber false), restores the storno
    // captions.
    const bool correction = d.ModelParamValue().toString().toInt(&isNumber) == kStornoIsCorrection && isNumber;
    for (const TStornoCaption &c : kStornoCaptions)
        (this->*c.Member)->setText(GetRes(correction ? c.Correction : c.Storno));
}

void TfmReceipt::SetParams(TDriver &d)
{
    // Quantity is checked before anything is written, so if the check raises, no item field
    // reaches the driver.
    CheckIntStr(edtQuantity->text(), GetRes(N_("Количество")));
    // The numeric item fields are written first, then Connect is called, and only after it the
    // name. ItemOperation calls the method after all of this.
    WriteFields(this, d, {"edtSumm1", "edtPrice", "edtQuantity", "edtDepartment", "cbTax1", "cbTax2", "cbTax3", "cbTax4",
                          "chkUseWareCode", "edtWareCode"});
    d.Connect();
    WriteFields(this, d, {"edtName"});
}

void TfmReceipt::ItemOperation(int (TZelmar::*Method)())
{
    RunOperation([&] {
        TDriver &d = *Driver();
        SetParams(d);
        (d.*Method)();
    });
}

void TfmReceipt::SetCloseParams(TDriver &d)
{
    // The discount text is checked once more here. The extended and Belarusian closings check it
    // through CheckClosingLengths instead.
    CheckIntStr(edtDiscountOnCheck->text(), GetRes(N_("Скидка на чек")));
    WriteFields(this, d, {"edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4", "cbTax1", "cbTax2", "cbTax3", "cbTax4",
                          "edtDiscountOnCheck", "edtString"});
}

void TfmReceipt::CheckClosingLengths()
{
    CheckIntStr(edtSumm1->text(), GetRes(N_("Сумма 1")));
    CheckIntStr(edtSumm2->text(), GetRes(N_("Сумма 2")));
    CheckIntStr(edtSumm3->text(), GetRes(N_("Сумма 3")));
    CheckIntStr(edtSumm4->text(), GetRes(N_("Сумма 4")));
    CheckIntStr(edtDiscountOnCheck->text(), GetRes(N_("Скидка на чек")));
}

void TfmReceipt::UpdateExPayments()
{
    // The dialog is made with the window as its owner if it does not exist yet. Its values are
    // those of its last reading, not any text typed since without pressing OK.
    const TfmExPayments2 *dialog = fmExPayments2(window());
    for (int n = kFirstExPayment; n <= kLastExPayment; ++n)
        FExPayments[n] = dialog->Value(n);
}

void TfmReceipt::ShowChange(int ResultCode, TDriver &d)
{
    // On a failing result the field is cleared, so the change of an earlier closing is not left
    // showing.
    edtChange->setText(ResultCode == 0 ? d.AmountToStr(d.Change()) : QString());
}

void TfmReceipt::btnSubTotalClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        const int rc = d.CheckSubTotal();
        // The subtotal is read from Summ1 after CheckSubTotal, and is shown only when that
        // answered 0.
        edtSubTotal->setText(rc == 0 ? d.AmountToStr(d.Summ1()) : QString());
    });
}

void TfmReceipt::btnCashInClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        CheckIntStr(edtSumm1->text(), GetRes(N_("Сумма 1")));
        WriteFields(this, d, {"edtSumm1"});
        // Cash-in and cash-out write only Summ1.
        d.CashIncome();
    });
}

void TfmReceipt::btnCashOutClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        CheckIntStr(edtSumm1->text(), GetRes(N_("Сумма 1")));
        WriteFields(this, d, {"edtSumm1"});
        d.CashOutcome();
    });
}

void TfmReceipt::btnOpenCheckClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        // Opening a check sends only the check type.
        WriteFields(this, d, {"cbCheckType"});
        d.OpenCheck();
    });
}

void TfmReceipt::btnCloseCheckClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        SetCloseParams(d);
        ShowChange(d.CloseCheck(), d);
    });
}

void TfmReceipt::btnCloseCheckWithKPKClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        SetCloseParams(d);
        const int rc = d.CloseCheckWithKPK();
        ShowChange(rc, d);
        // Like the change, the KPK text is shown only on result 0 and cleared otherwise.
        edtKPK->setText(rc == 0 ? d.KPKStr() : QString());
    });
}

void TfmReceipt::btnCloseCheckExClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        // The payments are copied before the checks. FExPayments is therefore refreshed even when
        // a check then raises.
        UpdateExPayments();
        CheckClosingLengths();
        WriteFields(this, d, {"edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4"});
        // Payments 5 to 16 are set between sums 1 to 4 and the tax fields, each through the setter
        // at index n - 5.
        for (int n = kFirstExPayment; n <= kLastExPayment; ++n)
            (d.*kExPaymentSetters[n - kFirstExPayment])(ExPayment(n));
        WriteFields(this, d, {"cbTax1", "cbTax2", "cbTax3", "cbTax4", "edtDiscountOnCheck", "edtString"});
        ShowChange(d.CloseCheckEx(), d);
    });
}

void TfmReceipt::btnCloseCheckBelClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        // The Belarusian closing writes the absolute discount and charge instead of the taxes and
        // the text line.
        CheckClosingLengths();
        WriteFields(this, d, {"edtSumm1", "edtSumm2", "edtSumm3", "edtSumm4", "edtDiscountValue", "edtChargeValue",
                              "edtDiscountOnCheck"});
        ShowChange(d.CloseCheckBel(), d);
    });
}

void TfmReceipt::btnExcisableOperationClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        // Only the price text is checked; the other fields are written as they stand.
        CheckIntStr(edtPrice->text(), GetRes(N_("Цена")));
        WriteFields(this, d, {"cbOperationType", "edtExciseCode", "edtDepartment", "edtPrice", "cbTax1", "cbTax2", "cbTax3",
                              "cbTax4", "edtString", "edtBarCode"});
        d.ExcisableOperation();
    });
}

void TfmReceipt::btnRepeatDocumentClick()
{
    // The copy, and likewise continuing print and the beep, write no field before calling the
    // driver.
    RunOperation([] { Driver()->RepeatDocument(); });
}

// Both cancels start the next operation block from its first line, whatever the cancel answered.
void TfmReceipt::btnSysAdminCancelCheckClick()
{
    RunOperation([] {
        TDriver &d = *Driver();
        d.SysAdminCancelCheck();
        // The first line is reset after the cancel returns, whatever its result, as long as the
        // cancel itself does not raise.
        d.SetOperationBlockFirstString(0);
    });
}

void TfmReceipt::btnCancelCheckClick()
{
    RunOperation([] {
        TDriver &d = *Driver();
        d.CancelCheck();
        d.SetOperationBlockFirstString(0);
    });
}

void TfmReceipt::btnContinuePrintClick()
{
    RunOperation([] { Driver()->ContinuePrint(); });
}

void TfmReceipt::btnBeepClick()
{
    RunOperation([] { Driver()->Beep(); });
}

// exec blocks until the dialog closes. The page picks up the new values only at its next extended
// closing.
void TfmReceipt::btnExPaymentsClick() { fmExPayments2(window())->exec(); }
