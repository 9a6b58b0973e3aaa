/*
 * Prints a file's bytes as one PDF417 code. btnOpenFileClick reads a file into FData and shows it
 * as hex. btnPrintClick sets barcode type 0, passes the data and the five parameters straight to
 * the driver, then calls LoadAndPrint2DBarcode. The field table here feeds no properties: the
 * print handler reads each control itself, and reads the lists through Code.
 */
#include "testbench/pages/printing/fmuPDF417.h"

#include "common/BinUtils.h"
#include "common/FileUtils.h"
#include "common/ReportLines.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untBarcodeSteps.h"
#include "testbench/pages/printing/untPrintPages.h"
#include "testbench/shell/untPageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

using T = TfmPDF417;
using F = TField<T>;
using B = TButton<T>;

// ModuleItems starts at value 2, so index 1 is the value 3.
constexpr int kDefaultModuleIndex = 1; // "3"

TItems ColumnItems()
{
    // The first item has value 0 and the rest 1 to 30, so index and value are equal in this list.
    TItems items{TItem::Fixed(QStringLiteral("0, autoselect"), 0)};
    for (int n = 1; n <= 30; ++n)
        items.push_back(TItem::Fixed(QString::number(n), n));
    return items;
}

TItems ModuleItems()
{
    TItems items;
    // Values 2 to 8 sit at indexes 0 to 6.
    for (int n = 2; n <= 8; ++n)
        items.push_back(TItem::Fixed(QString::number(n), n));
    return items;
}

const F kFields[] = {
    F::List(&T::cbColumns, "cbColumns", N_("Количество колонок, 0..30:"), ColumnItems()),
    F::Spin(&T::seRows, "seRows", N_("Количество рядов, 0, 3..90:"), 0).Range(0, 255),
    F::List(&T::cbModuleWidth, "cbModuleWidth", N_("Ширина модуля, 2..8:"), ModuleItems(), kDefaultModuleIndex),
    F::List(&T::cbModuleHeight, "cbModuleHeight", N_("Высота символа, 2..8:"), ModuleItems(), kDefaultModuleIndex),
    F::Spin(&T::seErrorCorrection, "seErrorCorrection", N_("Уровень коррекции ошибок:"), 0).Range(0, 255),
    F::List(&T::cbBarcodeAlignment, "cbBarcodeAlignment", N_("Выравнивание:"), IndexItems({N_("По центру"), N_("Влево"), N_("Вправо")})),
    F::Check(&T::chkCutPaper, "chkCutPaper", N_("Выполнять отрезку"), true),
};

const B kButtons[] = {
    B("btnOpenFile", N_("Открыть файл")).Click(&T::btnOpenFileClick),
    B("btnPrint", N_("Напечатать")).Click(&T::btnPrintClick),
    B("btnCut", N_("Выполнить отрезку")).Click(&T::btnCutClick),
};

// Gives the selected item's value, not its index. For a module list at kDefaultModuleIndex this is
// 3, not 1.
int Code(QComboBox *List) { return int(FieldValue(List).toLongLong()); }

} // namespace

TfmPDF417::TfmPDF417(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("PDF417"));
    memData = new QPlainTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    SetTag(memData, kTagNoSave);
    lblStatus = new QLabel(GetRes("Файл не открыт"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    SetPageLayout(this, Column({Note(N_("Печать штрих-кода PDF417 на принтере VKP80")),
                                {Row({Column({FieldGrid(this, kFields), Stretch()}), {Column({{memData, 1}, lblStatus}), 1},
                                      ButtonColumn(this, kButtons)}),
                                 1}}));
}

void TfmPDF417::SetData(const QByteArray &Data)
{
    FData = Data;
    memData->setPlainText(StrToHex(Data));
    lblStatus->setText(FormatArgs(GetRes("Файл открыт, длина %d байт"), {QString::number(Data.size())}));
}

void TfmPDF417::btnOpenFileClick()
{
    RunGuarded([this] {
        const QString name = AskOpenFileName(this, GetRes("Все файлы (*.*)"), ProgramFolder());
        if (!name.isEmpty())
            SetData(ReadFileBytes(name));
    });
}

void TfmPDF417::btnPrintClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Type 0 is the value of PDF 417 in the type list of the 2D barcode page.
        d.SetBarcodeType(0);
        // The whole file goes as one hex string, with no splitting into 64-byte blocks as on the
        // 2D barcode page.
        d.SetBlockDataHex(StrToHex(FData));
        d.SetBarcodeParameter1(Code(cbColumns));
        // The spin box values go as entered, anywhere from 0 to 255.
        d.SetBarcodeParameter2(seRows->value());
        d.SetBarcodeParameter3(Code(cbModuleWidth));
        d.SetBarcodeParameter4(Code(cbModuleHeight));
        d.SetBarcodeParameter5(seErrorCorrection->value());
        d.SetBarcodeAlignment(Code(cbBarcodeAlignment));
        // The result goes through Check before the optional cut.
        Check(d.LoadAndPrint2DBarcode());
        if (chkCutPaper->isChecked())
            CutPaper(d);
    });
}

// Cuts the paper on its own, without printing.
void TfmPDF417::btnCutClick() { RunOperation([] { CutPaper(*Driver()); }); }
