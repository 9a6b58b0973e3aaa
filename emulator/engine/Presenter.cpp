/*
 * Keeps the presenter's state in the store: the two paper sensors as bits of the ECR flag word,
 * and the shutter and hold states as separate values. A cut sets the input sensor, and output()
 * then moves the paper according to the type asked for.
 */
#include "emulator/engine/Presenter.h"

#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"

namespace emu::presenter {

namespace {

constexpr int kResultBadParameter = 0x33;
const QString kShutterOpen = QStringLiteral("presenter.shutterOpen");
const QString kHeld = QStringLiteral("presenter.held");

// The flag word defaults to defaultEcrFlags() when the store holds none yet.
int flags(Store &store) { return int(store.intValue(key::ecrFlags, defaultEcrFlags())); }

void setSensors(Store &store, bool in, bool out)
{
    // Clears both sensor bits before setting them, leaving every other flag as it was.
    int f = flags(store) & ~((1 << kFlagIn) | (1 << kFlagOut));
    f |= (in ? 1 << kFlagIn : 0) | (out ? 1 << kFlagOut : 0);
    store.setValue(key::ecrFlags, f);
}

} // namespace

// The shutter counts as open until something closes it.
bool shutterOpen(Store &store) { return store.value(kShutterOpen, true).toBool(); }

void setShutter(Store &store, bool open) { store.setValue(kShutterOpen, open); }

void receiptCut(Store &store)
{
    store.setValue(kHeld, false);
    setSensors(store, true, false);
}

int output(Store &store, int type)
{
    if (type < int(Output::Hand) || type > int(Output::HandAndHold))
        return kResultBadParameter;
    const int f = flags(store);
    const bool in = f & (1 << kFlagIn);
    const bool out = f & (1 << kFlagOut);
    // Checked before the shutter, so an empty presenter answers 0 even with the shutter closed.
    if (!in && !out)
        return 0; // nothing in the presenter: nothing moves
    const Output what = Output(type);
    // Hold moves no paper out, so it alone is allowed with the shutter closed.
    if (what != Output::Hold && !shutterOpen(store))
        return kResultShutterClosed;
    switch (what) {
    case Output::Hand:
        setSensors(store, false, true);
        store.setValue(kHeld, false);
        break;
    case Output::Hold:
        store.setValue(kHeld, true);
        break;
    case Output::HandAndHold:
        setSensors(store, true, true);
        store.setValue(kHeld, true);
        break;
    }
    return 0;
}

} // namespace emu::presenter
