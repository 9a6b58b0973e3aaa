/*
 * Builds and prints the shift's service reports from the shift ledger, and closes the shift. body
 * loads the ledger into a Ledger once and hands it to one formatter per report kind; each
 * formatter returns lines already fitted to the receipt width. closeShift is the Z path: it checks
 * state, renders the shift totals, and either prints them or stores them in zreport_buffer as
 * JSON. It then archives the closing, writes the fiscal-memory record and clears the shift.
 * printBuffered later prints and empties that buffer in insertion order.
 */
#include "emulator/engine/ShiftReports.h"

#include "emulator/engine/Clock.h"
#include "emulator/engine/FiscalMemory.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/PaperTape.h"
#include "emulator/engine/PrintedDocuments.h"
#include "emulator/engine/Receipt.h"
#include "emulator/engine/ReceiptDocument.h"
#include "emulator/engine/ReceiptForms.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/ShiftTotals.h"
#include "emulator/store/Store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <map>

namespace emu::reports {

namespace {

using money::Money;
using receipt::Type;
using totals::Category;

// The shift's ledger by category, then index, then receipt type.
class Ledger {
public:
    // Each entry is filed under its category, index and type; a later entry with the same three
    // keys replaces an earlier one.
    explicit Ledger(Store &store)
    {
        for (const totals::Entry &e : totals::shiftEntries(store))
            m_entries[e.category][e.index][e.type] = e;
    }

    // A missing combination reads as a default Entry, so callers can test count and amount without
    // checking that it exists.
    totals::Entry at(Category category, qint64 index, int type) const
    {
        const auto c = m_entries.find(category);
        if (c == m_entries.end())
            return {};
        const auto i = c->second.find(index);
        if (i == c->second.end())
            return {};
        const auto t = i->second.find(type);
        return t == i->second.end() ? totals::Entry{} : t->second;
    }

    // The indexes booked in a category, ascending.
    std::vector<qint64> indexes(Category category) const
    {
        std::vector<qint64> out;
        const auto c = m_entries.find(category);
        // The list comes out ascending because std::map keeps its keys sorted; a category with no
        // entries gives an empty list.
        if (c != m_entries.end())
            for (const auto &[index, byType] : c->second)
                out.push_back(index);
        return out;
    }

private:
    std::map<Category, std::map<qint64, std::map<int, totals::Entry>>> m_entries;
};

QString counted(const QString &label, qint64 count) { return QStringLiteral("%1 %2").arg(label).arg(count); }

// "  LABEL               n =amount"
QString row(const QString &label, qint64 count, Money amount, int width)
{
    // The label is indented two spaces, and the count with its "=amount" sum goes to the right
    // edge.
    return form::spread(QStringLiteral("  ") + label, QStringLiteral("%1 %2").arg(count).arg(form::sum(amount)), width);
}

QString amountRow(const QString &label, Money amount, int width)
{
    return form::spread(QStringLiteral("  ") + label, form::sum(amount), width);
}

// The lines of each receipt type that has entries under an index of a category.
void typeRows(QStringList &lines, const Ledger &ledger, Category category, qint64 index, int width)
{
    for (Type type : receipt::kTypes) {
        const totals::Entry e = ledger.at(category, index, int(type));
        // Types with neither a count nor an amount are left out.
        if (e.count != 0 || e.amount != 0)
            lines << row(receipt::typeTitle(type), e.count, e.amount, width);
    }
}

QStringList shiftTotals(Store &store, const Profile &profile, const Ledger &ledger, int width)
{
    QStringList lines;
    const fn::Session session = fn::session(store);
    // The header line shows the session number on the left and whether the session is open on the
    // right.
    lines << form::spread(QStringLiteral("СМЕНА № %1").arg(session.number),
                          session.open ? QStringLiteral("ОТКРЫТА") : QStringLiteral("ЗАКРЫТА"), width);
    for (Type type : receipt::kTypes) {
        const int t = int(type);
        const totals::Entry receipts = ledger.at(Category::Receipts, 0, t);
        // Each type always gets its receipt count and sum, even when both are zero; the rows below
        // appear only when they have data.
        lines << receipt::typeTitle(type)
              << form::spread(QStringLiteral("  ЧЕКОВ"), QString::number(receipts.count), width)
              << amountRow(QStringLiteral("СУММА"), receipts.amount, width);
        const struct {
            Category category;
            const char *label;
        } counts[] = {{Category::Storno, "СТОРНО"},      {Category::Discount, "СКИДКИ"},
                      {Category::Charge, "НАДБАВКИ"},    {Category::Rounding, "ОКРУГЛЕНИЯ"},
                      {Category::Cancelled, "АННУЛИРОВАНО"}};
        for (const auto &c : counts) {
            const totals::Entry e = ledger.at(c.category, 0, t);
            // These categories show only for a non-zero count, so an entry with an amount but no
            // count stays hidden.
            if (e.count != 0)
                lines << row(QString::fromUtf8(c.label), e.count, e.amount, width);
        }
        for (qint64 p : ledger.indexes(Category::Payment)) {
            const totals::Entry e = ledger.at(Category::Payment, p, t);
            // Payments are filtered by amount instead, and named from the payment-name table.
            if (e.amount != 0)
                lines << amountRow(form::paymentName(store, profile, int(p)), e.amount, width);
        }
        for (qint64 g : ledger.indexes(Category::Tax)) {
            const totals::Entry e = ledger.at(Category::Tax, g, t);
            if (e.count != 0)
                lines << amountRow(form::taxGroupName(store, profile, int(g)), e.amount, width);
        }
        // VAT rows are keyed by rate and named by vat::name.
        for (qint64 rate : ledger.indexes(Category::Vat)) {
            const totals::Entry e = ledger.at(Category::Vat, rate, t);
            if (e.count != 0)
                lines << amountRow(vat::name(int(rate)), e.amount, width);
        }
    }
    // Cash in and cash out are booked under index 0 and type 0, not per receipt type.
    const totals::Entry in = ledger.at(Category::CashIn, 0, 0);
    const totals::Entry out = ledger.at(Category::CashOut, 0, 0);
    lines << form::rule(width) << form::spread(counted(QStringLiteral("ВНЕСЕНИЙ"), in.count), form::sum(in.amount), width)
          << form::spread(counted(QStringLiteral("ВЫПЛАТ"), out.count), form::sum(out.amount), width)
          << form::spread(QStringLiteral("НАЛИЧНОСТЬ В КАССЕ"), form::sum(totals::cashInDrawer(store)), width)
          << form::rule(width) << QStringLiteral("НЕОБНУЛЯЕМЫЕ СУММЫ");
    for (Type type : receipt::kTypes)
        lines << amountRow(receipt::typeTitle(type), registerValue(store, RegisterKind::Cash, 225 + int(type)), width);
    return lines;
}

QStringList byIndex(const Ledger &ledger, Category category, const std::function<QString(qint64)> &name, int width)
{
    QStringList lines;
    // Column totals per type across every index, summed as the rows are emitted.
    std::array<totals::Entry, receipt::kTypeCount> sum{};
    for (qint64 index : ledger.indexes(category)) {
        lines << name(index);
        typeRows(lines, ledger, category, index, width);
        for (int t = 0; t < receipt::kTypeCount; ++t) {
            const totals::Entry e = ledger.at(category, index, t);
            sum[size_t(t)].count += e.count;
            sum[size_t(t)].amount += e.amount;
        }
    }
    // lines stays empty only when the category has no index at all; then a single no-data line
    // replaces the section, with no total.
    if (lines.isEmpty())
        return {QStringLiteral("НЕТ ДАННЫХ")};
    lines << form::rule(width) << QStringLiteral("ИТОГО");
    for (Type type : receipt::kTypes)
        if (sum[size_t(type)].count != 0 || sum[size_t(type)].amount != 0)
            lines << row(receipt::typeTitle(type), sum[size_t(type)].count, sum[size_t(type)].amount, width);
    return lines;
}

QStringList taxes(Store &store, const Profile &profile, const Ledger &ledger, int width)
{
    QStringList lines;
    const auto section = [&](Category turnover, Category tax, const std::function<QString(qint64)> &name) {
        // Indexes come from the tax category, so turnover booked under an index with no tax entry
        // is not listed.
        for (qint64 index : ledger.indexes(tax)) {
            lines << name(index);
            for (Type type : receipt::kTypes) {
                const totals::Entry t = ledger.at(turnover, index, int(type));
                const totals::Entry x = ledger.at(tax, index, int(type));
                // A type is shown when either its turnover or its tax has a count; the other
                // amount then prints as its default.
                if (t.count == 0 && x.count == 0)
                    continue;
                lines << QStringLiteral("  ") + receipt::typeTitle(type)
                      << amountRow(QStringLiteral("  ОБОРОТ"), t.amount, width) << amountRow(QStringLiteral("  НАЛОГ"), x.amount, width);
            }
        }
    };
    section(Category::TaxTurnover, Category::Tax, [&](qint64 g) { return form::taxGroupName(store, profile, int(g)); });
    section(Category::VatTurnover, Category::Vat, [](qint64 rate) { return vat::name(int(rate)); });
    return lines.isEmpty() ? QStringList{QStringLiteral("НЕТ ДАННЫХ")} : lines;
}

QStringList wares(const Ledger &ledger, int width)
{
    QStringList lines;
    for (qint64 code : ledger.indexes(Category::Ware)) {
        lines << QStringLiteral("ТОВАР КОД %1").arg(code);
        for (Type type : receipt::kTypes) {
            const totals::Entry e = ledger.at(Category::Ware, code, int(type));
            if (e.count != 0 || e.amount != 0)
                lines << form::spread(QStringLiteral("  %1 %2").arg(receipt::typeTitle(type), money::quantityText(e.quantity)),
                                      form::sum(e.amount), width);
        }
    }
    return lines.isEmpty() ? QStringList{QStringLiteral("НЕТ ДАННЫХ")} : lines;
}

QStringList operationRegisters(Store &store, int width)
{
    QStringList lines;
    for (int n = 0; n < kRegisterCount; ++n) {
        const qint64 value = registerValue(store, RegisterKind::Operation, n);
        if (value != 0)
            lines << form::spread(QStringLiteral("%1 %2").arg(n, 3, 10, QLatin1Char('0')).arg(registerName(RegisterKind::Operation, n)),
                                  QString::number(value), width);
    }
    // Zero registers are skipped; when all are zero, a single line says so.
    return lines.isEmpty() ? QStringList{QStringLiteral("ВСЕ РЕГИСТРЫ РАВНЫ НУЛЮ")} : lines;
}

// An open receipt, or any document open in the fiscal storage, blocks the non-Z reports.
bool receiptOrDocumentOpen(Store &store) { return receipt::isOpen(store) || fn::openDocument(store) != fn::kOpenNone; }

} // namespace

void ensureSchema(Store &store)
{
    // AUTOINCREMENT gives each buffered report a growing seq, which printBuffered uses to print
    // them in the order they were stored.
    store.execute("CREATE TABLE IF NOT EXISTS zreport_buffer(seq INTEGER PRIMARY KEY AUTOINCREMENT, lines TEXT NOT NULL)");
}

QString title(Kind kind)
{
    switch (kind) {
    case Kind::X: return QStringLiteral("ОТЧЕТ БЕЗ ГАШЕНИЯ");
    case Kind::Z: return QStringLiteral("ОТЧЕТ С ГАШЕНИЕМ");
    case Kind::Departments: return QStringLiteral("ОТЧЕТ ПО ОТДЕЛАМ");
    case Kind::Taxes: return QStringLiteral("ОТЧЕТ ПО НАЛОГАМ");
    case Kind::Cashiers: return QStringLiteral("ОТЧЕТ ПО КАССИРАМ");
    case Kind::Hours: return QStringLiteral("ПОЧАСОВОЙ ОТЧЕТ");
    case Kind::Wares: return QStringLiteral("ОТЧЕТ ПО ТОВАРАМ");
    case Kind::OperationRegisters: return QStringLiteral("ОПЕРАЦИОННЫЕ РЕГИСТРЫ");
    }
    return QString();
}

QStringList body(Store &store, const Profile &profile, Kind kind, int width)
{
    const Ledger ledger(store);
    switch (kind) {
    case Kind::X:
    // X and Z share the same body; they differ only in how print and closeShift use it.
    case Kind::Z: return shiftTotals(store, profile, ledger, width);
    case Kind::Departments:
        return byIndex(ledger, Category::Department, [&](qint64 d) { return form::departmentName(store, profile, int(d)); }, width);
    case Kind::Taxes: return taxes(store, profile, ledger, width);
    case Kind::Cashiers:
        return byIndex(ledger, Category::Cashier, [&](qint64 op) { return operatorName(store, profile, int(op)); }, width);
    case Kind::Hours:
        // Hour h is labelled as the span up to the next hour, wrapping from 23 to 00: "23:00 -
        // 00:00".
        return byIndex(ledger, Category::Hour,
                       [](qint64 h) { return QStringLiteral("%1:00 - %2:00").arg(h, 2, 10, QLatin1Char('0')).arg((h + 1) % 24, 2, 10, QLatin1Char('0')); },
                       width);
    case Kind::Wares: return wares(ledger, width);
    case Kind::OperationRegisters: return operationRegisters(store, width);
    }
    return {};
}

int print(Store &store, const Profile &profile, Kind kind, int operatorNumber)
{
    // Z skips the open-document check below because closeShift does its own, which also lets a
    // closing already begun in the fiscal storage complete.
    if (kind == Kind::Z)
        return closeShift(store, profile, operatorNumber, false);
    if (receiptOrDocumentOpen(store))
        return receipt::kResultReceiptOpen;
    printed::printServiceDocument(store, profile, title(kind), operatorNumber, body(store, profile, kind, form::width(store, profile)));
    return 0;
}

// The shift's record in the fiscal memory: its number, date and totals by receipt type.
static void recordInFiscalMemory(Store &store, int number)
{
    using receipt::Type;
    // Each type's receipt total is read from the shift totals, before clearShift runs.
    const auto total = [&](Type type) { return totals::entry(store, totals::Category::Receipts, int(type), 0).amount; };
    fm::recordShift(store, {number, registerNow(store).date(), total(Type::Sale), total(Type::Buy), total(Type::ReturnSale),
                            total(Type::ReturnBuy)});
}

int closeShift(Store &store, const Profile &profile, int operatorNumber, bool toBuffer)
{
    // A closing begun in the fiscal storage is completed here; any other open document refuses.
    if (receipt::isOpen(store))
        return receipt::kResultReceiptOpen;
    const int open = fn::openDocument(store);
    if (open != fn::kOpenNone && open != fn::kOpenShiftClosing)
        return fn::kResultOtherState;
    if (!fn::session(store).open)
        return fn::kResultOtherState;
    const int width = form::width(store, profile);
    // The report is rendered before anything is cleared, because its lines come from the shift's
    // current totals.
    const QStringList lines = body(store, profile, Kind::Z, width);
    if (toBuffer) {
        QJsonArray stored;
        for (const QString &line : lines)
            stored.append(line);
        store.statement("INSERT INTO zreport_buffer(lines) VALUES(?)")
            .bind(1, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)))
            .exec();
        // A buffered report prints nothing now, so the document number is advanced here instead.
        totals::nextDocumentNumber(store);
    } else {
        printed::printServiceDocument(store, profile, title(Kind::Z), operatorNumber, lines);
    }
    totals::countShiftReport(store);
    // The number is read before archiveShiftClosing runs, and the fiscal-memory record below
    // carries it.
    const int closing = fn::session(store).number;
    // A non-zero code from archiving is returned as is; the fiscal-memory record and the clearing
    // of the shift totals then do not happen.
    if (int rc = receipt::archiveShiftClosing(store, profile, operatorNumber, nullptr))
        return rc;
    recordInFiscalMemory(store, closing);
    // Clearing comes last because both the report body and the fiscal-memory record read the
    // shift's totals.
    totals::clearShift(store);
    return 0;
}

int printBuffered(Store &store, const Profile &profile)
{
    if (receiptOrDocumentOpen(store))
        return receipt::kResultReceiptOpen;
    // Every stored report is read before any is printed; each row holds a JSON array of line
    // strings.
    std::vector<QStringList> buffered;
    Statement &s = store.statement("SELECT lines FROM zreport_buffer ORDER BY seq");
    while (s.step()) {
        QStringList lines;
        for (const QJsonValue &v : QJsonDocument::fromJson(s.column(0).toString().toUtf8()).array())
            lines << v.toString();
        buffered.push_back(lines);
    }
    if (buffered.empty())
        return receipt::kResultNothingToRepeat;
    for (const QStringList &lines : buffered)
        printed::printServiceDocument(store, profile, title(Kind::Z), 0, lines);
    // The buffer is emptied only after every stored report has been printed.
    store.execute("DELETE FROM zreport_buffer");
    return 0;
}

int bufferedCount(Store &store)
{
    Statement &s = store.statement("SELECT COUNT(*) FROM zreport_buffer");
    // Returns 0 when the count query yields no row.
    return s.step() ? s.column(0).toInt() : 0;
}

} // namespace emu::reports
