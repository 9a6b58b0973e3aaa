#pragma once
// "Версия ФФД": the fiscal data format the register is registered with.

#include "wizard/frame/ParamPage.h"

class QListWidget;

namespace wizard {

class TfmFFD : public TParamPage {
    Q_OBJECT
public:
    explicit TfmFFD(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QListWidget *lbFFD = nullptr;
};

// True when the firmware version (ECRSoftVersion) is known to carry format 1.2.
bool FirmwareKnowsFFD12(const QString &SoftVersion);

} // namespace wizard
