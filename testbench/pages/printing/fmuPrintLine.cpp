/*
 * Prints lines of dots in two ways. One is hex data repeated a given number of times, with the
 * graphics flags; the other is a solid black line of a chosen byte length. The black line is
 * checked against the paper width first, and a line that is too long shows an error and prints
 * nothing.
 */
#include "testbench/pages/printing/fmuPrintLine.h"

#include "common/BinUtils.h"
#include "common/ui/MessageBoxes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/printing/untPrintPages.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

using T = TfmPrintLine;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

const F kLineFields[] = {
    F::Text(&T::edtLineDataHex, "edtLineDataHex", N_("Данные, Hex:"), "FF FF FF FF FF FF FF FF FF FF FF FF ").MaxLength(4096)
        .Feeds(P::LineDataHex),
    F::Int(&T::edtLineNumber, "edtLineNumber", N_("Количество, 0..65535:"), "10").Range(1, 65535).Feeds(P::LineNumber),
    F::Check(&T::chkLineSwapBytes, "chkLineSwapBytes", N_("Переворачивать байты")).Feeds(P::LineSwapBytes),
    ReceiptRibbonBox<T>(),
    JournalRibbonBox<T>(),
    SlipDocumentBox<T>(),
    DelayedPrintBox<T>(),
    SlipCheckBox<T>(),
};
const B kLineButtons[] = {
    B("btnPrintLine", N_("Печать линии")).Writes(GraphicsFlags() + TFieldRefs{P::LineDataHex, "edtLineNumber", P::LineSwapBytes})
        .Calls(TMethod::PrintLine, TResultUse::Ignore),
};

const F kBlackFields[] = {
    F::Int(&T::edtBlackLineCount, "edtBlackLineCount", N_("Количество линий:"), "20").Range(1, 65535),
    F::Int(&T::edtBlackLineBytes, "edtBlackLineBytes", N_("Длина линии, байт:"), "0").Range(0, INT32_MAX),
};
const B kBlackButtons[] = {
    B("btnPrintBlackLine", N_("Печать линии")).Click(&T::btnPrintBlackLineClick),
};

} // namespace

TfmPrintLine::TfmPrintLine(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Линия"));
    SetPageLayout(this,
                  Column({Group(N_("Печать произвольной линии"), Row({{FieldGrid(this, kLineFields), 1}, ButtonColumn(this, kLineButtons)}),
                                "gbLine"),
                          Group(N_("Печать черной линии"), Row({{FieldGrid(this, kBlackFields), 1}, ButtonColumn(this, kBlackButtons)}),
                                "gbBlackLine"),
                          Stretch()}));
}

// The width the paper takes, in bytes: the model's line width, or the receipt font's print width.
void TfmPrintLine::btnPrintBlackLineClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        const int bytes = int(FieldValue(edtBlackLineBytes).toLongLong());
        const int count = int(FieldValue(edtBlackLineCount).toLongLong());
        // Font 1 is set before the width is read, so the fallback below reads that font's metrics.
        d.SetFontType(1);
        int width = d.MaxLineWidth();
        // When the model reports a line width of 0, the font's print width in dots is divided by 8
        // to get bytes. For example, 576 dots give 72 bytes, so a request for 80 bytes then fails.
        if (width == 0) {
            Check(d.GetFontMetrics());
            width = d.PrintWidth() / 8;
        }
        if (bytes > width) {
            ShowErrorBox(GetRes("Неверная длина линии"));
            return;
        }
        // Every byte is 0xFF, so every dot of the line is black.
        d.SetLineData(BytesToString(QByteArray(bytes, char(0xFF))));
        d.SetLineNumber(count);
        d.PrintLine();
    });
}
