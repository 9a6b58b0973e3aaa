#pragma once
// Many rows written by one statement: "INSERT INTO t(...) VALUES (row), (row), ... [tail]".
// A statement costs more than a row, so a command that writes a run of rows of one table
// (lines of paper, register sums) writes them in as few statements as it can. The text for
// each count of rows is made once and kept, as the store keeps prepared statements by their
// text's address.

#include <QByteArray>
#include <functional>
#include <vector>

namespace emu {
class Statement;
class Store;

class MultiRowInsert {
public:
    // `head` up to VALUES ("INSERT INTO t(a, b)"), `row` one row with a "?" for each value it
    // takes ("(?, ?)"), `tail` what follows the rows (an ON CONFLICT clause) or empty.
    MultiRowInsert(const char *head, const char *row, const char *tail, int maxRowsPerStatement = 32);

    // Writes `rowCount` rows; bindRow(statement, row, first) binds the values of that row from
    // 1-based index `first` on. False when a statement failed (the store notes the failure).
    bool run(Store &store, int rowCount, const std::function<void(Statement &, int row, int first)> &bindRow) const;

private:
    std::vector<QByteArray> m_sql; // [n]: the statement for n rows
    int m_valuesPerRow = 0;
};

} // namespace emu
