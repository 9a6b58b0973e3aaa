#pragma once
// Page "Команда" of the group "Прочее": a raw command frame sent to the register and its answer,
// a scan of the command bytes the register does not support, and a ping from the register.

#include "testbench/shell/untPages.h"

#include <QByteArray>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

// A frame typed as hexadecimal text: pairs of digits, blanks between pairs. None when the text
// holds anything else, an odd digit or no byte at all.
std::optional<QByteArray> ParseHexFrame(const QString &Text);
// The result code an answer frame carries (its third byte), or none when it is too short.
std::optional<int> CarriedResult(const QByteArray &Answer);

class TfmCommand : public TPage {
    Q_OBJECT
public:
    explicit TfmCommand(QWidget *Parent = nullptr);

    void btnSendClick();
    void btnUnsupportedCommandsClick();

    QLineEdit *edtTxData = nullptr;
    QLineEdit *edtRxData = nullptr;
    QPlainTextEdit *memOut = nullptr;
    QLineEdit *edtURL = nullptr;
    QLineEdit *edtPingResult = nullptr;
    QLineEdit *edtPingTime = nullptr;

private:
    bool FStop = false;
};
