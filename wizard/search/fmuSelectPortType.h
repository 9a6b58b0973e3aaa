#pragma once
// "Выберите тип подключения к ККТ": a serial port or the network, and the system
// administrator's password every later command of the wizard runs with.

#include "wizard/frame/ParamPage.h"

class QLineEdit;
class QListWidget;

namespace wizard {

class TfmSelectPortType : public TParamPage {
    Q_OBJECT
public:
    explicit TfmSelectPortType(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QListWidget *lbPortType = nullptr;
    QLineEdit *edtPassword = nullptr;

protected:
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
};

} // namespace wizard
