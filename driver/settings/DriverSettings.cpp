/*
 * Names the driver properties that persist and moves them between a TZelmar object and the
 * Connection group of the per-user settings file. The file is opened afresh for each load or save.
 */
#include "driver/settings/DriverSettings.h"

#include "driver/core/TZelmar.h"

#include "common/PortMap.h"

namespace zelmar {

const QStringList &persistentPropertyNames()
{
    // Load and save both walk this list, so each property named here is read and written under the
    // same key.
    static const QStringList names = {
        "ConnectionType", "ProtocolType", "ComNumber", "BaudRate", "Timeout",
        "MaxCommandSendCount", "MaxAnswerReadCount", "ComputerName", "IPAddress", "UseIPAddress",
        "TCPPort", "TCPConnectionTimeout", "Password", "SysAdminPassword", "PayManCashRegisterCode",
        "EmulatorStateFile",
    };
    return names;
}

std::unique_ptr<QSettings> openDriverSettings()
{
    auto settings = std::make_unique<QSettings>(portmap::DriverSettingsFileName(), QSettings::IniFormat);
    settings->sync(); // take in what other programs of the user wrote meanwhile
    return settings;
}

} // namespace zelmar

void loadDriverSettings(TZelmar &driver)
{
    auto settings = zelmar::openDriverSettings();
    settings->beginGroup(QStringLiteral("Connection"));
    for (const QString &name : zelmar::persistentPropertyNames()) {
        if (settings->contains(name))
            driver.setProperty(name, settings->value(name));
    }
}

bool saveDriverSettings(const TZelmar &driver)
{
    auto settings = zelmar::openDriverSettings();
    settings->beginGroup(QStringLiteral("Connection"));
    for (const QString &name : zelmar::persistentPropertyNames())
        settings->setValue(name, driver.property(name));
    settings->endGroup();
    // The explicit sync flushes now, so status() reports the outcome of this write.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
