// TDriver's operations: model parameters and capabilities, device tables, fiscal-data tags,
// amount text, raw frames and text printing.
#include "driver/wrapper/untDriver.h"

#include "common/BinUtils.h"
#include "common/NumberText.h"
#include "common/StrictConvert.h"
#include "driver/core/ResultCodes.h"

#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <climits>

namespace {

// Models of the second type.
constexpr int kModelType2[] = {16, 19, 20, 21, 27, 28, 29, 30, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 45, 46};

// Table numbers that stand for a model's own table, and the parameter that gives its number.
struct TableAlias {
    int table;
    int parameter;
};
// CorrectTableNumber looks table numbers up here; a number that is not listed passes through
// unchanged.
constexpr TableAlias kTableAliases[] = {
    {18, 72}, // fiscal storage
    {19, 73}, // OFD
};

// The values given to SetTagType; each AddTag and SendTag method sets one of them before its
// value.
enum TagTypeCode : int { kTagByte = 0, kTagVLN = 3, kTagUnixTime = 6, kTagString = 7 };

// Passed to SetBinaryConversion, so TransferBytes carries hex text; BytesToHex and HexToBytes
// convert on either side.
constexpr int kHexConversion = 1;

constexpr int kLineWidthFallback = 40;
constexpr int kPrintAttempts = 5;
constexpr unsigned long kBusyPauseMs = 50;

// PrintText retries only these two codes.
bool isPrinterBusy(int code) { return code == zelmar::kRegPrinterBusy || code == zelmar::kRegWaitingPrintContinue; }

// Sets Password for the lifetime of the guard and puts the old value back on every exit.
class TPasswordGuard {
public:
    // The old Password is read before the new one is set, so the destructor restores the caller's
    // value even when a Check in between throws.
    TPasswordGuard(TZelmar &Driver, int Password) : FDriver(Driver), FSaved(Driver.Password())
    {
        FDriver.SetPassword(Password);
    }
    ~TPasswordGuard() { FDriver.SetPassword(FSaved); }
    TPasswordGuard(const TPasswordGuard &) = delete;
    TPasswordGuard &operator=(const TPasswordGuard &) = delete;

private:
    TZelmar &FDriver;
    int FSaved;
};

// The lines of a text, split at CR LF, CR or LF. A break at the very end ends the last line
// rather than starting another, and an empty text has no lines.
QStringList TextLines(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    // CR LF is tried first, so the pair counts as one break, not two. Example: "a\r\nb\n" splits
    // into "a", "b" and "", and the trailing "" is dropped, leaving two lines.
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList Lines = Text.split(LineBreak);
    // Only one trailing empty entry is removed, so "a\n\n" gives "a" and "", and the blank line is
    // kept.
    if (Lines.last().isEmpty())
        Lines.removeLast();
    return Lines;
}

// A line cut into chunks of at most Width characters from the left (a surrogate pair is one
// character); an empty line is one empty chunk.
QStringList LineChunks(const QString &Line, int Width)
{
    QStringList Chunks;
    qsizetype Start = 0;
    int Count = 0;
    // Count counts characters while Pos moves by UTF-16 units. A chunk is cut only when another
    // character follows a full one. Example: Width 3 and "abcdefg" give "abc", "def" and "g",
    // while "abc" gives only "abc". An empty line skips the loop and yields one empty chunk.
    for (qsizetype Pos = 0; Pos < Line.size();) {
        if (Count == Width) {
            Chunks << Line.mid(Start, Pos - Start);
            Start = Pos;
            Count = 0;
        }
        // A lone high surrogate, or one at the end of the line, counts as a single character.
        const bool Pair = Line[Pos].isHighSurrogate() && Pos + 1 < Line.size() && Line[Pos + 1].isLowSurrogate();
        Pos += Pair ? 2 : 1;
        ++Count;
    }
    Chunks << Line.mid(Start);
    return Chunks;
}

} // namespace

EDriverCheck::EDriverCheck(int ResultCode, const QString &Description)
    : EError(QStringLiteral("(%1) %2").arg(ResultCode).arg(Description)), FResultCode(ResultCode)
{
}

void TDriver::Check(int ResultCode) const
{
    // The description is read from the driver when the exception is thrown.
    if (ResultCode != 0)
        throw EDriverCheck(ResultCode, ResultCodeDescription());
}

// --- model parameters --------------------------------------------------------------------------

int TDriver::ReadIntParam(int ParamID)
{
    // Nested calls take this lock again while already holding it: ReadTableInt reaches here
    // through CorrectTableNumber, and PrintText through GetPrintStringWidth.
    QMutexLocker Lock(&mutex());
    SetModelParamNumber(ParamID);
    Check(ReadModelParamValue());
    return StrToInt32Strict(ModelParamValue().toString());
}

bool TDriver::ReadBoolParam(int ParamID)
{
    QMutexLocker Lock(&mutex());
    SetModelParamNumber(ParamID);
    Check(ReadModelParamValue());
    const QVariant Value = ModelParamValue();
    // A bool is returned as it is. A string is true only for "True" in any letter case. Every
    // other type goes through toLongLong and is true when the result is non-zero.
    switch (Value.typeId()) {
    case QMetaType::Bool: return Value.toBool();
    case QMetaType::QString: return Value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    default: return Value.toLongLong() != 0;
    }
}

// Each ZCAP entry in capabilities.inc becomes a method that returns the Int or Bool read of its
// parameter. Example: ZCAP(X, Int, 5) expands to int TDriver::X() { return ReadIntParam(5); }.
#define ZCAP(Name, Kind, Parameter) \
    ZCAP_RESULT_##Kind TDriver::Name() { return Read##Kind##Param(Parameter); }
#include "driver/wrapper/capabilities.inc"
#undef ZCAP

bool TDriver::IsModelType2()
{
    const int Model = GetModelID();
    // Any model ID not in kModelType2 gives false.
    return std::find(std::begin(kModelType2), std::end(kModelType2), Model) != std::end(kModelType2);
}

// --- device tables -----------------------------------------------------------------------------

int TDriver::CorrectTableNumber(int TableNumber)
{
    // An aliased number is read from the device, so a failed parameter read raises EDriverCheck
    // before any table is touched.
    for (const TableAlias &Alias : kTableAliases)
        if (Alias.table == TableNumber)
            return ReadIntParam(Alias.parameter);
    return TableNumber;
}

int TDriver::ReadTableInt(int Table, int Row, int Field)
{
    QMutexLocker Lock(&mutex());
    // The number is resolved first, so the parameter read is finished before the table coordinates
    // are set, all under the one lock.
    const int RealTable = CorrectTableNumber(Table);
    SetRowNumber(Row);
    SetTableNumber(RealTable);
    SetFieldNumber(Field);
    Check(ReadTable());
    return ValueOfFieldInteger();
}

QString TDriver::ReadTableStr(int Table, int Row, int Field)
{
    QMutexLocker Lock(&mutex());
    const int RealTable = CorrectTableNumber(Table);
    SetRowNumber(Row);
    SetTableNumber(RealTable);
    SetFieldNumber(Field);
    Check(ReadTable());
    return ValueOfFieldString();
}

// The table number is used as given, with no alias. Any non-zero ReadTable code returns Default,
// e.g. ReadTableDef(5, 1, 0, 2) gives 0 when that read fails.
int TDriver::ReadTableDef(int Table, int Row, int Default, int Field)
{
    QMutexLocker Lock(&mutex());
    SetRowNumber(Row);
    SetTableNumber(Table);
    SetFieldNumber(Field);
    if (ReadTable() != 0)
        return Default;
    return ValueOfFieldInteger();
}

void TDriver::WriteTableInt(int Table, int Row, int Value, int Field)
{
    QMutexLocker Lock(&mutex());
    SetTableNumber(Table);
    SetRowNumber(Row);
    SetFieldNumber(Field);
    SetValueOfFieldInteger(Value);
    Check(WriteTable());
}

// --- fiscal-data tags --------------------------------------------------------------------------

void TDriver::AddTagByte(int Tag, int Value)
{
    // Number, type and value are set under one lock hold, so another thread cannot set its own tag
    // properties before FNAddTag runs.
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagByte);
    SetTagValueInt(Value);
    Check(FNAddTag());
}

void TDriver::AddTagStr(int Tag, const QString &Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagString);
    SetTagValueStr(Value);
    Check(FNAddTag());
}

void TDriver::AddTagUnixTime(int Tag, TDateTime Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagUnixTime);
    SetTagValueDateTime(Value);
    Check(FNAddTag());
}

void TDriver::AddTagVLN(int Tag, const QString &Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagVLN);
    SetTagValueVLN(Value);
    Check(FNAddTag());
}

void TDriver::SendTagStr(int Tag, const QString &Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagString);
    SetTagValueStr(Value);
    Check(FNSendTag());
}

void TDriver::SendTagStrOperation(int Tag, const QString &Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagString);
    SetTagValueStr(Value);
    Check(FNSendTagOperation());
}

void TDriver::SendTagUnixTime(int Tag, TDateTime Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagUnixTime);
    SetTagValueDateTime(Value);
    Check(FNSendTag());
}

void TDriver::SendTagUnixTimeOperation(int Tag, TDateTime Value)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    SetTagType(kTagUnixTime);
    SetTagValueDateTime(Value);
    Check(FNSendTagOperation());
}

void TDriver::BeginSTLVTag(int Tag)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    Check(FNBeginSTLVTag());
}

void TDriver::SendSTLVTag(int Tag)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    Check(FNSendSTLVTag());
}

void TDriver::SendSTLVTagOperation(int Tag)
{
    QMutexLocker Lock(&mutex());
    SetTagNumber(Tag);
    Check(FNSendSTLVTagOperation());
}

// --- amounts -----------------------------------------------------------------------------------

QString TDriver::AmountToStr(Currency Amount)
{
    // Currency counts ten-thousandths. Example: 123456 with PointPosition gives 1234 hundredths
    // plus 1 for the remainder 56, so Cents is 1235 and the text is "12", the separator, then
    // "35". Without PointPosition, 123456 / 10000 gives "12".
    constexpr quint64 kUnitsPerWhole = 10000;
    constexpr quint64 kUnitsPerCent = 100;
    const bool Negative = Amount < 0;
    // The magnitude in unsigned arithmetic, so that the smallest amount has one too.
    const quint64 Magnitude = Negative ? 0 - static_cast<quint64>(Amount) : static_cast<quint64>(Amount);
    if (!PointPosition()) {
        const quint64 Whole = Magnitude / kUnitsPerWhole;
        // The minus sign is dropped when the whole part is 0, so -5000 prints as "0".
        return (Negative && Whole != 0 ? QStringLiteral("-") : QString()) + QString::number(Whole);
    }
    // Hundredths, half away from zero.
    const quint64 Cents = Magnitude / kUnitsPerCent + (Magnitude % kUnitsPerCent >= kUnitsPerCent / 2 ? 1 : 0);
    // With PointPosition, -5000 makes Cents 50 and the text "-0", the separator, then "50".
    const QString Fraction = QStringLiteral("%1").arg(Cents % 100, 2, 10, QLatin1Char('0'));
    return (Negative && Cents != 0 ? QStringLiteral("-") : QString()) + QString::number(Cents / 100)
        + DecimalSeparator() + Fraction;
}

// --- raw frames --------------------------------------------------------------------------------

int TDriver::SendCommand(const QByteArray &Bytes)
{
    QMutexLocker Lock(&mutex());
    SetBinaryConversion(kHexConversion);
    SetTransferBytes(BytesToHex(Bytes));
    return ExchangeBytes();
}

int TDriver::SendCommand(const QByteArray &Bytes, QByteArray &Response)
{
    QMutexLocker Lock(&mutex());
    // The nested SendCommand takes this lock again while it is held.
    const int Result = SendCommand(Bytes);
    // On failure TransferBytes still holds the request: it is no answer.
    Response = Result == 0 ? HexToBytes(TransferBytes()) : QByteArray();
    return Result;
}

// --- printing ----------------------------------------------------------------------------------

int TDriver::GetPrintStringWidth(int Font)
{
    QMutexLocker Lock(&mutex());
    // GetFontMetrics runs under SysAdminPassword; the guard puts the caller's password back when
    // this method returns or throws.
    TPasswordGuard Guard(*this, SysAdminPassword());
    SetFontType(Font);
    Check(GetFontMetrics());
    // A zero CharWidth takes the fallback before any division.
    if (CharWidth() == 0)
        return kLineWidthFallback;
    // Sixty-four bits: the smallest width divided by -1 does not fit in an int.
    const qint64 Width = qint64(PrintWidth()) / qint64(CharWidth());
    // A character wider than the line would give chunks of no characters and never end.
    return Width < 1 || Width > INT_MAX ? kLineWidthFallback : int(Width);
}

void TDriver::PrintText(const QString &Text, int Font)
{
    QMutexLocker Lock(&mutex());
    // Font 0 prints the whole text with one PrintStringWithWrap call and no busy retry.
    if (Font == 0) {
        SetStringForPrinting(Text);
        Check(PrintStringWithWrap());
        return;
    }
    // The width is read first; the guard inside GetPrintStringWidth has already restored the
    // caller's password before any chunk is printed.
    const int Width = GetPrintStringWidth(Font);
    for (const QString &Line : TextLines(Text)) {
        for (const QString &Chunk : LineChunks(Line, Width)) {
            SetStringForPrinting(Chunk);
            int Result = 0;
            // Example: busy on attempts 1 to 4 and success on 5 makes four 50 ms pauses. Busy on
            // all five leaves the busy code in Result. Any other error ends the loop at once.
            for (int Attempt = 1; Attempt <= kPrintAttempts; ++Attempt) {
                SetFontType(Font);
                Result = PrintStringWithFont();
                if (!isPrinterBusy(Result) || Attempt == kPrintAttempts)
                    break;
                QThread::msleep(kBusyPauseMs);
            }
            // A failure raises EDriverCheck and skips the remaining chunks; the chunks before it
            // have already been sent.
            Check(Result);
        }
    }
}
