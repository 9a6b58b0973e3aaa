#pragma once
// Unit LogFile: the process-wide text log.
//
// One line per event:
//   [dd.mm.yyyy hh:nn:ss.zzz] [thread id, %.8d] <level tag><text>  CR LF
// Level tags: "[TRACE] ", "[ INFO] ", "[ERROR] ", "[DEBUG] ".
// Lines are written in code page 1251 (the "system 8-bit code page" of the described platform;
// characters 1251 lacks become '?'). The thread id is the kernel thread id (gettid).
//
// The log starts disabled and without a file name; every call is then accepted and writes
// nothing (no file, no folder). Any thread may log: opening, closing, writing and rollover run
// under one lock, so lines never interleave.
//
// A line that cannot be written (the file cannot be opened, the disk is full) is not lost
// silently: the first failure after a good write is reported once through qWarning (the
// program's standard error) and kept in LastError(); the lines dropped meanwhile are counted,
// and the first line that gets through again is preceded by an error line that says how many
// were lost and why. Nothing waits on a file that cannot take a line.
//
// Rollover: when MaxFileSize > 0 and the file grows past MaxFileSize × 1 048 576 bytes (64-bit
// arithmetic), and MaxFileCount > 0: FileName.N and FileName.N.log are deleted (N =
// MaxFileCount), FileName.n.log becomes FileName.(n+1).log for n = N−1 down to 1, and FileName
// becomes FileName.1.log; a fresh FileName is opened.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <memory>
#include <mutex>

class TLogFile {
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    QString FileName() const;
    // Changing the file name or Enabled closes the file; it reopens on the next write.
    void SetFileName(const QString &Value);
    bool Enabled() const;
    void SetEnabled(bool Value);
    // Megabytes; 0 or less means no size limit.
    int MaxFileSize() const;
    void SetMaxFileSize(int Value);
    // Rotated files kept; 0 or less means no rotation.
    int MaxFileCount() const;
    void SetMaxFileCount(int Value);

    void Trace(const QString &Text);
    void Info(const QString &Text);
    void Debug(const QString &Text);
    void Error(const QString &Text);
    // Text + " " + the error's message.
    void Error(const QString &Text, const std::exception &E);
    // Text followed by the values in parentheses, separated by ", ": Text(1, 'a', NULL).
    void Trace(const QString &Text, const QVariantList &Values);
    void Info(const QString &Text, const QVariantList &Values);
    void Debug(const QString &Text, const QVariantList &Values);
    void Error(const QString &Text, const QVariantList &Values);
    // The same, then "=" and the result: Text(1, 2)=3.
    void Debug(const QString &Text, const QVariantList &Values, const QVariant &Result);

    // Why the last line could not be written (empty while lines get through), and how many
    // lines were dropped since the last one that did.
    QString LastError() const;
    qint64 DroppedLines() const;

    // The value text: NULL for a missing value; texts quoted, with characters below 32 as #$XX
    // outside the quotes ('a'#$0D#$0A'b'; an empty text is ''; a quote inside is doubled);
    // True/False; numbers and other values in their standard text.
    static QString ValueToStr(const QVariant &Value);
    static QString ValuesToStr(const QVariantList &Values);
    // One line as written, without its CR LF.
    static QString FormatLine(const QDateTime &Time, qint64 ThreadId, const QString &Tag, const QString &Text);

private:
    void Write(const char *Tag, const QString &Text);
    // Writes Bytes whole at the end of the open file; false with errno set when it cannot.
    bool WriteBytesLocked(const QByteArray &Bytes);
    // Counts a dropped line; the text to report when this is the first failure, else empty.
    QString FailedLocked(int Error);
    bool OpenLocked();
    void CloseLocked();
    void RollOverLocked();

    mutable std::mutex FLock;
    QString FFileName;
    bool FEnabled = false;
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    int FFile = -1; // POSIX descriptor: no QObject, so any thread may open, write and close it
    QString FLastError;
    qint64 FDropped = 0;
};

// The process-wide log, created on first use.
TLogFile &GlobalLogger();
// Frees it (at program end); a later GlobalLogger call creates a fresh, disabled one.
void FreeLogFile();
