// Report lines of the status and fiscal storage pages.
#include "common/ReportLines.h"

#include <gtest/gtest.h>

// The expected lines fix the layout: one leading blank, the label left-aligned in a field, then ":
// " and the value.
TEST(ReportLines, LinesFollowTheLayout)
{
    QStringList lines;
    // Each finished line goes to the callback as soon as it is added, so the list holds the lines
    // in call order.
    TReportLines report([&](const QString &line) { lines << line; });
    report.AddLine(QStringLiteral("Номер ФН"), QStringLiteral("9999078900012345"));
    // At 32 characters this label is wider than the 24-wide field, so it comes out unpadded with
    // the colon right after it.
    report.AddLine(QStringLiteral("Ресурс данных 5 летнего хранения"), QStringLiteral("7"));
    report.AddBool(QStringLiteral("  ОСН"), true);
    report.AddBool(QStringLiteral("  УСН доход"), false);
    report.AddSeparator();
    // With width 14, "Версия" (6 characters) gets 8 blanks before the colon.
    report.AddLineWidth(QStringLiteral("Версия"), QStringLiteral("4"), 14);
    // Both CRLF and LF split the text, and plain lines get no leading blank.
    report.AddPlain(QStringLiteral("Состояние:\r\nстрока 2\nстрока 3"));
    // An empty memo line still yields one line holding just the leading blank.
    report.AddMemoLine(QString());

    const QStringList expected = {
        QStringLiteral(" Номер ФН                : 9999078900012345"),
        // a label longer than the width is not cut
        QStringLiteral(" Ресурс данных 5 летнего хранения: 7"),
        // "  ОСН" is 5 characters, padded with 35 blanks to 40
        QStringLiteral("   ОСН") + QString(35, QLatin1Char(' ')) + QStringLiteral(": [да]"),
        QStringLiteral("   УСН доход") + QString(29, QLatin1Char(' ')) + QStringLiteral(": [нет]"),
        QStringLiteral(" ----------------------------------------"),
        QStringLiteral(" Версия        : 4"),
        QStringLiteral("Состояние:"),
        QStringLiteral("строка 2"),
        QStringLiteral("строка 3"),
        QStringLiteral(" "),
    };
    // Checking the count first keeps the loop's index within expected.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].toStdString(), expected[i].toStdString()) << i;
    // One blank, the label padded to 24 or 40, then the colon.
    EXPECT_EQ(lines[0].indexOf(QLatin1Char(':')), 1 + 24);
    EXPECT_EQ(lines[2].indexOf(QLatin1Char(':')), 1 + 40);
    EXPECT_EQ(lines[4].size(), 1 + 40);
}

TEST(ReportLines, CodesAndUnsignedNumbers)
{
    struct Case {
        qint64 Code;
        const char *Text;
    };
    for (const Case &c : {Case{0, "00h"}, {3, "03h"}, {16, "10h"}, {255, "FFh"}, {0x1A2, "1A2h"}, {-1, "FFFFFFFFh"}})
        EXPECT_EQ(HexCode(c.Code), QString::fromLatin1(c.Text)) << c.Code;
    EXPECT_EQ(UInt32Text(static_cast<int>(3000000000u)), QStringLiteral("3000000000"));
    EXPECT_EQ(UInt32Text(-1), QStringLiteral("4294967295"));
    EXPECT_EQ(UInt32Text(12), QStringLiteral("12"));
}
