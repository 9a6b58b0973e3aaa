// Dates and numbers as the programs print them: the same digits-only date and time formats in
// every locale and language, and one decimal separator rule for every number with a fraction.
#include "common/DateText.h"
#include "common/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Sets a default QLocale for one scope. m_saved is built before the constructor body runs, so it
// holds the default that was in force before, and the destructor puts that default back.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// TDateTime of a calendar moment.
double Moment(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    // Days since 30 Dec 1899, plus the time of day as a fraction of 86400 seconds. For example,
    // Moment(2026, 7, 1, 12) is a whole day count plus 43200 / 86400 = 0.5.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

// Every expected string is the same under all three locales, so any locale-dependent date order,
// separator or month name fails here.
TEST(TextFormats, DatesAndTimesHaveOneFormatInEveryLocale)
{
    struct Case {
        double value;
        const char *date, *time, *dateTime;
    };
    // The two raw values show how a value splits. 0.75 is the epoch date at 18:00. In -1.75, the
    // integer part -1 picks 29.12.1899 and the fraction is taken as 0.75 (18:00), not as -0.75.
    const Case cases[] = {
        {Moment(2026, 12, 12, 9, 5, 7), "12.12.2026", "09:05:07", "12.12.2026 09:05:07"},
        {Moment(2026, 1, 3), "03.01.2026", "00:00:00", "03.01.2026"},       // midnight: the date alone
        {Moment(1999, 7, 31, 23, 59, 59), "31.07.1999", "23:59:59", "31.07.1999 23:59:59"},
        {0.75, "30.12.1899", "18:00:00", "30.12.1899 18:00:00"},            // a time alone
        {-1.75, "29.12.1899", "18:00:00", "29.12.1899 18:00:00"},           // before the epoch
        {Moment(2026, 7, 1, 12), "01.07.2026", "12:00:00", "01.07.2026 12:00:00"},
    };
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Russian, QLocale::Russia)}) {
        // Restored when each locale's iteration ends, so the next locale starts from the saved
        // default.
        DefaultLocale scope(locale);
        for (const Case &c : cases) {
            // The locale name is streamed after each check so a failure says which locale produced
            // the wrong text.
            EXPECT_EQ(DateToStr(c.value).toStdString(), c.date) << locale.name().toStdString();
            EXPECT_EQ(TimeToStr(c.value).toStdString(), c.time) << locale.name().toStdString();
            EXPECT_EQ(DateTimeToStr(c.value).toStdString(), c.dateTime) << locale.name().toStdString();
        }
    }
}

// Unlike dates, numbers follow the default QLocale's decimal separator, but they never get a group
// separator, even 12345678.90 under a grouping locale.
TEST(TextFormats, NumbersTakeTheUsersSeparatorAndNoGrouping)
{
    struct Case {
        double value;
        int decimals;
        const char *fixed;   // FloatToStrF, with "." standing for the separator
        const char *shortest; // FloatToStr
    };
    const Case cases[] = {
        {1234.567, 2, "1234.57", "1234.567"},
        {12345678.9, 2, "12345678.90", "12345678.9"},
        {-0.5, 2, "-0.50", "-0.5"},
        {4.2, 1, "4.2", "4.2"},
        {7, 2, "7.00", "7"},
        {0.1, 3, "0.100", "0.1"},
    };
    // Each locale is paired with the separator DecimalSeparator must report for it.
    const struct {
        QLocale locale;
        const char *separator;
    } locales[] = {{QLocale::c(), "."}, {QLocale(QLocale::Russian, QLocale::Russia), ","},
                   {QLocale(QLocale::English, QLocale::UnitedStates), "."}, {QLocale(QLocale::German, QLocale::Germany), ","}};
    for (const auto &l : locales) {
        DefaultLocale scope(l.locale);
        // Checked before the cases because the expected texts below are built from this separator.
        EXPECT_EQ(DecimalSeparator().toStdString(), l.separator);
        for (const Case &c : cases) {
            // Puts this locale's separator in place of the '.' in the case. For example, "1234.57"
            // becomes "1234,57" for Russian and German, with nothing inserted between thousands.
            const QString fixed = QString::fromLatin1(c.fixed).replace(QLatin1Char('.'), QString::fromLatin1(l.separator));
            const QString shortest = QString::fromLatin1(c.shortest).replace(QLatin1Char('.'), QString::fromLatin1(l.separator));
            EXPECT_EQ(FloatToStrF(c.value, c.decimals).toStdString(), fixed.toStdString()) << l.locale.name().toStdString();
            EXPECT_EQ(FloatToStr(c.value).toStdString(), shortest.toStdString()) << l.locale.name().toStdString();
        }
    }
}

} // namespace
