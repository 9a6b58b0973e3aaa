// Logical devices: AddLD, DeleteLD, GetCountLD, EnumLD, SetParamLD, GetParamLD, SetActiveLD,
// GetActiveLD over the LD* properties.
#include "common/PortMap.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/settings/DriverSettings.h"
#include "driver/settings/LogicalDevices.h"

namespace zelmar {
namespace {

// Baud rates are stored as an index into a table of ten rates, so the valid values are 0 to 9.
constexpr int kBaudRateIndexCount = 10;

namespace ld = logical_devices;

// The profile the LD* properties describe (LDNumber not included).
LogicalDevice fromProperties(const TZelmar &d)
{
    LogicalDevice device;
    device.name = d.LDName();
    device.comNumber = d.LDComNumber();
    device.baudRate = d.LDBaudrate();
    device.computerName = d.LDComputerName();
    device.timeout = d.LDTimeout();
    return device;
}

// A WriteFailed change, and any value not listed, falls through to kFileError.
int resultOf(ld::Change change)
{
    switch (change) {
    case ld::Change::Done:
        return kOk;
    case ld::Change::NotFound:
        return kLDNotFound;
    case ld::Change::WriteFailed:
        break;
    }
    return kFileError;
}

// The port must lie in the port map's range, the baud index in 0..9 and the time-out must not be
// negative. The name and computer name are not checked.
bool valid(const LogicalDevice &device)
{
    return device.comNumber >= portmap::kFirstPort && device.comNumber <= portmap::kLastPort
        && device.baudRate >= 0 && device.baudRate < kBaudRateIndexCount && device.timeout >= 0;
}

// LDCount, and LDIndex of the device LDNumber in the enumeration (unchanged when it is gone).
void showCount(TZelmar &d)
{
    // LDIndex is set only when LDNumber is found, so after a delete it keeps its old value.
    const QList<LogicalDevice> devices = ld::all();
    d.SetLDCount(int(devices.size()));
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].number == d.LDNumber())
            d.SetLDIndex(i);
}

void show(TZelmar &d, const LogicalDevice &device)
{
    // The number goes out with the profile, so AddLD reports the number the store assigned.
    d.SetLDNumber(device.number);
    d.SetLDName(device.name);
    d.SetLDComNumber(device.comNumber);
    d.SetLDBaudrate(device.baudRate);
    d.SetLDComputerName(device.computerName);
    d.SetLDTimeout(device.timeout);
    showCount(d);
}

int addLD(TZelmar &d)
{
    LogicalDevice device = fromProperties(d);
    if (!valid(device))
        return kBadParameter;
    // The store hands back the new device's number; 0 is taken as a failed write.
    device.number = ld::add(device);
    if (device.number == 0)
        return kFileError;
    show(d, device);
    return kOk;
}

int deleteLD(TZelmar &d)
{
    // LDCount is refreshed even when the removal fails, so the caller always sees the current
    // count.
    const ld::Change change = ld::remove(d.LDNumber());
    showCount(d);
    return resultOf(change);
}

int getCountLD(TZelmar &d)
{
    showCount(d);
    return kOk;
}

int enumLD(TZelmar &d)
{
    const QList<LogicalDevice> devices = ld::all();
    const int index = d.LDIndex();
    // The count is written before the range check, so a caller stepping LDIndex from 0 learns the
    // limit even from the failing call.
    d.SetLDCount(int(devices.size()));
    if (index < 0 || index >= devices.size())
        return kLDNotFound;
    show(d, devices[index]);
    return kOk;
}

int setParamLD(TZelmar &d)
{
    LogicalDevice device = fromProperties(d);
    // The number comes from LDNumber, so SetParamLD rewrites an existing device and never creates
    // one.
    device.number = d.LDNumber();
    if (!valid(device))
        return kBadParameter;
    return resultOf(ld::update(device));
}

int getParamLD(TZelmar &d)
{
    const auto device = ld::find(d.LDNumber());
    if (!device)
        return kLDNotFound;
    show(d, *device);
    return kOk;
}

// Makes the device active: its port, rate, time-out and computer become the connection's,
// and are kept as the connection last chosen.
int setActiveLD(TZelmar &d)
{
    const auto device = ld::find(d.LDNumber());
    if (!device)
        return kLDNotFound;
    // The store records the active device first. Only after that succeeds do the connection
    // properties change, so a failed write leaves the connection as it was.
    if (!ld::setActive(device->number))
        return kFileError;
    d.SetComNumber(device->comNumber);
    d.SetBaudRate(device->baudRate);
    d.SetTimeout(device->timeout);
    d.SetComputerName(device->computerName);
    // An open link that no longer matches the new port or rate is closed, and the next register
    // call reopens it with these settings.
    if (d.isConnectionOpen() && !d.linkMatchesSettings())
        d.closeConnection(); // the next call goes to the active device
    show(d, *device);
    // The connection settings are saved last. A failure here still leaves the device active and
    // shown, but returns kFileError.
    return saveDriverSettings(d) ? kOk : kFileError;
}

int getActiveLD(TZelmar &d)
{
    const auto device = ld::find(ld::active());
    // With no active device, or one that is gone, only the count is reported.
    if (!device) {
        showCount(d);
        return kLDNotFound;
    }
    show(d, *device);
    return kOk;
}

// Maps each logical-device method id to its handler. The table is returned with its length by
// logicalDeviceLocalMethods.
constexpr LocalMethodEntry kEntries[] = {
    {MethodId::AddLD, &addLD},           {MethodId::DeleteLD, &deleteLD},
    {MethodId::GetCountLD, &getCountLD}, {MethodId::EnumLD, &enumLD},
    {MethodId::SetParamLD, &setParamLD}, {MethodId::GetParamLD, &getParamLD},
    {MethodId::SetActiveLD, &setActiveLD}, {MethodId::GetActiveLD, &getActiveLD},
};

} // namespace

LocalMethodTable logicalDeviceLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
