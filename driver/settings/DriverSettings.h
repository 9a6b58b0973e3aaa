#pragma once
// The driver's own per-user settings: the connection last chosen and the passwords, so that
// every program starts on it. Kept with QSettings in <XDG config home>/Brannock/Zelmar.conf.

#include <QSettings>
#include <QStringList>
#include <memory>

class TZelmar;

namespace zelmar {
// Names of the properties kept in the settings.
const QStringList &persistentPropertyNames();
// The settings file, opened for reading and writing.
std::unique_ptr<QSettings> openDriverSettings();
} // namespace zelmar

// Reads the stored values into the object's properties (missing values keep their defaults).
void loadDriverSettings(TZelmar &driver);
// Writes the object's connection properties to the settings; returns false on a write error.
bool saveDriverSettings(const TZelmar &driver);
