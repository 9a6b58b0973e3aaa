#pragma once
// The page toolkit: a page states its fields, buttons and output area as tables, and the toolkit
// makes the widgets, names them (a control's saved value is "fmMain." + the path of object names
// down to it, so the names in the tables are the names in the user's stored settings), lays
// them out, and moves values between the fields and the driver's properties.
//
// A page written with it reads like its description:
//
//     using F = TField<TfmExample>;
//     using B = TButton<TfmExample>;
//     using P = TProp;
//
//     const F kFields[] = {
//         F::Int(&TfmExample::edtDocumentNumber, "edtDocumentNumber", N_("№ документа:"), "0").Feeds(P::DocumentNumber),
//         F::Amount(&TfmExample::edtSumm1, "edtSumm1", N_("Сумма:"), "0").Feeds(P::Summ1),
//         F::List(&TfmExample::cbTax1, "cbTax1", N_("Налог:"), IndexItems({N_("нет"), N_("1 группа")})).Feeds(P::Tax1),
//         F::Check(&TfmExample::chkCut, "chkCut", N_("Отрезать")).Feeds(P::CutType),
//     };
//     const B kButtons[] = {
//         // writes, in order | method (its result ends the action when not 0) | what it shows
//         B("btnFind", N_("Найти документ")).Writes({P::DocumentNumber}).Calls(TMethod::FNFindDocument)
//             .Shows(&TfmExample::ShowDocument),
//         B("btnCash", N_("Внесение")).Writes({P::Summ1}).Calls(TMethod::CashIncome, TResultUse::Ignore),
//         B("btnSave", N_("Сохранить...")).SavesReport(),
//         B("btnSpecial", N_("Особое")).Into(&TfmExample::btnSpecial).Click(&TfmExample::btnSpecialClick),
//     };
//
//     TfmExample::TfmExample(QWidget *Parent) : TPage(Parent)
//     {
//         setWindowTitle(GetRes("Пример"));
//         SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {ReportArea(this, &TfmExample::Memo), 1}}), 1},
//                                  ButtonColumn(this, kButtons)}));
//     }
//
//     void TfmExample::ShowDocument(TReportLines &r, TDriver &d) { r.AddLine(GetRes("Тип"), QString::number(d.DocumentType())); }
//
// The tables name members of the page class, so its widget members and Show functions are
// public; the page's unit includes the Qt headers of the widgets it lays out. Layouts nest Row,
// Column, Group (a group box), Note (a line of text) and Stretch; a {part, stretch} pair gives a
// part its share of the room. A page that runs a worker uses TPageWorker (untPageWorker.h); the
// file and question dialogs that tests replace are in untPageDialogs.h.
//
// A button with Calls runs in the operation frame: the buttons go off and the report area is
// cleared (unless KeepsOutput), the fields of Writes are written in their order, the method is
// called, the fields of Reads are filled, Shows adds the output, the buttons come back. A handler
// of its own (Click) uses the same pieces: RunOperation or RunReport, WriteFields, ReadFields.
//
// Field kinds and how each is read for the driver:
//   Text, Memo         the text (Memo with CrLf: its lines joined by CR LF)
//   Int                a whole number, strictly parsed and range-checked (int32 unless Range says
//                      otherwise); junk, overflow and values out of range are refused, never
//                      wrapped, and the error names the field
//   Spin               a spin box's number
//   Amount             GetSumm: "," or "." as separator, blanks ignored, rounded to 0.01; the
//                      error names the property ("Summ1") unless ErrorName says otherwise
//   Float              a finite decimal number, "." or ","
//   Hex                bytes typed as hexadecimal pairs; the property gets one character per byte
//   List               the selected item's code; nothing is written while no item is selected
//   Check, Radio       the box's state
//   Date, Time, DateTime  the driver's date-time (days since 1899-12-30)
//   Output, OutputMemo read-only: filled from the driver (Reads), never saved
// A stored list index outside the list restores the first item; a driver value that no item
// has selects none.

#include "common/ReportLines.h"
#include "driver/catalogue/Catalogue.h"
#include "testbench/shell/untPages.h"

#include <QPushButton>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class TDriver;

using TProp = zelmar::PropId;
using TMethod = zelmar::MethodId;

// --- Fields -------------------------------------------------------------------------------

enum class TFieldKind { Text, Int, Spin, Amount, Float, Hex, List, Check, Radio, Date, Time, DateTime, Memo, Output, OutputMemo };

// One item of a list and the code it stands for.
struct TItem {
    // A text of the catalogue, translated when the list is made.
    TItem(const char *Text, qint64 Code) : Source(Text), Code(Code) {}
    // A text shown as it is ("COM1", "RS-232").
    static TItem Fixed(const QString &Text, qint64 Code);
    QString Caption() const;

    const char *Source = nullptr;
    QString FixedText;
    qint64 Code = 0;
};
using TItems = std::vector<TItem>;

// Items whose codes are their positions, from FirstCode on.
TItems IndexItems(std::initializer_list<const char *> Texts, qint64 FirstCode = 0);
// The same with texts shown as they are.
TItems FixedIndexItems(std::initializer_list<const char *> Texts, qint64 FirstCode = 0);
// "COM1" ... "COM256"; the code is the port number.
TItems ComPortItems();
// "2400" ... "921600"; the code is the driver's baud-rate index.
TItems BaudRateItems();

using TIntMap = std::function<qint64(qint64)>;

// The widgets made for one field.
struct TFieldWidgets {
    QWidget *Control = nullptr;
    QWidget *Row = nullptr;        // the control, or the control with its side button
    QLabel *Label = nullptr;       // none for check boxes, radio buttons and fields without a caption
    QPushButton *Side = nullptr;
};

// What a field is, apart from the page member that receives its control.
class TFieldDef {
public:
    TFieldDef(TFieldKind Kind, const char *Name, const char *Caption) : FKind(Kind), FName(Name), FCaption(Caption) {}

    TFieldKind FKind;
    const char *FName;        // object name: the last part of the saved name
    const char *FCaption;     // the label's (or check box's) text, from the catalogue
    QVariant FDefault;        // text, number, item index or state
    std::optional<TProp> FProperty;
    qint64 FMin = INT32_MIN;
    qint64 FMax = INT32_MAX;
    int FMaxLength = 0;
    const char *FKeys = nullptr;     // the whole text must match this pattern while typing
    const char *FHint = nullptr;
    bool FNotSaved = false;
    const char *FErrorName = nullptr;
    bool FConversionErrorOnly = false;
    const char *FLengthCheckName = nullptr;
    bool FCrLf = false;
    TItems FItems;
    TIntMap FToDriver;
    TIntMap FFromDriver;
    const char *FSideName = nullptr;
    const char *FSideCaption = nullptr;
};

// A field of page class P.
template <class P> class TField : public TFieldDef {
public:
    static TField Text(QLineEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "")
    {
        return TField(TFieldKind::Text, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField Int(QLineEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "0")
    {
        return TField(TFieldKind::Int, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField Spin(QSpinBox *P::*Member, const char *Name, const char *Caption, int Default = 0)
    {
        TField f(TFieldKind::Spin, Member, Name, Caption, Default);
        f.FMin = 0;
        return f;
    }
    static TField Amount(QLineEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "0")
    {
        return TField(TFieldKind::Amount, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField Float(QLineEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "0")
    {
        return TField(TFieldKind::Float, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField Hex(QLineEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "")
    {
        return TField(TFieldKind::Hex, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField List(QComboBox *P::*Member, const char *Name, const char *Caption, TItems Items = {}, int DefaultIndex = 0)
    {
        TField f(TFieldKind::List, Member, Name, Caption, DefaultIndex);
        f.FItems = std::move(Items);
        return f;
    }
    static TField Check(QCheckBox *P::*Member, const char *Name, const char *Caption, bool Default = false)
    {
        return TField(TFieldKind::Check, Member, Name, Caption, Default);
    }
    static TField Radio(QRadioButton *P::*Member, const char *Name, const char *Caption, bool Default = false)
    {
        return TField(TFieldKind::Radio, Member, Name, Caption, Default);
    }
    // Date and time fields start on the moment the page is made.
    static TField Date(QDateEdit *P::*Member, const char *Name, const char *Caption)
    {
        return TField(TFieldKind::Date, Member, Name, Caption, QVariant());
    }
    static TField Time(QTimeEdit *P::*Member, const char *Name, const char *Caption)
    {
        return TField(TFieldKind::Time, Member, Name, Caption, QVariant());
    }
    static TField DateTime(QDateTimeEdit *P::*Member, const char *Name, const char *Caption)
    {
        return TField(TFieldKind::DateTime, Member, Name, Caption, QVariant());
    }
    static TField Memo(QPlainTextEdit *P::*Member, const char *Name, const char *Caption, const char *Default = "")
    {
        return TField(TFieldKind::Memo, Member, Name, Caption, QString::fromUtf8(Default));
    }
    static TField Output(QLineEdit *P::*Member, const char *Name, const char *Caption)
    {
        return TField(TFieldKind::Output, Member, Name, Caption, QString());
    }
    static TField OutputMemo(QPlainTextEdit *P::*Member, const char *Name, const char *Caption = nullptr)
    {
        return TField(TFieldKind::OutputMemo, Member, Name, Caption, QString());
    }

    // The driver property the field feeds (Writes) and shows (Reads).
    TField Feeds(TProp Property) const { return With([&](TField &f) { f.FProperty = Property; }); }
    // Whole numbers between the field and the property: ToDriver on the way in, FromDriver back.
    TField Converts(TIntMap ToDriver, TIntMap FromDriver) const
    {
        return With([&](TField &f) { f.FToDriver = std::move(ToDriver); f.FFromDriver = std::move(FromDriver); });
    }
    // The values an Int or Spin field takes. Int fields default to the 32-bit signed range; a
    // range of 0 .. 4294967295 makes an unsigned 32-bit field (a mask).
    TField Range(qint64 Min, qint64 Max) const { return With([&](TField &f) { f.FMin = Min; f.FMax = Max; }); }
    TField MaxLength(int Length) const { return With([&](TField &f) { f.FMaxLength = Length; }); }
    // The characters the field takes: its whole text must match Pattern while the user types.
    TField Keys(const char *Pattern) const { return With([&](TField &f) { f.FKeys = Pattern; }); }
    TField Hint(const char *Text) const { return With([&](TField &f) { f.FHint = Text; }); }
    // Left out of the saved settings (a secret, a state that must not come back).
    TField NotSaved() const { return With([&](TField &f) { f.FNotSaved = true; }); }
    // The name that error messages give the field.
    TField ErrorName(const char *Name) const { return With([&](TField &f) { f.FErrorName = Name; }); }
    // An Int field whose error is the plain conversion error, without the field's name.
    TField ConversionErrorOnly() const { return With([&](TField &f) { f.FConversionErrorOnly = true; }); }
    // The text is refused when longer than 1024 characters (CheckIntStr), under Name.
    TField LengthChecked(const char *Name) const { return With([&](TField &f) { f.FLengthCheckName = Name; }); }
    // A Memo whose lines reach the driver joined by CR LF.
    TField CrLf() const { return With([&](TField &f) { f.FCrLf = true; }); }
    // The page member that receives the field's label.
    TField Label(QLabel *P::*Member) const { return With([&](TField &f) { f.FLabelMember = Member; }); }
    // A small button beside the field ("..."), which runs Click.
    TField SideButton(QPushButton *P::*Member, const char *Name, const char *Caption, void (P::*Click)()) const
    {
        return With([&](TField &f) {
            f.FSideMember = Member;
            f.FSideName = Name;
            f.FSideCaption = Caption;
            f.FSideClick = Click;
        });
    }

    // Makes the control (and its label and side button) on Page and fills the page's members.
    struct TFieldWidgets Make(P *Page) const;

private:
    template <class W>
    TField(TFieldKind Kind, W *P::*Member, const char *Name, const char *Caption, QVariant Default)
        : TFieldDef(Kind, Name, Caption)
    {
        FDefault = std::move(Default);
        if (Member)
            FAssign = [Member](P &page, QWidget *control) { page.*Member = static_cast<W *>(control); };
    }
    template <class Fn> TField With(Fn Change) const
    {
        TField f = *this;
        Change(f);
        return f;
    }

    std::function<void(P &, QWidget *)> FAssign;
    QLabel *P::*FLabelMember = nullptr;
    QPushButton *P::*FSideMember = nullptr;
    void (P::*FSideClick)() = nullptr;
};

// The untyped core of making a field: the control named and filled with its default, bound to
// its description; the label; the side button.
TFieldWidgets MakeField(QWidget *Page, const TFieldDef &Def);

template <class P> TFieldWidgets TField<P>::Make(P *Page) const
{
    const TFieldWidgets made = MakeField(Page, *this);
    if (FAssign)
        FAssign(*Page, made.Control);
    if (FLabelMember && made.Label)
        Page->*FLabelMember = made.Label;
    if (made.Side) {
        if (FSideMember)
            Page->*FSideMember = made.Side;
        if (FSideClick)
            QObject::connect(made.Side, &QPushButton::clicked, Page, [Page, click = FSideClick] { (Page->*click)(); });
    }
    return made;
}

// A field an action writes or reads: by the property it feeds (when one field of the page feeds
// it), by its object name, or by its control.
struct TFieldRef {
    TFieldRef(TProp Property) : Property(Property) {}
    TFieldRef(const char *Name) : Name(Name) {}
    TFieldRef(QWidget *Control) : Control(Control) {}
    std::optional<TProp> Property;
    const char *Name = nullptr;
    QWidget *Control = nullptr;
};
using TFieldRefs = std::vector<TFieldRef>;

// Writes the fields into the driver, in order, each converted as its kind says. The first
// field that does not convert raises its error; the ones before it stay written.
void WriteFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields);
// Fills the fields from the driver's properties.
void ReadFields(QWidget *Page, TDriver &Driver, const TFieldRefs &Fields);
// A field's value as its kind reads it (QString, qint64, Currency as qint64, double, bool,
// bytes as 8-bit text, a date-time as double, a list item's code); raises as WriteFields does.
// An empty QVariant for a list with no selection.
QVariant FieldValue(QWidget *Control);
// Shows a value of the field's property in the field (as ReadFields does).
void ShowFieldValue(QWidget *Control, const QVariant &Value);
// Replaces a list field's items; the selection goes to the first item.
void SetFieldItems(QComboBox *List, const TItems &Items);
// Selects the item with Code, or none when no item has it.
void SelectItemByCode(QComboBox *List, qint64 Code);
// The name that errors give the field.
QString FieldErrorName(const QWidget *Control);

// --- Buttons ------------------------------------------------------------------------------

// What an action does with its method's result code.
enum class TResultUse {
    Check,  // a code other than 0 ends the action silently (the result panel shows it)
    IfZero, // a code other than 0 skips what the action would read and show
    Ignore, // the code only reaches the result panel
};

class TButtonDef {
public:
    TButtonDef(const char *Name, const char *Caption) : FName(Name), FCaption(Caption) {}

    const char *FName;
    const char *FCaption;
    const char *FHint = nullptr;
    TFieldRefs FWrites;
    std::optional<TMethod> FMethod;
    TResultUse FResult = TResultUse::Check;
    TFieldRefs FReads;
    bool FKeepOutput = false;
    bool FSavesReport = false;
    const char *FConfirmTitle = nullptr;
    const char *FConfirmText = nullptr;
};

using TShowProc = std::function<void(TReportLines *Report, TDriver &Driver)>;

// The action of a button with Calls (or with only Writes, Reads or Shows): see the header note.
void RunButtonAction(TPage &Page, const TButtonDef &Def, const TShowProc &Show);
QPushButton *MakeButton(QWidget *Page, const TButtonDef &Def);

// A button of page class P.
template <class P> class TButton : public TButtonDef {
public:
    TButton(const char *Name, const char *Caption) : TButtonDef(Name, Caption) {}

    // The page member that receives the button.
    TButton Into(QPushButton *P::*Member) const { return With([&](TButton &b) { b.FMember = Member; }); }
    TButton Hint(const char *Text) const { return With([&](TButton &b) { b.FHint = Text; }); }
    // The fields written before the call, in this order.
    TButton Writes(TFieldRefs Fields) const { return With([&](TButton &b) { b.FWrites = std::move(Fields); }); }
    TButton Calls(TMethod Method, TResultUse Result = TResultUse::Check) const
    {
        return With([&](TButton &b) {
            b.FMethod = Method;
            b.FResult = Result;
        });
    }
    // The fields filled from the driver after the call.
    TButton Reads(TFieldRefs Fields) const { return With([&](TButton &b) { b.FReads = std::move(Fields); }); }
    // The output, as report lines in the page's report area.
    TButton Shows(void (P::*Show)(TReportLines &, TDriver &)) const
    {
        return With([&](TButton &b) {
            b.FShow = [Show](P &page, TReportLines *report, TDriver &driver) {
                if (!report)
                    throw std::logic_error("the page has no report area");
                (page.*Show)(*report, driver);
            };
        });
    }
    // The output, into the page's own controls.
    TButton Shows(void (P::*Show)(TDriver &)) const
    {
        return With([&](TButton &b) { b.FShow = [Show](P &page, TReportLines *, TDriver &driver) { (page.*Show)(driver); }; });
    }
    // A handler of the page's own instead of the action.
    TButton Click(void (P::*Handler)()) const { return With([&](TButton &b) { b.FClick = Handler; }); }
    // Runs after the action, whatever its outcome.
    TButton Then(void (P::*After)()) const { return With([&](TButton &b) { b.FThen = After; }); }
    // Asks the page's own question first; an answer of false ends the button there.
    TButton AsksWith(bool (P::*Question)()) const { return With([&](TButton &b) { b.FQuestion = Question; }); }
    // The report area keeps what it shows.
    TButton KeepsOutput() const { return With([&](TButton &b) { b.FKeepOutput = true; }); }
    // Asks for a text file and writes the report area's lines to it.
    TButton SavesReport() const { return With([&](TButton &b) { b.FSavesReport = true; }); }
    // Asks OK or Cancel first; Cancel does nothing.
    TButton AsksFirst(const char *Title, const char *Text) const
    {
        return With([&](TButton &b) {
            b.FConfirmTitle = Title;
            b.FConfirmText = Text;
        });
    }

    // Makes the button on Page and fills the page's member.
    QPushButton *Make(P *Page) const
    {
        QPushButton *button = MakeButton(Page, *this);
        if (FMember)
            Page->*FMember = button;
        QObject::connect(button, &QPushButton::clicked, Page, [Page, self = *this] { self.Run(*Page); });
        return button;
    }
    void Run(P &Page) const
    {
        if (FQuestion) {
            bool go = false;
            RunGuarded([&] { go = (Page.*FQuestion)(); });
            if (!go)
                return;
        }
        if (FClick)
            (Page.*FClick)();
        else
            RunButtonAction(Page, *this, FShow ? TShowProc([&](TReportLines *r, TDriver &d) { FShow(Page, r, d); }) : TShowProc());
        if (FThen)
            RunGuarded([&] { (Page.*FThen)(); });
    }

private:
    template <class Fn> TButton With(Fn Change) const
    {
        TButton b = *this;
        Change(b);
        return b;
    }

    QPushButton *P::*FMember = nullptr;
    std::function<void(P &, TReportLines *, TDriver &)> FShow;
    void (P::*FClick)() = nullptr;
    void (P::*FThen)() = nullptr;
    bool (P::*FQuestion)() = nullptr;
};

// --- Report area --------------------------------------------------------------------------

struct TReportOptions {
    TReportLayout Layout = TReportLayout::FiscalStorage();
    bool CaretToStart = false; // after each action the view goes back to the first line
    const char *Name = "Memo";
};

// The page's read-only, fixed-pitch output area, where Shows writes its report lines.
QPlainTextEdit *MakeReportArea(QWidget *Page, const TReportOptions &Options = {});
template <class P> QPlainTextEdit *ReportArea(P *Page, QPlainTextEdit *P::*Member, const TReportOptions &Options = {})
{
    QPlainTextEdit *memo = MakeReportArea(Page, Options);
    if (Member)
        Page->*Member = memo;
    return memo;
}
// A sink for TReportLines that appends to the memo, one paragraph per line.
TReportLines::TSink MemoSink(QPlainTextEdit *Memo);
// The memo's lines.
QStringList MemoLines(const QPlainTextEdit *Memo);
// The page's report area, or none.
QPlainTextEdit *FindReportArea(const QWidget *Page);
// The frame of a report action: the buttons go off, the area is cleared (with Clear), Action
// writes report lines into it, the buttons come back.
void RunReport(TPage &Page, const std::function<void(TReportLines &Report, TDriver &Driver)> &Action, bool Clear = true);
// Asks for a text file and writes the report area's lines to it (code page 1251, CR LF).
void SaveReport(QWidget *Page);

// --- Layout -------------------------------------------------------------------------------

// A piece of a row or column: a widget, a nested layout or empty space, with its stretch.
struct TPart {
    TPart(QWidget *Widget, int Stretch = 0) : Widget(Widget), Stretch(Stretch) {}
    TPart(QLayout *Layout, int Stretch = 0) : Layout(Layout), Stretch(Stretch) {}
    QWidget *Widget = nullptr;
    QLayout *Layout = nullptr;
    int Stretch = 0;
};
// Empty space that takes what is left.
TPart Stretch(int Factor = 1);
QLayout *Row(std::initializer_list<TPart> Parts);
QLayout *Column(std::initializer_list<TPart> Parts);
// A group box around Content, with a caption from the catalogue; unnamed unless Name is given
// (an unnamed box adds an empty part to the saved names of its controls).
QWidget *Group(const char *Caption, QLayout *Content, const char *Name = nullptr);
// A line of explanation from the catalogue.
QWidget *Note(const char *Text);
void SetPageLayout(QWidget *Page, QLayout *Layout);

// Labels in the first column, fields in the second; check boxes and radio buttons span both.
QLayout *FieldGridOf(std::span<const TFieldWidgets> Fields);
// The same with a widget beside each field, in a third column (Beside[i] for Fields[i]; null or
// missing: none), such as the box that decides whether the field is sent.
QLayout *FieldGridOf(std::span<const TFieldWidgets> Fields, std::span<QWidget *const> Beside);
// Label and field pairs side by side, then space.
QLayout *FieldRowOf(std::span<const TFieldWidgets> Fields);

template <class P, std::size_t N> std::vector<TFieldWidgets> MakeFields(P *Page, const TField<P> (&Fields)[N])
{
    std::vector<TFieldWidgets> made;
    for (const TField<P> &f : Fields)
        made.push_back(f.Make(Page));
    return made;
}
template <class P, std::size_t N> QLayout *FieldGrid(P *Page, const TField<P> (&Fields)[N])
{
    const auto made = MakeFields(Page, Fields);
    return FieldGridOf(made);
}
template <class P, std::size_t N> QLayout *FieldRow(P *Page, const TField<P> (&Fields)[N])
{
    const auto made = MakeFields(Page, Fields);
    return FieldRowOf(made);
}

template <class P, std::size_t N> std::vector<QPushButton *> MakeButtons(P *Page, const TButton<P> (&Buttons)[N])
{
    std::vector<QPushButton *> made;
    for (const TButton<P> &b : Buttons)
        made.push_back(b.Make(Page));
    return made;
}
// Buttons one under another, then space.
QLayout *ButtonColumnOf(const std::vector<QPushButton *> &Buttons);
// Buttons side by side, then space.
QLayout *ButtonRowOf(const std::vector<QPushButton *> &Buttons);
// Buttons row by row in Columns columns, then space below.
QLayout *ButtonGridOf(const std::vector<QPushButton *> &Buttons, int Columns);

template <class P, std::size_t N> QLayout *ButtonColumn(P *Page, const TButton<P> (&Buttons)[N])
{
    return ButtonColumnOf(MakeButtons(Page, Buttons));
}
template <class P, std::size_t N> QLayout *ButtonRow(P *Page, const TButton<P> (&Buttons)[N])
{
    return ButtonRowOf(MakeButtons(Page, Buttons));
}
template <class P, std::size_t N> QLayout *ButtonGrid(P *Page, const TButton<P> (&Buttons)[N], int Columns)
{
    return ButtonGridOf(MakeButtons(Page, Buttons), Columns);
}
