#pragma once
// TDriver, the bench's driver object, and the process-wide instance that the pages share.
//
// The instance is created on first use and shared-owned: the user-interface thread works
// through Driver(), a worker keeps its own reference from DriverRef() for as long as it runs.
// FreeDriver() drops only the global reference, so an object in use by a worker lives on
// until the worker lets go, and the next Driver() makes a fresh one.

#include "driver/core/TZelmar.h"

#include <functional>
#include <memory>

class TDriver : public TZelmar {
public:
    TDriver() = default;
};

// The instance, created first when there is none. A failure to create it raises an error whose
// message starts with "Ошибка создания объекта драйвера: ".
TDriver *Driver();
// The instance as a shared reference, created first when there is none.
std::shared_ptr<TDriver> DriverRef();
// True when the instance exists; never creates it.
bool DriverExists();
// Forgets the instance; it is destroyed when its last user lets go.
void FreeDriver();

// Replaces the way the instance is made (an empty factory restores the default).
using TDriverFactory = std::function<std::shared_ptr<TDriver>()>;
void SetDriverFactory(TDriverFactory Factory);
