/*
 * Builds the text page from tables: single-line prints set up through field and button entries,
 * and a memo printed line by line in the chosen font. btnPrintClick runs inside a page loop,
 * writes the text flags and the font type, then hands the memo's lines to PrintLinesWithFont
 * together with FStop and the loop. The stop button only sets that flag.
 */
#include "testbench/pages/printing/fmuPrintText.h"

#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageLoop.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using T = TfmPrintText;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

// 4096 characters is the cap for both the single line and the memo.
constexpr int kMaxText = 4096;

const char *const kVerse = FIXED_("«Мой дядя самых честных правил,\n"
                                  "Когда не в шутку занемог,\n"
                                  "Он уважать себя заставил\n"
                                  "И лучше выдумать не мог.\n"
                                  "Его пример другим наука;\n"
                                  "Но, боже мой, какая скука\n"
                                  "С больным сидеть и день и ночь,\n"
                                  "Не отходя ни шагу прочь!\n"
                                  "Какое низкое коварство\n"
                                  "Полуживого забавлять,\n"
                                  "Ему подушки поправлять,\n"
                                  "Печально подносить лекарство,\n"
                                  "Вздыхать и думать про себя:\n"
                                  "Когда же черт возьмет тебя!»");

// Font numbers run from 1 to 9, starting at 1.
const F kFields[] = {
    F::Text(&T::edtString, "edtString", N_("Строка:"), FIXED_("Строка для печати")).MaxLength(kMaxText).Feeds(P::StringForPrinting),
    F::Spin(&T::seFontType, "seFontType", N_("Шрифт:"), 1).Range(1, 9).Feeds(P::FontType),
    ReceiptRibbonBox<T>(),
    JournalRibbonBox<T>(),
    SlipDocumentBox<T>(),
    CarryStringsBox<T>(),
    DelayedPrintBox<T>(),
    SlipCheckBox<T>(),
};

const F kTextFields[] = {
    F::Memo(&T::memText, "memText", N_("Текст:"), kVerse).MaxLength(kMaxText),
    F::Output(&T::edtLineCount, "edtLineCount", N_("Количество строк:")),
};

// The plain print and the wrapped print write AllTextFlags; the bold print and the font print
// write only TextFlags, the font print adding the font type. The two non-fiscal document buttons
// write nothing before their call.
const B kButtons[] = {
    B("btnPrintString", N_("Печать строки")).Writes(AllTextFlags() + TFieldRefs{P::StringForPrinting})
        .Calls(M::PrintString, TResultUse::Ignore),
    B("btnPrintWideString", N_("Жирная строка")).Writes(TextFlags() + TFieldRefs{P::StringForPrinting})
        .Calls(M::PrintWideString, TResultUse::Ignore),
    B("btnPrintStringWithFont", N_("Строка шрифтом")).Writes(TextFlags() + TFieldRefs{P::StringForPrinting, P::FontType})
        .Calls(M::PrintStringWithFont, TResultUse::Ignore),
    B("btnPrintStringWithWrap", N_("Печать строки c переносом")).Writes(AllTextFlags() + TFieldRefs{P::StringForPrinting})
        .Calls(M::PrintStringWithWrap, TResultUse::Ignore),
    B("btnOpenNonfiscalDocument", N_("Открыть нефискальный документ")).Calls(M::OpenNonfiscalDocument, TResultUse::Ignore),
    B("btnCloseNonfiscalDocument", N_("Закрыть нефискальный документ")).Calls(M::CloseNonFiscalDocument, TResultUse::Ignore),
};

const B kTextButtons[] = {
    B("btnPrint", N_("Печать")).Click(&T::btnPrintClick),
    B("btnStop", N_("Прервать")).Into(&T::btnStop).Click(&T::btnStopClick),
    B("btnOpenFile", N_("Открыть файл")).Click(&T::btnOpenFileClick),
    B("btnSaveFile", N_("Сохранить в файл")).Click(&T::btnSaveFileClick),
};

} // namespace

TfmPrintText::TfmPrintText(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Текст"));
    // The text row gets stretch 1, so the memo takes all the spare height.
    SetPageLayout(this, Column({Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}),
                                {Row({{FieldGrid(this, kTextFields), 1}, ButtonColumn(this, kTextButtons)}), 1}}));
    HoldDisabled(btnStop, true);
    // edtLineCount is hooked to the memo here, and UpdatePage also sets it from the same line
    // split.
    ShowLineCount(memText, edtLineCount);
}

// TextFieldLines is the same split that btnPrintClick prints, so the count matches the lines sent
// when no stop intervenes.
void TfmPrintText::UpdatePage() { edtLineCount->setText(QString::number(TextFieldLines(memText).size())); }

void TfmPrintText::btnPrintClick()
{
    FStop.Stopped = false;
    RunPageLoop(
        this, [this] { FStop.Stopped = true; },
        [this](TPageLoop &Loop) {
            // The stop button is enabled only inside the loop; the third callback disables it
            // again.
            HoldDisabled(btnStop, false);
            TDriver &d = *Driver();
            // The station flags and the font type reach the driver before printing; the
            // single-line field is not written.
            WriteFields(this, d, TextFlags() + TFieldRefs{P::FontType});
            PrintLinesWithFont(d, TextFieldLines(memText), FStop, Loop);
        },
        [this] { HoldDisabled(btnStop, true); });
}

void TfmPrintText::btnOpenFileClick() { RunGuarded([this] { LoadTextFile(this, memText); }); }

void TfmPrintText::btnSaveFileClick() { RunGuarded([this] { SaveTextFile(this, memText); }); }
