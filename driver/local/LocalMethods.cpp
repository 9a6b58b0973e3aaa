/*
 * Finds a local method's handler by its id in one array, which is built on first use out of every
 * area's table.
 */
#include "driver/local/LocalMethods.h"

#include <array>

namespace zelmar {

namespace {

// Every local method's entry by method id (an empty entry for the others).
const LocalMethodEntry &entryOf(MethodId id)
{
    // Built once, on the first lookup; the language makes this initialization happen once even
    // when several threads call. Ids with no entry keep a value-initialized entry whose handler is
    // null.
    static const std::array<LocalMethodEntry, kMethodCount> entries = [] {
        std::array<LocalMethodEntry, kMethodCount> e{};
        // Every area's table of local methods.
        const LocalMethodTable tables[] = {
            connectionLocalMethods(),
            tablesDialogLocalMethods(),
            deviceSearchLocalMethods(),
            logicalDeviceLocalMethods(),
            archiveLocalMethods(),
            firmwareLocalMethods(),
            imageLocalMethods(),
            tagLocalMethods(),
            tableFileLocalMethods(),
            fontFileLocalMethods(),
            paymentLocalMethods(),
            receiptDatabaseLocalMethods(),
            printServerLocalMethods(),
        };
        // Each entry lands at its id's index, so an id listed by two tables keeps the later one.
        for (const LocalMethodTable &t : tables)
            for (int i = 0; i < t.count; ++i)
                e[static_cast<size_t>(t.entries[i].id)] = t.entries[i];
        return e;
    }();
    return entries[static_cast<size_t>(id)];
}

} // namespace

LocalHandler localHandler(MethodId id) { return entryOf(id).handler; }

// An id without a handler never counts as waiting for the user, whatever its entry holds.
bool waitsForUser(MethodId id) { return entryOf(id).handler && entryOf(id).waitsForUser; }

} // namespace zelmar
