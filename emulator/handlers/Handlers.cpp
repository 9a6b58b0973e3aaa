#include "emulator/handlers/Handlers.h"

#include <array>

namespace emu {

namespace {

const HandlerEntry &entryFor(zelmar::MethodId id)
{
    static const std::array<HandlerEntry, zelmar::kMethodCount> handlers = [] {
        std::array<HandlerEntry, zelmar::kMethodCount> h{};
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
                h[static_cast<size_t>(t.entries[i].id)] = t.entries[i];
        return h;
    }();
    return handlers[static_cast<size_t>(id)];
}

} // namespace

Handler handlerFor(zelmar::MethodId id) { return entryFor(id).handler; }

bool isQuery(zelmar::MethodId id) { return entryFor(id).query; }

} // namespace emu
