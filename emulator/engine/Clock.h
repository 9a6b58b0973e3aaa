#pragma once
// The register's clock: the computer's clock plus an offset kept in the state, so that the
// register's time can be set, and can drift from the computer's, like a device's.

#include <QDateTime>

namespace emu {
class Store;

// TDateTime: days since 1899-12-30, the fraction being the time of day (local time).
double toTDateTime(const QDateTime &dt);
QDateTime fromTDateTime(double value);

QDateTime registerNow(Store &store);
// Sets the register's clock to dt (keeps the offset from the computer's clock).
void setRegisterNow(Store &store, const QDateTime &dt);
} // namespace emu
