#pragma once
// The register's goods base: wares by code, each with its department, price, name and the four
// tax groups it falls in; and what the open receipt and the shift hold of each ware.

#include "emulator/engine/ReceiptMath.h"

#include <QString>
#include <array>
#include <optional>

namespace emu {
class Store;

namespace wares {

constexpr int kTaxSlots = 4;
constexpr int kMaxTaxGroup = 4;     // a ware's tax slot holds 0 (none) or a group 1..4
constexpr int kMaxNameLength = 128; // characters of a ware's name

struct Ware {
    qint64 code = 0;
    int department = 0;
    money::Money price = 0;
    QString name;
    std::array<int, kTaxSlots> taxes{};
};

// Amounts of one ware by receipt type (sale, buy, return of sale, return of buy).
using ByType = std::array<money::Money, 4>;

void ensureSchema(Store &store);

// Whether the fields make a ware the base can keep (code, department, price, name, taxes).
bool isValid(const Ware &ware);
std::optional<Ware> find(Store &store, qint64 code);
// Adds the ware or replaces the one with its code.
void put(Store &store, const Ware &ware);
// False when the base has no ware with that code.
bool remove(Store &store, qint64 code);

// The ware's amounts in the open receipt (items less stornos), by the receipt's type.
ByType inOpenReceipt(Store &store, qint64 code);
// The ware's amounts in the shift's closed receipts, by type.
ByType inShift(Store &store, qint64 code);

} // namespace wares
} // namespace emu
