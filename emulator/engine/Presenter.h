#pragma once
// The receipt presenter: an output slot with a shutter. A cut receipt enters the presenter
// (the sensor at its input sees paper); the presenter then hands it out to the customer (the
// sensor at its output sees paper), holds it, or hands it out while holding its end. The two
// sensors are bits of the register's flag word (PresenterIn, PresenterOut).

namespace emu {
class Store;

namespace presenter {

enum class Output { Hand = 0, Hold = 1, HandAndHold = 2 };

constexpr int kFlagIn = 12;
constexpr int kFlagOut = 13;
// Result code for handing out a receipt while the shutter is closed.
constexpr int kResultShutterClosed = 0x72;

// A cut receipt enters the presenter; one handed out before and not held has been taken.
void receiptCut(Store &store);
// Output: 0 hand out, 1 hold, 2 hand out and hold; another value is refused (0x33).
int output(Store &store, int type);
void setShutter(Store &store, bool open);
bool shutterOpen(Store &store);

} // namespace presenter
} // namespace emu
