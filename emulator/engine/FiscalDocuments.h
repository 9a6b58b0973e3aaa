#pragma once
// The fiscal documents of the storage's archive as data: which fields each type reports, the
// TLV body a document carries to the OFD, and the form printed on the paper tape.

#include "emulator/engine/FiscalStorage.h"

#include <QStringList>
#include <vector>

namespace emu::fn {

// The fields FNFindDocument reports for a document type, in order (names of field::).
const std::vector<QString> &reportedFields(int docType);

// The common data every document carries besides its own fields.
struct DocumentContext {
    QString fnSerial;
    QString registerSerial;
    QString inn; // empty before the first registration
    QString rnm;
};

// The document's TLV body: number, date and time, fiscal sign, the storage's and the register's
// identity, the document's own fields, then the tags it took while open.
QByteArray documentTlv(const Document &doc, const DocumentContext &context, const QByteArray &keptTags);

// The printed form: title, fields, number and fiscal sign, each line at most `width` characters
// with the value set to the right.
QStringList documentLines(const Document &doc, const DocumentContext &context, int width);

// The fiscal sign of a document: a 32-bit digest of the storage's serial and the document.
quint32 fiscalSignFor(const QString &fnSerial, quint32 number, int docType, const QDateTime &moment);

} // namespace emu::fn
