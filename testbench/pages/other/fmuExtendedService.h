#pragma once
// Page "Расширенное" of the group "Прочее": one-click service settings of the register, made with
// the board's service sub-commands (FEh frames) and with writes to its settings tables.

#include "testbench/shell/untPages.h"

#include <QByteArray>
#include <QString>

class QComboBox;
class QLineEdit;

// The board's firmware version in the answer to its sub-command: the bytes after the first two,
// as text without surrounding blanks; empty for a shorter answer.
QString BoardFirmwareVersion(const QByteArray &Answer);
// The text for an FNOSUSupportStatus value.
QString OSUSupportText(int Status);

class TfmExtendedService : public TPage {
    Q_OBJECT
public:
    explicit TfmExtendedService(QWidget *Parent = nullptr);

    void btnFwVersionClick();
    void btnOSUSupportClick();
    void btnWriteLogSettingsClick();
    void btnClassicFormClick();
    void btnCompactFormClick();

    QComboBox *cbLogSettings = nullptr;
    QLineEdit *edtFwVersion = nullptr;
    QLineEdit *edtOSUSupport = nullptr;
};
