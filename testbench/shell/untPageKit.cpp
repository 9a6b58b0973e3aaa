/*
 * Builds the controls of a test page from field and button descriptions and moves values between
 * those controls and the driver's properties. MakeField makes the control for a TFieldDef and
 * hangs a TFieldBinding child on it that holds the description. Every later step, such as reading,
 * showing, finding or naming a field, gets the description from the control alone. A button's run
 * writes its listed fields to the driver, calls its method, reads fields back and hands the page's
 * report area to a show procedure. The report area is found in the same way, through a
 * TReportBinding child of the page.
 */
#include "testbench/shell/untPageKit.h"

#include "common/BinUtils.h"
#include "common/ComPort.h"
#include "common/CommonTexts.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/StrictConvert.h"
#include "common/ui/untUtilControls.h"
#include "common/untUtil.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>

#include <climits>
#include <memory>

namespace {

// ComPortItems lists COM1 to COM256, each coded with its port number.
constexpr int kComPortCount = 256;
// BaudRateItems lists indexes 0 to 9, each shown as the rate IntToBaudRate gives for it but coded
// with the index itself.
constexpr int kBaudRateCount = 10;
// The top of the unsigned 32-bit range, one of the three ranges IsWidthRange treats as a number's
// full width.
constexpr qint64 kUInt32Max = 0xFFFFFFFFLL;

// The field's description, kept with its control.
class TFieldBinding : public QObject {
    Q_OBJECT
public:
    // The binding is a child of its control, so it lives and dies with it, and it keeps its own
    // copy of the description.
    TFieldBinding(QWidget *Control, TFieldDef Def) : QObject(Control), Def(std::move(Def)) {}
    const TFieldDef Def;
};

// The page's report area and how it is written.
class TReportBinding : public QObject {
    Q_OBJECT
public:
    // Parented to the page rather than to the memo, so ReportBindingOf finds it among the page's
    // direct children.
    TReportBinding(QWidget *Page, QPlainTextEdit *Memo, const TReportOptions &Options)
        : QObject(Page), Memo(Memo), Options(Options)
    {
    }
    QPlainTextEdit *const Memo;
    const TReportOptions Options;
};

const TFieldBinding *BindingOf(const QWidget *Control)
{
    // Only direct children are searched, so a binding of a nested control never answers for its
    // container; a null control gives nullptr.
    return Control ? Control->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

const TFieldDef &DefinitionOf(const QWidget *Control)
{
    // A control not made by MakeField has no binding and raises logic_error here, and every field
    // function below relies on this.
    const TFieldBinding *binding = BindingOf(Control);
    if (!binding)
        throw std::logic_error("the control is not a field of the page toolkit");
    return binding->Def;
}

TReportBinding *ReportBindingOf(const QWidget *Page)
{
    return Page->findChild<TReportBinding *>(QString(), Qt::FindDirectChildrenOnly);
}

// Null or empty text gives an empty caption without a lookup.
QString Caption(const char *Text) { return Text && *Text ? GetRes(Text) : QString(); }

// The error of a field: the reason, then the field's name on a line of its own.
[[noreturn]] void RaiseFieldError(const QWidget *Control, const QString &Reason)
{
    // With FConversionErrorOnly the message is the reason alone; otherwise the field's name from
    // FieldErrorName follows on a line of its own after CR LF.
    if (DefinitionOf(Control).FConversionErrorOnly)
        throw EConvertError(Reason);
    throw EConvertError(Reason + QStringLiteral("\r\n") + GetRes(N_("Поле \"%1\"")).arg(FieldErrorName(Control)));
}

bool IsWidthRange(qint64 Min, qint64 Max)
{
    // Only the full signed 32-bit, unsigned 32-bit and signed 64-bit ranges match; any other
    // bounds count as the field's own range.
    return (Min == INT32_MIN && Max == INT32_MAX) || (Min == 0 && Max == kUInt32Max) || (Min == INT64_MIN && Max == INT64_MAX);
}

qint64 IntFieldValue(const QWidget *Control, const QString &Text, const TFieldDef &Def)
{
    qint64 value = 0;
    // Text that is not a whole number fails first, with the invalid-integer message.
    if (!TryStrToInt64Strict(Text, &value))
        RaiseFieldError(Control, CommonText(CommonTexts::InvalidInteger).arg(Text));
    // With bounds 1..99 the text 150 gets the message that names the range 1..99. With bounds
    // 0..4294967295 the text 5000000000 gets the same invalid-integer message as text that is not
    // a number at all.
    if (value < Def.FMin || value > Def.FMax) {
        // Beyond the width of the field's number the conversion itself fails, as it always did;
        // inside it, the field's own range is named.
        if (IsWidthRange(Def.FMin, Def.FMax))
            RaiseFieldError(Control, CommonText(CommonTexts::InvalidInteger).arg(Text));
        RaiseFieldError(Control, GetRes(N_("Значение %1 вне допустимого диапазона %2..%3"))
                                     .arg(Text)
                                     .arg(Def.FMin)
                                     .arg(Def.FMax));
    }
    return value;
}

QString FieldText(const QWidget *Control)
{
    // Only line edits and plain text edits have text; any other control gives an empty string,
    // which the length check then sees.
    if (auto *edit = qobject_cast<const QLineEdit *>(Control))
        return edit->text();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(Control))
        return memo->toPlainText();
    return QString();
}

// A whole number of the field in the property's form: an Int property takes the 32-bit pattern
// (an unsigned mask above 2147483647 included).
QVariant IntForProperty(qint64 Value, TProp Property)
{
    // Only an Int property narrows the value to 32 bits: 4294967295 becomes -1 and 3000000000
    // becomes -1294967296. Other property types get the 64-bit number unchanged.
    if (zelmar::propInfo(Property).type == zelmar::PropType::Int)
        return QVariant(static_cast<qint32>(static_cast<quint32>(Value)));
    return QVariant(Value);
}

// These kinds yield whole numbers, so WriteFields passes them through FToDriver and
// IntForProperty.
bool IsIntegral(TFieldKind Kind) { return Kind == TFieldKind::Int || Kind == TFieldKind::Spin || Kind == TFieldKind::List; }

// Makes the bare control for the field kind, with its default taken from FDefault. The date and
// time controls are the exception: they start at the current moment and ignore FDefault.
QWidget *MakeControl(QWidget *Page, const TFieldDef &Def)
{
    switch (Def.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Int:
    case TFieldKind::Amount:
    case TFieldKind::Float:
    case TFieldKind::Hex:
    case TFieldKind::Output: {
        auto *edit = new QLineEdit(Page);
        edit->setText(Def.FDefault.toString());
        edit->setReadOnly(Def.FKind == TFieldKind::Output);
        if (Def.FMaxLength > 0)
            edit->setMaxLength(Def.FMaxLength);
        // FKeys, when set, limits typing to text that matches it; a Hex field without FKeys
        // accepts hex digits and spaces only.
        const char *keys = Def.FKeys;
        if (!keys && Def.FKind == TFieldKind::Hex)
            keys = "[0-9A-Fa-f ]*";
        if (keys)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(keys)), edit));
        return edit;
    }
    case TFieldKind::Spin: {
        auto *spin = new QSpinBox(Page);
        // QSpinBox holds an int, so 64-bit bounds are clamped to the int range.
        spin->setRange(static_cast<int>(std::max<qint64>(Def.FMin, INT_MIN)), static_cast<int>(std::min<qint64>(Def.FMax, INT_MAX)));
        spin->setValue(Def.FDefault.toInt());
        return spin;
    }
    case TFieldKind::List: {
        auto *list = new QComboBox(Page);
        SetFieldItems(list, Def.FItems);
        const int index = Def.FDefault.toInt();
        // A default index outside the items leaves nothing selected, which FieldValue reports as
        // an invalid value.
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        return list;
    }
    case TFieldKind::Check: {
        auto *box = new QCheckBox(Caption(Def.FCaption), Page);
        box->setChecked(Def.FDefault.toBool());
        return box;
    }
    case TFieldKind::Radio: {
        auto *radio = new QRadioButton(Caption(Def.FCaption), Page);
        radio->setChecked(Def.FDefault.toBool());
        return radio;
    }
    case TFieldKind::Date: {
        auto *date = new QDateEdit(QDate::currentDate(), Page);
        date->setCalendarPopup(true);
        return date;
    }
    case TFieldKind::Time:
        return new QTimeEdit(QTime::currentTime(), Page);
    case TFieldKind::DateTime: {
        auto *moment = new QDateTimeEdit(QDateTime::currentDateTime(), Page);
        moment->setCalendarPopup(true);
        return moment;
    }
    case TFieldKind::Memo:
    case TFieldKind::OutputMemo: {
        auto *memo = new QPlainTextEdit(Page);
        memo->setPlainText(Def.FDefault.toString());
        memo->setReadOnly(Def.FKind == TFieldKind::OutputMemo);
        return memo;
    }
    }
    // Reached only with a kind value outside the enumeration.
    throw std::logic_error("unknown field kind");
}

bool HasLabel(const TFieldDef &Def)
{
    // Check boxes and radio buttons carry their caption themselves, so they get no separate label.
    return Def.FKind != TFieldKind::Check && Def.FKind != TFieldKind::Radio && Def.FCaption && *Def.FCaption;
}

QWidget *FindField(QWidget *Page, const TFieldRef &Ref)
{
    // An explicit control wins; otherwise the search runs over every descendant of the page.
    if (Ref.Control)
        return Ref.Control;
    QWidget *found = nullptr;
    for (TFieldBinding *binding : Page->findChildren<TFieldBinding *>()) {
        auto *control = qobject_cast<QWidget *>(binding->parent());
        // With a name given, the object name must match; without one, the bound property must.
        const bool match = Ref.Name ? control->objectName() == QLatin1String(Ref.Name)
                                    : binding->Def.FProperty == Ref.Property;
        if (!match)
            continue;
        // Two matches, or none, raise logic_error naming what was asked for, so a page's
        // references must each be unique.
        if (found)
            throw std::logic_error(std::string("two fields of the page answer to ")
                                   + (Ref.Name ? Ref.Name : zelmar::propInfo(*Ref.Property).name));
        found = control;
    }
    if (!found)
        throw std::logic_error(std::string("no field of the page answers to ")
                               + (Ref.Name ? Ref.Name : zelmar::propInfo(*Ref.Property).name));
    return found;
}

TProp PropertyOf(const QWidget *Control)
{
    const TFieldDef &def = DefinitionOf(Control);
    // A field without a property cannot be written or read, so asking for its property raises
    // logic_error.
    if (!def.FProperty)
        throw std::logic_error(std::string("the field ") + def.FName + " feeds no property");
    return *def.FProperty;
}

} // namespace

// --- Items --------------------------------------------------------------------------------

TItem TItem::Fixed(const QString &Text, qint64 Code)
{
    // With no source text, Caption returns the fixed text untranslated.
    TItem item(nullptr, Code);
    item.FixedText = Text;
    return item;
}

QString TItem::Caption() const { return Source ? GetRes(Source) : FixedText; }

TItems IndexItems(std::initializer_list<const char *> Texts, qint64 FirstCode)
{
    TItems items;
    for (const char *text : Texts)
        items.emplace_back(text, FirstCode + qint64(items.size()));
    return items;
}

TItems FixedIndexItems(std::initializer_list<const char *> Texts, qint64 FirstCode)
{
    TItems items;
    // Works as IndexItems does, but the texts are shown as written rather than translated.
    for (const char *text : Texts)
        items.push_back(TItem::Fixed(QString::fromUtf8(text), FirstCode + qint64(items.size())));
    return items;
}

TItems ComPortItems()
{
    TItems items;
    for (int port = 1; port <= kComPortCount; ++port)
        items.push_back(TItem::Fixed(QStringLiteral("COM%1").arg(port), port));
    return items;
}

TItems BaudRateItems()
{
    TItems items;
    for (int index = 0; index < kBaudRateCount; ++index)
        items.push_back(TItem::Fixed(QString::number(IntToBaudRate(index)), index));
    return items;
}

// --- Fields -------------------------------------------------------------------------------

TFieldWidgets MakeField(QWidget *Page, const TFieldDef &Def)
{
    TFieldWidgets made;
    made.Control = MakeControl(Page, Def);
    // FindField matches this object name when a reference gives a name.
    made.Control->setObjectName(QString::fromLatin1(Def.FName));
    new TFieldBinding(made.Control, Def);
    if (Def.FHint)
        made.Control->setToolTip(GetRes(Def.FHint));
    if (Def.FNotSaved)
        SetTag(made.Control, kTagNoSave);
    // Without a side button, the row to lay out is the control itself.
    made.Row = made.Control;
    if (Def.FSideName) {
        // The row is an unnamed container: it adds an empty part to the field's saved name.
        auto *row = new QWidget(Page);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        made.Control->setParent(row);
        made.Side = new QPushButton(Caption(Def.FSideCaption), row);
        made.Side->setObjectName(QString::fromLatin1(Def.FSideName));
        // A push button is given a generous least width for captions like "OK"; "..." needs
        // far less, and the field beside it keeps the room.
        const QFontMetrics metrics = made.Side->fontMetrics();
        // The width is the caption's advance plus one and a half line heights; at a 16-pixel line
        // height that adds 24 pixels.
        made.Side->setFixedWidth(metrics.horizontalAdvance(made.Side->text()) + metrics.height() * 3 / 2);
        // Stretch 1 gives the control all the spare width of the row.
        line->addWidget(made.Control, 1);
        line->addWidget(made.Side);
        made.Row = row;
    }
    if (HasLabel(Def)) {
        made.Label = new QLabel(Caption(Def.FCaption), Page);
        // The buddy lets the label's shortcut move focus to the control.
        made.Label->setBuddy(made.Control);
    }
    return made;
}

QString FieldErrorName(const QWidget *Control)
{
    // The name is chosen in this order: FErrorName as written, an amount field's property name,
    // the caption trimmed and without a trailing colon (Sum: gives Sum), and finally FName.
    const TFieldDef &def = DefinitionOf(Control);
    if (def.FErrorName)
        return QString::fromUtf8(def.FErrorName);
    if (def.FKind == TFieldKind::Amount && def.FProperty)
        return QString::fromLatin1(zelmar::propInfo(*def.FProperty).name);
    QString caption = Caption(def.FCaption).trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    if (!caption.isEmpty())
        return caption;
    return QString::fromLatin1(def.FName);
}

QVariant FieldValue(QWidget *Control)
{
    const TFieldDef &def = DefinitionOf(Control);
    const QString text = FieldText(Control);
    // The length check runs on the raw text before any conversion, whatever the kind.
    if (def.FLengthCheckName)
        CheckIntStr(text, GetRes(def.FLengthCheckName));
    switch (def.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Output:
    case TFieldKind::OutputMemo:
        return text;
    case TFieldKind::Memo:
        // With FCrLf, each LF of the memo becomes CR LF.
        return def.FCrLf ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
    case TFieldKind::Int:
        return IntFieldValue(Control, text, def);
    case TFieldKind::Spin:
        return qint64(static_cast<QSpinBox *>(Control)->value());
    case TFieldKind::Amount:
        // GetSumm is given the field's error name for its own message.
        return GetSumm(text, FieldErrorName(Control));
    case TFieldKind::Float: {
        double value = 0;
        if (!TryStrToFloatStrict(text, &value))
            RaiseFieldError(Control, CommonText(CommonTexts::InvalidFloat).arg(text));
        return value;
    }
    case TFieldKind::Hex:
        // Hex text is turned into bytes and then into a string of those bytes.
        return BytesToString(HexToBytes(text));
    case TFieldKind::List: {
        auto *list = static_cast<QComboBox *>(Control);
        // No selection gives an invalid QVariant; otherwise the result is the item's code, not its
        // index.
        return list->currentIndex() < 0 ? QVariant() : QVariant(list->currentData().toLongLong());
    }
    case TFieldKind::Check:
    case TFieldKind::Radio:
        return static_cast<QAbstractButton *>(Control)->isChecked();
    case TFieldKind::Date:
        // A date is sent as the serial date at midnight.
        return DateTimeToDelphiDate(QDateTime(static_cast<QDateTimeEdit *>(Control)->date(), QTime(0, 0)));
    case TFieldKind::Time:
        // A time is sent as a moment on the date that serial zero converts to.
        return DateTimeToDelphiDate(QDateTime(DelphiDateToDateTime(0).date(), static_cast<QDateTimeEdit *>(Control)->time()));
    case TFieldKind::DateTime:
        return DateTimeToDelphiDate(static_cast<QDateTimeEdit *>(Control)->dateTime());
    }
    throw std::logic_error("unknown field kind");
}

void ShowFieldValue(QWidget *Control, const QVariant &Value)
{
    const TFieldDef &def = DefinitionOf(Control);
    QVariant value = Value;
    // FFromDriver receives the value as a 64-bit integer, whatever the field's kind.
    if (def.FFromDriver)
        value = def.FFromDriver(value.toLongLong());
    switch (def.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Output:
    case TFieldKind::Amount:
    case TFieldKind::Float:
    case TFieldKind::Int: {
        // A field with bounds 0..4294967295 that is given -1 shows 4294967295.
        QString text = value.toString();
        // A 32-bit pattern kept signed by the driver shows as the unsigned number it stands for.
        if (def.FKind == TFieldKind::Int && def.FMin >= 0 && def.FMax > INT32_MAX && value.toLongLong() < 0)
            text = QString::number(static_cast<quint32>(value.toLongLong()));
        // An amount's text comes from the driver's AmountToStr and replaces the plain text.
        if (def.FKind == TFieldKind::Amount)
            text = Driver()->AmountToStr(value.toLongLong());
        static_cast<QLineEdit *>(Control)->setText(text);
        return;
    }
    case TFieldKind::Hex:
        static_cast<QLineEdit *>(Control)->setText(StrToHex(StringToBytes(value.toString())));
        return;
    case TFieldKind::Memo:
    case TFieldKind::OutputMemo:
        static_cast<QPlainTextEdit *>(Control)->setPlainText(value.toString());
        return;
    case TFieldKind::Spin:
        static_cast<QSpinBox *>(Control)->setValue(value.toInt());
        return;
    case TFieldKind::List:
        // A code that no item carries leaves the list with nothing selected.
        SelectItemByCode(static_cast<QComboBox *>(Control), value.toLongLong());
        return;
    case TFieldKind::Check:
    case TFieldKind::Radio:
        static_cast<QAbstractButton *>(Control)->setChecked(value.toBool());
        return;
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        // Date, time and date-time fields all take the value as a serial date.
        static_cast<QDateTimeEdit *>(Control)->setDateTime(DelphiDateToDateTime(value.toDouble()));
        return;
    }
}

void WriteFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields)
{
    // Fields are written in the order given; an error in one stops the loop, and the earlier
    // fields stay set on the driver.
    for (const TFieldRef &ref : Fields) {
        QWidget *control = FindField(Page, ref);
        const TProp property = PropertyOf(control);
        QVariant value = FieldValue(control);
        if (!value.isValid())
            continue; // a list with nothing selected
        const TFieldDef &def = DefinitionOf(control);
        // Integral values go through FToDriver and then take the property's width; other kinds are
        // passed on as FieldValue made them.
        if (IsIntegral(def.FKind)) {
            qint64 number = value.toLongLong();
            if (def.FToDriver)
                number = def.FToDriver(number);
            value = IntForProperty(number, property);
        }
        Driver.setValue(property, value);
    }
}

void ReadFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields)
{
    for (const TFieldRef &ref : Fields) {
        QWidget *control = FindField(Page, ref);
        // Each referenced field shows the current value of its property.
        ShowFieldValue(control, Driver.value(PropertyOf(control)));
    }
}

void SetFieldItems(QComboBox *List, const TItems &Items)
{
    List->clear();
    // The code is stored as the item's data, which FieldValue and SelectItemByCode rely on.
    for (const TItem &item : Items)
        List->addItem(item.Caption(), item.Code);
    // A filled list starts on its first item; an empty one has nothing selected.
    if (List->count() > 0)
        List->setCurrentIndex(0);
}

void SelectItemByCode(QComboBox *List, qint64 Code)
{
    const int index = List->findData(Code);
    List->setCurrentIndex(index);
}

// --- Buttons ------------------------------------------------------------------------------

QPushButton *MakeButton(QWidget *Page, const TButtonDef &Def)
{
    auto *button = new QPushButton(Caption(Def.FCaption), Page);
    button->setObjectName(QString::fromLatin1(Def.FName));
    if (Def.FHint)
        button->setToolTip(GetRes(Def.FHint));
    return button;
}

void RunButtonAction(TPage &Page, const TButtonDef &Def, const TShowProc &Show)
{
    // A button with a confirmation title asks first, and Cancel ends the click there.
    if (Def.FConfirmTitle && !AskOkCancel(&Page, GetRes(Def.FConfirmTitle), GetRes(Def.FConfirmText)))
        return;
    // A save-report button only saves the report area to a file, showing any error, and calls
    // nothing on the driver.
    if (Def.FSavesReport) {
        RunGuarded([&Page] { SaveReport(&Page); });
        return;
    }
    TReportBinding *area = ReportBindingOf(&Page);
    Page.RunOperation([&] {
        // The report is cleared before anything is sent, unless FKeepOutput is set.
        if (area && !Def.FKeepOutput)
            area->Memo->clear();
        TDriver &driver = *Driver();
        WriteFields(&Page, driver, Def.FWrites);
        if (Def.FMethod) {
            const int code = driver.call(*Def.FMethod);
            // A nonzero result with Check calls Abort; with IfZero the reads and the show step are
            // skipped.
            if (code != 0 && Def.FResult == TResultUse::Check)
                Abort();
            if (code != 0 && Def.FResult == TResultUse::IfZero)
                return;
        }
        ReadFields(&Page, driver, Def.FReads);
        if (!Show)
            return;
        // A page without a report area gets a null report.
        if (!area) {
            Show(nullptr, driver);
            return;
        }
        TReportLines report(MemoSink(area->Memo), area->Options.Layout);
        Show(&report, driver);
    });
    // Moving the caret to the start brings the first lines into view.
    if (area && area->Options.CaretToStart)
        area->Memo->moveCursor(QTextCursor::Start);
}

// --- Report area --------------------------------------------------------------------------

QPlainTextEdit *MakeReportArea(QWidget *Page, const TReportOptions &Options)
{
    auto *memo = new QPlainTextEdit(Page);
    memo->setObjectName(QString::fromLatin1(Options.Name));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width system font keeps the columns of a report lined up.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new TReportBinding(Page, memo, Options);
    return memo;
}

QPlainTextEdit *FindReportArea(const QWidget *Page)
{
    const TReportBinding *area = ReportBindingOf(Page);
    return area ? area->Memo : nullptr;
}

TReportLines::TSink MemoSink(QPlainTextEdit *Memo)
{
    // Each line is a paragraph of its own, an empty first line included (which appending to an
    // empty document would drop).
    auto written = std::make_shared<bool>(false);
    return [Memo, written](const QString &Line) {
        QTextCursor cursor(Memo->document());
        cursor.movePosition(QTextCursor::End);
        // On an empty memo, a first empty line leaves the document empty. The flag then makes the
        // next line X start a second block, giving an empty line followed by X; without the flag,
        // X would join the first block.
        if (*written || !Memo->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(Line);
        *written = true;
    };
}

QStringList MemoLines(const QPlainTextEdit *Memo)
{
    QStringList lines;
    const QTextDocument *document = Memo->document();
    // An empty document with its single empty block gives no lines rather than one empty line.
    if (document->isEmpty() && document->blockCount() <= 1)
        return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void RunReport(TPage &Page, const std::function<void(TReportLines &Report, TDriver &Driver)> &Action, bool Clear)
{
    TReportBinding *area = ReportBindingOf(&Page);
    // RunReport needs a report area and raises logic_error without one.
    if (!area)
        throw std::logic_error("the page has no report area");
    Page.RunOperation([&] {
        // With Clear set, the area is emptied before the action writes.
        if (Clear)
            area->Memo->clear();
        TReportLines report(MemoSink(area->Memo), area->Options.Layout);
        Action(report, *Driver());
    });
    if (area->Options.CaretToStart)
        area->Memo->moveCursor(QTextCursor::Start);
}

void SaveReport(QWidget *Page)
{
    const QPlainTextEdit *memo = FindReportArea(Page);
    if (!memo)
        throw std::logic_error("the page has no report area");
    // Two filter entries joined by ";;", text files and all files, with txt as the default suffix.
    const QString fileName = AskSaveFileName(
        Page, GetRes(N_("Текстовые файлы (*.txt)")) + QStringLiteral(";;") + GetRes(N_("Все файлы (*.*)")), QStringLiteral("txt"));
    // An empty name means the user cancelled and nothing is written; write errors arrive as
    // EFileError from SaveReportLines.
    if (!fileName.isEmpty())
        SaveReportLines(fileName, MemoLines(memo));
}

// --- Layout -------------------------------------------------------------------------------

namespace {

QBoxLayout *Box(QBoxLayout *Layout, std::initializer_list<TPart> Parts)
{
    // A part with a widget adds the widget, one with a layout adds the layout, and one with
    // neither adds stretch with its factor.
    for (const TPart &part : Parts) {
        if (part.Widget)
            Layout->addWidget(part.Widget, part.Stretch);
        else if (part.Layout)
            Layout->addLayout(part.Layout, part.Stretch);
        else
            Layout->addStretch(part.Stretch);
    }
    return Layout;
}

} // namespace

TPart Stretch(int Factor) { return TPart(static_cast<QWidget *>(nullptr), Factor); }

QLayout *Row(std::initializer_list<TPart> Parts) { return Box(new QHBoxLayout, Parts); }

QLayout *Column(std::initializer_list<TPart> Parts) { return Box(new QVBoxLayout, Parts); }

QWidget *Group(const char *Caption, QLayout *Content, const char *Name)
{
    // The caption goes through Caption, so a null caption gives an untitled box.
    auto *box = new QGroupBox(::Caption(Caption));
    if (Name)
        box->setObjectName(QString::fromLatin1(Name));
    box->setLayout(Content);
    return box;
}

QWidget *Note(const char *Text)
{
    auto *label = new QLabel(Caption(Text));
    label->setWordWrap(true);
    return label;
}

void SetPageLayout(QWidget *Page, QLayout *Layout) { Page->setLayout(Layout); }

QLayout *FieldGridOf(std::span<const TFieldWidgets> Fields)
{
    auto *grid = new QGridLayout;
    for (const TFieldWidgets &field : Fields) {
        const int row = grid->rowCount();
        // Labelled fields put the label in column 0 and the row in column 1; unlabelled fields
        // span both columns.
        if (field.Label) {
            // A memo's label is aligned to the top so that it sits beside the memo's first line.
            const bool tall = qobject_cast<QPlainTextEdit *>(field.Control) != nullptr;
            grid->addWidget(field.Label, row, 0, tall ? Qt::AlignTop : Qt::Alignment());
            grid->addWidget(field.Row, row, 1);
        } else {
            grid->addWidget(field.Row, row, 0, 1, 2);
        }
    }
    return grid;
}

QLayout *FieldGridOf(std::span<const TFieldWidgets> Fields, std::span<QWidget *const> Beside)
{
    auto *grid = static_cast<QGridLayout *>(FieldGridOf(Fields));
    // Starts again at the first field's row, so Beside[i] lands in column 2 beside field i; a null
    // entry or a shorter list leaves that cell empty.
    int row = grid->rowCount() - int(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i, ++row)
        if (i < Beside.size() && Beside[i])
            grid->addWidget(Beside[i], row, 2);
    return grid;
}

QLayout *FieldRowOf(std::span<const TFieldWidgets> Fields)
{
    auto *line = new QHBoxLayout;
    for (const TFieldWidgets &field : Fields) {
        if (field.Label)
            line->addWidget(field.Label);
        line->addWidget(field.Row);
    }
    // The trailing stretch keeps the fields at their natural widths on the left.
    line->addStretch(1);
    return line;
}

QLayout *ButtonColumnOf(const std::vector<QPushButton *> &Buttons)
{
    auto *column = new QVBoxLayout;
    for (QPushButton *button : Buttons)
        column->addWidget(button);
    // The trailing stretch keeps the buttons together at the top.
    column->addStretch(1);
    return column;
}

QLayout *ButtonRowOf(const std::vector<QPushButton *> &Buttons)
{
    auto *line = new QHBoxLayout;
    for (QPushButton *button : Buttons)
        line->addWidget(button);
    // The trailing stretch keeps the buttons together on the left.
    line->addStretch(1);
    return line;
}

QLayout *ButtonGridOf(const std::vector<QPushButton *> &Buttons, int Columns)
{
    auto *grid = new QGridLayout;
    // Buttons fill the rows left to right: with 3 columns the fifth button (index 4) goes to row
    // 1, column 1.
    for (int i = 0; i < int(Buttons.size()); ++i)
        grid->addWidget(Buttons[size_t(i)], i / Columns, i % Columns);
    // An empty stretching row below takes the spare height, keeping the buttons at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return grid;
}

#include "untPageKit.moc"
