#pragma once
// How receipts and shift reports look on the paper: the line width of the receipt font, the
// names the settings tables give (operators, tax groups, payment types, departments, the
// receipt head), and the printed lines of a receipt's head, lines and totals.

#include "emulator/engine/Receipt.h"

#include <QStringList>

namespace emu {
class Store;
struct Profile;

namespace form {

using money::Money;

// Settings tables the forms read.
constexpr int kReceiptTextTable = 4; // rows of text; the trailer is rows 1..10, the receipt head rows 11..14
constexpr int kPaymentNameTable = 5; // row = payment type
constexpr int kTaxTable = 6;         // row = tax group; field 1 rate (hundredths of %), field 2 name
constexpr int kDepartmentTable = 7;  // row = department

// Characters on a line of the receipt font.
int width(Store &store, const Profile &profile);

// left, then right set to the right edge; when both do not fit, left is cut.
QString spread(const QString &left, const QString &right, int width);
QString centred(const QString &text, int width);
QString rule(int width);
// "=123.45"
QString sum(Money amount);
// The text in lines of at most width characters (an empty text gives no line).
QStringList wrap(const QString &text, int width);
QString dateTime(const QDateTime &moment);

QString paymentName(Store &store, const Profile &profile, int paymentType);
QString departmentName(Store &store, const Profile &profile, int department);
QString taxGroupName(Store &store, const Profile &profile, int group);
int taxGroupRate(Store &store, const Profile &profile, int group); // hundredths of a percent
// The non-empty rows of the receipt head, centred.
QStringList head(Store &store, const Profile &profile, int width);
// The non-empty rows of the advertising text that ends a document (rows 1..10), centred.
QStringList trailer(Store &store, const Profile &profile, int width);

// The head of a receipt: the register's head, the type, operator, shift and receipt number.
QStringList receiptHead(Store &store, const Profile &profile, receipt::Type type, int operatorNumber, int session,
                        int receiptNumber, const QDateTime &moment, int width);
// One registered line of a receipt.
QStringList receiptLine(Store &store, const Profile &profile, const receipt::Line &line, int width);
// The subtotal line.
QStringList subtotalLines(Money subtotal, int width);
// The end of a receipt: the receipt's discount and charge, the total, payments, change, taxes.
QStringList receiptEnd(Store &store, const Profile &profile, const receipt::Closed &closed, const QString &text, int width);

} // namespace form
} // namespace emu
