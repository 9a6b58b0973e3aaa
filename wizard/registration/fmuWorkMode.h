#pragma once
// "Тип налогообложения и режим работы ККТ": tax systems, work modes, additional work modes,
// agent kinds, the automat number, the re-registration reason with the extended reason codes,
// and the register's time zone.

#include "wizard/frame/ParamPage.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wizard {

class TfmReasonCodes;

// The hint of a time zone (position 1..11): the zone in words and the federal subjects in it;
// for no zone, the request to choose one.
QString TimeZoneHint(int Zone);

class TfmWorkMode : public TParamPage {
    Q_OBJECT
public:
    explicit TfmWorkMode(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;
    void btnReasonCodesClick();

    // One check box per bit of a code set.
    struct TBitBox {
        int Bit;
        QCheckBox *Box;
    };
    std::vector<TBitBox> TaxSystems;
    std::vector<TBitBox> WorkModes;
    std::vector<TBitBox> WorkModesEx;
    std::vector<TBitBox> Agents;
    QGroupBox *grpAgents = nullptr; // its title is the label "Признак агента"
    QLineEdit *edtAutomatNumber = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QLabel *lblReasonCodesEx = nullptr;
    QLineEdit *edtReasonCodesEx = nullptr;
    QPushButton *btnReasonCodes = nullptr;
    QComboBox *cbTimeZone = nullptr;
    TfmReasonCodes *ReasonCodesDialog = nullptr;

private:
    void UpdateAutomat();
    void ClearTimeZone();
};

} // namespace wizard
