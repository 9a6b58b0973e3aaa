/*
 * Keeps the process-wide TDriver behind one mutex. DriverRef creates it on first use, through the
 * factory set by SetDriverFactory or with make_shared when no factory is set. FreeDriver swaps the
 * global reference out, and DriverExists only looks at it.
 */
#include "driver/wrapper/untDriver.h"

#include "common/Errors.h"
#include "common/LangUtils.h"

#include <mutex>

namespace {

std::mutex g_driverMutex;
std::shared_ptr<TDriver> g_driver;
TDriverFactory g_factory;

std::shared_ptr<TDriver> CreateDriver()
{
    try {
        std::shared_ptr<TDriver> driver = g_factory ? g_factory() : std::make_shared<TDriver>();
        if (!driver)
            throw EError(QString());
        return driver;
    } catch (const std::exception &e) {
        // A std::exception from the factory is rethrown as an EError that carries the
        // creation-failure prefix.
        throw EError(DriverRes("Ошибка создания объекта драйвера: ") + ExceptionMessage(e));
    }
}

} // namespace

std::shared_ptr<TDriver> DriverRef()
{
    std::lock_guard<std::mutex> lock(g_driverMutex);
    if (!g_driver)
        g_driver = CreateDriver();
    return g_driver;
}

// The raw pointer stays valid only while the global reference or some DriverRef holds the object.
// After FreeDriver it can outlive the object.
TDriver *Driver() { return DriverRef().get(); }

bool DriverExists()
{
    std::lock_guard<std::mutex> lock(g_driverMutex);
    return g_driver != nullptr;
}

void FreeDriver()
{
    std::shared_ptr<TDriver> released;
    {
        std::lock_guard<std::mutex> lock(g_driverMutex);
        released.swap(g_driver);
    }
    // The object, when this was its last reference, is destroyed here, outside the lock.
}

void SetDriverFactory(TDriverFactory Factory)
{
    std::lock_guard<std::mutex> lock(g_driverMutex);
    g_factory = std::move(Factory);
}
