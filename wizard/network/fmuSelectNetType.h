#pragma once
// "Выберите тип подключения к ОФД": how the register reaches its OFD (Ethernet, WiFi, RNDIS).

#include "wizard/frame/ParamPage.h"

class QListWidget;

namespace wizard {

class TfmSelectNetType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectNetType(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QListWidget *lbNetType = nullptr;
};

} // namespace wizard
