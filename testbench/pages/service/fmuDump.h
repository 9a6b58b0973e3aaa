#pragma once
// The dump viewer "Дамп": a downloaded memory dump as a table of bytes, 16 to a row, which the
// user can save and compare with a reference file.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QTableWidget;

// The memory a dump was taken of.
struct TDeviceRec {
    int Code = 0;
    QString Description;
};

class TfmDump : public QDialog {
    Q_OBJECT
public:
    TfmDump(const QByteArray &Dump, const TDeviceRec &Device, QWidget *Parent = nullptr);

    void SaveClick();
    void CompareClick();

    QTableWidget *Grid = nullptr;

private:
    void FillGrid();

    QByteArray FDump;
};

// Shows the viewer for the dump (modal).
void ShowDumpDlg(QWidget *Parent, const QByteArray &Dump, const TDeviceRec &Device);
// Asks for a file and writes the dump's bytes to it, replacing it whole.
void SaveDumpToFile(QWidget *Parent, const QByteArray &Dump);
