#pragma once
// The code field of the marking-code page. A scanner sends the group separator of a GS1 code as
// the character 29, which a text field cannot show: the field writes it as "<0x1D>" instead,
// whether it is typed or pasted (a paste rewrites the clipboard's text the same way first).

#include <QPlainTextEdit>

class TBarcodeMemo : public QPlainTextEdit {
public:
    explicit TBarcodeMemo(QWidget *Parent = nullptr);

    // Every character 29 of Text as "<0x1D>".
    static QString Escaped(const QString &Text);
    // The code the field holds: its line breaks removed and, for ASCII, every
    // "<0x1D>" (in any letter case) as the character 29.
    static QString CodeText(const QString &Text, bool Ascii);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void insertFromMimeData(const QMimeData *Source) override;
};
