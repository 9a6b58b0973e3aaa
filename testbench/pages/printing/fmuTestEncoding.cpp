/*
 * Fills the memo with generated character tables and prints its lines in a chosen font. Each
 * generator returns a QStringList, which ShowLines joins with line feeds into the memo, replacing
 * what was there. btnPrintClick prints the memo as the text page does, but with every station
 * switched on and slip check off, whatever other pages set. The font dialog changes only the
 * memo's screen font; the printed font comes from seFontType.
 */
#include "testbench/pages/printing/fmuTestEncoding.h"

#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"

#include <QFontDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using T = TfmTestEncoding;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;

// 12 lines of 8 code points cover U+0530..U+058F, 96 in all.
constexpr char32_t kArmenianFirst = 0x0530;
constexpr int kArmenianLines = 12;
constexpr int kArmenianPerLine = 8;

// Font numbers here run from 1 to 10, and the memo is capped at 4096 characters.
const F kFields[] = {
    F::Memo(&T::memText, "memText", N_("Текст:")).MaxLength(4096),
    F::Output(&T::edtLineCount, "edtLineCount", N_("Количество строк:")),
    F::Spin(&T::seFontType, "seFontType", N_("Шрифт:"), 1).Range(1, 10).Feeds(P::FontType),
};

const B kButtons[] = {
    B("btnPrint", N_("Печать")).Click(&T::btnPrintClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
    B("btnLoad", N_("Загрузить")).Click(&T::btnLoadClick),
    B("btnSave", N_("Сохранить")).Click(&T::btnSaveClick),
    B("btnCodePage", N_("Кодовая страница")).Click(&T::btnCodePageClick),
    B("btnRegisterCodePage", N_("Кодовая страница ФР")).Click(&T::btnRegisterCodePageClick),
    B("btnArmenian", N_("Армянский текст")).Click(&T::btnArmenianClick),
    B("btnFont", N_("Шрифт (Font)")).Click(&T::btnFontClick),
};

// "0x" and upper-case digits, at least Digits of them.
QString Hex(int Value, int Digits) { return QStringLiteral("0x") + QStringLiteral("%1").arg(Value, Digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QStringList CodePageLines()
{
    QStringList lines;
    for (int i = 0; i < 16; ++i) {
        QString chars;
        for (int code = i * 16; code < i * 16 + 16; ++code)
            chars += QChar(code);
        lines << Hex(i * 16, 2) + QLatin1Char(' ') + chars;
    }
    return lines;
}

QStringList RegisterCodePageLines()
{
    QStringList lines;
    for (int i = 0; i < 32; ++i) {
        QString escapes;
        for (int code = i * 8; code < i * 8 + 8; ++code)
            escapes += QStringLiteral("&#%1;").arg(code);
        lines << Hex(i * 8, 2) + QLatin1Char(' ') + escapes;
    }
    return lines;
}

QStringList ArmenianLines()
{
    QStringList lines;
    for (int i = 0; i < kArmenianLines; ++i) {
        const char32_t first = kArmenianFirst + char32_t(i * kArmenianPerLine);
        QString chars;
        for (int k = 0; k < kArmenianPerLine; ++k)
            chars += QChar(char16_t(first + char32_t(k)));
        lines << Hex(int(first), 4) + QStringLiteral(": ") + chars;
    }
    return lines;
}

TfmTestEncoding::TfmTestEncoding(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Кодировки"));
    SetPageLayout(this, Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}));
    // Without wrapping, each table line keeps to one row on screen.
    memText->setLineWrapMode(QPlainTextEdit::NoWrap);
    HoldDisabled(btnStop, true);
    ShowLineCount(memText, edtLineCount);
}

void TfmTestEncoding::UpdatePage() { edtLineCount->setText(QString::number(TextFieldLines(memText).size())); }

void TfmTestEncoding::ShowLines(const QStringList &Lines) { memText->setPlainText(Lines.join(QLatin1Char('\n'))); }

void TfmTestEncoding::btnCodePageClick() { ShowLines(CodePageLines()); }
void TfmTestEncoding::btnRegisterCodePageClick() { ShowLines(RegisterCodePageLines()); }
void TfmTestEncoding::btnArmenianClick() { ShowLines(ArmenianLines()); }

void TfmTestEncoding::btnFontClick()
{
    bool ok = false;
    // A cancelled dialog leaves ok false and the font unchanged.
    const QFont font = QFontDialog::getFont(&ok, memText->font(), this);
    if (ok)
        memText->setFont(font);
}

void TfmTestEncoding::btnLoadClick() { RunGuarded([this] { LoadTextFile(this, memText); }); }
void TfmTestEncoding::btnSaveClick() { RunGuarded([this] { SaveTextFile(this, memText); }); }

void TfmTestEncoding::btnPrintClick()
{
    FStop.Stopped = false;
    RunPageLoop(
        this, [this] { FStop.Stopped = true; },
        [this](TPageLoop &Loop) {
            HoldDisabled(btnStop, false);
            TDriver &d = *Driver();
            // Only the font type is taken from the fields; the stations are fixed below.
            WriteFields(this, d, {P::FontType});
            d.SetUseReceiptRibbon(true);
            d.SetUseJournalRibbon(true);
            d.SetUseSlipDocument(true);
            d.SetUseSlipCheck(false);
            PrintLinesWithFont(d, TextFieldLines(memText), FStop, Loop);
        },
        [this] { HoldDisabled(btnStop, true); });
}
