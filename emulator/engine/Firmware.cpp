/*
 * Keeps the register's firmware in the state store. The running image is one stored value. A
 * reception in progress is three values (method, next block number, XMODEM start flag) plus a
 * table of numbered blocks. begin() clears the blocks and sets the method. block() takes frame
 * blocks strictly in order, and received() replaces everything with the XMODEM bytes as block 0.
 * finish() joins the blocks by number, checks them, ends the reception whatever the check says,
 * and stores the image only when it passes. With no stored image, the factory firmware is rebuilt
 * from the profile each time, with a payload from patternBytes.
 */
#include "emulator/engine/Firmware.h"

#include "common/Checksums.h"
#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

#include <QtEndian>
#include <algorithm>

namespace emu::firmware {

namespace {

const QByteArray kMagic = QByteArrayLiteral("TRVLFW01");
constexpr int kVersionSize = 16;
constexpr int kFactoryPayloadSize = 48 * 1024;

const QString kImage = QStringLiteral("firmware.image");
const QString kMethod = QStringLiteral("firmware.method");
const QString kNextBlock = QStringLiteral("firmware.nextBlock");
const QString kXmodemStart = QStringLiteral("firmware.xmodemStart");

// The blocks of a reception, in order of their numbers.
void ensureSchema(Store &store)
{
    // Every block helper calls this first, so the table exists before its first use in any state
    // file.
    store.execute("CREATE TABLE IF NOT EXISTS firmware_blocks(number INTEGER PRIMARY KEY, data BLOB NOT NULL)");
}

void clearBlocks(Store &store)
{
    ensureSchema(store);
    store.execute("DELETE FROM firmware_blocks");
}

void addBlock(Store &store, int number, const QByteArray &data)
{
    ensureSchema(store);
    // The number is the key, so a block stored again under the same number replaces the old one.
    store.statement("INSERT OR REPLACE INTO firmware_blocks(number, data) VALUES(?, ?)").bind(1, number).bind(2, data).exec();
}

QByteArray receivedBytes(Store &store)
{
    ensureSchema(store);
    QByteArray all;
    // Ordering by number joins the blocks in block order, whatever order the rows were written in.
    Statement &s = store.statement("SELECT data FROM firmware_blocks ORDER BY number");
    while (s.step())
        all += s.column(0).toByteArray();
    return all;
}

quint32 u32At(const QByteArray &bytes, int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }
void putU32(QByteArray &bytes, int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }

Identity factoryIdentity(const Profile &profile)
{
    return {profile.identity.value("firmwareVersion").toString(), profile.identity.value("firmwareBuild").toInt(),
            QDate::fromString(profile.identity.value("firmwareDate").toString(), Qt::ISODate)};
}

} // namespace

QByteArray patternBytes(const QString &seed, int size)
{
    QByteArray bytes(std::max(0, size), Qt::Uninitialized);
    // The seed's CRC-32 starts a linear congruential sequence, and each byte is the top 8 bits of
    // the next state, so the same seed and size always give the same bytes.
    quint32 state = Crc32(seed.toUtf8()) | 1u;
    for (char &b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = char(state >> 24);
    }
    return bytes;
}

QByteArray makeImage(const Identity &identity, const QByteArray &payload)
{
    QByteArray image(kHeaderSize, '\0');
    image.replace(0, kMagic.size(), kMagic);
    putU32(image, 8, quint32(payload.size()));
    putU32(image, 12, Crc32(payload));
    const QByteArray version = identity.version.toLatin1().left(kVersionSize);
    image.replace(16, version.size(), version);
    putU32(image, 32, quint32(identity.build));
    // The date is packed as year*10000 + month*100 + day; an invalid date is written as 0.
    putU32(image, 36, quint32(identity.date.isValid() ? identity.date.year() * 10000 + identity.date.month() * 100 + identity.date.day() : 0));
    return image + payload;
}

Checked check(const QByteArray &received)
{
    if (received.size() < kHeaderSize)
        return {kResultImageTruncated, {}, {}};
    if (!received.startsWith(kMagic))
        return {kResultImageCorrupt, {}, {}};
    const quint32 length = u32At(received, 8);
    // The sum is taken in 64 bits, so a length field near the u32 limit cannot wrap round and
    // pass.
    if (quint64(received.size()) < quint64(kHeaderSize) + length)
        return {kResultImageTruncated, {}, {}};
    // Bytes after the declared payload, such as XMODEM padding, are cut off here.
    const QByteArray image = received.left(kHeaderSize + qsizetype(length));
    if (Crc32(QByteArrayView(image).sliced(kHeaderSize)) != u32At(image, 12))
        return {kResultImageCorrupt, {}, {}};
    Checked c;
    c.image = image;
    const QByteArray version = image.mid(16, kVersionSize);
    // The version ends at the first NUL, or runs all 16 bytes when there is none.
    c.identity.version = QString::fromLatin1(version.left(version.indexOf('\0') < 0 ? kVersionSize : version.indexOf('\0')));
    c.identity.build = int(u32At(image, 32));
    const quint32 date = u32At(image, 36);
    // A date field of 0 gives QDate(0, 0, 0), which is invalid, the same as makeImage writes for
    // an invalid date.
    c.identity.date = QDate(int(date / 10000), int(date / 100 % 100), int(date % 100));
    return c;
}

Identity running(Store &store, const Profile &profile)
{
    if (store.has(kImage))
        return check(store.value(kImage).toByteArray()).identity;
    return factoryIdentity(profile);
}

QByteArray runningImage(Store &store, const Profile &profile)
{
    if (store.has(kImage))
        return store.value(kImage).toByteArray();
    const Identity identity = factoryIdentity(profile);
    // The factory firmware's payload: the same bytes for every register of the model.
    return makeImage(identity, patternBytes(profile.name + identity.version, kFactoryPayloadSize));
}

void begin(Store &store, int method)
{
    clearBlocks(store);
    store.setValue(kMethod, method);
    store.setValue(kNextBlock, 0);
    if (method == 1)
        store.setValue(kXmodemStart, 1);
}

int block(Store &store, int number, const QByteArray &data)
{
    // A missing reception and an XMODEM one both differ from 0, so both are refused here.
    if (receptionMethod(store) != 0)
        return kResultNoReception;
    // The counter is left unchanged, so the sender can send the expected block again.
    if (number != store.intValue(kNextBlock) || data.isEmpty())
        return 0x33;
    addBlock(store, number, data);
    store.setValue(kNextBlock, number + 1);
    return 0;
}

void received(Store &store, const QByteArray &bytes)
{
    // The whole XMODEM transfer is stored as block 0, so finish() reads it the same way as frame
    // blocks.
    if (receptionMethod(store) == 1) {
        clearBlocks(store);
        addBlock(store, 0, bytes);
    }
}

int finish(Store &store)
{
    // This tests only whether a reception exists; method 0 is an engaged value and passes.
    if (!receptionMethod(store))
        return kResultNoReception;
    const Checked c = check(receivedBytes(store));
    // The reception ends even when the check fails, and the image stored before stays the running
    // firmware.
    abort(store);
    if (c.result != 0)
        return c.result;
    store.setValue(kImage, c.image);
    return 0;
}

void abort(Store &store)
{
    clearBlocks(store);
    store.removeValue(kMethod);
    store.removeValue(kNextBlock);
    store.removeValue(kXmodemStart);
}

std::optional<int> receptionMethod(Store &store)
{
    if (!store.has(kMethod))
        return std::nullopt;
    return int(store.intValue(kMethod));
}

bool takeXmodemStart(Store &store)
{
    // The flag is removed on first read, so the serial link switches to XMODEM once per begin().
    if (!store.has(kXmodemStart))
        return false;
    store.removeValue(kXmodemStart);
    return true;
}

} // namespace emu::firmware
