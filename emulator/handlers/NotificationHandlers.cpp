// The storage's notifications about sold marked goods: reading them block by block,
// confirming them, and the state of their exchange.
#include "common/BinUtils.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/handlers/Handlers.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Starts a reading and reports the first notification's number, the count of notifications and the
// first one's size. It always returns 0.
int fnBeginReadNotifications(Call &c)
{
    const fn::NotificationReading r = fn::beginReadingNotifications(c.store);
    c.out(PropId::NotificationNumber, static_cast<int>(r.first));
    c.out(PropId::NotificationCount, r.count);
    c.out(PropId::NotificationSize, r.firstSize);
    return 0;
}

int fnReadNotificationBlock(Call &c)
{
    fn::NotificationBlock block;
    // If the engine refuses the block, its result code is returned and nothing is written.
    if (int rc = fn::readNotificationBlock(c.store, &block))
        return rc;
    // The block's bytes go out as a string, together with the block's offset inside the
    // notification, the notification's full size and its number.
    c.out(PropId::DataBlock, BytesToString(block.data));
    c.out(PropId::DataOffset, block.offset);
    c.out(PropId::NotificationSize, block.size);
    c.out(PropId::NotificationNumber, static_cast<int>(block.number));
    return 0;
}

int fnConfirmNotificationRead(Call &c)
{
    // The checksum must fit in 16 bits: 0..65535 is accepted, while 65536 or -1 is refused before
    // any confirmation is tried.
    const qint64 checksum = c.inInt(PropId::CheckSum);
    if (checksum < 0 || checksum > 0xFFFF)
        return fn::kResultBadParameters;
    return fn::confirmNotification(c.store, static_cast<quint32>(c.inInt(PropId::NotificationNumber)), quint16(checksum));
}

int fnGetKMServerExchangeStatus(Call &c)
{
    // With no notification waiting, MessageNumber is 0 and Date and Time are both zero.
    const auto first = fn::firstWaitingNotification(c.store);
    c.out(PropId::MessageState, fn::notificationReadingState(c.store));
    c.out(PropId::MessageCount, fn::notificationsWaiting(c.store));
    c.out(PropId::MessageNumber, first ? static_cast<int>(first->number) : 0);
    // The moment the notification was made is split into a whole-day Date and a fractional Time.
    const double when = first ? toTDateTime(first->made) : 0.0;
    c.out(PropId::Date, std::floor(when));
    c.out(PropId::Time, when - std::floor(when));
    c.out(PropId::FreeMemorySize, fn::notificationFillPercentage(c.store));
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::FNBeginReadNotifications, &fnBeginReadNotifications},
    {MethodId::FNReadNotificationBlock, &fnReadNotificationBlock},
    {MethodId::FNConfirmNotificationRead, &fnConfirmNotificationRead},
    {MethodId::FNGetKMServerExchangeStatus, &fnGetKMServerExchangeStatus},
};

} // namespace

HandlerTable notificationHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
