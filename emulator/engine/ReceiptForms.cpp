/*
 * Builds the paper text of receipts as lists of fixed-width rows, with the width in characters
 * taken from the receipt font's metrics or 48 when none are found. The head and trailer are rows
 * of the receipt text table, centred and with blank rows skipped. receiptHead adds the receipt's
 * title, type, time, cashier and numbers under the head, and receiptLine renders each line as it
 * is registered. receiptEnd renders the receipt discount, charge, rounding, total, payments,
 * change, taxes and VAT when the receipt closes. Names of payments, departments and tax groups
 * come from table cells, with numbered fallback text when a cell is missing or blank.
 */
#include "emulator/engine/ReceiptForms.h"

#include "emulator/engine/Fonts.h"
#include "emulator/engine/Operators.h"
#include "emulator/engine/PrintMask.h"
#include "emulator/engine/Tables.h"

namespace emu::form {

namespace {

constexpr int kReceiptFont = 1;
constexpr int kFallbackWidth = 48;
// Rows of the receipt text table: 11..14 make the receipt's head, 1..10 its trailer.
constexpr int kHeadFirstRow = 11;
constexpr int kHeadLastRow = 14;
constexpr int kTrailerFirstRow = 1;
constexpr int kTrailerLastRow = 10;

// Yields an empty string both when the profile has no such cell and when the cell is blank, so
// each caller's isEmpty fallback covers both cases.
QString cellText(Store &store, const Profile &profile, int table, int row, int field)
{
    if (!cellField(profile, table, row, field))
        return QString();
    return readCell(store, profile, table, row, field).toString().trimmed();
}

// Items get no title; every other kind is named, and receiptLine places the title by kind.
QString lineKindTitle(receipt::LineKind kind)
{
    switch (kind) {
    case receipt::LineKind::Item: return QString();
    case receipt::LineKind::Storno: return QStringLiteral("СТОРНО");
    case receipt::LineKind::Discount: return QStringLiteral("СКИДКА");
    case receipt::LineKind::Charge: return QStringLiteral("НАДБАВКА");
    case receipt::LineKind::StornoDiscount: return QStringLiteral("СТОРНО СКИДКИ");
    case receipt::LineKind::StornoCharge: return QStringLiteral("СТОРНО НАДБАВКИ");
    }
    return QString();
}

// The tax groups or the VAT rate of a line, as printed beside its department; the rate not
// when the print mask keeps a position's VAT off the paper.
QString taxesOf(Store &store, const Profile &profile, const receipt::Line &line)
{
    // A fiscal-storage position shows only its VAT rate; its tax group bits are not looked at.
    if (line.vatRate != 0)
        return printmask::prints(printmask::mask(store, profile), printmask::Lines::ItemVat) ? vat::name(line.vatRate) : QString();
    QStringList names;
    for (int g = 1; g <= receipt::kTaxGroupCount; ++g)
        if (line.taxGroups & (1u << (g - 1)))
            names << taxGroupName(store, profile, g);
    return names.join(QLatin1String(", "));
}

} // namespace

int width(Store &store, const Profile &profile)
{
    const std::optional<FontMetrics> font = fontMetrics(store, profile, kReceiptFont);
    // With no metrics for font 1 the rows are 48 characters wide.
    return font ? charsPerLine(*font) : kFallbackWidth;
}

// Keeps the right text whole and cuts the left one so that at least one space stays between them;
// e.g. width 10, "ИТОГ" and "=5.00": room 4, padding 10-4-5 = 1, giving "ИТОГ =5.00". When the
// right text leaves no room, only its last width characters are returned.
QString spread(const QString &left, const QString &right, int width)
{
    const qsizetype room = width - right.size() - 1;
    if (room <= 0)
        return right.right(width);
    const QString l = left.left(room);
    return l + QString(width - l.size() - right.size(), QLatin1Char(' ')) + right;
}

QString centred(const QString &text, int width)
{
    // Pads on the left only, by half the free room rounded down: 12 characters in 48 get 18
    // spaces. Text at least as wide as the row is cut to width.
    const qsizetype pad = (width - text.size()) / 2;
    return pad > 0 ? QString(pad, QLatin1Char(' ')) + text : text.left(width);
}

QString rule(int width) { return QString(width, QLatin1Char('-')); }

QString sum(Money amount) { return QLatin1Char('=') + money::amountText(amount); }

// Cuts every width characters with no regard to words; empty text or a width of 0 gives no rows at
// all.
QStringList wrap(const QString &text, int width)
{
    QStringList lines;
    for (qsizetype pos = 0; pos < text.size() && width > 0; pos += width)
        lines << text.mid(pos, width);
    return lines;
}

// Two-digit year, no seconds.
QString dateTime(const QDateTime &moment) { return moment.toString(QStringLiteral("dd.MM.yy HH:mm")); }

QString paymentName(Store &store, const Profile &profile, int paymentType)
{
    const QString name = cellText(store, profile, kPaymentNameTable, paymentType, 1);
    return name.isEmpty() ? QStringLiteral("ТИП ОПЛАТЫ %1").arg(paymentType) : name;
}

QString departmentName(Store &store, const Profile &profile, int department)
{
    // Department 0 is named without reading the table.
    if (department == 0)
        return QStringLiteral("БЕЗ ОТДЕЛА");
    const QString name = cellText(store, profile, kDepartmentTable, department, 1);
    return name.isEmpty() ? QStringLiteral("ОТДЕЛ %1").arg(department) : name;
}

QString taxGroupName(Store &store, const Profile &profile, int group)
{
    const QString name = cellText(store, profile, kTaxTable, group, 2);
    return name.isEmpty() ? QStringLiteral("НАЛОГ %1").arg(group) : name;
}

// The raw value of field 1 of the tax table; 0 when the profile has no such field.
int taxGroupRate(Store &store, const Profile &profile, int group)
{
    if (!cellField(profile, kTaxTable, group, 1))
        return 0;
    return int(readCell(store, profile, kTaxTable, group, 1).toLongLong());
}

namespace {
QStringList textRows(Store &store, const Profile &profile, int firstRow, int lastRow, int width)
{
    QStringList lines;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QString text = cellText(store, profile, kReceiptTextTable, row, 1);
        // Blank rows are dropped rather than printed as empty lines.
        if (!text.isEmpty())
            lines << centred(text, width);
    }
    return lines;
}
} // namespace

QStringList head(Store &store, const Profile &profile, int width)
{
    return textRows(store, profile, kHeadFirstRow, kHeadLastRow, width);
}

QStringList trailer(Store &store, const Profile &profile, int width)
{
    return textRows(store, profile, kTrailerFirstRow, kTrailerLastRow, width);
}

QStringList receiptHead(Store &store, const Profile &profile, receipt::Type type, int operatorNumber, int session,
                        int receiptNumber, const QDateTime &moment, int width)
{
    QStringList lines = head(store, profile, width);
    lines << centred(QStringLiteral("КАССОВЫЙ ЧЕК"), width)
          << spread(receipt::typeTitle(type), dateTime(moment), width)
          << spread(QStringLiteral("КАССИР"), operatorName(store, profile, operatorNumber), width)
          << spread(QStringLiteral("СМЕНА № %1").arg(session), QStringLiteral("ЧЕК № %1").arg(receiptNumber), width)
          << rule(width);
    return lines;
}

QStringList receiptLine(Store &store, const Profile &profile, const receipt::Line &line, int width)
{
    using receipt::LineKind;
    QStringList lines;
    const QString title = lineKindTitle(line.kind);
    // Stornos of items print like items; only the storno gets its title on a line of its own,
    // since an item's title is empty.
    const bool isItem = line.kind == LineKind::Item || line.kind == LineKind::Storno;
    if (!title.isEmpty() && isItem)
        lines << title;
    lines << wrap(line.name, width);
    if (line.exciseCode >= 0)
        lines << spread(QStringLiteral("АКЦИЗ"), QString::number(line.exciseCode), width);
    // The barcode is printed only together with an excise code.
    if (!line.barcode.isEmpty() && line.exciseCode >= 0)
        lines << spread(QStringLiteral("ШК"), line.barcode, width);
    if (isItem) {
        // A fraction of a package shows as the fraction, not as the one unit it counts as.
        const QString quantity = line.denominator > 0 ? QStringLiteral("%1/%2").arg(line.numerator).arg(line.denominator)
                                                      : money::quantityText(line.quantity);
        lines << spread(QStringLiteral("  %1 X %2").arg(quantity, money::amountText(line.price)),
                        sum(line.amount), width);
        // Department and ware code on the left, the line's taxes on the right.
        QString where = QStringLiteral("  ") + departmentName(store, profile, line.department);
        if (line.wareCode >= 0)
            where += QStringLiteral(", КОД %1").arg(line.wareCode);
        lines << spread(where, taxesOf(store, profile, line), width);
    } else {
        // Discounts, charges and their stornos: title and amount share one row, and the taxes get
        // a row only when there are any.
        lines << spread(title, sum(line.amount), width);
        const QString taxes = taxesOf(store, profile, line);
        if (!taxes.isEmpty())
            lines << spread(QString(), taxes, width);
    }
    return lines;
}

QStringList subtotalLines(Money subtotal, int width) { return {spread(QStringLiteral("ПОДЫТОГ"), sum(subtotal), width)}; }

QStringList receiptEnd(Store &store, const Profile &profile, const receipt::Closed &r, const QString &text, int width)
{
    QStringList lines;
    lines << rule(width);
    lines << wrap(text, width);
    // The receipt's own discount, charge and rounding come before the total, as they are already
    // in it; payments follow by type 1..16, skipping zeros.
    if (r.receiptDiscount != 0)
        lines << spread(QStringLiteral("СКИДКА НА ЧЕК"), sum(r.receiptDiscount), width);
    if (r.receiptCharge != 0)
        lines << spread(QStringLiteral("НАДБАВКА НА ЧЕК"), sum(r.receiptCharge), width);
    if (r.rounding != 0)
        lines << spread(QStringLiteral("ОКРУГЛЕНИЕ"), sum(r.rounding), width);
    lines << spread(QStringLiteral("ИТОГ"), sum(r.total), width);
    for (int p = 1; p <= receipt::kPaymentTypeCount; ++p)
        if (r.payments[size_t(p - 1)] != 0)
            lines << spread(paymentName(store, profile, p), sum(r.payments[size_t(p - 1)]), width);
    if (r.change != 0)
        lines << spread(QStringLiteral("СДАЧА"), sum(r.change), width);
    // A group is shown whenever it has turnover, with its tax even when that tax is 0.
    for (int g = 1; g <= receipt::kTaxGroupCount; ++g)
        if (r.taxTurnover[size_t(g)] != 0)
            lines << spread(taxGroupName(store, profile, g), sum(r.taxes[size_t(g)]), width);
    // Taxed rates show their tax; 0 % and no VAT the turnover they cover; none when the print
    // mask keeps the receipt's VAT off the paper.
    const bool vatPrinted = printmask::prints(printmask::mask(store, profile), printmask::Lines::ReceiptVat);
    for (int rate = 1; vatPrinted && rate <= receipt::kVatRateCount; ++rate) {
        const Money turnover = r.totals.vatTurnover[size_t(rate)];
        if (turnover == 0)
            continue;
        lines << spread(QStringLiteral("СУММА ") + vat::name(rate), sum(vat::isTaxed(rate) ? r.vat[size_t(rate)] : turnover), width);
    }
    return lines;
}

} // namespace emu::form
