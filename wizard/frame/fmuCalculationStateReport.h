#pragma once
// "Отчет о текущем состоянии расчетов": prints the report on the current state of settlements.

#include "wizard/frame/ParamPage.h"

namespace wizard {

class TfmCalculationStateReport : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCalculationStateReport(QWidget *Parent = nullptr);
    void Next() override;
};

} // namespace wizard
