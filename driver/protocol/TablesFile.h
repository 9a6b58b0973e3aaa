#pragma once
// The settings-tables file of ExportTables and ImportTables, and the list of cells the driver
// sends to the register to write them in one command.
//
// The file is CSV (RFC 4180) in UTF-8, an optional byte-order mark, lines ending in LF or CR LF:
//
//     tarvel-tables,1,14,ТАРВЕЛ-Ф           format name, format version, model number, model name
//     table,row,field,type,value,name       the column names, as written here
//     1,1,1,int,1,Тип и режим кассы / Номер в зале
//     4,1,1,string,"  ДОБРО ПОЖАЛОВАТЬ  ",Текст в чеке / Строка 1
//
// One record per cell: table, row and field numbers (1 and up), the field's type ("int" or
// "string"), the value (a decimal integer with an optional minus sign, or the text) and a name
// for the reader, which an import does not check. A field holding a comma, a double quote or a
// line break is enclosed in double quotes, a double quote inside it doubled; the file writer
// quotes every text value, so that blanks at its ends are kept. Empty lines are skipped. A file
// names each cell at most once; it need not name them all.
//
// The register's side gets the same records without the two header lines.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace zelmar::tables {

inline constexpr const char *kFormatName = "tarvel-tables";
inline constexpr int kFormatVersion = 1;
// A file longer than this is not read.
inline constexpr qsizetype kMaxFileSize = 4 * 1024 * 1024;

struct Header {
    int version = kFormatVersion;
    int model = 0;
    QString modelName;
};

struct Cell {
    int table = 0;
    int row = 0;
    int field = 0;
    bool isString = false;
    QString text;      // a string field's value
    qint64 number = 0; // an integer field's value
    QString name;      // for the reader only
    int line = 0;      // where the record starts in the file (1-based)
};

// Why a file or a list of cells was refused.
enum class Problem {
    None,
    TooLarge,        // the file is longer than kMaxFileSize
    NotUtf8,         // the bytes are not UTF-8 text
    BadQuotes,       // a quote where none may be, or a quoted field that does not end
    NotTablesFile,   // the first line is not a header of this format
    Version,         // a format version this driver does not read
    Columns,         // the second line is not the column names
    FieldCount,      // a record with too few or too many fields
    BadNumber,       // a table, row or field number that is not a number of 1 and up
    BadType,         // a type other than "int" and "string"
    BadValue,        // an integer field's value that is not a decimal integer
    Repeated,        // the cell was named before
    Model,           // the file is of another model than the register
    NoSuchTable,     // the register has no such table
    NoSuchRow,
    NoSuchField,
    WrongType,       // the record's type is not the field's
    OutOfRange,      // an integer outside the field's range
    TooLong,         // a text longer than the field
    NotInCodePage,   // a text with a character the register cannot keep
};

struct Error {
    Problem problem = Problem::None;
    int line = 0; // 0: the file as a whole
};

// The file's header and cells, or the first problem found (and its line).
bool parseFile(const QByteArray &data, Header *header, std::vector<Cell> *cells, Error *error);
// The file of these cells.
QByteArray writeFile(const Header &header, const std::vector<Cell> &cells);

// The cells as the register receives them (records only), and back.
QByteArray encodeCells(const std::vector<Cell> &cells);
bool decodeCells(const QByteArray &data, std::vector<Cell> *cells, Error *error);

// What a register says of a field: its type, size and range, in the number of rows of its table.
struct FieldShape {
    int rows = 0;
    bool isString = false;
    int size = 0;
    qint64 min = 0;
    qint64 max = 0;
};
// The register's answer for a table's field: nothing with the problem (NoSuchTable,
// NoSuchField) when it has none.
using ShapeOf = std::function<std::optional<FieldShape>(int table, int field, Problem *problem)>;

// Checks every cell against the register's tables; false with the first bad cell's line.
bool checkCells(const std::vector<Cell> &cells, const ShapeOf &shapeOf, Error *error);

} // namespace zelmar::tables
