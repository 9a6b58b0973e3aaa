/*
 * Prints barcodes in three ways: as lines, as graphics, and through PrintBarCode. Each handler
 * writes its own set of fields to the driver and checks the print result. It then optionally
 * prints a maximum-width line or graphic, and optionally cuts the paper through CutPaperIfAsked.
 * Pauses of kStepPauseMs separate these steps.
 */
#include "testbench/pages/printing/fmuPrintBarcode.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untBarcodeSteps.h"
#include "testbench/pages/printing/untPrintPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

using T = TfmPrintBarcode;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

constexpr int kStepPauseMs = 100;

TItems BarcodeTypes()
{
    // The position of each item matches the number at the start of its label, 0 to 12.
    return IndexItems({N_("0. Code128A (только линии)"), N_("1. Code128B (только линии)"), N_("2. Code128C (только линии)"),
                       N_("3. QR Code (только графика)"), FIXED_("4. Code128 auto"), FIXED_("5. Code39"), FIXED_("6. Code93"),
                       FIXED_("7. ITF14"), FIXED_("8. UPCA"), FIXED_("9. UPCE"), N_("10. PDF417 (только графика)"),
                       N_("11. AZTEC (только графика)"), FIXED_("12. ITF 2 of 5 Interleaved")});
}

const F kFields[] = {
    F::Text(&T::edtBarCode, "edtBarCode", N_("Данные штрихкода:"), "12345678901234567890").MaxLength(4096).Feeds(P::BarCode),
    F::List(&T::cbBarcodeType, "cbBarcodeType", N_("Тип штрихкода:"), BarcodeTypes()).Feeds(P::BarcodeType),
    F::Int(&T::edtBarWidth, "edtBarWidth", N_("Ширина штриха, точек:"), "2").Feeds(P::BarWidth),
    F::List(&T::cbBarcodeAlignment, "cbBarcodeAlignment", N_("Выравнивание:"), IndexItems({N_("По центру"), N_("Влево"), N_("Вправо")}))
        .Feeds(P::BarcodeAlignment),
    F::List(&T::cbPrintBarcodeText, "cbPrintBarcodeText", N_("Печать текста:"),
            IndexItems({N_("не печатать"), N_("под штрихкодом"), N_("над штрихкодом"), N_("под и над штрихкодом")}))
        .Feeds(P::PrintBarcodeText),
    F::Spin(&T::seLineNumber, "seLineNumber", N_("Высота штрихкода, точек:"), 100).Range(0, 1199).Feeds(P::LineNumber),
    F::Spin(&T::seFirstLineNumber, "seFirstLineNumber", N_("Номер первой линии:"), 1).Range(0, 1199).Feeds(P::FirstLineNumber),
    F::Check(&T::chkLineSwapBytes, "chkLineSwapBytes", N_("Переворачивать байты")).Feeds(P::LineSwapBytes),
    F::Check(&T::chkPrintMaxWidth, "chkPrintMaxWidth", N_("Печатать максимальную ширину")),
    F::Check(&T::chkCutPaper, "chkCutPaper", N_("Выполнять отрезку"), true),
};

const B kButtons[] = {
    B("btnPrintBarcodeLine", N_("Печать штрихкода линией")).Click(&T::btnPrintBarcodeLineClick),
    B("btnPrintBarcodeGraph", N_("Печать штрихкода графикой")).Click(&T::btnPrintBarcodeGraphClick),
    B("btnPrintBarCode", N_("Печать штрихкода (EAN13)")).Click(&T::btnPrintBarCodeClick),
};

} // namespace

TfmPrintBarcode::TfmPrintBarcode(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Штрихкод"));
    SetPageLayout(this, Row({Column({FieldGrid(this, kFields), Stretch()}), ButtonColumn(this, kButtons), Stretch()}));
}

// The paper cut after a print, when the page asks for it, with a pause on either side.
void TfmPrintBarcode::CutPaperIfAsked(TDriver &d)
{
    // With the box unchecked there is no pause either.
    if (!chkCutPaper->isChecked())
        return;
    // Asking for the cut adds 200 ms in all, 100 ms before it and 100 ms after.
    WaitMs(kStepPauseMs);
    CutPaper(d);
    WaitMs(kStepPauseMs);
}

void TfmPrintBarcode::btnPrintBarcodeLineClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // The line and graph prints set this first, but btnPrintBarCodeClick does not.
        d.SetUseReceiptRibbon(true);
        // Only the line print writes LineSwapBytes, while the graph print writes FirstLineNumber
        // instead.
        WriteFields(this, d, {P::LineNumber, P::BarCode, P::BarcodeType, P::BarWidth, P::BarcodeAlignment, P::PrintBarcodeText,
                              P::LineSwapBytes});
        Check(d.PrintBarcodeLine());
        // Here the pause follows the maximum-width line, whereas the graph print pauses before its
        // maximum-width graphic.
        if (chkPrintMaxWidth->isChecked()) {
            PrintMaxWidthLine(d);
            WaitMs(kStepPauseMs);
        }
        CutPaperIfAsked(d);
    });
}

void TfmPrintBarcode::btnPrintBarcodeGraphClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        d.SetUseReceiptRibbon(true);
        WriteFields(this, d, {P::LineNumber, P::FirstLineNumber, P::BarCode, P::BarcodeType, P::BarWidth, P::BarcodeAlignment,
                              P::PrintBarcodeText});
        Check(d.PrintBarcodeGraph());
        if (chkPrintMaxWidth->isChecked()) {
            WaitMs(kStepPauseMs);
            PrintMaxWidthGraph(d);
        }
        CutPaperIfAsked(d);
    });
}

void TfmPrintBarcode::btnPrintBarCodeClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        // Only the barcode data is written, so type, bar width, alignment and height are not sent
        // for this print.
        WriteFields(this, d, {P::BarCode});
        Check(d.PrintBarCode());
        if (chkPrintMaxWidth->isChecked()) {
            PrintMaxWidthLine(d);
            WaitMs(kStepPauseMs);
        }
        CutPaperIfAsked(d);
    });
}
