#include "emulator/engine/Clock.h"

#include "emulator/store/Store.h"

#include <cmath>

namespace emu {

namespace {
// The offset is kept in milliseconds: in whole seconds, a clock set to midnight would read the
// day before for up to a second. A state written with the offset in seconds still reads it.
const QString kOffsetMs = QStringLiteral("clock.offsetMs");
const QString kOffsetSeconds = QStringLiteral("clock.offset");

const QDateTime &epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0));
    return e;
}
} // namespace

double toTDateTime(const QDateTime &dt)
{
    const qint64 ms = epoch().msecsTo(QDateTime(dt.date(), dt.time()));
    return double(ms) / 86400000.0;
}

QDateTime fromTDateTime(double value)
{
    if (!std::isfinite(value))
        return epoch();
    return epoch().addMSecs(static_cast<qint64>(std::llround(value * 86400000.0)));
}

QDateTime registerNow(Store &store)
{
    if (store.has(kOffsetMs))
        return QDateTime::currentDateTime().addMSecs(store.intValue(kOffsetMs));
    return QDateTime::currentDateTime().addSecs(store.intValue(kOffsetSeconds));
}

void setRegisterNow(Store &store, const QDateTime &dt)
{
    store.setValue(kOffsetMs, QDateTime::currentDateTime().msecsTo(dt));
    store.removeValue(kOffsetSeconds);
}

} // namespace emu
