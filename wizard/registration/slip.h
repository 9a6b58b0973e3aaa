#pragma once
// Unit slip: TSlip, a small line formatter for fixed-width text such as the lines of a register's
// receipt. The registration report (RegReport.h) is built into one.

#include <QString>
#include <QStringList>

namespace wizard {

class TSlip {
public:
    explicit TSlip(int Width = 0) : FWidth(Width) {}

    void Clear() { FLines.clear(); }
    // Centered: one line of max(0, (width - length) / 2) blanks and the text. Otherwise the text
    // cut into lines of the width, from the start; an empty text adds nothing. A width below 1
    // cuts nothing: the text is one line.
    void AddStr(const QString &Text, bool Centered = false);
    // Right-aligned: name, at least one blank, value, filling the width (a long pair wraps as
    // AddStr cuts it). Otherwise AddPair2.
    void AddPair(const QString &Name, const QString &Value);
    // One line, never cut: the name padded with blanks to the name column, ": ", the value.
    void AddPair2(const QString &Name, const QString &Value);

    const QStringList &Lines() const { return FLines; }
    int Width() const { return FWidth; }
    void SetWidth(int Width) { FWidth = Width; }
    int Width2() const { return FWidth2; }
    void SetWidth2(int Width) { FWidth2 = Width; }
    bool RightAligned() const { return FRightAligned; }
    void SetRightAligned(bool Value) { FRightAligned = Value; }

private:
    QStringList FLines;
    int FWidth = 0;
    int FWidth2 = 0;
    bool FRightAligned = false;
};

} // namespace wizard
