#pragma once
// Page "Агент" of the group "ФН чеки (ФФД 1.05-1.2)": the agent attributes of the current
// position or of the whole receipt (agent sign, agent data, supplier data, supplier INN). The
// operations page calls the position sends after adding a position.

#include "testbench/shell/untPages.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The values of a field that takes several: split at commas and at blanks outside double
// quotes (a quoted part is one value, without its quotes), each trimmed; empty parts dropped.
QStringList SplitTagValues(const QString &Text);

class TfmFNAgent : public TPage {
    Q_OBJECT
public:
    explicit TfmFNAgent(QWidget *Parent = nullptr);
    void UpdatePage() override;

    // The agent sign: bits 0..6 from the agent check boxes.
    int GetAgentSign() const;
    bool PositionMode() const;

    // The sends; each call goes through the page check (the first failure ends the action).
    void SendAgentSign(bool Position);
    void SendAgentData(bool Position);
    void SendSupplierINN();
    void SendSupplierData(bool Position);
    void SendAgentSignPosition() { SendAgentSign(true); }
    void SendAgentDataPosition() { SendAgentData(true); }
    void SendSupplierDataPosition() { SendSupplierData(true); }

    // Enables what the chosen mode takes: the supplier INN and name only for a position.
    void UpdateView();

    void btnAgentSignClick();
    void btnAgentDataClick();
    void btnSupplierINNClick();
    void btnSupplierDataClick();

    QRadioButton *rbTagsPosition = nullptr;
    QRadioButton *rbTagsDocument = nullptr;
    QCheckBox *chkAgent0 = nullptr, *chkAgent1 = nullptr, *chkAgent2 = nullptr, *chkAgent3 = nullptr,
              *chkAgent4 = nullptr, *chkAgent5 = nullptr, *chkAgent6 = nullptr;
    QLineEdit *edt1075 = nullptr, *edt1044 = nullptr, *edt1073 = nullptr, *edt1074 = nullptr, *edt1026 = nullptr,
              *edt1005 = nullptr, *edt1016 = nullptr, *edt1171 = nullptr, *edt1225 = nullptr, *edtSupplierINN = nullptr;
    QCheckBox *chkUse1075 = nullptr, *chkUse1044 = nullptr, *chkUse1073 = nullptr, *chkUse1074 = nullptr,
              *chkUse1026 = nullptr, *chkUse1005 = nullptr, *chkUse1016 = nullptr, *chkUse1171 = nullptr,
              *chkUse1225 = nullptr, *chkUse1226 = nullptr;
    QPushButton *btnSupplierINN = nullptr;
};
