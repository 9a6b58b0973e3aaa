#pragma once
// The file of notifications about sold marked goods, for the marking system's operator.
//
// Layout (integers little-endian; texts cut or padded with blanks to their width):
//   0    66   "Отчет о реализации маркированного товара", code page 866
//   66   256  the program's name, code page 866
//   322  20   the register's registration number, 8-bit text as read
//   342  16   the fiscal storage's number
//   358  1    the fiscal data format version (its low byte)
//   359  4    number of the first notification in the file
//   363  4    number of the last notification
//   367  4    count of notifications
//   371  4    CRC-32 of the file, taken over every byte but these four
//   375  ...  the notifications in reading order, each a TLV: tag 201 (2 bytes), the length of
//             its data (2 bytes), its bytes
//
// A notification's bytes 3 and 4 (counting from 1, little-endian) hold its checksum, the
// CRC-16/CCITT-FALSE of the notification without those two bytes; Add refuses one whose
// checksum does not match. The file is written whole or not at all: into a temporary file that
// replaces the target only when every byte was written, so that a failure leaves an earlier
// file as it was.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// One notification of the list.
struct TNotification {
    int Number = 0;
    QByteArray Data;
};

// Where the file's bytes go: the real file (an atomic save) or, in tests, one that fails.
class TNotificationFileSink {
public:
    virtual ~TNotificationFileSink() = default;
    virtual bool Open(const QString &FileName) = 0;
    virtual bool Write(const QByteArray &Bytes) = 0;
    // Replaces the target with what was written; false when that failed.
    virtual bool Commit() = 0;
    virtual QString ErrorString() const = 0;
};
// The real file: written into a temporary file beside the target and renamed over it on Commit.
std::unique_ptr<TNotificationFileSink> MakeNotificationFileSink();
using TNotificationSinkFactory = std::function<std::unique_ptr<TNotificationFileSink>()>;
// Returns the factory installed before; an empty one restores the real file.
TNotificationSinkFactory SetNotificationSinkFactory(TNotificationSinkFactory Factory);

class TFNNotificationArchive {
public:
    TFNNotificationArchive(const QString &ProgName, int FFDVersion, const QString &FNSerial, const QString &RNM);

    // Adds a notification after checking its checksum; raises "Notification N: Invalid CRC",
    // also for one too short to hold a checksum, and an error for one longer than a TLV holds.
    void Add(int Number, const QByteArray &Data);
    // Writes the file; raises "Нет ни одного уведомления" for an empty list and EFileError when
    // the file cannot be written (an existing file then keeps its bytes).
    void SaveToFile(const QString &FileName) const;
    // The whole file as SaveToFile writes it.
    QByteArray FileBytes() const;

    const std::vector<TNotification> &Notifications() const { return FNotifications; }
    // The checksum the storage expects for a notification.
    static quint16 GetCRC(const QByteArray &Data);
    // The stored checksum: bytes 3 and 4, little-endian.
    static quint16 StoredCRC(const QByteArray &Data);
    // The TLV of a notification in the file.
    static QByteArray GetData(const TNotification &Item);

private:
    QString FProgName;
    QString FRNM;
    QString FFNSerial;
    int FFFDVersion;
    std::vector<TNotification> FNotifications;
};

// One answer to a read of a notification block.
struct TNotificationBlock {
    int Result = 0;
    int Offset = 0;
    int Size = 0;
    int Number = 0;
    QByteArray Data;
};
using TNotificationBlockReader = std::function<TNotificationBlock()>;
// How a notification's reading ended.
enum class TNotificationRead {
    Whole,        // every byte of it
    NoMoreData,   // result 8 before its end
    NotFromStart, // its first block did not start at offset 0
    Broken,       // a block that was empty or brought more than its size
};
// Reads one notification block by block into Number and Data (what was read so far when it
// ends early); another result than 0 and 8 ends the action silently (the page check).
TNotificationRead ReadNotificationBlocks(const TNotificationBlockReader &Read, int *Number, QByteArray *Data);
// Reads one whole notification block by block. False at the end of the notifications (result
// 8) and when the first block does not start at offset 0; another result ends the action
// silently (the page check). A block that is empty, or that brings more than the notification's
// size, would never end the loop: it raises an error instead.
bool ReadWholeNotification(const TNotificationBlockReader &Read, int *Number, QByteArray *Data);

// A value as 1 to 8 little-endian bytes; other sizes raise "to large data".
QByteArray Int2ValueTLV(qint64 Value, int Size);
