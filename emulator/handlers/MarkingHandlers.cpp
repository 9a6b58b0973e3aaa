// Marking codes: the check of a code by the fiscal storage and the marking system's server,
// accepting or declining it, the product code of a format-1.05 position, and the state of the
// work with marking codes (Marking.h).
#include "common/BinUtils.h"
#include "emulator/engine/Marking.h"
#include "emulator/handlers/Handlers.h"

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// Writes the storage's own check of a code: its result, its error and the second marking type.
// Both check handlers use it.
void outLocal(Call &c, const marking::LocalCheck &local)
{
    c.out(PropId::CheckItemLocalResult, local.result);
    c.out(PropId::CheckItemLocalError, local.error);
    c.out(PropId::MarkingType2, local.markingType2);
}

// Writes the server's error code and checking status, with the raw answer bytes turned into hex
// text in TLVDataHex.
void outOnline(Call &c, const marking::OnlineCheck &online)
{
    c.out(PropId::KMServerErrorCode, online.serverError);
    c.out(PropId::KMServerCheckingStatus, online.checkingStatus);
    c.out(PropId::TLVDataHex, StrToHex(online.answer));
}

// The BarCode text goes through marking::codeBytes, the same conversion fnSendItemCodeData applies
// to SerialNumber.
QByteArray code(const Call &c) { return marking::codeBytes(c.inStr(PropId::BarCode)); }

int fnSendItemBarcode(Call &c)
{
    marking::LocalCheck local;
    // On failure the result code is returned and none of the marking properties are written.
    if (int rc = marking::sendItemBarcode(c.store, code(c), &local))
        return rc;
    c.out(PropId::MarkingType, local.markingType);
    c.out(PropId::MarkingTypeEx, local.markingTypeEx);
    outLocal(c, local);
    // Only the storage's local check runs here. A default OnlineCheck is still written, so the
    // server properties get an empty check's values.
    outOnline(c, {});
    return 0;
}

int fnCheckItemBarcode(Call &c)
{
    marking::LocalCheck local;
    marking::OnlineCheck online;
    // TLVDataHex arrives as hex text and is turned into bytes before it is passed as the quantity.
    const QByteArray quantity = HexToBytes(c.inStr(PropId::TLVDataHex));
    if (int rc = marking::checkItemBarcode(c.store, code(c), c.inInt(PropId::ItemStatus), quantity, &local, &online))
        return rc;
    outLocal(c, local);
    outOnline(c, online);
    return 0;
}

int fnAcceptMakringCode(Call &c)
{
    int status = 0;
    // The status is written only when marking::acceptCode succeeds. fnDeclineMarkingCode follows
    // the same order.
    if (int rc = marking::acceptCode(c.store, &status))
        return rc;
    c.out(PropId::KMServerCheckingStatus, status);
    return 0;
}

int fnDeclineMarkingCode(Call &c)
{
    int status = 0;
    if (int rc = marking::declineCode(c.store, &status))
        return rc;
    c.out(PropId::KMServerCheckingStatus, status);
    return 0;
}

int fnMarkingClearBuffer(Call &c) { return marking::clearResults(c.store); }

int fnGetMarkingCodeWorkStatus(Call &c)
{
    // All seven counters come from a single marking::workStatus snapshot.
    const marking::WorkStatus w = marking::workStatus(c.store);
    c.out(PropId::MCCheckStatus, w.checkState);
    c.out(PropId::MCNotificationStatus, w.notificationState);
    c.out(PropId::MCCommandFlags, w.commandFlags);
    c.out(PropId::MCCheckResultSavedCount, w.savedResults);
    c.out(PropId::MCRealizationCount, w.codesInNotification);
    c.out(PropId::MCStorageSize, w.storageFill);
    c.out(PropId::MessageCount, w.notificationsWaiting);
    return 0;
}

int fnSendItemCodeData(Call &c)
{
    const int type = c.inInt(PropId::MarkingType);
    // GTIN is converted with toLatin1, while SerialNumber and BarCode both go through
    // marking::codeBytes.
    return marking::sendItemCodeData(c.store, type, c.inStr(PropId::GTIN).toLatin1(),
                                     marking::codeBytes(c.inStr(PropId::SerialNumber)), code(c));
}

// FNAcceptMakringCode is bound under that exact MethodId spelling.
constexpr HandlerEntry kEntries[] = {
    {MethodId::FNSendItemBarcode, &fnSendItemBarcode},
    {MethodId::FNCheckItemBarcode, &fnCheckItemBarcode},
    {MethodId::FNAcceptMakringCode, &fnAcceptMakringCode},
    {MethodId::FNDeclineMarkingCode, &fnDeclineMarkingCode},
    {MethodId::FNMarkingClearBuffer, &fnMarkingClearBuffer},
    {MethodId::FNGetMarkingCodeWorkStatus, &fnGetMarkingCodeWorkStatus},
    {MethodId::FNSendItemCodeData, &fnSendItemCodeData},
};

} // namespace

HandlerTable markingHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
