/*
 * Builds a table editor over the driver object. loadTables asks GetTableStruct about table numbers
 * 1, 2, 3 and so on, and fills the left list. Choosing a list entry calls showTable, which reads
 * every cell with ReadTable into m_cells and rebuilds the grid from them. Editing a Value cell
 * fires itemChanged, which passes the text to writeValue; that checks it with cellAccepts, writes
 * it, reads the field back and shows what the register holds. m_filling is raised while the code
 * sets grid text itself, so those changes are not taken as edits.
 */
#include "driver/ui/TablesDialog.h"

#include "common/LangUtils.h"
#include "driver/catalogue/Catalogue.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/protocol/Wire.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace zelmar {

namespace {

// A register answers a table number past its last table with this code.
constexpr int kNoMoreTables = kRegNoSuchTableOrField;
// No register has more tables than this; a list that does not end is cut here.
constexpr int kMaxTables = 255;

// The enumerators are the grid's column indexes. ColumnCount sizes both the title array and the
// per-line text array in fillFieldList, so a new column must go before it.
enum Column { ColRow, ColField, ColName, ColValue, ColType, ColRange, ColumnCount };

const char *const kColumnTitles[ColumnCount] = {N_("Ряд"), N_("Поле"), N_("Наименование"), N_("Значение"),
                                                N_("Тип"), N_("Диапазон")};

// Gives the Range column's text. A string field shows its size limit; an integer field shows the
// pair from cellRange, e.g. min 0 and max 255 give "0..255".
QString rangeText(const TableCell &cell)
{
    if (cell.isString)
        return DriverRes(N_("до %1 символов")).arg(cell.size);
    return QStringLiteral("%1..%2").arg(cell.min).arg(cell.max);
}

} // namespace

// Example: minWord -100 and maxWord 100 are in order, so the range stays -100..100. minWord 0 and
// maxWord -1 (all bits set) are not in order, so both limits are read unsigned and the range
// becomes 0..4294967295.
void cellRange(int minWord, int maxWord, qint64 *min, qint64 *max)
{
    // The limits are 32-bit words: signed when they are in order as signed numbers, otherwise
    // (a maximum with its top bit set) unsigned.
    if (minWord <= maxWord) {
        *min = minWord;
        *max = maxWord;
    } else {
        *min = static_cast<quint32>(minWord);
        *max = static_cast<quint32>(maxWord);
    }
}

bool cellAccepts(const TableCell &cell, const QString &text, QString *error)
{
    if (cell.isString) {
        // The length is measured after conversion with protocol::toCp1251, so the limit applies to
        // the converted bytes rather than to QString's UTF-16 length.
        if (protocol::toCp1251(text).size() > cell.size) {
            *error = DriverRes(N_("Строка длиннее %1 символов")).arg(cell.size);
            return false;
        }
        return true;
    }
    bool ok = false;
    // Surrounding spaces are dropped. Empty text, a fraction or a number outside qint64 leaves ok
    // false, and all of them give the same error.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        *error = DriverRes(N_("Введите целое число"));
        return false;
    }
    // Both limits are inclusive.
    if (value < cell.min || value > cell.max) {
        *error = DriverRes(N_("Значение вне диапазона %1..%2")).arg(cell.min).arg(cell.max);
        return false;
    }
    return true;
}

TablesDialog::TablesDialog(TZelmar &driver, QWidget *parent) : QDialog(parent), m_driver(driver)
{
    setObjectName(QStringLiteral("TablesDialog"));
    setWindowTitle(DriverRes(N_("Таблицы")));
    createControls();
}

void TablesDialog::createControls()
{
    lstTables = new QListWidget(this);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    // The grid starts with no rows; fillFieldList sets the row count for each table shown.
    tblFields = new QTableWidget(0, ColumnCount, this);
    tblFields->setObjectName(QStringLiteral("tblFields"));
    QStringList titles;
    for (const char *t : kColumnTitles)
        titles << DriverRes(t);
    tblFields->setHorizontalHeaderLabels(titles);
    tblFields->verticalHeader()->hide();
    tblFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblFields->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    // Editing starts on a double-click, the edit key or any typed key. Only Value items get
    // ItemIsEditable in fillFieldList, so the other columns stay read-only.
    tblFields->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(lstTables);
    splitter->addWidget(tblFields);
    // When the dialog grows, the field grid (splitter index 1) takes the extra width.
    splitter->setStretchFactor(1, 3);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnRefresh = new QPushButton(DriverRes(N_("Обновить")), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnClose = new QPushButton(DriverRes(N_("Закрыть")), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    // Any change of the current row calls showTable through tableSelected. This includes the
    // setCurrentRow(0) in ShowTablesDialog, so the first table is read before exec.
    connect(lstTables, &QListWidget::currentRowChanged, this, &TablesDialog::tableSelected);
    connect(tblFields, &QTableWidget::itemChanged, this, &TablesDialog::itemChanged);
    // Refresh reads the shown table again. m_table is 0 until some table has been shown, so before
    // that the button does nothing.
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        if (m_table > 0)
            showTable(m_table);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

int TablesDialog::tableCount() const { return int(m_tableNumbers.size()); }

// The lock covers every probe, so no other user of the driver object can change TableNumber
// between a SetTableNumber and its GetTableStruct. The first non-zero code ends the list. Example:
// tables 1 to 20 answer and 21 returns kNoMoreTables, so 20 entries are listed and 0 is returned.
// Any other code is returned and shown, but the tables found before it stay listed.
int TablesDialog::loadTables()
{
    QMutexLocker lock(&m_driver.mutex()); // the steps below as one
    m_tableNumbers.clear();
    lstTables->clear();
    int rc = 0;
    // Each number that answers is stored in m_tableNumbers, so a list index maps back to its real
    // table number.
    for (int number = 1; number <= kMaxTables; ++number) {
        m_driver.SetTableNumber(number);
        rc = m_driver.GetTableStruct();
        if (rc != 0)
            break;
        m_tableNumbers << number;
        lstTables->addItem(QStringLiteral("%1. %2").arg(number).arg(m_driver.TableName()));
    }
    if (rc == kNoMoreTables)
        rc = 0;
    showResult(rc);
    return rc;
}

int TablesDialog::showTable(int number)
{
    QMutexLocker lock(&m_driver.mutex()); // the steps below as one
    // m_table and m_cells are reset before reading. A failed read therefore leaves an empty grid
    // for this table, not the previous table's cells.
    m_table = number;
    m_cells.clear();
    m_driver.SetTableNumber(number);
    int rc = m_driver.GetTableStruct();
    // The row and field counts are used only when the structure read succeeded; otherwise both
    // loops are skipped and the error is shown.
    const int rows = rc == 0 ? m_driver.RowNumber() : 0;
    const int fields = rc == 0 ? m_driver.FieldNumber() : 0;
    // Cells are read row by row. Example: 2 rows by 3 fields make 6 ReadTable calls, for (1,1),
    // (1,2), (1,3), (2,1) and so on. The first failure stops both loops, and the cells read so far
    // still reach the grid.
    for (int row = 1; rc == 0 && row <= rows; ++row)
        for (int field = 1; rc == 0 && field <= fields; ++field) {
            m_driver.SetTableNumber(number);
            m_driver.SetRowNumber(row);
            m_driver.SetFieldNumber(field);
            rc = m_driver.ReadTable();
            if (rc != 0)
                break;
            TableCell cell;
            cell.row = row;
            cell.field = field;
            cell.name = m_driver.FieldName();
            // A non-zero FieldType marks the cell as a string field.
            cell.isString = m_driver.FieldType();
            cell.size = m_driver.FieldSize();
            cellRange(m_driver.MINValueOfField(), m_driver.MAXValueOfField(), &cell.min, &cell.max);
            cell.value = m_driver.ValueOfFieldString();
            m_cells << cell;
        }
    fillFieldList();
    showResult(rc);
    return rc;
}

void TablesDialog::fillFieldList()
{
    // While m_filling is set, itemChanged ignores the signals that filling the grid produces, so
    // loading a table never writes to the register.
    m_filling = true;
    tblFields->setRowCount(int(m_cells.size()));
    for (int line = 0; line < m_cells.size(); ++line) {
        const TableCell &c = m_cells[line];
        // The order of these texts must match the Column enum.
        const QString texts[ColumnCount] = {QString::number(c.row), QString::number(c.field), c.name, c.value,
                                            DriverRes(c.isString ? N_("Строка") : N_("Число")), rangeText(c)};
        for (int col = 0; col < ColumnCount; ++col) {
            auto *item = new QTableWidgetItem(texts[col]);
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (col == ColValue)
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            tblFields->setItem(line, col, item);
        }
    }
    m_filling = false;
}

int TablesDialog::writeValue(int line, const QString &text)
{
    // A line outside m_cells returns kBadParameter without touching the register, the grid or the
    // status label.
    if (line < 0 || line >= m_cells.size())
        return kBadParameter;
    TableCell &cell = m_cells[line];
    QString error;
    int rc = kOk;
    // Rejected text never reaches the register. cell.value is unchanged, so the grid line below
    // goes back to the old value and the reason goes to the status label.
    if (!cellAccepts(cell, text, &error)) {
        rc = kBadParameter;
    } else {
        QMutexLocker lock(&m_driver.mutex()); // the write and the read-back as one
        m_driver.SetTableNumber(m_table);
        m_driver.SetRowNumber(cell.row);
        m_driver.SetFieldNumber(cell.field);
        // The number first: writing it also sets the text, which the register reads.
        m_driver.SetValueOfFieldInteger(cell.isString ? 0 : int(text.trimmed().toLongLong()));
        // Integer text is sent trimmed; string text is sent exactly as typed, spaces included.
        m_driver.SetValueOfFieldString(cell.isString ? text : text.trimmed());
        rc = m_driver.WriteTable();
        // Show what the register holds now, whether the write went through or not.
        m_driver.SetTableNumber(m_table);
        m_driver.SetRowNumber(cell.row);
        m_driver.SetFieldNumber(cell.field);
        const int readRc = m_driver.ReadTable();
        // When the read-back fails, the cell keeps its old value.
        if (readRc == 0)
            cell.value = m_driver.ValueOfFieldString();
        // A write error wins. The read-back code is reported only when the write itself returned
        // 0.
        if (rc == 0)
            rc = readRc;
    }
    // Without the flag, this setText would fire itemChanged and write the value again.
    m_filling = true;
    if (QTableWidgetItem *item = tblFields->item(line, ColValue))
        item->setText(cell.value);
    m_filling = false;
    // error is non-empty only when cellAccepts rejected the text. A kBadParameter returned by the
    // driver itself still goes through showResult.
    if (rc == kBadParameter && !error.isEmpty())
        lblStatus->setText(error);
    else
        showResult(rc);
    return rc;
}

// 0 clears the label. Any other code is shown as "(code) description", using the driver's
// ResultCodeDescription.
void TablesDialog::showResult(int code)
{
    lblStatus->setText(code == 0 ? QString()
                                 : QStringLiteral("(%1) %2").arg(code).arg(m_driver.ResultCodeDescription()));
}

void TablesDialog::tableSelected(int index)
{
    // The list reports index -1 when it is cleared; the range check ignores it.
    if (index >= 0 && index < m_tableNumbers.size())
        showTable(m_tableNumbers[index]);
}

void TablesDialog::itemChanged(QTableWidgetItem *item)
{
    // Ignores changes made while filling, and changes in any column other than Value.
    if (m_filling || !item || item->column() != ColValue)
        return;
    writeValue(item->row(), item->text());
}

} // namespace zelmar

int ShowTablesDialog(TZelmar &driver)
{
    // qobject_cast gives null under a console-only QCoreApplication, so no widget is created
    // without a graphical application.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return zelmar::kNoUserInterface;
    // The caller names its window by handle; any other number leaves the dialog on its own.
    QWidget *parent = driver.ParentWnd() != 0 ? QWidget::find(WId(quint32(driver.ParentWnd()))) : nullptr;
    // The parent is the top-level window of the widget found, or else the active window; it may
    // still be null.
    zelmar::TablesDialog dialog(driver, parent ? parent->window() : QApplication::activeWindow());
    // A register that gives no table at all is reported, not shown as an empty editor.
    const int rc = dialog.loadTables();
    // When table 1 already answers kNoMoreTables, loadTables returns 0 with no tables, and the
    // code kRegNoSuchTableOrField is returned instead.
    if (dialog.tableCount() == 0)
        return rc != zelmar::kOk ? rc : zelmar::kRegNoSuchTableOrField;
    dialog.lstTables->setCurrentRow(0);
    dialog.exec();
    // Once at least one table was listed, closing the dialog always returns kOk, whatever the
    // later reads and writes returned.
    return zelmar::kOk;
}
