#pragma once
// Texts of the fiscal storage's state codes and bit masks, for the fiscal storage pages.
// Every text is translated through the message catalogue.

#include "common/CodeTable.h"

#include <QString>
#include <span>

// Two-state codes; any other value gives "Неизвестное значение".
QString FNDocumentDataToStr(qint64 Code);   // FNDocumentData
QString FNSessionStateToStr(qint64 Code);   // FNSessionState
QString FNVersionTypeToStr(qint64 Code);    // FNSoftType

// FNOSUSupportStatus as "<code>, <text>".
QString OSUSupportStatusToStr(qint64 Code);
// RegistrationReasonCode of format 1.05; 0 gives the empty text.
QString ReasonCodeToStr(qint64 Code);

// The number of keys updated, packed in UpdateKeysStatus above its two flag bits.
int GetKeysCount(int Status);
// The state of the marking-code verification keys, from UpdateKeysResultCode and
// UpdateKeysStatus; a second line tells when an update failed.
QString GetUpdateKeysResult(int ResultCode, int Status);
// The second line of the key-update command's report, chosen by the first byte of its answer.
QString UpdateKeysAnswerToStr(int FirstByte);

// Bit tables: one row per bit with its label, in bit order.
std::span<const TBitText> FNLifeStateBits();              // FNLifeState, bits 0..3
std::span<const TBitText> WorkModeBits();                 // WorkMode, bits 0..7
std::span<const TBitText> TaxSystemBits();                // TaxType, bits 0..5
std::span<const TBitText> WorkModeExBits();               // WorkModeEx, bits 0..7
std::span<const TBitText> RegistrationReasonCodeExBits(); // RegistrationReasonCodeEx, bits 0..21 and 31
