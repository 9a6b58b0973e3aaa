// The registration report: the slip's layouts and every line the builder writes.
#include "WizardFixture.h"

#include "common/DateText.h"
#include "wizard/registration/RegReport.h"
#include "wizard/registration/slip.h"

#include <gtest/gtest.h>

using namespace wizard;

namespace {

// Appends blanks until the name fills Width and leaves a longer name whole, since qMax clamps the
// count at 0. For example, "Кассир:" has 7 characters, so Width 24 adds 17 blanks.
QString Pad(const QString &Name, int Width)
{
    return Name + QString(qMax(0, Width - int(Name.size())), QLatin1Char(' '));
}

// A preview line: the name in its column of 24, ": ", the value.
QString P(const char *Name, const QString &Value)
{
    // Pads the name to 24 columns, then adds ": " and the value, so the value always starts at
    // column 27. For example, "РНМ ККТ:" (8 characters) gets 16 blanks, then ": ", then the
    // number.
    return Pad(QString::fromUtf8(Name), 24) + QStringLiteral(": ") + Value;
}

// Compares line by line, with a trace of each index, so a failure names the line that differs.
void ExpectLines(const QStringList &Actual, const QStringList &Expected)
{
    // Runs to the longer of the two lists. QStringList::value returns an empty string past the
    // end, so a missing or extra line shows up as a mismatch against an empty text.
    for (int i = 0; i < qMax(Actual.size(), Expected.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Actual.value(i).toStdString(), Expected.value(i).toStdString());
    }
}

// Covers the four ways a slip lays out text: right-aligned pairs that fit, pairs that are too
// long, centered texts, and left-aligned pairs.
TEST(Slip, LaysOutPairsAndTexts)
{
    TSlip slip;
    slip.SetWidth(32);
    slip.SetRightAligned(true);
    // Width 32 minus the 6-character name minus the 16-character value leaves 10 blanks, so the
    // value ends exactly at column 32.
    slip.AddPair(QStringLiteral("ЗН ФН:"), QStringLiteral("9999078900001234"));
    ASSERT_EQ(slip.Lines().size(), 1);
    EXPECT_EQ(slip.Lines()[0], QStringLiteral("ЗН ФН:") + QString(10, QLatin1Char(' ')) + QStringLiteral("9999078900001234"));
    EXPECT_EQ(slip.Lines()[0].size(), 32);

    // Too long for the width: one blank between, cut into lines of the width.
    slip.Clear();
    // Only the width changes. Clear leaves right alignment on, and the next block relies on the
    // width of 10 surviving too.
    slip.SetWidth(10);
    // Name (6) plus value (10) is 16, more than 10. Joined with one blank they make 17 characters:
    // "Адрес: ул." takes the first 10 and " Ленина" the remaining 7.
    slip.AddPair(QStringLiteral("Адрес:"), QStringLiteral("ул. Ленина"));
    EXPECT_EQ(slip.Lines(), QStringList({QStringLiteral("Адрес: ул."), QStringLiteral(" Ленина")}));

    // Centered text, and a centered text longer than the width is neither indented nor cut.
    slip.Clear();
    // "ОТЧЕТ" has 5 characters in a width of 10. Half of the 5 spare columns, rounded down, gives
    // the 2 leading blanks expected below.
    slip.AddStr(QStringLiteral("ОТЧЕТ"), true);
    slip.AddStr(QStringLiteral("ОЧЕНЬ ДЛИННЫЙ ОТЧЕТ"), true);
    // An empty text adds no line at all, which is why only two lines are expected.
    slip.AddStr(QString());
    EXPECT_EQ(slip.Lines(), QStringList({QStringLiteral("  ОТЧЕТ"), QStringLiteral("ОЧЕНЬ ДЛИННЫЙ ОТЧЕТ")}));

    // Left-aligned pairs never wrap.
    slip.Clear();
    slip.SetRightAligned(false);
    // In the left-aligned layout the name is padded to Width2 and followed by ": ". The
    // 100-character value stays on one line even though it is far wider than any width set.
    slip.SetWidth2(24);
    const QString longName(100, QLatin1Char('x'));
    slip.AddPair(QStringLiteral("Кассир:"), longName);
    EXPECT_EQ(slip.Lines(), QStringList({QStringLiteral("Кассир:") + QString(17, QLatin1Char(' ')) + QStringLiteral(": ") + longName}));
}

// SetWidth is never called, so the slip keeps the width it starts with, which this test treats as
// below one. The watchdog fails the test after 10 seconds if the cutting loop does not end.
TEST(Slip, AWidthBelowOneKeepsTheTextWhole)
{
    // A printer that reports no usable width must not make the cutting loop spin.
    TWatchdog watchdog("a slip of width 0", std::chrono::seconds(10));
    TSlip slip;
    slip.AddStr(QStringLiteral("абв"));
    slip.SetRightAligned(true);
    slip.AddPair(QStringLiteral("a"), QStringLiteral("b"));
    // With no usable width, a text is kept whole and a right-aligned pair gets exactly one blank
    // between name and value.
    EXPECT_EQ(slip.Lines(), QStringList({QStringLiteral("абв"), QStringLiteral("a b")}));
}

// A fixed set of parameters that the report tests share. Each test changes its own copy. The bit
// masks pick known report lines: ReasonCodesEx bits 1 and 31 give the "1 [...]" and "31 [...]"
// lines, and TaxSystem bits 0 and 1 give ОСН and УСН доход.
TRegParams KnownParams()
{
    TRegParams p;
    p.FirstTime = false;
    p.NewFN = false;
    p.RNM = QStringLiteral("0000000001016129");
    p.KKTSerial = QStringLiteral("0000000000012345");
    p.FNSerial = QStringLiteral("9999078900001234");
    p.User = QStringLiteral("ООО \"Ромашка\"");
    p.INN = QStringLiteral("7712345671");
    p.Cashier = QStringLiteral("Иванов И.И.");
    p.CashierINN = QStringLiteral("500100732259");
    p.Address = QStringLiteral("г. Москва, ул. Ленина, 1");
    p.PayPlace = QStringLiteral("Магазин");
    p.SenderEmail = QStringLiteral("kkt@example.ru");
    p.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    p.FFD = 4;
    p.ReasonCode = 2;
    p.ReasonCodesEx = (1u << 1) | (1u << 31);
    p.OFDName = QStringLiteral("ООО \"ОФД\"");
    p.OFDINN = QStringLiteral("7707083893");
    p.OFDUrl = QStringLiteral("ofd.example.ru");
    p.OFDServer = QStringLiteral("127.0.0.1");
    p.OFDPort = 21101;
    p.ServerKM = QStringLiteral("km.example.ru");
    p.PortKM = 7777;
    p.TaxSystem = 0b000011;
    // Bit 2 gives "Автоматический режим", followed by its machine-number line. Bit 5 gives
    // "Примен. в Интернет".
    p.WorkMode = (1 << 2) | (1 << 5);
    p.AutomatNumber = QStringLiteral("A-17");
    p.WorkModeEx = 1 << 4;
    // Agent 0 makes the agent block print " Нет".
    p.Agent = 0;
    // A day count whose fraction .5 is half a day. DateTimeToStr turns it into the text the
    // printed report shows.
    p.DateTime = 45721.5; // 2025-03-05 12:00
    p.DocNumber = 42;
    p.FiscalSign = QStringLiteral("3123456789");
    return p;
}

// The preview layout prints no heading, date, document number or ФПД lines; those appear only in
// the printed report below. With FFD 4, a reregistration and a cashier INN, every optional line
// appears, including the КМ server and port.
TEST(RegReport, PreviewOfAReregistrationLineByLine)
{
    TSlip slip;
    SetPreviewLayout(slip);
    BuildRegReport(slip, KnownParams(), false);
    ExpectLines(slip.Lines(), {
        P("РНМ ККТ:", QStringLiteral("0000000001016129")),
        P("ЗН ККТ:", QStringLiteral("0000000000012345")),
        P("ЗН ФН:", QStringLiteral("9999078900001234")),
        P("Пользователь:", QStringLiteral("ООО \"Ромашка\"")),
        P("ИНН пользователя:", QStringLiteral("7712345671")),
        P("Кассир:", QStringLiteral("Иванов И.И.")),
        P("ИНН кассира:", QStringLiteral("500100732259")),
        P("Адрес расчета:", QStringLiteral("г. Москва, ул. Ленина, 1")),
        P("Место расчета:", QStringLiteral("Магазин")),
        P("E-mail отправит.:", QStringLiteral("kkt@example.ru")),
        P("Сайт налог. органа:", QStringLiteral("www.nalog.gov.ru")),
        P("Версия ФФД:", QStringLiteral("ФФД 1.2")),
        P("Причина перерегистр.:", QStringLiteral("Замена ОФД")),
        QStringLiteral("Расширенные коды причин изменения сведений о ККТ:"),
        QStringLiteral("  1 [Замена оператора фискальных данных]"),
        QStringLiteral("  31 [Иные причины]"),
        P("Имя ОФД:", QStringLiteral("ООО \"ОФД\"")),
        P("ИНН ОФД:", QStringLiteral("7707083893")),
        P("Сайт ОФД:", QStringLiteral("ofd.example.ru")),
        P("Сервер ОФД:", QStringLiteral("127.0.0.1")),
        P("Порт ОФД:", QStringLiteral("21101")),
        P("Сервер КМ:", QStringLiteral("km.example.ru")),
        P("Порт КМ:", QStringLiteral("7777")),
        QStringLiteral("Системы налогообложения"),
        QStringLiteral(" [ОСН]"),
        QStringLiteral(" [УСН доход]"),
        QStringLiteral("Режим работы"),
        QStringLiteral(" [Автоматический режим]"),
        P(" Номер автомата", QStringLiteral("A-17")),
        QStringLiteral(" [Примен. в Интернет]"),
        QStringLiteral(" [Торговля маркированными товарами]"),
        QStringLiteral("Признак агента"),
        QStringLiteral(" Нет"),
    });
}

// A printed first registration with FFD code 2. It has no reason lines, no КМ lines, no cashier
// INN line (empty) and no OFD site line (empty).
TEST(RegReport, PrintedReportOfARegistrationWithHeader)
{
    TRegParams p = KnownParams();
    p.FirstTime = true;
    p.FFD = 2;
    p.CashierINN.clear();
    p.OFDUrl.clear();
    p.WorkMode = 0;
    p.WorkModeEx = 0;
    p.Agent = (1 << 0) | (1 << 6);
    // Here 255 sets every bit, so all six tax systems are listed.
    p.TaxSystem = 255; // nothing chosen yet lists every system
    TSlip slip;
    // Width 0 from the printer makes the print layout fall back to 40 columns, which the loop at
    // the end checks.
    SetPrintLayout(slip, 0); // no width from the printer: 40
    BuildRegReport(slip, p, true);
    // Mirrors a right-aligned pair at width 40, with at least one blank even when the name and
    // value together reach the width.
    const auto R = [](const char *Name, const QString &Value) {
        const QString name = QString::fromUtf8(Name);
        return name + QString(qMax(1, 40 - int(name.size() + Value.size())), QLatin1Char(' ')) + Value;
    };
    const QString when = DateTimeToStr(p.DateTime);
    // The heading "ОТЧЕТ О РЕГИСТРАЦИИ" has 19 characters, and (40 - 19) / 2 rounded down gives
    // the 10 leading blanks. WorkMode 0 leaves "Режим работы" with no items under it and no " Нет"
    // line.
    ExpectLines(slip.Lines(), {
        QString(10, QLatin1Char(' ')) + QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"),
        R("Дата, Время:", when),
        R("Номер ФД:", QStringLiteral("42")),
        R("ФПД:", QStringLiteral("3123456789")),
        R("РНМ ККТ:", QStringLiteral("0000000001016129")),
        R("ЗН ККТ:", QStringLiteral("0000000000012345")),
        R("ЗН ФН:", QStringLiteral("9999078900001234")),
        R("Пользователь:", QStringLiteral("ООО \"Ромашка\"")),
        R("ИНН пользователя:", QStringLiteral("7712345671")),
        R("Кассир:", QStringLiteral("Иванов И.И.")),
        R("Адрес расчета:", QStringLiteral("г. Москва, ул. Ленина, 1")),
        R("Место расчета:", QStringLiteral("Магазин")),
        R("E-mail отправит.:", QStringLiteral("kkt@example.ru")),
        R("Сайт налог. органа:", QStringLiteral("www.nalog.gov.ru")),
        R("Версия ФФД:", QStringLiteral("ФФД 1.05")),
        R("Имя ОФД:", QStringLiteral("ООО \"ОФД\"")),
        R("ИНН ОФД:", QStringLiteral("7707083893")),
        R("Сервер ОФД:", QStringLiteral("127.0.0.1")),
        R("Порт ОФД:", QStringLiteral("21101")),
        QStringLiteral("Системы налогообложения"),
        QStringLiteral(" [ОСН]"),
        QStringLiteral(" [УСН доход]"),
        QStringLiteral(" [УСН доход минус расход]"),
        QStringLiteral(" [ЕНВД]"),
        QStringLiteral(" [ЕСХН]"),
        QStringLiteral(" [ПСН]"),
        QStringLiteral("Режим работы"),
        QStringLiteral("Признак агента"),
        QStringLiteral(" [Банк. плат. агент]"),
        QStringLiteral(" [Агент]"),
    });
    // No line may exceed the width. For example, the address pair is 14 + 24 characters plus one
    // blank, which is 39.
    for (const QString &line : slip.Lines())
        EXPECT_LE(line.size(), 40) << line.toStdString();
}

// Which reason blocks appear depends on the kind of pass and the FFD version. A first registration
// shows neither block. A new storage shows only the extended codes, and only when the FFD version
// allows them. FFD code 2 never shows the extended codes.
TEST(RegReport, ReasonsDependOnThePass)
{
    struct {
        bool firstTime;
        bool newFN;
        int ffd;
        bool reason;   // "Причина перерегистр.:" shown
        bool extended; // the extended codes' block shown
    } cases[] = {
        {true, false, 4, false, false},
        {false, true, 4, false, true},
        {false, false, 4, true, true},
        {false, false, 3, true, true},
        {false, false, 2, true, false},
    };
    for (const auto &c : cases) {
        // Prints the case's firstTime, newFN and FFD values so a failure names its row.
        SCOPED_TRACE(testing::Message() << c.firstTime << c.newFN << c.ffd);
        TRegParams p = KnownParams();
        p.FirstTime = c.firstTime;
        p.NewFN = c.newFN;
        p.FFD = c.ffd;
        TSlip slip;
        SetPreviewLayout(slip);
        BuildRegReport(slip, p, false);
        const QString text = slip.Lines().join(QLatin1Char('\n'));
        EXPECT_EQ(text.contains(QStringLiteral("Причина перерегистр.:")), c.reason);
        EXPECT_EQ(text.contains(QStringLiteral("Расширенные коды причин")), c.extended);
        // The КМ server line appears only with FFD code 4, whatever the pass.
        EXPECT_EQ(text.contains(QStringLiteral("Сервер КМ:")), c.ffd == 4);
    }
    EXPECT_EQ(RegReasonToStr(4), QStringLiteral("Изменение настроек ККТ"));
    // An unknown reason code gives an empty text rather than a number.
    EXPECT_EQ(RegReasonToStr(255), QString());
}

} // namespace
