/*
 * Collects notifications that pass the CRC-16 check and writes them as one file: a 375-byte
 * header, then one TLV per notification. FileBytes builds every byte in memory, and SaveToFile
 * passes them to a sink that a factory hook can replace. The block readers build one notification
 * through a reader function, so they can be fed without hardware.
 */
#include "testbench/pages/fiscal_storage/untFNNotificationArchive.h"

#include "common/Checksums.h"
#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "testbench/shell/untPages.h"

#include <QSaveFile>

namespace {

constexpr int kTitleSize = 66;
constexpr int kProgNameSize = 256;
constexpr int kRNMSize = 20;
constexpr int kFNSerialSize = 16;
// 66 + 256 + 20 + 16 + 1 + four 4-byte numbers make 375 bytes; the CRC is the last number, at 371.
constexpr int kHeaderSize = 375;
constexpr int kCrcOffset = 371;
constexpr int kNotificationTag = 201;
// Fewer than 4 bytes leaves no room for the checksum; more than 0xFFFF does not fit the TLV's
// 2-byte length.
constexpr int kMinNotification = 4;
constexpr int kMaxNotification = 0xFFFF;

class TSaveFileSink : public TNotificationFileSink {
public:
    bool Open(const QString &FileName) override
    {
        FFile = std::make_unique<QSaveFile>(FileName);
        return FFile->open(QIODevice::WriteOnly);
    }
    bool Write(const QByteArray &Bytes) override { return FFile->write(Bytes) == Bytes.size(); }
    // If flush or commit fails, the QSaveFile discards its temporary file and the target stays as
    // it was.
    bool Commit() override { return FFile->flush() && FFile->commit(); }
    QString ErrorString() const override { return FFile ? FFile->errorString() : QString(); }

private:
    std::unique_ptr<QSaveFile> FFile;
};

TNotificationSinkFactory g_factory;

QByteArray Padded(const QByteArray &Bytes, int Width) { return Bytes.left(Width).leftJustified(Width, ' '); }

void AppendUInt32(QByteArray *Out, quint32 Value) { *Out += Int2ValueTLV(qint64(Value), 4); }

} // namespace

std::unique_ptr<TNotificationFileSink> MakeNotificationFileSink() { return std::make_unique<TSaveFileSink>(); }

TNotificationSinkFactory SetNotificationSinkFactory(TNotificationSinkFactory Factory)
{
    TNotificationSinkFactory previous = std::move(g_factory);
    g_factory = std::move(Factory);
    return previous;
}

// Bytes go out lowest first: 201 in 2 bytes gives 0xC9 0x00, and a negative value keeps its
// two's-complement low bytes.
QByteArray Int2ValueTLV(qint64 Value, int Size)
{
    if (Size < 1 || Size > 8)
        throw EError(QStringLiteral("to large data"));
    QByteArray out(Size, Qt::Uninitialized);
    for (int i = 0; i < Size; ++i)
        out[i] = static_cast<char>((static_cast<quint64>(Value) >> (8 * i)) & 0xFF);
    return out;
}

TFNNotificationArchive::TFNNotificationArchive(const QString &ProgName, int FFDVersion, const QString &FNSerial, const QString &RNM)
    : FProgName(ProgName), FRNM(RNM), FFNSerial(FNSerial), FFFDVersion(FFDVersion)
{
}

// Bytes 2 and 3, which hold the checksum, are skipped; a 10-byte notification is summed over its
// other 8 bytes.
quint16 TFNNotificationArchive::GetCRC(const QByteArray &Data) { return Crc16CcittFalse(Data.left(2) + Data.mid(4)); }

quint16 TFNNotificationArchive::StoredCRC(const QByteArray &Data)
{
    return Data.size() < kMinNotification ? 0 : quint16(quint8(Data[2]) | (quint8(Data[3]) << 8));
}

void TFNNotificationArchive::Add(int Number, const QByteArray &Data)
{
    // The size test comes first, so a notification too short for a checksum is reported as an
    // invalid CRC.
    if (Data.size() < kMinNotification || StoredCRC(Data) != GetCRC(Data))
        throw EError(QStringLiteral("Notification %1: Invalid CRC").arg(Number));
    if (Data.size() > kMaxNotification)
        throw EError(QStringLiteral("Notification %1: too long (%2 bytes)").arg(Number).arg(Data.size()));
    FNotifications.push_back({Number, Data});
}

QByteArray TFNNotificationArchive::GetData(const TNotification &Item)
{
    return Int2ValueTLV(kNotificationTag, 2) + Int2ValueTLV(Item.Data.size(), 2) + Item.Data;
}

QByteArray TFNNotificationArchive::FileBytes() const
{
    QByteArray out = Padded(StringToCp866(QStringLiteral(FIXED_("Отчет о реализации маркированного товара"))), kTitleSize);
    out += Padded(StringToCp866(FProgName), kProgNameSize);
    out += Padded(StringToCp1251(FRNM), kRNMSize);
    out += Padded(StringToCp1251(FFNSerial), kFNSerialSize);
    out += char(FFFDVersion & 0xFF);
    const bool empty = FNotifications.empty();
    // First and last come from the ends of the list in the order added; an empty list gives 0 for
    // both.
    AppendUInt32(&out, empty ? 0 : quint32(FNotifications.front().Number));
    AppendUInt32(&out, empty ? 0 : quint32(FNotifications.back().Number));
    AppendUInt32(&out, quint32(FNotifications.size()));
    // A zero placeholder fills the CRC slot so the notifications start at 375; it is overwritten
    // below.
    AppendUInt32(&out, 0);
    for (const TNotification &n : FNotifications)
        out += GetData(n);
    // The CRC of bytes 0 to 370 is the start value for the bytes from 375 on, so the four CRC
    // bytes are left out.
    const quint32 crc = Crc32(QByteArrayView(out).sliced(kHeaderSize), Crc32(QByteArrayView(out).first(kCrcOffset)));
    out.replace(kCrcOffset, 4, Int2ValueTLV(qint64(crc), 4));
    return out;
}

void TFNNotificationArchive::SaveToFile(const QString &FileName) const
{
    if (FNotifications.empty())
        throw EError(GetRes("Нет ни одного уведомления"));
    const QByteArray bytes = FileBytes();
    // The bytes are built before the sink opens, so a failure while building leaves the target
    // untouched.
    std::unique_ptr<TNotificationFileSink> sink = g_factory ? g_factory() : MakeNotificationFileSink();
    if (!sink->Open(FileName) || !sink->Write(bytes) || !sink->Commit())
        throw EFileError(QStringLiteral("%1: %2").arg(FileName, sink->ErrorString()));
}

TNotificationRead ReadNotificationBlocks(const TNotificationBlockReader &Read, int *Number, QByteArray *Data)
{
    constexpr int kNoData = 8;
    Data->clear();
    *Number = 0;
    int size = 0;
    do {
        const TNotificationBlock block = Read();
        if (block.Result == kNoData)
            return TNotificationRead::NoMoreData;
        Check(block.Result);
        // Only the first block's offset is checked.
        if (Data->isEmpty() && block.Offset != 0)
            return TNotificationRead::NotFromStart;
        // Size and number come from the latest block. Example: size 300 read as 200 and then 100
        // bytes ends Whole; a block of 150 after the first 200 would be Broken.
        size = block.Size;
        *Number = block.Number;
        // A block that brings nothing, or more than the size, would never end the loop.
        if (block.Data.isEmpty() || Data->size() + block.Data.size() > size)
            return TNotificationRead::Broken;
        *Data += block.Data;
    } while (Data->size() < size);
    return TNotificationRead::Whole;
}

bool ReadWholeNotification(const TNotificationBlockReader &Read, int *Number, QByteArray *Data)
{
    switch (ReadNotificationBlocks(Read, Number, Data)) {
    case TNotificationRead::Whole: return true;
    case TNotificationRead::Broken:
        throw EError(FormatArgs(GetRes("Уведомление %d прочитано с ошибкой"), {QString::number(*Number)}));
    // NoMoreData and NotFromStart both give false, so the caller cannot tell them apart.
    default: return false;
    }
}
