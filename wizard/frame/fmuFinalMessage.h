#pragma once
// "Завершение": every step is done; "Далее" returns to the start.

#include "wizard/frame/ParamPage.h"

namespace wizard {

class TfmFinalMessage : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFinalMessage(QWidget *Parent = nullptr);
    void Next() override;
};

} // namespace wizard
