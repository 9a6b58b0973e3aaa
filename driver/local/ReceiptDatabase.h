#pragma once
// The driver's receipt database: a copy of the fiscal documents of one fiscal storage, kept in
// an SQLite file named by the storage's serial number in the database folder. Each time it is
// asked, the driver first copies in the documents the connected register's storage holds that
// the database has not got yet, so the database also answers for documents printed by other
// programs, and keeps answering when the register is gone.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace zelmar {

// DBDocType: the kind of receipt, 0 for a document that is not a receipt.
enum DBDocType { kDBNotReceipt = 0, kDBIncome = 1, kDBOutcome = 2, kDBIncomeReturn = 3, kDBOutcomeReturn = 4 };

// DBDocType of a receipt from the storage's operation type (1 income, 2 income return,
// 3 outcome, 4 outcome return); other values are no receipt.
int dbDocTypeOfOperation(int operationType);

struct DBDocument {
    quint32 number = 0;
    int docType = kDBNotReceipt;
    int session = 0;
    double moment = 0;   // TDateTime
    QString fiscalSign;  // as text
    qint64 total = 0;    // Currency
    QString text;        // the document's text form, lines separated by LF
};

class ReceiptDatabase {
public:
    // Opens (creating) the file of the storage Serial in Folder; null with *Error on failure.
    // A serial is a storage's number: digits only, so it always names a file inside Folder.
    static std::unique_ptr<ReceiptDatabase> open(const QString &Folder, const QString &Serial, QString *Error);
    ~ReceiptDatabase();
    ReceiptDatabase(const ReceiptDatabase &) = delete;
    ReceiptDatabase &operator=(const ReceiptDatabase &) = delete;

    static QString fileName(const QString &Folder, const QString &Serial);

    // The highest document number held (0 when empty).
    quint32 lastNumber() const;
    // Adds or replaces documents in one transaction; false when nothing could be written.
    bool add(const std::vector<DBDocument> &Documents);
    std::optional<DBDocument> find(quint32 Number) const;
    // The documents of a shift, in number order.
    std::vector<DBDocument> session(int Session) const;

private:
    explicit ReceiptDatabase(sqlite3 *Db) : FDb(Db) {}
    sqlite3 *FDb;
};

// The folder of the database: Path when given, else the driver's setting, else the per-user
// data folder's "receipts".
QString receiptDatabaseFolder(const QString &Path);
// The driver's setting "receipt database folder" (empty: the default).
QString receiptDatabaseSetting();
void setReceiptDatabaseSetting(const QString &Folder);

} // namespace zelmar
