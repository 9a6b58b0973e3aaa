#pragma once
// "Проверка отправки данных в ОФД": how many documents the fiscal storage still has to send to
// the OFD, read on show and on "Обновить состояние".

#include "wizard/frame/ParamPage.h"

class QLabel;
class QPushButton;

namespace wizard {

class TfmOFDExchangeState : public TParamPage {
    Q_OBJECT
public:
    explicit TfmOFDExchangeState(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    // Reads the exchange state and shows it.
    void UpdateState();

    QLabel *lblStatus = nullptr;
    QPushButton *btnUpdate = nullptr;
};

} // namespace wizard
