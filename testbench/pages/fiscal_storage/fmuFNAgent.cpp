/*
 * Sends a receipt's agent and supplier tags in one of two modes chosen by the radio buttons: with
 * a position, or with the document. Each button runs one Send method inside RunOperation. The Send
 * methods read the check boxes and edits directly and call the driver. In position mode the agent
 * data and the supplier data are wrapped in STLV structures, while in document mode each tag is
 * sent alone. UpdateView runs on each radio click and page update. kTagFields, EditOf and UseOf
 * list the same ten fields in the same order, and shared indexes tie them together.
 */
#include "testbench/pages/fiscal_storage/fmuFNAgent.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using F = TField<TfmFNAgent>;
using B = TButton<TfmFNAgent>;

constexpr int kAgentSignPosition = 1222;
constexpr int kAgentSignDocument = 1057;
constexpr int kAgentData = 1223;
constexpr int kSupplierData = 1224;
constexpr int kSupplierPhone = 1171;
constexpr int kSupplierName = 1225;
constexpr int kSupplierINN = 1226;
// The tag type SendByte sets before sending an integer value.
constexpr int kByteType = 0;

const F kModeFields[] = {
    F::Radio(&TfmFNAgent::rbTagsPosition, "rbTagsPosition", N_("Передавать теги в составе позиции"), true),
    F::Radio(&TfmFNAgent::rbTagsDocument, "rbTagsDocument", N_("Передавать теги в составе документа")),
};

const F kSignFields[] = {
    F::Check(&TfmFNAgent::chkAgent0, "chkAgent0", N_("Банк. пл. агент")),
    F::Check(&TfmFNAgent::chkAgent1, "chkAgent1", N_("Банк. пл. субагент")),
    F::Check(&TfmFNAgent::chkAgent2, "chkAgent2", N_("Пл. агент")),
    F::Check(&TfmFNAgent::chkAgent3, "chkAgent3", N_("Пл. субагент")),
    F::Check(&TfmFNAgent::chkAgent4, "chkAgent4", N_("Поверенный")),
    F::Check(&TfmFNAgent::chkAgent5, "chkAgent5", N_("Комиссионер")),
    F::Check(&TfmFNAgent::chkAgent6, "chkAgent6", N_("Агент")),
};

// One tag field with the box that decides whether it is sent.
struct TTagField {
    int Tag;
    F Field;
    F Use;
    bool Several; // several telephone numbers, separated by commas
};

// The order matters: the first kAgentDataFields entries form the agent data, and EditOf and UseOf
// must keep this order. Every use box starts checked.
const TTagField kTagFields[] = {
    {1075, F::Text(&TfmFNAgent::edt1075, "edt1075", N_("Тел. оператора перевода*:")),
     F::Check(&TfmFNAgent::chkUse1075, "chkUse1075", "", true), true},
    {1044, F::Text(&TfmFNAgent::edt1044, "edt1044", N_("Опер. плат. агента:")).MaxLength(24),
     F::Check(&TfmFNAgent::chkUse1044, "chkUse1044", "", true), false},
    {1073, F::Text(&TfmFNAgent::edt1073, "edt1073", N_("Тел. плат. агента*:")),
     F::Check(&TfmFNAgent::chkUse1073, "chkUse1073", "", true), true},
    {1074, F::Text(&TfmFNAgent::edt1074, "edt1074", N_("Тел. опер. по приему плат.*:")),
     F::Check(&TfmFNAgent::chkUse1074, "chkUse1074", "", true), true},
    {1026, F::Text(&TfmFNAgent::edt1026, "edt1026", N_("Наим. операт. перевода:")).MaxLength(64),
     F::Check(&TfmFNAgent::chkUse1026, "chkUse1026", "", true), false},
    {1005, F::Text(&TfmFNAgent::edt1005, "edt1005", N_("Адр. операт. перевода:")).MaxLength(256),
     F::Check(&TfmFNAgent::chkUse1005, "chkUse1005", "", true), false},
    {1016, F::Text(&TfmFNAgent::edt1016, "edt1016", N_("ИНН операт. перевода:")).MaxLength(12),
     F::Check(&TfmFNAgent::chkUse1016, "chkUse1016", "", true), false},
    {1171, F::Text(&TfmFNAgent::edt1171, "edt1171", N_("Тел. поставщика*:")),
     F::Check(&TfmFNAgent::chkUse1171, "chkUse1171", "", true), true},
    {1225, F::Text(&TfmFNAgent::edt1225, "edt1225", N_("Наим. поставщика:")).MaxLength(256),
     F::Check(&TfmFNAgent::chkUse1225, "chkUse1225", "", true), false},
    {1226, F::Text(&TfmFNAgent::edtSupplierINN, "edtSupplierINN", N_("ИНН поставщика:")).MaxLength(12),
     F::Check(&TfmFNAgent::chkUse1226, "chkUse1226", "", true), false},
};
// The agent data: the first seven tag fields, in the order they are sent.
constexpr int kAgentDataFields = 7;

const B kButtons[] = {
    B("btnAgentSign", N_("Передать признак агента")).Click(&TfmFNAgent::btnAgentSignClick),
    B("btnAgentData", N_("Передать данные агента")).Click(&TfmFNAgent::btnAgentDataClick),
    B("btnSupplierINN", N_("Передать ИНН поставщика")).Into(&TfmFNAgent::btnSupplierINN).Click(&TfmFNAgent::btnSupplierINNClick),
    B("btnSupplierData", N_("Передать данные поставщика")).Click(&TfmFNAgent::btnSupplierDataClick),
};

// Index is a position in kTagFields, 0..9, and picks the edit in the same row.
QLineEdit *EditOf(const TfmFNAgent &Page, int Index)
{
    QLineEdit *const edits[] = {Page.edt1075, Page.edt1044, Page.edt1073, Page.edt1074, Page.edt1026,
                                Page.edt1005, Page.edt1016, Page.edt1171, Page.edt1225, Page.edtSupplierINN};
    return edits[Index];
}

// Index is a position in kTagFields, 0..9, and picks the box that decides whether that row is
// sent.
QCheckBox *UseOf(const TfmFNAgent &Page, int Index)
{
    QCheckBox *const boxes[] = {Page.chkUse1075, Page.chkUse1044, Page.chkUse1073, Page.chkUse1074, Page.chkUse1026,
                                Page.chkUse1005, Page.chkUse1016, Page.chkUse1171, Page.chkUse1225, Page.chkUse1226};
    return boxes[Index];
}

// The values a tag field sends: several for the telephone fields, else the text itself.
QStringList ValuesOf(const TfmFNAgent &Page, int Index)
{
    const QString text = EditOf(Page, Index)->text();
    // A field that is not a telephone field gives its whole text as one value, even when the text
    // is empty.
    return kTagFields[Index].Several ? SplitTagValues(text) : QStringList{text};
}

// Returns -1 for a tag that is not in kTagFields; the only caller passes kSupplierPhone, which is
// listed.
int IndexOfTag(int Tag)
{
    for (int i = 0; i < int(std::size(kTagFields)); ++i)
        if (kTagFields[i].Tag == Tag)
            return i;
    return -1;
}

// Position selects the send call: FNSendTagOperation in position mode, FNSendTag in document mode.
void SendByte(TDriver &d, int Tag, int Value, bool Position)
{
    d.SetTagNumber(Tag);
    d.SetTagType(kByteType);
    d.SetTagValueInt(Value);
    Check(Position ? d.FNSendTagOperation() : d.FNSendTag());
}

} // namespace

// Splits on commas and whitespace outside double quotes. The quote marks are dropped, each piece
// is trimmed, and empty pieces are skipped. Example: 8001, "+7 900" 8002 gives three values: 8001,
// +7 900 and 8002.
QStringList SplitTagValues(const QString &Text)
{
    QStringList values;
    QString current;
    bool quoted = false;
    const auto flush = [&] {
        const QString value = current.trimmed();
        if (!value.isEmpty())
            values << value;
        current.clear();
    };
    for (QChar ch : Text) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (ch == QLatin1Char(',') || ch.isSpace()))
            flush();
        else
            current += ch;
    }
    // The last piece has no separator after it, so it is taken here.
    flush();
    return values;
}

TfmFNAgent::TfmFNAgent(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Агент"));
    // The use boxes are made separately from their fields and handed to FieldGridOf alongside
    // them.
    std::vector<TFieldWidgets> fields;
    std::vector<QWidget *> uses;
    for (const TTagField &t : kTagFields) {
        fields.push_back(t.Field.Make(this));
        uses.push_back(t.Use.Make(this).Control);
    }
    QLayout *grid = FieldGridOf(fields, uses);
    SetPageLayout(this, Column({Row({{Column({FieldGrid(this, kModeFields), Group(N_("Признак агента"), FieldGrid(this, kSignFields), "gbAgentSign")}), 1},
                                     {Column({grid, Note(N_("* Можно указать несколько телефонных номеров, разделив их запятой"))}), 3}}),
                                ButtonRow(this, kButtons), Stretch()}));
    // Connected to clicked, which setChecked does not emit; a mode set in code is applied through
    // UpdatePage instead.
    connect(rbTagsPosition, &QRadioButton::clicked, this, [this] { UpdateView(); });
    connect(rbTagsDocument, &QRadioButton::clicked, this, [this] { UpdateView(); });
    // Applies the starting mode, with rbTagsPosition checked, before the page is first shown.
    UpdateView();
}

void TfmFNAgent::UpdatePage() { UpdateView(); }

void TfmFNAgent::UpdateView()
{
    const bool position = PositionMode();
    // Outside position mode, the supplier INN and supplier name controls and the INN button are
    // disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{edtSupplierINN, chkUse1226, btnSupplierINN, edt1225, chkUse1225})
        w->setEnabled(position);
}

bool TfmFNAgent::PositionMode() const { return rbTagsPosition->isChecked(); }

int TfmFNAgent::GetAgentSign() const
{
    const QCheckBox *const boxes[] = {chkAgent0, chkAgent1, chkAgent2, chkAgent3, chkAgent4, chkAgent5, chkAgent6};
    int sign = 0;
    // Box chkAgentN sets bit N. Example: boxes 0 and 2 checked give 1 | 4 = 5.
    for (int bit = 0; bit < int(std::size(boxes)); ++bit)
        if (boxes[bit]->isChecked())
            sign |= 1 << bit;
    return sign;
}

void TfmFNAgent::SendAgentSign(bool Position)
{
    // The tag number depends on the mode: kAgentSignPosition with a position, kAgentSignDocument
    // with the document.
    SendByte(*Driver(), Position ? kAgentSignPosition : kAgentSignDocument, GetAgentSign(), Position);
}

void TfmFNAgent::SendAgentData(bool Position)
{
    // Nothing is sent, not even an empty structure, when none of the seven agent-data use boxes is
    // checked.
    bool any = false;
    for (int i = 0; i < kAgentDataFields; ++i)
        any = any || UseOf(*this, i)->isChecked();
    if (!any)
        return;
    TDriver &d = *Driver();
    // In position mode all chosen tags go into one kAgentData structure, which is sent at the end.
    // In document mode each value goes out at once as its own tag.
    if (Position)
        d.BeginSTLVTag(kAgentData);
    for (int i = 0; i < kAgentDataFields; ++i) {
        if (!UseOf(*this, i)->isChecked())
            continue;
        // A telephone field holding several numbers sends the same tag once per number.
        for (const QString &value : ValuesOf(*this, i)) {
            if (Position)
                d.AddTagStr(kTagFields[i].Tag, value);
            else
                d.SendTagStr(kTagFields[i].Tag, value);
        }
    }
    if (Position)
        d.SendSTLVTagOperation(kAgentData);
}

void TfmFNAgent::SendSupplierINN()
{
    // Sent only with the position; UpdateView disables this box and its button outside position
    // mode.
    if (!chkUse1226->isChecked())
        return;
    Driver()->SendTagStrOperation(kSupplierINN, edtSupplierINN->text());
}

void TfmFNAgent::SendSupplierData(bool Position)
{
    const bool phones = chkUse1171->isChecked();
    const bool name = chkUse1225->isChecked();
    if (!phones && !name)
        return;
    TDriver &d = *Driver();
    // IndexOfTag finds the supplier telephone row, so ValuesOf can split its numbers.
    const QStringList numbers = phones ? ValuesOf(*this, IndexOfTag(kSupplierPhone)) : QStringList();
    // In document mode only the telephone numbers are sent, each as its own tag. The supplier name
    // goes out only inside the position structure.
    if (!Position) {
        for (const QString &number : numbers)
            d.SendTagStr(kSupplierPhone, number);
        return;
    }
    d.BeginSTLVTag(kSupplierData);
    for (const QString &number : numbers)
        d.AddTagStr(kSupplierPhone, number);
    if (name)
        d.AddTagStr(kSupplierName, edt1225->text());
    d.SendSTLVTagOperation(kSupplierData);
}

void TfmFNAgent::btnAgentSignClick()
{
    // The mode is read when the operation runs, so the click uses the radio choice at that moment.
    RunOperation([this] { SendAgentSign(PositionMode()); });
}

void TfmFNAgent::btnAgentDataClick()
{
    RunOperation([this] { SendAgentData(PositionMode()); });
}

void TfmFNAgent::btnSupplierINNClick()
{
    RunOperation([this] { SendSupplierINN(); });
}

void TfmFNAgent::btnSupplierDataClick()
{
    RunOperation([this] { SendSupplierData(PositionMode()); });
}
