#pragma once
// The driver's own table editor (ShowTablesDlg): the register's settings tables, their rows and
// fields with type and range, and editing of one value at a time. Every read and write goes to
// the register at once through the driver object.

#include <QDialog>

class TZelmar;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace zelmar {

// A field of the table shown: where it is and what it may hold.
struct TableCell {
    int row = 0;
    int field = 0;
    QString name;
    bool isString = false;
    int size = 0;
    qint64 min = 0; // integer fields
    qint64 max = 0;
    QString value;
};

// Whether Text fits the cell (an integer in range, or a string of at most its size in the
// register's code page); *Error gets the reason when it does not.
bool cellAccepts(const TableCell &cell, const QString &text, QString *error);
// The range of an integer field from the 32-bit limit words the register reports.
void cellRange(int minWord, int maxWord, qint64 *min, qint64 *max);

class TablesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TablesDialog(TZelmar &driver, QWidget *parent = nullptr);

    // Reads the list of tables (GetTableStruct for 1, 2, 3 ... until one fails); returns 0
    // when the list ended normally, or the code of the failure.
    int loadTables();
    // Reads every row and field of a table into the field list; returns the result code.
    int showTable(int number);
    // Checks and writes the value of the field list's line; the line shows what the register
    // holds afterwards. Returns the result code (kBadParameter when the text does not fit).
    int writeValue(int line, const QString &text);

    int tableCount() const;
    int currentTable() const { return m_table; }
    const QList<TableCell> &cells() const { return m_cells; }

    QListWidget *lstTables = nullptr;
    QTableWidget *tblFields = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void createControls();
    void fillFieldList();
    void showResult(int code);
    void tableSelected(int index);
    void itemChanged(QTableWidgetItem *item);

    TZelmar &m_driver;
    QList<int> m_tableNumbers;
    int m_table = 0;
    QList<TableCell> m_cells;
    bool m_filling = false;
};

} // namespace zelmar

// ShowTablesDlg: runs the dialog modally on the user-interface thread, over the window whose
// handle ParentWnd holds (or the active window); elsewhere returns kNoUserInterface. A register
// that lists no table gives the code of the failed read instead of an empty dialog.
int ShowTablesDialog(TZelmar &driver);
