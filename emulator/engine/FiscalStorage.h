#pragma once
// The register's fiscal storage (FN): its life, its open document, the shift, and the archive
// of fiscal documents, kept in the register's state.
//
// Life: a new storage is set up (life state 1); the registration report opens the fiscal mode
// (3); the closing report ends it (7, post-fiscal: the archive still goes to the OFD); when the
// OFD has confirmed every document the archive is closed (15).
//
// A document is begun, may take tags (Tags.h) while it is open, and is then built into the
// archive with the next number, its date and time, a fiscal sign and its TLV body. While one is
// open the register's mode is "document open" (8) and key::openDocumentNumber holds the number
// it will get; otherwise the mode follows the shift (2 open, 3 open for more than 24 hours,
// 4 closed).
//
// Every operation returns 0 or the storage's result code.

#include "emulator/engine/Operators.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace emu {
class Store;
struct Profile;

namespace fn {

// FNLifeState bits.
enum LifeBit : int {
    kLifeSetUp = 1 << 0,
    kLifeFiscalOpened = 1 << 1,
    kLifeFiscalClosed = 1 << 2,
    kLifeArchiveClosed = 1 << 3,
};
constexpr int kLifeNew = kLifeSetUp;                                  // 1
constexpr int kLifeFiscal = kLifeSetUp | kLifeFiscalOpened;           // 3
constexpr int kLifePostFiscal = kLifeFiscal | kLifeFiscalClosed;      // 7
constexpr int kLifeClosed = kLifePostFiscal | kLifeArchiveClosed;     // 15

// Types of archived documents (FNFindDocument's DocumentType).
enum DocType : int {
    kDocRegistration = 1,
    kDocOpenShift = 2,
    kDocReceipt = 3,
    kDocStrictForm = 4,
    kDocCloseShift = 5,
    kDocCloseFiscalMode = 6,
    kDocOperatorConfirmation = 7,
    kDocReregistration = 11,
    kDocCalculationReport = 21,
    kDocCorrectionReceipt = 31,
    kDocCorrectionStrictForm = 41,
};

// Codes of the document being built (FNGetStatus's FNCurrentDocument).
enum OpenDoc : int {
    kOpenNone = 0,
    kOpenRegistration = 1,
    kOpenShiftOpening = 2,
    kOpenReceipt = 4,
    kOpenShiftClosing = 8,
    kOpenFiscalModeClosing = 16,
    kOpenStrictForm = 17,
    kOpenReregistrationNewFn = 18,
    kOpenReregistration = 19,
    kOpenCorrectionReceipt = 20,
    kOpenCorrectionStrictForm = 21,
    kOpenCalculationReport = 23,
};

// FNWarningFlags bits.
enum WarningBit : int {
    kWarnReplaceUrgently = 1 << 0, // three days or less before the storage expires
    kWarnResourceEnding = 1 << 1,  // thirty days or less before the storage expires
    kWarnMemoryFull = 1 << 2,      // the archive is 99 % full
    kWarnOfdTimeout = 1 << 3,      // a document has waited for the OFD longer than 30 days
};

// The storage's result codes used here.
constexpr int kResultUnknownCommand = 0x01;
constexpr int kResultOtherState = 0x02;   // wrong life state, open document or shift state
constexpr int kResultFnFailure = 0x03;
constexpr int kResultWrongLifePhase = 0x05; // the report does not fit the storage's life (new or registered)
constexpr int kResultArchiveFull = 0x06;
constexpr int kResultBadDateTime = 0x07;  // the clock is behind the last document
constexpr int kResultNoData = 0x08;
constexpr int kResultBadParameters = 0x09;
constexpr int kResultTlvTooLarge = 0x10;
constexpr int kResultResourceExhausted = 0x12; // no registration left
constexpr int kResultMissingAttributes = 0xAA; // the document lacks attributes it must carry

// The request code of FNResetState that returns a debug storage to its state out of the box.
constexpr int kResetToNew = 0x16;

// Fields of archived documents, by the name of the driver property that reports them.
namespace field {
inline const QString inn = QStringLiteral("INN");
inline const QString innOfd = QStringLiteral("INNOFD");
inline const QString rnm = QStringLiteral("KKTRegistrationNumber");
inline const QString taxType = QStringLiteral("TaxType");
inline const QString workMode = QStringLiteral("WorkMode");
inline const QString workModeEx = QStringLiteral("WorkModeEx");
inline const QString sessionNumber = QStringLiteral("SessionNumber");
inline const QString receiptNumber = QStringLiteral("ReceiptNumber");
inline const QString operationType = QStringLiteral("OperationType");
inline const QString amount = QStringLiteral("Summ1");                      // Currency
inline const QString reasonCode = QStringLiteral("RegistrationReasonCode");
inline const QString reasonCodeEx = QStringLiteral("RegistrationReasonCodeEx"); // 32-bit pattern
inline const QString documentCount = QStringLiteral("DocumentCount");
inline const QString firstUnsent = QStringLiteral("Date2");                 // TDateTime, 0 when none
} // namespace field

struct Document {
    quint32 number = 0;
    int type = 0;
    QDateTime moment;
    quint32 fiscalSign = 0;
    bool ofdTicket = false;
    QVariantMap fields;
    QByteArray tlv;
};

struct Status {
    int lifeState = kLifeNew;
    int currentDocument = kOpenNone;
    bool documentData = false;  // the open document has received data (tags)
    bool sessionOpen = false;
    int warningFlags = 0;
    QDateTime now;
    QString serial;
    quint32 lastDocumentNumber = 0;
};

struct Session {
    int number = 0;   // the open shift, or the last one closed
    bool open = false;
    int receiptNumber = 0;
};

struct OfdQueue {
    int unsent = 0;
    quint32 firstUnsentNumber = 0;
    QDateTime firstUnsentMoment; // invalid when nothing waits
};

// Registration data of a registration report.
struct Registration {
    QString inn;
    QString rnm;
    QString innOfd;
    int taxType = 0;
    int workMode = 0;
    int workModeEx = 0;
    int reasonCode = 0;       // re-registrations only
    quint32 reasonCodeEx = 0; // re-registrations only
};

// The kinds of registration report (the driver's ReportTypeInt).
enum class RegistrationKind : int {
    Registration = 0, // the first registration of the register with this storage
    NewStorage = 1,   // re-registration with a new storage (the storage is new)
    Change = 2,       // re-registration of a registered storage
};

// Tables of the storage (CREATE TABLE IF NOT EXISTS).
void ensureSchema(Store &store);
// A new storage out of the box: set up, unregistered, empty archive.
void initialise(Store &store, const Profile &profile);

// --- state ---------------------------------------------------------------------------------
Status status(Store &store, const Profile &profile);
Session session(Store &store);
OfdQueue ofdQueue(Store &store);
int lifeState(Store &store);
int openDocument(Store &store);
QString serialNumber(Store &store);
QDate expiryDate(Store &store);
int registrationsDone(Store &store);
int registrationsLeft(Store &store, const Profile &profile);
// The registration data of the last registration or re-registration (none when unregistered).
std::optional<Registration> lastRegistration(Store &store);

// Identity and resources of the storage.
QString softVersion(const Profile &profile);
int softType(const Profile &profile); // 0 debug, 1 serial
QString implementation(const Profile &profile);
int osuStatus(Store &store, const Profile &profile);
// Documents the archive can still take, and kilobytes left for documents waiting for the OFD.
qint64 freeDocuments(Store &store, const Profile &profile);
// True when the archive takes no more documents (freeDocuments() is 0).
bool archiveFull(Store &store, const Profile &profile);
qint64 freeOfdKilobytes(Store &store, const Profile &profile);
// Filling of the marking notification store in percent; -1 when the storage does not report it.
int markingFillPercentage(Store &store);
// Size in bytes of the document the storage is sending to the OFD (0 when none waits).
int ofdDocumentSize(Store &store);

// --- archive -------------------------------------------------------------------------------
std::optional<Document> document(Store &store, quint32 number);
quint32 lastDocumentNumber(Store &store);
int documentCount(Store &store);
// The receipt's QR text; none for documents that are not receipts or strict forms.
std::optional<QString> fiscalBarcode(const Document &doc, const QString &fnSerial);
// Marks documents up to and including `number` as confirmed by the OFD; a post-fiscal storage
// whose archive is then all confirmed closes its archive.
void confirmByOfd(Store &store, quint32 number);

// The OFD's ticket for a document.
struct Ticket {
    quint32 number = 0;
    QDateTime moment;
    QByteArray operatorSign; // 1078
};
std::optional<Ticket> ticket(Store &store, quint32 number);
// Keeps the ticket and confirms its document (and every earlier one, as confirmByOfd).
void acceptTicket(Store &store, const Ticket &ticket);

// --- documents -----------------------------------------------------------------------------
// Opens a document of the given kind (an OpenDoc code). Documents are built into the archive by
// the document builder (FiscalDocumentBuilder.h).
int beginDocument(Store &store, int openDocCode);
// Drops the open document and its tags; nothing open is not an error.
int cancelDocument(Store &store);
// Clears the open document after the builder archived it, and sets the register's mode.
void finishOpenDocument(Store &store);
// Counts a receipt of the open shift; returns the number it takes in the shift.
int countReceipt(Store &store);
// A document made by the document builder from the fields the storage reports for it
// (field::), for callers and tests that have nothing else to say; begins it when none is open.
int buildDocument(Store &store, const Profile &profile, int openDocCode, int docType, const QVariantMap &fields,
                  Document *out);

// --- the service operations ----------------------------------------------------------------
int beginOpenSession(Store &store);
// The shift's reports carry the operator who opens or closes the shift as their cashier (the
// storage's own commands run as the system administrator); the settlement report and the
// closing of the fiscal mode carry the system administrator (settings table 2, row 30).
// Opens the shift: builds the begun opening report, or begins and builds it in one step.
int openSession(Store &store, const Profile &profile, Document *out, int operatorNumber = kSysAdminOperator);
int beginCloseSession(Store &store);
// Closes the shift: builds the begun closing report, or begins and builds it in one step.
int closeSession(Store &store, const Profile &profile, Document *out, int operatorNumber = kSysAdminOperator);
int beginCalculationReport(Store &store);
// Builds the begun settlement report, or begins and builds it in one step.
int buildCalculationReport(Store &store, const Profile &profile, Document *out);
int beginCloseFiscalMode(Store &store);
int closeFiscalMode(Store &store, const Profile &profile, Document *out);
int resetState(Store &store, const Profile &profile, int requestType);
int syncCounters(Store &store);
// FNBeginRegistrationReport: opens the report of the given kind (ReportTypeInt). Codes:
// kResultOtherState (a document or the shift is open, or the fiscal mode is closed),
// kResultWrongLifePhase (a registration of a registered storage, a re-registration without a
// new storage before the first registration), kResultResourceExhausted, kResultBadParameters.
int beginRegistration(Store &store, const Profile &profile, int reportType);
// Builds the begun registration report; when none was begun, a registration (reregistration
// false) or a re-registration with a new storage (a new storage) or without (a registered one).
// INN, RNM, tax systems, work modes and the reason code come from `data`; the OFD's INN, the
// additional work modes and the reasons for change (format 1.1 and later) from the fiscal
// storage table, as the register holds them. The registration data then goes to the fiscal
// storage table too.
int buildRegistration(Store &store, const Profile &profile, const Registration &data, bool reregistration,
                      Document *out);
// A first registration in one step (buildRegistration with reregistration false).
int registerStorage(Store &store, const Profile &profile, const Registration &data, Document *out);
// The n-th registration report of the storage (1 = the first), registrations and
// re-registrations in order.
std::optional<Document> registrationDocument(Store &store, int ordinal);

// --- replacing the storage ------------------------------------------------------------------
// Copies the storage's archive (documents, tickets, counters, notifications) and its state into
// `to`, a store of its own (a file that keeps the old storage). False with *error on failure.
bool exportStorage(Store &from, Store &to, QString *error);
// Installs a new, unregistered storage with the next serial number in place of the present one
// (whose archive is lost from `store`: export it first); its serial number.
QString installNewStorage(Store &store, const Profile &profile);

// A registration that tests and the server can apply to a new register: plausible data in the
// fiscal storage table and an archive holding the registration report. Does nothing on a
// storage that is registered already; returns the storage's result code.
int makeRegistered(Store &store, const Profile &profile);
// The registration data makeRegistered uses for a register with this serial number.
Registration sampleRegistration(const QString &registerSerial);

// The register's mode for the storage's state: document open 8, shift open 2 (3 after 24 hours),
// shift closed 4.
int registerModeFor(Store &store);
// Sets the register's mode; a change keeps the mode it leaves as the previous mode.
void setRegisterMode(Store &store, int mode);
// An open shift that has run for more than 24 hours moves the register from mode 2 to mode 3.
// Other modes are left alone (they may belong to a receipt or a report in progress).
void refreshShiftMode(Store &store);
// When the open shift was opened (invalid while no shift is open).
QDateTime sessionOpenedAt(Store &store);

} // namespace fn
} // namespace emu
