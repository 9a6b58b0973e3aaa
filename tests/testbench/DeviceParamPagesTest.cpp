// The pages "Таблицы", "Регистры", "Денежные регистры", "Операционные регистры", "Шрифты",
// "Товары" and "Загрузчик" on a virtual register in a known state.
#include "driver/core/ResultCodes.h"
#include "driver/protocol/FontFile.h"
#include "emulator/engine/Registers.h"
#include "emulator/engine/Tables.h"
#include "emulator/engine/Wares.h"
#include "testbench/pages/device_params/fmuCashTotalizer.h"
#include "testbench/pages/device_params/fmuFont.h"
#include "testbench/pages/device_params/fmuLoader.h"
#include "testbench/pages/device_params/fmuTable.h"
#include "testbench/pages/device_params/fmuTotalizers.h"
#include "testbench/pages/device_params/fmuWares.h"
#include "testbench/pages/device_params/fmuWorkTotalizer.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/shell/untPageDialogs.h"
#include "tests/testbench/PageOnRegister.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Finds a push button anywhere under the page by object name and clicks it. If the button is
// absent, the ASSERT fails the test and returns only from this helper, so the caller goes on.
template <class P> void ClickOn(P &page, const char *name)
{
    auto *b = page.template findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Adds helpers that set the virtual register's state through engine->transact and look up calls in
// the engine's call log.
class DeviceParamTabs : public PageOnRegister {
protected:
    // Writes one cell straight into the emulator's store, without going through the page. The
    // ASSERT fails the test if the transaction is refused.
    void SetCell(int table, int row, int field, const QVariant &value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { s.setCell(table, row, field, value); }));
    }
    void SetRegister(emu::RegisterKind kind, int number, qint64 value)
    {
        ASSERT_TRUE(engine->transact([&](emu::Store &s) { emu::setRegisterValue(s, kind, number, value); }));
    }
    // Scans the call log from its newest end, so the latest call of the method is returned. A
    // default CallRecord is returned when the method was never called.
    emu::CallRecord LastOf(const QString &method) const
    {
        const auto log = engine->callLog();
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->method == method)
                return *it;
        return {};
    }
};

TEST_F(DeviceParamTabs, TablesPageShowsStructureAndCells)
{
    TfmTable page;
    page.edtTableNumber->setText(QStringLiteral("18"));
    ClickOn(page, "btnGetTableStruct");
    ExpectLines(Lines(page.Memo), {QStringLiteral("Название таблицы: Фискальный накопитель"), QStringLiteral("Количество рядов: 1"),
                                   QStringLiteral("Количество полей: 22")});

    // A number field whose value has its top bit set reads unsigned; its limits too.
    SetCell(13, 1, 22, -1);
    // The cell holds -1, so the page shows 4294967295, the 32-bit all-ones pattern read as
    // unsigned.
    page.edtTableNumber->setText(QStringLiteral("13"));
    page.edtRowNumber->setText(QStringLiteral("1"));
    page.edtFieldNumber->setText(QStringLiteral("22"));
    ClickOn(page, "btnReadTable");
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("4294967295"));
    const QStringList lines = Lines(page.Memo);
    // Five lines in all; only the type line and the two limit lines are checked, by their
    // position.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QStringLiteral("Тип поля: число"));
    EXPECT_EQ(lines[3], QStringLiteral("Мин. значение: 2147483648"));
    EXPECT_EQ(lines[4], QStringLiteral("Макс. значение: 2147483647"));

    // A string field written: no limit lines; the value shown is what the register holds.
    page.edtTableNumber->setText(QStringLiteral("4"));
    page.edtFieldNumber->setText(QStringLiteral("1"));
    page.edtValue->setText(QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"));
    ClickOn(page, "btnWriteTable");
    // The expected name and size come from the emulator's profile, so the check follows the
    // profile instead of fixed text.
    const emu::FieldDef *field = engine->profile().table(4)->field(1);
    ExpectLines(Lines(page.Memo), {QStringLiteral("Структура поля:"), QStringLiteral("    Название поля: ") + field->name,
                                   QStringLiteral("Тип поля: строка"),
                                   QStringLiteral("    Размер поля: %1").arg(field->size)});
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("ДОБРО ПОЖАЛОВАТЬ"));

    // A number field written from the value's text; a failing query leaves the list empty and
    // the value as it was.
    page.edtTableNumber->setText(QStringLiteral("1"));
    page.edtValue->setText(QStringLiteral("12"));
    ClickOn(page, "btnWriteTable");
    // The last WriteTable call in the log returned result 0, so the number was written.
    EXPECT_EQ(LastOf(QStringLiteral("WriteTable")).result, 0);
    // Field 999 does not exist, so the read fails. The memo is cleared and edtValue keeps "12".
    page.edtFieldNumber->setText(QStringLiteral("999"));
    ClickOn(page, "btnReadTable");
    EXPECT_TRUE(Lines(page.Memo).isEmpty());
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("12"));
    page.edtFieldNumber->setText(QStringLiteral("1"));
    ClickOn(page, "btnReadTable");
    // Reading field 1 back gives "12", which shows the earlier write reached the register.
    EXPECT_EQ(page.edtValue->text(), QStringLiteral("12"));
}

TEST_F(DeviceParamTabs, TablesPageAsksBeforeInitialisingAndPassesTheFileName)
{
    TfmTable page;
    QStringList asked;
    bool yes = false;
    // Replaces the yes/no question with a stub that records each question and returns yes. The
    // earlier handler is kept so it can be put back before the file-chooser part.
    const TOkCancelQuestion previous = SetYesNoQuestion([&](QWidget *, const QString &title, const QString &text) {
        asked << title + QStringLiteral(" | ") + text;
        return yes;
    });
    SetCell(1, 1, 1, 9);
    // The log is cleared so CallCount sees only the InitTable calls made by the two clicks.
    engine->clearCallLog();
    ClickOn(page, "btnInitTable");
    EXPECT_EQ(CallCount(QStringLiteral("InitTable")), 0) << "declined";
    yes = true;
    ClickOn(page, "btnInitTable");
    EXPECT_EQ(CallCount(QStringLiteral("InitTable")), 1);
    SetYesNoQuestion(previous);
    // The question is asked on both clicks, whether it was declined or accepted.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Инициализировать таблицы | Вы уверены?")));

    // The file chooser fills the name; export and import go through it; an empty name is sent
    // as it is, and the driver refuses it.
    SaveFileName = m_dir.path() + QStringLiteral("/t.csv");
    // The test expects the chooser to return SaveFileName into edtFileName and to record its
    // filters in SaveFilters.
    ClickOn(page, "btnSelectFile");
    EXPECT_EQ(page.edtFileName->text(), SaveFileName);
    EXPECT_TRUE(SaveFilters.value(0).endsWith(QStringLiteral("| csv")));
    ClickOn(page, "btnExportTables");
    EXPECT_TRUE(QFile::exists(SaveFileName));
    ClickOn(page, "btnImportTables");
    EXPECT_EQ(CallCount(QStringLiteral("WriteTablesData")), 1);
    page.edtFileName->clear();
    ClickOn(page, "btnExportTables");
    // An empty name still reaches the driver as an empty FileName. The nonzero result code shows
    // the driver refused it.
    EXPECT_EQ(Driver()->FileName(), QString());
    EXPECT_NE(Driver()->ResultCode(), 0);
}

TEST_F(DeviceParamTabs, RegistersPageReadsOneRegisterOfEachKind)
{
    TfmTotalizers page;
    // Register 159 holds 5, yet the expected content is AmountToStr(50000). This page therefore
    // passes the count through the amount format, scaled by 10000.
    SetRegister(emu::RegisterKind::Operation, 159, 5);
    SetRegister(emu::RegisterKind::Cash, 241, 1234500);
    struct Case {
        const char *button;
        const char *number;
        QString name;
        QString content;
    };
    const Case cases[] = {
        {"btnOperationReg", "159", QStringLiteral("Количество сменных отчетов"), Driver()->AmountToStr(50000)},
        {"btnCashReg", "241", QStringLiteral("Наличность в кассе"), Driver()->AmountToStr(1234500)},
        {"btnCashRegEx", "4228", QStringLiteral("Счетчик операций К133"), Driver()->AmountToStr(0)},
        {"btnCashRegEx", "5000", QString(), QString()},
    };
    // The same page is used for every case. The last case, 5000, shows that an unknown register
    // empties both fields left by the case before it.
    for (const Case &c : cases) {
        page.edtRegisterNumber->setText(QString::fromLatin1(c.number));
        ClickOn(page, c.button);
        EXPECT_EQ(page.edtRegisterName->text(), c.name) << c.number;
        EXPECT_EQ(page.edtRegisterContent->text(), c.content) << c.number;
    }
}

TEST_F(DeviceParamTabs, OperationListingJoinsPairsAndEndsAtTheLastRegister)
{
    TfmWorkTotalizer page;
    SetRegister(emu::RegisterKind::Operation, 158, 131071);     // 185 low 65535, 186 high 1
    SetRegister(emu::RegisterKind::Operation, 159, 0x80000000); // 196 low 0, 197 high 32768
    // Register 186 shows its high half with the joined total, 1 × 65536 + 65535 = 131071. For
    // 0x80000000 the high half is 32768, and the total read as signed 32-bit is -2147483648.
    ClickOn(page, "btnReadAll");
    QStringList lines = Lines(page.Memo);
    // Three header lines, then one line for each register from 0 to 255.
    ASSERT_EQ(lines.size(), 3 + 256);
    EXPECT_EQ(lines[1], QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    EXPECT_EQ(lines[2], QLatin1Char(' ') + QString(54, QLatin1Char('-')));
    EXPECT_TRUE(lines[3 + 186].endsWith(QStringLiteral(" : 1 (Total: 131071)"))) << lines[3 + 186].toStdString();
    EXPECT_TRUE(lines[3 + 197].endsWith(QStringLiteral(" : 32768 (Total: -2147483648)"))) << lines[3 + 197].toStdString();
    EXPECT_TRUE(lines[3 + 185].endsWith(QStringLiteral(" : 65535")));
    EXPECT_TRUE(lines[3 + 159].startsWith(QStringLiteral(" 159.Количество сменных отчетов")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("   0.")));

    // A register with fewer: 51 at register 200 ends the list after 200 lines, no message.
    SetState(QStringLiteral("registers.operationCount"), 200);
    // With the count at 200, lines stop at register 199 and no end message follows.
    ClickOn(page, "btnReadAll");
    lines = Lines(page.Memo);
    ASSERT_EQ(lines.size(), 3 + 200);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral(" 199.")));
    // Cursor position 0: after listing, the memo's cursor is at the start of the text.
    EXPECT_EQ(page.Memo->textCursor().position(), 0);
}

TEST_F(DeviceParamTabs, CashListingStopsOnRequestAndShowsCountsAsWholeNumbers)
{
    TfmCashTotalizer page;
    EXPECT_FALSE(page.btnStop->isEnabled());
    bool stopWasLive = false;
    // A zero-delay timer fires only when events are processed. The test expects that to happen
    // inside the listing started below, so the timer sees btnStop enabled mid-read and then clicks
    // it.
    QTimer::singleShot(0, &page, [&] {
        stopWasLive = page.btnStop->isEnabled();
        page.btnStop->click();
    });
    ClickOn(page, "btnReadCashRegs");
    EXPECT_TRUE(stopWasLive);
    EXPECT_FALSE(page.btnStop->isEnabled());
    QStringList lines = Lines(page.Memo);
    ASSERT_GE(lines.size(), 5);
    // Fewer than 3 + 256 lines proves the stop cut the listing short.
    ASSERT_LT(lines.size(), 3 + 256);
    EXPECT_EQ(lines.last(), QStringLiteral("<Прервано пользователем>"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("   0.Приход по отделу 1")));

    SetRegister(emu::RegisterKind::Extended, 4228, 12);
    SetRegister(emu::RegisterKind::Extended, 4229, 3);
    ClickOn(page, "btnReadExRegs");
    lines = Lines(page.Memo);
    ASSERT_EQ(lines.size(), 3 + 427);
    EXPECT_EQ(lines[1], QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"));
    EXPECT_TRUE(lines[3 + 4228 - 4096].endsWith(QStringLiteral(" : 12"))) << lines[3 + 4228 - 4096].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" : ") + Driver()->AmountToStr(0)));
}

TEST_F(DeviceParamTabs, FontPageMetricsAndTheSample)
{
    TfmFont page;
    page.edtFontType->setText(QStringLiteral("1"));
    ClickOn(page, "btnGetFontMetrics");
    ExpectLines(Lines(page.Memo), {QString(), Field(QStringLiteral("Ширина печати в точках"), QStringLiteral("576"), 24),
                                   Field(QStringLiteral("Ширина символа в точках"), QStringLiteral("12"), 24),
                                   Field(QStringLiteral("Высота символа в точках"), QStringLiteral("24"), 24),
                                   Field(QStringLiteral("Количество шрифтов"), QStringLiteral("7"), 24),
                                   Field(QStringLiteral("Символов в строке"), QStringLiteral("48"), 24)});
    // A character width of 0: no characters-per-line line.
    SetState(QStringLiteral("font.1.charWidth"), 0);
    // With a character width of 0, the 576 / 12 = 48 characters-per-line line can't be derived and
    // is left out. That leaves the blank line plus four fields, 5 lines.
    ClickOn(page, "btnGetFontMetrics");
    EXPECT_EQ(Lines(page.Memo).size(), 5);
    ClickOn(page, "btnGetAllFontMetrics");
    const QStringList all = Lines(page.Memo);
    // 2 + 7 × 6 − 1 = 43 lines: six lines per font, less the one line font 1 now lacks.
    EXPECT_EQ(all.size(), 2 + 7 * 5 + 6) << "font 1 without its characters-per-line line";

    // The sample: 17 lines in the font, then a feed of 15 lines.
    page.edtFontType->setText(QStringLiteral("2"));
    engine->clearCallLog();
    ClickOn(page, "btnPrintSample");
    // One title line plus the 16 lines of FontSampleLines gives 17 prints.
    EXPECT_EQ(CallCount(QStringLiteral("PrintStringWithFont")), 17);
    EXPECT_EQ(LastOf(QStringLiteral("FeedDocument")).inputs.value(QStringLiteral("StringQuantity")).toInt(), 15);
    QString first;
    for (const emu::CallRecord &r : engine->callLog())
        if (r.method == QStringLiteral("PrintStringWithFont") && first.isEmpty())
            first = r.inputs.value(QStringLiteral("StringForPrinting")).toString();
    EXPECT_EQ(first, QStringLiteral("Шрифт 2"));
    const QStringList sample = FontSampleLines();
    // Sixteen rows of 16 codes cover all 256 codes. Row 0 keeps the control characters as they are
    // after its "0x00 " label.
    ASSERT_EQ(sample.size(), 16);
    EXPECT_EQ(sample[0].left(5), QStringLiteral("0x00 "));
    EXPECT_EQ(sample[0].mid(5), QString(QChar(0)) + QStringLiteral("\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0B\x0C\r\x0E\x0F"));
    EXPECT_EQ(sample[15].left(5), QStringLiteral("0xf0 "));
}

TEST_F(DeviceParamTabs, FontPageLoadsAUserFontAndReadsItsHash)
{
    TfmFont page;
    const QString path = m_dir.path() + QStringLiteral("/font_9.spf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The font file is built by the protocol's own makeFontFile, so the load path gets
        // well-formed data.
        f.write(zelmar::fonts::makeFontFile({8, 16, 0x20, 224, {}}));
    }
    // The open-file question returns the written path, and the previous handler is restored
    // straight after the click.
    const TOpenFileQuestion previous = SetOpenFileQuestion([&](QWidget *, const QString &, const QString &) { return path; });
    ClickOn(page, "btnLoadFont");
    SetOpenFileQuestion(previous);
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("Шрифт загружен"));
    ClickOn(page, "btnReadFontHash");
    EXPECT_EQ(Lines(page.Memo).value(0).size(), 64);
    ClickOn(page, "btnResetFont");
    // After btnResetFont there is no user font, so reading the hash leaves the memo empty.
    ClickOn(page, "btnReadFontHash");
    EXPECT_TRUE(Lines(page.Memo).isEmpty());

    // A file that is not a font.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a font");
    }
    SetOpenFileQuestion([&](QWidget *, const QString &, const QString &) { return path; });
    ClickOn(page, "btnLoadFont");
    SetOpenFileQuestion(previous);
    EXPECT_EQ(page.Memo->toPlainText(), QStringLiteral("Ошибка загрузки шрифта"));
    // The result code is the font-file error from the protocol library, set when the file can't be
    // parsed.
    EXPECT_EQ(Driver()->ResultCode(), zelmar::kFontFileError);
}

TEST_F(DeviceParamTabs, WaresPageKeepsAWareAndShowsItsRegisters)
{
    TfmWares page;
    page.edtWareCode->setText(QStringLiteral("5"));
    // "12,50" is read back as AmountToStr(125000), which is 12.50 scaled by 10000.
    page.edtPrice->setText(QStringLiteral("12,50"));
    page.edtDepartment->setText(QStringLiteral("3"));
    page.cbTax2->setCurrentIndex(2);
    page.edtText->setText(QStringLiteral("Молоко"));
    ClickOn(page, "btnUpdateWare");
    EXPECT_EQ(Driver()->ResultCode(), 0);

    // Reading fills the fields; a failed read leaves them.
    page.edtPrice->setText(QStringLiteral("0"));
    page.cbTax2->setCurrentIndex(0);
    ClickOn(page, "btnReadWare");
    EXPECT_EQ(page.edtPrice->text(), Driver()->AmountToStr(125000));
    EXPECT_EQ(page.cbTax2->currentIndex(), 2);
    EXPECT_EQ(page.edtText->text(), QStringLiteral("Молоко"));
    // Ware 6 was never stored, so the read fails and the fields keep ware 5's values.
    page.edtWareCode->setText(QStringLiteral("6"));
    ClickOn(page, "btnReadWare");
    EXPECT_EQ(page.edtText->text(), QStringLiteral("Молоко"));
    EXPECT_EQ(page.edtDepartment->text(), QStringLiteral("3"));

    // A tax group the list does not have selects nothing.
    ASSERT_TRUE(engine->transact([](emu::Store &s) {
        emu::wares::Ware w;
        w.code = 7;
        w.taxes = {7, 0, 0, 0};
        emu::wares::put(s, w);
    }));
    page.edtWareCode->setText(QStringLiteral("7"));
    ClickOn(page, "btnReadWare");
    EXPECT_EQ(page.cbTax1->currentIndex(), -1);

    page.edtWareCode->setText(QStringLiteral("5"));
    ClickOn(page, "btnGetWareRegisters");
    const QStringList lines = Lines(page.Memo);
    // Ten lines: the query line, a blank line, then the registers for ware 5.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Запрос денежных регистров по коду товара: 5"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Регистр продаж по данному товару в чеке: ") + AmountText(0));

    ClickOn(page, "btnRemoveWare");
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // Ware 5 was removed by the first click, so the second removal fails.
    ClickOn(page, "btnRemoveWare");
    EXPECT_NE(Driver()->ResultCode(), 0);
}

TEST_F(DeviceParamTabs, LoaderPageShowsTheVersion)
{
    TfmLoader page;
    ClickOn(page, "btnReadLoaderVersion");
    // The expected version is taken from the profile's identity, so the test follows whatever the
    // profile holds.
    EXPECT_EQ(page.edtLoaderVersion->text(), engine->profile().identity.value("loaderVersion").toString());
}

} // namespace
