/*
 * Frames non-fiscal documents and keeps the text of the last one for a copy. A caller takes the
 * tape position with startOf before anything prints. The lines then go to the tape, and finish
 * feeds and cuts the paper. remember then stores the tape's text lines since that position as one
 * compact JSON array under a single store key. printCopy reads that array back and prints it under
 * a centred copy heading, so it has nothing to print until some document has been remembered.
 */
#include "emulator/engine/PrintedDocuments.h"

#include "emulator/engine/Clock.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/store/Store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace emu::printed {

namespace {
const QString kLastDocument = QStringLiteral("document.lastPrinted"); // JSON array of lines
} // namespace

// The last tape id before the document begins; remember() keeps only the text after it.
qint64 startOf(Store &store) { return lastTapeId(store); }

void remember(Store &store, qint64 start)
{
    // Replaces whatever was stored before, so only one document is ever kept.
    store.setValue(kLastDocument,
                   QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(tapeTextLines(store, start))).toJson(QJsonDocument::Compact)));
}

bool printCopy(Store &store, const Profile &profile)
{
    const QString stored = store.strValue(kLastDocument);
    if (stored.isEmpty())
        return false;
    const int width = form::width(store, profile);
    // The copy is not remembered, so a second copy again shows the original text under one
    // heading.
    printLine(store, form::centred(QStringLiteral("КОПИЯ"), width));
    for (const QJsonValue &line : QJsonDocument::fromJson(stored.toUtf8()).array())
        printLine(store, line.toString());
    finish(store);
    return true;
}

void finish(Store &store)
{
    feedPaper(store, kEndFeed);
    cutPaper(store, false);
}

qint64 printServiceDocument(Store &store, const Profile &profile, const QString &title, int operatorNumber,
                            const QStringList &body)
{
    // Taken before the head is printed, so the remembered text starts with the register's head.
    const qint64 start = startOf(store);
    const int width = form::width(store, profile);
    const qint64 number = totals::nextDocumentNumber(store);
    QStringList lines = form::head(store, profile, width);
    lines << form::centred(title, width)
          << form::spread(QStringLiteral("ДОК. № %1").arg(number), form::dateTime(registerNow(store)), width);
    if (operatorNumber > 0)
        lines << form::spread(QStringLiteral("КАССИР"), operatorName(store, profile, operatorNumber), width);
    lines << form::rule(width) << body;
    printLines(store, lines);
    finish(store);
    remember(store, start);
    return number;
}

} // namespace emu::printed
