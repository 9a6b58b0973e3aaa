// Barcodes: the linear codes the register draws as dot lines or into its graphics memory, an
// EAN-13 by its own command, the codes of the printer's generator, and the two-dimensional codes
// given at once or loaded in blocks first. Each lands on the paper with its data as sent and
// the way it is drawn.
#include "common/BinUtils.h"
#include "common/CodePage.h"
#include "emulator/engine/BarcodeRaster.h"
#include "emulator/engine/Engine.h"
#include "emulator/engine/Graphics.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Printer.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <algorithm>
#include <optional>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;
using barcode::Drawing;
using barcode::Symbology;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kMaxHeight = 1199;
constexpr int kMaxBlockBytes = 64;
constexpr int kLastBlock = 255;
constexpr int kDefaultModule2D = 3;
constexpr int kDefaultModule1D = 2;
constexpr int kDefaultHeight = 100;

// How a type of a table is drawn: its symbology, and whether the way asked for may draw it.
struct TypeEntry {
    int type;
    Symbology symbology;
    bool asLines = true;    // may be drawn as dot lines
    bool asGraphics = true; // may be drawn into the graphics memory
};

// The types the register draws itself, as dot lines or graphics.
constexpr TypeEntry kDrawnTypes[] = {
    {0, Symbology::Code128, true, false},  {1, Symbology::Code128, true, false}, {2, Symbology::Code128, true, false},
    {3, Symbology::QRCode, false, true},   {4, Symbology::Code128},             {5, Symbology::Code39},
    {6, Symbology::Code93},                {7, Symbology::ITF},                 {8, Symbology::UPCA},
    {9, Symbology::UPCE},                  {10, Symbology::PDF417, false, true}, {11, Symbology::Aztec, false, true},
    {12, Symbology::ITF},
};

// The types of the printer's generator.
constexpr TypeEntry kPrinterTypes[] = {
    {0, Symbology::UPCA},
    {1, Symbology::UPCE},
    {2, Symbology::EAN13},
    {3, Symbology::EAN8},
    {4, Symbology::Code39},
    {5, Symbology::ITF},
    {6, Symbology::Codabar},
    {7, Symbology::Code93},
    {8, Symbology::Code128},
    {10, Symbology::PDF417},
    {11, Symbology::DataBar},
    {12, Symbology::DataBarTruncated},
    {13, Symbology::DataBarLimited},
    {14, Symbology::DataBarExpanded},
    {15, Symbology::DataBarStacked},
    {16, Symbology::DataBarStackedOmni},
    {17, Symbology::DataBarExpandedStacked},
    {20, Symbology::Code32},
};

// The two-dimensional types; the EGAIS code is a QR code.
constexpr TypeEntry kTwoDTypes[] = {
    {0, Symbology::PDF417}, {1, Symbology::DataMatrix}, {2, Symbology::Aztec}, {3, Symbology::QRCode}, {131, Symbology::QRCode},
};

template <size_t N> const TypeEntry *find(const TypeEntry (&table)[N], int type)
{
    for (const TypeEntry &e : table)
        if (e.type == type)
            return &e;
    return nullptr;
}

// The type's symbology, or 0x33 for a type the table lacks or the way refuses.
int symbologyOf(const TypeEntry *entry, bool asLines, Symbology *symbology)
{
    if (!entry || (asLines ? !entry->asLines : !entry->asGraphics))
        return kResultBadParameter;
    *symbology = entry->symbology;
    return 0;
}

int mayPrint(Call &c)
{
    if (const int busy = c.engine.takeBusyPrint())
        return busy;
    return printer::busyAnswer(c.store, c.profile);
}

// Prints the code when the data fits it and the code fits the paper; 0x33 when not.
int printCode(Call &c, const QByteArray &data, const Drawing &drawing)
{
    const std::optional<QImage> image = barcode::render(data, drawing);
    if (!image || image->width() > graphics::maxRowBytes(c.store, c.profile) * 8)
        return kResultBadParameter;
    if (const int rc = mayPrint(c))
        return rc;
    printBarcode(c.store, data, drawing.toText());
    printer::notePrinted(c.store, c.profile, 1);
    return 0;
}

QByteArray barCodeBytes(Call &c) { return StringToCp1251(c.inStr(PropId::BarCode)); }

// A linear code as the register draws it: bar width, height, alignment and text from the call.
int drawnCode(Call &c, bool asLines, Drawing *d)
{
    Symbology s;
    if (const int rc = symbologyOf(find(kDrawnTypes, c.inInt(PropId::BarcodeType)), asLines, &s))
        return rc;
    const int height = c.inInt(PropId::LineNumber);
    const int align = c.inInt(PropId::BarcodeAlignment);
    const int text = c.inInt(PropId::PrintBarcodeText);
    const int barWidth = c.inInt(PropId::BarWidth);
    if (height < 1 || height > kMaxHeight || align < 0 || align > 2 || text < 0 || text > 3 || barWidth < 1 || barWidth > 8)
        return kResultBadParameter;
    d->symbology = s;
    d->module = barWidth;
    d->height = height;
    d->align = align;
    d->hri = text;
    return 0;
}

int printBarcodeLine(Call &c)
{
    Drawing d;
    if (const int rc = drawnCode(c, true, &d))
        return rc;
    return printCode(c, barCodeBytes(c), d);
}

// Drawn into the graphics memory from FirstLineNumber on (as far as it reaches), then printed.
int printBarcodeGraph(Call &c)
{
    Drawing d;
    if (const int rc = drawnCode(c, false, &d))
        return rc;
    const QByteArray data = barCodeBytes(c);
    const std::optional<QImage> image = barcode::render(data, d);
    if (!image)
        return kResultBadParameter;
    const int rowBytes = graphics::maxRowBytes(c.store, c.profile);
    const int first = c.inInt(PropId::FirstLineNumber);
    const int rows = std::min(image->height(), graphics::lineCount(c.store, c.profile) - first);
    if (rows < 1)
        return kResultBadParameter;
    if (const int rc = graphics::load(c.store, c.profile, graphics::Buffer::Extended, first,
                                      barcode::toDotRows(*image, rowBytes, d.align), rowBytes, rows))
        return rc;
    return printCode(c, data, d);
}

// The register's own EAN-13.
int printBarCode(Call &c)
{
    Drawing d;
    d.symbology = Symbology::EAN13;
    d.module = kDefaultModule1D;
    d.height = kDefaultHeight;
    d.hri = 1;
    return printCode(c, barCodeBytes(c), d);
}

// The printer's generator: the text position is 1 above, 2 below, 3 both.
int printBarcodeUsingPrinter(Call &c)
{
    Symbology s;
    if (const int rc = symbologyOf(find(kPrinterTypes, c.inInt(PropId::BarcodeType)), true, &s))
        return rc;
    const int height = c.inInt(PropId::LineNumber);
    const int barWidth = c.inInt(PropId::BarWidth);
    const int position = c.inInt(PropId::HRIPosition);
    if (height < 1 || height > kMaxHeight || barWidth < 1 || barWidth > 8 || position < 0 || position > 3)
        return kResultBadParameter;
    Drawing d;
    d.symbology = s;
    d.module = barWidth;
    d.height = height;
    d.hri = position == 1 ? 2 : position == 2 ? 1 : position;
    return printCode(c, barCodeBytes(c), d);
}

// The five parameters of a two-dimensional code: the module size (parameter 3), the PDF417 row
// height (parameter 4, in modules) and the error correction level (parameter 5).
int twoDCode(Call &c, Drawing *d)
{
    Symbology s;
    if (const int rc = symbologyOf(find(kTwoDTypes, c.inInt(PropId::BarcodeType)), false, &s))
        return rc;
    const int align = c.inInt(PropId::BarcodeAlignment);
    if (align < 0 || align > 2)
        return kResultBadParameter;
    for (PropId p : {PropId::BarcodeParameter1, PropId::BarcodeParameter2, PropId::BarcodeParameter3, PropId::BarcodeParameter4,
                     PropId::BarcodeParameter5})
        if (c.inInt(p) < 0 || c.inInt(p) > 255)
            return kResultBadParameter;
    const int module = c.inInt(PropId::BarcodeParameter3);
    d->symbology = s;
    d->module = module > 0 ? std::min(module, 8) : kDefaultModule2D;
    d->height = d->module * std::max(1, c.inInt(PropId::BarcodeParameter4));
    d->align = align;
    const int ecc = c.inInt(PropId::BarcodeParameter5);
    if (s == Symbology::PDF417)
        d->ecc = std::min(ecc, 8);
    else if (s == Symbology::QRCode)
        d->ecc = std::min(ecc, 3) * 2;
    return 0;
}

QString blockKey(int number) { return QStringLiteral("barcode.block.%1").arg(number); }

int loadBlockData(Call &c)
{
    const int number = c.inInt(PropId::BlockNumber);
    if (c.inInt(PropId::BlockType) != 0 || number < 0 || number > kLastBlock)
        return kResultBadParameter;
    const QByteArray bytes = HexToBytes(c.inStr(PropId::BlockDataHex));
    if (bytes.isEmpty() || bytes.size() > kMaxBlockBytes)
        return kResultBadParameter;
    c.store.setValue(blockKey(number), bytes);
    return 0;
}

// The data of BarcodeDataLength bytes from the blocks loaded from BarcodeStartBlockNumber on.
int print2DBarcode(Call &c)
{
    Drawing d;
    if (const int rc = twoDCode(c, &d))
        return rc;
    const int length = c.inInt(PropId::BarcodeDataLength);
    if (length < 1)
        return kResultBadParameter;
    QByteArray data;
    for (int block = c.inInt(PropId::BarcodeStartBlockNumber); data.size() < length; ++block) {
        if (block < 0 || block > kLastBlock || !c.store.has(blockKey(block)))
            return kResultBadParameter;
        data += c.store.value(blockKey(block)).toByteArray();
    }
    return printCode(c, data.left(length), d);
}

// The data given with the call: BlockDataHex when it holds bytes, else BarCode.
int loadAndPrint2DBarcode(Call &c)
{
    Drawing d;
    if (const int rc = twoDCode(c, &d))
        return rc;
    QByteArray data = HexToBytes(c.inStr(PropId::BlockDataHex));
    if (data.isEmpty())
        data = barCodeBytes(c);
    return printCode(c, data, d);
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::PrintBarcodeLine, &printBarcodeLine},
    {MethodId::PrintBarcodeGraph, &printBarcodeGraph},
    {MethodId::PrintBarCode, &printBarCode},
    {MethodId::PrintBarcodeUsingPrinter, &printBarcodeUsingPrinter},
    {MethodId::LoadBlockData, &loadBlockData},
    {MethodId::Print2DBarcode, &print2DBarcode},
    {MethodId::LoadAndPrint2DBarcode, &loadAndPrint2DBarcode},
};

} // namespace

HandlerTable barcodeHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
