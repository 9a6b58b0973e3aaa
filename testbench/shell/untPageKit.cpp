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

constexpr int kComPortCount = 256;
constexpr int kBaudRateCount = 10;
constexpr qint64 kUInt32Max = 0xFFFFFFFFLL;

// The field's description, kept with its control.
class TFieldBinding : public QObject {
    Q_OBJECT
public:
    TFieldBinding(QWidget *Control, TFieldSpec Spec) : QObject(Control), Spec(std::move(Spec)) {}
    const TFieldSpec Spec;
};

// The page's report area and how it is written.
class TReportBinding : public QObject {
    Q_OBJECT
public:
    TReportBinding(QWidget *Page, QPlainTextEdit *Memo, const TReportOptions &Options)
        : QObject(Page), Memo(Memo), Options(Options)
    {
    }
    QPlainTextEdit *const Memo;
    const TReportOptions Options;
};

const TFieldBinding *BindingOf(const QWidget *Control)
{
    return Control ? Control->findChild<TFieldBinding *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

const TFieldSpec &SpecOf(const QWidget *Control)
{
    const TFieldBinding *binding = BindingOf(Control);
    if (!binding)
        throw std::logic_error("the control is not a field of the page toolkit");
    return binding->Spec;
}

TReportBinding *ReportBindingOf(const QWidget *Page)
{
    return Page->findChild<TReportBinding *>(QString(), Qt::FindDirectChildrenOnly);
}

QString Caption(const char *Text) { return Text && *Text ? GetRes(Text) : QString(); }

// The error of a field: the reason, then the field's name on a line of its own.
[[noreturn]] void RaiseFieldError(const QWidget *Control, const QString &Reason)
{
    if (SpecOf(Control).FConversionErrorOnly)
        throw EConvertError(Reason);
    throw EConvertError(Reason + QStringLiteral("\r\n") + GetRes(N_("Поле \"%1\"")).arg(FieldErrorName(Control)));
}

bool IsWidthRange(qint64 Min, qint64 Max)
{
    return (Min == INT32_MIN && Max == INT32_MAX) || (Min == 0 && Max == kUInt32Max) || (Min == INT64_MIN && Max == INT64_MAX);
}

qint64 IntFieldValue(const QWidget *Control, const QString &Text, const TFieldSpec &Spec)
{
    qint64 value = 0;
    if (!TryStrToInt64Strict(Text, &value))
        RaiseFieldError(Control, CommonText(CommonTexts::InvalidInteger).arg(Text));
    if (value < Spec.FMin || value > Spec.FMax) {
        // Beyond the width of the field's number the conversion itself fails, as it always did;
        // inside it, the field's own range is named.
        if (IsWidthRange(Spec.FMin, Spec.FMax))
            RaiseFieldError(Control, CommonText(CommonTexts::InvalidInteger).arg(Text));
        RaiseFieldError(Control, GetRes(N_("Значение %1 вне допустимого диапазона %2..%3"))
                                     .arg(Text)
                                     .arg(Spec.FMin)
                                     .arg(Spec.FMax));
    }
    return value;
}

QString FieldText(const QWidget *Control)
{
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
    if (zelmar::propInfo(Property).type == zelmar::PropType::Int)
        return QVariant(static_cast<qint32>(static_cast<quint32>(Value)));
    return QVariant(Value);
}

bool IsIntegral(TFieldKind Kind) { return Kind == TFieldKind::Int || Kind == TFieldKind::Spin || Kind == TFieldKind::List; }

QWidget *MakeControl(QWidget *Page, const TFieldSpec &Spec)
{
    switch (Spec.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Int:
    case TFieldKind::Amount:
    case TFieldKind::Float:
    case TFieldKind::Hex:
    case TFieldKind::Output: {
        auto *edit = new QLineEdit(Page);
        edit->setText(Spec.FDefault.toString());
        edit->setReadOnly(Spec.FKind == TFieldKind::Output);
        if (Spec.FMaxLength > 0)
            edit->setMaxLength(Spec.FMaxLength);
        const char *keys = Spec.FKeys;
        if (!keys && Spec.FKind == TFieldKind::Hex)
            keys = "[0-9A-Fa-f ]*";
        if (keys)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(keys)), edit));
        return edit;
    }
    case TFieldKind::Spin: {
        auto *spin = new QSpinBox(Page);
        spin->setRange(static_cast<int>(std::max<qint64>(Spec.FMin, INT_MIN)), static_cast<int>(std::min<qint64>(Spec.FMax, INT_MAX)));
        spin->setValue(Spec.FDefault.toInt());
        return spin;
    }
    case TFieldKind::List: {
        auto *list = new QComboBox(Page);
        SetFieldItems(list, Spec.FItems);
        const int index = Spec.FDefault.toInt();
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        return list;
    }
    case TFieldKind::Check: {
        auto *box = new QCheckBox(Caption(Spec.FCaption), Page);
        box->setChecked(Spec.FDefault.toBool());
        return box;
    }
    case TFieldKind::Radio: {
        auto *radio = new QRadioButton(Caption(Spec.FCaption), Page);
        radio->setChecked(Spec.FDefault.toBool());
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
        memo->setPlainText(Spec.FDefault.toString());
        memo->setReadOnly(Spec.FKind == TFieldKind::OutputMemo);
        return memo;
    }
    }
    throw std::logic_error("unknown field kind");
}

bool HasLabel(const TFieldSpec &Spec)
{
    return Spec.FKind != TFieldKind::Check && Spec.FKind != TFieldKind::Radio && Spec.FCaption && *Spec.FCaption;
}

QWidget *FindField(QWidget *Page, const TFieldRef &Ref)
{
    if (Ref.Control)
        return Ref.Control;
    QWidget *found = nullptr;
    for (TFieldBinding *binding : Page->findChildren<TFieldBinding *>()) {
        auto *control = qobject_cast<QWidget *>(binding->parent());
        const bool match = Ref.Name ? control->objectName() == QLatin1String(Ref.Name)
                                    : binding->Spec.FProperty == Ref.Property;
        if (!match)
            continue;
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
    const TFieldSpec &spec = SpecOf(Control);
    if (!spec.FProperty)
        throw std::logic_error(std::string("the field ") + spec.FName + " feeds no property");
    return *spec.FProperty;
}

} // namespace

// --- Items --------------------------------------------------------------------------------

TItem TItem::Fixed(const QString &Text, qint64 Code)
{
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

TFieldWidgets MakeField(QWidget *Page, const TFieldSpec &Spec)
{
    TFieldWidgets made;
    made.Control = MakeControl(Page, Spec);
    made.Control->setObjectName(QString::fromLatin1(Spec.FName));
    new TFieldBinding(made.Control, Spec);
    if (Spec.FHint)
        made.Control->setToolTip(GetRes(Spec.FHint));
    if (Spec.FNotSaved)
        SetTag(made.Control, kTagNoSave);
    made.Row = made.Control;
    if (Spec.FSideName) {
        // The row is an unnamed container: it adds an empty part to the field's saved name.
        auto *row = new QWidget(Page);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        made.Control->setParent(row);
        made.Side = new QPushButton(Caption(Spec.FSideCaption), row);
        made.Side->setObjectName(QString::fromLatin1(Spec.FSideName));
        line->addWidget(made.Control, 1);
        line->addWidget(made.Side);
        made.Row = row;
    }
    if (HasLabel(Spec)) {
        made.Label = new QLabel(Caption(Spec.FCaption), Page);
        made.Label->setBuddy(made.Control);
    }
    return made;
}

QString FieldErrorName(const QWidget *Control)
{
    const TFieldSpec &spec = SpecOf(Control);
    if (spec.FErrorName)
        return QString::fromUtf8(spec.FErrorName);
    if (spec.FKind == TFieldKind::Amount && spec.FProperty)
        return QString::fromLatin1(zelmar::propInfo(*spec.FProperty).name);
    QString caption = Caption(spec.FCaption).trimmed();
    if (caption.endsWith(u':'))
        caption.chop(1);
    if (!caption.isEmpty())
        return caption;
    return QString::fromLatin1(spec.FName);
}

QVariant FieldValue(QWidget *Control)
{
    const TFieldSpec &spec = SpecOf(Control);
    const QString text = FieldText(Control);
    if (spec.FLengthCheckName)
        CheckIntStr(text, GetRes(spec.FLengthCheckName));
    switch (spec.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Output:
    case TFieldKind::OutputMemo:
        return text;
    case TFieldKind::Memo:
        return spec.FCrLf ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
    case TFieldKind::Int:
        return IntFieldValue(Control, text, spec);
    case TFieldKind::Spin:
        return qint64(static_cast<QSpinBox *>(Control)->value());
    case TFieldKind::Amount:
        return GetSumm(text, FieldErrorName(Control));
    case TFieldKind::Float: {
        double value = 0;
        if (!TryStrToFloatStrict(text, &value))
            RaiseFieldError(Control, CommonText(CommonTexts::InvalidFloat).arg(text));
        return value;
    }
    case TFieldKind::Hex:
        return BytesToString(HexToBytes(text));
    case TFieldKind::List: {
        auto *list = static_cast<QComboBox *>(Control);
        return list->currentIndex() < 0 ? QVariant() : QVariant(list->currentData().toLongLong());
    }
    case TFieldKind::Check:
    case TFieldKind::Radio:
        return static_cast<QAbstractButton *>(Control)->isChecked();
    case TFieldKind::Date:
        return DateTimeToDelphiDate(QDateTime(static_cast<QDateTimeEdit *>(Control)->date(), QTime(0, 0)));
    case TFieldKind::Time:
        return DateTimeToDelphiDate(QDateTime(DelphiDateToDateTime(0).date(), static_cast<QDateTimeEdit *>(Control)->time()));
    case TFieldKind::DateTime:
        return DateTimeToDelphiDate(static_cast<QDateTimeEdit *>(Control)->dateTime());
    }
    throw std::logic_error("unknown field kind");
}

void ShowFieldValue(QWidget *Control, const QVariant &Value)
{
    const TFieldSpec &spec = SpecOf(Control);
    QVariant value = Value;
    if (spec.FFromDriver)
        value = spec.FFromDriver(value.toLongLong());
    switch (spec.FKind) {
    case TFieldKind::Text:
    case TFieldKind::Output:
    case TFieldKind::Amount:
    case TFieldKind::Float:
    case TFieldKind::Int: {
        QString text = value.toString();
        // A 32-bit pattern kept signed by the driver shows as the unsigned number it stands for.
        if (spec.FKind == TFieldKind::Int && spec.FMin >= 0 && spec.FMax > INT32_MAX && value.toLongLong() < 0)
            text = QString::number(static_cast<quint32>(value.toLongLong()));
        if (spec.FKind == TFieldKind::Amount)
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
        SelectItemByCode(static_cast<QComboBox *>(Control), value.toLongLong());
        return;
    case TFieldKind::Check:
    case TFieldKind::Radio:
        static_cast<QAbstractButton *>(Control)->setChecked(value.toBool());
        return;
    case TFieldKind::Date:
    case TFieldKind::Time:
    case TFieldKind::DateTime:
        static_cast<QDateTimeEdit *>(Control)->setDateTime(DelphiDateToDateTime(value.toDouble()));
        return;
    }
}

void WriteFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields)
{
    for (const TFieldRef &ref : Fields) {
        QWidget *control = FindField(Page, ref);
        const TProp property = PropertyOf(control);
        QVariant value = FieldValue(control);
        if (!value.isValid())
            continue; // a list with nothing selected
        const TFieldSpec &spec = SpecOf(control);
        if (IsIntegral(spec.FKind)) {
            qint64 number = value.toLongLong();
            if (spec.FToDriver)
                number = spec.FToDriver(number);
            value = IntForProperty(number, property);
        }
        Driver.setValue(property, value);
    }
}

void ReadFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields)
{
    for (const TFieldRef &ref : Fields) {
        QWidget *control = FindField(Page, ref);
        ShowFieldValue(control, Driver.value(PropertyOf(control)));
    }
}

void SetFieldItems(QComboBox *List, const TItems &Items)
{
    List->clear();
    for (const TItem &item : Items)
        List->addItem(item.Caption(), item.Code);
    if (List->count() > 0)
        List->setCurrentIndex(0);
}

void SelectItemByCode(QComboBox *List, qint64 Code)
{
    const int index = List->findData(Code);
    List->setCurrentIndex(index);
}

// --- Buttons ------------------------------------------------------------------------------

QPushButton *MakeButton(QWidget *Page, const TButtonSpec &Spec)
{
    auto *button = new QPushButton(Caption(Spec.FCaption), Page);
    button->setObjectName(QString::fromLatin1(Spec.FName));
    if (Spec.FHint)
        button->setToolTip(GetRes(Spec.FHint));
    return button;
}

void RunButtonAction(TPage &Page, const TButtonSpec &Spec, const TShowProc &Show)
{
    if (Spec.FConfirmTitle && !AskOkCancel(&Page, GetRes(Spec.FConfirmTitle), GetRes(Spec.FConfirmText)))
        return;
    if (Spec.FSavesReport) {
        RunGuarded([&Page] { SaveReport(&Page); });
        return;
    }
    TReportBinding *area = ReportBindingOf(&Page);
    Page.RunOperation([&] {
        if (area && !Spec.FKeepOutput)
            area->Memo->clear();
        TDriver &driver = *Driver();
        WriteFields(&Page, driver, Spec.FWrites);
        if (Spec.FMethod) {
            const int code = driver.call(*Spec.FMethod);
            if (code != 0 && Spec.FResult == TResultUse::Check)
                Abort();
            if (code != 0 && Spec.FResult == TResultUse::IfZero)
                return;
        }
        ReadFields(&Page, driver, Spec.FReads);
        if (!Show)
            return;
        if (!area) {
            Show(nullptr, driver);
            return;
        }
        TReportLines report(MemoSink(area->Memo), area->Options.Layout);
        Show(&report, driver);
    });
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
    if (document->isEmpty() && document->blockCount() <= 1)
        return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

void RunReport(TPage &Page, const std::function<void(TReportLines &Report, TDriver &Driver)> &Action, bool Clear)
{
    TReportBinding *area = ReportBindingOf(&Page);
    if (!area)
        throw std::logic_error("the page has no report area");
    Page.RunOperation([&] {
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
    const QString fileName = AskSaveFileName(
        Page, GetRes(N_("Текстовые файлы (*.txt)")) + QStringLiteral(";;") + GetRes(N_("Все файлы (*.*)")), QStringLiteral("txt"));
    if (!fileName.isEmpty())
        SaveReportLines(fileName, MemoLines(memo));
}

// --- Layout -------------------------------------------------------------------------------

namespace {

QBoxLayout *Box(QBoxLayout *Layout, std::initializer_list<TPart> Parts)
{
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
        if (field.Label) {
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
    line->addStretch(1);
    return line;
}

QLayout *ButtonColumnOf(const std::vector<QPushButton *> &Buttons)
{
    auto *column = new QVBoxLayout;
    for (QPushButton *button : Buttons)
        column->addWidget(button);
    column->addStretch(1);
    return column;
}

QLayout *ButtonRowOf(const std::vector<QPushButton *> &Buttons)
{
    auto *line = new QHBoxLayout;
    for (QPushButton *button : Buttons)
        line->addWidget(button);
    line->addStretch(1);
    return line;
}

QLayout *ButtonGridOf(const std::vector<QPushButton *> &Buttons, int Columns)
{
    auto *grid = new QGridLayout;
    for (int i = 0; i < int(Buttons.size()); ++i)
        grid->addWidget(Buttons[size_t(i)], i / Columns, i % Columns);
    grid->setRowStretch(grid->rowCount(), 1);
    return grid;
}

#include "untPageKit.moc"
