#pragma once
// The step from the register's receipts and shift reports to the fiscal storage: a closed
// receipt becomes one archived receipt document, the shift's closing report one shift-closing
// document. Everything the receipt engine hands to the storage passes through these two
// functions, so that how documents are built stays the storage's business.

#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Receipt.h"

namespace emu {
class Store;
struct Profile;

namespace receipt {

// Opens the receipt's document (a correction receipt's when `correction`) in the fiscal storage
// (fiscal mode and shift open).
int beginReceiptDocument(Store &store, bool correction = false);

// Archives the closed receipt (its fiscal storage document is open): positions, payments,
// taxes, tax system and cashier go into the document, and the storage prints its fiscal
// trailer under the receipt. Fills closed->sessionNumber, receiptNumber, documentNumber,
// fiscalSign and moment. Returns 0 or the storage's result code.
int archiveReceipt(Store &store, const Profile &profile, Closed *closed);

// Archives the shift's closing report of the operator and closes the shift. Returns 0 or the
// storage's code.
int archiveShiftClosing(Store &store, const Profile &profile, int operatorNumber, fn::Document *out);

// The number the next receipt of the open shift will get.
int nextReceiptNumber(Store &store);

} // namespace receipt
} // namespace emu
