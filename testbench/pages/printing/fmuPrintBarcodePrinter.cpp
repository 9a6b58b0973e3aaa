/*
 * Prints barcodes with the printer's own barcode command: one code from the page's fields, or a
 * fixed sample of each listed type under a rule and a caption. Both buttons first write the layout
 * fields (height, bar width, HRI position and font) to the driver, so every sample shares them.
 * After printing, FollowUp cuts the paper and pauses when asked, then prints the full-width line
 * when asked. The type list shows each name from kPrinterBarcodes and hands its value to the
 * driver.
 */
#include "testbench/pages/printing/fmuPrintBarcodePrinter.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untBarcodeSteps.h"
#include "testbench/pages/printing/untPrintPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

// Values are not contiguous: 9, 18 and 19 are absent, so a position in this table is not the type
// value. The 18 entries match the size in the extern declaration.
const TBarcode kPrinterBarcodes[18] = {
    {0, "UPC-A"},
    {1, "UPC-E"},
    {2, "EAN13 (JAN)"},
    {3, "EAN8 (JAN)"},
    {4, "CODE39"},
    {5, "ITF"},
    {6, "CODABAR"},
    {7, "CODE93"},
    {8, "CODE128"},
    {10, "PDF417"},
    {11, "GS1 Omnidirectional"},
    {12, "GS1 Truncated"},
    {13, "GS1 Limited"},
    {14, "GS1 Expanded"},
    {15, "GS1 Stacked"},
    {16, "GS1 Stacked Omnidirectional"},
    {17, "GS1 Expanded Stacked"},
    {20, "CODE32"},
};

namespace {

using T = TfmPrintBarcodePrinter;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

// Pause after the cut, before the full-width line is sent.
constexpr int kCutPauseMs = 100;

// The samples of "Печатать все штрих-коды": type, caption, data.
struct TSample {
    int Type;
    const char *Caption;
    const char *Data;
};
// One entry per type in kPrinterBarcodes except 20 (CODE32), which has no sample. Data lengths
// differ by type: for example 7 digits for EAN8, and letters at both ends for CODABAR.
constexpr TSample kSamples[] = {
    {0, "UPC-A: ", "123456789012"},
    {1, "UPC-E: ", "123456789012"},
    {2, "EAN13: ", "123456789012"},
    {3, "EAN8: ", "1234567"},
    {4, "CODE39: ", "123456789012"},
    {5, "ITF25: ", "123456789012"},
    {6, "CODABAR: ", "A123456789012D"},
    {7, "CODE93: ", "123456789012"},
    {8, "CODE128: ", "123456789012"},
    {10, "PDF417: ", "123456789012"},
    {11, "GS1 DataBar Omnidirectional: ", "1234567890123"},
    {12, "GS1 DataBar Truncated: ", "1234567890123"},
    {13, "GS1 DataBar Limited: ", "1234567890123"},
    {14, "GS1 DataBar Expanded: ", "123456789012"},
    {15, "GS1 DataBar Stacked: ", "1234567890123"},
    {16, "GS1 DataBar Stacked Omnidirectional: ", "1234567890123"},
    {17, "GS1 DataBar Expanded Stacked: ", "123456789012"},
};

// Each item shows the name and carries the type value, so choosing "CODE32" feeds 20, not its
// position 17.
TItems PrinterBarcodeItems()
{
    TItems items;
    for (const TBarcode &b : kPrinterBarcodes)
        items.push_back(TItem::Fixed(QString::fromLatin1(b.Name), b.Value));
    return items;
}

const F kFields[] = {
    F::Text(&T::edtBarCode, "edtBarCode", N_("Данные штрихкода:"), "12345678901234567890").MaxLength(4096).Feeds(P::BarCode),
    F::Int(&T::edtBarWidth, "edtBarWidth", N_("Ширина штриха, точек:"), "2").Feeds(P::BarWidth),
    F::List(&T::cbBarcodeType, "cbBarcodeType", N_("Тип штрихкода:"), PrinterBarcodeItems()).Feeds(P::BarcodeType),
    F::Spin(&T::seLineNumber, "seLineNumber", N_("Высота штрихкода, точек:"), 100).Range(0, 1199).Feeds(P::LineNumber),
    F::Int(&T::edtFontType, "edtFontType", N_("Шрифт HRI"), "0").Feeds(P::FontType),
    F::Int(&T::edtHRIPosition, "edtHRIPosition", N_("Позиция HRI:"), "0").Feeds(P::HRIPosition),
    F::Check(&T::chkCutPaper, "chkCutPaper", N_("Выполнять отрезку"), true),
    F::Check(&T::chkPrintMaxWidth, "chkPrintMaxWidth", N_("Печатать максимальную ширину"), true),
};

const B kButtons[] = {
    B("btnPrintBarcode", N_("Печать штрихкода средствами принтера")).Click(&T::btnPrintBarcodeClick),
    B("btnPrintAll", N_("Печатать все штрих-коды")).Click(&T::btnPrintAllClick),
};

// Fields every print from this page writes. Type and data are added only for the single code.
const TFieldRefs kLayout = {P::LineNumber, P::BarWidth, P::HRIPosition, P::FontType};

} // namespace

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Штрихкод 2"));
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), ButtonColumn(this, kButtons), Stretch()}));
}

// The cut and its pause come before the test line, and each step runs only when its box is
// checked.
void TfmPrintBarcodePrinter::FollowUp(TDriver &d)
{
    if (chkCutPaper->isChecked()) {
        CutPaper(d);
        WaitMs(kCutPauseMs);
    }
    if (chkPrintMaxWidth->isChecked())
        PrintMaxWidthLine(d);
}

void TfmPrintBarcodePrinter::btnPrintBarcodeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, kLayout + TFieldRefs{P::BarcodeType, P::BarCode});
        Check(d.PrintBarcodeUsingPrinter());
        FollowUp(d);
    });
}

// A rule, the caption and the code for every sample; the first failure ends it.
void TfmPrintBarcodePrinter::btnPrintAllClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, kLayout);
        // Type and data go straight to the driver from each sample, so the type list and data
        // field are not used here. FollowUp runs once after all samples, not after each one.
        for (const TSample &s : kSamples) {
            // A rule of 35 dashes separates one sample from the next.
            d.SetStringForPrinting(QString(35, QLatin1Char('-')));
            Check(d.PrintString());
            d.SetStringForPrinting(QString::fromLatin1(s.Caption));
            Check(d.PrintString());
            d.SetBarcodeType(s.Type);
            d.SetBarCode(QString::fromLatin1(s.Data));
            Check(d.PrintBarcodeUsingPrinter());
        }
        FollowUp(d);
    });
}
