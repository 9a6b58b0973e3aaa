/*
 * Implements the helpers that the printing pages share: a live line count for a text field,
 * loading and saving text files through the bench's file dialogs, a picture label, and a loop that
 * prints lines one by one. Loading decodes the file as UTF-8 when it is valid, otherwise as code
 * page 1251. It then turns CRLF line ends into LF and drops one trailing newline before filling
 * the field. PrintLinesWithFont relies on the caller having written the font to the driver first,
 * and it tests the stop flag before each line.
 */
#include "testbench/pages/printing/untPrintPages.h"

#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/FileUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageLoop.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>

namespace {

QString TextFileFilter() { return GetRes("Текстовые файлы (*.txt)") + QStringLiteral(";;") + GetRes("Все файлы (*.*)"); }

// A file's text: UTF-8 when the bytes are valid UTF-8, else code page 1251 (as the pages save).
QString DecodeText(const QByteArray &Bytes)
{
    // The decoder is stateless, so it carries nothing between calls. Any invalid sequence anywhere
    // in the bytes sets hasError, and then the whole file is read as code page 1251 rather than in
    // mixed parts.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(Bytes);
    return utf8.hasError() ? Cp1251ToString(Bytes) : text;
}

} // namespace

QStringList TextFieldLines(const QPlainTextEdit *Text) { return MemoLines(Text); }

void ShowLineCount(QPlainTextEdit *Text, QLineEdit *Count)
{
    const auto show = [Text, Count] { Count->setText(QString::number(TextFieldLines(Text).size())); };
    QObject::connect(Text, &QPlainTextEdit::textChanged, Count, show);
    show();
}

void LoadTextFile(QWidget *Page, QPlainTextEdit *Text)
{
    const QString name = AskOpenFileName(Page, TextFileFilter(), QString());
    if (name.isEmpty())
        return;
    QString text = DecodeText(ReadFileBytes(name));
    // A file holding "a\r\nb\r\n" becomes "a\nb" after these two steps, so the field shows two
    // lines rather than a third, empty one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Text->setPlainText(text);
}

void SaveTextFile(QWidget *Page, const QPlainTextEdit *Text)
{
    const QString name = AskSaveFileName(Page, TextFileFilter(), QStringLiteral("txt"));
    if (!name.isEmpty())
        SaveReportLines(name, TextFieldLines(Text));
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

void PrintLinesWithFont(TDriver &Driver, const QStringList &Lines, const TStopFlag &Stop, TPageLoop &Loop)
{
    for (const QString &line : Lines) {
        // The flag is tested before each line is sent. A stop set during the ProcessEvents that
        // follows line k therefore keeps line k+1 from printing.
        if (Stop.Stopped)
            break;
        Driver.SetStringForPrinting(line);
        Check(Driver.PrintStringWithFont());
        Loop.ProcessEvents();
    }
}

QLabel *PictureLabel(QWidget *Page, const char *Name)
{
    auto *label = new QLabel(Page);
    label->setObjectName(QLatin1String(Name));
    label->setMinimumSize(200, 120);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
