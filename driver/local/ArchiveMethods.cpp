// The archive export: the driver reads documents of the fiscal storage's archive one by one
// (FNBeginReadArchive, then FNReadArchiveItem per document, each read through the register's
// TLV reading commands) and writes what it read to a file (FNSaveArchive).
//
// The file is written whole or not at all: into a temporary file beside the target, renamed
// over it only when every byte was written.
//
// FNArchiveType 0, the data file (all integers little-endian):
//   offset 0   32 bytes  "Архив ФН" in code page 866, padded with spaces
//          32  16 bytes  the storage's serial number, ASCII, padded with spaces
//          48  20 bytes  the register's registration number (RNM), padded with spaces
//          68  12 bytes  the user's INN, padded with spaces
//          80  4 bytes   number of the first document in the file
//          84  4 bytes   number of the last document
//          88  4 bytes   count of documents
//          92  4 bytes   CRC-32 of the file, taken with these four bytes left out
//          96  the documents in the order read, each as the composite tag numbered by its type
//              (the storage's TLV of the document)
// FNArchiveType 1, a text file (UTF-8): a heading, then each document's tags, one per line.
// MarkingOnly keeps only receipts that carry a product code (tag 1162).
#include "common/Checksums.h"
#include "common/BinUtils.h"
#include "common/CodePage.h"
#include "common/FiscalTagDictionary.h"
#include "common/FiscalTlv.h"
#include "common/LangUtils.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"

#include <QSaveFile>
#include <QStringList>

namespace zelmar {
namespace {

const QString kArchiveKey = QStringLiteral("archive.documents");
constexpr int kNoData = 8;
constexpr int kMaxReads = 10000;
constexpr int kProductCodeTag = 1162;
constexpr int kHeaderSize = 96;
constexpr int kCrcOffset = 92;

// Document types that are receipts or strict forms.
bool isReceipt(int type) { return type == 3 || type == 4 || type == 31 || type == 41; }

int beginReadArchive(TZelmar &d)
{
    // The register must answer; its storage state decides nothing else here.
    if (int rc = d.FNGetStatus())
        return rc;
    d.localData().insert(kArchiveKey, QVariantList());
    return kOk;
}

// One document of the archive: its TLV, read tag by tag.
int readArchiveItem(TZelmar &d)
{
    if (!d.localData().contains(kArchiveKey))
        return kBadParameter;
    const int number = d.DocumentNumber();
    if (int rc = d.FNRequestFiscalDocumentTLV())
        return rc;
    const int type = d.DocumentType();
    const int length = d.DataLength();
    QByteArray tlv;
    for (int reads = 0; reads < kMaxReads && tlv.size() < length; ++reads) {
        const int rc = d.FNReadFiscalDocumentTLV();
        if (rc == kNoData)
            break;
        if (rc != kOk)
            return rc;
        const QByteArray part = StringToBytes(d.TLVData());
        if (part.isEmpty())
            break;
        tlv += part;
    }
    if (tlv.size() != length)
        return kProtocolError;
    QVariantList documents = d.localData().value(kArchiveKey).toList();
    documents << QVariantMap{{QStringLiteral("number"), number}, {QStringLiteral("type"), type}, {QStringLiteral("tlv"), tlv}};
    d.localData().insert(kArchiveKey, documents);
    d.SetDocumentNumber(number);
    d.SetDocumentType(type);
    d.SetDataLength(length);
    return kOk;
}

QByteArray field(const QByteArray &bytes, int width) { return bytes.left(width).leftJustified(width, ' '); }

void appendLe(QByteArray *out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out->append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

struct ArchiveDocument {
    quint32 number;
    int type;
    QByteArray tlv;
    QList<TlvNode> nodes;
};

QString tagText(const QList<ArchiveDocument> &docs, int tag)
{
    for (const ArchiveDocument &doc : docs)
        if (const TlvNode *n = TlvReader::find(doc.nodes, tag))
            return TlvReader::toString(n->value).trimmed();
    return {};
}

QByteArray dataFile(const QList<ArchiveDocument> &docs)
{
    QByteArray out = field(StringToCp866(QString::fromUtf8(FIXED_("Архив ФН"))), 32);
    out += field(tagText(docs, 1041).toLatin1(), 16);
    out += field(tagText(docs, 1037).toLatin1(), 20);
    out += field(tagText(docs, 1018).toLatin1(), 12);
    appendLe(&out, docs.isEmpty() ? 0 : docs.first().number);
    appendLe(&out, docs.isEmpty() ? 0 : docs.last().number);
    appendLe(&out, quint32(docs.size()));
    appendLe(&out, 0);
    for (const ArchiveDocument &doc : docs)
        out += TlvWriter().addBytes(doc.type, doc.tlv).data();
    const quint32 crc = Crc32(QByteArrayView(out).first(kCrcOffset), 0);
    const quint32 whole = Crc32(QByteArrayView(out).sliced(kHeaderSize), crc);
    QByteArray crcBytes;
    appendLe(&crcBytes, whole);
    out.replace(kCrcOffset, 4, crcBytes);
    return out;
}

QByteArray textFile(const QList<ArchiveDocument> &docs)
{
    QStringList lines;
    // The export file's own layout: the same in every language.
    lines << QStringLiteral(FIXED_("Архив ФН %1")).arg(tagText(docs, 1041))
          << QStringLiteral(FIXED_("РН ККТ %1, ИНН %2")).arg(tagText(docs, 1037), tagText(docs, 1018))
          << QStringLiteral(FIXED_("Документов: %1")).arg(docs.size()) << QString();
    for (const ArchiveDocument &doc : docs) {
        const FiscalTagInfo *kind = FindFiscalTag(doc.type);
        lines << QStringLiteral(FIXED_("ФД %1: %2")).arg(doc.number).arg(kind ? QString::fromUtf8(kind->name) : QString::number(doc.type));
        for (const QString &line : FiscalTlvLines(doc.nodes, true))
            lines << QStringLiteral("  ") + line;
        lines << QString();
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

int saveArchive(TZelmar &d)
{
    if (!d.localData().contains(kArchiveKey))
        return kBadParameter;
    const int kind = d.FNArchiveType();
    if (kind != 0 && kind != 1)
        return kBadParameter;
    QList<ArchiveDocument> docs;
    for (const QVariant &v : d.localData().value(kArchiveKey).toList()) {
        const QVariantMap m = v.toMap();
        ArchiveDocument doc{quint32(m.value(QStringLiteral("number")).toLongLong()), m.value(QStringLiteral("type")).toInt(),
                            m.value(QStringLiteral("tlv")).toByteArray(), {}};
        const auto nodes = TlvReader::parse(doc.tlv);
        if (!nodes)
            return kProtocolError;
        doc.nodes = *nodes;
        if (d.MarkingOnly() && !(isReceipt(doc.type) && TlvReader::find(doc.nodes, kProductCodeTag)))
            continue;
        docs << doc;
    }
    const QByteArray content = kind == 0 ? dataFile(docs) : textFile(docs);
    QSaveFile file(d.FileName());
    if (d.FileName().isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return kFileError;
    return kOk;
}

const LocalMethodEntry kEntries[] = {
    {MethodId::FNBeginReadArchive, &beginReadArchive},
    {MethodId::FNReadArchiveItem, &readArchiveItem},
    {MethodId::FNSaveArchive, &saveArchive},
};

} // namespace

LocalMethodTable archiveLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
