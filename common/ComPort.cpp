#include <cstddef>
#include "common/ComPort.h"

#include <array>

namespace {
// Bits per second by the driver's baud-rate index.
constexpr std::array<int, 10> kBaudRates = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
constexpr int kDefaultBaudRate = 4800;
} // namespace

int IntToBaudRate(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(kBaudRates.size()))
        return kDefaultBaudRate;
    return kBaudRates[static_cast<size_t>(Index)];
}
