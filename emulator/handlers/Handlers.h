#pragma once
// The register's command handlers, one table per area, joined by handlerFor().

#include "emulator/engine/Call.h"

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
HandlerTable peripheralHandlers();
HandlerTable markingHandlers();

// The rate index (0..9) of the register's serial interface (exchange parameters, port 0): the
// rate its serial line answers at.
int serialLineRate(Store &store);
void setSerialLineRate(Store &store, int rateIndex);
} // namespace emu
