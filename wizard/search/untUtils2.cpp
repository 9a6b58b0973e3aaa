/*
 * Maps the driver's baud-rate codes to rates and back by a linear scan of one table, so both
 * directions agree for every listed pair.
 */
#include "wizard/search/untUtils2.h"

namespace wizard {

namespace {

struct TZelmarBaudrate {
    int Code;
    int Baudrate;
};
// Codes 0 to 9 in rising rate order: BaudrateToCode(9600) gives 2, and CodeToBaudrate(2) gives
// 9600.
constexpr TZelmarBaudrate kBaudrates[] = {
    {0, 2400}, {1, 4800}, {2, 9600}, {3, 19200}, {4, 38400},
    {5, 57600}, {6, 115200}, {7, 230400}, {8, 460800}, {9, 921600},
};
// Both fallbacks name the same table entry, code 6 with 115200.
constexpr int kDefaultCode = 6;
constexpr int kDefaultBaudrate = 115200;

} // namespace

int CodeToBaudrate(int Code)
{
    for (const TZelmarBaudrate &b : kBaudrates)
        if (b.Code == Code)
            return b.Baudrate;
    return kDefaultBaudrate;
}

int BaudrateToCode(int Baudrate)
{
    for (const TZelmarBaudrate &b : kBaudrates)
        if (b.Baudrate == Baudrate)
            return b.Code;
    return kDefaultCode;
}

} // namespace wizard
