// The tables file reader on any bytes: it reads a file or names a problem (with a line inside
// the file), never reads out of range; a file it reads writes out and reads back to the same
// cells; the check against a register's tables agrees with the cells' own values.
#include "driver/protocol/TablesFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QByteArray>

using namespace zelmar::tables;

namespace {

bool sameCells(const std::vector<Cell> &a, const std::vector<Cell> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].table != b[i].table || a[i].row != b[i].row || a[i].field != b[i].field || a[i].isString != b[i].isString
            || a[i].text != b[i].text || a[i].number != b[i].number || a[i].name != b[i].name)
            return false;
    return true;
}

// A register of two tables: table 1 with 3 rows of an integer 0..255 and a text of 8 bytes.
std::optional<FieldShape> shapeOf(int table, int field, Problem *problem)
{
    if (table < 1 || table > 2) {
        *problem = Problem::NoSuchTable;
        return std::nullopt;
    }
    if (field == 1)
        return FieldShape{3, false, 1, 0, 255};
    if (field == 2)
        return FieldShape{3, true, 8, 0, 0};
    *problem = Problem::NoSuchField;
    return std::nullopt;
}

int lineCount(const QByteArray &data) { return int(data.count('\n')) + 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
    Header header;
    std::vector<Cell> cells;
    Error error;
    if (!parseFile(data, &header, &cells, &error)) {
        FUZZ_CHECK(error.problem != Problem::None);
        FUZZ_CHECK(error.line >= 0 && error.line <= lineCount(data) + 1);
    } else {
        FUZZ_CHECK(error.problem == Problem::None);
        for (const Cell &c : cells)
            FUZZ_CHECK(c.table >= 1 && c.row >= 1 && c.field >= 1 && c.line >= 3 && c.line <= lineCount(data));
        Header again;
        std::vector<Cell> back;
        FUZZ_CHECK(parseFile(writeFile(header, cells), &again, &back, &error));
        FUZZ_CHECK(sameCells(cells, back) && again.model == header.model && again.modelName == header.modelName);
        std::vector<Cell> decoded;
        FUZZ_CHECK(decodeCells(encodeCells(cells), &decoded, &error));
        FUZZ_CHECK(decoded.size() == cells.size());
        const bool good = checkCells(cells, &shapeOf, &error);
        for (const Cell &c : cells) {
            if (!good && c.line == error.line)
                break;
            FUZZ_CHECK(c.table <= 2 && c.row <= 3 && c.field <= 2 && c.isString == (c.field == 2));
            if (!c.isString)
                FUZZ_CHECK(c.number >= 0 && c.number <= 255);
        }
    }
    std::vector<Cell> records;
    if (decodeCells(data, &records, &error))
        for (const Cell &c : records)
            FUZZ_CHECK(c.line >= 1 && c.line <= lineCount(data));
    return 0;
}
