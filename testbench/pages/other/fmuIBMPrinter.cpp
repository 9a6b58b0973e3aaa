/*
 * Prints the IBM-style status of the register in two reports, one per button. Each button's Calls
 * runs the driver query, then Shows fills a TReportLines from the driver's properties. Both
 * reports read the eight status bytes once. Each then prints them as a numbered dump, then the
 * IBMFlags value with one line per named flag bit, then a per-byte breakdown in which kStatusBytes
 * names each bit and marks set bits with "x". The long report starts with a table of counters,
 * dates and cash.
 */
#include "testbench/pages/other/fmuIBMPrinter.h"

#include "common/DateText.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>

namespace {

using B = TButton<TfmIBMPrinter>;
using M = TMethod;

// Width of every dashed separator line.
constexpr int kSeparatorWidth = 37;
constexpr int kValueWidth = 10;

// What each bit of a status byte means, bit 0 first; a byte without bits shows its line and
// the note, if any.
struct TStatusByte {
    // A nullptr entry prints no line for that bit; bytes 4 and 6 have no bit names at all.
    const char *Bits[8];
    // Printed after the byte's bit lines; only byte 6 has one.
    const char *Note;
};

const TStatusByte kStatusBytes[8] = {
    {{FIXED_("Command complete"), FIXED_("Cash receipt right home position"), FIXED_("Left home position"),
      FIXED_("Document right home position"), FIXED_("Reserved. Always 0"), FIXED_("Ribbon cover open"),
      FIXED_("Cash receipt print error"), FIXED_("Command reject")},
     nullptr},
    {{FIXED_("Document ready"), FIXED_("Document present under the front sensor"), FIXED_("Document present under the top sensor"),
      FIXED_("Reserved. Always equals 1"), FIXED_("Print buffer held"), FIXED_("Open throat position"), FIXED_("Buffer empty"),
      FIXED_("Buffer Full")},
     nullptr},
    {{FIXED_("Memory sector is full"), FIXED_("Home error"), FIXED_("Document error"), FIXED_("Flash EPROM load error or MCT load error"),
      FIXED_("Reserved. Always equals 0"), FIXED_("User flash storage sector is full"), FIXED_("Firmware error"),
      FIXED_("Command complete")},
     nullptr},
    {{}, nullptr},
    {{FIXED_("Printer ID Request Address command"), FIXED_("EC Level"), FIXED_("MICR Read"), FIXED_("MCT Read"), FIXED_("User flash read"),
      FIXED_("Reserved. Defaults to 1"), FIXED_("Reserved"), FIXED_("Reserved")},
     nullptr},
    {{}, FIXED_("    Contains the current line count")},
    {{FIXED_("Station selection low order bit"), FIXED_("Reserved"), FIXED_("Reserved"), FIXED_("Cash drawer status"),
      FIXED_("Print key pressed"), FIXED_("Reserved. Defaults to 1"), FIXED_("Station Selection high order bit"),
      FIXED_("Document feed error")},
     nullptr},
    {{FIXED_("Fiscal offline mode"), FIXED_("Fiscal offline mode"), FIXED_("Fiscal offline mode"), FIXED_("Reserved"),
      FIXED_("Reserved"), FIXED_("Reserved"), FIXED_("Reserved"), FIXED_("Reserved")},
     nullptr},
};

// Bits 0.. of IBMFlags in the short and in the long status.
const char *const kShortFlags[] = {N_("Буфер печати пуст")};
// Bits 0 to 4 of IBMFlags in the long report; the short report names bit 0 only.
const char *const kLongFlags[] = {N_("Сериализована"), N_("Фискализирована"), N_("Активизирована"), N_("Смена открыта"),
                                  N_("24 часа кончились")};

const B kButtons[] = {
    B("btnShortStatus", N_("Краткий запрос")).Calls(M::GetShortIBMStatus).Shows(&TfmIBMPrinter::ShowShortStatus),
    B("btnLongStatus", N_("Длинный запрос")).Calls(M::GetIBMStatus).Shows(&TfmIBMPrinter::ShowLongStatus),
    B("btnClear", N_("Очистить")),
};

QString Separator() { return QString(kSeparatorWidth, QLatin1Char('-')); }

// Example: Value 5, Bit 2 gives "x"; Bit 1 gives a blank.
QString Mark(int Value, int Bit) { return (Value >> Bit) & 1 ? QStringLiteral("x") : QStringLiteral(" "); }

QString ByteLine(int Number, int Value)
{
    // The byte number is 1-based, then the value in decimal and in the hex form HexDigits makes of
    // it.
    return QStringLiteral("%1 %2: %3 = 0x%4h")
        .arg(GetRes("Байт состояния"))
        .arg(Number)
        .arg(Value)
        .arg(HexDigits(Value, 1));
}

// "%-10s %s": the value padded to 10 characters, then the name.
QString ValueLine(const QString &Value, const QString &Name) { return Value.leftJustified(kValueWidth) + QLatin1Char(' ') + Name; }

QString CountLine(const QString &Name, int Value) { return QStringLiteral("%1: %2").arg(Name).arg(Value); }

// Only the first N bits get a line; higher set bits of Flags are not shown.
template <size_t N> void AddFlags(TReportLines &r, const char *const (&Names)[N], int Flags)
{
    for (size_t bit = 0; bit < N; ++bit)
        r.AddPlain(QStringLiteral("[%1] %2").arg(Mark(Flags, int(bit)), GetRes(Names[bit])));
}

void ReadBytes(TDriver &d, int (&Bytes)[8])
{
    // Bytes[0] holds IBMStatusByte1, so index i is byte i + 1.
    const int values[8] = {d.IBMStatusByte1(), d.IBMStatusByte2(), d.IBMStatusByte3(), d.IBMStatusByte4(),
                           d.IBMStatusByte5(), d.IBMStatusByte6(), d.IBMStatusByte7(), d.IBMStatusByte8()};
    std::copy(std::begin(values), std::end(values), std::begin(Bytes));
}

void AddAll(TReportLines &r, const QStringList &Lines)
{
    for (const QString &line : Lines)
        r.AddPlain(line);
}

// Pads to at least two digits: 5 gives "05"; wider numbers pass through unchanged.
QString TwoDigits(int Value) { return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0')); }

} // namespace

// Always ten lines: a separator, eight byte lines, a separator.
QStringList IBMStatusBytesLines(const int (&Bytes)[8])
{
    QStringList lines{Separator()};
    for (int i = 0; i < 8; ++i)
        lines << ByteLine(i + 1, Bytes[i]);
    lines << Separator();
    return lines;
}

QStringList IBMStatusBitsLines(const int (&Bytes)[8])
{
    QStringList lines;
    for (int i = 0; i < 8; ++i) {
        const TStatusByte &b = kStatusBytes[i];
        // Each byte opens with a separator and its dump line. A bit line reads, for example, "1.0
        // [x] Command complete" when byte 1 has bit 0 set, with bytes numbered from 1 and bits
        // from 0.
        lines << Separator() << ByteLine(i + 1, Bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            if (b.Bits[bit])
                lines << QStringLiteral("%1.%2 [%3] %4").arg(i + 1).arg(bit).arg(Mark(Bytes[i], bit), QString::fromLatin1(b.Bits[bit]));
        if (b.Note)
            lines << QString::fromLatin1(b.Note);
    }
    // A closing separator after the eighth byte.
    lines << Separator();
    return lines;
}

TfmIBMPrinter::TfmIBMPrinter(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Принтер IBM"));
    SetPageLayout(this, Row({{ReportArea(this, &TfmIBMPrinter::Memo), 1}, ButtonColumn(this, kButtons)}));
}

// Line order: operator number, byte dump, flags value, the bit 0 flag line, then the per-byte
// breakdown.
void TfmIBMPrinter::ShowShortStatus(TReportLines &r, TDriver &d)
{
    int bytes[8];
    ReadBytes(d, bytes);
    r.AddPlain(CountLine(GetRes("Номер оператора"), d.OperatorNumber()));
    AddAll(r, IBMStatusBytesLines(bytes));
    r.AddPlain(CountLine(GetRes("Флаги"), d.IBMFlags()));
    AddFlags(r, kShortFlags, d.IBMFlags());
    AddAll(r, IBMStatusBitsLines(bytes));
}

void TfmIBMPrinter::ShowLongStatus(TReportLines &r, TDriver &d)
{
    int bytes[8];
    ReadBytes(d, bytes);
    // Values are formatted when the table is built; names stay untranslated until GetRes at print
    // time.
    const struct {
        const char *Name;
        QString Value;
    } values[] = {
        {N_("Номер оператора"), QString::number(d.OperatorNumber())},
        {N_("Текущая дата"), DateToStr(d.Date())},
        {N_("Текущее время"), TimeToStr(d.Time())},
        {N_("Последняя закрытая смена"), QString::number(d.SessionNumber())},
        {N_("Номер документа"), QString::number(d.IBMDocumentNumber())},
        {N_("Количество чеков продаж"), QString::number(d.IBMLastSaleReceiptNumber())},
        {N_("Количество чеков покупок"), QString::number(d.IBMLastBuyReceiptNumber())},
        {N_("Количество чеков возврата продаж"), QString::number(d.IBMLastReturnSaleReceiptNumber())},
        {N_("Количество чеков возврата покупок"), QString::number(d.IBMLastReturnBuyReceiptNumber())},
        {N_("Дата начала открытой смены"),
         QStringLiteral("%1.%2.%3").arg(TwoDigits(d.IBMSessionDay()), TwoDigits(d.IBMSessionMonth()), TwoDigits(d.IBMSessionYear()))},
        {N_("Время начала открытой смены"),
         QStringLiteral("%1:%2:%3").arg(TwoDigits(d.IBMSessionHour()), TwoDigits(d.IBMSessionMin()), TwoDigits(d.IBMSessionSec()))},
        {N_("Наличные в кассе"), d.AmountToStr(d.Summ1())},
    };
    // Each row prints the value padded to ten characters and then the translated name.
    for (const auto &v : values)
        r.AddPlain(ValueLine(v.Value, GetRes(v.Name)));
    AddAll(r, IBMStatusBytesLines(bytes));
    r.AddPlain(CountLine(GetRes("Флаги"), d.IBMFlags()));
    AddFlags(r, kLongFlags, d.IBMFlags());
    AddAll(r, IBMStatusBitsLines(bytes));
}
