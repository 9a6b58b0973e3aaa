#pragma once
// "Регистрация ККТ" shows what the registration will send and performs it; "Печать чека о
// фискализации" reads the result back from the register and shows, prints and saves the
// registration report.

#include "wizard/frame/ParamPage.h"
#include "wizard/registration/slip.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wizard {

class TfmFiscalizationBefore : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationBefore(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLabel *lblHeading = nullptr;
    QPlainTextEdit *memReport = nullptr;

private:
    TSlip FSlip;
};

class TfmFiscalizationInfo : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFiscalizationInfo(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    void btnPrintClick();
    void btnSaveClick();
    void btnSaveX5Click();
    // The report's lines as the text box holds them.
    QStringList ReportLines() const;

    QLabel *lblHeading = nullptr;
    QPlainTextEdit *memReport = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnSaveX5 = nullptr;

private:
    TSlip FSlip;
};

// A text box for a report: read-only, fixed-width characters, scrolled both ways, no wrapping.
QPlainTextEdit *MakeReportBox(QWidget *Parent);

} // namespace wizard
