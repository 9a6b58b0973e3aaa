// The tables file: what it reads, what it refuses (and on which line), and the trip
// cells -> file -> cells.
#include "driver/protocol/TablesFile.h"

#include <gtest/gtest.h>

using namespace zelmar::tables;

namespace {

const char kHead[] = "tarvel-tables,1,14,ТАРВЕЛ-Ф\ntable,row,field,type,value,name\n";

QByteArray withHead(const char *records) { return QByteArray(kHead) + records; }

TEST(TablesFile, CellsSurviveTheTripThroughTheFile)
{
    // Cells that test the quoting: quotes, commas and edge blanks in text and name, line breaks
    // inside text, the smallest 32-bit integer and an empty string.
    std::vector<Cell> cells(5);
    cells[0] = {1, 1, 1, false, {}, 7, QStringLiteral("Тип и режим кассы / Номер в зале")};
    cells[1] = {4, 2, 1, true, QStringLiteral("  ООО \"Ромашка\", кафе  "), 0, QStringLiteral("a, \"b\"")};
    cells[2] = {4, 3, 1, true, QStringLiteral("две\nстроки\r\n"), 0, {}};
    cells[3] = {17, 1, 5, false, {}, -2147483648LL, {}};
    cells[4] = {18, 1, 2, true, QString(), 0, {}};
    // A model name with a comma and quotes means the header itself needs quoting.
    const Header header{kFormatVersion, 14, QStringLiteral("ТАРВЕЛ-Ф, \"новая\"")};

    Header readHeader;
    std::vector<Cell> read;
    Error error;
    ASSERT_TRUE(parseFile(writeFile(header, cells), &readHeader, &read, &error)) << int(error.problem) << " line " << error.line;
    EXPECT_EQ(readHeader.model, 14);
    EXPECT_EQ(readHeader.modelName, header.modelName);
    ASSERT_EQ(read.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].table, cells[i].table);
        EXPECT_EQ(read[i].row, cells[i].row);
        EXPECT_EQ(read[i].field, cells[i].field);
        EXPECT_EQ(read[i].isString, cells[i].isString);
        EXPECT_EQ(read[i].text, cells[i].text);
        EXPECT_EQ(read[i].number, cells[i].number);
        EXPECT_EQ(read[i].name, cells[i].name);
    }
    // The record after the one with the line breaks starts three lines further on.
    EXPECT_EQ(read[2].line, 5);
    EXPECT_EQ(read[3].line, 8);

    // The register's side: the same cells without the header.
    std::vector<Cell> decoded;
    // encodeCells and decodeCells carry no header and no names, so the text comes back but the
    // name is empty.
    ASSERT_TRUE(decodeCells(encodeCells(cells), &decoded, &error));
    ASSERT_EQ(decoded.size(), cells.size());
    EXPECT_EQ(decoded[1].text, cells[1].text);
    EXPECT_TRUE(decoded[1].name.isEmpty());
}

TEST(TablesFile, AcceptsWhatAPersonOrASpreadsheetWrites)
{
    Header header;
    std::vector<Cell> cells;
    Error error;
    // A byte-order mark, CR LF, empty lines, no name column, a plain text value.
    const QByteArray data = "\xEF\xBB\xBFtarvel-tables,1,14,X\r\ntable,row,field,type,value,name\r\n\r\n1,1,1,int,007\r\n4,1,1,string,Привет\r\n";
    ASSERT_TRUE(parseFile(data, &header, &cells, &error)) << int(error.problem) << " line " << error.line;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].number, 7);
    EXPECT_EQ(cells[0].line, 4);
    EXPECT_EQ(cells[1].text, QStringLiteral("Привет"));
}

TEST(TablesFile, RefusesABadFileNamingTheFirstBadLine)
{
    struct Case {
        const char *what;
        QByteArray data;
        Problem problem;
        int line;
    };
    const Case cases[] = {
        {"empty", "", Problem::NotTablesFile, 1},
        {"another format", "other,1,14,X\ntable,row,field,type,value,name\n", Problem::NotTablesFile, 1},
        {"a newer version", "tarvel-tables,2,14,X\ntable,row,field,type,value,name\n", Problem::Version, 1},
        {"no column line", "tarvel-tables,1,14,X\n", Problem::Columns, 2},
        {"columns renamed", "tarvel-tables,1,14,X\ntable,row,field,kind,value,name\n", Problem::Columns, 2},
        {"too few fields", withHead("1,1,1,int\n"), Problem::FieldCount, 3},
        {"too many fields", withHead("1,1,1,int,1,n,extra\n"), Problem::FieldCount, 3},
        {"row 0", withHead("1,1,1,int,1\n1,0,1,int,1\n"), Problem::BadNumber, 4},
        {"negative table", withHead("-1,1,1,int,1\n"), Problem::BadNumber, 3},
        {"table beyond 32 bits", withHead("4294967297,1,1,int,1\n"), Problem::BadNumber, 3},
        {"unknown type", withHead("1,1,1,float,1\n"), Problem::BadType, 3},
        {"junk number", withHead("1,1,1,int,12a\n"), Problem::BadValue, 3},
        {"blank number", withHead("1,1,1,int, 1\n"), Problem::BadValue, 3},
        {"number beyond 64 bits", withHead("1,1,1,int,9223372036854775808\n"), Problem::BadValue, 3},
        {"cell twice", withHead("1,1,1,int,1\n2,1,1,int,1\n1,1,1,int,2\n"), Problem::Repeated, 5},
        {"quote inside a plain field", withHead("4,1,1,string,a\"b\n"), Problem::BadQuotes, 3},
        {"text after the closing quote", withHead("4,1,1,string,\"a\"b\n"), Problem::BadQuotes, 3},
        {"quote never closed", withHead("1,1,1,int,1\n4,1,1,string,\"abc\n\n"), Problem::BadQuotes, 4},
        {"not UTF-8", withHead("4,1,1,string,\xC0\xC1\n"), Problem::NotUtf8, 0},
    };
    for (const Case &c : cases) {
        Header header;
        std::vector<Cell> cells;
        Error error;
        EXPECT_FALSE(parseFile(c.data, &header, &cells, &error)) << c.what;
        EXPECT_EQ(error.problem, c.problem) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what;
    }
    // One byte over kMaxFileSize is refused as too large, whatever the content.
    const QByteArray big(kMaxFileSize + 1, 'a');
    Header header;
    std::vector<Cell> cells;
    Error error;
    EXPECT_FALSE(parseFile(big, &header, &cells, &error));
    EXPECT_EQ(error.problem, Problem::TooLarge);
}

TEST(TablesFile, CellsAreCheckedAgainstTheRegistersFields)
{
    // Table 1: 2 rows; field 1 an integer 0..9, field 2 text of 4 bytes. Table 2 has no field 3.
    const ShapeOf shapes = [](int table, int field, Problem *problem) -> std::optional<FieldShape> {
        if (table != 1 && table != 2) {
            *problem = Problem::NoSuchTable;
            return std::nullopt;
        }
        if (field == 1)
            return FieldShape{2, false, 1, 0, 9};
        if (field == 2)
            return FieldShape{2, true, 4, 0, 0};
        *problem = Problem::NoSuchField;
        return std::nullopt;
    };
    struct Case {
        const char *what;
        Cell cell;
        Problem problem;
    };
    // "Ёжик" is four letters at one byte each in the register's code page, so it fits; "Ёжики"
    // needs five bytes, and the CJK letters have no byte there at all. Row 3 exceeds the 2 rows.
    const Case cases[] = {
        {"integer in range", {1, 2, 1, false, {}, 9}, Problem::None},
        {"text that fits", {1, 1, 2, true, QStringLiteral("Ёжик")}, Problem::None},
        {"no such table", {3, 1, 1, false, {}, 1}, Problem::NoSuchTable},
        {"no such field", {2, 1, 3, false, {}, 1}, Problem::NoSuchField},
        {"no such row", {1, 3, 1, false, {}, 1}, Problem::NoSuchRow},
        {"text for a number", {1, 1, 1, true, QStringLiteral("1")}, Problem::WrongType},
        {"above the maximum", {1, 1, 1, false, {}, 10}, Problem::OutOfRange},
        {"below the minimum", {1, 1, 1, false, {}, -1}, Problem::OutOfRange},
        {"text too long", {1, 1, 2, true, QStringLiteral("Ёжики")}, Problem::TooLong},
        {"not in the register's code page", {1, 1, 2, true, QStringLiteral("日本")}, Problem::NotInCodePage},
    };
    for (const Case &c : cases) {
        Cell good{1, 1, 1, false, {}, 1};
        good.line = 3;
        Cell cell = c.cell;
        cell.line = 4;
        Error error;
        EXPECT_EQ(checkCells({good, cell}, shapes, &error), c.problem == Problem::None) << c.what;
        EXPECT_EQ(error.problem, c.problem) << c.what;
        EXPECT_EQ(error.line, c.problem == Problem::None ? 0 : 4) << c.what;
    }
}

} // namespace
