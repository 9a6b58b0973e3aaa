// Text printing and font metrics: lines of text onto the paper tape in the printer's fonts.
//
// The register has one paper, the receipt tape: every print lands there whatever the ribbon
// flags say. A busy printer (a test run, or the test fault Engine::setBusyPrints) answers 80
// or 75 and prints nothing. "&#N;" in a text is the byte N of the register's code page.
#include "emulator/engine/Engine.h"
#include "emulator/engine/Fonts.h"
#include "emulator/engine/ModelParams.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Printer.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QRegularExpression>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kDefaultFont = 1;
constexpr int kWideFont = 2; // twice the width of the receipt font

// Model parameters that say whether the printer wraps a long line (else it cuts it).
constexpr int kParamWrapString = 45;         // PrintString
constexpr int kParamWrapStringWithFont = 46; // PrintStringWithFont

enum class LongLines { Wrap, Cut };

// The lines of a text: split at CR LF, CR or LF; a break at the very end ends the last line
// rather than starting an empty one. An empty text is one empty line.
QStringList textLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The printed lines of a text in a font of `width` characters per line.
QStringList layOut(const QString &text, int width, LongLines longLines)
{
    QStringList printed;
    for (const QString &line : textLines(text)) {
        if (longLines == LongLines::Cut || line.size() <= width) {
            printed << line.left(width);
            continue;
        }
        for (qsizetype pos = 0; pos < line.size(); pos += width)
            printed << line.mid(pos, width);
    }
    return printed;
}

int printText(Call &c, const QString &text, int font, LongLines longLines)
{
    if (const int busy = c.engine.takeBusyPrint())
        return busy;
    if (const int busy = printer::busyAnswer(c.store, c.profile))
        return busy;
    const std::optional<FontMetrics> metrics = fontMetrics(c.store, c.profile, font);
    if (!metrics)
        return kResultBadParameter;
    const QStringList lines = layOut(printer::expandByteEscapes(text), charsPerLine(*metrics), longLines);
    printLines(c.store, lines, font);
    printer::notePrinted(c.store, c.profile, int(lines.size()));
    c.store.setValue(key::lastPrintResult, 0);
    return 0;
}

LongLines longLinesBy(Call &c, int param)
{
    return modelParamFlag(c.store, c.profile, param) ? LongLines::Wrap : LongLines::Cut;
}

int printString(Call &c)
{
    return printText(c, c.inStr(PropId::StringForPrinting), kDefaultFont, longLinesBy(c, kParamWrapString));
}

int printStringWithFont(Call &c)
{
    return printText(c, c.inStr(PropId::StringForPrinting), c.inInt(PropId::FontType),
                     longLinesBy(c, kParamWrapStringWithFont));
}

int printStringWithWrap(Call &c)
{
    return printText(c, c.inStr(PropId::StringForPrinting), kDefaultFont, LongLines::Wrap);
}

int printWideString(Call &c)
{
    return printText(c, c.inStr(PropId::StringForPrinting), kWideFont, longLinesBy(c, kParamWrapString));
}

// Font metrics are a system administrator's query.
int getFontMetrics(Call &c)
{
    if (operatorForPassword(c.store, c.profile, c.inInt(PropId::Password)) != kSysAdminOperator)
        return kResultWrongPassword;
    const std::optional<FontMetrics> metrics = fontMetrics(c.store, c.profile, c.inInt(PropId::FontType));
    if (!metrics)
        return kResultBadParameter;
    c.out(PropId::CharWidth, metrics->charWidth);
    c.out(PropId::PrintWidth, metrics->printWidth);
    c.out(PropId::CharHeight, metrics->charHeight);
    c.out(PropId::FontCount, fontCount(c.profile));
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::PrintString, &printString},
    {MethodId::PrintStringWithFont, &printStringWithFont},
    {MethodId::PrintStringWithWrap, &printStringWithWrap},
    {MethodId::PrintWideString, &printWideString},
    {MethodId::GetFontMetrics, &getFontMetrics},
};

} // namespace

HandlerTable textPrintHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
