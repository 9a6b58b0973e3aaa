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
// Stores a new device under the next free number and returns that number.
int add(const LogicalDevice &device);
// Replaces the stored device of device.number; false when there is none.
bool update(const LogicalDevice &device);
// False when there is no device of that number. Removing the active device leaves none active.
bool remove(int number);
// The active device's number; 0 when none is.
int active();
void setActive(int number);

} // namespace logical_devices
} // namespace zelmar
