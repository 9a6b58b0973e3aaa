#pragma once
// Page "Авторизация" of the group "Сервис": writes, rewrites and resets the register's
// authorisation key. The key is a secret: the field is never saved with the page's settings.

#include "testbench/shell/untPages.h"

class QLineEdit;
class TDriver;

class TfmAuthKey : public TPage {
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget *Parent = nullptr);

    // After a successful write the key leaves the field.
    void ClearKey(TDriver &Driver);

    QLineEdit *edtAuthKey = nullptr;
};
