#pragma once
// The operator password field of the main window: decimal digits only. Typing accepts the
// digits 0 to 9, backspace and tab; pasted text must be an integer of at most 1024
// characters, otherwise the error is shown and nothing is pasted.

#include <QLineEdit>

class TPasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPasswordEdit(QWidget *Parent = nullptr);

    // Pastes the clipboard's text if it passes the check; otherwise shows the error.
    void PasteChecked();

signals:
    // The field lost the focus.
    void Left();

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
};

// Raises the error a paste of Text into the password field gives: "Некорректное значение в
// поле "Password"" above 1024 characters, the conversion error for a text that is not an integer.
void CheckPastedPassword(const QString &Text);
