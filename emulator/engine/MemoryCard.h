#pragma once
// The register's memory card: a loader file (type 0) and a firmware file (type 1), written in
// blocks of at most 128 bytes numbered from 0; block 0 starts the file again, and an empty block
// closes it. Formatting empties the card.

#include <QByteArray>

namespace emu {
class Store;

namespace card {

constexpr int kBlockSize = 128;

// Takes block `number` of a file of `type`; 0 or the refusal's result code.
int writeBlock(Store &store, int type, int number, const QByteArray &data);
struct File {
    QByteArray data;
    bool closed = false;
};
File file(Store &store, int type);
void format(Store &store);
// Every file of the card in order of type: type (u8), closed (u8), length (u32 LE), the bytes.
QByteArray image(Store &store);

} // namespace card
} // namespace emu
