/*
 * Reads the register's print buffer: its line counts, one line by number, or every line into the
 * memo; the buffer can also be cleared. Reading the whole buffer runs in a page loop that
 * processes events between lines. This lets the Stop button set the shared stop flag and end the
 * loop after the current line. Stop stays disabled except while that loop runs.
 */
#include "testbench/pages/printing/fmuPrintBuffer.h"

#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using T = TfmPrintBuffer;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

// Position of "Все символы" in the format list, used as the default selection.
constexpr int kAllCharacters = 2;

const F kFields[] = {
    F::Int(&T::edtLineNumber, "edtLineNumber", N_("Номер строки:"), "0").Range(0, 65535).Feeds(P::LineNumber),
    F::List(&T::cbPrintBufferFormat, "cbPrintBufferFormat", N_("Формат строки:"),
            IndexItems({N_("Без изменений"), N_("Только текст"), N_("Все символы")}), kAllCharacters)
        .Feeds(P::PrintBufferFormat),
};

const B kButtons[] = {
    B("btnLineCount", N_("Получить количество строк")).Click(&T::btnLineCountClick),
    B("btnReadLine", N_("Получить строку по номеру")).Click(&T::btnReadLineClick),
    B("btnReadBuffer", N_("Получить весь буфер")).Click(&T::btnReadBufferClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
    B("btnClearPrintBuffer", N_("Очистить буфер печати")).Calls(TMethod::ClearPrintBuffer).KeepsOutput(),
    B("btnClearOutput", N_("Очистить")).Click(&T::btnClearOutputClick),
};

// For example, a label and 12 give "label : 12", with the label translated.
QString Counted(const char *Label, int Count) { return QStringLiteral("%1 : %2").arg(GetRes(Label)).arg(Count); }

} // namespace

TfmPrintBuffer::TfmPrintBuffer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Буфер"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), {ReportArea(this, &T::Memo), 1}}), 1}, ButtonColumn(this, kButtons)}));
    HoldDisabled(btnStop, true);
}

void TfmPrintBuffer::btnLineCountClick()
{
    RunReport(*this, [](TReportLines &r, TDriver &d) {
        // One read fills both counts shown below.
        Check(d.ReadPrintBufferLineNumber());
        r.AddPlain(Counted(N_("Количество строк в буфере печати"), d.PrintBufferLineNumber()));
        r.AddPlain(Counted(N_("Количество напечатаных строк"), d.LineNumber()));
    });
}

void TfmPrintBuffer::btnReadLineClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        // The chosen number and format are sent first, and the line comes back in
        // StringForPrinting.
        WriteFields(this, d, {P::LineNumber, P::PrintBufferFormat});
        Check(d.ReadPrintBufferLine());
        r.AddPlain(d.StringForPrinting());
    });
}

void TfmPrintBuffer::btnReadBufferClick()
{
    // Reset here so that an earlier Stop does not end this read before it begins.
    FStop.Stopped = false;
    Memo->clear();
    RunPageLoop(
        this, [this] { FStop.Stopped = true; },
        [this](TPageLoop &Loop) {
            HoldDisabled(btnStop, false);
            TDriver &d = *Driver();
            WriteFields(this, d, {P::PrintBufferFormat});
            Check(d.ReadPrintBufferLineNumber());
            const int count = d.PrintBufferLineNumber();
            // Lines run from 0 to count − 1, and the stop flag is checked before each read.
            for (int k = 0; k < count && !FStop.Stopped; ++k) {
                d.SetLineNumber(k);
                Check(d.ReadPrintBufferLine());
                Memo->appendPlainText(QStringLiteral("%1: %2").arg(k, 3, 10, QLatin1Char('0')).arg(d.StringForPrinting()));
                // Lets a Stop click reach btnStopClick between lines.
                Loop.ProcessEvents();
            }
        },
        [this] { HoldDisabled(btnStop, true); });
}

void TfmPrintBuffer::btnClearOutputClick() { Memo->clear(); }
