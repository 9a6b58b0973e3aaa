#pragma once
// The fiscal document builder: the one way a document enters the storage's archive.
//
// Every kind of document (registration and re-registration reports, shift opening and closing,
// the report on the state of settlements, the closing of the fiscal mode, receipts, strict
// forms and their corrections) is a sequence of TLVs of the fiscal data formats (common/
// FiscalTlv.h). A caller states only what is particular to its document:
//
//     DocumentDraft draft(kDocOpenShift, kOpenShiftOpening);
//     draft.tags.addUInt32(tag::shiftNumber, 7);
//     Document doc;
//     int rc = buildDocument(store, profile, draft, &doc);   // 0 or the storage's result code
//
// buildDocument then, in one step that either happens whole or not at all (the caller's
// command transaction rolls back on a non-zero result):
//   1. checks the storage: the document open in it must be the draft's kind (`openDocCode`), or
//      nothing may be open (the document is then begun and built in one step); the archive must
//      have room; the clock must not be behind the last document;
//   2. numbers it (the next document number) and dates it (the register's clock);
//   3. composes its TLV: 1040 number, 1012 date and time, the user's data the document kind
//      carries (1048 user, 1018 INN, 1009 address, 1187 place, 1037 RNM, 1013 register serial,
//      1041 storage serial, 1021 cashier and 1203 the cashier's INN; a receipt also 1060 the tax
//      service's site and 1117 the sender's e-mail: each left out when empty or when the draft
//      or the caller has the tag itself), 1209 the format version, the draft's tags, the tags
//      the driver sent into the open document (FNSendTag, FNSendSTLVTag, FNSendTLV), and last
//      1077, the fiscal sign;
//   4. signs it (FiscalSign.h: computed over the TLV, unique within the storage);
//   5. stores it in the archive, unsent to the OFD (the register's OFD sender picks it up);
//   6. prints it on the paper tape (or only its fiscal trailer, or nothing: `print`); a receipt
//      ends with its QR code (the text of fiscalBarcode(), FiscalStorage.h) above the cut.
//
// Receipts: a receipt engine opens the receipt in the storage with beginReceipt() (the storage
// then reports the receipt as its current document and takes tags for it and its positions),
// and closes it with buildReceipt(), which lays the Receipt out as tags (positions as 1059
// composites, payments, VAT sums, the total) and numbers it within the shift (1042, 1038).
// Every receipt document archived (by buildReceipt or any other way) counts in the shift's and
// the storage's totals (FiscalTotals.h) with what its tags 1054, 1020, 1031, 1081, 1215-1217 and
// 1102-1107 say. Tags the driver bound to a
// position (FNSendTagOperation) go into that position's 1059; cancelDocument() drops an open
// receipt with its tags. Format-1.0 receipts use the same call and simply leave the later
// fields empty (a field at 0 or empty is left out).
//
// Reading back: document() gives the stored Document (its `tlv` without the outer composite,
// `fields` decoded from it); documentMessage() the composite tag numbered by the type as it
// goes to the OFD; documentText() and documentLines() the text and printed forms.

#include "common/FiscalTlv.h"
#include "emulator/engine/FiscalStorage.h"

#include <QList>
#include <QString>

namespace emu {
class Store;
struct Profile;

namespace fn {

// Fiscal data tags the register writes.
namespace tag {
constexpr int automatic = 1001;
constexpr int autonomous = 1002;
constexpr int address = 1009;
constexpr int moment = 1012;
constexpr int registerSerial = 1013;
constexpr int innOfd = 1017;
constexpr int inn = 1018;
constexpr int total = 1020;
constexpr int cashier = 1021;
constexpr int cashierInn = 1203;
constexpr int quantity = 1023;
constexpr int itemName = 1030;
constexpr int cash = 1031;
constexpr int automatNumber = 1036;
constexpr int rnm = 1037;
constexpr int shiftNumber = 1038;
constexpr int documentNumber = 1040;
constexpr int fnSerial = 1041;
constexpr int receiptNumber = 1042;
constexpr int itemAmount = 1043;
constexpr int ofdName = 1046;
constexpr int userName = 1048;
constexpr int resourceExhausted = 1050;
constexpr int replaceUrgently = 1051;
constexpr int memoryFull = 1052;
constexpr int ofdTimeout = 1053;
constexpr int operationType = 1054;
constexpr int taxSystem = 1055;
constexpr int encryption = 1056;
constexpr int agentSign = 1057;
constexpr int item = 1059;
constexpr int taxSiteUrl = 1060;
constexpr int taxSystems = 1062;
constexpr int fiscalSign = 1077;
constexpr int operatorSign = 1078;
constexpr int price = 1079;
constexpr int cashless = 1081;
constexpr int unsentCount = 1097;
constexpr int firstUnsentDate = 1098;
constexpr int reasonCode = 1101;
constexpr int vat22 = 1102; // the standard rate (20 % before 2026)
constexpr int vat10 = 1103;
constexpr int amountVat0 = 1104;
constexpr int amountNoVat = 1105;
constexpr int vat22122 = 1106;
constexpr int vat10110 = 1107;
// The receipt's sums at the rates of 5 % and 7 % (in force from 2025).
constexpr int vat5 = 1120;
constexpr int vat7 = 1121;
constexpr int vat5105 = 1122;
constexpr int vat7107 = 1123;
constexpr int internetOnly = 1108;
constexpr int services = 1109;
constexpr int strictForms = 1110;
constexpr int shiftDocumentCount = 1111;
constexpr int firstUnsentNumber = 1116;
constexpr int senderEmail = 1117;
constexpr int shiftReceiptCount = 1118;
constexpr int lottery = 1126;
constexpr int countersIncome = 1129;
constexpr int countersIncomeReturn = 1130;
constexpr int countersExpense = 1131;
constexpr int countersExpenseReturn = 1132;
constexpr int countersCorrection = 1133;
constexpr int receiptCountAll = 1134;
constexpr int receiptCountByType = 1135;
constexpr int totalCash = 1136;
constexpr int totalCashless = 1138;
constexpr int totalVat22 = 1139;
constexpr int totalVat10 = 1140;
constexpr int totalVat22122 = 1141;
constexpr int totalVat10110 = 1142;
constexpr int totalVat0 = 1143;
constexpr int storageTotals = 1157;
constexpr int totalNoVat = 1183;
constexpr int place = 1187;
constexpr int registerVersion = 1188;
constexpr int registerFfd = 1189;
constexpr int storageFfd = 1190;
constexpr int gambling = 1193;
constexpr int shiftTotals = 1194;
constexpr int unit = 1197;
constexpr int vatRate = 1199;
constexpr int itemVat = 1200;
constexpr int totalSum = 1201;
constexpr int reasonCodes = 1205;
constexpr int excise = 1207;
constexpr int ffdVersion = 1209;
constexpr int paymentObject = 1212;
constexpr int paymentMethod = 1214;
constexpr int prepaid = 1215;
constexpr int postpaid = 1216;
constexpr int counterProvision = 1217;
constexpr int totalPrepaid = 1218;
constexpr int totalPostpaid = 1219;
constexpr int totalCounter = 1220;
constexpr int printerInAutomat = 1221;
constexpr int usageConditions = 1290;
constexpr int customerContact = 1008;
constexpr int customerData = 1256;
constexpr int customerName = 1227;
constexpr int customerInn = 1228;
constexpr int correctionType = 1173;
constexpr int correctionGrounds = 1174;
constexpr int correctionDescription = 1177;
constexpr int groundsDate = 1178;
constexpr int groundsNumber = 1179;
constexpr int measure = 2108;
constexpr int fraction = 1291;
constexpr int numerator = 1293;
constexpr int denominator = 1294;
} // namespace tag

// The minimisation of the electronic form (settings table 17, row 1, field 28): tags left out of
// (or added to) the documents.
enum MinimisationBit : quint32 {
    kLeaveOutUserName = 1u << 0,     // 1048
    kLeaveOutInn = 1u << 1,          // 1018 of the user's data
    kLeaveOutAddress = 1u << 2,      // 1009
    kLeaveOutPlace = 1u << 3,        // 1187
    kLeaveOutItemVat = 1u << 4,      // 1200
    kNoAutomaticItemKind = 1u << 5,  // 1212 formed as "goods" when a position has none (format 1.05)
    kLeaveOutVatRate = 1u << 10,     // 1199
    kLeaveOutTaxSite = 1u << 11,     // 1060
    kFormItemVat = 1u << 12,         // 1200 computed when a position has none
};
quint32 minimisationMask(Store &store, const Profile &profile);

// Fiscal data format versions as the settings tables keep them.
constexpr int kFfd10 = 1;
constexpr int kFfd105 = 2;
constexpr int kFfd11 = 3;
constexpr int kFfd12 = 4;
// The format version the register works in (settings table), 1..4.
int ffdVersion(Store &store, const Profile &profile);

enum class PrintForm {
    Whole,   // title and every tag
    Trailer, // date and time, storage, document number and fiscal sign (the rest printed already)
    None,
};

struct DocumentDraft {
    DocumentDraft(int docType, int openDocCode) : type(docType), openDocCode(openDocCode) {}
    int type;        // DocType: the archive's type and the composite tag it travels in
    int openDocCode; // OpenDoc code it is built under
    TlvWriter tags;  // its own tags, in order
    bool withUserData = true; // the user's data and the cashier (left out of e.g. tickets)
    // The cashier (1021) and the cashier's taxpayer number (1203): the name given here, else
    // those of the operator who makes the document (settings table 2), else the cashier of the
    // fiscal storage table (the registration's). A 1021 or 1203 the caller sent stands instead.
    QString cashier;
    int operatorNumber = 0;   // 0: no operator
    PrintForm print = PrintForm::Whole;
};

// Numbers, dates, signs, archives and prints the draft (see above). On success *out (when
// given) holds the stored document. Result codes: kResultOtherState (another document is open),
// kResultArchiveFull, kResultBadDateTime, kResultTlvTooLarge (a value did not fit), kResultFnFailure
// (no unique sign could be made).
int buildDocument(Store &store, const Profile &profile, const DocumentDraft &draft, Document *out);

// --- receipts ----------------------------------------------------------------------------------

// VAT codes of the driver (Tax1), as VatRates.h numbers them: 1 22%, 2 10%, 3 0%, 4 without VAT,
// 5 22/122, 6 10/110, 7 5%, 8 7%, 9 5/105, 10 7/107.
constexpr int kVatCodes = 10;

struct ReceiptPosition {
    QString name;            // 1030
    qint64 price = 0;        // 1079, Currency
    double quantity = 1;     // 1023
    qint64 amount = 0;       // 1043, Currency
    int vatRate = 0;         // the driver's VAT code; 1199 carries the format's code of it; 0: left out
    qint64 vat = -1;         // 1200 given by the caller, Currency; negative: computed from the
                             // amount where the format asks for it (always from format 1.2 on)
    int paymentMethod = 0;   // 1214; 0: left out
    int paymentObject = 0;   // 1212; 0: left out
    QString unit;            // 1197 (formats up to 1.1); empty: left out
    int measure = -1;        // 2108 (format 1.2); negative: left out
    quint64 numerator = 0;   // 1291 with 1293 and 1294 (format 1.2); a denominator of 0: left out
    quint64 denominator = 0;
    TlvWriter extraTags;     // other tags of the position (agent, supplier, marking, industry ...)
    int operation = 0;       // the receipt's operation that position tags were bound to; 0: its place
};

struct Receipt {
    int docType = kDocReceipt; // kDocReceipt, kDocStrictForm, kDocCorrectionReceipt, kDocCorrectionStrictForm
    int operationType = 1;     // 1054: 1 приход, 2 возврат прихода, 3 расход, 4 возврат расхода
    int taxSystem = 0;         // 1055, one bit of the tax systems; 0: left out
    QList<ReceiptPosition> positions;
    qint64 total = 0;          // 1020, Currency
    qint64 cash = 0;           // 1031
    qint64 cashless = 0;       // 1081
    qint64 prepaid = 0;        // 1215
    qint64 postpaid = 0;       // 1216
    qint64 counterProvision = 0; // 1217
    // VAT by code (index code-1): for codes 3 and 4 the amount of the calculation, otherwise
    // the tax. Each travels in its rate's tag of the receipt (VatRates.h) when not 0.
    qint64 vat[kVatCodes] = {};
    TlvWriter extraTags;       // other document tags (customer, correction grounds, ...)
    QString cashier;           // as DocumentDraft's
    int operatorNumber = 0;
    PrintForm print = PrintForm::Whole;
};

// The OpenDoc code a receipt of this type is built under.
int openCodeForReceipt(int docType);
// A correction receipt of the older formats in one step: no positions, the amounts by payment
// and by VAT given whole. The correction's kind and grounds (1173, 1174 with 1177-1179) come
// from the caller's tags or from `correctionType` (negative: the caller sent 1173).
struct CorrectionSums {
    int operationType = 1;     // 1054: 1 correction of income, 3 of expense
    int correctionType = -1;   // 1173: 0 by itself, 1 by order
    int taxSystem = 0;         // 1055
    qint64 total = 0, cash = 0, cashless = 0, prepaid = 0, postpaid = 0, counterProvision = 0;
    qint64 vat[kVatCodes] = {};
    QString cashier;
    int operatorNumber = 0;
};
int buildCorrection(Store &store, const Profile &profile, const CorrectionSums &sums, Document *out);

// Opens a receipt in the storage: the fiscal mode must be open, the shift open and no other
// document open. Result kResultOtherState otherwise.
int beginReceipt(Store &store, int docType);
// Closes the receipt into the archive (see above); begins it first when none is open.
int buildReceipt(Store &store, const Profile &profile, const Receipt &receipt, Document *out);

} // namespace fn
} // namespace emu
