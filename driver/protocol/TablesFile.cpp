/*
 * Reads and writes the settings-tables file and the register's list of cells. Reading runs in
 * stages: the bytes are checked for size and decoded as UTF-8, then split into CSV records that
 * each keep the line they start on. Each record after the two header lines then becomes a Cell,
 * and the first failure ends the read with its problem and line. Writing goes the other way and
 * always quotes text values. encodeCells writes bare records without names, and decodeCells reads
 * them back through the same record and cell steps. checkCells is a separate pass that holds cells
 * against field shapes the caller supplies.
 */
#include "driver/protocol/TablesFile.h"

#include "driver/protocol/Wire.h"

#include <QStringDecoder>
#include <QStringList>
#include <limits>
#include <set>
#include <tuple>

namespace zelmar::tables {

namespace {

// Column order of every record; parseFile requires the second line to equal these names exactly,
// and writeFile emits them in this order.
const char *const kColumns[] = {"table", "row", "field", "type", "value", "name"};
constexpr int kColumnCount = int(std::size(kColumns));
// So a record with 5 or 6 fields is accepted; fewer or more give FieldCount.
constexpr int kRequiredColumns = kColumnCount - 1; // the name may be left out
const char kIntType[] = "int";
const char kStringType[] = "string";

// One CSV record's unquoted fields and the 1-based line it begins on, which is carried into the
// cell for error reports.
struct Record {
    QStringList fields;
    int line = 0;
};

// Splits CSV text into records; false with the line of a misplaced or unterminated quote.
bool splitRecords(QStringView text, std::vector<Record> *records, Error *error)
{
    // line counts every line break read, including those inside quoted fields, so a record's own
    // line stays where it began even after a multi-line value.
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        Record record;
        record.line = line;
        // An empty line is skipped.
        if (text[i] == u'\n' || (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
            // CR LF advances two characters, a lone LF one; a CR not followed by LF is never a
            // line end here and ends up inside a field.
            i += text[i] == u'\r' ? 2 : 1;
            ++line;
            continue;
        }
        // Each pass reads one field; a comma goes on to the next field, anything else ends the
        // record.
        for (;;) {
            QString field;
            // Quoted field: it runs to the closing quote and may hold commas and line breaks.
            if (i < n && text[i] == u'"') {
                ++i;
                for (;;) {
                    // Text ran out before the closing quote; the error names the line where the
                    // record began.
                    if (i >= n) {
                        *error = {Problem::BadQuotes, record.line};
                        return false;
                    }
                    if (text[i] == u'"') {
                        // A doubled quote inside quotes stands for one quote character, so "a""b"
                        // gives a"b.
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == u'\n')
                        ++line;
                    field += text[i++];
                }
                // After the closing quote: a comma or the end of the record.
                if (i < n && text[i] != u',' && text[i] != u'\n' && !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
                    *error = {Problem::BadQuotes, line};
                    return false;
                }
            } else {
                // Unquoted field: it ends at a comma, LF or CR LF, and any quote inside it is
                // refused, so abc"d is BadQuotes.
                while (i < n && text[i] != u',' && text[i] != u'\n' && !(text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
                    if (text[i] == u'"') {
                        *error = {Problem::BadQuotes, line};
                        return false;
                    }
                    field += text[i++];
                }
            }
            // After a trailing comma the next pass stops at once on the line end, so 1,2, gives
            // three fields, the last one empty.
            record.fields << field;
            if (i < n && text[i] == u',') {
                ++i;
                continue;
            }
            break;
        }
        // Skips the line end that closed the record; at the end of the text there is none, so a
        // last line without a break is still taken.
        if (i < n) {
            i += text[i] == u'\r' ? 2 : 1;
            ++line;
        }
        records->push_back(std::move(record));
    }
    return true;
}

// A decimal integer: an optional minus sign and digits, nothing else.
std::optional<qint64> decimal(const QString &text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    // An empty text or a lone minus fails here; more than 19 digits never fit, and 19 digits stay
    // below 2^64, so the loop below cannot overflow before the range check.
    if (i >= text.size() || text.size() - i > 19)
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        value = value * 10 + quint64(text[i].unicode() - u'0');
    }
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    // The negative bound is one larger: -9223372036854775808 is accepted, but the same digits
    // without the sign are not.
    if (value > kMax + (negative ? 1 : 0))
        return std::nullopt;
    if (negative)
        return value == kMax + 1 ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

// A table, row or field number: 1 and up, within 32 bits.
std::optional<int> position(const QString &text)
{
    // Zero, negatives and values above INT_MAX fail; a plus sign or blanks have already failed in
    // decimal.
    const std::optional<qint64> v = decimal(text);
    if (!v || *v < 1 || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

// One record as a cell; false with the problem.
bool cellOf(const Record &r, Cell *cell, Problem *problem)
{
    if (r.fields.size() < kRequiredColumns || r.fields.size() > kColumnCount) {
        *problem = Problem::FieldCount;
        return false;
    }
    // Any bad coordinate gives BadNumber, whichever of the three it is.
    const std::optional<int> table = position(r.fields[0]), row = position(r.fields[1]), field = position(r.fields[2]);
    if (!table || !row || !field) {
        *problem = Problem::BadNumber;
        return false;
    }
    cell->table = *table;
    cell->row = *row;
    cell->field = *field;
    cell->line = r.line;
    // value(5) yields an empty name when the record has only five fields.
    cell->name = r.fields.value(5);
    const QString &type = r.fields[3];
    // Type names are compared exactly, so "Int" is BadType; a string value is taken as it stands,
    // blanks included.
    if (type == QLatin1String(kStringType)) {
        cell->isString = true;
        cell->text = r.fields[4];
        return true;
    }
    if (type != QLatin1String(kIntType)) {
        *problem = Problem::BadType;
        return false;
    }
    const std::optional<qint64> value = decimal(r.fields[4]);
    if (!value) {
        *problem = Problem::BadValue;
        return false;
    }
    cell->isString = false;
    cell->number = *value;
    return true;
}

// Turns the records from index first on into cells and stops at the first bad one; seen holds
// every (table, row, field) met so far, so a second record for the same cell is Repeated at its
// own line.
bool cellsOf(const std::vector<Record> &records, size_t first, std::vector<Cell> *cells, Error *error)
{
    std::set<std::tuple<int, int, int>> seen;
    for (size_t i = first; i < records.size(); ++i) {
        Cell cell;
        Problem problem = Problem::None;
        if (!cellOf(records[i], &cell, &problem)) {
            *error = {problem, records[i].line};
            return false;
        }
        if (!seen.insert({cell.table, cell.row, cell.field}).second) {
            *error = {Problem::Repeated, cell.line};
            return false;
        }
        cells->push_back(std::move(cell));
    }
    return true;
}

// The file's bytes as text: UTF-8, the byte-order mark dropped.
bool textOf(const QByteArray &data, QString *text, Error *error)
{
    if (data.size() > kMaxFileSize) {
        *error = {Problem::TooLarge, 0};
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(data);
    if (utf8.hasError()) {
        *error = {Problem::NotUtf8, 0};
        return false;
    }
    // Only one leading mark is dropped.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

// Always wraps the text in quotes and doubles the quotes inside, so say "hi" becomes "say ""hi""".
QString quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A field written plainly when it can be, quoted otherwise.
QString plainOrQuoted(const QString &text)
{
    // Quotes only when a comma, quote, CR or LF would otherwise break the record.
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return quoted(text);
    return text;
}

// The name column is left out when the name is empty, giving a five-field record that cellOf
// accepts.
QString recordOf(const Cell &c)
{
    QStringList f{QString::number(c.table), QString::number(c.row), QString::number(c.field),
                  QLatin1String(c.isString ? kStringType : kIntType),
                  c.isString ? quoted(c.text) : QString::number(c.number)};
    if (!c.name.isEmpty())
        f << plainOrQuoted(c.name);
    return f.join(u',') + u'\n';
}

} // namespace

bool parseFile(const QByteArray &data, Header *header, std::vector<Cell> *cells, Error *error)
{
    cells->clear();
    *error = {};
    QString text;
    if (!textOf(data, &text, error))
        return false;
    std::vector<Record> records;
    if (!splitRecords(text, &records, error))
        return false;
    if (records.empty() || records[0].fields.size() != 4 || records[0].fields[0] != QLatin1String(kFormatName)) {
        *error = {Problem::NotTablesFile, records.empty() ? 1 : records[0].line};
        return false;
    }
    // The version must be 1 or more; the model may be any 32-bit integer, negatives included.
    const std::optional<int> version = position(records[0].fields[1]);
    const std::optional<qint64> model = decimal(records[0].fields[2]);
    if (!version || !model || *model < std::numeric_limits<int>::min() || *model > std::numeric_limits<int>::max()) {
        *error = {Problem::NotTablesFile, records[0].line};
        return false;
    }
    // A well-formed header with another version gives Version rather than NotTablesFile.
    if (*version != kFormatVersion) {
        *error = {Problem::Version, records[0].line};
        return false;
    }
    header->version = *version;
    header->model = int(*model);
    header->modelName = records[0].fields[3];
    QStringList columns;
    for (const char *c : kColumns)
        columns << QLatin1String(c);
    // With no second line, the error points to the line after the header.
    if (records.size() < 2 || records[1].fields != columns) {
        *error = {Problem::Columns, records.size() < 2 ? records[0].line + 1 : records[1].line};
        return false;
    }
    // Cell records start at index 2, after the two header lines.
    return cellsOf(records, 2, cells, error);
}

// The model name is quoted only when needed, unlike cell text values, which recordOf always
// quotes.
QByteArray writeFile(const Header &header, const std::vector<Cell> &cells)
{
    QString text = QStringList{QLatin1String(kFormatName), QString::number(header.version), QString::number(header.model),
                               plainOrQuoted(header.modelName)}
                       .join(u',')
                   + u'\n';
    QStringList columns;
    for (const char *c : kColumns)
        columns << QLatin1String(c);
    text += columns.join(u',') + u'\n';
    for (const Cell &c : cells)
        text += recordOf(c);
    return text.toUtf8();
}

// Each cell is copied so its name can be cleared, so the register gets five-field records such as
// 1,1,1,int,1 and no header lines.
QByteArray encodeCells(const std::vector<Cell> &cells)
{
    QString text;
    for (Cell c : cells) {
        c.name.clear();
        text += recordOf(c);
    }
    return text.toUtf8();
}

// Same steps as parseFile without the header checks, reading cells from the first record.
bool decodeCells(const QByteArray &data, std::vector<Cell> *cells, Error *error)
{
    cells->clear();
    *error = {};
    QString text;
    if (!textOf(data, &text, error))
        return false;
    std::vector<Record> records;
    if (!splitRecords(text, &records, error))
        return false;
    return cellsOf(records, 0, cells, error);
}

bool checkCells(const std::vector<Cell> &cells, const ShapeOf &shapeOf, Error *error)
{
    *error = {};
    for (const Cell &c : cells) {
        Problem problem = Problem::None;
        // The shape is asked per table and field; its rows only bound the row number.
        const std::optional<FieldShape> shape = shapeOf(c.table, c.field, &problem);
        // Checks run in this order and the first failure decides the problem; a lookup that fails
        // without naming a problem counts as NoSuchField. toCp1251 puts ? for a character with no
        // 1251 byte, so the round trip then differs and gives NotInCodePage; length is counted in
        // 1251 bytes.
        if (!shape)
            problem = problem == Problem::None ? Problem::NoSuchField : problem;
        else if (c.row > shape->rows)
            problem = Problem::NoSuchRow;
        else if (c.isString != shape->isString)
            problem = Problem::WrongType;
        else if (c.isString && protocol::fromCp1251(protocol::toCp1251(c.text)) != c.text)
            problem = Problem::NotInCodePage;
        else if (c.isString && protocol::toCp1251(c.text).size() > shape->size)
            problem = Problem::TooLong;
        else if (!c.isString && (c.number < shape->min || c.number > shape->max))
            problem = Problem::OutOfRange;
        if (problem != Problem::None) {
            *error = {problem, c.line};
            return false;
        }
    }
    return true;
}

} // namespace zelmar::tables
