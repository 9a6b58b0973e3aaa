#include "emulator/engine/VendorCommands.h"

#include "emulator/engine/MemoryCard.h"
#include "emulator/store/Store.h"

namespace emu {

namespace {

constexpr int kResultBadParameters = 0x33;
constexpr int kKeysPerUpdate = 2;
constexpr quint8 kAnswerNoServer = 0xFF;

VendorAnswer updateKeys(Store &store)
{
    const QString result = QString::fromLatin1(kKeysUpdateResult);
    const QString status = QString::fromLatin1(kKeysUpdateStatus);
    if (!store.value(QString::fromLatin1(kKeysServerReachable), true).toBool()) {
        store.setValue(result, 255);
        return {0, QByteArray(1, char(kAnswerNoServer))};
    }
    // Keys that are due are fetched; otherwise the service has nothing new.
    const quint32 flags = static_cast<quint32>(store.intValue(status, 0));
    const int updated = (flags & 3u) ? kKeysPerUpdate : 0;
    store.setValue(result, 0);
    store.setValue(status, updated << 2);
    return {0, QByteArray(1, char(updated))};
}

// Formatting the memory card (sub-command 04h).
VendorAnswer formatCard(Store &store)
{
    card::format(store);
    return {0, QByteArray(1, '\0')};
}

struct SubCommand {
    char code;
    VendorAnswer (*run)(Store &);
};

constexpr SubCommand kSubCommands[] = {
    {kVendorUpdateKeys, &updateKeys},
    {kVendorFormatCard, &formatCard},
};

} // namespace

std::optional<VendorAnswer> vendorCommand(Store &store, const Profile &, const QByteArray &request)
{
    if (request.isEmpty() || request[0] != kVendorPrefix)
        return std::nullopt;
    for (const SubCommand &s : kSubCommands)
        if (request.size() >= 2 && request[1] == s.code)
            return request.size() == kVendorFrameLength ? s.run(store) : VendorAnswer{kResultBadParameters, {}};
    return std::nullopt;
}

} // namespace emu
