/*
 * Lets the user send one tag to the fiscal storage, either standalone or bound to the current
 * operation, and read back a tag's description. The tag type chosen in the list decides, through
 * the kTypeFields table, which value fields are enabled. UpdateControls reapplies this on every
 * type change and on page update. UpdateDrvObject then writes to the driver the tag number, the
 * type and only the enabled values. The description button fills in the type, the length and the
 * text from what the register returns.
 */
#include "testbench/pages/fiscal_storage/fmuFNTag.h"

#include "common/BinUtils.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <limits>

namespace {

using F = TField<TfmFNTag>;
using B = TButton<TfmFNTag>;
using P = TProp;

constexpr qint64 kInt64Min = std::numeric_limits<qint64>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

// A 64-bit number whose low 32 bits the driver takes.
qint64 Low32(qint64 Value) { return qint32(quint32(quint64(Value) & 0xFFFFFFFFu)); }

TItems TagTypeItems()
{
    return {{N_("0. Тип Byte"), 0},
            {N_("1. Тип Uint16"), 1},
            {N_("2. Тип UInt32"), 2},
            {N_("3. Тип VLN"), 3},
            {N_("11. Тип FVLN"), 11},
            {N_("5. Тип \"битовое поле\""), 5},
            {N_("6. Тип UnixTime\""), 6},
            {N_("7. Тип \"строка\"\""), 7},
            {N_("8. Тип STLV"), 8},
            {N_("9. Тип ByteArray"), 9}};
}

// The integer value accepts the full 64-bit range but passes through Low32 toward the driver. For
// example, 4294967301 becomes 5 and 4294967295 becomes -1.
const F kFields[] = {
    F::Int(&TfmFNTag::edtTagNumber, "edtTagNumber", N_("Номер тега:"), "0").Feeds(P::TagNumber),
    F::List(&TfmFNTag::cbTagType, "cbTagType", N_("Тип тега:"), TagTypeItems()).Feeds(P::TagType),
    F::Text(&TfmFNTag::edtTagValueStr, "edtTagValueStr", N_("Значение тега строка:")).Feeds(P::TagValueStr),
    F::Int(&TfmFNTag::edtTagValueInt, "edtTagValueInt", N_("Значение тега целое:"), "0")
        .Feeds(P::TagValueInt).Range(kInt64Min, kInt64Max).Converts(&Low32, [](qint64 v) { return v; }),
    F::Date(&TfmFNTag::dtPickerDate, "dtPickerDate", N_("Значение тега дата и время:")),
    F::Time(&TfmFNTag::dtPickerTime, "dtPickerTime", nullptr),
    F::Float(&TfmFNTag::edtTagVAlueFVLN, "edtTagVAlueFVLN", N_("Значение тега FVLN:"), "0").Feeds(P::TagValueFVLND),
    F::Int(&TfmFNTag::edtTagValueLength, "edtTagValueLength", N_("Длина значеня тега, байт:"), "0").Feeds(P::TagValueLength),
    F::Int(&TfmFNTag::edtTagValueBin, "edtTagValueBin", N_("Значение тега BIN:"), "0").Range(kInt64Min, kInt64Max),
    F::Output(&TfmFNTag::edtTagDescription, "edtTagDescription", N_("Описание:")),
};

const B kButtons[] = {
    B("btnSendTag", N_("Отправить тег")).Click(&TfmFNTag::btnSendTagClick),
    B("btnSendTagOperation", N_("Отпр. тег привязанный к операции")).Click(&TfmFNTag::btnSendTagOperationClick),
    B("btnNow", N_("Текущие дата и время")).Click(&TfmFNTag::btnNowClick),
    B("btnTagDescription", N_("Получить описание тега")).Click(&TfmFNTag::btnDescriptionClick),
};

// The order of these values must match the widget groups built in UpdateControls, because each
// value indexes that array.
enum TValueField { kInt, kStr, kFvln, kBin, kDateTime, kLength, kValueFieldCount };

// The value fields each type takes; a type of none of these rows leaves the fields as they are.
struct TTypeFields {
    std::initializer_list<int> Types;
    std::initializer_list<TValueField> Fields;
};
// Each code appears in only one row, so one row at most applies. Types 8 and 9 disable every value
// field.
const TTypeFields kTypeFields[] = {
    {{0, 1, 2}, {kInt}},
    {{3, 5}, {kBin, kLength}},
    {{4, 11}, {kFvln, kLength}},
    {{6}, {kDateTime}},
    {{7}, {kStr}},
    {{8, 9}, {}},
};

void SetFieldEnabled(QWidget *Control, bool On)
{
    Control->setEnabled(On);
    QPalette palette = Control->palette();
    // The colour comes from the parent's palette: Base when enabled, Button when disabled. This
    // makes a disabled field look greyed. The control must have a parent.
    palette.setColor(QPalette::Base, Control->parentWidget()->palette().color(On ? QPalette::Base : QPalette::Button));
    Control->setPalette(palette);
}

} // namespace

TfmFNTag::TfmFNTag(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Теги ОФД"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), Stretch()}), 1}, ButtonColumn(this, kButtons)}));
    // The connection is made before the first UpdateControls, so the initial type and every later
    // choice both set the fields.
    connect(cbTagType, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    UpdateControls();
}

void TfmFNTag::UpdatePage() { UpdateControls(); }

void TfmFNTag::UpdateControls()
{
    const QVariant code = FieldValue(cbTagType);
    // With no item selected there is no code, and the fields keep their current state.
    if (!code.isValid())
        return;
    const std::vector<QWidget *> fields[kValueFieldCount] = {
        {edtTagValueInt}, {edtTagValueStr}, {edtTagVAlueFVLN}, {edtTagValueBin}, {dtPickerDate, dtPickerTime}, {edtTagValueLength}};
    for (const TTypeFields &row : kTypeFields) {
        // Rows that do not list the code are skipped. The matching row enables its fields and
        // disables all others, and both date and time pickers follow kDateTime.
        if (std::find(row.Types.begin(), row.Types.end(), code.toInt()) == row.Types.end())
            continue;
        for (int f = 0; f < kValueFieldCount; ++f) {
            const bool on = std::find(row.Fields.begin(), row.Fields.end(), f) != row.Fields.end();
            for (QWidget *w : fields[f])
                SetFieldEnabled(w, on);
        }
    }
}

void TfmFNTag::UpdateDrvObject(TDriver &d)
{
    // The number and type are always written. The values are written only when their control is
    // enabled, which means only the ones the chosen type uses.
    WriteFields(this, d, {P::TagNumber, P::TagType});
    if (edtTagValueInt->isEnabled())
        WriteFields(this, d, {P::TagValueInt});
    if (edtTagValueStr->isEnabled())
        WriteFields(this, d, {P::TagValueStr});
    if (edtTagVAlueFVLN->isEnabled())
        WriteFields(this, d, {P::TagValueFVLND});
    if (edtTagValueBin->isEnabled()) {
        const qint64 value = FieldValue(edtTagValueBin).toLongLong();
        const qint64 length = FieldValue(edtTagValueLength).toLongLong();
        // The byte count is clamped to 0..8 because the value holds at most 8 bytes. A length of
        // 12 gives 8 bytes, and -3 gives none.
        d.SetTagValueBin(IntToBin(value, int(std::clamp<qint64>(length, 0, 8))));
    }
    if (dtPickerDate->isEnabled()) {
        // The time to the second: milliseconds are dropped.
        const QTime t = dtPickerTime->time();
        d.SetTagValueDateTime(DateTimeToDelphiDate(QDateTime(dtPickerDate->date(), QTime(t.hour(), t.minute(), t.second()))));
    }
    if (edtTagValueLength->isEnabled())
        WriteFields(this, d, {P::TagValueLength});
}

void TfmFNTag::btnSendTagClick()
{
    RunOperation([this] {
        // Both send buttons build the driver state the same way and differ only in the final
        // command.
        TDriver &d = *Driver();
        UpdateDrvObject(d);
        d.FNSendTag();
    });
}

void TfmFNTag::btnSendTagOperationClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        UpdateDrvObject(d);
        d.FNSendTagOperation();
    });
}

void TfmFNTag::btnNowClick()
{
    // One reading of the clock fills both pickers, so the date and time belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    dtPickerDate->setDate(now.date());
    dtPickerTime->setTime(now.time());
}

void TfmFNTag::btnDescriptionClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Only the tag number is needed for the lookup.
        WriteFields(this, d, {P::TagNumber});
        Check(d.FNGetTagDescription());
        SelectItemByCode(cbTagType, d.TagType());
        // A type code that is not in the list leaves no selection. The throw then stops the run
        // before the length and description are updated.
        if (cbTagType->currentIndex() < 0)
            throw EError(QStringLiteral("List index out of bounds (-1)"));
        // Re-enables the value fields for the type the register returned.
        UpdateControls();
        edtTagValueLength->setText(QString::number(d.TagValueLength()));
        edtTagDescription->setText(d.TagDescription());
    });
}
