/*
 * Stores the storage's notifications as rows of one table (number, bytes, moment of making,
 * confirmed flag) and walks a reader through them block by block. Two store values hold the
 * reading position: the number of the notification being read and the offset of its next block.
 * beginReadingNotifications sets them and readNotificationBlock advances them. confirmNotification
 * marks the first waiting row confirmed and resets the number once nothing waits, and
 * clearNotifications removes both values. Confirmed rows stay in the table and are only skipped,
 * so numbering continues past them.
 */
#include "emulator/engine/FiscalNotifications.h"

#include "common/Checksums.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/store/Store.h"

namespace emu::fn {

namespace {
// 0 means no notification is being read; an absent key means reading was never begun or the
// notifications were cleared.
const QString kReadNumber = QStringLiteral("fn.notifications.readNumber");
const QString kReadOffset = QStringLiteral("fn.notifications.readOffset");

std::optional<Notification> notificationFrom(Statement &s)
{
    if (!s.step())
        return std::nullopt;
    Notification n;
    n.number = quint32(s.column(0).toLongLong());
    n.data = s.column(1).toByteArray();
    n.made = fromTDateTime(s.column(2).toDouble());
    return n;
}

// The first unconfirmed notification numbered at least `number`; reading uses this both to skip
// confirmed ones and to move on to the next.
std::optional<Notification> waitingFrom(Store &store, quint32 number)
{
    Statement &s = store.statement("SELECT number, data, made FROM fn_notifications WHERE confirmed = 0 AND number >= ?"
                                   " ORDER BY number LIMIT 1");
    s.bind(1, qint64(number));
    return notificationFrom(s);
}
} // namespace

quint16 notificationChecksum(const QByteArray &data)
{
    // Leaves out bytes 2 and 3 (counting from 0), the checksum's own place, so the value does not
    // depend on what they hold.
    return Crc16CcittFalse(data.left(2) + data.mid(4));
}

void ensureNotificationSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS fn_notifications(number INTEGER PRIMARY KEY, data BLOB NOT NULL,"
                  " made REAL NOT NULL, confirmed INTEGER NOT NULL DEFAULT 0)");
}

quint32 queueRawNotification(Store &store, const QByteArray &data)
{
    Statement &last = store.statement("SELECT COALESCE(MAX(number), 0) FROM fn_notifications");
    // MAX+1 over all rows, confirmed ones included: numbers keep rising until clearNotifications
    // empties the table, after which they start again at 1.
    const quint32 number = last.step() ? quint32(last.column(0).toLongLong()) + 1 : 1;
    store.statement("INSERT INTO fn_notifications(number, data, made) VALUES(?, ?, ?)")
        .bind(1, qint64(number))
        .bind(2, data)
        .bind(3, toTDateTime(registerNow(store)))
        .exec();
    return number;
}

quint32 queueNotification(Store &store, const QByteArray &content)
{
    // The length counts the four header bytes: 10 bytes of content give 14, stored as 0x0E 0x00.
    const int size = int(content.size()) + 4;
    QByteArray data;
    data.append(static_cast<char>(size & 0xFF)).append(static_cast<char>((size >> 8) & 0xFF));
    // Placeholder for the checksum; notificationChecksum skips these two bytes, so their zeros do
    // not enter it.
    data.append(2, '\0');
    data += content;
    const quint16 crc = notificationChecksum(data);
    data[2] = static_cast<char>(crc & 0xFF);
    data[3] = static_cast<char>(crc >> 8);
    return queueRawNotification(store, data);
}

void clearNotifications(Store &store)
{
    store.execute("DELETE FROM fn_notifications");
    store.removeValue(kReadNumber);
    store.removeValue(kReadOffset);
}

int notificationsWaiting(Store &store)
{
    Statement &s = store.statement("SELECT COUNT(*) FROM fn_notifications WHERE confirmed = 0");
    return s.step() ? s.column(0).toInt() : 0;
}

std::optional<Notification> firstWaitingNotification(Store &store) { return waitingFrom(store, 0); }

int notificationFillPercentage(Store &store)
{
    // An integer percentage of kNotificationCapacity, rounded down: 15 waiting give 1 and 5 give
    // 0.
    return int(qint64(notificationsWaiting(store)) * 100 / kNotificationCapacity);
}

NotificationReading beginReadingNotifications(Store &store)
{
    NotificationReading r;
    r.count = notificationsWaiting(store);
    if (const auto first = firstWaitingNotification(store)) {
        r.first = first->number;
        r.firstSize = int(first->data.size());
        store.setValue(kReadNumber, qint64(first->number));
    } else {
        // With nothing waiting the number is 0, so the first block read answers kResultNoData
        // rather than kResultOtherState.
        store.setValue(kReadNumber, 0);
    }
    store.setValue(kReadOffset, 0);
    return r;
}

int readNotificationBlock(Store &store, NotificationBlock *block)
{
    if (!store.has(kReadNumber))
        return kResultOtherState;
    const quint32 number = quint32(store.intValue(kReadNumber));
    qint64 offset = store.intValue(kReadOffset);
    std::optional<Notification> n = number == 0 ? std::nullopt : waitingFrom(store, number);
    // For a 300-byte notification, reads return offsets 0, 128 and 256 (44 bytes). The stored
    // offset then reaches 300, so the next read starts the following notification at offset 0.
    if (n && n->number == number && offset >= n->data.size()) {
        n = waitingFrom(store, number + 1); // the next notification, from its start
        offset = 0;
    } else if (n && n->number != number) {
        offset = 0; // the one being read was confirmed meanwhile
    }
    if (!n) {
        store.setValue(kReadNumber, 0);
        return kResultNoData;
    }
    block->number = n->number;
    block->offset = int(offset);
    block->size = int(n->data.size());
    block->data = n->data.mid(offset, kNotificationBlockSize);
    store.setValue(kReadNumber, qint64(n->number));
    store.setValue(kReadOffset, offset + block->data.size());
    return 0;
}

int confirmNotification(Store &store, quint32 number, quint16 checksum)
{
    const auto first = firstWaitingNotification(store);
    // The checksum is compared with one recomputed from the stored bytes, not with the two bytes
    // stored in them.
    if (!first || first->number != number || notificationChecksum(first->data) != checksum)
        return kResultBadParameters;
    store.statement("UPDATE fn_notifications SET confirmed = 1 WHERE number = ?").bind(1, qint64(number)).exec();
    // The ticket for the last one waiting ends the exchange: nothing is being read any more.
    if (store.has(kReadNumber) && notificationsWaiting(store) == 0)
        store.setValue(kReadNumber, 0);
    return 0;
}

int notificationReadingState(Store &store) { return store.intValue(kReadNumber, 0) != 0 ? 1 : 0; }

} // namespace emu::fn
