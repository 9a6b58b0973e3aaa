/*
 * Shows the printer's font metrics in the report area, prints a sample of characters, and loads,
 * hashes or resets the user font. Metrics come from GetFontMetrics for the font number held in the
 * driver. After the call, PrintWidth, CharWidth, CharHeight and FontCount hold that font's values,
 * and the helpers read them from there. The listing of all fonts asks font 1 for the count, then
 * queries fonts 1 to count in turn. A font is loaded by setting the driver's file name and calling
 * LoadFont, with progress shown in the memo.
 */
#include "testbench/pages/device_params/fmuFont.h"

#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace {

using T = TfmFont;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

// Width of the name column; it is also the first column of the report layout.
constexpr int kNameWidth = 24;
// Length of the dashed rule above each font in the listing of all fonts.
constexpr int kRuleWidth = 33;
constexpr int kSampleRows = 16;
// Lines fed after the sample.
constexpr int kSampleFeed = 15;

const F kFields[] = {
    F::Int(&T::edtFontType, "edtFontType", N_("Номер шрифта:"), "1").Feeds(P::FontType),
};

const B kButtons[] = {
    B("btnGetFontMetrics", N_("Параметры шрифта")).Click(&T::btnGetFontMetricsClick),
    B("btnGetAllFontMetrics", N_("Параметры шрифтов")).Click(&T::btnGetAllFontMetricsClick),
    B("btnPrintSample", N_("Пробная печать")).Click(&T::btnPrintSampleClick),
    B("btnLoadFont", N_("Загрузить шрифт...*")).Click(&T::btnLoadFontClick),
    B("btnLoadSmallFont", N_("Загрузить мелкий шрифт")).Click(&T::btnLoadSmallFontClick),
    B("btnReadFontHash", N_("Прочитать хэш шрифта")).Calls(M::ReadFontHash).Shows(&T::ShowFontHash),
    B("btnResetFont", N_("Сбросить шрифт")).Calls(M::ResetFont).KeepsOutput(),
};

// " %-24s: %s"
void AddLine(TReportLines &r, const char *Name, const QString &Value) { r.AddLineWidth(GetRes(Name), Value, kNameWidth); }

// The lines of one font's metrics, as GetFontMetrics left them.
void AddMetrics(TReportLines &r, TDriver &d)
{
    AddLine(r, N_("Ширина печати в точках"), QString::number(d.PrintWidth()));
    AddLine(r, N_("Ширина символа в точках"), QString::number(d.CharWidth()));
    AddLine(r, N_("Высота символа в точках"), QString::number(d.CharHeight()));
}

void AddCharsPerLine(TReportLines &r, TDriver &d)
{
    if (d.CharWidth() > 0)
        AddLine(r, N_("Символов в строке"), QString::number(qint64(d.PrintWidth()) / d.CharWidth()));
}

} // namespace

QString GetSmallFontFileName()
{
    // cleanPath removes the "..", so the path shown is the folder next to the program's own.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Fonts/font_9.spf"));
}

QStringList FontSampleLines()
{
    QStringList lines;
    for (int i = 0; i < kSampleRows; ++i) {
        QString chars;
        // Each character is taken from its code directly, so the 16 rows cover codes 0 to 255.
        for (int c = i * 16; c < i * 16 + 16; ++c)
            chars += QChar(c);
        // The hex is two lowercase digits: row 10 starts with "0xa0".
        lines << QStringLiteral("0x%1 %2").arg(i * 16, 2, 16, QLatin1Char('0')).arg(chars);
    }
    return lines;
}

TfmFont::TfmFont(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Шрифты"));
    TReportOptions report;
    report.Layout = {kNameWidth, 40, 40};
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), Note(N_("* Пользовательский шрифт имеет номер 9")),
                                      {ReportArea(this, &T::Memo, report), 1}}),
                              1},
                             ButtonColumn(this, kButtons)}));
}

void TfmFont::btnGetFontMetricsClick()
{
    RunReport(*this, [this](TReportLines &r, TDriver &d) {
        WriteFields(this, d, {P::FontType});
        Check(d.GetFontMetrics());
        r.AddPlain(QString());
        AddMetrics(r, d);
        AddLine(r, N_("Количество шрифтов"), QString::number(d.FontCount()));
        AddCharsPerLine(r, d);
    });
}

void TfmFont::btnGetAllFontMetricsClick()
{
    // Repainting is off while many lines are added. TRepaint's destructor turns it back on and
    // moves to the start when the method leaves, even if RunReport exits by an exception.
    Memo->setUpdatesEnabled(false);
    struct TRepaint {
        QPlainTextEdit *Memo;
        ~TRepaint()
        {
            Memo->setUpdatesEnabled(true);
            Memo->moveCursor(QTextCursor::Start);
        }
    } repaint{Memo};
    RunReport(*this, [](TReportLines &r, TDriver &d) {
        // Font 1 is queried first only to learn how many fonts there are.
        d.SetFontType(1);
        Check(d.GetFontMetrics());
        r.AddPlain(QString());
        AddLine(r, N_("Количество шрифтов"), QString::number(d.FontCount()));
        // The count is copied before the loop because each GetFontMetrics call rewrites the
        // driver's properties.
        const int count = d.FontCount();
        for (int f = 1; f <= count; ++f) {
            d.SetFontType(f);
            Check(d.GetFontMetrics());
            r.AddPlain(QLatin1Char(' ') + QString(kRuleWidth, QLatin1Char('-')));
            AddLine(r, N_("Номер шрифта"), QString::number(f));
            AddMetrics(r, d);
            AddCharsPerLine(r, d);
        }
    });
}

void TfmFont::btnPrintSampleClick()
{
    RunOperation([this] {
        TDriver &d = *Driver();
        WriteFields(this, d, {P::FontType});
        // The heading reads the font number back from the driver after WriteFields has set it.
        d.SetStringForPrinting(QStringLiteral("%1 %2").arg(GetRes("Шрифт")).arg(d.FontType()));
        Check(d.PrintStringWithFont());
        for (const QString &line : FontSampleLines()) {
            d.SetStringForPrinting(line);
            Check(d.PrintStringWithFont());
        }
        d.SetStringForPrinting(QString());
        d.SetStringQuantity(kSampleFeed);
        Check(d.FeedDocument());
    });
}

void TfmFont::LoadFont(const QString &FileName)
{
    RunOperation([&] {
        Memo->setPlainText(GetRes("Загрузка шрифта..."));
        // Processes events so the "loading" text is drawn before LoadFont blocks.
        QCoreApplication::processEvents();
        TDriver &d = *Driver();
        d.SetFileName(FileName);
        const int rc = d.LoadFont();
        // The memo shows the outcome before Check reports a failing code.
        Memo->setPlainText(GetRes(rc == 0 ? N_("Шрифт загружен") : N_("Ошибка загрузки шрифта")));
        Check(rc);
    });
}

void TfmFont::btnLoadFontClick()
{
    QString name;
    RunGuarded([&] { name = AskOpenFileName(this, GetRes("Файлы шрифтов (*.spf);;Все файлы (*)"), QString()); });
    // A cancelled dialog gives an empty name, and nothing is loaded.
    if (!name.isEmpty())
        LoadFont(name);
}

void TfmFont::btnLoadSmallFontClick() { LoadFont(GetSmallFontFileName()); }

void TfmFont::ShowFontHash(TReportLines &r, TDriver &d) { r.AddPlain(d.FontHashHex()); }
