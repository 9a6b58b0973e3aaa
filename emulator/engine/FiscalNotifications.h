#pragma once
// The storage's notifications about sold marked goods, waiting to be unloaded for the marking
// system's operator.
//
// A notification is kept as its bytes: two bytes of its length (little-endian, the whole
// notification), two bytes of its checksum, then its TLV content. The checksum is the
// CRC-16/CCITT-FALSE of the notification without the checksum's own two bytes (bytes 3 and 4,
// counting from 1), little-endian. Notifications are numbered from 1 in the order they are
// made. They are read in blocks, from the first one not confirmed yet: a block carries the
// notification's number, its size and the block's offset within it; after the last block of a
// notification the next read starts the next one; after the last one the storage answers "no
// data". A notification is confirmed by its number and its checksum; it must be the first one
// not confirmed yet, and the checksum must match what the storage holds.

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace emu {
class Store;

namespace fn {

constexpr int kNotificationBlockSize = 128;
// Notifications the storage holds before its store is full.
constexpr int kNotificationCapacity = 1000;

struct Notification {
    quint32 number = 0;
    QByteArray data;
    QDateTime made;
};

// The checksum of a notification: CRC-16/CCITT-FALSE of its bytes without bytes 3 and 4.
quint16 notificationChecksum(const QByteArray &data);

void ensureNotificationSchema(Store &store);
// Adds a notification with this TLV content (length and checksum put in front); its number.
quint32 queueNotification(Store &store, const QByteArray &content);
// Adds the bytes as they are (a damaged notification, for tests of the unloading); its number.
quint32 queueRawNotification(Store &store, const QByteArray &data);
void clearNotifications(Store &store);

int notificationsWaiting(Store &store);
std::optional<Notification> firstWaitingNotification(Store &store);
// Percentage of the notification store in use.
int notificationFillPercentage(Store &store);

struct NotificationReading {
    quint32 first = 0;
    int count = 0;
    int firstSize = 0;
};
// FNBeginReadNotifications: starts reading at the first waiting notification.
NotificationReading beginReadingNotifications(Store &store);
struct NotificationBlock {
    quint32 number = 0;
    int offset = 0;
    int size = 0;
    QByteArray data;
};
// FNReadNotificationBlock: the next block, or kResultNoData when everything was read; reading
// must have begun (kResultOtherState).
int readNotificationBlock(Store &store, NotificationBlock *block);
// FNConfirmNotificationRead: kResultBadParameters when the number is not the first waiting one
// or the checksum does not match.
int confirmNotification(Store &store, quint32 number, quint16 checksum);
// 0 idle, 1 reading begun, as FNGetKMServerExchangeStatus reports it.
int notificationReadingState(Store &store);

} // namespace fn
} // namespace emu
