/*
 * Keeps the memory card's files in two store tables: card_blocks holds each block's bytes by file
 * type and block number, and card_files holds the number expected next and whether the file is
 * closed. writeBlock enforces the order of blocks, file joins the blocks in number order, format
 * empties both tables, and image serializes the files that were written.
 */
#include "emulator/engine/MemoryCard.h"

#include "emulator/store/Store.h"

#include <QtEndian>

namespace emu::card {

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kFileTypes = 2;

void ensureSchema(Store &store)
{
    // A file's blocks as they came, and where each file stands.
    store.execute("CREATE TABLE IF NOT EXISTS card_blocks(type INTEGER NOT NULL, number INTEGER NOT NULL, data BLOB NOT NULL,"
                  " PRIMARY KEY(type, number)) WITHOUT ROWID");
    store.execute("CREATE TABLE IF NOT EXISTS card_files(type INTEGER PRIMARY KEY, next_block INTEGER NOT NULL,"
                  " closed INTEGER NOT NULL)");
}

} // namespace

int writeBlock(Store &store, int type, int number, const QByteArray &data)
{
    // A type other than 0 or 1, a negative number or a block longer than kBlockSize (128 bytes) is
    // refused before the store is touched.
    if (type < 0 || type >= kFileTypes || number < 0 || data.size() > kBlockSize)
        return kResultBadParameter;
    ensureSchema(store);
    Statement &read = store.statement("SELECT next_block, closed FROM card_files WHERE type = ?");
    read.bind(1, type);
    int next = 0;
    // A file with no row counts as closed, so its first write must be block 0.
    bool closed = true;
    if (read.step()) {
        next = read.column(0).toInt();
        closed = read.column(1).toInt() != 0;
    }
    // Block 0 always restarts a file and drops its earlier blocks, even when it is closed. Any
    // other block must be exactly next_block of an open file: after blocks 0 and 1 only block 2 is
    // taken.
    if (number == 0)
        store.statement("DELETE FROM card_blocks WHERE type = ?").bind(1, type).exec();
    else if (closed || number != next)
        return kResultBadParameter;
    store.statement("INSERT INTO card_blocks(type, number, data) VALUES(?, ?, ?)").bind(1, type).bind(2, number).bind(3, data).exec();
    store.statement("INSERT OR REPLACE INTO card_files(type, next_block, closed) VALUES(?, ?, ?)")
        .bind(1, type)
        .bind(2, number + 1)
        .bind(3, data.isEmpty() ? 1 : 0)
        .exec();
    return 0;
}

File file(Store &store, int type)
{
    ensureSchema(store);
    File f;
    Statement &state = store.statement("SELECT closed FROM card_files WHERE type = ?");
    state.bind(1, type);
    // A file never written reads as open with no data.
    if (state.step())
        f.closed = state.column(0).toInt() != 0;
    Statement &blocks = store.statement("SELECT data FROM card_blocks WHERE type = ? ORDER BY number");
    blocks.bind(1, type);
    while (blocks.step())
        f.data += blocks.column(0).toByteArray();
    return f;
}

void format(Store &store)
{
    ensureSchema(store);
    store.execute("DELETE FROM card_files");
    store.execute("DELETE FROM card_blocks");
}

QByteArray image(Store &store)
{
    QByteArray out;
    for (int type = 0; type < kFileTypes; ++type) {
        const File f = file(store, type);
        // Files never written, empty and open, are left out; an empty closed file still gets a
        // header.
        if (f.data.isEmpty() && !f.closed)
            continue;
        char header[6];
        header[0] = char(type);
        header[1] = char(f.closed ? 1 : 0);
        // Example: a closed firmware file of 300 bytes gives the header 01 01 2C 01 00 00.
        qToLittleEndian(quint32(f.data.size()), header + 2);
        out += QByteArray(header, sizeof header) + f.data;
    }
    return out;
}

} // namespace emu::card
