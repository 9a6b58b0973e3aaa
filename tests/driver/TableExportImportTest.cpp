// ExportTables and ImportTables on the virtual register: the round trip, the import that
// changes nothing unless the whole file is good, and the export that never leaves half a file.
#include "driver/core/ResultCodes.h"
#include "driver/protocol/TablesFile.h"
#include "driver/protocol/Wire.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/VirtualRegister.h"

#include <QFile>
#include <map>
#include <tuple>

using namespace zelmar;

namespace {

using CellKey = std::tuple<int, int, int>;
using Cells = std::map<CellKey, QVariant>;

// The cells where two snapshots differ, "table.row.field: a != b"; empty when they agree.
std::string differences(const Cells &a, const Cells &b)
{
    // Only the keys of a are walked; a cell that b lacks is shown with "(none)" as its other
    // value, and QVariant inequality decides any other difference.
    std::string out;
    for (const auto &[key, value] : a) {
        const auto it = b.find(key);
        const QString other = it == b.end() ? QStringLiteral("(none)") : it->second.toString();
        if (it == b.end() || it->second != value)
            out += QStringLiteral("%1.%2.%3: %4 != %5\n")
                       .arg(std::get<0>(key)).arg(std::get<1>(key)).arg(std::get<2>(key)).arg(value.toString(), other)
                       .toStdString();
    }
    // Keys found only in b are never named. Either they make the sizes differ, or a also has a key
    // that b lacks, which the loop has already reported. So any disagreement leaves the result
    // non-empty.
    if (a.size() != b.size())
        out += "sizes differ\n";
    return out;
}

// The file with the record of one cell ("table,row,field,") replaced by Record; *Line gets the
// record's line.
QByteArray withRecord(const QByteArray &file, const QByteArray &cell, const QByteArray &record, int *line = nullptr)
{
    // Only the first line that starts with the whole prefix is replaced. The trailing comma keeps
    // "1,1,1," from matching a record of "1,1,12,".
    QList<QByteArray> lines = file.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(cell)) {
            lines[i] = record;
            if (line)
                *line = int(i) + 1;
            return lines.join('\n');
        }
    // ADD_FAILURE marks the test failed but lets it go on, and the caller gets the file unchanged.
    ADD_FAILURE() << "no record of " << cell.toStdString();
    return file;
}

// Snapshots read the emulator's store directly, so they show what the register holds rather than
// what the driver reports.
class TableFiles : public VirtualRegisterTest {
protected:
    // Every cell of the register, as it holds it.
    static Cells allCells(emu::Engine &e)
    {
        Cells cells;
        // All reads run in one transaction, with rows counted from 1. If the transaction fails,
        // the test fails and the map keeps whatever was read.
        EXPECT_TRUE(e.transact([&](emu::Store &s) {
            for (const emu::TableDef &t : e.profile().tables)
                for (int r = 1; r <= t.rows; ++r)
                    for (const emu::FieldDef &f : t.fields)
                        cells[{t.number, r, f.number}] = emu::readCell(s, e.profile(), t.number, r, f.number);
        }));
        return cells;
    }

    // Leaves the driver's table, row and field numbers pointing at the cell just written, and
    // returns WriteTable's result code, 0 on success.
    int writeCell(TZelmar &d, int table, int row, int field, const QString &value)
    {
        d.SetTableNumber(table);
        d.SetRowNumber(row);
        d.SetFieldNumber(field);
        d.SetValueOfFieldString(value);
        return d.WriteTable();
    }

    QString path(const char *name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }
    static void put(const QString &file, const QByteArray &data)
    {
        QFile f(file);
        // The ASSERT macros in this void helper end only the helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(data), data.size());
    }

    // Counts the engine's logged calls by method name; clearing the log first limits the count to
    // the step being checked.
    int countOf(const QString &method) const
    {
        int n = 0;
        for (const emu::CallRecord &r : engine->callLog())
            n += r.method == method ? 1 : 0;
        return n;
    }
};

TEST_F(TableFiles, TablesComeBackExactlyAfterChangesAndOntoAnotherRegister)
{
    // Values that test the file: text with quotes, commas, blanks at its ends; a negative
    // 32-bit integer; the largest value of a field.
    ASSERT_EQ(writeCell(*driver, 4, 1, 1, QStringLiteral("  ООО \"Ромашка\", кафе  ")), 0);
    ASSERT_EQ(writeCell(*driver, 13, 1, 22, QStringLiteral("-2147483648")), 0);
    // 99 is the top of the 1..99 range that the table dialog shows for this field.
    ASSERT_EQ(writeCell(*driver, 1, 1, 1, QStringLiteral("99")), 0);
    const Cells before = allCells(*engine);
    driver->SetFileName(path("tables.csv"));
    ASSERT_EQ(driver->ExportTables(), 0) << driver->ResultCodeDescription().toStdString();
    // The file opens with the header fields that parseFile checks: the format tag, version 1 and
    // model 14.
    EXPECT_TRUE(contents(path("tables.csv")).startsWith("tarvel-tables,1,14,"));

    // Change cells of every kind, then load the file back.
    ASSERT_EQ(writeCell(*driver, 4, 1, 1, QStringLiteral("другой текст")), 0);
    ASSERT_EQ(writeCell(*driver, 13, 1, 22, QStringLiteral("5")), 0);
    ASSERT_EQ(writeCell(*driver, 1, 1, 1, QStringLiteral("1")), 0);
    // Without this check, the equality after the import would prove nothing.
    ASSERT_NE(differences(allCells(*engine), before), "");
    engine->clearCallLog();
    ASSERT_EQ(driver->ImportTables(), 0) << driver->ResultCodeDescription().toStdString();
    EXPECT_EQ(differences(allCells(*engine), before), "");
    // The whole file goes to the register as one WriteTablesData command, and never cell by cell
    // through WriteTable.
    EXPECT_EQ(countOf(QStringLiteral("WriteTablesData")), 1) << "one command writes them all";
    EXPECT_EQ(countOf(QStringLiteral("WriteTable")), 0);

    // Both walks leave the caller's cell address as it was.
    driver->SetTableNumber(7);
    driver->SetRowNumber(2);
    driver->SetFieldNumber(3);
    // The address 7, 2, 3 is set once and must still read 7, 2, 3 after each of the two calls.
    for (auto method : {&TZelmar::ExportTables, &TZelmar::ImportTables}) {
        ASSERT_EQ(((*driver).*method)(), 0);
        EXPECT_EQ(std::make_tuple(driver->TableNumber(), driver->RowNumber(), driver->FieldNumber()), std::make_tuple(7, 2, 3));
    }

    // Another register of the model takes the settings but keeps its own identity cells.
    QTemporaryDir otherDir;
    const QString otherFile = otherDir.path() + QStringLiteral("/other.sqlite");
    auto other = emu::Engine::shared(otherFile);
    // Taken before the import, so its identity cells can be expected to survive it.
    const Cells otherBefore = allCells(*other);
    // The file's records for fields 1 and 4 of table 18, row 1 are rewritten with other values.
    put(path("foreign.csv"), withRecord(withRecord(contents(path("tables.csv")), "18,1,1,", "18,1,1,string,\"0000000000099999\""),
                                        "18,1,4,", "18,1,4,string,\"9999078900099999\""));
    TZelmar d;
    d.SetConnectionType(kConnectionBuiltIn);
    d.SetEmulatorStateFile(otherFile);
    d.SetFileName(path("foreign.csv"));
    ASSERT_EQ(d.ImportTables(), 0) << d.ResultCodeDescription().toStdString();
    // Expect every cell as exported from the first register, except 18.1.1 and 18.1.4, which must
    // keep the other register's values.
    Cells expected = before;
    for (int identityField : {1, 4})
        expected[{18, 1, identityField}] = otherBefore.at({18, 1, identityField});
    EXPECT_EQ(differences(allCells(*other), expected), "");
}

TEST_F(TableFiles, AFileWithOneBadLineChangesNothing)
{
    driver->SetFileName(path("tables.csv"));
    ASSERT_EQ(driver->ExportTables(), 0);
    // Good changes early in the file; the bad record comes after them.
    const QByteArray good = withRecord(contents(path("tables.csv")), "1,1,1,", "1,1,1,int,5");
    const Cells before = allCells(*engine);

    struct Case {
        const char *what;
        QByteArray data;
        const char *detail;
    };
    // Filled in by the first case's withRecord while the array is built, and read after the loop.
    int badLine = 0;
    // Table 1 field 2 holds only 0..1, so 7 is out of range. Row 31 and field 4 go past table 2's
    // 30 rows and 2 fields. A second 1,1,1 record repeats a cell, model 15 is not this register's,
    // and the last record never closes its quote.
    const Case cases[] = {
        {"value out of the field's range", withRecord(good, "1,1,2,", "1,1,2,int,7", &badLine), "значение вне диапазона"},
        {"no such table", good + "99,1,1,int,7\n", "нет такой таблицы"},
        {"no such row", good + "2,31,1,int,7\n", "нет такого ряда"},
        {"no such field", good + "2,1,4,int,7\n", "нет такого поля"},
        {"text for a number field", withRecord(good, "1,1,3,", "1,1,3,string,x"), "тип поля"},
        {"text too long", withRecord(good, "4,1,1,", "4,1,1,string," + QByteArray(300, 'x')), "длиннее"},
        {"a cell twice", good + "1,1,1,int,1\n", "повторно"},
        {"another model", QByteArray(good).replace("tarvel-tables,1,14,", "tarvel-tables,1,15,"), "строка 1:"},
        {"a broken record", good + "4,1,1,string,\"open\n", "кавычки"},
    };
    // Each case must fail as a tables-file error, name its problem, send no WriteTablesData and
    // leave every cell as it was.
    for (const Case &c : cases) {
        put(path("bad.csv"), c.data);
        driver->SetFileName(path("bad.csv"));
        engine->clearCallLog();
        EXPECT_EQ(driver->ImportTables(), kTablesFileError) << c.what;
        EXPECT_TRUE(driver->ResultCodeDescription().contains(QString::fromUtf8(c.detail)))
            << c.what << ": " << driver->ResultCodeDescription().toStdString();
        EXPECT_EQ(countOf(QStringLiteral("WriteTablesData")), 0) << c.what;
        EXPECT_EQ(differences(allCells(*engine), before), "") << c.what;
    }
    // The line named is the bad one.
    put(path("bad.csv"), cases[0].data);
    driver->SetFileName(path("bad.csv"));
    driver->ImportTables();
    EXPECT_TRUE(driver->ResultCodeDescription().endsWith(QStringLiteral("строка %1: значение вне диапазона поля").arg(badLine)))
        << driver->ResultCodeDescription().toStdString();

    // A file that cannot be read gives kFileReadError rather than kTablesFileError, and it changes
    // nothing either.
    driver->SetFileName(path("missing.csv"));
    EXPECT_EQ(driver->ImportTables(), kFileReadError);
    EXPECT_EQ(differences(allCells(*engine), before), "");
    // The good file goes in.
    put(path("good.csv"), good);
    driver->SetFileName(path("good.csv"));
    EXPECT_EQ(driver->ImportTables(), 0);
}

TEST_F(TableFiles, TheRegisterWritesAllCellsOfACommandOrNone)
{
    const Cells before = allCells(*engine);
    // Cell 1.1.1 set to 5 is valid; cell 1.1.2 set to 7 is not.
    std::vector<tables::Cell> cells(2);
    cells[0] = {1, 1, 1, false, {}, 5};
    cells[1] = {1, 1, 2, false, {}, 7}; // the field holds 0..1
    driver->SetDataBlock(protocol::fromCp1251(tables::encodeCells(cells)));
    // The register refuses the whole command, so even the valid 5 for 1.1.1 is not written.
    EXPECT_EQ(driver->WriteTablesData(), emu::kResultBadParameters);
    EXPECT_EQ(differences(allCells(*engine), before), "");
    driver->SetDataBlock(QStringLiteral("1,1,1,int,\"5"));
    EXPECT_EQ(driver->WriteTablesData(), emu::kResultBadParameters);
    EXPECT_EQ(differences(allCells(*engine), before), "");
}

TEST_F(TableFiles, AFailedExportLeavesTheOldFileAndSaysSo)
{
    put(path("tables.csv"), "the old file");
    driver->SetFileName(path("tables.csv"));
    {
        // The export runs while a 64-byte TFileSizeLimit is in scope. The limit ends at the
        // closing brace, before the file is read back.
        const TFileSizeLimit limit(64);
        EXPECT_EQ(driver->ExportTables(), kFileError);
    }
    // The old bytes are all still there; no truncated new file has taken their place.
    EXPECT_EQ(contents(path("tables.csv")), QByteArray("the old file"));
    EXPECT_TRUE(driver->ResultCodeDescription().startsWith(QStringLiteral("Ошибка записи файла:")))
        << driver->ResultCodeDescription().toStdString();

    driver->SetFileName(QString());
    EXPECT_EQ(driver->ExportTables(), kFileError);
}

} // namespace
