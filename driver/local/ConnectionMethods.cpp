// Local methods that open, close, reserve and wait for the link.
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/settings/DriverSettings.h"
#include "driver/transports/PortLock.h"
#include "driver/transports/Transport.h"
#include "driver/ui/PropertiesDialog.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>

namespace zelmar {
namespace {

// Pause between two polls of the register while waiting.
constexpr int kPollIntervalMs = 50;

// ECRAdvancedMode values.
constexpr int kAdvancedPaperPresent = 0;
constexpr int kAdvancedPaperOutPassive = 1;
constexpr int kAdvancedPaperOutActive = 2;
constexpr int kAdvancedAfterPaperOut = 3;
// ECRMode of a register with an open document.
constexpr int kModeDocumentOpen = 8;

// Opens the link; an open link that reaches another place than the settings name now is
// opened again for them.
int connect(TZelmar &d)
{
    if (d.isConnectionOpen() && !d.linkMatchesSettings())
        d.closeConnection();
    return d.ensureConnected();
}

int disconnect(TZelmar &d)
{
    d.closeConnection();
    return kOk;
}

int saveParams(TZelmar &d) { return saveDriverSettings(d) ? kOk : kBadParameter; }

// Reserves what the connection settings reach (the serial port, the TCP register or the
// built-in register's state) against every other driver object, here or in another process.
int lockPort(TZelmar &d)
{
    if (usesPrintServer(d))
        return lockRemotePort(d);
    int rc = kOk;
    const QString key = lockKeyFor(d.connectionSettings(), &rc);
    if (rc != kOk)
        return rc;
    return d.portReservation().claimForUser(key);
}

int unlockPort(TZelmar &d)
{
    unlockRemotePort(d);
    d.portReservation().releaseUser();
    return kOk;
}

// Polls the register until Done says the wait is over (returning its code) or ConnectionTimeout
// milliseconds have passed (kTimeout). A poll that fails ends the wait with its code.
int pollUntil(TZelmar &d, MethodId query, const std::function<bool(TZelmar &, int *)> &Done)
{
    const int limit = std::max(0, d.ConnectionTimeout());
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int rc = d.call(query);
        if (rc != kOk)
            return rc;
        int result = kOk;
        if (Done(d, &result))
            return result;
        if (timer.elapsed() >= limit)
            return kTimeout;
        QThread::msleep(std::min<qint64>(kPollIntervalMs, std::max<qint64>(1, limit - timer.elapsed())));
    }
}

// Waits until the register answers, reconnecting as needed. Any answer, an error code
// included, means it is there.
int waitConnection(TZelmar &d)
{
    const int limit = std::max(0, d.ConnectionTimeout());
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int rc = d.call(MethodId::GetDeviceMetrics);
        if (rc >= 0)
            return kOk;
        if (timer.elapsed() >= limit)
            return rc;
        QThread::msleep(std::min<qint64>(kPollIntervalMs, std::max<qint64>(1, limit - timer.elapsed())));
    }
}

// Waits until the printer has finished its operation. Paper that ran out ends the wait with
// the register's code for it.
int waitForPrinting(TZelmar &d)
{
    return pollUntil(d, MethodId::GetShortECRStatus, [](TZelmar &z, int *result) {
        switch (z.ECRAdvancedMode()) {
        case kAdvancedPaperPresent:
            *result = kOk;
            return true;
        case kAdvancedPaperOutPassive:
        case kAdvancedPaperOutActive:
            *result = kRegNoReceiptPaper;
            return true;
        case kAdvancedAfterPaperOut:
            *result = kRegWaitingPrintContinueAfterPaper;
            return true;
        default:
            return false; // still printing
        }
    });
}

// Waits until no receipt is open.
int waitForCheckClose(TZelmar &d)
{
    return pollUntil(d, MethodId::GetShortECRStatus, [](TZelmar &z, int *result) {
        *result = kOk;
        return z.ECRMode() != kModeDocumentOpen;
    });
}

int showProperties(TZelmar &d) { return ShowPropertiesDialog(d); }

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::Connect, &connect},
    {MethodId::Disconnect, &disconnect},
    {MethodId::SaveParams, &saveParams},
    {MethodId::LockPort, &lockPort},
    {MethodId::UnlockPort, &unlockPort},
    {MethodId::WaitConnection, &waitConnection},
    {MethodId::WaitForPrinting, &waitForPrinting},
    {MethodId::WaitForCheckClose, &waitForCheckClose},
    {MethodId::ShowProperties, &showProperties, true},
};

} // namespace

LocalMethodTable connectionLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
