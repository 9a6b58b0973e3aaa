#include "emulator/engine/Clock.h"

#include "emulator/store/Store.h"

#include <cmath>

namespace emu {

namespace {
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
    return QDateTime::currentDateTime().addSecs(store.intValue(QStringLiteral("clock.offset")));
}

void setRegisterNow(Store &store, const QDateTime &dt)
{
    store.setValue(QStringLiteral("clock.offset"), QDateTime::currentDateTime().secsTo(dt));
}

} // namespace emu
