#pragma once
// The fiscal documents of the storage's archive read back as data: the fields the storage
// reports for a document (FNFindDocument), its printed form and its text form, all taken from
// the document's TLV. Documents are made by the builder (FiscalDocumentBuilder.h).

#include "emulator/engine/FiscalStorage.h"

#include <QList>
#include <QStringList>
#include <vector>

class TlvWriter;
struct TlvNode;

namespace emu::fn {

// The fields FNFindDocument reports for a document type, in order (names of field::).
const std::vector<QString> &reportedFields(int docType);

// The reported fields of a document read from its TLV (keys of field::, values as the driver
// properties take them; amounts in Currency, dates as TDateTime).
QVariantMap decodeFields(const QByteArray &tlv);
// The same, of TLVs parsed already.
QVariantMap decodeFields(const QList<TlvNode> &nodes);
// The tags that carry reported fields (the inverse of decodeFields), for documents built from
// their fields.
void appendFieldTags(TlvWriter &tags, const QVariantMap &fields);

// The document as it travels to the OFD: a composite tag numbered by its type holding its TLV.
QByteArray documentMessage(const Document &doc);

// The printed form: title, then one line per tag with the value set to the right, each at most
// `width` characters.
QStringList documentLines(const Document &doc, int width);
// The lines of documentLines() (of a document of this type and these TLVs) that are not
// indented and begin with one of the words followed by a space, in order; a line that begins
// with two of them is there twice. The other lines are not laid out.
QStringList headLinesStartingWith(int docType, const QList<TlvNode> &nodes, int width, const QStringList &words);
// The printed lines of the given nodes only (no title).
QStringList nodeLines(const QList<TlvNode> &nodes, int width);
// The text form the storage reports (FNGetDocumentAsString): the title, then "name: value"
// lines (with ShowTagNumbers "name(tag): value").
QString documentText(const Document &doc, bool showTagNumbers);
// The title of a document type.
QString documentTitle(int docType);

} // namespace emu::fn
