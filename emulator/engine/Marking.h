#pragma once
// The fiscal storage's work with marking codes: the check of a code by the storage itself (with
// its verification keys) and by the marking system's server through the register, the choice
// to accept or decline the checked code, the results kept for sale, and the sale of a checked
// code on a receipt position.
//
// The check state (MCCheckStatus):
//   1 no code on check --FNSendItemBarcode / FNCheckItemBarcode--> 2 code passed (local check)
//   2 --FNCheckItemBarcode: the request formed--> 3 --the server's answer taken--> 4
//   2, 3 or 4 --FNAcceptMakringCode (result saved) / FNDeclineMarkingCode--> 1
//   0 while the notification store is full: no code is taken until notifications are unloaded.
// A code on check must be accepted or declined before the next one (otherwise 161). An accepted
// result stays saved until a receipt position sells its code or FNMarkingClearBuffer clears it.
//
// Selling: a position of marked goods (subjects 30 to 33) given a code (BarCode) carries the
// code of a saved result in tags 2000 (the code), 2102 (processing mode), 2106 (the check
// result) and 2110 (the assigned status) of its 1059; a code without a saved result is refused
// (172) and the position is not added. A receipt archived with such positions leaves one notification about the
// sale in the storage's queue (FiscalNotifications.h): 1040, 1012, 1054 and one 2007 per code.

#include "emulator/engine/MarkingServer.h"

#include <QByteArray>
#include <QString>

namespace emu {
class Store;
struct Profile;

namespace fn {
struct Document;
}

namespace marking {

constexpr int kResultBadParameters = 0x09;
constexpr int kResultWrongSequence = 0xA1;  // a command out of the check's order
constexpr int kResultBlocked = 0xA2;        // marked goods temporarily blocked
constexpr int kResultResultsFull = 0xA3;    // no room for another saved result
constexpr int kResultNotChecked = 0xAC;     // a code sold without a saved check result

constexpr int kMaxSavedResults = 100;

enum CheckState : int { Blocked = 0, Idle = 1, CodePassed = 2, RequestFormed = 3, AnswerReceived = 4 };

// What the storage finds in a code by itself.
struct LocalCheck {
    int markingType = 0;   // product-code type (MarkingType)
    int markingTypeEx = 0; // kind of a GS1 DataMatrix code (MarkingTypeEx)
    int result = 0;        // CheckItemLocalResult: bit 0 checked with the key, bit 1 positive
    int error = 0;         // CheckItemLocalError
    int markingType2 = 0;  // MarkingType2
};

struct OnlineCheck {
    int serverError = -1;    // KMServerErrorCode: -1 none, 0 answered, 32 answer error, 255 no answer
    int checkingStatus = 0;  // KMServerCheckingStatus: bits, or the reason with error 32
    QByteArray answer;       // the answer's TLV
};

void ensureSchema(Store &store);

// The code's bytes as the register takes them from the BarCode property.
QByteArray codeBytes(const QString &barCode);

LocalCheck checkLocally(const ServerData &data, const QByteArray &code);

// FNSendItemBarcode: the code goes on check; the local check.
int sendItemBarcode(Store &store, const QByteArray &code, LocalCheck *local);
// FNCheckItemBarcode: the local check and the online check for the planned status (0..6);
// quantityTlv holds the quantity tags of statuses 2 and 4 (empty or a TLV sequence).
int checkItemBarcode(Store &store, const QByteArray &code, int itemStatus, const QByteArray &quantityTlv,
                     LocalCheck *local, OnlineCheck *online);
// FNAcceptMakringCode / FNDeclineMarkingCode: the checking status of the code on check.
int acceptCode(Store &store, int *checkingStatus);
int declineCode(Store &store, int *checkingStatus);
// FNMarkingClearBuffer.
int clearResults(Store &store);

struct WorkStatus {
    int checkState = Idle;
    int notificationState = 0; // 1 while the open receipt sells marked codes
    int commandFlags = 0;      // bit 0 a code may go on check, 1 the request may be formed, 2 the answer taken, 3 accept or decline
    int savedResults = 0;
    int codesInNotification = 0;
    int storageFill = 0;       // 0 below 50 %, 1 50-80, 2 80-90, 3 above 90
    int notificationsWaiting = 0;
};
WorkStatus workStatus(Store &store);

// The marking tags of a receipt position just added (FNOperation): see the header note.
int sellCode(Store &store, const QByteArray &code, int subject, int assignedStatus);
// FNSendItemCodeData: the product code (1162) of the current position of the open receipt.
int sendItemCodeData(Store &store, int markingType, const QByteArray &gtin, const QByteArray &serial,
                     const QByteArray &data);

// Called for every receipt archived: queues the notification about its marked codes, if any.
void noteReceiptArchived(Store &store, const fn::Document &doc);

} // namespace marking
} // namespace emu
