#pragma once
// Texts of the fiscal storage's answers about a marking code, of the online check by the
// marking system's server and of the state of the notifications about sold marked goods, as
// the marking-code page prints them (through the bench's catalogue). The state of their
// exchange is MessageStateToStr of the OFD page.

#include "common/CodeTable.h"

#include <QString>
#include <span>

// Two-state phrases of a bit mask: the text for the bit set and for it clear.
struct TBitPhrase {
    int Bit;
    const char *Set;
    const char *Clear;
};

// CheckItemLocalResult (bit 0 checked with the key, bit 1 positive): the phrases appended to
// Prefix, the second one on a line of its own.
QString CheckItemLocalResultToStr(qint64 Value, const QString &Prefix = QString());
QString CheckItemLocalErrorToStr(qint64 Code);  // CheckItemLocalError
QString MarkingTypeToStr2(qint64 Code);         // MarkingType2
QString KMServerErrorCodeToStr(qint64 Code);    // KMServerErrorCode; empty for codes it does not name
// KMServerCheckingStatus: five lines, one per bit 0 to 4.
QString KMServerCheckingStatusToStr(qint64 Value);
QString ReasonErrorToStr(qint64 Code);          // KMServerCheckingStatus when the server error is 32
QString MCCheckStatusToStr(qint64 Code);        // MCCheckStatus
QString MCNotificationStatusToStr(qint64 Code); // MCNotificationStatus
QString MCStorageSizeToStr(qint64 Code);        // MCStorageSize

std::span<const TBitPhrase> KMServerCheckingStatusPhrases();
