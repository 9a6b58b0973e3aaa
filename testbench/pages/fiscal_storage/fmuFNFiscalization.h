#pragma once
// Page "Фискализация ФН" of the group "ФН сервис": registers the register with its fiscal
// storage, re-registers it (with or without a new storage), reads the registration results back,
// and reads a registration document or one of its tags from the storage.

#include "testbench/shell/untPages.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDriver;
class TReportLines;

class TfmFNFiscalization : public TPage {
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget *Parent = nullptr);

    void UpdatePage() override;

    void BeginFiscalizationClick();
    void FiscalizationClick();
    void BuildReregistrationReportClick();
    void GetFiscalizationResultClick();
    void GetFiscalizationResultByNumberClick();
    void ReadRegistrationDocClick();
    void ReadRegistrationTagClick();
    void ReasonCodesClick();

    // The masks of the boxes into the read-only fields.
    void TaxSystemClick();
    void WorkModeClick();
    // The time-zone box to no selection, the machine number field by "Автоматический режим",
    // the INN field's length by the taxpayer type.
    void UpdateForm();
    // The hint of the time-zone box for its selection.
    void TimeZoneChanged();
    // The hint of a zone (1..11), or of no selection (0).
    static QString TimeZoneHint(int Zone);

    QLineEdit *edtINN = nullptr;
    QComboBox *cbINNType = nullptr;
    QLineEdit *edtKKTRegistrationNumber = nullptr;
    QLineEdit *edtTaxType = nullptr;
    QLineEdit *edtWorkMode = nullptr;
    QLineEdit *edtWorkModeEx = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbTimeZone = nullptr;
    QComboBox *cbReportTypeInt = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QLineEdit *edtReasonCodeEx = nullptr;
    QLineEdit *edtRegistrationNumber = nullptr;
    QLineEdit *edtTagNumber = nullptr;
    QPushButton *btn1 = nullptr;
    QPlainTextEdit *Memo = nullptr;
    // The boxes with their bits.
    std::vector<std::pair<QCheckBox *, int>> TaxBoxes;
    std::vector<QCheckBox *> WorkModeBoxes;   // bits 0..7
    std::vector<QCheckBox *> WorkModeExBoxes; // bits 0..7

private:
    // Asks before a report with the special operating conditions the firmware or the storage
    // may lack; false when the user cancels.
    bool CheckAndQueryForOSU();
    void CheckINNLength() const;
    // Registration or re-registration report, after the questions and checks.
    void BuildReport(bool Reregistration);
    void ShowFiscalizationResult(TReportLines &Report, TDriver &Driver, bool ByNumber);
    void AddTaxSystemBlock(TReportLines &Report, int TaxType);
    void AddWorkModeBlock(TReportLines &Report, int WorkMode);
    void AddWorkModeExBlock(TReportLines &Report, int WorkModeEx);
};
