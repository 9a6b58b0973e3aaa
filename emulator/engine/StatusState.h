#pragma once
// The register's mode, sub-mode and flag bits, kept in the state under these keys.

#include "driver/catalogue/Catalogue.h"

#include <QString>

namespace emu {
class Store;

namespace key {
inline const QString ecrMode = QStringLiteral("ecr.mode");                 // see ecrModeText
inline const QString ecrAdvancedMode = QStringLiteral("ecr.advancedMode"); // see ecrAdvancedModeText
inline const QString ecrModeStatus = QStringLiteral("ecr.modeStatus");
inline const QString ecrFlags = QStringLiteral("ecr.flags");               // bits of kEcrFlagBits
inline const QString previousMode = QStringLiteral("ecr.previousMode");
inline const QString serialNumber = QStringLiteral("serial");
inline const QString lastClosedSession = QStringLiteral("session.lastClosed");
inline const QString openDocumentNumber = QStringLiteral("document.openNumber");
inline const QString lastPrintResult = QStringLiteral("print.lastResult");
} // namespace key

// Result code for a model parameter number or index the model does not have.
constexpr int kResultNoSuchModelParam = 0x33;

constexpr int kModeShiftOpen = 2;
constexpr int kModeShiftOver24h = 3;
constexpr int kModeShiftClosed = 4;
constexpr int kModeDocumentOpen = 8;

QString ecrModeText(int mode);
QString ecrAdvancedModeText(int mode);

struct FlagBit {
    int bit;
    zelmar::PropId prop;
};
// Bits of the register's flag word, and the property each one is reported in.
extern const FlagBit kEcrFlagBits[16];
// The flags a register out of the box reports: paper present, sensors in place.
int defaultEcrFlags();

} // namespace emu
