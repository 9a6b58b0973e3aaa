/*
 * Prepares the INSERT text with n row groups for each n from 1 to the maximum, then runs a batch
 * as full statements followed by one shorter statement.
 */
#include "emulator/engine/MultiRowInsert.h"

#include "emulator/store/Store.h"

#include <algorithm>

namespace emu {

MultiRowInsert::MultiRowInsert(const char *head, const char *row, const char *tail, int maxRowsPerStatement)
    : m_sql(size_t(std::max(1, maxRowsPerStatement)) + 1), m_valuesPerRow(int(QByteArray(row).count('?')))
{
    for (size_t n = 1; n < m_sql.size(); ++n) {
        QByteArray &sql = m_sql[n];
        sql = QByteArray(head) + " VALUES ";
        for (size_t i = 0; i < n; ++i)
            sql += (i > 0 ? ", " : "") + QByteArray(row);
        if (tail && *tail)
            sql += ' ' + QByteArray(tail);
    }
}

bool MultiRowInsert::run(Store &store, int rowCount,
                         const std::function<void(Statement &, int row, int first)> &bindRow) const
{
    const int perStatement = int(m_sql.size()) - 1;
    bool ok = true;
    for (int first = 0; first < rowCount; first += perStatement) {
        // With 32 rows per statement and 70 rows, the counts are 32, 32 and 6, using m_sql[32]
        // twice and m_sql[6]; 0 rows run nothing and return true.
        const int count = std::min(perStatement, rowCount - first);
        Statement &s = store.statement(m_sql[size_t(count)].constData());
        for (int i = 0; i < count; ++i)
            bindRow(s, first + i, i * m_valuesPerRow + 1);
        // Later statements still run after a failure; ok only records it.
        ok = s.exec() && ok;
    }
    return ok;
}

} // namespace emu
