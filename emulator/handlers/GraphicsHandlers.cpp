// Graphics: dot lines loaded into the graphics memory one by one, in blocks or all at once, and
// printed by range, enlarged, from the 512 buffer, or as one line repeated.
#include "emulator/engine/Engine.h"
#include "emulator/engine/Graphics.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Printer.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include "common/CodePage.h"

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kMaxScale = 255;
constexpr int kMaxRepeat = 65535;

using graphics::Buffer;

int mayPrint(Call &c)
{
    if (const int busy = c.engine.takeBusyPrint())
        return busy;
    return printer::busyAnswer(c.store, c.profile);
}

// LineData carries one character per byte.
QByteArray lineData(Call &c) { return StringToCp1251(c.inStr(PropId::LineData)); }

// One row into line LineNumber of the extended buffer, as long as it was sent (up to the paper).
int loadLineData(Call &c)
{
    QByteArray row = lineData(c);
    row.truncate(graphics::maxRowBytes(c.store, c.profile));
    return graphics::load(c.store, c.profile, Buffer::Extended, c.inInt(PropId::LineNumber), row, int(row.size()), 1);
}

// Rows of 40 bytes from line LineNumber on: one or several (a block), or all of a picture.
int loadRowsOf40(Call &c)
{
    const QByteArray data = lineData(c);
    const int rows = int((data.size() + graphics::kExtendedRowBytes - 1) / graphics::kExtendedRowBytes);
    return graphics::load(c.store, c.profile, Buffer::Extended, c.inInt(PropId::LineNumber), data, graphics::kExtendedRowBytes, rows);
}

// LineNumber rows of LineLength bytes from line FirstLineNumber on, into the buffer GraphBufferType.
int loadGraphics512(Call &c)
{
    const int type = c.inInt(PropId::GraphBufferType);
    if (type != int(Buffer::Extended) && type != int(Buffer::Wide))
        return kResultBadParameter;
    const QByteArray data = lineData(c);
    const int rowBytes = c.inInt(PropId::LineLength);
    const int rows = c.inInt(PropId::LineNumber);
    if (rowBytes < 1 || data.size() != qint64(rowBytes) * rows)
        return kResultBadParameter;
    return graphics::load(c.store, c.profile, static_cast<Buffer>(type), c.inInt(PropId::FirstLineNumber), data, rowBytes, rows);
}

int drawFrom(Call &c, Buffer buffer, int vertical, int horizontal)
{
    if (vertical < 1 || vertical > kMaxScale || horizontal < 1 || horizontal > kMaxScale)
        return kResultBadParameter;
    int rowBytes = 0;
    const std::optional<QByteArray> rows =
        graphics::rows(c.store, c.profile, buffer, c.inInt(PropId::FirstLineNumber), c.inInt(PropId::LastLineNumber), &rowBytes);
    if (!rows)
        return kResultBadParameter;
    if (const int rc = mayPrint(c))
        return rc;
    int scaledBytes = 0;
    const QByteArray dots = graphics::scale(*rows, rowBytes, vertical, horizontal, graphics::maxRowBytes(c.store, c.profile), &scaledBytes);
    printImage(c.store, dots, scaledBytes);
    printer::notePrinted(c.store, c.profile, 1);
    return 0;
}

int draw(Call &c) { return drawFrom(c, Buffer::Extended, 1, 1); }

int drawScale(Call &c) { return drawFrom(c, Buffer::Extended, c.inInt(PropId::VertScale), c.inInt(PropId::HorizScale)); }

int printGraphics512(Call &c) { return drawFrom(c, Buffer::Wide, c.inInt(PropId::VertScale), c.inInt(PropId::HorizScale)); }

// One dot line printed LineNumber times; an empty line feeds blank dots.
int printLine(Call &c)
{
    const int count = c.inInt(PropId::LineNumber);
    if (count < 1 || count > kMaxRepeat)
        return kResultBadParameter;
    QByteArray row = lineData(c);
    if (c.inBool(PropId::LineSwapBytes))
        row = graphics::swapBits(row);
    row.truncate(graphics::maxRowBytes(c.store, c.profile));
    if (const int rc = mayPrint(c))
        return rc;
    if (row.isEmpty())
        row = QByteArray(1, '\0');
    printImage(c.store, row.repeated(count), int(row.size()));
    printer::notePrinted(c.store, c.profile, 1);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::LoadLineData, &loadLineData},
    {MethodId::LoadLineDataEx, &loadRowsOf40},
    {MethodId::WideLoadLineData, &loadRowsOf40},
    {MethodId::LoadGraphics512, &loadGraphics512},
    {MethodId::Draw, &draw},
    {MethodId::DrawEx, &draw},
    {MethodId::DrawScale, &drawScale},
    {MethodId::PrintGraphics512, &printGraphics512},
    {MethodId::PrintLine, &printLine},
};

} // namespace

HandlerTable graphicsHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
