#pragma once
// Report lines of the status, fiscal storage and marking pages.
//
//   memo line   one blank, then the text
//   field line  memo line of Format("%-*s: %s", width, label, value): the label padded with
//               blanks to the width (a longer label is not cut), ": ", the value
//   yes/no line field line whose value is "[да]" or "[нет]"
//   separator   memo line of hyphens
//   plain line  the text as it is
//
// The widths differ per page; TReportLayout holds them.

#include <QString>
#include <QStringList>
#include <functional>

struct TReportLayout {
    int FieldWidth;     // width of a field line's label
    int BoolWidth;      // width of a yes/no line's label
    int SeparatorWidth; // hyphens in a separator

    static constexpr TReportLayout FiscalStorage() { return {24, 40, 40}; }
};

// Format("%-*s: %s", Width, Label, Value), without the leading blank.
QString FieldText(const QString &Label, const QString &Value, int Width);

class TReportLines {
public:
    using TSink = std::function<void(const QString &Line)>;

    // Each line goes to Sink as it is written.
    explicit TReportLines(TSink Sink, TReportLayout Layout = TReportLayout::FiscalStorage());

    const TReportLayout &Layout() const { return FLayout; }

    // The text as it is; a line break inside it (CR LF or LF) starts a new line.
    void AddPlain(const QString &Text);
    void AddMemoLine(const QString &Text);
    void AddLineWidth(const QString &Label, const QString &Value, int Width);
    void AddLine(const QString &Label, const QString &Value);
    void AddBool(const QString &Label, bool Value);
    void AddBoolWidth(const QString &Label, bool Value, int Width);
    void AddSeparator();
    void AddSeparatorWidth(int Width);

private:
    TSink FSink;
    TReportLayout FLayout;
};

// A text with the Delphi-style placeholders %d and %s filled in order from Args (the formats
// of the pages are kept in that form, which is also their catalogue text).
QString FormatArgs(const QString &Format, const QStringList &Args);
// A value's 32-bit pattern in at least MinDigits upper-case hexadecimal digits ("%.4x").
QString HexDigits(qint64 Value, int MinDigits);
// Codes as the pages print them: "%.2xh" (at least two upper-case hexadecimal digits and h).
QString HexCode(qint64 Code);
// A 32-bit value the driver keeps in a signed integer (document number, fiscal sign) as the
// unsigned number it stands for.
QString UInt32Text(int Value);
