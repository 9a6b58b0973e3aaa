/*
 * Writes timestamped, tagged log lines in code page 1251 to one file and rotates it into numbered
 * copies once it passes a size limit. Each TLogFile guards its descriptor, settings and failure
 * counters with FLock: public methods take the lock, and the *Locked helpers expect it held. Write
 * formats a line, opens the file on demand and writes the line whole. When that fails, it counts
 * the line as dropped and reports only the first failure; the next successful write is prefixed
 * with a summary of the lost lines. GlobalLogger and FreeLogFile manage one process-wide instance.
 */
#include "common/LogFile.h"

#include "common/CodePage.h"
#include "common/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char kTrace[] = "[TRACE] ";
constexpr const char kInfo[] = "[ INFO] ";
constexpr const char kError[] = "[ERROR] ";
constexpr const char kDebug[] = "[DEBUG] ";
// Turns FMaxFileSize, given in megabytes, into bytes.
constexpr qint64 kMegabyte = 1048576;

std::filesystem::path toPath(const QString &name)
{
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

void removeFile(const QString &name)
{
    std::error_code ec;
    std::filesystem::remove(toPath(name), ec);
}

bool renameFile(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(toPath(from), toPath(to), ec);
    return !ec;
}

bool fileExists(const QString &name)
{
    std::error_code ec;
    return std::filesystem::exists(toPath(name), ec);
}

// Printable runs go in single quotes with each quote doubled, and control characters become #$
// plus two uppercase hex digits. Example: "a\nb" gives 'a'#$0A'b', and empty text gives ''.
QString quoteText(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("''");
    QString out;
    bool inQuotes = false;
    for (QChar c : s) {
        if (c.unicode() < 32) {
            if (inQuotes) {
                out += QLatin1Char('\'');
                inQuotes = false;
            }
            out += QStringLiteral("#$%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            if (!inQuotes) {
                out += QLatin1Char('\'');
                inQuotes = true;
            }
            if (c == QLatin1Char('\''))
                out += QLatin1Char('\'');
            out += c;
        }
    }
    if (inQuotes)
        out += QLatin1Char('\'');
    return out;
}

} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    std::lock_guard<std::mutex> guard(FLock);
    CloseLocked();
}

QString TLogFile::FileName() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FFileName;
}

void TLogFile::SetFileName(const QString &Value)
{
    std::lock_guard<std::mutex> guard(FLock);
    // Closing makes the next write open the new name instead of continuing in the former file.
    CloseLocked();
    FFileName = Value;
}

bool TLogFile::Enabled() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FEnabled;
}

void TLogFile::SetEnabled(bool Value)
{
    std::lock_guard<std::mutex> guard(FLock);
    // Disabling releases the file at once; re-enabling reopens it on the next line.
    CloseLocked();
    FEnabled = Value;
}

int TLogFile::MaxFileSize() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FMaxFileSize;
}

void TLogFile::SetMaxFileSize(int Value)
{
    std::lock_guard<std::mutex> guard(FLock);
    FMaxFileSize = Value;
}

int TLogFile::MaxFileCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FMaxFileCount;
}

void TLogFile::SetMaxFileCount(int Value)
{
    std::lock_guard<std::mutex> guard(FLock);
    FMaxFileCount = Value;
}

void TLogFile::Trace(const QString &Text) { Write(kTrace, Text); }
void TLogFile::Info(const QString &Text) { Write(kInfo, Text); }
void TLogFile::Debug(const QString &Text) { Write(kDebug, Text); }
void TLogFile::Error(const QString &Text) { Write(kError, Text); }

void TLogFile::Error(const QString &Text, const std::exception &E)
{
    Write(kError, Text + QLatin1Char(' ') + ExceptionMessage(E));
}

void TLogFile::Trace(const QString &Text, const QVariantList &Values)
{
    Write(kTrace, Text + QLatin1Char('(') + ValuesToStr(Values) + QLatin1Char(')'));
}

void TLogFile::Info(const QString &Text, const QVariantList &Values)
{
    Write(kInfo, Text + QLatin1Char('(') + ValuesToStr(Values) + QLatin1Char(')'));
}

void TLogFile::Debug(const QString &Text, const QVariantList &Values)
{
    Write(kDebug, Text + QLatin1Char('(') + ValuesToStr(Values) + QLatin1Char(')'));
}

void TLogFile::Error(const QString &Text, const QVariantList &Values)
{
    Write(kError, Text + QLatin1Char('(') + ValuesToStr(Values) + QLatin1Char(')'));
}

void TLogFile::Debug(const QString &Text, const QVariantList &Values, const QVariant &Result)
{
    Write(kDebug, Text + QLatin1Char('(') + ValuesToStr(Values) + QStringLiteral(")=") + ValueToStr(Result));
}

QString TLogFile::ValueToStr(const QVariant &Value)
{
    // Invalid and null variants print as NULL. Byte arrays are decoded as code page 1251 before
    // quoting, and doubles keep 15 significant digits.
    if (!Value.isValid() || Value.metaType().id() == QMetaType::Nullptr)
        return QStringLiteral("NULL");
    switch (Value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return quoteText(Value.toString());
    case QMetaType::QByteArray:
        return quoteText(Cp1251ToString(Value.toByteArray()));
    case QMetaType::Bool:
        return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(Value.toDouble(), 'g', 15);
    default:
        return Value.toString();
    }
}

QString TLogFile::ValuesToStr(const QVariantList &Values)
{
    QStringList parts;
    parts.reserve(Values.size());
    for (const QVariant &v : Values)
        parts << ValueToStr(v);
    return parts.join(QStringLiteral(", "));
}

QString TLogFile::FormatLine(const QDateTime &Time, qint64 ThreadId, const QString &Tag, const QString &Text)
{
    const QDate d = Time.date();
    const QTime t = Time.time();
    // Day.month.year and time are zero-padded with milliseconds, and the thread id is padded to
    // eight digits (1234 becomes 00001234). The tag supplies its own trailing space.
    const QString stamp = QString::asprintf("%.2d.%.2d.%.4d %.2d:%.2d:%.2d.%.3d", d.day(), d.month(), d.year(),
                                            t.hour(), t.minute(), t.second(), t.msec());
    return QLatin1Char('[') + stamp + QStringLiteral("] [") + QString::asprintf("%.8lld", static_cast<long long>(ThreadId))
        + QStringLiteral("] ") + Tag + Text;
}

void TLogFile::Write(const char *Tag, const QString &Text)
{
    QString report;
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (!FEnabled)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        // Taken once, so the dropped-lines notice and the line itself share one time and thread.
        const qint64 thread = static_cast<qint64>(gettid());
        const auto encode = [&](const char *LineTag, const QString &LineText) {
            return StringToCp1251(FormatLine(now, thread, QString::fromLatin1(LineTag), LineText)) + QByteArray("\r\n", 2);
        };
        QByteArray bytes = encode(Tag, Text);
        // Lines lost since the last successful write are announced in an ERROR line placed before
        // the current line, within the same write.
        if (FDropped > 0)
            bytes.prepend(encode(kError, QStringLiteral("%1 log lines were lost: %2").arg(FDropped).arg(FLastError)));
        if (!OpenLocked() || !WriteBytesLocked(bytes)) {
            // errno here is the value left by OpenLocked or WriteBytesLocked.
            report = FailedLocked(errno);
        } else {
            FDropped = 0;
            FLastError.clear();
            // Zero or less disables rotation. With 5, the file rolls once it exceeds 5,242,880
            // bytes; the check runs after the line lands, so a file can end one line past the
            // limit.
            if (FMaxFileSize > 0) {
                struct stat st {};
                if (::fstat(FFile, &st) == 0
                    && static_cast<qint64>(st.st_size) > static_cast<qint64>(FMaxFileSize) * kMegabyte)
                    RollOverLocked();
            }
        }
    }
    // Outside the lock: a message handler may log through this very object.
    if (!report.isEmpty())
        qWarning("%s", qUtf8Printable(report));
}

bool TLogFile::WriteBytesLocked(const QByteArray &Bytes)
{
    const char *p = Bytes.constData();
    qsizetype left = Bytes.size();
    while (left > 0) {
        // Loops over partial writes and retries interrupted ones. With the descriptor
        // non-blocking, a full pipe fails the line here instead of stopping the caller.
        const ssize_t n = ::write(FFile, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes is reported as ENOSPC, so the caller still sees a nonzero
            // errno.
            const int error = n < 0 ? errno : ENOSPC;
            CloseLocked(); // try again from a fresh open on the next line
            // Restored after close, which may itself change errno.
            errno = error;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

QString TLogFile::FailedLocked(int Error)
{
    // Only the first failure of a run yields a report for qWarning; later failures only raise the
    // count and refresh FLastError.
    const bool first = FDropped == 0;
    ++FDropped;
    FLastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(FFileName), QString::fromLocal8Bit(std::strerror(Error)));
    if (!first)
        return {};
    return QStringLiteral("The log cannot be written, its lines are dropped until it can: %1").arg(FLastError);
}

QString TLogFile::LastError() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FLastError;
}

qint64 TLogFile::DroppedLines() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FDropped;
}

bool TLogFile::OpenLocked()
{
    if (FFile >= 0)
        return true;
    if (FFileName.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    // Creates missing folders of the path; if that fails, the open below fails and sets errno.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // Read and write, created when missing, every write at the end; other processes may read.
    // Never blocking: a pipe nobody empties fails the line instead of stopping its caller.
    const int fd = ::open(QFile::encodeName(FFileName).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return false;
    FFile = fd;
    return true;
}

void TLogFile::CloseLocked()
{
    if (FFile >= 0) {
        ::close(FFile);
        FFile = -1;
    }
}

void TLogFile::RollOverLocked()
{
    // Example with a count of 3: name.3 and name.3.log are removed, name.2.log becomes name.3.log
    // and name.1.log becomes name.2.log. Then the current file becomes name.1.log and a fresh one
    // is opened. A count of zero or less leaves the file growing.
    const int n = FMaxFileCount;
    if (n <= 0)
        return;
    removeFile(FFileName + QLatin1Char('.') + QString::number(n));
    removeFile(FFileName + QLatin1Char('.') + QString::number(n) + QStringLiteral(".log"));
    for (int i = n - 1; i >= 1; --i) {
        const QString from = FFileName + QLatin1Char('.') + QString::number(i) + QStringLiteral(".log");
        if (fileExists(from))
            renameFile(from, FFileName + QLatin1Char('.') + QString::number(i + 1) + QStringLiteral(".log"));
    }
    // Closed before the rename, so OpenLocked creates a new file under the name instead of keeping
    // the renamed one.
    CloseLocked();
    renameFile(FFileName, FFileName + QStringLiteral(".1.log"));
    OpenLocked();
}

namespace {
std::mutex gLoggerLock;
std::unique_ptr<TLogFile> &loggerSlot()
{
    static std::unique_ptr<TLogFile> slot;
    return slot;
}
} // namespace

TLogFile &GlobalLogger()
{
    std::lock_guard<std::mutex> guard(gLoggerLock);
    auto &slot = loggerSlot();
    // Created on first use under gLoggerLock; the reference stays usable until FreeLogFile.
    if (!slot)
        slot = std::make_unique<TLogFile>();
    return *slot;
}

void FreeLogFile()
{
    std::unique_ptr<TLogFile> old;
    {
        std::lock_guard<std::mutex> guard(gLoggerLock);
        // The instance is destroyed when old leaves scope, after gLoggerLock is released. Its
        // destructor, which takes FLock and closes the file, therefore runs without the global
        // lock.
        old = std::move(loggerSlot());
    }
}
