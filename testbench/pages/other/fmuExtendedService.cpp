/*
 * Offers one-click service actions on the register's board. Sub-command buttons send a frame of
 * FEh, a code byte and four parameter bytes. Service-table buttons write one cell of table 10 with
 * the service password. Print-form buttons write a fixed sequence of cells with the operator's
 * password. TableButtons builds the two button columns from static tables, and each click runs its
 * action inside RunOperation with the current driver. The firmware and OSU queries clear their
 * output field first and fill it only from a successful answer.
 */
#include "testbench/pages/other/fmuExtendedService.h"

#include "common/BinUtils.h"
#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLineEdit>

#include <vector>

namespace {

using F = TField<TfmExtendedService>;
using B = TButton<TfmExtendedService>;

// The register's fixed password for its service table.
constexpr int kServicePassword = 76543;
constexpr int kServiceTable = 10;
// Field of table 10 that takes the logging mode, the list's index 0 to 3.
constexpr int kLogSettingsField = 15;
// Answer values OSUSupportText names; any other value is shown as a number.
constexpr int kOSUNotActive = 0;
constexpr int kOSUActive = 1;
constexpr int kOSUNotSupported = 255;
// First byte of every frame SendSubCommand builds.
constexpr char kSubCommandPrefix = char(0xFE);
// Bytes of the board-version answer that precede its text.
constexpr qsizetype kVersionHeader = 2;

// One table write: table, field, value (row 1).
struct TCell {
    int Table;
    int Field;
    int Value;
};

// A service sub-command: its byte and its four parameter bytes.
struct TSubCommand {
    char Code;
    char Params[4];
};

// Writes a cell as the operator's password allows: GetFieldStruct, then WriteTable; each
// failing call ends the action.
void WriteCell(TDriver &d, const TCell &Cell)
{
    // All four numbers are set before GetFieldStruct runs with them. A failing GetFieldStruct ends
    // the action before WriteTable.
    d.SetTableNumber(Cell.Table);
    d.SetRowNumber(1);
    d.SetFieldNumber(Cell.Field);
    d.SetValueOfFieldInteger(Cell.Value);
    Check(d.GetFieldStruct());
    Check(d.WriteTable());
}

// The same, with the service password for the write; the operator's password comes back on
// every exit.
void WriteServiceCell(TDriver &d, const TCell &Cell)
{
    d.SetTableNumber(Cell.Table);
    d.SetRowNumber(1);
    d.SetFieldNumber(Cell.Field);
    d.SetValueOfFieldInteger(Cell.Value);
    Check(d.GetFieldStruct());
    // The result is held and the password restored before Check can end the action, so a failed
    // write leaves the operator's password in place.
    const int saved = d.Password();
    d.SetPassword(kServicePassword);
    const int result = d.WriteTable();
    d.SetPassword(saved);
    Check(result);
}

void SendSubCommand(TDriver &d, const TSubCommand &Sub)
{
    // Six bytes in all; e.g. btn100MbitOn sends FE 0E 01 01 00 00.
    QByteArray frame;
    frame.append(kSubCommandPrefix);
    frame.append(Sub.Code);
    frame.append(Sub.Params, 4);
    Check(d.SendCommand(frame));
}

// Buttons that send one sub-command, and buttons that make one service-table write.
struct TSubCommandButton {
    const char *Name;
    const char *Caption;
    const char *Hint;
    TSubCommand Sub;
};
// A nullptr Hint leaves the button without a hint.
const TSubCommandButton kSubCommandButtons[] = {
    {"btnDFU", N_("Перейти в режим DFU"), nullptr, {char(0xED), {0, 0, 0, 0}}},
    {"btnFormatSD", N_("Отформатировать карту SD"), nullptr, {char(0x04), {0, 0, 0, 0}}},
    {"btnLastFDDate", N_("Установить дату последнего ФД"), nullptr, {char(0xE2), {0, 0, 0, 0}}},
    {"btn100MbitOn", N_("Включить 100 Мбит"), N_("Требуется прошивка 04.10.22 и новее"), {char(0x0E), {1, 1, 0, 0}}},
    {"btn100MbitOff", N_("Выключить 100 Мбит"), N_("Требуется прошивка 04.10.22 и новее"), {char(0x0E), {1, 0, 0, 0}}},
};
// The driver's TransferBytes afterwards holds the answer BoardFirmwareVersion reads.
const TSubCommand kBoardVersion = {char(0xEB), {0, 0, 0, 0}};

struct TServiceButton {
    const char *Name;
    const char *Caption;
    TCell Cell;
};
// Each entry writes one cell of table 10 through WriteServiceCell; paired buttons write two values
// of the same field.
const TServiceButton kServiceButtons[] = {
    {"btnFNBugOn", N_("Включить обход бага ФН 996044050x"), {kServiceTable, 14, 1}},
    {"btnFNBugOff", N_("Выключить обход бага ФН"), {kServiceTable, 14, 0}},
    {"btnNarrowTape", N_("Включить узкую ленту"), {kServiceTable, 7, 1}},
    {"btnWideTape", N_("Включить широкую ленту"), {kServiceTable, 7, 0}},
    {"btnFNTimeout2", N_("Установить таймаут ФН 2 сек"), {kServiceTable, 10, 2}},
    {"btnFNTimeout30", N_("Установить таймаут ФН 30 сек"), {kServiceTable, 10, 30}},
    {"btnLowSensor", N_("Понизить чувств. датчика чековой ленты"), {kServiceTable, 11, 50}},
    {"btnDefaultSensor", N_("Вернуть значение чувств. датчика чеков. ленты"), {kServiceTable, 11, 130}},
};

// The print-form presets, written in this order: four cells, then the fonts of table 8.
std::vector<TCell> FormPreset(const TCell (&Head)[4], int (*Font)(int Field))
{
    // Always 28 cells: the four head cells, then fields 1 to 24 of table 8 with Font's value for
    // each field.
    std::vector<TCell> cells(std::begin(Head), std::end(Head));
    for (int field = 1; field <= 24; ++field)
        cells.push_back({8, field, Font(field)});
    return cells;
}
const TCell kClassicHead[4] = {{1, 16, 1}, {1, 29, 4}, {17, 18, 0}, {17, 56, 0}};
const TCell kCompactHead[4] = {{1, 16, 3}, {1, 29, 2}, {17, 18, 6}, {17, 56, 6}};
// Classic fonts: field 18 gets 2, field 24 gets 5, every other field gets 1; compact fonts: field
// 1 gets 1, field 18 gets 4, the rest get 5.
int ClassicFont(int Field) { return Field == 18 ? 2 : Field == 24 ? 5 : 1; }
int CompactFont(int Field) { return Field == 1 ? 1 : Field == 18 ? 4 : 5; }

// The item's index, not its text, is the value written to table 10.
const F kLogFields[] = {
    F::List(&TfmExtendedService::cbLogSettings, "cbLogSettings", N_("Логирование:"),
            IndexItems({N_("0 - Выключено "), N_("1 - COM порт "), N_("2 - По сети "), N_("3 - На SD")})),
};
// Output fields without a caption; each sits beside the button that fills it.
const F kFwFields[] = {F::Output(&TfmExtendedService::edtFwVersion, "edtFwVersion", nullptr)};
const F kOSUFields[] = {F::Output(&TfmExtendedService::edtOSUSupport, "edtOSUSupport", nullptr)};
const B kLogButtons[] = {
    B("btnWriteLogSettings", N_("Записать настроойку логирования")).Click(&TfmExtendedService::btnWriteLogSettingsClick),
};
const B kFwButtons[] = {
    B("btnFwVersion", N_("Запрос версии прошивки платы")).Click(&TfmExtendedService::btnFwVersionClick),
};
const B kOSUButtons[] = {
    B("btnOSUSupport", N_("Поддержка ФН-ом ОСУ:")).Click(&TfmExtendedService::btnOSUSupportClick),
};
const B kFormButtons[] = {
    B("btnClassicForm", N_("Включить классическую форму печати")).Click(&TfmExtendedService::btnClassicFormClick),
    B("btnCompactForm", N_("Включить компактную форму печати")).Click(&TfmExtendedService::btnCompactFormClick),
};

// The buttons of a table, each running Action with its entry.
template <class T, size_t N, class Fn> std::vector<QPushButton *> TableButtons(TfmExtendedService *Page, const T (&Entries)[N], Fn Action)
{
    std::vector<QPushButton *> buttons;
    for (const T &entry : Entries) {
        TButtonDef def(entry.Name, entry.Caption);
        // Only TSubCommandButton has a Hint member, so service buttons compile without this
        // branch.
        if constexpr (requires { entry.Hint; })
            def.FHint = entry.Hint;
        QPushButton *button = MakeButton(Page, def);
        // The entry is captured by reference; the tables passed are namespace-scope arrays that
        // live for the whole run. Action is captured by copy.
        QObject::connect(button, &QPushButton::clicked, Page, [Page, &entry, Action] {
            Page->RunOperation([&entry, Action] { Action(*Driver(), entry); });
        });
        buttons.push_back(button);
    }
    return buttons;
}

} // namespace

QString BoardFirmwareVersion(const QByteArray &Answer)
{
    if (Answer.size() <= kVersionHeader)
        return {};
    // Example: a 5-byte answer gives the Latin-1 text of its last three bytes with blanks at
    // either end trimmed.
    return QString::fromLatin1(Answer.mid(kVersionHeader)).trimmed();
}

QString OSUSupportText(int Status)
{
    switch (Status) {
    case kOSUNotActive:
        return GetRes("0x00, ФН поддерживает ОСУ, режим ОСУ не активен");
    case kOSUActive:
        return GetRes("0x01, ФН поддерживает ОСУ и ОСУ активна");
    case kOSUNotSupported:
        return GetRes("0xFF, ФН не поддерживает ОСУ");
    default:
        // Example: 7 gives "7, Неизвестное значение".
        return QString::number(Status) + GetRes(", Неизвестное значение");
    }
}

TfmExtendedService::TfmExtendedService(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Расширенное"));
    // Buttons are made first because the layout takes the finished button lists.
    const auto subButtons = TableButtons(this, kSubCommandButtons, [](TDriver &d, const TSubCommandButton &b) { SendSubCommand(d, b.Sub); });
    const auto serviceButtons = TableButtons(this, kServiceButtons, [](TDriver &d, const TServiceButton &b) { WriteServiceCell(d, b.Cell); });
    SetPageLayout(this, Row({{Column({Group(N_("Команды платы"), ButtonColumnOf(subButtons)),
                                      Group(N_("Сервисная таблица"), ButtonColumnOf(serviceButtons))}),
                              1},
                             {Column({Group(N_("Логирование"), Column({FieldGrid(this, kLogFields), ButtonRow(this, kLogButtons)})),
                                      Row({ButtonRow(this, kFwButtons), {FieldGrid(this, kFwFields), 1}}),
                                      Row({ButtonRow(this, kOSUButtons), {FieldGrid(this, kOSUFields), 1}}),
                                      Group(N_("Форма печати"), ButtonColumn(this, kFormButtons)), Stretch()}),
                              1}}));
}

void TfmExtendedService::btnWriteLogSettingsClick()
{
    RunOperation([this] {
        const int index = cbLogSettings->currentIndex();
        // currentIndex is -1 when the list has no current item.
        if (index < 0)
            Abort(); // no choice, nothing to write
        WriteServiceCell(*Driver(), {kServiceTable, kLogSettingsField, index});
    });
}

void TfmExtendedService::btnFwVersionClick()
{
    RunOperation([this] {
        edtFwVersion->clear();
        TDriver &d = *Driver();
        // SendSubCommand checks the result, so the answer is decoded only after a successful
        // exchange.
        SendSubCommand(d, kBoardVersion);
        edtFwVersion->setText(BoardFirmwareVersion(HexToBytes(d.TransferBytes())));
    });
}

void TfmExtendedService::btnOSUSupportClick()
{
    RunOperation([this] {
        edtOSUSupport->clear();
        TDriver &d = *Driver();
        // The call's result is not checked; a nonzero ResultCode just leaves the field empty
        // without raising an error here.
        d.FNGetOSUSupportStatus();
        if (d.ResultCode() == 0)
            edtOSUSupport->setText(OSUSupportText(d.FNOSUSupportStatus()));
    });
}

void TfmExtendedService::btnClassicFormClick()
{
    RunOperation([] {
        // Cells are written in FormPreset order. The first failing write ends the loop, and the
        // cells already written stay changed.
        for (const TCell &cell : FormPreset(kClassicHead, &ClassicFont))
            WriteCell(*Driver(), cell);
    });
}

void TfmExtendedService::btnCompactFormClick()
{
    RunOperation([] {
        for (const TCell &cell : FormPreset(kCompactHead, &CompactFont))
            WriteCell(*Driver(), cell);
    });
}
