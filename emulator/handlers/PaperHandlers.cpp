// Paper handling and documents outside a receipt: feeds and cuts, non-fiscal documents, titles,
// the cliché and the advertising text, attributes, the print buffer, the test run and the
// journal. Every print command answers 80 while a test run lasts.
#include "emulator/engine/Engine.h"
#include "emulator/engine/ModelParams.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Printer.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/StatusState.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QRegularExpression>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Result codes returned to the driver by this file's handlers.
constexpr int kResultBadParameter = 0x33;
constexpr int kResultNotSupported = 0x37;
constexpr int kResultReceiptOpen = 0x4A;
constexpr int kResultWrongOperation = 0x5E;

// The model parameter that tells whether a cutter is fitted; cutCheck refuses to cut without it.
constexpr int kParamCutterPresent = 35;
constexpr int kTextFont = 1;
constexpr int kDocumentEndFeed = 3;
constexpr int kMaxFeedLines = 255;
constexpr int kMaxAttributeNumber = 255;
constexpr int kMaxTestMinutes = 99;

// Store keys: a flag marking an open non-fiscal document, and the running count that
// printDocumentTitle increments.
const QString kNonfiscalOpen = QStringLiteral("printer.nonfiscalOpen");
const QString kThroughNumber = QStringLiteral("printer.throughNumber");

int width(Call &c) { return form::width(c.store, c.profile); }

// Prints in font 1 and counts every printed line towards the printer's usage.
void print(Call &c, const QStringList &lines)
{
    printLines(c.store, lines, kTextFont);
    printer::notePrinted(c.store, c.profile, int(lines.size()));
}

// Prints the advertising trailer when asked, then feeds 3 lines, makes a full cut and counts the 3
// fed lines as printed.
void endDocument(Call &c, bool withTrailer)
{
    if (withTrailer)
        print(c, form::trailer(c.store, c.profile, width(c)));
    feedPaper(c.store, kDocumentEndFeed);
    cutPaper(c.store, false);
    printer::notePrinted(c.store, c.profile, kDocumentEndFeed);
}

// A missing ecrMode is treated as a closed shift, so no receipt is open.
bool receiptOpen(Call &c) { return c.store.intValue(key::ecrMode, kModeShiftClosed) == kModeDocumentOpen; }

// A print command's common refusals; 0 when it may print.
int mayPrint(Call &c)
{
    // A busy answer queued in the engine is checked first. After that comes the printer's own
    // state, and the first nonzero answer wins.
    if (const int busy = c.engine.takeBusyPrint())
        return busy;
    return printer::busyAnswer(c.store, c.profile);
}

// The refusals are checked in order: printer busy, then a receipt already open, then a non-fiscal
// document already open. Only then is the flag set.
int openNonfiscalDocument(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    if (receiptOpen(c))
        return kResultReceiptOpen;
    if (c.store.intValue(kNonfiscalOpen, 0))
        return kResultWrongOperation;
    c.store.setValue(kNonfiscalOpen, 1);
    return 0;
}

// Closing with no document open returns kResultWrongOperation. Otherwise the flag is cleared
// before the document is ended with its trailer.
int closeNonfiscalDocument(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    if (!c.store.intValue(kNonfiscalOpen, 0))
        return kResultWrongOperation;
    c.store.setValue(kNonfiscalOpen, 0);
    endDocument(c, true);
    return 0;
}

// The title of a document: its name, its number and the register's through number of documents.
int printDocumentTitle(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    // The through number is kept in the store and increases on every title, so the first title
    // ever printed gets number 1.
    const qint64 through = c.store.intValue(kThroughNumber, 0) + 1;
    c.store.setValue(kThroughNumber, through);
    const int w = width(c);
    // The first line is the document name, centred. The second line has the document number on the
    // left and the through number on the right.
    print(c, {form::centred(printer::expandByteEscapes(c.inStr(PropId::DocumentName)), w),
              form::spread(QStringLiteral("ДОКУМЕНТ № %1").arg(c.inInt(PropId::DocumentNumber)),
                           QStringLiteral("№ %1").arg(through), w)});
    c.out(PropId::OpenDocumentNumber, int(through));
    return 0;
}

int printCliche(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    print(c, form::head(c.store, c.profile, width(c)));
    return 0;
}

int printTrailer(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    print(c, form::trailer(c.store, c.profile, width(c)));
    return 0;
}

// The end of a printed document: with mode 1 the advertising text first, then the paper is
// fed out and cut.
int finishDocument(Call &c)
{
    if (const int rc = mayPrint(c))
        return rc;
    // Only mode 1 prints the trailer; any other mode just feeds and cuts.
    endDocument(c, c.inInt(PropId::FinishDocumentMode) == 1);
    return 0;
}

// An attribute: its number, then its value line by line.
int printAttribute(Call &c)
{
    const int number = c.inInt(PropId::AttributeNumber);
    // The attribute number is checked before mayPrint, so an out-of-range number is refused even
    // while the printer is busy.
    if (number < 0 || number > kMaxAttributeNumber)
        return kResultBadParameter;
    if (const int rc = mayPrint(c))
        return rc;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const int w = width(c);
    QStringList lines;
    // Each source line is wrapped to the width, and an empty line is kept as a single empty line.
    // This keeps lines from being empty, so lines.first() below always exists.
    for (const QString &line : printer::expandByteEscapes(c.inStr(PropId::AttributeValue)).split(lineBreak)) {
        const QStringList wrapped = form::wrap(line, w);
        lines << (wrapped.isEmpty() ? QStringList{QString()} : wrapped);
    }
    // The first line gets "N:" on the left with the start of the value on the right; attribute 7
    // gives "7:".
    lines.first() = form::spread(QStringLiteral("%1:").arg(number), lines.first(), w);
    print(c, lines);
    return 0;
}

int readPrintBufferLineNumber(Call &c)
{
    const int count = printer::bufferLineCount(c.store);
    c.out(PropId::PrintBufferLineNumber, count);
    c.out(PropId::LineNumber, count); // all of them are printed already
    return 0;
}

int readPrintBufferLine(Call &c)
{
    // The format must lie between 0 and the last BufferFormat value, AllCharacters. A line number
    // that does not exist is also refused, through the empty optional.
    const int format = c.inInt(PropId::PrintBufferFormat);
    if (format < 0 || format > int(printer::BufferFormat::AllCharacters))
        return kResultBadParameter;
    const std::optional<QString> line =
        printer::bufferLine(c.store, c.inInt(PropId::LineNumber), static_cast<printer::BufferFormat>(format));
    if (!line)
        return kResultBadParameter;
    c.out(PropId::StringForPrinting, *line);
    return 0;
}

int clearPrintBuffer(Call &c)
{
    printer::clearBuffer(c.store);
    return 0;
}

int feedDocument(Call &c)
{
    // The count must be 1..255 and at least one ribbon flag must be set. The flags are only
    // checked here; the feed itself does not depend on them.
    const int lines = c.inInt(PropId::StringQuantity);
    if (lines < 1 || lines > kMaxFeedLines)
        return kResultBadParameter;
    if (!c.inBool(PropId::UseReceiptRibbon) && !c.inBool(PropId::UseJournalRibbon) && !c.inBool(PropId::UseSlipDocument))
        return kResultBadParameter;
    if (const int rc = mayPrint(c))
        return rc;
    feedPaper(c.store, lines);
    printer::notePrinted(c.store, c.profile, lines);
    return 0;
}

// CutType true: a partial cut that leaves the receipt hanging; false: a full cut.
int cutCheck(Call &c)
{
    // Without a cutter the command is refused before the busy check.
    if (!modelParamFlag(c.store, c.profile, kParamCutterPresent))
        return kResultNotSupported;
    if (const int rc = mayPrint(c))
        return rc;
    cutPaper(c.store, c.inBool(PropId::CutType));
    return 0;
}

int test(Call &c)
{
    // The run may last 0..99 minutes. Beyond that, fn::startTestRun's result decides the answer.
    const int minutes = c.inInt(PropId::RunningPeriod);
    if (minutes < 0 || minutes > kMaxTestMinutes)
        return kResultBadParameter;
    return printer::startTestRun(c.store, c.profile, minutes);
}

int interruptTest(Call &c)
{
    // Interrupting always answers 0, whether or not a test run is going.
    printer::interruptTestRun(c.store, c.profile);
    return 0;
}

// Operation 0 prints the journal, 1 clears it.
int journalOperation(Call &c)
{
    // Type 0 prints the journal after the busy check, type 1 clears it without any check, and any
    // other type is refused.
    switch (c.inInt(PropId::OperationType)) {
    case 0:
        if (const int rc = mayPrint(c))
            return rc;
        return printer::printJournal(c.store, c.profile);
    case 1: printer::clearJournal(c.store); return 0;
    default: return kResultBadParameter;
    }
}

// Binds each paper method id to its handler. Handlers.cpp merges this table with the others by
// method id.
constexpr HandlerEntry kEntries[] = {
    {MethodId::OpenNonfiscalDocument, &openNonfiscalDocument},
    {MethodId::CloseNonFiscalDocument, &closeNonfiscalDocument},
    {MethodId::PrintDocumentTitle, &printDocumentTitle},
    {MethodId::PrintCliche, &printCliche},
    {MethodId::PrintTrailer, &printTrailer},
    {MethodId::FinishDocument, &finishDocument},
    {MethodId::PrintAttribute, &printAttribute},
    {MethodId::ReadPrintBufferLineNumber, &readPrintBufferLineNumber},
    {MethodId::ReadPrintBufferLine, &readPrintBufferLine},
    {MethodId::ClearPrintBuffer, &clearPrintBuffer},
    {MethodId::FeedDocument, &feedDocument},
    {MethodId::CutCheck, &cutCheck},
    {MethodId::Test, &test},
    {MethodId::InterruptTest, &interruptTest},
    {MethodId::JournalOperation, &journalOperation},
};

} // namespace

HandlerTable paperHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
