#include "emulator/engine/PrintedDocuments.h"

#include "emulator/engine/Clock.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/store/Store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace emu::printed {

namespace {
const QString kLastDocument = QStringLiteral("document.lastPrinted"); // JSON array of lines

// A string inside JSON quotes, escaped as QJsonDocument escapes it: the quote, the backslash and
// the control characters; a lone surrogate, which has no UTF-8 form, as \u and its code.
void appendJsonString(QString &json, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const auto escapeCode = [&](char16_t u) {
        json += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            json += QLatin1Char(kHex[(u >> shift) & 0xF]);
    };
    json += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case u'"': json += QLatin1String("\\\""); continue;
        case u'\\': json += QLatin1String("\\\\"); continue;
        case u'\b': json += QLatin1String("\\b"); continue;
        case u'\f': json += QLatin1String("\\f"); continue;
        case u'\n': json += QLatin1String("\\n"); continue;
        case u'\r': json += QLatin1String("\\r"); continue;
        case u'\t': json += QLatin1String("\\t"); continue;
        default: break;
        }
        if (u < 0x20) {
            escapeCode(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            json += text.mid(i, 2);
            ++i;
        } else if (QChar::isSurrogate(u)) {
            escapeCode(u);
        } else {
            json += QChar(u);
        }
    }
    json += QLatin1Char('"');
}

// The lines as a JSON array, as QJsonDocument writes it in its compact form (without building
// the document: a receipt keeps tens of lines).
QString jsonArrayOf(const QStringList &lines)
{
    QString json;
    qsizetype size = 2;
    for (const QString &line : lines)
        size += line.size() + 3;
    json.reserve(size);
    json += QLatin1Char('[');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        appendJsonString(json, lines[i]);
    }
    json += QLatin1Char(']');
    return json;
}
} // namespace

qint64 startOf(Store &store) { return lastTapeId(store); }

void remember(Store &store, qint64 start)
{
    store.setValue(kLastDocument, jsonArrayOf(tapeTextLines(store, start)));
}

bool printCopy(Store &store, const Profile &profile)
{
    const QString stored = store.strValue(kLastDocument);
    if (stored.isEmpty())
        return false;
    const int width = form::width(store, profile);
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
    const qint64 start = startOf(store);
    const int width = form::width(store, profile);
    const qint64 number = totals::nextDocumentNumber(store);
    QStringList lines = form::head(store, profile, width);
    lines << form::centred(title, width)
          << form::spread(QStringLiteral("ДОК. № %1").arg(number), form::dateTime(registerNow(store)), width);
    if (operatorNumber > 0)
        lines << form::spread(QStringLiteral("КАССИР"), form::operatorName(store, profile, operatorNumber), width);
    lines << form::rule(width) << body;
    printLines(store, lines);
    finish(store);
    remember(store, start);
    return number;
}

} // namespace emu::printed
