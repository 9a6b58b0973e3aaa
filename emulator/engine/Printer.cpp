/*
 * Keeps the printer's timed state in store keys rather than in memory. notePrinted pushes a
 * busy-until time forward by a time per line. A test-run end time is checked by each query and
 * cleared once it has passed. Two tape ids mark where the print buffer and the journal begin.
 * Buffer and journal are not copies: they are the paper tape's text items after their stored
 * start, so clearing one only moves its start to the last tape id.
 */
#include "emulator/engine/Printer.h"

#include "common/CodePage.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace emu::printer {

namespace {

const QString kBusyUntil = QStringLiteral("printer.busyUntil");   // ms since the epoch
const QString kTestUntil = QStringLiteral("printer.testUntil");   // ms since the epoch; 0: no run
const QString kBufferFrom = QStringLiteral("printer.bufferFrom"); // tape id the buffer starts after
const QString kJournalFrom = QStringLiteral("printer.journalFrom");

constexpr int kDefaultLineTimeMs = 2;
constexpr int kDefaultTestPassMs = 3000;
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr int kTestFont = 1;

qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

// A time of the model; the state may override it under "printer.<name>" (a test hook).
int timing(Store &store, const Profile &profile, const char *name, int fallback)
{
    const int model = profile.raw.value(QStringLiteral("printer")).toObject().value(QLatin1String(name)).toInt(fallback);
    // A store value under "printer.<name>" beats the profile, which beats the fallback: with
    // lineTimeMs 5 in the profile and no store key the result is 5, and a store value of 0 gives
    // 0.
    return int(store.intValue(QStringLiteral("printer.") + QLatin1String(name), model));
}

void endTestRun(Store &store, const QString &how)
{
    store.setValue(kTestUntil, 0);
    printLine(store, how, kTestFont);
}

// Once the period is over, this ends the run and prints its end line, so the end appears at the
// first query after time runs out.
bool testRunning(Store &store)
{
    const qint64 until = store.intValue(kTestUntil, 0);
    if (until == 0)
        return false;
    if (now() < until)
        return true;
    endTestRun(store, QStringLiteral("ТЕСТОВЫЙ ПРОГОН ЗАВЕРШЕН"));
    return false;
}

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

QList<TapeItem> textSince(Store &store, const QString &fromKey)
{
    QList<TapeItem> lines;
    for (const TapeItem &item : tapeItems(store, store.intValue(fromKey, 0)))
        if (item.kind == TapeKind::Text)
            lines << item;
    return lines;
}

} // namespace

int busyAnswer(Store &store, const Profile &) { return testRunning(store) ? kResultPrinting : 0; }

void notePrinted(Store &store, const Profile &profile, int lines)
{
    // New lines queue behind printing still in progress: busy until 10000 ms and now at 9000 ms, 3
    // lines at 2 ms end at 10006 ms; a negative count adds nothing.
    const qint64 start = std::max(now(), store.intValue(kBusyUntil, 0));
    store.setValue(kBusyUntil, start + qint64(std::max(0, lines)) * timing(store, profile, "lineTimeMs", kDefaultLineTimeMs));
}

int reportedMode(Store &store, const Profile &, int stateMode) { return testRunning(store) ? kModeTestRun : stateMode; }

int reportedAdvancedMode(Store &store, const Profile &, int stateAdvancedMode)
{
    if (stateAdvancedMode != 0)
        return stateAdvancedMode; // paper out and its sequel come first
    return testRunning(store) || now() < store.intValue(kBusyUntil, 0) ? kAdvancedPrinting : 0;
}

int startTestRun(Store &store, const Profile &profile, int minutes)
{
    if (testRunning(store))
        return kResultPrinting;
    // Minutes take precedence over the one-pass time: 2 minutes give 120000 ms, and 0 gives the
    // profile's testPassMs (3000 ms by default).
    const qint64 length = minutes > 0 ? minutes * kMinuteMs : timing(store, profile, "testPassMs", kDefaultTestPassMs);
    printLine(store, QStringLiteral("ТЕСТОВЫЙ ПРОГОН"), kTestFont);
    store.setValue(kTestUntil, now() + length);
    return 0;
}

void interruptTestRun(Store &store, const Profile &)
{
    if (testRunning(store))
        endTestRun(store, QStringLiteral("ТЕСТОВЫЙ ПРОГОН ПРЕРВАН"));
}

QString expandByteEscapes(const QString &text)
{
    static const QRegularExpression escape(QStringLiteral("&#(\\d{1,3});"));
    QString out;
    qsizetype done = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int code = m.captured(1).toInt();
        // A number above 255 is skipped, so its escape stays as written; "&#300;" is kept, and
        // "&#1234;" never matches the three-digit pattern.
        if (code > 255)
            continue;
        // Copies the plain text between the previous escape and this one, then appends the decoded
        // byte's character.
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += Cp1251ToChar(quint8(code));
        done = m.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

int bufferLineCount(Store &store) { return int(textSince(store, kBufferFrom).size()); }

std::optional<QString> bufferLine(Store &store, int index, BufferFormat format)
{
    // The index counts only text items, so other kinds of tape items never shift the line numbers.
    const QList<TapeItem> lines = textSince(store, kBufferFrom);
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const QString &line = lines[index].text;
    switch (format) {
    case BufferFormat::Unchanged: return line;
    case BufferFormat::TextOnly: {
        QString text;
        for (QChar c : line)
            if (!isControl(c))
                text += c;
        return text;
    }
    case BufferFormat::AllCharacters: {
        QString all;
        for (QChar c : line)
            all += isControl(c) ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
        return all;
    }
    }
    return line;
}

void clearBuffer(Store &store) { store.setValue(kBufferFrom, lastTapeId(store)); }

int printJournal(Store &store, const Profile &profile)
{
    // Collected before the heading is printed, so the reprint does not contain its own heading.
    const QList<TapeItem> lines = textSince(store, kJournalFrom);
    printLine(store, QStringLiteral("КОНТРОЛЬНАЯ ЛЕНТА"), kTestFont);
    for (const TapeItem &line : lines)
        printLine(store, line.text, line.font);
    // The heading counts as one more line in the printer's busy time.
    notePrinted(store, profile, int(lines.size()) + 1);
    return 0;
}

void clearJournal(Store &store) { store.setValue(kJournalFrom, lastTapeId(store)); }

} // namespace emu::printer
