// Memory dumps and the memory card. A dump request takes a picture of one of the register's
// memories and announces its blocks; GetData hands them out in order; the stream ends when it
// is interrupted. Files for the memory card arrive in blocks (MemoryCard.h).
#include "driver/protocol/Wire.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/Firmware.h"
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/MemoryCard.h"
#include "emulator/engine/Profile.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <QtEndian>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

constexpr int kResultBadParameter = 0x33;
constexpr int kResultNoData = 0x34;
// Bytes per dump block; the block count rounds up, so 300 bytes give 3 blocks of 128, 128 and 44
// bytes.
constexpr int kDumpBlock = 128;

// Holds the dump's bytes, taken once at request time, so later changes to the register do not show
// in blocks already announced.
const QString kDumpData = QStringLiteral("dump.data");
// The 1-based number of the block GetData hands out next.
const QString kDumpNext = QStringLiteral("dump.next");

QByteArray text(const QString &s) { return zelmar::protocol::toCp1251(s); }

// Each shift becomes a 38-byte little-endian record: 2-byte shift number, 4-byte date as
// year*10000 + month*100 + day, then four 8-byte sums for sale, buy, sale return and buy return.
QByteArray fiscalMemoryRecords(Store &store)
{
    QByteArray out;
    // The range 0..INT32_MAX takes every shift record.
    for (const fm::ShiftRecord &s : fm::shiftsByNumber(store, 0, INT32_MAX)) {
        char record[2 + 4 + 4 * 8];
        qToLittleEndian(quint16(s.number), record);
        qToLittleEndian(quint32(s.date.year() * 10000 + s.date.month() * 100 + s.date.day()), record + 2);
        const qint64 sums[] = {s.sale, s.buy, s.saleReturn, s.buyReturn};
        for (int i = 0; i < 4; ++i)
            qToLittleEndian(sums[i], record + 6 + 8 * i);
        out += QByteArray(record, sizeof record);
    }
    return out;
}

QByteArray stationaryCheck(Store &store, const Profile &)
{
    return text(QStringLiteral("ФП: ЗАПИСЕЙ СМЕН %1, ФИСКАЛИЗАЦИЙ %2, ОШИБОК НЕТ\r\n")
                    .arg(fm::shiftsByNumber(store, 0, INT32_MAX).size())
                    .arg(fm::fiscalizationCount(store)));
}

// Devices 1 and 2 both give the same shift records.
QByteArray fiscalStore(Store &store, const Profile &) { return fiscalMemoryRecords(store); }

// Seconds, minutes, hours, day, month, year of the century, in binary-coded decimal.
QByteArray clock(Store &store, const Profile &)
{
    const QDateTime now = registerNow(store);
    const int parts[] = {now.time().second(), now.time().minute(), now.time().hour(), now.date().day(), now.date().month(),
                         now.date().year() % 100};
    QByteArray out;
    for (int p : parts)
        out += char(((p / 10) << 4) | (p % 10));
    return out;
}

QByteArray nonVolatile(Store &store, const Profile &)
{
    QString lines;
    // One "table.row.field=value" line per cell, sorted so the dump's order is fixed.
    Statement &s = store.statement("SELECT tbl, row, field, value FROM cells ORDER BY tbl, row, field");
    while (s.step())
        lines += QStringLiteral("%1.%2.%3=%4\r\n").arg(s.column(0).toInt()).arg(s.column(1).toInt()).arg(s.column(2).toInt()).arg(s.column(3).toString());
    return text(lines);
}

QByteArray fiscalProgram(Store &, const Profile &profile)
{
    return firmware::patternBytes(QStringLiteral("fm") + profile.identity.value("fmVersion").toString(), 16 * 1024);
}

QByteArray program(Store &store, const Profile &profile) { return firmware::runningImage(store, profile); }

QByteArray workingMemory(Store &store, const Profile &)
{
    QString lines;
    // The firmware.* and dump.* keys are left out, so the dump being requested, stored under
    // dump.*, does not show up inside itself.
    Statement &s = store.statement("SELECT key, value FROM state WHERE key NOT LIKE 'firmware.%' AND key NOT LIKE 'dump.%' ORDER BY key");
    while (s.step())
        lines += s.column(0).toString() + u'=' + s.column(1).toString() + QStringLiteral("\r\n");
    return text(lines);
}

QByteArray fileSystem(Store &store, const Profile &) { return card::image(store); }

QByteArray systemImage(Store &, const Profile &profile) { return firmware::patternBytes(QStringLiteral("os") + profile.name, 32 * 1024); }

// The running image without its first firmware::kHeaderSize bytes.
QByteArray executable(Store &store, const Profile &profile) { return firmware::runningImage(store, profile).mid(firmware::kHeaderSize); }

QByteArray cryptoProgram(Store &, const Profile &profile) { return firmware::patternBytes(QStringLiteral("crypto") + profile.name, 8 * 1024); }

// The memories a dump can be taken of: device code, description, contents.
struct DumpSource {
    int code;
    const char *description;
    // Called at request time to build the dump's bytes.
    QByteArray (*contents)(Store &, const Profile &);
};
// Searched in order by dampRequest; a code not listed is a bad parameter.
const DumpSource kSources[] = {
    {0x00, "Стационарная проверка ФП", &stationaryCheck},
    {0x01, "Накопитель ФП1", &fiscalStore},
    {0x02, "Накопитель ФП2", &fiscalStore},
    {0x03, "Часы", &clock},
    {0x04, "Энергонезависимая память", &nonVolatile},
    {0x05, "Процессор ФП / Память программ ФП", &fiscalProgram},
    {0x06, "Память программ", &program},
    {0x07, "Оперативная память", &workingMemory},
    {0x08, "Образ файловой системы", &fileSystem},
    {0x09, "Образ uLinux", &systemImage},
    {0x0A, "Исполняемый файл ПО", &executable},
    {0x86, "Память программ КЯ", &cryptoProgram},
};

int dampRequest(Call &c)
{
    const int code = c.inInt(PropId::DeviceCode);
    for (const DumpSource &s : kSources) {
        if (s.code != code)
            continue;
        // A new request replaces any dump still pending and restarts the count at block 1.
        const QByteArray data = s.contents(c.store, c.profile);
        c.store.setValue(kDumpData, data);
        c.store.setValue(kDumpNext, 1);
        // With empty contents this announces 0 blocks, and the first GetData returns no data.
        c.out(PropId::DataBlockNumber, int((data.size() + kDumpBlock - 1) / kDumpBlock));
        c.out(PropId::DeviceCodeDescription, QString::fromUtf8(s.description));
        return 0;
    }
    return kResultBadParameter;
}

int getData(Call &c)
{
    // Before any request, or after InterruptDataStream, there is nothing to read.
    if (!c.store.has(kDumpData))
        return kResultNoData;
    const QByteArray data = c.store.value(kDumpData).toByteArray();
    const int number = int(c.store.intValue(kDumpNext));
    // Block n starts at (n - 1) * 128; past the last block the counter is not advanced, so each
    // later call also gets no data until the stream is interrupted or requested again.
    const qsizetype at = qsizetype(number - 1) * kDumpBlock;
    if (at >= data.size())
        return kResultNoData;
    c.store.setValue(kDumpNext, number + 1);
    c.out(PropId::DataBlockNumber, number);
    // The last block may be shorter than 128 bytes.
    c.out(PropId::DataBlock, zelmar::protocol::fromCp1251(data.mid(at, kDumpBlock)));
    return 0;
}

int interruptDataStream(Call &c)
{
    // Clears both keys and reports success even when no dump was pending.
    c.store.removeValue(kDumpData);
    c.store.removeValue(kDumpNext);
    return 0;
}

int loadBlockOnSDCard(Call &c)
{
    const int number = c.inInt(PropId::BlockNumber);
    // A nonzero result from card::writeBlock is passed back as is; on success the block number is
    // echoed.
    if (int rc = card::writeBlock(c.store, c.inInt(PropId::FileType), number, zelmar::protocol::toCp1251(c.inStr(PropId::BlockData))))
        return rc;
    c.out(PropId::BlockNumber, number);
    return 0;
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::DampRequest, &dampRequest},
    {MethodId::GetData, &getData},
    {MethodId::InterruptDataStream, &interruptDataStream},
    {MethodId::LoadBlockOnSDCard, &loadBlockOnSDCard},
};

} // namespace

HandlerTable dumpAndCardHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
