#include "emulator/engine/MemoryCard.h"

#include "emulator/store/Store.h"

#include <QtEndian>

namespace emu::card {

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kFileTypes = 2;

void ensureSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS card_files(type INTEGER PRIMARY KEY, data BLOB NOT NULL,"
                  " next_block INTEGER NOT NULL, closed INTEGER NOT NULL)");
}

} // namespace

int writeBlock(Store &store, int type, int number, const QByteArray &data)
{
    if (type < 0 || type >= kFileTypes || number < 0 || data.size() > kBlockSize)
        return kResultBadParameter;
    ensureSchema(store);
    Statement &read = store.statement("SELECT data, next_block, closed FROM card_files WHERE type = ?");
    read.bind(1, type);
    QByteArray content;
    int next = 0;
    bool closed = true;
    if (read.step()) {
        content = read.column(0).toByteArray();
        next = read.column(1).toInt();
        closed = read.column(2).toInt() != 0;
    }
    if (number == 0) {
        content.clear();
        closed = false;
    } else if (closed || number != next) {
        return kResultBadParameter;
    }
    content += data;
    store.statement("INSERT OR REPLACE INTO card_files(type, data, next_block, closed) VALUES(?, ?, ?, ?)")
        .bind(1, type)
        .bind(2, content)
        .bind(3, number + 1)
        .bind(4, data.isEmpty() ? 1 : 0)
        .exec();
    return 0;
}

File file(Store &store, int type)
{
    ensureSchema(store);
    Statement &read = store.statement("SELECT data, closed FROM card_files WHERE type = ?");
    read.bind(1, type);
    File f;
    if (read.step()) {
        f.data = read.column(0).toByteArray();
        f.closed = read.column(1).toInt() != 0;
    }
    return f;
}

void format(Store &store)
{
    ensureSchema(store);
    store.execute("DELETE FROM card_files");
}

QByteArray image(Store &store)
{
    QByteArray out;
    for (int type = 0; type < kFileTypes; ++type) {
        const File f = file(store, type);
        if (f.data.isEmpty() && !f.closed)
            continue;
        char header[6];
        header[0] = char(type);
        header[1] = char(f.closed ? 1 : 0);
        qToLittleEndian(quint32(f.data.size()), header + 2);
        out += QByteArray(header, sizeof header) + f.data;
    }
    return out;
}

} // namespace emu::card
