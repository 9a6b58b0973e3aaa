/*
 * Builds the "Операции ФН" page, which assembles a receipt on the fiscal storage step by step:
 * open, add positions, close, plus subtotal, cash in and out, cancel and reprint. The three field
 * tables bind widgets to driver properties. Each button handler runs inside RunReport and copies
 * the relevant fields into the driver with WriteFields right before the driver call, so the values
 * on screen at the moment of the click are what is sent. UpdateForm keeps the quantity fields and
 * the product-status list enabled according to the fractional flag and the item sign. Closing also
 * pulls the extended payment sums from the separate payments dialog.
 */
#include "testbench/pages/fiscal_storage/fmuFNOperation.h"

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuFNAgent.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

using F = TField<TfmFNOperation>;
using B = TButton<TfmFNOperation>;
using P = TProp;

// Upper bound on the length of the name and print-text fields.
constexpr int kMaxTextLength = 4096;
constexpr int kMaxQuantityLength = 25;
// Item-sign values 30..33 ("АТНМ", "АТМ", "ТНМ", "ТМ") are the ones for which UpdateForm enables
// the product-status list.
constexpr int kFirstMarkedItem = 30;
constexpr int kLastMarkedItem = 33;
constexpr int kButtonColumns = 3;
// Minimum visible width of each closed drop-down list, in characters.
constexpr int kListCharacters = 10;

// Values start at 1, so "4. Полный расчет" carries 4, matching the number in its label.
TItems PaymentTypeSignItems()
{
    return IndexItems({N_("1. Предоплата 100%"), N_("2. Частичная предоплата"), N_("3. Аванс"), N_("4. Полный расчет"),
                       N_("5. Частичный расчет и кредит"), N_("6. Передача в кредит"), N_("7. Оплата кредита")},
                      1);
}

// Values equal the label numbers. 28 and 29 have no entry, so the list jumps from 27 to 30.
TItems PaymentItemSignItems()
{
    return {{N_("1. Товар"), 1},
            {N_("2. Подакцизный товар"), 2},
            {N_("3. Работа"), 3},
            {N_("4. Услуга"), 4},
            {N_("5. Ставка азартной игры"), 5},
            {N_("6. Выигрыш азартной игры"), 6},
            {N_("7. Лотерейный билет"), 7},
            {N_("8. Выигрыш лотереи"), 8},
            {N_("9. Предоставление РИД"), 9},
            {N_("10. Платеж"), 10},
            {N_("11. Агентское вознаграждение"), 11},
            {N_("12. Выплата"), 12},
            {N_("13. Иной предмет расчета"), 13},
            {N_("14. Имущественное право"), 14},
            {N_("15. Внереализационный доход"), 15},
            {N_("16. Страховые взносы"), 16},
            {N_("17. Торговый сбор"), 17},
            {N_("18. Туристический налог"), 18},
            {N_("19. Залог"), 19},
            {N_("20. Расход"), 20},
            {N_("21. Взносы на ОПС ИП"), 21},
            {N_("22. Взносы на ОПС"), 22},
            {N_("23. Взносы на ОМС ИП"), 23},
            {N_("24. Взносы на ОМС"), 24},
            {N_("25. Взносы на ОСС"), 25},
            {N_("26. Платеж казино"), 26},
            {N_("27. Выдача ДС"), 27},
            {N_("30. АТНМ"), 30},
            {N_("31. АТМ"), 31},
            {N_("32. ТНМ"), 32},
            {N_("33. ТМ"), 33}};
}

// 0 is also what AddPosition sends when the list is disabled or has no selection.
TItems ProductAssignedStatusItems()
{
    return {{N_("0. Автоматический выбор"), 0},
            {N_("1. Штучный товар реализован"), 1},
            {N_("2. Мерный товар в стадии реализации"), 2},
            {N_("3. Штучный товар возвращен"), 3},
            {N_("4. Часть товара возвращена"), 4},
            {N_("5. Штучный товар, в стадии реализации"), 5},
            {N_("6. Мерный товар, реализован"), 6},
            {N_("255. Статус товара не изменился"), 255}};
}

} // namespace

// Codes are grouped by tens (mass 10s, length 20s, area 30s, volume 40s, and so on), with 255 for
// anything else.
TItems MeasureUnitItems()
{
    return {{N_("0. шт. или ед."), 0},
            {N_("10. Грамм"), 10},
            {N_("11. Килограмм"), 11},
            {N_("12. Тонна"), 12},
            {N_("20. Сантиметр"), 20},
            {N_("21. Дециметр"), 21},
            {N_("22. Метр"), 22},
            {N_("30. Квадратный сантиметр"), 30},
            {N_("31. Квадратный дециметр"), 31},
            {N_("32. Квадратный метр"), 32},
            {N_("40. Миллилитр"), 40},
            {N_("41. Литр"), 41},
            {N_("42. Кубический метр"), 42},
            {N_("50. Киловатт час"), 50},
            {N_("51. Гигакалория"), 51},
            {N_("70. Сутки"), 70},
            {N_("71. Час"), 71},
            {N_("72. Минута"), 72},
            {N_("73. Секунда"), 73},
            {N_("80. Килобайт"), 80},
            {N_("81. Мегабайт"), 81},
            {N_("82. Гигабайт"), 82},
            {N_("83. Терабайт"), 83},
            {N_("255. Иное"), 255}};
}

namespace {

// Values 1..10 in list order; the order matches the tax sum fields edtTaxValue1..10 in kTaxFields.
TItems TaxItems()
{
    return IndexItems({N_("1. НДС 22%"), N_("2. НДС 10%"), N_("3. НДС 0%"), N_("4. БЕЗ НДС"), N_("5. НДС 22/122"),
                       N_("6. НДС 10/110"), N_("7. НДС 5%"), N_("8. НДС 7%"), N_("9. НДС 5/105"), N_("10.НДС 7/107")},
                      1);
}

// Seventeen entries, departments 0..16. GetRes runs while the list is built, so the labels use the
// language active when the page is created.
TItems DepartmentItems()
{
    TItems items;
    // The "%d" in the translated label is replaced by the department number, so department 3
    // becomes "3 отдел".
    for (int d = 0; d <= 16; ++d)
        items.push_back(TItem::Fixed(GetRes(N_("%d отдел")).replace(QStringLiteral("%d"), QString::number(d)), d));
    return items;
}

// The calculation sign of a position (1..4); the opening writes the older numbering of the
// same type (GetCheckType).
TItems CheckTypeItems()
{
    return IndexItems({N_("Приход"), N_("Возврат прихода"), N_("Расход"), N_("Возврат расхода")}, 1);
}

// Each value is a single bit (1, 2, 4, 16, 32). Exactly one system is chosen per receipt, and
// value 8 has no entry.
TItems TaxSystemItems()
{
    return {{N_("ОСН"), 1}, {N_("УСНД"), 2}, {N_("УСНДМР"), 4}, {N_("ЕСХН"), 16}, {N_("ПСН"), 32}};
}

// Two fields feed P::Summ1 (edtSumm1Position here, edtSumm1 in the closing table) and two feed
// P::StringForPrinting. That is why the handlers name those fields by object name instead of by
// property.
const F kPositionFields[] = {
    F::Text(&TfmFNOperation::edtName, "edtName", N_("Наименов.:"), FIXED_("Товар")).Feeds(P::StringForPrinting).MaxLength(kMaxTextLength),
    F::Amount(&TfmFNOperation::edtPrice, "edtPrice", N_("Цена:"), "100").Feeds(P::Price),
    F::Check(&TfmFNOperation::chkSumm1EnabledPosition, "chkSumm1EnabledPosition", N_("Сумма:")).Feeds(P::Summ1Enabled),
    F::Amount(&TfmFNOperation::edtSumm1Position, "edtSumm1Position", nullptr, "0").Feeds(P::Summ1),
    F::Check(&TfmFNOperation::chbTaxValue, "chbTaxValue", N_("Налог:")).Feeds(P::TaxValueEnabled),
    F::Amount(&TfmFNOperation::edtTaxValue, "edtTaxValue", nullptr, "0").Feeds(P::TaxValue),
    F::Float(&TfmFNOperation::edtQuantity, "edtQuantity", N_("Кол-во:"), "1")
        .Feeds(P::Quantity).MaxLength(kMaxQuantityLength).LengthChecked(N_("Количество")),
    F::Check(&TfmFNOperation::chkDivisionalQuantity, "chkDivisionalQuantity", N_("Дробное кол-во (ФФД 1.2):")).Feeds(P::DivisionalQuantity),
    F::Text(&TfmFNOperation::edtNumerator, "edtNumerator", N_("Числитель:"), "1").Feeds(P::Numerator).Keys("[0-9]*"),
    F::Text(&TfmFNOperation::edtDenominator, "edtDenominator", N_("Знаменатель:"), "1").Feeds(P::Denominator).Keys("[0-9]*"),
    F::List(&TfmFNOperation::cbPaymentTypeSign, "cbPaymentTypeSign", N_("Призн. способа расч.:"), PaymentTypeSignItems()).Feeds(P::PaymentTypeSign),
    F::List(&TfmFNOperation::cbPaymentItemSign, "cbPaymentItemSign", N_("Призн. предм. расч.:"), PaymentItemSignItems()).Feeds(P::PaymentItemSign),
    F::List(&TfmFNOperation::cbProductAssignedStatus, "cbProductAssignedStatus", N_("Присв. статус товара:"), ProductAssignedStatusItems()),
    F::List(&TfmFNOperation::cbMeasureUnit, "cbMeasureUnit", N_("Мера кол-ва (ФФД 1.2):"), MeasureUnitItems()).Feeds(P::MeasureUnit),
    F::List(&TfmFNOperation::cbTax1, "cbTax1", N_("Налог:"), TaxItems()).Feeds(P::Tax1),
    // Its items are made with the page, in the language of the moment.
    F::List(&TfmFNOperation::cbDepartment, "cbDepartment", N_("Отдел:")).Feeds(P::Department),
    F::List(&TfmFNOperation::cbCheckType, "cbCheckType", N_("Тип:"), CheckTypeItems()).Feeds(P::CheckType),
};

// Amounts written at closing. Cash and non-cash come first, and the extended payments 3..13 come
// from the payments dialog in between (see btnCloseCheckClick).
const F kClosingFields[] = {
    F::Text(&TfmFNOperation::edtStringForPrint, "edtStringForPrint", N_("Текст:"), FIXED_("Строка для печати"))
        .Feeds(P::StringForPrinting).MaxLength(kMaxTextLength),
    F::Amount(&TfmFNOperation::edtSumm1, "edtSumm1", N_("Наличн.:"), "0").Feeds(P::Summ1).LengthChecked(N_("Сумма 1")),
    F::Amount(&TfmFNOperation::edtSumm2, "edtSumm2", N_("Безнал.:"), "0").Feeds(P::Summ2),
    F::Amount(&TfmFNOperation::edtSumm14, "edtSumm14", N_("Аванс:"), "0").Feeds(P::Summ14),
    F::Amount(&TfmFNOperation::edtSumm15, "edtSumm15", N_("Кредит:"), "0").Feeds(P::Summ15),
    F::Amount(&TfmFNOperation::edtSumm16, "edtSumm16", N_("ВП:"), "0").Feeds(P::Summ16),
    F::Check(&TfmFNOperation::chkAddTaxes, "chkAddTaxes", N_("Передавать НДС: 5%, 7%, 5/105, 7/107  ")).Feeds(P::AddTaxesEnabled),
    F::Int(&TfmFNOperation::edtRoundingSumm, "edtRoundingSumm", N_("Округление до рубля, коп.:"), "0").Feeds(P::RoundingSumm),
    F::List(&TfmFNOperation::cbTaxSystem, "cbTaxSystem", N_("СНО:"), TaxSystemItems()).Feeds(P::TaxType),
};

const F kTaxFields[] = {
    F::Amount(&TfmFNOperation::edtTaxValue1, "edtTaxValue1", N_("НДС 22%, сумма:"), "0").Feeds(P::TaxValue1),
    F::Amount(&TfmFNOperation::edtTaxValue2, "edtTaxValue2", N_("НДС 10%, сумма:"), "0").Feeds(P::TaxValue2),
    F::Amount(&TfmFNOperation::edtTaxValue3, "edtTaxValue3", N_("НДС 0%, сумма:"), "0").Feeds(P::TaxValue3),
    F::Amount(&TfmFNOperation::edtTaxValue4, "edtTaxValue4", N_("БЕЗ НДС, сумма:"), "0").Feeds(P::TaxValue4),
    F::Amount(&TfmFNOperation::edtTaxValue5, "edtTaxValue5", N_("НДС 22/122, сумма:"), "0").Feeds(P::TaxValue5),
    F::Amount(&TfmFNOperation::edtTaxValue6, "edtTaxValue6", N_("НДС 10/110, сумма:"), "0").Feeds(P::TaxValue6),
    F::Amount(&TfmFNOperation::edtTaxValue7, "edtTaxValue7", N_("НДС 5%, сумма:"), "0").Feeds(P::TaxValue7),
    F::Amount(&TfmFNOperation::edtTaxValue8, "edtTaxValue8", N_("НДС 7%, сумма:"), "0").Feeds(P::TaxValue8),
    F::Amount(&TfmFNOperation::edtTaxValue9, "edtTaxValue9", N_("НДС 5/105, сумма:"), "0").Feeds(P::TaxValue9),
    F::Amount(&TfmFNOperation::edtTaxValue10, "edtTaxValue10", N_("НДС 7/107, сумма:"), "0").Feeds(P::TaxValue10),
};

// Laid out in kButtonColumns columns, row by row, in this order.
const B kButtons[] = {
    B("btnOpenCheck", N_("Открыть чек")).Click(&TfmFNOperation::btnOpenCheckClick),
    B("btnOpenCheckNDS20", N_("Открыть чек с НДС 20")).Click(&TfmFNOperation::btnOpenCheckNDS20Click),
    B("btnOpenCheckCorrection", N_("Открыть чек коррекции")).Click(&TfmFNOperation::btnOpenCorrectionClick),
    B("btnOpenCheckCorrectionNDS20", N_("Открыть чек коррекции с НДС 20")).Click(&TfmFNOperation::btnOpenCorrectionNDS20Click),
    B("btnFNOperation", N_("Добавить позицию v2")).Click(&TfmFNOperation::btnOperationClick),
    B("btnFNOperationAgent", N_("Добавить позицию v2 + Агент*")).Click(&TfmFNOperation::btnOperationAgentClick),
    B("btnFNCloseCheckEx", N_("Закрытие чека расширенное v2")).Click(&TfmFNOperation::btnCloseCheckClick),
    B("btnCheckSubTotal", N_("Подытог чека")).Click(&TfmFNOperation::btnSubTotalClick),
    B("btnNonClearableSumm", N_("Запрос необнуляемых сумм")).Click(&TfmFNOperation::btnNonClearableClick),
    B("btnCashIncome", N_("Внесение")).Click(&TfmFNOperation::btnCashInClick),
    B("btnCashOutcome", N_("Выплата")).Click(&TfmFNOperation::btnCashOutClick),
    B("btnSysAdminCancelCheck", N_("Адм. отмена чека")).Click(&TfmFNOperation::btnCancelClick),
    B("btnContinuePrint", N_("Продолжить печать")).Click(&TfmFNOperation::btnContinuePrintClick),
    B("btnRepeatDocument", N_("Печать копии последнего документа")).Click(&TfmFNOperation::btnRepeatDocumentClick),
    B("btnExPayments", N_("Расширен. типы оплат...")).Click(&TfmFNOperation::btnExPaymentsClick),
};

// An amount in its shortest decimal form, in the user's decimal separator.
QString ShortAmount(Currency Amount)
{
    // A Currency holds four decimal places, so it is divided by 10000. For example, 1234500
    // becomes "123.4500" and then "123.45", and 1000000 becomes "100".
    QString text = QLocale().toString(double(Amount) / 10000.0, 'f', 4);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are trimmed only after the separator, so the zeros of a whole number such as 100 are
    // kept.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

// Setters for Summ3..Summ13, eleven in all. Entry i receives dialog value kFirstExPayment + i, so
// SetSumm3 gets Value(3) and SetSumm13 gets Value(13).
void (TZelmar::*const kExPayments[])(Currency) = {&TZelmar::SetSumm3,  &TZelmar::SetSumm4,  &TZelmar::SetSumm5,  &TZelmar::SetSumm6,
                                                  &TZelmar::SetSumm7,  &TZelmar::SetSumm8,  &TZelmar::SetSumm9,  &TZelmar::SetSumm10,
                                                  &TZelmar::SetSumm11, &TZelmar::SetSumm12, &TZelmar::SetSumm13};
constexpr int kFirstExPayment = 3;

} // namespace

TfmFNOperation::TfmFNOperation(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Операции ФН"));
    // The position beside the closing with the tax sums under it, so that the page keeps to the
    // window's width in either language.
    SetPageLayout(this, Column({Row({{Column({Group(N_("Позиция"), FieldGrid(this, kPositionFields), "gbPosition"), Stretch()}), 1},
                                     {Column({Group(N_("Закрытие чека"), FieldGrid(this, kClosingFields), "gbClosing"),
                                              Group(N_("Суммы налогов"), FieldGrid(this, kTaxFields), "gbTaxes"), Stretch()}),
                                      1}}),
                                ButtonGrid(this, kButtons, kButtonColumns),
                                {ReportArea(this, &TfmFNOperation::memResult, {TReportLayout::FiscalStorage(), false, "memResult"}), 1}}));
    // The department items are set before the width loop below, so the popup width accounts for
    // them too.
    SetFieldItems(cbDepartment, DepartmentItems());
    // Lists as narrow as a short item; the open list still shows the longest whole.
    for (QComboBox *list : findChildren<QComboBox *>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Closed lists shrink to about ten characters. The next line widens only the open popup,
        // to the widest item plus the scrollbar.
        list->setMinimumContentsLength(kListCharacters);
        list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + list->view()->verticalScrollBar()->sizeHint().width());
    }
    // Both the fractional flag and the item sign change what UpdateForm enables. The call after
    // the connections sets the initial state.
    connect(chkDivisionalQuantity, &QCheckBox::clicked, this, [this] { UpdateForm(); });
    connect(cbPaymentItemSign, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    UpdateForm();
}

void TfmFNOperation::UpdatePage() { UpdateForm(); }

// Also runs from UpdatePage each time the page is shown, so the enabled states follow the current
// values.
void TfmFNOperation::UpdateForm()
{
    const bool fractional = chkDivisionalQuantity->isChecked();
    // Quantity and numerator/denominator are mutually exclusive: checking "Дробное кол-во"
    // disables the plain quantity and enables the fraction.
    edtQuantity->setEnabled(!fractional);
    edtNumerator->setEnabled(fractional);
    edtDenominator->setEnabled(fractional);
    const QVariant item = FieldValue(cbPaymentItemSign);
    // An invalid value (no selection) counts as not marked. For example, "31. АТМ" enables the
    // status list, while "4. Услуга" disables it.
    const bool marked = item.isValid() && item.toInt() >= kFirstMarkedItem && item.toInt() <= kLastMarkedItem;
    cbProductAssignedStatus->setEnabled(marked);
}

// Maps list position 0..3 to the register's older codes 0, 2, 1, 3, so "Расход" (position 2)
// becomes 1. A missing selection (-1) gives 0.
int TfmFNOperation::GetCheckType() const
{
    // Приход, Возврат прихода, Расход, Возврат расхода in the register's numbering.
    constexpr int kOlderCodes[] = {0, 2, 1, 3};
    const int index = cbCheckType->currentIndex();
    return index >= 0 && index < int(std::size(kOlderCodes)) ? kOlderCodes[index] : 0;
}

void TfmFNOperation::OpenClick(int (TZelmar::*Method)())
{
    // The check type is written before the chosen opening method runs, so each of the four opening
    // buttons uses the current "Тип" selection.
    RunReport(*this, [&](TReportLines &, TDriver &d) {
        d.SetCheckType(GetCheckType());
        (d.*Method)();
    });
}

void TfmFNOperation::btnOpenCheckClick() { OpenClick(&TZelmar::OpenCheck); }
void TfmFNOperation::btnOpenCheckNDS20Click() { OpenClick(&TZelmar::OpenCheckNDS20); }
void TfmFNOperation::btnOpenCorrectionClick() { OpenClick(&TZelmar::FNOpenCheckCorrection); }
void TfmFNOperation::btnOpenCorrectionNDS20Click() { OpenClick(&TZelmar::FNOpenCheckCorrectionNDS20); }

int TfmFNOperation::AddPosition(TDriver &d)
{
    // Written in two batches with the product status in between. "edtTaxValue" and
    // "edtSumm1Position" are named explicitly so that the position's values, not the closing ones,
    // reach the shared properties.
    WriteFields(this, d, {P::TaxValueEnabled, P::Summ1Enabled, P::CheckType, "edtTaxValue", P::Tax1, "edtSumm1Position",
                          P::PaymentTypeSign, P::PaymentItemSign});
    const QVariant status = FieldValue(cbProductAssignedStatus);
    // Sends 0 when the list is disabled (item sign outside 30..33) or nothing is selected,
    // whatever the list shows.
    d.SetProductAssignedStatus(cbProductAssignedStatus->isEnabled() && status.isValid() ? status.toInt() : 0);
    WriteFields(this, d, {P::Department, P::Price, P::Quantity, "edtName", P::MeasureUnit, P::DivisionalQuantity,
                          P::Numerator, P::Denominator});
    // Returns the driver's result code so the caller can decide whether to Check it.
    return d.FNOperation();
}

void TfmFNOperation::btnOperationClick()
{
    RunReport(*this, [this](TReportLines &, TDriver &d) { AddPosition(d); });
}

void TfmFNOperation::btnOperationAgentClick()
{
    RunReport(*this, [this](TReportLines &, TDriver &d) {
        // Looks up the agent page before writing anything to the driver, so a missing page throws
        // without adding a position.
        TfmFNAgent *agent = Pages() ? Pages()->PageByClass<TfmFNAgent>() : nullptr;
        if (!agent)
            throw EError(QStringLiteral("Cannot find Agent page"));
        // The position must be accepted first. The agent sign, agent data, supplier INN and
        // supplier data are then sent, in that order, for that position.
        Check(AddPosition(d));
        agent->SendAgentSignPosition();
        agent->SendAgentDataPosition();
        agent->SendSupplierINN();
        agent->SendSupplierDataPosition();
    });
}

void TfmFNOperation::btnCloseCheckClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        // "edtSumm1" is the closing cash field, not the position sum that also feeds P::Summ1.
        WriteFields(this, d, {"edtSumm1", P::Summ2});
        TfmExPayments *payments = fmExPayments();
        // Copies the eleven extended payment sums from the payments dialog, as last edited there,
        // into Summ3..Summ13.
        for (int i = 0; i < int(std::size(kExPayments)); ++i)
            (d.*kExPayments[i])(payments->Value(kFirstExPayment + i));
        WriteFields(this, d, {P::Summ14, P::Summ15, P::Summ16, P::TaxValue1, P::TaxValue2, P::TaxValue3, P::TaxValue4,
                              P::TaxValue5, P::TaxValue6, P::TaxValue7, P::TaxValue8, P::TaxValue9, P::TaxValue10,
                              P::AddTaxesEnabled, P::RoundingSumm, P::TaxType, "edtStringForPrint"});
        // Change, document number and fiscal sign are shown only when the closing returns 0.
        if (d.FNCloseCheckEx() == 0)
            ShowClosing(r, d);
    });
}

void TfmFNOperation::ShowClosing(TReportLines &r, TDriver &d)
{
    r.AddPlain(GetRes(N_("Сдача: ")) + d.AmountToStr(d.Change()));
    // Cast to quint32 so that the number is shown as an unsigned 32-bit value.
    r.AddPlain(GetRes(N_("№ ФД : ")) + QString::number(quint32(d.DocumentNumber())));
    r.AddPlain(GetRes(N_("ФП   : ")) + QString::number(quint32(d.FiscalSign())));
}

void TfmFNOperation::btnSubTotalClick()
{
    RunReport(*this, [](TReportLines &r, TDriver &d) {
        Check(d.CheckSubTotal());
        r.AddPlain(GetRes(N_("Подытог чека: ")) + d.AmountToStr(d.Summ1()));
    });
}

void TfmFNOperation::btnNonClearableClick()
{
    RunReport(*this, [](TReportLines &r, TDriver &d) {
        // Fills Summ1..Summ4. Each line is labelled "Сумма 1".."Сумма 4" by replacing "%d" with i
        // + 1, and the amount is shortened by ShortAmount.
        d.FNGetNonClearableSumm();
        const Currency sums[] = {d.Summ1(), d.Summ2(), d.Summ3(), d.Summ4()};
        for (int i = 0; i < int(std::size(sums)); ++i)
            r.AddPlain(GetRes(N_("Сумма %d: ")).replace(QStringLiteral("%d"), QString::number(i + 1)) + ShortAmount(sums[i]));
    });
}

void TfmFNOperation::btnCashInClick()
{
    RunReport(*this, [this](TReportLines &, TDriver &d) {
        // Only the closing cash field is sent. The same field serves as the amount for both cash
        // in and cash out.
        WriteFields(this, d, {"edtSumm1"});
        d.CashIncome();
    }, false);
}

void TfmFNOperation::btnCashOutClick()
{
    RunReport(*this, [this](TReportLines &, TDriver &d) {
        WriteFields(this, d, {"edtSumm1"});
        d.CashOutcome();
    }, false);
}

void TfmFNOperation::btnCancelClick()
{
    RunReport(*this, [](TReportLines &, TDriver &d) {
        // After the cancel, OperationBlockFirstString is reset to 0.
        d.SysAdminCancelCheck();
        d.SetOperationBlockFirstString(0);
    });
}

void TfmFNOperation::btnContinuePrintClick()
{
    RunReport(*this, [](TReportLines &, TDriver &d) { d.ContinuePrint(); }, false);
}

void TfmFNOperation::btnRepeatDocumentClick()
{
    RunReport(*this, [](TReportLines &, TDriver &d) { d.RepeatDocument(); }, false);
}

void TfmFNOperation::btnExPaymentsClick()
{
    // Opens the payments dialog modally. Its values are read only later, when the check is closed.
    RunGuarded([] { fmExPayments()->exec(); });
}
