#pragma once
// "Введите заводской номер": the register's factory serial number, written only when the
// register has none yet (a serial of zeros only, or empty).

#include "wizard/frame/ParamPage.h"

class QLabel;
class QLineEdit;

namespace wizard {

// True when the serial is empty or made only of "0".
bool IsEmptySerial(const QString &Serial);
// What a scanner delivers as "a;b;serial;...": the third ";"-field when there are more than
// two, else the text as it is.
QString ScannedSerial(const QString &Text);

class TfmEnterSerial : public TParamPage {
    Q_OBJECT
public:
    explicit TfmEnterSerial(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;

    QLineEdit *edtSerial = nullptr;
    QLabel *lblEntered = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QString ReadSerial();
};

} // namespace wizard
