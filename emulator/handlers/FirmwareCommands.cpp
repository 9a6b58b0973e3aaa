// Firmware reception as vendor sub-command EDh in raw frames:
//   FE ED 01 m 00 00       begin a reception: m 0 blocks in frames, m 1 XMODEM on the serial line
//   FE ED 02 lo hi data    the next block (number lo + 256 hi, from 0), up to 4096 bytes
//   FE ED 03 00 00 00      end: the image is checked; a sound one replaces the firmware and the
//                          register restarts into it
//   FE ED 04 00 00 00      abort the reception; the firmware stays
#include "emulator/engine/Engine.h"
#include "emulator/engine/Firmware.h"
#include "emulator/engine/Profile.h"
#include "emulator/handlers/Handlers.h"

#include <QJsonObject>

namespace emu {

namespace {

constexpr char kVendorFirmware = char(0xED);
constexpr int kFixedLength = 6;
constexpr int kMaxBlock = 4096;
constexpr int kResultBadParameter = 0x33;
constexpr int kDefaultRestartMs = 3000;

enum Step : char { Begin = 1, Block = 2, Finish = 3, Abort = 4 };

VendorAnswer done(int result) { return {result, result == 0 ? QByteArray(1, '\0') : QByteArray()}; }

} // namespace

int silentRestartTimeMs(const Profile &profile)
{
    return profile.raw.value(QStringLiteral("service")).toObject().value(QStringLiteral("restartMs")).toInt(kDefaultRestartMs);
}

std::optional<VendorAnswer> firmwareCommand(Call &c, const QByteArray &request)
{
    if (request.size() < 3 || request[0] != kVendorPrefix || request[1] != kVendorFirmware)
        return std::nullopt;
    const char step = request[2];
    if (step == 0)
        return std::nullopt; // EDh without a step is the board's restart into its loader
    if (step == Block) {
        if (request.size() < 6 || request.size() > 5 + kMaxBlock)
            return done(kResultBadParameter);
        const int number = uchar(request[3]) | (uchar(request[4]) << 8);
        return done(firmware::block(c.store, number, request.mid(5)));
    }
    if (request.size() != kFixedLength)
        return done(kResultBadParameter);
    switch (step) {
    case Begin: {
        const int method = uchar(request[3]);
        if (method > 1)
            return done(kResultBadParameter);
        firmware::begin(c.store, method);
        return done(0);
    }
    case Finish: {
        const int rc = firmware::finish(c.store);
        if (rc == 0)
            c.engine.restart(silentRestartTimeMs(c.profile));
        else
            c.keepOnFailure(); // the refused image is forgotten all the same
        return done(rc);
    }
    case Abort: firmware::abort(c.store); return done(0);
    default: return done(kResultBadParameter);
    }
}

} // namespace emu
