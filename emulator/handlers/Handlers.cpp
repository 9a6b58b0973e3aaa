#include "emulator/handlers/Handlers.h"

#include <array>

namespace emu {

Handler handlerFor(zelmar::MethodId id)
{
    static const std::array<Handler, zelmar::kMethodCount> handlers = [] {
        std::array<Handler, zelmar::kMethodCount> h{};
        const HandlerTable tables[] = {
            statusHandlers(),
            tableHandlers(),
            exchangeHandlers(),
            fiscalStorageHandlers(),
            fiscalDocumentHandlers(),
            ofdHandlers(),
            notificationHandlers(),
            deviceStateHandlers(),
            deviceParamHandlers(),
            textPrintHandlers(),
            paperHandlers(),
            graphicsHandlers(),
            barcodeHandlers(),
            tagHandlers(),
            rawFrameHandlers(),
            // After the fiscal storage's table: builds a report in one command when none was begun.
            wizardHandlers(),
            wizardRegistrationHandlers(),
            receiptHandlers(),
            // After the fiscal storage's table: the Z report prints the shift's totals first.
            reportHandlers(),
            serviceHandlers(),
            taxOfficerHandlers(),
            dumpAndCardHandlers(),
            peripheralHandlers(),
            markingHandlers(),
        };
        for (const HandlerTable &t : tables)
            for (int i = 0; i < t.count; ++i)
                h[static_cast<size_t>(t.entries[i].id)] = t.entries[i].handler;
        return h;
    }();
    return handlers[static_cast<size_t>(id)];
}

} // namespace emu
