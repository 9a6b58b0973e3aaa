// Local methods that open and close the link.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/settings/DriverSettings.h"

namespace zelmar {
namespace {

int connect(TZelmar &d)
{
    const int rc = d.ensureConnected();
    d.SetConnected(rc == kOk);
    return rc;
}

int disconnect(TZelmar &d)
{
    d.closeConnection();
    d.SetConnected(false);
    return kOk;
}

int saveParams(TZelmar &d) { return saveDriverSettings(d) ? kOk : kBadParameter; }

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::Connect, &connect},
    {MethodId::Disconnect, &disconnect},
    {MethodId::SaveParams, &saveParams},
};

} // namespace

LocalMethodTable connectionLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
