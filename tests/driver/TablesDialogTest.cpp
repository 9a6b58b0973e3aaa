// The driver's table editor on the built-in register.
#include "driver/core/ResultCodes.h"
#include "driver/ui/TablesDialog.h"
#include "emulator/engine/Profile.h"
#include "tests/support/VirtualRegister.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>

using namespace zelmar;

namespace {

class TablesDialogTest : public VirtualRegisterTest {
protected:
    void SetUp() override
    {
        VirtualRegisterTest::SetUp();
        driver->SetPassword(30);
    }
    // The line of the field list that shows (row, field).
    static int LineOf(const TablesDialog &d, int row, int field)
    {
        for (int i = 0; i < d.cells().size(); ++i)
            if (d.cells()[i].row == row && d.cells()[i].field == field)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(TablesDialogTest, ListsEveryTableAndEveryFieldOfTheOneShown)
{
    TablesDialog dialog(*driver);
    ASSERT_EQ(dialog.loadTables(), 0) << "93 after the last table ends the list normally";
    const auto &tables = engine->profile().tables;
    ASSERT_EQ(dialog.tableCount(), int(tables.size()));
    // List entries read "N. name" with N counted from 1, so item 1 is table 2.
    EXPECT_EQ(dialog.lstTables->item(1)->text(), QStringLiteral("2. ") + tables[1].name);

    dialog.lstTables->setCurrentRow(1); // operators: 30 rows, 2 fields
    EXPECT_EQ(dialog.currentTable(), 2);
    // One line per row and field: 30 × 2 = 60 lines for table 2.
    ASSERT_EQ(dialog.cells().size(), tables[1].rows * int(tables[1].fields.size()));
    ASSERT_EQ(dialog.tblFields->rowCount(), dialog.cells().size());
    const int line = LineOf(dialog, 30, 2);
    ASSERT_GE(line, 0);
    // Column 3 holds the value, 4 the type and 5 the limits; only the value column can be edited.
    EXPECT_EQ(dialog.tblFields->item(line, 3)->text(), QStringLiteral("Системный администратор"));
    EXPECT_EQ(dialog.tblFields->item(line, 4)->text(), QStringLiteral("Строка"));
    EXPECT_EQ(dialog.tblFields->item(line, 5)->text(), QStringLiteral("до 64 символов"));
    EXPECT_TRUE(dialog.tblFields->item(line, 3)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(dialog.tblFields->item(line, 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(TablesDialogTest, ValuesAreCheckedAgainstTypeAndRangeBeforeTheyAreWritten)
{
    TablesDialog dialog(*driver);
    ASSERT_EQ(dialog.loadTables(), 0);
    ASSERT_EQ(dialog.showTable(1), 0);
    const int line = LineOf(dialog, 1, 1); // number in the hall, 1..99
    ASSERT_GE(line, 0);
    EXPECT_EQ(dialog.tblFields->item(line, 5)->text(), QStringLiteral("1..99"));

    struct Case {
        const char *text;
        int result;
        const char *shown;
    };
    // The cases run in order on one cell. 7 is written; 100, 0 and x are refused and 7 stays
    // shown; " 12 " is trimmed and written as 12.
    const Case cases[] = {
        {"7", 0, "7"},
        {"100", kBadParameter, "7"},
        {"0", kBadParameter, "7"},
        {"x", kBadParameter, "7"},
        {" 12 ", 0, "12"},
    };
    for (const Case &c : cases) {
        engine->clearCallLog();
        EXPECT_EQ(dialog.writeValue(line, QString::fromLatin1(c.text)), c.result) << c.text;
        EXPECT_EQ(dialog.tblFields->item(line, 3)->text(), QString::fromLatin1(c.shown)) << c.text;
        // Any WriteTable logged since the log was cleared means the value was sent to the
        // register.
        bool wrote = false;
        for (const auto &call : engine->callLog())
            wrote = wrote || call.method == QLatin1String("WriteTable");
        EXPECT_EQ(wrote, c.result == 0) << "a value that does not fit is not sent: " << c.text;
        if (c.result != 0) {
            EXPECT_FALSE(dialog.lblStatus->text().isEmpty());
        }
    }
    driver->SetTableNumber(1);
    driver->SetRowNumber(1);
    driver->SetFieldNumber(1);
    // Reading through the driver confirms that 12 reached the register as an integer.
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldInteger(), 12);

    // Editing the cell in the list writes it as well; a string too long for its field is refused.
    ASSERT_EQ(dialog.showTable(4), 0);
    const int text = LineOf(dialog, 1, 1);
    // Setting the item's text is enough to write the cell, as the read below shows.
    dialog.tblFields->item(text, 3)->setText(QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"));
    driver->SetTableNumber(4);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldString(), QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"));
    // 49 characters is more than this field takes, so the value is refused.
    EXPECT_EQ(dialog.writeValue(text, QString(49, QLatin1Char('x'))), kBadParameter);
}

TEST_F(TablesDialogTest, LimitWordsWithTheTopBitSetAreAnUnsignedRange)
{
    qint64 min = 0, max = 0;
    // Traced: words 0 and -1 (0xFFFFFFFF) give 0..4294967295; words 0x80000000 and 0x7FFFFFFF give
    // the signed range -2147483648..2147483647.
    cellRange(0, -1, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 4294967295LL);
    cellRange(int(0x80000000u), 0x7FFFFFFF, &min, &max);
    EXPECT_EQ(min, -2147483648LL);
    EXPECT_EQ(max, 2147483647LL);
}

TEST_F(TablesDialogTest, TheLocalMethodShowsTheDialogModallyAndReturns)
{
    bool seen = false;
    // ShowTablesDlg returns only when its modal dialog closes. The zero-delay timer fires inside
    // that loop, records whether tables are listed with table 1 current, and rejects the dialog so
    // the call can return.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TablesDialog *>(w); d && d->isVisible()) {
                seen = d->tableCount() > 0 && d->currentTable() == 1;
                d->reject();
            }
    });
    EXPECT_EQ(driver->ShowTablesDlg(), 0);
    EXPECT_TRUE(seen);

    // A register that cannot be reached is reported, with no dialog.
    auto unreachable = std::make_unique<TZelmar>();
    unreachable->SetConnectionType(6);
    unreachable->SetIPAddress(QStringLiteral("127.0.0.1"));
    unreachable->SetTCPPort(1);
    unreachable->SetTCPConnectionTimeout(500);
    EXPECT_LT(unreachable->ShowTablesDlg(), 0);
}
