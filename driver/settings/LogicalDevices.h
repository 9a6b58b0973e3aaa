#pragma once
// Logical devices: named connection profiles kept in the driver's per-user settings (group
// "LogicalDevices"), with the number of the active one.

#include <QList>
#include <QString>
#include <optional>

namespace zelmar {

struct LogicalDevice {
    int number = 0;        // given by the store, unique, never reused while the store has it
    QString name;
    int comNumber = 1;     // 1..256
    int baudRate = 6;      // index 0..9
    QString computerName;
    int timeout = 1000;    // milliseconds

    bool operator==(const LogicalDevice &) const = default;
};

namespace logical_devices {

// All devices, by number.
QList<LogicalDevice> all();
std::optional<LogicalDevice> find(int number);
// What a change of the store came to.
enum class Change { Done, NotFound, WriteFailed };

// Stores a new device under the next free number and returns that number; 0 when the store
// could not be written.
int add(const LogicalDevice &device);
// Replaces the stored device of device.number.
Change update(const LogicalDevice &device);
// Removing the active device leaves none active.
Change remove(int number);
// The active device's number; 0 when none is.
int active();
// False when the store could not be written.
bool setActive(int number);

} // namespace logical_devices
} // namespace zelmar
