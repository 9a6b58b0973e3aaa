#include "emulator/engine/VendorCommands.h"

#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

namespace emu {

namespace {

constexpr int kResultBadParameters = 0x33;
constexpr int kKeysPerUpdate = 2;
constexpr quint8 kAnswerNoServer = 0xFF;

// The four parameter bytes after FEh and the sub-command.
using Params = QByteArray;

VendorAnswer updateKeys(Store &store, const Profile &, const Params &)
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

// The board restarts into its firmware loader at the next power-on.
VendorAnswer enterDfu(Store &store, const Profile &, const Params &)
{
    store.setValue(QString::fromLatin1(kBoardDfuRequested), true);
    return {};
}

// Formatting leaves the card empty.
VendorAnswer formatCard(Store &store, const Profile &, const Params &)
{
    store.setValue(QString::fromLatin1(kCardFormatCount), store.intValue(QString::fromLatin1(kCardFormatCount), 0) + 1);
    store.setValue(QString::fromLatin1(kCardFiles), QString());
    return {};
}

// The clock's date goes to the date of the last fiscal document (the time of day stays); with
// no document yet there is nothing to go to.
VendorAnswer setLastDocumentDate(Store &store, const Profile &, const Params &)
{
    const std::optional<fn::Document> last = fn::document(store, fn::lastDocumentNumber(store));
    if (last && last->moment.isValid())
        setRegisterNow(store, QDateTime(last->moment.date(), registerNow(store).time()));
    return {};
}

// Parameters 01 01 turn the 100 Mbit mode of the Ethernet port on, 01 00 off.
VendorAnswer setFastEthernet(Store &store, const Profile &, const Params &params)
{
    if (params[0] != 1 || (params[1] != 0 && params[1] != 1) || params[2] != 0 || params[3] != 0)
        return {kResultBadParameters, {}};
    store.setValue(QString::fromLatin1(kFastEthernet), params[1] == 1);
    return {};
}

// Two bytes of header (the board's kind and the length of the text), then the version text.
VendorAnswer boardFirmwareVersion(Store &, const Profile &profile, const Params &)
{
    const QByteArray version = profile.id(QStringLiteral("boardFirmwareVersion"), QStringLiteral("04.10.22")).toString().toLatin1();
    QByteArray answer;
    answer.append(char(0x01));
    answer.append(char(version.size()));
    answer.append(version);
    return {0, answer};
}

struct SubCommand {
    char code;
    VendorAnswer (*run)(Store &, const Profile &, const Params &);
    bool fixedParams; // the parameter bytes are 00 00 00 00
};

constexpr SubCommand kSubCommands[] = {
    {kVendorUpdateKeys, &updateKeys, false},
    {kVendorDfu, &enterDfu, true},
    {kVendorFormatCard, &formatCard, true},
    {kVendorLastDocumentDate, &setLastDocumentDate, true},
    {kVendorFastEthernet, &setFastEthernet, false},
    {kVendorBoardVersion, &boardFirmwareVersion, true},
};

} // namespace

std::optional<VendorAnswer> vendorCommand(Store &store, const Profile &profile, const QByteArray &request)
{
    if (request.isEmpty() || request[0] != kVendorPrefix)
        return std::nullopt;
    for (const SubCommand &s : kSubCommands) {
        if (request.size() < 2 || request[1] != s.code)
            continue;
        if (request.size() != kVendorFrameLength)
            return VendorAnswer{kResultBadParameters, {}};
        const Params params = request.mid(2);
        if (s.fixedParams && params != QByteArray(4, '\0'))
            return VendorAnswer{kResultBadParameters, {}};
        return s.run(store, profile, params);
    }
    return std::nullopt;
}

} // namespace emu
