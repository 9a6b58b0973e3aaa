#pragma once
// Fiscal-data tags the register keeps with its open document.
//
// A tag is kept as its TLV (tag u16 LE, length u16 LE, value), bound either to the whole
// document or to the document's current position. A composite (STLV) tag is built first:
// begun with its number, filled with sub-tags, then sent; one composite is built at a time.
//
// Whether a document is open is decided in one place, isDocumentOpen(): for now the state's
// key::openDocumentNumber (non-zero) or the open-document mode (8) of StatusState.h.

#include "common/FiscalTagValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace emu {
class Store;

using TagType = ::TagValueType;
using ::TagValue;

enum class TagScope { Document = 0, Position = 1 };

struct KeptTag {
    qint64 document = 0;
    TagScope scope = TagScope::Document;
    int position = 0; // the current position when kept (operation count of the receipt)
    int tag = 0;
    QByteArray tlv;
};

// Result codes of the tag commands.
constexpr int kResultTagBadValue = 0x33;      // unknown type, tag number or a value that does not fit
constexpr int kResultTagMisfit = 0x18;        // a tag the storage knows, with a value its type or length does not allow
constexpr int kResultTagNoDocument = 0x73;    // no document open to take the tag
constexpr int kResultTagNoComposite = 0x73;   // no composite tag begun, or another one

// Tables of the tag store (CREATE TABLE IF NOT EXISTS).
void ensureTagSchema(Store &store);

bool isDocumentOpen(Store &store);
qint64 openDocumentNumber(Store &store);
// The current position of the open document that position tags bind to.
int currentPosition(Store &store);

// The commands; each returns 0 or a result code.
int sendTag(Store &store, TagScope scope, int tag, int type, const TagValue &value);
// Keeps already encoded TLVs (FNSendTLV): each one as a tag of its own, in order.
int sendEncoded(Store &store, TagScope scope, const QByteArray &tlvs);
int beginComposite(Store &store, int tag);
int addToComposite(Store &store, int tag, int type, const TagValue &value);
int sendComposite(Store &store, TagScope scope, int tag);

// Tags kept with a document, in the order sent.
QList<KeptTag> keptTags(Store &store, qint64 document);
// Forgets the tags of a document (closed or cancelled) and any composite being built.
void dropKeptTags(Store &store, qint64 document);

} // namespace emu
