#pragma once
// The register's command handlers, one table per area, joined by handlerFor().

#include "emulator/engine/Call.h"

namespace emu {
HandlerTable statusHandlers();
HandlerTable tableHandlers();
HandlerTable exchangeHandlers();
HandlerTable fiscalStorageHandlers();
HandlerTable fiscalDocumentHandlers();
HandlerTable ofdHandlers();
HandlerTable notificationHandlers();
HandlerTable deviceStateHandlers();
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
} // namespace emu
