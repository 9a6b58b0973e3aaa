// TLogFile line format, value texts, enabling, rollover, threads.
#include "common/LogFile.h"
#include "common/CodePage.h"
#include "common/Errors.h"

#include "Watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, so a missing log counts as having no lines.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// Lines of a log file (code page 1251, CR LF), without the last empty part.
QStringList lines(const QString &name)
{
    // Every line ends with CR LF, so the split leaves one empty last part, which is dropped.
    QStringList out = Cp1251ToString(readAll(name)).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Captures 1 to 7 are the timestamp, capture 8 is the thread id padded to eight digits, capture 9
// is the level tag with its trailing space, and capture 10 is the message. INFO and ERROR are
// padded to five characters inside the brackets.
const QRegularExpression kLine(QStringLiteral(
    R"(^\[(\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2}):(\d{2})\.(\d{3})\] \[(\d{8})\] (\[TRACE\] |\[ INFO\] |\[ERROR\] |\[DEBUG\] )(.*)$)"));

TEST(LogFile, FormatLine)
{
    // Twelve milliseconds print as .012 and thread 1234 as 00001234.
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    EXPECT_EQ(TLogFile::FormatLine(t, 1234, QStringLiteral("[ INFO] "), QStringLiteral("text")),
              QStringLiteral("[05.03.2024 07:08:09.012] [00001234] [ INFO] text"));
}

TEST(LogFile, ValueTexts)
{
    // A null variant prints as NULL. Strings are quoted with apostrophes doubled. Each control
    // character is written outside the quotes as #$ and two hex digits, joined to the quoted
    // pieces with no separator. An empty or null string is ''. Booleans print as True and False.
    EXPECT_EQ(TLogFile::ValueToStr(QVariant()), QStringLiteral("NULL"));
    EXPECT_EQ(TLogFile::ValueToStr(QVariant::fromValue(nullptr)), QStringLiteral("NULL"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("abc")), QStringLiteral("'abc'"));
    EXPECT_EQ(TLogFile::ValueToStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("")), QStringLiteral("''"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("a\r\nb")), QStringLiteral("'a'#$0D#$0A'b'"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("\x01x\x1F")), QStringLiteral("#$01'x'#$1F"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(TLogFile::ValueToStr(QStringLiteral("Привет")), QStringLiteral("'Привет'"));
    EXPECT_EQ(TLogFile::ValueToStr(42), QStringLiteral("42"));
    EXPECT_EQ(TLogFile::ValueToStr(qint64(-9000000000LL)), QStringLiteral("-9000000000"));
    EXPECT_EQ(TLogFile::ValueToStr(true), QStringLiteral("True"));
    EXPECT_EQ(TLogFile::ValueToStr(false), QStringLiteral("False"));
    EXPECT_EQ(TLogFile::ValueToStr(1.5), QStringLiteral("1.5"));
    // Values are joined with a comma and a space, and an empty list gives an empty string.
    EXPECT_EQ(TLogFile::ValuesToStr({1, QStringLiteral("x"), QVariant()}), QStringLiteral("1, 'x', NULL"));
    EXPECT_EQ(TLogFile::ValuesToStr({}), QString());
}

// Setting a file name alone opens nothing, and disabled writes create neither the file nor the
// folders leading to it.
TEST(LogFile, DisabledCreatesNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("sub/deeper"));
    const QString name = folder + QStringLiteral("/test.log");
    TLogFile log;
    EXPECT_FALSE(log.Enabled());
    EXPECT_TRUE(log.FileName().isEmpty());
    log.Info(QStringLiteral("dropped")); // no file name, disabled: accepted, nothing written
    log.SetFileName(name);
    log.Info(QStringLiteral("dropped"));
    log.Debug(QStringLiteral("dropped"), {1, 2}, 3);
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sub"))));

    // Enabled without a file name: nothing either.
    TLogFile noName;
    noName.SetEnabled(true);
    noName.Info(QStringLiteral("dropped"));
}

// The missing folders a and b are created when the first line is written.
TEST(LogFile, WritesLinesWithTagsInCp1251)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a/b/test.log"));
    TLogFile log;
    log.SetFileName(name);
    log.SetEnabled(true);
    log.Trace(QStringLiteral("trace"));
    log.Info(QStringLiteral("Привет, мир"));
    log.Error(QStringLiteral("error"));
    log.Debug(QStringLiteral("debug"));
    log.Error(QStringLiteral("failed:"), EError(QStringLiteral("Ошибка 5")));
    log.Error(QStringLiteral("std:"), std::runtime_error("boom"));
    // With arguments the line reads name(args), and with a result it adds =value. Error with an
    // exception appends a colon and the exception's text.
    log.Debug(QStringLiteral("Call"), {1, QStringLiteral("a\r\nb")});
    log.Debug(QStringLiteral("Sum"), {1, 2}, 3);
    log.Info(QStringLiteral("Info"), {QVariant()});
    log.Trace(QStringLiteral("Trace"), {true});
    log.Error(QStringLiteral("Err"), {QString()});

    const QByteArray raw = readAll(name);
    EXPECT_TRUE(raw.endsWith("\r\n"));
    EXPECT_FALSE(raw.contains("\r\r"));
    // Cyrillic is written as 1251 characters, not as codes.
    EXPECT_TRUE(raw.contains(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0")));

    const QStringList got = lines(name);
    const QStringList expectedTail = {
        QStringLiteral("[TRACE] trace"),
        QStringLiteral("[ INFO] Привет, мир"),
        QStringLiteral("[ERROR] error"),
        QStringLiteral("[DEBUG] debug"),
        QStringLiteral("[ERROR] failed: Ошибка 5"),
        QStringLiteral("[ERROR] std: boom"),
        QStringLiteral("[DEBUG] Call(1, 'a'#$0D#$0A'b')"),
        QStringLiteral("[DEBUG] Sum(1, 2)=3"),
        QStringLiteral("[ INFO] Info(NULL)"),
        QStringLiteral("[TRACE] Trace(True)"),
        QStringLiteral("[ERROR] Err('')"),
    };
    ASSERT_EQ(got.size(), expectedTail.size());
    // Every line here comes from the test's own thread, so every line carries its gettid value
    // padded to eight digits.
    const QString tid = QString::asprintf("%.8lld", static_cast<long long>(gettid()));
    for (int i = 0; i < got.size(); ++i) {
        const auto m = kLine.match(got[i]);
        ASSERT_TRUE(m.hasMatch()) << got[i].toStdString();
        EXPECT_EQ(m.captured(8), tid);
        EXPECT_EQ(m.captured(9) + m.captured(10), expectedTail[i]);
    }
}

// Changing the file name while enabled moves the next lines to the new file. Lines written while
// disabled are dropped. After re-enabling, writing continues in the current file.
TEST(LogFile, SettersCloseAndReopen)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.log"));
    const QString second = dir.filePath(QStringLiteral("second.log"));
    TLogFile log;
    log.SetEnabled(true);
    log.SetFileName(first);
    log.Info(QStringLiteral("one"));
    log.SetFileName(second);
    log.Info(QStringLiteral("two"));
    log.SetEnabled(false);
    log.Info(QStringLiteral("dropped"));
    log.SetEnabled(true);
    log.Info(QStringLiteral("three"));
    ASSERT_EQ(lines(first).size(), 1);
    EXPECT_TRUE(lines(first)[0].endsWith(QStringLiteral("one")));
    const QStringList s = lines(second);
    ASSERT_EQ(s.size(), 2);
    EXPECT_TRUE(s[0].endsWith(QStringLiteral("two")));
    EXPECT_TRUE(s[1].endsWith(QStringLiteral("three")));

    // An existing file is appended to.
    TLogFile again;
    again.SetFileName(first);
    again.SetEnabled(true);
    again.Info(QStringLiteral("appended"));
    ASSERT_EQ(lines(first).size(), 2);
}

// The warnings a piece of code gives, caught instead of printed.
class CaughtWarnings {
public:
    // The handler and the caught list are static, so only one instance is active at a time. The
    // constructor clears the list and keeps the previous handler, which the destructor restores.
    CaughtWarnings() { s_caught.clear(); s_previous = qInstallMessageHandler(&CaughtWarnings::catchOne); }
    ~CaughtWarnings() { qInstallMessageHandler(s_previous); }
    QStringList list() const { return s_caught; }

private:
    static void catchOne(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Only warnings are collected. Other message types are dropped rather than passed to the
        // previous handler.
        if (type == QtWarningMsg)
            s_caught << text;
    }
    static inline QStringList s_caught;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST(LogFile, LinesThatCannotBeWrittenAreReportedOnceAndCountedInTheNextLine)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    writeFile(notAFolder, "x");
    // Writes to /dev/full fail for lack of space. A folder cannot be created under a path that is
    // a regular file.
    const struct {
        const char *name;
        QString file;
    } failing[] = {
        {"a full disk", QStringLiteral("/dev/full")},
        {"a folder that cannot be made", notAFolder + QStringLiteral("/sub/bench.log")},
    };
    for (const auto &c : failing) {
        SCOPED_TRACE(c.name);
        // The index of the case, 0 or 1, gives each case its own good file.
        const QString good = dir.filePath(QStringLiteral("good-%1.log").arg(&c - failing));
        TLogFile log;
        log.SetEnabled(true);
        log.SetFileName(c.file);
        {
            CaughtWarnings warnings;
            for (int i = 0; i < 5; ++i)
                log.Info(QStringLiteral("line %1").arg(i));
            // Five failed lines produce one warning, not five. The count and the path with its
            // reason stay in DroppedLines and LastError until a line is written.
            ASSERT_EQ(warnings.list().size(), 1) << warnings.list().join(u'\n').toStdString();
            EXPECT_TRUE(warnings.list()[0].contains(c.file)) << warnings.list()[0].toStdString();
        }
        EXPECT_EQ(log.DroppedLines(), 5);
        EXPECT_TRUE(log.LastError().startsWith(c.file + QStringLiteral(": "))) << log.LastError().toStdString();
        EXPECT_GT(log.LastError().size(), c.file.size() + 2);

        // The next line that gets through says what was lost before it.
        log.SetFileName(good);
        log.Info(QStringLiteral("after"));
        const QStringList written = lines(good);
        ASSERT_EQ(written.size(), 2);
        // The count of lost lines is written as an ERROR line ahead of the line that succeeded,
        // and both counters are then reset.
        EXPECT_TRUE(written[0].contains(QStringLiteral("[ERROR] 5 log lines were lost: ") + c.file)) << written[0].toStdString();
        EXPECT_TRUE(written[1].endsWith(QStringLiteral("[ INFO] after")));
        EXPECT_EQ(log.DroppedLines(), 0);
        EXPECT_TRUE(log.LastError().isEmpty());

        // A new failure after good lines is a new report.
        log.SetFileName(c.file);
        CaughtWarnings again;
        log.Info(QStringLiteral("one"));
        log.Info(QStringLiteral("two"));
        // After a success, the next failure warns again.
        EXPECT_EQ(again.list().size(), 1);
    }
}

// A log on a pipe that nobody empties drops lines instead of stopping the program.
TEST(LogFile, APipeNobodyReadsNeverBlocksTheCaller)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.log"));
    // The FIFO has no reader, so it never drains. Two hundred lines of about 1 KiB, about 200 KB
    // in all, are far more than a pipe buffer holds.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TLogFile log;
    log.SetEnabled(true);
    log.SetFileName(fifo);
    CaughtWarnings warnings;
    const QString text(1000, QLatin1Char('x'));
    {
        // The guard covers only the writing loop, so a write that blocks shows up within 20
        // seconds.
        Watchdog guard("logging into a full pipe", std::chrono::seconds(20));
        for (int i = 0; i < 200; ++i) // far more than a pipe holds
            log.Info(text);
    }
    EXPECT_FALSE(warnings.list().isEmpty()) << "the lines the full pipe refused were reported";
}

// Writes lines of about 1 KiB until the file has rotated; returns how many were written.
int writeUntilRotated(TLogFile &log, const QString &name, int limit)
{
    const QString text(1000, QLatin1Char('x'));
    for (int i = 0; i < limit; ++i) {
        const qint64 before = QFileInfo(name).size();
        log.Info(text);
        if (QFileInfo(name).size() < before)
            return i + 1;
    }
    return -1;
}

TEST(LogFile, RolloverWithThreeFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bench.log"));
    writeFile(name + QStringLiteral(".1.log"), "one");
    writeFile(name + QStringLiteral(".2.log"), "two");
    writeFile(name + QStringLiteral(".3.log"), "three");
    writeFile(name + QStringLiteral(".3"), "stray");
    TLogFile log;
    log.SetFileName(name);
    log.SetEnabled(true);
    log.SetMaxFileSize(1);
    log.SetMaxFileCount(3);
    // Each line is 45 characters of timestamp, thread id and tag, plus 1000 characters and CR LF:
    // 1047 bytes. 1048576 divided by 1047 is about 1001.5, so the 1002nd line passes 1 MiB.
    const int written = writeUntilRotated(log, name, 3000);
    ASSERT_GT(written, 1000); // it rotated only after passing 1 MiB
    // The file that passed 1 MiB became .1.log, .1 became .2, .2 became .3; old .3 and .3 gone.
    EXPECT_GT(QFileInfo(name + QStringLiteral(".1.log")).size(), 1048576);
    // Each existing numbered file moves up one place. The old .3.log falls off the end, and the
    // stray .3 without the .log suffix is removed as well.
    EXPECT_EQ(readAll(name + QStringLiteral(".2.log")), QByteArray("one"));
    EXPECT_EQ(readAll(name + QStringLiteral(".3.log")), QByteArray("two"));
    EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".3")));
    EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".4.log")));
    // A fresh file was opened and takes the next lines.
    EXPECT_TRUE(QFileInfo::exists(name));
    log.Info(QStringLiteral("after"));
    const QStringList fresh = lines(name);
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_TRUE(fresh[0].endsWith(QStringLiteral("after")));
    // Every line of the rotated file is whole.
    const QStringList rotated = lines(name + QStringLiteral(".1.log"));
    // The line that passed the limit was written into the file before it rotated, so the rotated
    // file holds exactly the count returned.
    EXPECT_EQ(rotated.size(), written);
    for (const QString &l : rotated)
        ASSERT_TRUE(kLine.match(l).hasMatch());
}

TEST(LogFile, NoRotationWithoutCountOrSize)
{
    QTemporaryDir dir;
    {
        const QString name = dir.filePath(QStringLiteral("nocount.log"));
        TLogFile log;
        log.SetFileName(name);
        log.SetEnabled(true);
        log.SetMaxFileSize(1);
        log.SetMaxFileCount(0); // no rotation
        // With a count of 0 the file grows past 1 MiB, since 1200 lines of 1047 bytes is about
        // 1.26 MB, and never rotates.
        EXPECT_EQ(writeUntilRotated(log, name, 1200), -1);
        EXPECT_GT(QFileInfo(name).size(), 1048576);
        EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".1.log")));
    }
    {
        // 4096 MiB is computed in 64 bits, so 1 MiB does not rotate it.
        const QString name = dir.filePath(QStringLiteral("big.log"));
        TLogFile log;
        log.SetFileName(name);
        log.SetEnabled(true);
        // 4096 × 1048576 is 4294967296, which would wrap to 0 in 32 bits.
        log.SetMaxFileSize(4096);
        log.SetMaxFileCount(3);
        EXPECT_EQ(writeUntilRotated(log, name, 1200), -1);
        EXPECT_GT(QFileInfo(name).size(), 1048576);
        EXPECT_FALSE(QFileInfo::exists(name + QStringLiteral(".1.log")));
    }
}

// Lines from several threads never interleave, and each carries its own thread's id.
TEST(LogFile, ThreadsNeverInterleave)
{
    Watchdog guard("LogFile.ThreadsNeverInterleave");
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("threads.log"));
    TLogFile log;
    log.SetFileName(name);
    log.SetEnabled(true);
    // Each line is about 354 bytes, so 3200 lines come to about 1.13 MB. That passes 1 MiB once,
    // and 5 files keep every line, which the count check below relies on.
    log.SetMaxFileSize(1);  // rotation happens while the threads write
    log.SetMaxFileCount(5);
    constexpr int kThreads = 8;
    constexpr int kLines = 400;
    const QString pad(300, QLatin1Char('p'));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                switch (i % 4) {
                case 0: log.Info(QStringLiteral("T%1-%2-%3").arg(t).arg(i).arg(pad)); break;
                case 1: log.Debug(QStringLiteral("T%1-%2-%3").arg(t).arg(i).arg(pad)); break;
                case 2: log.Trace(QStringLiteral("T%1-%2-%3").arg(t).arg(i).arg(pad)); break;
                default: log.Error(QStringLiteral("T%1-%2-%3").arg(t).arg(i).arg(pad)); break;
                }
                // Thread 0 calls the setter halfway through while the other threads are still
                // writing.
                if (i == kLines / 2 && t == 0)
                    log.SetMaxFileCount(5); // setters race with writers safely
            }
        });
    }
    for (auto &th : threads)
        th.join();

    QStringList all;
    // Files are read from oldest to newest: .5 down to .1, then the current one.
    for (int n = 5; n >= 1; --n)
        all += lines(name + QStringLiteral(".%1.log").arg(n));
    all += lines(name);
    EXPECT_TRUE(QFileInfo::exists(name + QStringLiteral(".1.log"))); // it did rotate
    ASSERT_EQ(all.size(), kThreads * kLines);
    const QRegularExpression text(QStringLiteral("^T(\\d+)-(\\d+)-p{300}$"));
    std::map<int, std::set<int>> seen;
    std::map<int, QString> tidOf;
    std::set<QString> tids;
    for (const QString &l : all) {
        const auto m = kLine.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.left(80).toStdString();
        const auto t = text.match(m.captured(10));
        ASSERT_TRUE(t.hasMatch()) << l.left(80).toStdString();
        const int thread = t.captured(1).toInt();
        seen[thread].insert(t.captured(2).toInt());
        if (!tidOf.count(thread)) {
            tidOf[thread] = m.captured(8);
            tids.insert(m.captured(8));
        }
        // Each thread's lines share one thread id, and the eight threads have eight distinct ids.
        EXPECT_EQ(tidOf[thread], m.captured(8));
    }
    EXPECT_EQ(tids.size(), size_t(kThreads));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t].size(), size_t(kLines)) << t;
}

TEST(LogFile, GlobalLogger)
{
    // Every call returns the same object, which starts disabled with no file name.
    TLogFile &a = GlobalLogger();
    TLogFile &b = GlobalLogger();
    EXPECT_EQ(&a, &b);
    EXPECT_FALSE(a.Enabled());
    EXPECT_TRUE(a.FileName().isEmpty());
    a.Debug(QStringLiteral("EnumPorts")); // accepted, nothing written
    // After FreeLogFile, the next GlobalLogger call returns a logger that is disabled again.
    FreeLogFile();
    TLogFile &c = GlobalLogger();
    EXPECT_FALSE(c.Enabled());
    FreeLogFile();
}

} // namespace
