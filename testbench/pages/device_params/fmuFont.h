#pragma once
// Page "Шрифты" of the group "Параметры устройства": the printer's font metrics, a character
// sample on paper, loading the user font, its hash, and the reset of the font.

#include "testbench/shell/untPages.h"

class QLineEdit;
class QPlainTextEdit;
class TDriver;
class TReportLines;

class TfmFont : public TPage {
    Q_OBJECT
public:
    explicit TfmFont(QWidget *Parent = nullptr);

    void btnGetFontMetricsClick();
    void btnGetAllFontMetricsClick();
    void btnPrintSampleClick();
    void btnLoadFontClick();
    void btnLoadSmallFontClick();
    void ShowFontHash(TReportLines &Report, TDriver &Driver);

    QLineEdit *edtFontType = nullptr;
    QPlainTextEdit *Memo = nullptr;

private:
    void LoadFont(const QString &FileName);
};

// The small user font that comes with the bench: "../Fonts/font_9.spf" from the program's folder.
QString GetSmallFontFileName();
// The lines of the character sample: line i (0..15) "0x%.2x " and the characters i*16..i*16+15.
QStringList FontSampleLines();
