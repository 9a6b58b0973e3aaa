#pragma once
// "Выберите тип работы": the kind of work of this pass.

#include "wizard/frame/ParamPage.h"

class QLabel;
class QListWidget;
class TZelmar;

namespace wizard {

// The work types in list order; the last one only for registers with an OFD table.
enum class TWorkType {
    Registration = 0,
    ReregistrationKeepFN = 1,
    ReregistrationNewFN = 2,
    CalculationStateReport = 3,
    CloseFN = 4,
    OFDSetting = 5,
};

class TfmSelectWorkType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectWorkType(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLabel *lblDevice = nullptr;
    QListWidget *lbWorkType = nullptr;
};

// True when the register has an OFD table (model parameter 73 above 0); false also when the
// parameter cannot be read.
bool RegisterHasOFDTable(TZelmar &Driver);

} // namespace wizard
