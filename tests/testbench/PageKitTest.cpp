// The page toolkit: fields made from tables, their values on the way to the driver and back,
// the button actions, and the names the controls are saved under.
#include "common/CodePage.h"
#include "common/RegistryStore.h"
#include "common/ui/untUtilControls.h"
#include "common/untUtil.h"
#include "testbench/shell/untPageKit.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page with a field of every kind and buttons of every sort of action.
class TfmKitProbe : public TPage {
public:
    explicit TfmKitProbe(QWidget *Parent = nullptr);

    QLineEdit *edtNumber = nullptr;
    QLineEdit *edtMask = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtPlain = nullptr;
    QLineEdit *edtAmount = nullptr;
    QLineEdit *edtQuantity = nullptr;
    QLineEdit *edtBytes = nullptr;
    QLineEdit *edtText = nullptr;
    QLineEdit *edtCount = nullptr;
    QPlainTextEdit *memLines = nullptr;
    QSpinBox *seCode = nullptr;
    QComboBox *cbTax = nullptr;
    QCheckBox *chkCut = nullptr;
    QCheckBox *chkSecret = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *edtSide = nullptr;
    QPushButton *btnSide = nullptr;
    QLabel *lblNumber = nullptr;
    QPlainTextEdit *Memo = nullptr;
    int SideClicks = 0;
    int Shown = 0;

    void SideClick() { ++SideClicks; }
    void ShowMode(TReportLines &r, TDriver &d)
    {
        ++Shown;
        r.AddLine(QStringLiteral("Режим"), QString::number(d.ECRMode()));
    }
};

using F = TField<TfmKitProbe>;
using B = TButton<TfmKitProbe>;
using P = TProp;
using M = TMethod;

// Each entry ties a control's member pointer to an object name, a caption and a default text. The
// modifiers after it set the property the field feeds, its range and its conversions. Whether it
// is saved, and any side button, are set there too. FieldGrid in the constructor reads this table,
// so a member pointer stays null until then. Range on edtMask allows every 32-bit value, and the
// int it is written as then carries the top bit, as the mask cases show.
const F kFields[] = {
    F::Int(&TfmKitProbe::edtNumber, "edtNumber", "Номер документа:", "0").Feeds(P::DocumentNumber)
        .Label(&TfmKitProbe::lblNumber),
    F::Int(&TfmKitProbe::edtMask, "edtMask", "Маска:", "0").Feeds(P::RegistrationReasonCodeEx).Range(0, 0xFFFFFFFFLL),
    F::Int(&TfmKitProbe::edtPort, "edtPort", "Порт:", "4000").Feeds(P::TCPPort).Range(1, 65535),
    F::Int(&TfmKitProbe::edtPlain, "edtPlain", "Код:", "0").Feeds(P::RequestType).ConversionErrorOnly(),
    F::Amount(&TfmKitProbe::edtAmount, "edtAmount", "Сумма:", "0").Feeds(P::Summ1),
    F::Float(&TfmKitProbe::edtQuantity, "edtQuantity", "Кол-во:", "1").Feeds(P::Quantity),
    F::Hex(&TfmKitProbe::edtBytes, "edtBytes", "Данные:").Feeds(P::BlockData),
    F::Text(&TfmKitProbe::edtText, "edtText", "Строка:", "Строка для печати").Feeds(P::StringForPrinting).LengthChecked("Строка"),
    F::Output(&TfmKitProbe::edtCount, "edtCount", "Количество:").Feeds(P::LDCount),
    F::Memo(&TfmKitProbe::memLines, "memLines", "Значение:", "a").Feeds(P::AttributeValue).CrLf(),
    F::Spin(&TfmKitProbe::seCode, "seCode", "Код порта:").Range(0, 255).Feeds(P::ECRMode)
        .Converts([](qint64 code) { return DecodeTCPPort(int(code)); }, [](qint64 port) { return EncodeTCPPort(int(port)); }),
    F::List(&TfmKitProbe::cbTax, "cbTax", "Налог:", IndexItems({"1. НДС 22%", "2. НДС 10%", "3. НДС 0%"}, 1)).Feeds(P::Tax1),
    F::Check(&TfmKitProbe::chkCut, "chkCut", "Неполная отрезка").Feeds(P::CutType),
    F::Check(&TfmKitProbe::chkSecret, "chkSecret", "Секрет").NotSaved(),
    F::Date(&TfmKitProbe::dtpDate, "dtpDate", "Дата:").Feeds(P::Date),
    F::Text(&TfmKitProbe::edtSide, "edtSide", "Файл:").Feeds(P::FileName)
        .SideButton(&TfmKitProbe::btnSide, "btnSide", "...", &TfmKitProbe::SideClick),
};

// Writes takes properties and object names together. Calls takes a TResultUse. The check of the
// result the tests call Check applies when none is given. Shows adds a report step that runs after
// the call. KeepsOutput leaves the report area as it is. AsksFirst puts a title and a question
// before everything else. SavesReport writes the report to a file.
const B kButtons[] = {
    B("btnChecked", "Проверяемый").Writes({P::Tax1, "edtText"}).Calls(M::GetShortECRStatus).Shows(&TfmKitProbe::ShowMode),
    B("btnIfZero", "Если 0").Calls(M::GetShortECRStatus, TResultUse::IfZero).Reads({P::LDCount}).Shows(&TfmKitProbe::ShowMode),
    B("btnIgnored", "Без проверки").Calls(M::GetShortECRStatus, TResultUse::Ignore).Shows(&TfmKitProbe::ShowMode),
    B("btnKeep", "Не очищать").Calls(M::GetShortECRStatus, TResultUse::Ignore).KeepsOutput(),
    B("btnAsk", "Спросить").AsksFirst("Вопрос?", "Точно?").Calls(M::GetShortECRStatus).Shows(&TfmKitProbe::ShowMode),
    B("btnSave", "Сохранить...").SavesReport(),
};

TfmKitProbe::TfmKitProbe(QWidget *Parent) : TPage(Parent)
{
    // The saved names in the save test start with the name passed to SaveControlParams, not with
    // this object name.
    setObjectName(QStringLiteral("fmKitProbe"));
    // The group box gets no object name, which is why saved paths hold an empty segment for it.
    SetPageLayout(this, Row({{Column({Group("Поля", FieldGrid(this, kFields)), {ReportArea(this, &TfmKitProbe::Memo), 1}}), 1},
                             ButtonColumn(this, kButtons)}));
}

class PageKit : public PageOnRegister {
protected:
    // Gives null when no button has that name, so a missing one fails the EXPECT at its use
    // instead of throwing.
    QPushButton *Button(const char *name) { return page.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // The box text of the error a write of Field raised, or nothing.
    QString WriteError(QWidget *field)
    {
        try {
            // The write is limited to this one field, so an error can come only from it. A wrong
            // value surfaces as an EError, whose Message is the message box text.
            WriteFields(&page, *Driver(), {field});
        } catch (const EError &e) {
            return e.Message();
        }
        return QString();
    }
    TfmKitProbe page;
};

} // namespace

TEST_F(PageKit, TheTablesMakeNamedLabelledControlsWithTheirDefaults)
{
    EXPECT_EQ(page.edtNumber->objectName(), QStringLiteral("edtNumber"));
    EXPECT_EQ(page.lblNumber->text(), QStringLiteral("Номер документа:"));
    EXPECT_EQ(page.lblNumber->buddy(), page.edtNumber);
    EXPECT_EQ(page.edtPort->text(), QStringLiteral("4000"));
    EXPECT_EQ(page.edtText->text(), QStringLiteral("Строка для печати"));
    EXPECT_TRUE(page.edtCount->isReadOnly());
    EXPECT_EQ(page.seCode->maximum(), 255);
    ASSERT_EQ(page.cbTax->count(), 3);
    EXPECT_EQ(page.cbTax->currentIndex(), 0);
    EXPECT_EQ(page.chkCut->text(), QStringLiteral("Неполная отрезка"));
    EXPECT_EQ(page.Memo, FindReportArea(&page));
    EXPECT_TRUE(page.Memo->isReadOnly());
    // The click reaches SideClick through the member-function pointer given to SideButton in the
    // table.
    page.btnSide->click();
    EXPECT_EQ(page.SideClicks, 1);
    // A side button is as wide as its caption needs, the field takes the rest of the row.
    EXPECT_LT(page.btnSide->maximumWidth(), 3 * page.btnSide->fontMetrics().height());
    // Each name comes from kButtons; ButtonColumn makes one push button per entry under its object
    // name.
    for (const char *name : {"btnChecked", "btnIfZero", "btnIgnored", "btnKeep", "btnAsk", "btnSave"})
        EXPECT_NE(Button(name), nullptr) << name;
}

TEST_F(PageKit, WholeNumbersAreParsedStrictlyAndTheErrorNamesTheField)
{
    struct Case {
        QLineEdit *TfmKitProbe::*field;
        TProp property;
        const char *text;
        std::optional<int> written; // the property's value, or an error
        // Empty means the write must succeed; a test case that expects an error sets both this and
        // an empty written.
        const char *error = "";
    };
    // Parsing is strict: a leading zero and "-0" are accepted, but text past the int range,
    // letters or an empty field fail. The error names the field by its label without the colon. A
    // Range check reports the value and the bounds instead of the conversion message.
    const Case cases[] = {
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "42", 42},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "007", 7},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "-0", 0},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "-2147483648", INT32_MIN},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "2147483648", {},
         "'2147483648' не является допустимым целым значением\r\nПоле \"Номер документа\""},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "12a", {}, "'12a' не является допустимым целым значением\r\nПоле \"Номер документа\""},
        {&TfmKitProbe::edtNumber, P::DocumentNumber, "", {}, "'' не является допустимым целым значением\r\nПоле \"Номер документа\""},
        // A 32-bit mask: every bit, never wrapped.
        {&TfmKitProbe::edtMask, P::RegistrationReasonCodeEx, "4294967295", -1},
        {&TfmKitProbe::edtMask, P::RegistrationReasonCodeEx, "2147483649", int(0x80000001u)},
        {&TfmKitProbe::edtMask, P::RegistrationReasonCodeEx, "4294967296", {},
         "'4294967296' не является допустимым целым значением\r\nПоле \"Маска\""},
        {&TfmKitProbe::edtMask, P::RegistrationReasonCodeEx, "-1", {}, "'-1' не является допустимым целым значением\r\nПоле \"Маска\""},
        // A range of its own: a port.
        {&TfmKitProbe::edtPort, P::TCPPort, "65535", 65535},
        {&TfmKitProbe::edtPort, P::TCPPort, "70000", {}, "Значение 70000 вне допустимого диапазона 1..65535\r\nПоле \"Порт\""},
        {&TfmKitProbe::edtPort, P::TCPPort, "0", {}, "Значение 0 вне допустимого диапазона 1..65535\r\nПоле \"Порт\""},
        // A field that keeps the plain conversion error.
        {&TfmKitProbe::edtPlain, P::RequestType, "1.5", {}, "'1.5' не является допустимым целым значением"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit *field = page.*c.field;
        // 12345 is a marker. After a failed write the property must still hold it, which proves
        // nothing was written.
        Driver()->setValue(c.property, 12345);
        field->setText(QString::fromUtf8(c.text));
        const QString error = WriteError(field);
        EXPECT_EQ(error.toStdString(), std::string(c.error));
        EXPECT_EQ(Driver()->value(c.property).toInt(), c.written.value_or(12345)) << "nothing is written on an error";
    }
    // A driver value shows as the unsigned number it stands for.
    Driver()->SetRegistrationReasonCodeEx(-1);
    // Read back, the stored int -1 is shown as its unsigned 32-bit value, so a mask field
    // round-trips every bit.
    ReadFields(&page, *Driver(), {P::RegistrationReasonCodeEx});
    EXPECT_EQ(page.edtMask->text(), QStringLiteral("4294967295"));
}

TEST_F(PageKit, AmountsGoThroughTheAmountParserUnderThePropertysName)
{
    const struct {
        const char *text;
        std::optional<qint64> written;
    } cases[] = {
        {"1 234,567", 12345700}, {"-5", -50000}, {"0.005", 100},           {"10995116277", 109951162770000},
        {"-10995116278", {}},    {"1e400", {}},  {"inf", {}},              {"nan", {}},
        {"0x10", {}},            {"12,3,4", {}}, {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Driver()->SetSumm1(777);
        page.edtAmount->setText(QString::fromUtf8(c.text));
        const QString error = WriteError(page.edtAmount);
        if (c.written) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(Driver()->Summ1(), *c.written);
        } else {
            // Unlike the whole-number fields, the message names the driver property, not the
            // field's label.
            EXPECT_EQ(error, QStringLiteral("Некорректное значение в поле\r\n\"Summ1\""));
            EXPECT_EQ(Driver()->Summ1(), 777);
        }
    }
}

TEST_F(PageKit, EveryKindReachesTheDriverAndComesBack)
{
    TDriver &d = *Driver();
    // A comma is read as the decimal point, giving 1.5.
    page.edtQuantity->setText(QStringLiteral("1,5"));
    page.edtBytes->setText(QStringLiteral("01 a2 FF"));
    page.memLines->setPlainText(QStringLiteral("строка 1\nстрока 2"));
    page.seCode->setValue(0x70);
    page.cbTax->setCurrentIndex(2);
    page.chkCut->setChecked(true);
    page.dtpDate->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(15, 30)));
    // Fields are picked by the property they feed or, as for "seCode", by object name.
    WriteFields(&page, d, {P::Quantity, P::BlockData, P::AttributeValue, "seCode", P::Tax1, P::CutType, P::Date});
    EXPECT_DOUBLE_EQ(d.Quantity(), 1.5);
    EXPECT_EQ(d.BlockData(), BytesToString(QByteArray("\x01\xA2\xFF", 3)));
    EXPECT_EQ(d.AttributeValue(), QStringLiteral("строка 1\r\nстрока 2"));
    // The spin's 0x70 goes through the first converter, DecodeTCPPort, before it reaches ECRMode.
    EXPECT_EQ(d.ECRMode(), 28720) << "the code is decoded on the way in";
    // IndexItems gives the items codes from 1 up, so index 2 writes 3 and a read of code 1 selects
    // index 0.
    EXPECT_EQ(d.Tax1(), 3) << "the item's code";
    EXPECT_TRUE(d.CutType());
    // The 15:30 set on the control is dropped.
    EXPECT_EQ(DelphiDateToDateTime(d.Date()), QDateTime(QDate(2026, 12, 12), QTime(0, 0))) << "a date field sends the date alone";

    // Reading goes through the second converter, EncodeTCPPort, so a value stored as
    // DecodeTCPPort(0x33) shows as 0x33.
    d.SetECRMode(DecodeTCPPort(0x33));
    d.SetTax1(1);
    d.SetCutType(false);
    d.SetBlockData(BytesToString(QByteArray("\x10\x20", 2)));
    d.SetLDCount(5);
    ReadFields(&page, d, {"seCode", P::Tax1, P::CutType, P::BlockData, P::LDCount});
    EXPECT_EQ(page.seCode->value(), 0x33);
    EXPECT_EQ(page.cbTax->currentIndex(), 0);
    EXPECT_FALSE(page.chkCut->isChecked());
    // Hex data is shown as space-separated byte pairs; edtBytes accepted mixed case on the way in.
    EXPECT_EQ(page.edtBytes->text(), QStringLiteral("10 20"));
    EXPECT_EQ(page.edtCount->text(), QStringLiteral("5"));

    // A driver value that no item has selects none, and then nothing is written.
    d.SetTax1(9);
    ReadFields(&page, d, {P::Tax1});
    EXPECT_EQ(page.cbTax->currentIndex(), -1);
    WriteFields(&page, d, {P::Tax1});
    EXPECT_EQ(d.Tax1(), 9);

    // The float field rejects nan, as the amount parser does, with a message naming the label.
    page.edtQuantity->setText(QStringLiteral("nan"));
    EXPECT_EQ(WriteError(page.edtQuantity), QStringLiteral("'nan' не является допустимым числом с плавающей точкой\r\nПоле \"Кол-во\""));
    page.edtText->setText(QString(1025, u'x'));
    // LengthChecked uses its own caption, "Строка", in the message. The text is 1025 characters
    // long here.
    EXPECT_EQ(WriteError(page.edtText), QStringLiteral("Некорректное значение в поле \"Строка\""));
}

TEST_F(PageKit, AFieldIsFoundByItsPropertyOnlyWhenItIsTheOnlyOne)
{
    // A property no field feeds is a logic_error, not an EError, so it is never shown in a box.
    EXPECT_THROW(WriteFields(&page, *Driver(), {P::Password}), std::logic_error) << "no field feeds it";
    TfmKitProbe second;
    second.setParent(&page); // its fields now answer to the same properties
    // With a second probe under the page, two fields feed Tax1, and the lookup refuses to choose.
    EXPECT_THROW(WriteFields(&page, *Driver(), {P::Tax1}), std::logic_error);
    // This detaches the second probe, so the page again has one field per property.
    second.setParent(nullptr);
}

TEST_F(PageKit, ControlsAreSavedByTheirPathsAndTheOptedOutOnesNot)
{
    TRegistryStore store;
    // The second argument lets OpenKey create the key; the key is deleted at the end of the test.
    ASSERT_TRUE(store.OpenKey(QStringLiteral("\\SOFTWARE\\Test\\PageKit"), true));
    SaveControlParams(QStringLiteral("fmMain"), &page, store);
    const QStringList names = store.ValueNames();
    // The group box is unnamed, and so is the row that holds a field and its side button.
    for (const char *name : {"fmMain..edtNumber", "fmMain..cbTax", "fmMain..chkCut", "fmMain..memLines", "fmMain..dtpDate",
                             "fmMain...edtSide"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    // chkSecret is opted out by NotSaved. The output field edtCount and the report area Memo are
    // not saved either.
    for (const char *name : {"fmMain..chkSecret", "fmMain..edtCount", "fmMain.Memo"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(name))) << name;
    store.DeleteKey(QStringLiteral("\\SOFTWARE\\Test\\PageKit"));
}

TEST_F(PageKit, AButtonWritesCallsAndShowsAsItsResultUseSays)
{
    // Index 1 carries code 2, which the button's Writes sends to Tax1.
    page.cbTax->setCurrentIndex(1);
    page.edtText->setText(QStringLiteral("привет"));
    page.Memo->setPlainText(QStringLiteral("старое"));
    // Clearing the log makes the count below cover this click alone.
    engine->clearCallLog();
    Button("btnChecked")->click();
    EXPECT_EQ(Driver()->Tax1(), 2);
    EXPECT_EQ(Driver()->StringForPrinting(), QStringLiteral("привет"));
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), 1);
    // The old text is gone: the area was cleared before ShowMode added its single line, formatted
    // as Field with width 24.
    ExpectLines(Lines(page.Memo), {Field(QStringLiteral("Режим"), QString::number(Driver()->ECRMode()), 24)});

    // A failing call: Check ends before the output, IfZero skips reads and output, Ignore shows.
    Driver()->SetPassword(123456);
    // This is a marker for whether a read of LDCount happened. Only btnIfZero reads LDCount, and
    // only after a zero result.
    page.edtCount->setText(QStringLiteral("как было"));
    Driver()->SetLDCount(3);
    const struct {
        const char *button;
        int shown;
        const char *count;
    } cases[] = {{"btnChecked", 0, "как было"}, {"btnIfZero", 0, "как было"}, {"btnIgnored", 1, "как было"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        page.Shown = 0;
        page.Memo->setPlainText(QStringLiteral("старое"));
        Button(c.button)->click();
        EXPECT_NE(Driver()->ResultCode(), 0);
        EXPECT_EQ(page.Shown, c.shown);
        EXPECT_EQ(page.edtCount->text(), QString::fromUtf8(c.count));
        EXPECT_EQ(Lines(page.Memo).size(), c.shown) << "the area was cleared first";
        // The button is enabled again after its action, whichever way the action ended.
        EXPECT_TRUE(Button(c.button)->isEnabled());
    }
    // A failing driver result opens no message box; the fixture records every box, and none
    // appeared.
    EXPECT_TRUE(boxes.Boxes.empty());
    // Back to the factory's password, the call succeeds, so IfZero goes on to read LDCount.
    Driver()->SetPassword(30);
    Button("btnIfZero")->click();
    EXPECT_EQ(page.edtCount->text(), QStringLiteral("3")) << "after success IfZero reads";

    page.Memo->setPlainText(QStringLiteral("остается"));
    Button("btnKeep")->click();
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("остается"));

    // A bad field stops the action before the call; its error reaches the box.
    engine->clearCallLog();
    page.edtText->setText(QString(1025, u'x'));
    Button("btnChecked")->click();
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), 0);
    // The field error stops the action before any call, and its text goes to a message box.
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Некорректное значение в поле \"Строка\""));
    boxes.Boxes.clear();
}

TEST_F(PageKit, AButtonThatAsksFirstDoesNothingOnCancelAndSavingWritesTheReport)
{
    // The recorded question hook returns Answer, so false acts as Cancel. The title and text are
    // logged joined by " | ".
    Answer = false;
    engine->clearCallLog();
    page.Memo->setPlainText(QStringLiteral("как было"));
    Button("btnAsk")->click();
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Вопрос? | Точно?")});
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), 0);
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("как было"));
    Answer = true;
    // Answered yes, the button goes on to call the driver and to run ShowMode once.
    Button("btnAsk")->click();
    EXPECT_EQ(page.Shown, 1);

    QTemporaryDir dir;
    // The save-file hook returns this path in place of a dialog.
    SaveFileName = dir.path() + QStringLiteral("/report.txt");
    Button("btnSave")->click();
    EXPECT_EQ(SaveFilters, QStringList{QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*) | txt")});
    QFile file(SaveFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The report is saved in the 1251 code page, with CRLF between lines and after the last one.
    EXPECT_EQ(file.readAll(), StringToCp1251(Lines(page.Memo).join(QStringLiteral("\r\n"))) + "\r\n");
}
