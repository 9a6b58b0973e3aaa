/*
 * Formats report lines and hands each one to the sink at once. Field, yes/no and separator lines
 * all pass through AddMemoLine, which adds the leading blank, while AddPlain splits its text into
 * lines and sends them unchanged. The layout supplies the default widths. FormatArgs and the hex
 * helpers build values for those lines.
 */
#include "common/ReportLines.h"

#include "common/untTypes.h"

#include <QRegularExpression>

QString FieldText(const QString &Label, const QString &Value, int Width)
{
    // With Width 6, "INN" gives "INN   : " followed by the value; passing false keeps a longer
    // label whole.
    return Label.leftJustified(Width, QLatin1Char(' '), false) + QStringLiteral(": ") + Value;
}

TReportLines::TReportLines(TSink Sink, TReportLayout Layout) : FSink(std::move(Sink)), FLayout(Layout) {}

void TReportLines::AddPlain(const QString &Text)
{
    // A lone CR also breaks the line, and an empty text still sends one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : Text.split(lineBreak))
        FSink(line);
}

void TReportLines::AddMemoLine(const QString &Text) { FSink(QLatin1Char(' ') + Text); }

void TReportLines::AddLineWidth(const QString &Label, const QString &Value, int Width)
{
    AddMemoLine(FieldText(Label, Value, Width));
}

void TReportLines::AddLine(const QString &Label, const QString &Value) { AddLineWidth(Label, Value, FLayout.FieldWidth); }

void TReportLines::AddBool(const QString &Label, bool Value) { AddBoolWidth(Label, Value, FLayout.BoolWidth); }

void TReportLines::AddBoolWidth(const QString &Label, bool Value, int Width)
{
    AddLineWidth(Label, BoolToYesNo(Value), Width);
}

void TReportLines::AddSeparator() { AddSeparatorWidth(FLayout.SeparatorWidth); }

void TReportLines::AddSeparatorWidth(int Width) { AddMemoLine(QString(Width, QLatin1Char('-'))); }

QString FormatArgs(const QString &Format, const QStringList &Args)
{
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < Format.size(); ++i) {
        // A placeholder with no argument left is copied as it is: "%d of %d" with the single
        // argument "3" gives "3 of %d".
        if (Format[i] == QLatin1Char('%') && i + 1 < Format.size()
            && (Format[i + 1] == QLatin1Char('d') || Format[i + 1] == QLatin1Char('s')) && next < Args.size()) {
            out += Args[next++];
            ++i;
        } else {
            out += Format[i];
        }
    }
    return out;
}

QString HexDigits(qint64 Value, int MinDigits)
{
    // Only the low 32 bits are printed: -1 gives "FFFFFFFF", and 10 with MinDigits 2 gives "0A".
    return QString::number(static_cast<quint64>(Value) & 0xFFFFFFFFu, 16).toUpper().rightJustified(MinDigits, QLatin1Char('0'));
}

QString HexCode(qint64 Code) { return HexDigits(Code, 2) + QLatin1Char('h'); }

QString UInt32Text(int Value) { return QString::number(static_cast<quint32>(Value)); }
