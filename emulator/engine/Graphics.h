#pragma once
// The printer's graphics memory: numbered dot lines in two buffers, the extended one (rows of
// 40 bytes, 320 dots, loaded line by line or in blocks) and the 512 one (rows of 64 bytes). A
// byte holds eight dots, the leftmost in bit 0. A row may be shorter or, up to the print width,
// longer than its buffer's usual length; a line never loaded is blank.

#include <QByteArray>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace graphics {

enum class Buffer { Extended = 0, Wide = 1 };
constexpr int kExtendedRowBytes = 40;
constexpr int kWideRowBytes = 64;

// Lines 0..lineCount-1 of each buffer.
int lineCount(Store &store, const Profile &profile);
// The longest row the paper takes, in bytes.
int maxRowBytes(Store &store, const Profile &profile);

// Loads `rows` rows of `rowBytes` bytes each from `data` (a short last row is completed with
// blank dots) from line `first` on. 0x33 for a line outside the memory, a row length of 0 or
// past the paper, or no rows; then nothing is loaded.
int load(Store &store, const Profile &profile, Buffer buffer, int first, const QByteArray &data, int rowBytes, int rows);
// The rows first..last, each `*rowBytes` long (the longest row among them); nothing for a bad
// range.
std::optional<QByteArray> rows(Store &store, const Profile &profile, Buffer buffer, int first, int last, int *rowBytes);

// Dots enlarged `vertical` times down and `horizontal` times across, cut at `maxRowBytes`.
QByteArray scale(const QByteArray &rows, int rowBytes, int vertical, int horizontal, int maxRowBytes, int *scaledRowBytes);
// Each byte's bits in the reverse order (the leftmost dot in bit 7).
QByteArray swapBits(const QByteArray &bytes);

} // namespace graphics
} // namespace emu
