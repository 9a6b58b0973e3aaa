#include "driver/local/LocalMethods.h"

#include <array>

namespace zelmar {

LocalHandler localHandler(MethodId id)
{
    static const std::array<LocalHandler, kMethodCount> handlers = [] {
        std::array<LocalHandler, kMethodCount> h{};
        // Every area's table of local methods.
        const LocalMethodTable tables[] = {
            connectionLocalMethods(),
            tablesDialogLocalMethods(),
            deviceSearchLocalMethods(),
            logicalDeviceLocalMethods(),
            archiveLocalMethods(),
            imageLocalMethods(),
            tagLocalMethods(),
        };
        for (const LocalMethodTable &t : tables)
            for (int i = 0; i < t.count; ++i)
                h[static_cast<size_t>(t.entries[i].id)] = t.entries[i].handler;
        return h;
    }();
    return handlers[static_cast<size_t>(id)];
}

} // namespace zelmar
