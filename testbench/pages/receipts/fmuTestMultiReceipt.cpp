/*
 * Builds the "Тестовые чеки" page, whose test receipts are produced by TTestReceiptRunner.
 * ReadParams gathers value lists with their apply-mode partners, counts with their random check
 * boxes, and the day settings into a TTestReceiptParams. Start hands these to a runner inside
 * RunPageLoop, and the runner's callbacks let events through and refresh the progress fields.
 * FRunner points at that stack runner only while Run is in progress, and Stop and ShowProgress
 * reach the runner only through it. UpdateEnabled keeps each value field enabled according to its
 * partner.
 */
#include "testbench/pages/receipts/fmuTestMultiReceipt.h"

#include "common/CommonTexts.h"
#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

using F = TField<TfmTestMultiReceipt>;
using B = TButton<TfmTestMultiReceipt>;
using T = TfmTestMultiReceipt;

constexpr int kMaxNameLength = 128;
// The upper bound of the count fields' ranges.
constexpr qint64 kMaxCount = 2147483647;
// A price beyond what a register takes is refused as the field's error.
constexpr double kMaxPrice = 10995116277.0;
// Currency counts ten-thousandths of a unit. For example, a price of 12.345 becomes 123450.
constexpr double kCurrencyUnits = 10000.0;

// ApplyOf takes the list index as the TApplyType value, so these captions are in the enum's order.
TItems ApplyItems() { return IndexItems({N_("Точное значение"), N_("Случайное значение"), N_("Перебирать до")}); }

TItems ReceiptTypeItems()
{
    return IndexItems({N_("приход"), N_("возврат прихода"), N_("расход"), N_("возврат расхода")}, 1);
}

TItems DepartmentItems()
{
    return FixedIndexItems({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"});
}

TItems PaymentItems()
{
    return IndexItems({N_("1 - наличные"), N_("2 - безналичные"), N_("3 - иной тип оплаты"), N_("4 - иной тип оплаты"),
                       N_("5 - иной тип оплаты"), N_("6 - иной тип оплаты"), N_("7 - иной тип оплаты"), N_("8 - иной тип оплаты"),
                       N_("9 - иной тип оплаты"), N_("10 - иной тип оплаты"), N_("11 - иной тип оплаты"),
                       N_("12 - иной тип оплаты"), N_("13 - иной тип оплаты"), N_("14 - аванс"), N_("15 - кредит"),
                       N_("16 - встречн. предост.")},
                      1);
}

TItems TaxSystemItems()
{
    // The tax-system codes are single bits, while their list positions run from 0. For example,
    // "ЕНВД" has code 8 at index 3, and ReadParams passes both.
    return {{N_("ОСН"), 1}, {N_("УСН доход"), 2}, {N_("УСН доход - расход"), 4}, {N_("ЕНВД"), 8}, {N_("ЕСХН"), 16}, {N_("Патент"), 32}};
}

TItems TaxItems()
{
    return IndexItems({N_("НДС 20%"), N_("НДС 10%"), N_("НДС 0%"), N_("БЕЗ НДС"), N_("НДС 20/120"), N_("НДС 10/110")}, 1);
}

TItems ItemTypeItems()
{
    return IndexItems({N_("1. Предоплата 100%"), N_("2. Частичная предоплата"), N_("3. Аванс"), N_("4. Полный расчет"),
                       N_("5. Частичный расчет и кредит"), N_("6. Передача в кредит"), N_("7. Оплата кредита")},
                      1);
}

TItems ItemSignItems()
{
    TItems items;
    // The captions and codes come from the ItemSigns table, in its order.
    for (const TItemSign &s : ItemSigns)
        items.emplace_back(s.Text, s.Number);
    return items;
}

const F kValueFields[] = {
    F::List(&T::cbReceiptType, "cbReceiptType", N_("Тип чека:"), ReceiptTypeItems()),
    F::List(&T::cbReceiptTypeApply, "cbReceiptTypeApply", nullptr, ApplyItems()),
    F::List(&T::cbDepartment, "cbDepartment", N_("Отдел:"), DepartmentItems()),
    F::List(&T::cbDepartmentApply, "cbDepartmentApply", nullptr, ApplyItems()),
    F::List(&T::cbPaymentType, "cbPaymentType", N_("Тип оплаты:"), PaymentItems()),
    F::List(&T::cbPaymentApply, "cbPaymentApply", nullptr, ApplyItems()),
    F::List(&T::cbSNO, "cbSNO", N_("СНО:"), TaxSystemItems()),
    F::List(&T::cbSNOApply, "cbSNOApply", nullptr, ApplyItems()),
    F::List(&T::cbTax, "cbTax", N_("НДС:"), TaxItems()),
    F::List(&T::cbTaxApply, "cbTaxApply", nullptr, ApplyItems()),
    F::List(&T::cbItemType, "cbItemType", N_("Способ. расч.:"), ItemTypeItems()),
    F::List(&T::cbItemTypeApply, "cbItemTypeApply", nullptr, ApplyItems()),
    F::List(&T::cbItemSign, "cbItemSign", N_("Предм. расч.:"), ItemSignItems()),
    F::List(&T::cbItemSignApply, "cbItemSignApply", nullptr, ApplyItems()),
};

const F kCountFields[] = {
    F::Float(&T::edtQuantity, "edtQuantity", N_("Количество:"), "1"),
    F::Check(&T::chkRandomQuantity, "chkRandomQuantity", N_("Случайное количество")),
    F::Float(&T::edtPrice, "edtPrice", N_("Цена:"), "100"),
    F::Check(&T::chkRandomPrice, "chkRandomPrice", N_("Случайная цена")),
    F::Int(&T::edtOperationCount, "edtOperationCount", N_("Операций в чеке:"), "1").Range(1, kMaxCount),
    F::Check(&T::chkRandomOperationCount, "chkRandomOperationCount", N_("Случайное количество операций")),
    F::Int(&T::edtReceiptCount, "edtReceiptCount", N_("Количество чеков:"), "1").Range(1, kMaxCount),
    F::Check(&T::chkRandomReceiptCount, "chkRandomReceiptCount", N_("Случайное количество чеков")),
    F::Check(&T::chkCloseDay, "chkCloseDay", N_("Закрывать смену")),
    F::Int(&T::edtDayCount, "edtDayCount", N_("Количество смен:"), "1").Range(1, kMaxCount),
    F::Check(&T::chkUnlimitedDayCount, "chkUnlimitedDayCount", N_("Бесконечное количество смен")),
    F::Text(&T::edtPositionName, "edtPositionName", N_("Наименов. позиции:"), FIXED_("Товар")).MaxLength(kMaxNameLength),
    F::Check(&T::chkPositionAddNumber, "chkPositionAddNumber", N_("Добавить номер"), true),
    F::Check(&T::chkQueryDocuments, "chkQueryDocuments", N_("Запрашивать док. и статус обмена")),
};

const F kProgressFields[] = {
    F::Output(&T::edtElapsed, "edtElapsed", N_("Прошло:")),
    F::Output(&T::edtDaysDone, "edtDaysDone", N_("Количество смен:")),
    F::Output(&T::edtReceiptsDone, "edtReceiptsDone", N_("Количество чеков:")),
};

const B kButtons[] = {
    B("btnStart", N_("Начать")).Into(&T::btnStart).Click(&T::btnStartClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
};

// An empty selection (index -1) counts as 0, the first apply mode.
TApplyType ApplyOf(const QComboBox *List) { return static_cast<TApplyType>(std::max(0, List->currentIndex())); }

// The selected item's value, not its position; for the tax systems these differ.
int Code(QComboBox *List) { return int(FieldValue(List).toLongLong()); }

// Rows of a grid with a second control beside the first: a value list with its apply-mode
// list, a count with its check box. A field whose Partner is false stands alone.
QLayout *PairedRows(const std::vector<TFieldWidgets> &made, std::initializer_list<bool> partnered)
{
    // Walks made and partnered together. Each true takes two entries and sets the second's row
    // beside the first in a panel named "pnl" plus the name after its lowercase prefix, so
    // "cbReceiptType" gives "pnlReceiptType". Each false takes one entry. The flags must account
    // for exactly made.size() entries.
    std::vector<TFieldWidgets> rows;
    size_t i = 0;
    for (bool paired : partnered) {
        TFieldWidgets row = made[i];
        if (paired) {
            auto *box = new QWidget(made[i].Control->parentWidget());
            const QString name = made[i].Control->objectName();
            qsizetype prefix = 0;
            while (prefix < name.size() && name[prefix].isLower())
                ++prefix;
            box->setObjectName(QStringLiteral("pnl") + name.mid(prefix));
            SetPageLayout(box, Row({{made[i].Row, 1}, {made[i + 1].Row, 1}}));
            // Without margins a paired row lines up with the single rows of the same grid.
            box->layout()->setContentsMargins(0, 0, 0, 0);
            row.Row = box;
            ++i;
        }
        rows.push_back(row);
        ++i;
    }
    return FieldGridOf(rows);
}

} // namespace

TfmTestMultiReceipt::TfmTestMultiReceipt(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Тестовые чеки"));
    const std::vector<TFieldWidgets> values = MakeFields(this, kValueFields);
    const std::vector<TFieldWidgets> counts = MakeFields(this, kCountFields);
    QLayout *valueRows = PairedRows(values, {true, true, true, true, true, true, true});
    // 6 pairs and 2 singles use up the 14 count fields. "Закрывать смену" and "Запрашивать док. и
    // статус обмена" stand alone.
    QLayout *countRows = PairedRows(counts, {true, true, true, true, false, true, true, false});
    SetPageLayout(this, Column({Group(N_("Значения"), valueRows, "gbValues"),
                                Row({{Group(N_("Количества"), countRows, "gbCounts"), 3},
                                     {Column({Group(N_("Выполнено"), FieldGrid(this, kProgressFields), "gbProgress"),
                                              ButtonRow(this, kButtons), Stretch()}),
                                      2}}),
                                Stretch()}));
    // Stop stays disabled until btnStartClick releases it inside the page loop, and it is held
    // again when the loop ends.
    HoldDisabled(btnStop, true);

    // This includes every check box on the page, so any toggle re-runs the enabling.
    for (QCheckBox *box : findChildren<QCheckBox *>())
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    for (QComboBox *list : {cbReceiptTypeApply, cbDepartmentApply, cbPaymentApply, cbSNOApply, cbTaxApply, cbItemTypeApply,
                            cbItemSignApply})
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void TfmTestMultiReceipt::UpdatePage() { UpdateEnabled(); }

void TfmTestMultiReceipt::UpdateEnabled()
{
    const std::pair<QComboBox *, QComboBox *> lists[] = {
        {cbReceiptType, cbReceiptTypeApply}, {cbDepartment, cbDepartmentApply}, {cbSNO, cbSNOApply},
        {cbTax, cbTaxApply},                 {cbItemType, cbItemTypeApply},     {cbItemSign, cbItemSignApply},
        {cbPaymentType, cbPaymentApply}};
    // A value list is disabled only in the random mode; the exact and iterating modes keep it on.
    for (const auto &[values, apply] : lists)
        values->setEnabled(ApplyOf(apply) != TApplyType::Random);
    const std::pair<QLineEdit *, QCheckBox *> counts[] = {{edtQuantity, chkRandomQuantity},
                                                          {edtPrice, chkRandomPrice},
                                                          {edtOperationCount, chkRandomOperationCount},
                                                          {edtReceiptCount, chkRandomReceiptCount}};
    for (const auto &[field, random] : counts)
        field->setEnabled(!random->isChecked());
    // The day count is used only when days are closed and their number is limited.
    edtDayCount->setEnabled(chkCloseDay->isChecked() && !chkUnlimitedDayCount->isChecked());
    chkUnlimitedDayCount->setEnabled(chkCloseDay->isChecked());
}

TTestReceiptParams TfmTestMultiReceipt::ReadParams() const
{
    TTestReceiptParams p;
    p.ReceiptType = Code(cbReceiptType);
    p.ReceiptTypeApplyType = ApplyOf(cbReceiptTypeApply);
    p.Department = Code(cbDepartment);
    p.DepartmentApplyType = ApplyOf(cbDepartmentApply);
    p.Quantity = FieldValue(edtQuantity).toDouble();
    p.RandomQuantity = chkRandomQuantity->isChecked();
    const double price = FieldValue(edtPrice).toDouble();
    // The absolute value is compared, so a large negative price is refused as well.
    if (std::fabs(price) > kMaxPrice)
        throw EConvertError(CommonText(CommonTexts::InvalidFloat).arg(edtPrice->text()));
    // A price of 100 gives 1000000. llround rounds half away from zero.
    p.Price = Currency(std::llround(price * kCurrencyUnits));
    p.RandomPrice = chkRandomPrice->isChecked();
    p.OperationCount = FieldValue(edtOperationCount).toLongLong();
    p.RandomOperationCount = chkRandomOperationCount->isChecked();
    p.ReceiptCount = FieldValue(edtReceiptCount).toLongLong();
    p.RandomReceiptCount = chkRandomReceiptCount->isChecked();
    p.CloseDay = chkCloseDay->isChecked();
    p.DayCount = FieldValue(edtDayCount).toLongLong();
    p.UnlimitedDayCount = chkUnlimitedDayCount->isChecked();
    p.PaymentType = Code(cbPaymentType);
    p.PaymentApplyType = ApplyOf(cbPaymentApply);
    p.SNO = Code(cbSNO);
    p.SNOIndex = cbSNO->currentIndex();
    p.SNOApplyType = ApplyOf(cbSNOApply);
    p.PositionName = edtPositionName->text();
    p.PositionAddNumber = chkPositionAddNumber->isChecked();
    p.Tax = Code(cbTax);
    p.TaxApplyType = ApplyOf(cbTaxApply);
    p.ItemType = Code(cbItemType);
    p.ItemTypeApplyType = ApplyOf(cbItemTypeApply);
    p.ItemSign = Code(cbItemSign);
    p.ItemSignIndex = cbItemSign->currentIndex();
    p.ItemSignApplyType = ApplyOf(cbItemSignApply);
    p.QueryDocuments = chkQueryDocuments->isChecked();
    return p;
}

void TfmTestMultiReceipt::ShowProgress()
{
    if (!FRunner)
        return;
    FLastState = FRunner->State();
    // The time since the runner's own start time, taken from its last state.
    const qint64 elapsed = FLastState.StartTime.msecsTo(QDateTime::currentDateTime());
    // Shown as a time of day: it starts again after 24 hours.
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // For example, 25 hours elapsed show as one hour.
    edtElapsed->setText(TimeToStr(double(elapsed % kDayMs) / double(kDayMs)));
    edtDaysDone->setText(QString::number(FLastState.DayCount));
    edtReceiptsDone->setText(QString::number(FLastState.RecCount));
}

void TfmTestMultiReceipt::btnStartClick()
{
    // A second Start during a run is ignored.
    if (FRunner)
        return;
    // The second argument is the loop's stop action, the third its body, and the last runs when
    // the loop ends.
    RunPageLoop(
        this, [this] { if (FRunner) FRunner->Stop(); },
        [this](TPageLoop &loop) {
            HoldDisabled(btnStop, false);
            // The runner's three callbacks let events through, wait the given milliseconds, and
            // refresh the progress before letting events through.
            TTestReceiptRunner runner(*Driver(), {[&] { loop.ProcessEvents(); }, [&](int ms) { loop.Wait(ms); },
                                                  [&] { ShowProgress(); loop.ProcessEvents(); }});
            TTestReceiptParams params;
            try {
                params = ReadParams();
            } catch (...) {
                // When ReadParams raises, the port is unlocked before the error goes on, and the
                // runner never starts.
                Driver()->UnlockPort();
                throw;
            }
            // FRunner points at a stack object, so every way out of Run except TPageGone must
            // clear it.
            FRunner = &runner;
            try {
                runner.Run(params);
            } catch (const TPageGone &) {
                throw; // nothing of the page is left to touch
            } catch (...) {
                // Clearing here means a later Start is not refused and a later Stop does not reach
                // a runner that no longer exists.
                FRunner = nullptr;
                throw;
            }
            FRunner = nullptr;
        },
        [this] { HoldDisabled(btnStop, true); });
}

void TfmTestMultiReceipt::btnStopClick()
{
    // Stop does nothing outside a run.
    if (FRunner)
        FRunner->Stop();
}
