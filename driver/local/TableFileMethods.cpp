// ExportTables and ImportTables: the register's settings tables to a file and back (the file's
// layout is in driver/protocol/TablesFile.h).
//
// An export reads every cell and replaces the file in one step: a failure leaves the old file
// as it was. An import reads and checks the whole file against the register's tables first and
// writes nothing unless every record is good; then every cell goes to the register in one
// command, which writes them all or none.
#include "common/LangUtils.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/TablesFile.h"
#include "driver/protocol/Wire.h"
#include "driver/ui/TablesDialog.h"

#include <QFile>
#include <QSaveFile>
#include <map>

namespace zelmar {
namespace {

using tables::Problem;

// No register has more tables than this; a list that does not end is cut here.
constexpr int kMaxTables = 255;
// The most a command can carry.
constexpr qsizetype kMaxCommandData = 0xFFFF;

struct ProblemText {
    Problem problem;
    const char *text;
};

const ProblemText kProblemTexts[] = {
    {Problem::TooLarge, N_("файл слишком велик")},
    {Problem::NotUtf8, N_("текст не в кодировке UTF-8")},
    {Problem::BadQuotes, N_("неверные кавычки")},
    {Problem::NotTablesFile, N_("это не файл таблиц")},
    {Problem::Version, N_("версия формата файла не поддерживается")},
    {Problem::Columns, N_("нет строки с названиями столбцов")},
    {Problem::FieldCount, N_("неверное число полей в записи")},
    {Problem::BadNumber, N_("неверный номер таблицы, ряда или поля")},
    {Problem::BadType, N_("неизвестный тип поля")},
    {Problem::BadValue, N_("значение не является целым числом")},
    {Problem::Repeated, N_("поле указано повторно")},
    {Problem::Model, N_("файл сохранен с ККТ другой модели")},
    {Problem::NoSuchTable, N_("нет такой таблицы")},
    {Problem::NoSuchRow, N_("нет такого ряда")},
    {Problem::NoSuchField, N_("нет такого поля")},
    {Problem::WrongType, N_("тип поля не совпадает")},
    {Problem::OutOfRange, N_("значение вне диапазона поля")},
    {Problem::TooLong, N_("строка длиннее поля")},
    {Problem::NotInCodePage, N_("символ, которого нет в кодировке ККТ")},
};

QString problemText(const tables::Error &e)
{
    QString text;
    for (const ProblemText &p : kProblemTexts)
        if (p.problem == e.problem)
            text = DriverRes(p.text);
    return e.line > 0 ? DriverRes(N_("строка %1: %2")).arg(e.line).arg(text) : text;
}

int refuse(TZelmar &d, const tables::Error &e)
{
    d.setResultDetail(problemText(e));
    return kTablesFileError;
}

// The caller's table, row and field are theirs: the walk over every cell puts them back.
class KeepsCellAddress {
public:
    explicit KeepsCellAddress(TZelmar &d) : m_driver(d), m_table(d.TableNumber()), m_row(d.RowNumber()), m_field(d.FieldNumber()) {}
    ~KeepsCellAddress()
    {
        m_driver.SetTableNumber(m_table);
        m_driver.SetRowNumber(m_row);
        m_driver.SetFieldNumber(m_field);
    }
    KeepsCellAddress(const KeepsCellAddress &) = delete;
    KeepsCellAddress &operator=(const KeepsCellAddress &) = delete;

private:
    TZelmar &m_driver;
    const int m_table, m_row, m_field;
};

int readHeader(TZelmar &d, tables::Header *header)
{
    if (const int rc = d.GetDeviceMetrics())
        return rc;
    header->model = d.UModel();
    header->modelName = d.UDescription();
    return kOk;
}

// The value of the cell just read: the register's text of it, as a number for integer fields.
void takeValue(TZelmar &d, tables::Cell *cell)
{
    if (cell->isString) {
        cell->text = d.ValueOfFieldString();
        return;
    }
    bool ok = false;
    cell->number = d.ValueOfFieldString().toLongLong(&ok);
    if (!ok)
        cell->number = d.ValueOfFieldInteger();
}

// Every cell of the table whose structure was just read.
int readTable(TZelmar &d, int table, std::vector<tables::Cell> *cells)
{
    const int rows = d.RowNumber(), fields = d.FieldNumber();
    const QString tableName = d.TableName();
    std::vector<tables::Cell> shapes;
    for (int f = 1; f <= fields; ++f) {
        d.SetTableNumber(table);
        d.SetFieldNumber(f);
        d.SetRowNumber(1);
        if (const int rc = d.GetFieldStruct())
            return rc;
        tables::Cell c;
        c.table = table;
        c.field = f;
        c.isString = d.FieldType();
        c.name = tableName + QStringLiteral(" / ") + d.FieldName();
        shapes.push_back(c);
    }
    for (int r = 1; r <= rows; ++r)
        for (tables::Cell c : shapes) {
            c.row = r;
            d.SetTableNumber(table);
            d.SetRowNumber(r);
            d.SetFieldNumber(c.field);
            if (const int rc = d.ReadTable())
                return rc;
            takeValue(d, &c);
            cells->push_back(std::move(c));
        }
    return kOk;
}

int exportTables(TZelmar &d)
{
    const QString path = d.FileName();
    if (path.isEmpty()) {
        d.setResultDetail(DriverRes(N_("не указано имя файла")));
        return kFileError;
    }
    const KeepsCellAddress keep(d);
    tables::Header header;
    if (const int rc = readHeader(d, &header))
        return rc;
    std::vector<tables::Cell> cells;
    // Tables 1, 2, 3 ... up to the first number the register does not have.
    for (int table = 1; table <= kMaxTables; ++table) {
        d.SetTableNumber(table);
        const int rc = d.GetTableStruct();
        if (rc == kRegNoSuchTableOrField && table > 1)
            break;
        if (rc != kOk)
            return rc;
        if (const int read = readTable(d, table, &cells))
            return read;
    }
    QSaveFile file(path);
    const QByteArray data = tables::writeFile(header, cells);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        d.setResultDetail(file.errorString());
        return kFileError;
    }
    return kOk;
}

// The register's tables as the check asks for them, each asked once.
class RegisterShapes {
public:
    explicit RegisterShapes(TZelmar &d) : m_driver(d) {}

    std::optional<tables::FieldShape> shape(int table, int field, Problem *problem)
    {
        const auto key = std::make_pair(table, field);
        if (auto it = m_fields.find(key); it != m_fields.end())
            return it->second;
        std::optional<tables::FieldShape> s = ask(table, field, problem);
        if (s)
            m_fields.emplace(key, *s);
        return s;
    }
    // A failure of the register other than "no such table or field" (0: none).
    int failure() const { return m_failure; }

private:
    std::optional<tables::FieldShape> ask(int table, int field, Problem *problem)
    {
        m_driver.SetTableNumber(table);
        int rc = m_driver.GetTableStruct();
        if (rc == kOk) {
            const int rows = m_driver.RowNumber();
            m_driver.SetTableNumber(table);
            m_driver.SetFieldNumber(field);
            m_driver.SetRowNumber(1);
            rc = m_driver.GetFieldStruct();
            if (rc == kOk) {
                tables::FieldShape s;
                s.rows = rows;
                s.isString = m_driver.FieldType();
                s.size = m_driver.FieldSize();
                cellRange(m_driver.MINValueOfField(), m_driver.MAXValueOfField(), &s.min, &s.max);
                return s;
            }
            *problem = Problem::NoSuchField;
        } else {
            *problem = Problem::NoSuchTable;
        }
        if (rc != kRegNoSuchTableOrField && m_failure == kOk)
            m_failure = rc;
        return std::nullopt;
    }

    TZelmar &m_driver;
    std::map<std::pair<int, int>, tables::FieldShape> m_fields;
    int m_failure = kOk;
};

int importTables(TZelmar &d)
{
    QFile file(d.FileName());
    if (!file.open(QIODevice::ReadOnly)) {
        d.setResultDetail(file.errorString());
        return kFileReadError;
    }
    if (file.size() > tables::kMaxFileSize)
        return refuse(d, {Problem::TooLarge, 0});
    const QByteArray data = file.read(tables::kMaxFileSize + 1);
    tables::Header header;
    std::vector<tables::Cell> cells;
    tables::Error error;
    if (!tables::parseFile(data, &header, &cells, &error))
        return refuse(d, error);
    const KeepsCellAddress keep(d);
    tables::Header present;
    if (const int rc = readHeader(d, &present))
        return rc;
    if (header.model != present.model)
        return refuse(d, {Problem::Model, 1});
    RegisterShapes shapes(d);
    const bool good = tables::checkCells(
        cells, [&](int table, int field, Problem *problem) { return shapes.shape(table, field, problem); }, &error);
    if (shapes.failure() != kOk)
        return shapes.failure();
    if (!good)
        return refuse(d, error);
    if (cells.empty())
        return kOk;
    const QByteArray records = tables::encodeCells(cells);
    if (records.size() > kMaxCommandData)
        return refuse(d, {Problem::TooLarge, 0});
    d.SetDataBlock(protocol::fromCp1251(records));
    return d.WriteTablesData();
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::ExportTables, &exportTables},
    {MethodId::ImportTables, &importTables},
};

} // namespace

LocalMethodTable tableFileLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
