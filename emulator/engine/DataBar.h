#pragma once
// The GS1 DataBar family drawn as modules: the 14-digit kinds (omnidirectional, truncated,
// stacked, stacked omnidirectional, limited) and the expanded kinds that carry element strings.
//
// Element widths run left to right and begin with a light element; a row's modules are true
// where dark.

#include <QByteArray>
#include <optional>
#include <vector>

namespace emu::barcode::databar {

enum class Kind { Omnidirectional, Truncated, Stacked, StackedOmnidirectional, Limited, Expanded, ExpandedStacked };

// One row of a symbol and its height in modules; 0 takes the bar height asked for.
struct Row {
    std::vector<bool> modules;
    int height = 0;
};
using Rows = std::vector<Row>;

// The item number of the 14-digit kinds: 13 digits, or 14 whose last is the right check digit;
// a limited symbol holds only numbers that begin with 0 or 1. Nothing when the data is not one.
std::optional<QByteArray> itemNumber(const QByteArray &data, bool limited);

// Digits followed by their GS1 check digit.
QByteArray withCheckDigit(const QByteArray &digits);

// An element string as the expanded kinds encode it: the application identifiers in
// parentheses ("(01)…(10)…") or already joined, with GS (1Dh) after a field of variable length.
// Nothing when a character cannot be encoded or the data is too long for one symbol.
std::optional<QByteArray> elementString(const QByteArray &data);

// The element widths of a one-row symbol: omnidirectional (46 elements), limited (47),
// expanded; nothing when the data does not fit.
std::optional<std::vector<int>> omnidirectionalWidths(const QByteArray &itemNumber);
std::optional<std::vector<int>> limitedWidths(const QByteArray &itemNumber);
std::optional<std::vector<int>> expandedWidths(const QByteArray &elementString);

// The symbol's rows, separators included.
std::optional<Rows> encode(Kind kind, const QByteArray &data);

} // namespace emu::barcode::databar
