// The fiscal storage's registration reports and the documents of its archive read back: as
// TLV, as text, printed again, one tag of a registration.
#include "common/BinUtils.h"
#include "common/FiscalTlv.h"
#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Tags.h"
#include "emulator/handlers/Handlers.h"
#include "emulator/store/Store.h"

#include <cmath>

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

// The reading of a document's TLV: the document and the offset of its next tag.
const QString kTlvReadNumber = QStringLiteral("fn.tlvRead.number");
// Byte offset of the next tag inside the document's TLV; FNRequestFiscalDocumentTLV sets it to 0
// along with the number.
const QString kTlvReadOffset = QStringLiteral("fn.tlvRead.offset");

// Values of RequestDocumentType: a document by its number, or a registration by its number; any
// other value is a bad parameter.
constexpr int kRequestByNumber = 0;
constexpr int kRequestRegistration = 1;
// Columns per printed line, used to centre the copy heading and to lay out the document.
constexpr int kPrintWidth = 48;

// Keeps the 32 bits as they are, so values above INT32_MAX come out negative: 0xFFFFFFFF becomes
// -1.
int asInt32(quint32 value) { return static_cast<int>(value); }

void putMoment(Call &c, PropId date, PropId time, const QDateTime &moment)
{
    // A TDateTime-style day count whose fraction is the time of day; 1.75 gives date 1 and time
    // 0.75, which is 18:00; an invalid moment gives 0 for both.
    const double value = moment.isValid() ? toTDateTime(moment) : 0.0;
    c.out(date, std::floor(value));
    c.out(time, value - std::floor(value));
}

fn::Registration registrationInputs(const Call &c)
{
    fn::Registration r;
    r.inn = c.inStr(PropId::INN);
    r.rnm = c.inStr(PropId::KKTRegistrationNumber);
    r.taxType = c.inInt(PropId::TaxType);
    r.workMode = c.inInt(PropId::WorkMode);
    r.reasonCode = c.inInt(PropId::RegistrationReasonCode);
    return r;
}

int buildRegistration(Call &c, bool reregistration)
{
    fn::Document doc;
    // On failure the result code is passed back and nothing is output.
    if (int rc = fn::buildRegistration(c.store, c.profile, registrationInputs(c), reregistration, &doc))
        return rc;
    c.out(PropId::DocumentNumber, asInt32(doc.number));
    c.out(PropId::FiscalSign, asInt32(doc.fiscalSign));
    return 0;
}

int fnBeginRegistrationReport(Call &c) { return fn::beginRegistration(c.store, c.profile, c.inInt(PropId::ReportTypeInt)); }
int fnBuildRegistrationReport(Call &c) { return buildRegistration(c, false); }
int fnBuildReregistrationReport(Call &c) { return buildRegistration(c, true); }

// The registration data of a registration document, as FNGetFiscalizationResult reports it.
void putRegistration(Call &c, const fn::Document &doc)
{
    // A field missing from the map gives an empty QVariant, so its numeric outputs come out as 0.
    const QVariantMap &f = doc.fields;
    c.out(PropId::INN, f.value(fn::field::inn));
    c.out(PropId::INNOFD, f.value(fn::field::innOfd));
    c.out(PropId::KKTRegistrationNumber, f.value(fn::field::rnm));
    c.out(PropId::TaxType, f.value(fn::field::taxType).toInt());
    c.out(PropId::WorkMode, f.value(fn::field::workMode).toInt());
    c.out(PropId::WorkModeEx, f.value(fn::field::workModeEx).toInt());
    putMoment(c, PropId::Date, PropId::Time, doc.moment);
    c.out(PropId::RegistrationReasonCode, f.value(fn::field::reasonCode).toInt());
    // The 64-bit field is cut to its low 32 bits and then read as a signed int.
    c.out(PropId::RegistrationReasonCodeEx, asInt32(static_cast<quint32>(f.value(fn::field::reasonCodeEx).toLongLong())));
    c.out(PropId::DocumentNumber, asInt32(doc.number));
    c.out(PropId::FiscalSign, asInt32(doc.fiscalSign));
}

int fnGetFiscalizationResult(Call &c)
{
    const int count = fn::registrationsDone(c.store);
    // Looks up the registration whose number equals the count of registrations done.
    const auto doc = fn::registrationDocument(c.store, count);
    if (!doc)
        return fn::kResultNoData;
    putRegistration(c, *doc);
    // Also gives the fiscal sign as unsigned decimal text, which never goes negative as the int
    // output can.
    c.out(PropId::FiscalSignAsString, QString::number(doc->fiscalSign));
    return 0;
}

int fnGetFiscalizationResultByNumber(Call &c)
{
    const auto doc = fn::registrationDocument(c.store, c.inInt(PropId::RegistrationNumber));
    if (!doc)
        return fn::kResultNoData;
    putRegistration(c, *doc);
    return 0;
}

int fnRequestRegistrationTLV(Call &c)
{
    const auto doc = fn::registrationDocument(c.store, c.inInt(PropId::RegistrationNumber));
    if (!doc)
        return fn::kResultNoData;
    const auto nodes = TlvReader::parse(doc->tlv);
    // A TLV that does not parse and a tag that is not found both give no data.
    const TlvNode *node = nodes ? TlvReader::find(*nodes, c.inInt(PropId::TagNumber)) : nullptr;
    if (!node)
        return fn::kResultNoData;
    TlvWriter one;
    // The found tag is encoded again as one TLV holding the same tag and value.
    one.addBytes(node->tag, node->value);
    c.out(PropId::TLVData, BytesToString(one.data()));
    return 0;
}

// The document a text or print request names.
std::optional<fn::Document> requestedDocument(const Call &c, int *rc)
{
    switch (c.inInt(PropId::RequestDocumentType)) {
    case kRequestByNumber:
        if (auto doc = fn::document(c.store, static_cast<quint32>(c.inInt(PropId::DocumentNumber))))
            return doc;
        break;
    case kRequestRegistration:
        if (auto doc = fn::registrationDocument(c.store, c.inInt(PropId::RegistrationNumber)))
            return doc;
        break;
    default: *rc = fn::kResultBadParameters; return std::nullopt;
    }
    *rc = fn::kResultNoData;
    return std::nullopt;
}

int fnGetDocumentAsString(Call &c)
{
    int rc = 0;
    const auto doc = requestedDocument(c, &rc);
    if (!doc)
        return rc;
    c.out(PropId::StringForPrinting, fn::documentText(*doc, c.inBool(PropId::ShowTagNumber)));
    return 0;
}

int fnPrintDocument(Call &c)
{
    int rc = 0;
    const auto doc = requestedDocument(c, &rc);
    if (!doc)
        return rc;
    // Right-justified to (48 + 5) / 2 = 26 columns, so the five-letter heading ends at column 26,
    // near the middle of the line.
    printLine(c.store, QStringLiteral("КОПИЯ").rightJustified((kPrintWidth + 5) / 2));
    printLines(c.store, fn::documentLines(*doc, kPrintWidth));
    feedPaper(c.store, 3);
    cutPaper(c.store, false);
    // After printing, the caller also gets the same text FNGetDocumentAsString would return.
    c.out(PropId::StringForPrinting, fn::documentText(*doc, c.inBool(PropId::ShowTagNumber)));
    return 0;
}

int fnRequestFiscalDocumentTLV(Call &c)
{
    const quint32 number = static_cast<quint32>(c.inInt(PropId::DocumentNumber));
    const auto doc = fn::document(c.store, number);
    if (!doc)
        return fn::kResultNoData;
    // Starts a new reading from the first tag and replaces any reading in progress.
    c.store.setValue(kTlvReadNumber, qint64(number));
    c.store.setValue(kTlvReadOffset, 0);
    c.out(PropId::DocumentType, doc->type);
    // DataLength is the size of the whole TLV in bytes, not the number of tags.
    c.out(PropId::DataLength, int(doc->tlv.size()));
    return 0;
}

// The next tag of the document being read; result 8 after the last one.
int fnReadFiscalDocumentTLV(Call &c)
{
    // Reading needs an earlier FNRequestFiscalDocumentTLV.
    if (!c.store.has(kTlvReadNumber))
        return fn::kResultOtherState;
    const auto doc = fn::document(c.store, static_cast<quint32>(c.store.intValue(kTlvReadNumber)));
    const qint64 offset = c.store.intValue(kTlvReadOffset);
    // Each tag needs at least its 4-byte header: 2 bytes of tag and 2 of length.
    if (!doc || offset + 4 > doc->tlv.size())
        return fn::kResultNoData; // and stays at the end until the next request
    const auto byteAt = [&](qint64 i) { return qint64(static_cast<quint8>(doc->tlv[i])); };
    // The length is little-endian in bytes 2 and 3: a header ending 05 00 gives 5, so the tag
    // takes 9 bytes.
    const qint64 length = byteAt(offset + 2) | (byteAt(offset + 3) << 8);
    // A length that claims more than remains is cut to the bytes left, so the offset lands exactly
    // at the end.
    const qint64 size = std::min<qint64>(4 + length, doc->tlv.size() - offset);
    c.out(PropId::TLVData, BytesToString(doc->tlv.mid(offset, size)));
    c.store.setValue(kTlvReadOffset, offset + size);
    return 0;
}

// Tags sent here go to the whole document; fnSendTLVOperation sends them to the position instead.
int fnSendTLV(Call &c) { return sendEncoded(c.store, TagScope::Document, StringToBytes(c.inStr(PropId::TLVData))); }
int fnSendTLVOperation(Call &c) { return sendEncoded(c.store, TagScope::Position, StringToBytes(c.inStr(PropId::TLVData))); }

constexpr HandlerEntry kEntries[] = {
    {MethodId::FNBeginRegistrationReport, &fnBeginRegistrationReport},
    {MethodId::FNBuildRegistrationReport, &fnBuildRegistrationReport},
    {MethodId::FNBuildReregistrationReport, &fnBuildReregistrationReport},
    {MethodId::FNGetFiscalizationResult, &fnGetFiscalizationResult},
    {MethodId::FNGetFiscalizationResultByNumber, &fnGetFiscalizationResultByNumber},
    {MethodId::FNRequestRegistrationTLV, &fnRequestRegistrationTLV},
    {MethodId::FNGetDocumentAsString, &fnGetDocumentAsString},
    {MethodId::FNPrintDocument, &fnPrintDocument},
    {MethodId::FNRequestFiscalDocumentTLV, &fnRequestFiscalDocumentTLV},
    {MethodId::FNReadFiscalDocumentTLV, &fnReadFiscalDocumentTLV},
    {MethodId::FNSendTLV, &fnSendTLV},
    {MethodId::FNSendTLVOperation, &fnSendTLVOperation},
};

} // namespace

HandlerTable fiscalDocumentHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
