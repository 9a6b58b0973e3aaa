#include "testbench/pages/marking/untBarcodeMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>

namespace {
const QChar kGroupSeparator(0x1D);
const QString kSeparatorText = QStringLiteral("<0x1D>");
} // namespace

TBarcodeMemo::TBarcodeMemo(QWidget *Parent) : QPlainTextEdit(Parent) {}

QString TBarcodeMemo::Escaped(const QString &Text)
{
    QString text = Text;
    return text.replace(kGroupSeparator, kSeparatorText);
}

QString TBarcodeMemo::CodeText(const QString &Text, bool Ascii)
{
    QString text = Text;
    // The field's line breaks (CR LF as typed elsewhere, LF in this field) are not part of it.
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\n'));
    if (Ascii)
        text.replace(QRegularExpression(QStringLiteral("<0x1D>"), QRegularExpression::CaseInsensitiveOption), kGroupSeparator);
    return text;
}

void TBarcodeMemo::keyPressEvent(QKeyEvent *Event)
{
    if (Event->text() == kGroupSeparator) {
        insertPlainText(kSeparatorText);
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TBarcodeMemo::insertFromMimeData(const QMimeData *Source)
{
    if (!Source || !Source->hasText()) {
        QPlainTextEdit::insertFromMimeData(Source);
        return;
    }
    const QString text = Escaped(Source->text());
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The clipboard keeps the rewritten text; Source may be its data, gone once it is replaced.
    if (clipboard && Source == clipboard->mimeData() && text != Source->text())
        clipboard->setText(text);
    insertPlainText(text);
}
