// One decimal separator on every page: the user's locale's, whether a number is a voltage of the
// status report, an amount of a fiscal storage document or the error rate of the connection test.
#include "testbench/pages/fiscal_storage/untFNReport.h"
#include "testbench/pages/status/fmuConnectionTest.h"
#include "testbench/pages/status/fmuDeviceStatus.h"
#include "tests/testbench/PageOnRegister.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

class DecimalSeparator : public PageOnRegister {
protected:
    void TearDown() override
    {
        QLocale::setDefault(m_saved);
        PageOnRegister::TearDown();
    }
    QLocale m_saved;
};

TEST_F(DecimalSeparator, EveryPageWritesTheUsersSeparator)
{
    for (const auto &[locale, comma] : {std::pair{QLocale(QLocale::Russian, QLocale::Russia), true},
                                        std::pair{QLocale(QLocale::English, QLocale::UnitedStates), false}}) {
        QLocale::setDefault(locale);
        const auto number = [comma = comma](QString text) { return comma ? text.replace(QLatin1Char('.'), QLatin1Char(',')) : text; };

        TfmDeviceStatus status;
        status.btnShortRequest->click();
        const QStringList report = Lines(status.Memo);
        EXPECT_TRUE(report.contains(Field(QStringLiteral("Напряжение батареи, В"), number(QStringLiteral("3.05")), 26)))
            << report.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(report.contains(Field(QStringLiteral("Напряжение источника, В"), number(QStringLiteral("24.20")), 26)));

        // Amounts: two decimals, no grouping of thousands.
        EXPECT_EQ(SummToStr(123456789).toStdString(), number(QStringLiteral("12345.68")).toStdString());

        TfmConnectionTest connection;
        connection.UpdateDisplay();
        EXPECT_EQ(connection.edtErrRate->text().toStdString(), number(QStringLiteral("0.00")).toStdString());
    }
}

} // namespace
