/*
 * Builds the two "Доп. типы оплаты" dialogs from one base class. For each payment number from
 * First to Last, the base makes an amount field from the kPaymentFields table. It restores the
 * fields' texts from the bench's registry store and reads them into a map of values. Callers read
 * those values with Value(n). OK refreshes the map through UpdateObject, and the destructor writes
 * the texts back. The two instances live behind guarded pointers and are made on the first
 * request.
 */
#include "testbench/pages/receipts/fmuExPayments.h"

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/RegistryStore.h"
#include "common/ui/untUtilControls.h"
#include "testbench/shell/untPageKit.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using F = TField<TfmExPaymentsBase>;

// The maximum number of characters in each amount field.
constexpr int kMaxAmountLength = 16;

struct TPaymentField {
    const char *Name;
    const char *Caption;
    TProp Property;
};

// Payments 3..16: the field's name, its caption and the property its error names.
const TPaymentField kPaymentFields[] = {
    {"edtSumm3", N_("Сумма 3:"), TProp::Summ3},    {"edtSumm4", N_("Сумма 4:"), TProp::Summ4},
    {"edtSumm5", N_("Сумма 5:"), TProp::Summ5},    {"edtSumm6", N_("Сумма 6:"), TProp::Summ6},
    {"edtSumm7", N_("Сумма 7:"), TProp::Summ7},    {"edtSumm8", N_("Сумма 8:"), TProp::Summ8},
    {"edtSumm9", N_("Сумма 9:"), TProp::Summ9},    {"edtSumm10", N_("Сумма 10:"), TProp::Summ10},
    {"edtSumm11", N_("Сумма 11:"), TProp::Summ11}, {"edtSumm12", N_("Сумма 12:"), TProp::Summ12},
    {"edtSumm13", N_("Сумма 13:"), TProp::Summ13}, {"edtSumm14", N_("Сумма 14:"), TProp::Summ14},
    {"edtSumm15", N_("Сумма 15:"), TProp::Summ15}, {"edtSumm16", N_("Сумма 16:"), TProp::Summ16},
};
// kPaymentFields[0] is payment 3, so payment n sits at index n - 3. For example, payment 16 is at
// index 13, the last entry. A dialog's First must therefore be at least 3, and its Last at most
// 16.
constexpr int kFirstPaymentField = 3;

// QPointer clears itself when its dialog is destroyed, for example with its owner, so the next
// request builds a new dialog.
QPointer<TfmExPayments2> g_exPayments2;
QPointer<TfmExPayments> g_exPayments;

} // namespace

TfmExPaymentsBase::TfmExPaymentsBase(const char *Name, int First, int Last, QWidget *Owner)
    : QDialog(Owner), TBaseForm(this), FFirst(First), FLast(Last)
{
    setObjectName(QString::fromLatin1(Name));
    setWindowTitle(GetRes("Доп. типы оплаты"));
    std::vector<TFieldWidgets> made;
    for (int n = First; n <= Last; ++n) {
        const TPaymentField &p = kPaymentFields[n - kFirstPaymentField];
        // A null member pointer binds the field to no member of the dialog. The control is taken
        // from Make's result instead.
        const F field = F::Amount(static_cast<QLineEdit *TfmExPaymentsBase::*>(nullptr), p.Name, p.Caption, "0")
                            .Feeds(p.Property)
                            .MaxLength(kMaxAmountLength);
        made.push_back(field.Make(this));
        // FFields[i] holds payment First + i, which is the position Field() computes.
        FFields.push_back(static_cast<QLineEdit *>(made.back().Control));
    }
    btnOK = new QPushButton(GetRes("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOKClick(); }); });
    SetPageLayout(this, Column({FieldGridOf(made), ButtonRowOf({btnOK})}));

    LoadParams();
    // A stored text that does not read leaves its payment at 0; nothing is raised while the
    // bench starts.
    for (int n = First; n <= Last; ++n) {
        try {
            FValues[n] = FieldValue(Field(n)).toLongLong();
        } catch (const EError &) {
            FValues[n] = 0;
        }
    }
}

TfmExPaymentsBase::~TfmExPaymentsBase() { SaveParams(); }

QLineEdit *TfmExPaymentsBase::Field(int Number) const
{
    // Numbers outside the dialog's range give null. For example, Field(4) on TfmExPayments2, whose
    // range is 5 to 16, returns null.
    if (Number < FFirst || Number > FLast)
        return nullptr;
    return FFields[size_t(Number - FFirst)];
}

void TfmExPaymentsBase::UpdateObject()
{
    // The values are read into a local map and assigned only after every field has read. If a
    // field raises, FValues keeps the whole result of the last complete reading.
    std::map<int, Currency> values;
    for (int n = FFirst; n <= FLast; ++n)
        values[n] = FieldValue(Field(n)).toLongLong();
    FValues = values;
}

Currency TfmExPaymentsBase::Value(int Number) const
{
    const auto it = FValues.find(Number);
    // A number outside the range, or one never read, gives 0.
    return it == FValues.end() ? 0 : it->second;
}

void TfmExPaymentsBase::btnOKClick()
{
    UpdateObject();
    accept();
}

void TfmExPaymentsBase::LoadParams()
{
    TRegistryStore store;
    // The key is opened with false, and settings are loaded only if that succeeds. Otherwise every
    // field keeps its default text "0".
    if (store.OpenKey(QString::fromLatin1(kBenchParamsKey), false))
        LoadControlParams(objectName(), this, store);
}

void TfmExPaymentsBase::SaveParams()
{
    TRegistryStore store;
    if (!store.OpenKey(QString::fromLatin1(kBenchParamsKey), true))
        return;
    SaveControlParams(objectName(), this, store);
    store.Flush();
}

TfmExPayments2::TfmExPayments2(QWidget *Owner) : TfmExPaymentsBase("fmExPayments2", 5, 16, Owner) {}

TfmExPayments::TfmExPayments(QWidget *Owner) : TfmExPaymentsBase("fmExPayments", 3, 13, Owner) {}

TfmExPayments2 *fmExPayments2(QWidget *Owner)
{
    // Owner is used only when the dialog is created. Later calls return the same dialog, whatever
    // Owner they pass.
    if (!g_exPayments2)
        g_exPayments2 = new TfmExPayments2(Owner);
    return g_exPayments2;
}

TfmExPayments *fmExPayments(QWidget *Owner)
{
    if (!g_exPayments)
        g_exPayments = new TfmExPayments(Owner);
    return g_exPayments;
}
