#pragma once
// Methods the driver runs by itself, without a command to the register.

#include "driver/catalogue/Catalogue.h"

class TZelmar;

namespace zelmar {

// A local method: does its work on the object and returns the result code.
using LocalHandler = int (*)(TZelmar &);

struct LocalMethodEntry {
    MethodId id;
    LocalHandler handler;
    // A method that waits for the user (a modal dialog) runs without the object's lock and
    // takes it only for each of its own steps, so that other users of the object are not held
    // up for as long as the dialog stays open.
    bool waitsForUser = false;
};

// The handler of a local method, or null when the driver does not implement it.
LocalHandler localHandler(MethodId id);
// True for a local method that waits for the user.
bool waitsForUser(MethodId id);

// Tables of local methods, one per area, joined by localHandler().
struct LocalMethodTable {
    const LocalMethodEntry *entries;
    int count;
};
LocalMethodTable connectionLocalMethods();
LocalMethodTable tablesDialogLocalMethods();
LocalMethodTable deviceSearchLocalMethods();
LocalMethodTable logicalDeviceLocalMethods();
LocalMethodTable archiveLocalMethods();
LocalMethodTable imageLocalMethods();
LocalMethodTable tagLocalMethods();
LocalMethodTable firmwareLocalMethods();
LocalMethodTable tableFileLocalMethods();
LocalMethodTable fontFileLocalMethods();
LocalMethodTable paymentLocalMethods();
LocalMethodTable receiptDatabaseLocalMethods();
LocalMethodTable printServerLocalMethods();

// The port lock of an object that works with a print server: the port on the server is held
// (lockRemotePort) and let go (unlockRemotePort).
bool usesPrintServer(TZelmar &d);
int lockRemotePort(TZelmar &d);
void unlockRemotePort(TZelmar &d);

// What the driver notes of a device command once the register has answered it: the composite
// tag being built by FNBeginSTLVTag and FNAddTag, which GetTagAsTLV encodes as the register does.
void noteDeviceCall(TZelmar &Driver, MethodId Id, int Result);

} // namespace zelmar
