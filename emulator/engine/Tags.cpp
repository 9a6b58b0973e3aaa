/*
 * Keeps fiscal-data tags of the open document in the doc_tags table, one row per TLV, with the
 * document number, scope and the receipt's operation count at that moment. sendTag encodes one
 * typed value, and sendEncoded splits a ready TLV sequence into one row per item. A composite is
 * built across calls in two store values, its tag number and accumulated body, by beginComposite,
 * addToComposite and then sendComposite. Where FindFiscalTag knows the tag, each path that keeps
 * or adds a value checks it against that tag's type and length. keptTags returns rows in insertion
 * order, and dropKeptTags deletes them.
 */
#include "emulator/engine/Tags.h"

#include "common/CodePage.h"
#include "common/FiscalTagDictionary.h"
#include "emulator/engine/StatusState.h"
#include "emulator/store/Store.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace emu {

namespace {

// These two keys hold the composite being built; a tag value of 0 or no value means none is begun.
const QString kCompositeTag = QStringLiteral("tags.composite.tag");
const QString kCompositeBody = QStringLiteral("tags.composite.body");
// The receipt's operation count: the position that position tags bind to.
const QString kOperationCount = QStringLiteral("receipt.operationCount");

// A value of a tag the storage knows must be what its type and longest value allow: the storage
// sees only bytes, so a one-byte tag takes one byte whatever type the caller named, and a text
// one character too long is refused, never cut.
bool fitsStorage(int tag, const QByteArray &value)
{
    const FiscalTagInfo *info = FindFiscalTag(tag);
    // A tag the dictionary does not know passes without any size check.
    if (!info)
        return true;
    const qsizetype n = value.size();
    switch (info->type) {
    case FiscalTagType::Byte: return n == 1;
    case FiscalTagType::UInt16: return n == 2;
    case FiscalTagType::UInt32:
    case FiscalTagType::UnixTime: return n == 4;
    case FiscalTagType::BitField:
    case FiscalTagType::VLN: return n >= 1 && n <= info->maxLength;
    case FiscalTagType::FVLN: return n >= 2 && n <= info->maxLength;
    // An STLV value must also parse as a TLV sequence, not just fit the length.
    case FiscalTagType::STLV: return n <= info->maxLength && TlvCodec::isSequence(value);
    case FiscalTagType::String:
    case FiscalTagType::ByteArray: return n <= info->maxLength;
    }
    // Reached only for a type value outside the enum's listed cases.
    return false;
}

// The TLV of a tag command's value, or the command's result code.
int encodeTag(int tag, int type, const TagValue &value, QByteArray *tlv)
{
    QByteArray bytes;
    // Both an encoding failure and a TLV that cannot be built give kResultTagBadValue; the storage
    // check comes after and looks at the bare value bytes, not the TLV.
    if (!encodeTagValue(type, value, &bytes) || !makeTlv(tag, bytes, tlv))
        return kResultTagBadValue;
    return fitsStorage(tag, bytes) ? 0 : kResultTagMisfit;
}

void keep(Store &store, TagScope scope, int tag, const QByteArray &tlv)
{
    // The document number and position are read at the moment of keeping, so a position tag binds
    // to the operation count current when it is sent.
    store.statement("INSERT INTO doc_tags(document, scope, position, tag, tlv) VALUES(?, ?, ?, ?, ?)")
        .bind(1, openDocumentNumber(store))
        .bind(2, static_cast<int>(scope))
        .bind(3, currentPosition(store))
        .bind(4, tag)
        .bind(5, tlv)
        .exec();
}

void clearComposite(Store &store)
{
    store.removeValue(kCompositeTag);
    store.removeValue(kCompositeBody);
}

} // namespace

void ensureTagSchema(Store &store)
{
    store.execute("CREATE TABLE IF NOT EXISTS doc_tags(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                  " document INTEGER NOT NULL, scope INTEGER NOT NULL, position INTEGER NOT NULL,"
                  " tag INTEGER NOT NULL, tlv BLOB NOT NULL)");
}

bool isDocumentOpen(Store &store)
{
    // Either condition is enough, so in the open-document mode with no number stored, tags are
    // kept under document 0.
    return store.intValue(key::openDocumentNumber, 0) != 0 || store.intValue(key::ecrMode, 0) == kModeDocumentOpen;
}

qint64 openDocumentNumber(Store &store) { return store.intValue(key::openDocumentNumber, 0); }

int currentPosition(Store &store) { return int(store.intValue(kOperationCount, 0)); }

int sendTag(Store &store, TagScope scope, int tag, int type, const TagValue &value)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    QByteArray tlv;
    if (int rc = encodeTag(tag, type, value, &tlv))
        return rc;
    keep(store, scope, tag, tlv);
    return 0;
}

int sendEncoded(Store &store, TagScope scope, const QByteArray &tlvs)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    // The whole sequence is checked before the loop, and the loop relies on this for well-formed
    // headers and lengths.
    if (tlvs.isEmpty() || !TlvCodec::isSequence(tlvs))
        return kResultTagBadValue;
    qsizetype pos = 0;
    while (pos < tlvs.size()) {
        const auto b = [&](qsizetype i) { return quint32(static_cast<quint8>(tlvs[pos + i])); };
        // Tag and length are little-endian u16: header bytes 4E 04 give tag 0x044E = 1102.
        const int tag = int(b(0) | (b(1) << 8));
        const qsizetype length = qsizetype(b(2) | (b(3) << 8));
        if (tag < 1)
            return kResultTagBadValue;
        // Items before a misfit have already been kept, and they stay stored when this returns.
        if (!fitsStorage(tag, tlvs.mid(pos + 4, length)))
            return kResultTagMisfit;
        // The kept TLV includes its four-byte header.
        keep(store, scope, tag, tlvs.mid(pos, 4 + length));
        pos += 4 + length;
    }
    return 0;
}

int beginComposite(Store &store, int tag)
{
    if (tag < 1 || tag > kMaxTagNumber)
        return kResultTagBadValue;
    // A composite left unsent (its sender failed half-way) is dropped: the new one starts clean.
    store.setValue(kCompositeTag, tag);
    // Resetting the body drops whatever a previous unsent composite had collected.
    store.setValue(kCompositeBody, QByteArray());
    return 0;
}

int addToComposite(Store &store, int tag, int type, const TagValue &value)
{
    // Only a begun composite is required; the open document is checked when the composite is sent.
    if (store.intValue(kCompositeTag, 0) == 0)
        return kResultTagNoComposite;
    QByteArray tlv;
    if (int rc = encodeTag(tag, type, value, &tlv))
        return rc;
    const QByteArray body = store.value(kCompositeBody).toByteArray() + tlv;
    // An add that would push the body past kMaxTagValueLength is refused, and the body stays as it
    // was.
    if (body.size() > kMaxTagValueLength)
        return kResultTagBadValue;
    store.setValue(kCompositeBody, body);
    return 0;
}

int sendComposite(Store &store, TagScope scope, int tag)
{
    if (!isDocumentOpen(store))
        return kResultTagNoDocument;
    // The tag must match the one begun; tag < 1 stops 0 from matching the default 0 when nothing
    // is begun.
    if (tag < 1 || store.intValue(kCompositeTag, 0) != tag)
        return kResultTagNoComposite;
    const QByteArray body = store.value(kCompositeBody).toByteArray();
    QByteArray tlv;
    if (!makeTlv(tag, body, &tlv))
        return kResultTagBadValue;
    // The whole body is checked against the composite tag's own type, so an STLV body must parse
    // as a sequence.
    if (!fitsStorage(tag, body))
        return kResultTagMisfit;
    keep(store, scope, tag, tlv);
    // Cleared only after a successful send, so a refused send leaves the composite in place to
    // retry.
    clearComposite(store);
    return 0;
}

QList<KeptTag> keptTags(Store &store, qint64 document)
{
    QList<KeptTag> tags;
    Statement &s = store.statement("SELECT scope, position, tag, tlv FROM doc_tags WHERE document = ? ORDER BY id");
    s.bind(1, document);
    while (s.step()) {
        KeptTag t;
        t.document = document;
        // Any stored scope other than Position reads back as Document.
        t.scope = s.column(0).toInt() == int(TagScope::Position) ? TagScope::Position : TagScope::Document;
        t.position = s.column(1).toInt();
        t.tag = s.column(2).toInt();
        t.tlv = s.column(3).toByteArray();
        tags << t;
    }
    return tags;
}

void dropKeptTags(Store &store, qint64 document)
{
    store.statement("DELETE FROM doc_tags WHERE document = ?").bind(1, document).exec();
    // The composite in progress is cleared too, whatever document it was begun for.
    clearComposite(store);
}

} // namespace emu
