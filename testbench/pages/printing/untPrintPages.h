#pragma once
// What the printing pages share: the check boxes of the print stations and their order of
// writing, a text field with its line count, text files, and a stop flag for long loops.

#include "common/LangUtils.h"
#include "testbench/shell/untPageKit.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TPageLoop;

// The station flags as the pages write them: the receipt tape, the journal, the slip document,
// and after them the flags that a method takes as well.
inline TFieldRefs StationFlags() { return {TProp::UseReceiptRibbon, TProp::UseJournalRibbon, TProp::UseSlipDocument}; }
// The five flags of text printing (without UseSlipCheck) and all six.
inline TFieldRefs TextFlags()
{
    return {TProp::UseReceiptRibbon, TProp::UseJournalRibbon, TProp::UseSlipDocument, TProp::CarryStrings, TProp::DelayedPrint};
}
inline TFieldRefs AllTextFlags()
{
    TFieldRefs flags = TextFlags();
    flags.push_back(TProp::UseSlipCheck);
    return flags;
}
// The five flags of graphics printing.
inline TFieldRefs GraphicsFlags()
{
    return {TProp::UseReceiptRibbon, TProp::UseJournalRibbon, TProp::UseSlipDocument, TProp::DelayedPrint, TProp::UseSlipCheck};
}
inline TFieldRefs operator+(TFieldRefs Left, const TFieldRefs &Right)
{
    Left.insert(Left.end(), Right.begin(), Right.end());
    return Left;
}

// The check box of a station flag on page class P, which has a member of that name.
template <class P> TField<P> ReceiptRibbonBox()
{
    return TField<P>::Check(&P::chkUseReceiptRibbon, "chkUseReceiptRibbon", N_("Чековая лента"), true).Feeds(TProp::UseReceiptRibbon);
}
template <class P> TField<P> JournalRibbonBox()
{
    return TField<P>::Check(&P::chkUseJournalRibbon, "chkUseJournalRibbon", N_("Контрольная лента"), true).Feeds(TProp::UseJournalRibbon);
}
template <class P> TField<P> SlipDocumentBox(const char *Caption = N_("ПД"), bool Default = true)
{
    return TField<P>::Check(&P::chkUseSlipDocument, "chkUseSlipDocument", Caption, Default).Feeds(TProp::UseSlipDocument);
}
template <class P> TField<P> CarryStringsBox()
{
    return TField<P>::Check(&P::chkCarryStrings, "chkCarryStrings", N_("Переносить строки")).Feeds(TProp::CarryStrings);
}
template <class P> TField<P> DelayedPrintBox()
{
    return TField<P>::Check(&P::chkDelayedPrint, "chkDelayedPrint", N_("Отложенная печать")).Feeds(TProp::DelayedPrint);
}
template <class P> TField<P> SlipCheckBox()
{
    return TField<P>::Check(&P::chkUseSlipCheck, "chkUseSlipCheck", N_("Слип-чек")).Feeds(TProp::UseSlipCheck);
}

// Keeps Count showing the number of lines of Text, now and on every change.
void ShowLineCount(QPlainTextEdit *Text, QLineEdit *Count);
// The lines of a multi-line text field (an empty field has none).
QStringList TextFieldLines(const QPlainTextEdit *Text);

// The text file dialogs of the pages: "Текстовые файлы (*.txt)" and "Все файлы (*.*)".
// Loading replaces the field's text (a file that cannot be read raises EFileError); saving asks
// for the name (and before overwriting) and writes the lines atomically. Cancel does nothing.
void LoadTextFile(QWidget *Page, QPlainTextEdit *Text);
void SaveTextFile(QWidget *Page, const QPlainTextEdit *Text);

// The label that shows a page's picture, centred, named Name, owned by Page.
QLabel *PictureLabel(QWidget *Page, const char *Name);

// The folder of the bench's program file, where file choosers start.
QString ProgramFolder();

// A loop's stop flag: cleared when the loop starts, set by its "Прервать".
struct TStopFlag {
    bool Stopped = false;
};

// Prints Lines one by one in the font already written to the driver, letting the page's events
// through after each, until the last line or until Stop is set.
void PrintLinesWithFont(TDriver &Driver, const QStringList &Lines, const TStopFlag &Stop, TPageLoop &Loop);
