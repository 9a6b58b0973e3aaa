#pragma once
// The register's command handlers, one table per area, joined by handlerFor().

#include "emulator/engine/Call.h"
#include "emulator/engine/VendorCommands.h"

#include <optional>

namespace emu {
class Store;
HandlerTable statusHandlers();
HandlerTable tableHandlers();
HandlerTable exchangeHandlers();
HandlerTable fiscalStorageHandlers();
HandlerTable fiscalDocumentHandlers();
HandlerTable ofdHandlers();
HandlerTable notificationHandlers();
HandlerTable deviceStateHandlers();
HandlerTable deviceParamHandlers();
HandlerTable textPrintHandlers();
HandlerTable paperHandlers();
HandlerTable graphicsHandlers();
HandlerTable barcodeHandlers();
HandlerTable tagHandlers();
HandlerTable rawFrameHandlers();
HandlerTable wizardHandlers();
HandlerTable wizardRegistrationHandlers();
HandlerTable receiptHandlers();
HandlerTable reportHandlers();
HandlerTable serviceHandlers();
HandlerTable taxOfficerHandlers();
HandlerTable dumpAndCardHandlers();
HandlerTable peripheralHandlers();
HandlerTable markingHandlers();

// The rate index (0..9) of the register's serial interface (exchange parameters, port 0): the
// rate its serial line answers at.
int serialLineRate(Store &store);

// Firmware reception in raw frames (vendor sub-command EDh), or none for another frame.
std::optional<VendorAnswer> firmwareCommand(Call &c, const QByteArray &request);
// How long a restart keeps the register silent (the model's "service" "restartMs").
int silentRestartTimeMs(const Profile &profile);
void setSerialLineRate(Store &store, int rateIndex);
} // namespace emu
