/*
 * Shows a dump as a hex table in a dialog with buttons to save it and compare it with a file. All
 * three actions read the bytes kept in FDump. Both file actions throw EFileError on failure and
 * run through RunGuarded. ShowDumpDlg opens the dialog modally, and SaveDumpToFile is shared with
 * the dump-reading page.
 */
#include "testbench/pages/service/fmuDump.h"

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/ui/MessageBoxes.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPages.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBytesPerRow = 16;

// The translated label gets " (*)", so the pattern matches every file name.
QString AllFilesFilter() { return GetRes("Все файлы(*.*)") + QStringLiteral(" (*)"); }

// The cast to uchar keeps high bytes as two digits: char -1 shows as "FF", not as a negative
// number.
QString HexByte(char Byte) { return QStringLiteral("%1").arg(uchar(Byte), 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TfmDump::TfmDump(const QByteArray &Dump, const TDeviceRec &Device, QWidget *Parent) : QDialog(Parent), FDump(Dump)
{
    setObjectName(QStringLiteral("fmDump"));
    setWindowTitle(GetRes("Дамп") + (Device.Description.isEmpty() ? QString() : QStringLiteral(": ") + Device.Description));
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    auto *save = new QPushButton(GetRes("Сохранить"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *compare = new QPushButton(GetRes("Сравнить с эталоном"), this);
    compare->setObjectName(QStringLiteral("btnCompare"));
    connect(save, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveClick(); }); });
    connect(compare, &QPushButton::clicked, this, [this] { RunGuarded([this] { CompareClick(); }); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(compare);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(720, 520);
    FillGrid();
}

// Column 0: the row's offset; columns 1..16: the bytes; at least one row.
void TfmDump::FillGrid()
{
    // Ceiling division: 33 bytes give (33+15)/16 = 3 rows. An empty dump gives 0, which is raised
    // to 1.
    const int rows = std::max<int>(1, int((FDump.size() + kBytesPerRow - 1) / kBytesPerRow));
    Grid->setColumnCount(kBytesPerRow + 1);
    Grid->setRowCount(rows);
    QStringList header{QString()};
    for (int i = 0; i < kBytesPerRow; ++i)
        header << HexByte(char(i));
    Grid->setHorizontalHeaderLabels(header);
    for (int row = 0; row < rows; ++row) {
        // The offset is six upper-case hex digits: row 2 shows "000020".
        Grid->setItem(row, 0, new QTableWidgetItem(QStringLiteral("%1").arg(row * kBytesPerRow, 6, 16, QLatin1Char('0')).toUpper()));
        for (int col = 0; col < kBytesPerRow; ++col) {
            const qsizetype at = qsizetype(row) * kBytesPerRow + col;
            // Cells past the end stay empty: with 33 bytes, row 2 holds one byte and 15 blank
            // cells.
            Grid->setItem(row, col + 1, new QTableWidgetItem(at < FDump.size() ? HexByte(FDump.at(at)) : QString()));
        }
    }
    Grid->resizeColumnsToContents();
}

void TfmDump::SaveClick() { SaveDumpToFile(this, FDump); }

void TfmDump::CompareClick()
{
    const QString fileName = AskOpenFileName(this, AllFilesFilter(), QString());
    // A cancelled dialog returns an empty name, and nothing happens.
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(GetRes("Не удается открыть файл \"%1\"").arg(fileName));
    // The whole file is compared with the dump, so a difference in length also counts as a
    // mismatch.
    const bool same = file.readAll() == FDump;
    ShowInfoBox(ApplicationTitle(), same ? GetRes("Прошивка совпадает с эталонной.") : GetRes("Прошивка не совпадает с эталонной."));
}

void ShowDumpDlg(QWidget *Parent, const QByteArray &Dump, const TDeviceRec &Device)
{
    TfmDump dialog(Dump, Device, Parent);
    dialog.exec();
}

void SaveDumpToFile(QWidget *Parent, const QByteArray &Dump)
{
    const QString fileName = AskSaveFileName(Parent, AllFilesFilter(), QString());
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit. A failed or short write throws and leaves any
    // old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(Dump) != Dump.size() || !file.commit())
        throw EFileError(GetRes("Не удается записать файл \"%1\"").arg(fileName));
}
