#pragma once
// The register's shift reports, printed from its shift totals (ShiftTotals.h): the X report
// (the shift so far), the Z report (the same totals, then the shift closes and its totals are
// cleared), reports by department, tax, cashier, hour and ware, and the operation registers.
// A Z report can also go into the register's buffer and be printed from it later.

#include <QStringList>

namespace emu {
class Store;
struct Profile;

namespace reports {

enum class Kind { X, Z, Departments, Taxes, Cashiers, Hours, Wares, OperationRegisters };

// The title printed over a report.
QString title(Kind kind);
// The body of a report for the register's present state, `width` characters per line.
QStringList body(Store &store, const Profile &profile, Kind kind, int width);

// Prints a report that changes nothing (every kind but Z). Returns 0 or a result code.
int print(Store &store, const Profile &profile, Kind kind, int operatorNumber);

// The Z report: prints the shift's totals (or keeps them in the buffer), archives the shift's
// closing document and clears the shift. Returns 0 or a result code.
int closeShift(Store &store, const Profile &profile, int operatorNumber, bool toBuffer);
// Prints the Z reports kept in the buffer, oldest first, and empties it.
int printBuffered(Store &store, const Profile &profile);
// Z reports waiting in the buffer.
int bufferedCount(Store &store);

// Tables of the reports (CREATE TABLE IF NOT EXISTS).
void ensureSchema(Store &store);

} // namespace reports
} // namespace emu
