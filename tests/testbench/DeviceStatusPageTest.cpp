// Page "Запросы": the reports of the status queries.
#include "common/DateText.h"
#include "testbench/pages/status/fmuDeviceStatus.h"
#include "testbench/pages/status/untStatusReport.h"
#include "tests/testbench/PageOnRegister.h"

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {

// Label widths handed to Field. Plain fields pad to 26, boolean flags to 33, and separators are 40
// characters wide, so expected lines can be compared with the report as whole strings.
constexpr int kFieldWidth = 26;
constexpr int kBoolWidth = 33;
constexpr int kSeparatorWidth = 40;

// F, B and S build expected lines the same way the page lays them out. B writes a bool as "[да]"
// or "[нет]", so a flag line matches only if its label, width and value all match.
QString F(const QString &label, const QString &value) { return Field(label, value, kFieldWidth); }
QString B(const QString &label, bool value) { return Field(label, value ? QStringLiteral("[да]") : QStringLiteral("[нет]"), kBoolWidth); }
QString S() { return Separator(kSeparatorWidth); }

// Each test gets a fresh status page on top of the register prepared by PageOnRegister. The base
// SetUp runs first so the page starts on a prepared register, and the page is destroyed before the
// base TearDown releases that state.
class DeviceStatusPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        page = std::make_unique<TfmDeviceStatus>();
    }
    void TearDown() override
    {
        // The page is reset before the base TearDown so it never outlives what the base fixture
        // tears down.
        page.reset();
        PageOnRegister::TearDown();
    }
    // Report splits the page's memo into lines, so every assertion checks the text the user
    // actually sees.
    QStringList Report() const { return Lines(page->Memo); }

    std::unique_ptr<TfmDeviceStatus> page;
};

// The device flags of a register out of the box, as the queries show them.
QStringList DeviceFlagLines(bool withJournal)
{
    QStringList lines = {
        B("Увеличенная точность количества", false),
        B("Бумага на выходе из накопителя", false),
        B("Бумага на входе в накопитель", false),
    };
    // Only with withJournal do the two ЭКЛЗ lines appear, each at its own place in the order. The
    // list is then 16 lines instead of 14 (3 + 6 + 5).
    if (withJournal)
        lines << B("ЭКЛЗ почти заполнена", false);
    lines << B("Денежный ящик открыт", false) << B("Крышка корпуса поднята", false)
          << B("Рычаг термоголовки чека опущен", true) << B("Рычаг термоголовки журнала опущен", false)
          << B("Оптический датчик чека", true) << B("Оптический датчик журнала", false);
    if (withJournal)
        lines << B("ЭКЛЗ есть", false);
    lines << B("2 знака после запятой в цене", true) << B("Нижний датчик ПД", false) << B("Верхний датчик ПД", false)
          << B("Рулон чековой ленты", true) << B("Рулон контрольной ленты", false);
    return lines;
}

} // namespace

// A long request on the default register must reproduce the whole report line for line. The report
// begins with an empty line and a heading framed by separators.
TEST_F(DeviceStatusPage, LongRequestOnARegisterWithAFiscalStorage)
{
    page->btnLongRequest->click();
    TDriver &d = *Driver();
    // ASSERT stops here, because after a failed query the lines below would only be compared
    // against an empty report.
    ASSERT_EQ(d.ResultCode(), 0);
    // Dates and times are read back from the driver after the query, so the expectation does not
    // depend on the clock. The mode and version lines are literals because their spacing is not
    // the Field layout. The flags line gives one value twice, 0292h being 658.
    QStringList expected = {
        QString(), S(), QStringLiteral(" Запрос состояния:"), S(),
        QStringLiteral(" Режим: "), QStringLiteral("  4, Закрытая смена"), S(),
        QStringLiteral(" Версия ПО                 : C.4"),
        F("Сборка ПО", "25812"),
        F("Дата ПО", DateToStr(d.ECRSoftDate())),
        S(),
        F("Подрежим", "0, Бумага есть"),
        F("Статус режима", "0"),
        F("Номер ККМ в зале", "1"),
        F("Номер документа", "0"),
        F("Интерфейс подключения", "1, USB vCOM"),
        F("Последняя закрытая смена", "0"),
        F("Дата", DateToStr(d.Date())),
        F("Время", TimeToStr(d.Time())),
        F("Заводской номер", "0000000000014027"),
        F("ИНН", "не задан"),
        S(), F("Флаги кассовой техники", "0292h, 658"), S(),
    };
    // The flag block closes the report, followed by one final separator.
    expected << DeviceFlagLines(false) << S();
    ExpectLines(Report(), expected);
    // After filling the memo the page moves the caret to position 0, so the report is shown from
    // its top.
    EXPECT_EQ(page->Memo->textCursor().position(), 0) << "the caret goes to the start";
    Snapshot(page.get(), QStringLiteral("status-long"));
}

TEST_F(DeviceStatusPage, LongRequestWithoutFiscalStorageShowsTheFiscalMemoryAndTheOptionalBlocks)
{
    // Three profile parameters are changed before the click so the long query also emits the
    // fiscal memory lines and the optional blocks this test looks for.
    SetState(QStringLiteral("param.71"), false);
    SetState(QStringLiteral("param.28"), true);
    SetState(QStringLiteral("param.57"), true);
    page->btnLongRequest->click();
    const QStringList r = Report();
    TDriver &d = *Driver();
    // at returns the index of an exact line or -1. EXPECT_GE(at(...), 0) therefore checks
    // presence, and comparing two indices checks order.
    const auto at = [&](const QString &line) { return r.indexOf(line); };

    EXPECT_GE(at(F("Версия ПО ФП", "C.4")), 0);
    EXPECT_GE(at(F("Дата ПО ФП", DateToStr(d.FMSoftDate()))), 0);
    EXPECT_GE(at(F("Интерфейс подключения", "1, USB vCOM")), 0);
    // Adjacency check: if the fiscalization count is at index i, the remaining count must be at i
    // + 1.
    EXPECT_EQ(at(F("Количество фискализаций", "0")) + 1, at(F("Осталось фискализаций", "30")));
    EXPECT_EQ(at(F("Последняя закрытая смена", "0")) + 1, at(F("Свободных записей в ФП", "2100")));
    EXPECT_GE(at(B("ЭКЛЗ почти заполнена", false)), 0);
    EXPECT_GE(at(F("Флаги ФП", "00h, 0")), 0);
    EXPECT_GE(at(B("Батарея ФП заряжена более 80 %", true)), 0);
    // The cash-core block, then the SKNO status after the last separator.
    const int aspd = at(B("Режим АСПД", false));
    ASSERT_GE(aspd, 0);
    // The cash-core block must start directly after a separator.
    EXPECT_EQ(r[aspd - 1], S());
    // mid(aspd + 1, 4) takes the four lines after the АСПД flag, which pins the block's order down
    // to the last FM record type.
    EXPECT_EQ(r.mid(aspd + 1, 4),
              QStringList({B("Блокировка ККТ по неверному паролю НИ", false), B("Повреждены 3 или более записей", false),
                           B("Повреждена запись фискализации", false), F("Тип последней записи ФП", "Фиск./активиз. ЭКЛЗ")}));
    const int skno = at(QStringLiteral("Статус СКНО: 0000h"));
    ASSERT_GE(skno, 0);
    EXPECT_EQ(r[skno - 1], S());
    EXPECT_EQ(r[skno + 1], QStringLiteral("Занят: [нет]"));
    EXPECT_EQ(r.last(), QStringLiteral("СКНО исправно: [нет]"));
    // The SKNO block is the tail of the report: its header plus 12 lines, so the header sits 13
    // lines from the end. This is the same 13-line count AddSKNOStatus produces in the last test.
    EXPECT_EQ(r.size() - skno, 13);
}

TEST_F(DeviceStatusPage, ShortRequestOfTheKeyServiceModelShowsTheKeyLines)
{
    // The parameter and key-update state set here make the short report include the three key
    // lines. Code 0 with status 13 gives the text that StatusReportTexts checks separately.
    SetState(QStringLiteral("param.32"), 254);
    SetState(QStringLiteral("keys.updateResult"), 0);
    SetState(QStringLiteral("keys.updateStatus"), 13);
    page->btnShortRequest->click();
    // In the short report the mode line has one leading space, where the long report has two.
    QStringList expected = {
        QString(), S(), QStringLiteral(" Краткий запрос состояния:"), S(),
        QStringLiteral(" Режим: "), QStringLiteral(" 4, Закрытая смена"), S(),
        F("Подрежим", "0, Бумага есть"),
        F("Статус режима", "0"),
        F("Количество операций в чеке", "0"),
        F("Напряжение батареи, В", "3.05"),
        F("Напряжение источника, В", "24.20"),
        F("Предыдущий режим ККТ", "0"),
        F("Температура ТПГ", "27"),
        F("Код ошибки при обновлении ключей", "0, ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"),
        F("Статус обновления ключей", "13, Требуется обновление"),
        F("Кол-во обновленных ключей", "3"),
        F("Результат последней печати", "0"),
        S(), F("Флаги кассовой техники", "0292h, 658"), S(),
    };
    expected << DeviceFlagLines(false) << S();
    ExpectLines(Report(), expected);
}

TEST_F(DeviceStatusPage, DeviceMetricsModelParamsAndDriverVersion)
{
    page->btnDeviceMetrics->click();
    ExpectLines(Report(), {QString(), S(), QStringLiteral(" Параметры принтера:"), S(),
                           QStringLiteral(" Кодовая страница    : 2, Русский"),
                           QStringLiteral(" Описание устройства : ТАРВЕЛ-Ф"),
                           QStringLiteral(" Версия протокола    : 1"),
                           QStringLiteral(" Подверсия протокола : 13"),
                           QStringLiteral(" Тип устройства      : 0"),
                           QStringLiteral(" Подтип устройства   : 0"),
                           QStringLiteral(" Модель устройства   : 14")});

    page->btnModelParams->click();
    QStringList r = Report();
    // The model report is four header lines plus one line per profile parameter, so its length
    // follows the profile rather than a fixed count.
    ASSERT_EQ(r.size(), 4 + int(engine->profile().params.size()));
    EXPECT_EQ(r[2], QStringLiteral(" Параметры Модели:"));
    // Parameter lines use label width 44, with the number right-aligned ahead of its dot, as in "
    // 1." and "  71.".
    EXPECT_EQ(r[4], Field(QStringLiteral("   1. CapJrnSensor"), QStringLiteral("[нет]"), 44));
    EXPECT_TRUE(r.contains(Field(QStringLiteral("  71. CapFN"), QStringLiteral("[да]"), 44)));
    EXPECT_TRUE(r.contains(Field(QStringLiteral("  32. ModelID"), QStringLiteral("14"), 44)));

    page->btnDriverVersion->click();
    TDriver &d = *Driver();
    // The expected version numbers are read from the same driver, so this checks the layout at
    // width 14, not particular numbers.
    ExpectLines(Report(), {QString(), S(), QStringLiteral(" Версия драйвера:"), S(),
                           Field("Версия", QString::number(d.DriverMajorVersion()), 14),
                           Field("Подверсия", QString::number(d.DriverMinorVersion()), 14),
                           Field("Релиз", QString::number(d.DriverRelease()), 14),
                           Field("Сборка", QString::number(d.DriverBuild()), 14),
                           QStringLiteral(" Полная версия : ") + d.DriverVersion()});
}

TEST_F(DeviceStatusPage, ErrorDescriptionsListEveryCodeInLowerCaseHex)
{
    page->btnErrorDescriptions->click();
    const QStringList r = Report();
    // There is one line per byte code after the four header lines, so code n sits at r[4 + n]. For
    // example, 0x0a is r[14], written in lower-case hex.
    ASSERT_EQ(r.size(), 4 + 256);
    EXPECT_EQ(r[2], QStringLiteral(" Описания ошибок"));
    EXPECT_EQ(r[4], QStringLiteral(" 00: Ошибок нет"));
    EXPECT_EQ(r[4 + 10], QStringLiteral(" 0a: ФН: Некорректная команда"));
    EXPECT_TRUE(r.last().startsWith(QStringLiteral(" ff: ")));
}

TEST_F(DeviceStatusPage, FailedQueriesLeaveTheReportEmpty)
{
    // Case pairs a label with a pointer to a button member, so one loop can click each button
    // through page.get()->*c.button.
    struct Case {
        const char *name;
        QPushButton *TfmDeviceStatus::*button;
    };
    const Case cases[] = {
        {"long", &TfmDeviceStatus::btnLongRequest},
        {"short", &TfmDeviceStatus::btnShortRequest},
        {"serial", &TfmDeviceStatus::btnSerialNumber},
    };
    for (const Case &c : cases) {
        // A serial number left in the driver by an earlier query must not show as the answer.
        page->btnSerialNumber->click();
        ASSERT_FALSE(Report().isEmpty());
        // The stale serial number is left in the driver, and password 123456 is set for the next
        // click, whose nonzero result code is asserted below.
        Driver()->SetSerialNumber(QStringLiteral("OLD"));
        Driver()->SetPassword(123456);
        (page.get()->*c.button)->click();
        EXPECT_NE(Driver()->ResultCode(), 0) << c.name;
        EXPECT_TRUE(Report().isEmpty()) << c.name << ": " << page->Memo->toPlainText().toStdString();
        // A failure must not raise a message box.
        EXPECT_TRUE(boxes.Boxes.empty()) << "the code shows only in the result panel";
        // Password 30 restores a working driver for the next case and for the final query.
        Driver()->SetPassword(30);
    }
    // Once the loop is over, the serial query must print only its own line, not "OLD".
    page->btnSerialNumber->click();
    ExpectLines(Report(), {F("Заводской номер", "0000000000014027")});
}

TEST_F(DeviceStatusPage, ResetDropsAnOpenDocumentAndTablesOpensTheDriversDialog)
{
    // Registering and opening a session gives the reset an open document to drop.
    Register();
    ASSERT_EQ(Driver()->FNBeginOpenSession(), 0);
    page->btnResetECR->click();
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // The FN status is read again so that FNCurrentDocument reflects the state after the reset.
    ASSERT_EQ(Driver()->FNGetStatus(), 0);
    EXPECT_EQ(Driver()->FNCurrentDocument(), 0);

    // The page gets a parent window for the dialog. The zero-delay timer fires inside the dialog's
    // modal loop, records whether the active modal widget is TablesDialog and closes it, so click
    // can return.
    QWidget host;
    page->setParent(&host);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            shown = dialog->objectName() == QLatin1String("TablesDialog");
            dialog->close();
        }
    });
    page->btnTables->click();
    // The page is detached before host goes out of scope, because Qt would otherwise delete it as
    // a child while the fixture's unique_ptr still owns it.
    page->setParent(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Driver()->ResultCode(), 0);
    // A nonzero ParentWnd shows the page passed its window to the driver.
    EXPECT_NE(Driver()->ParentWnd(), 0) << "the page names its window";
}

TEST(StatusReportTexts, PortsRecordsAndKeyTexts)
{
    // Codes outside 0 to 3, such as 7 or -1, fall back to "неизвестный тип".
    const std::pair<int, const char *> ports[] = {{0, "RS-232"}, {1, "USB vCOM"}, {2, "TCP сокет (RNDIS, Ethernet, WI-FI, ppp)"},
                                                  {3, "I2C (Основная плата)"}, {7, "неизвестный тип"}, {-1, "неизвестный тип"}};
    for (auto [code, text] : ports)
        EXPECT_EQ(PortNumToStr(code), QString::fromUtf8(text)) << code;
    EXPECT_EQ(FMRecordTypeToStr(0), QStringLiteral("Фиск./активиз. ЭКЛЗ"));
    EXPECT_EQ(FMRecordTypeToStr(5), QStringLiteral("Сменный итог"));
    const std::tuple<int, int, const char *> keys[] = {
        {0, 13, "ОБНОВЛЕНО КЛЮЧЕЙ: 3, ОШИБОК НЕТ"},
        {254, 0, "Обновление не производилось, потому что не требуется"},
        {255, 0, "Нет связи с сервером АС ОКП"},
        {2, 0, "Другое состояние ФН"},
    };
    // The key error text depends on the status as well as the code. Code 0 with status 13 gives
    // the keys-updated text used in the short report.
    for (auto [code, status, text] : keys)
        EXPECT_EQ(UpdateKeysErrorCodeToStr(code, status), QString::fromUtf8(text)) << code;
    EXPECT_EQ(UpdateKeysStatusToStr(3), QStringLiteral("Требуется срочное обновление"));
    EXPECT_EQ(UpdateKeysStatusToStr(13), QStringLiteral("Требуется обновление"));
    // A status with no text, such as 12, yields an empty string.
    EXPECT_EQ(UpdateKeysStatusToStr(12), QString());
}

TEST(StatusReportTexts, FiscalMemoryFlagsShowTheBatteryInverted)
{
    TDriver d;
    // A low battery must read as "more than 80 %: [нет]", so the flag is printed inverted.
    // AddFMFlags writes seven lines, with the battery at index 3 and FM1 at index 6.
    d.SetIsBatteryLow(true);
    d.SetFM1IsPresent(true);
    QStringList lines;
    // TReportLines hands each line to the lambda, so lines collects exactly what the helpers write
    // in the queries layout.
    TReportLines report([&](const QString &l) { lines << l; }, kQueriesLayout);
    AddFMFlags(report, d);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[3], B("Батарея ФП заряжена более 80 %", false));
    EXPECT_EQ(lines[6], B("ФП1 есть", true));

    // Clearing empties the collected list, but report keeps appending to the same list.
    lines.clear();
    // 0x881 has bits 0, 7 and 11 set. The lines checked as "[да]" are 1, 8 and 12, one past each
    // bit, after the header at index 0.
    AddSKNOStatus(report, 0x881);
    EXPECT_EQ(lines[0], QStringLiteral("Статус СКНО: 0881h"));
    EXPECT_EQ(lines[1], QStringLiteral("Занят: [да]"));
    EXPECT_EQ(lines[8], QStringLiteral("Смена открыта: [да]"));
    EXPECT_EQ(lines[12], QStringLiteral("СКНО исправно: [да]"));
    EXPECT_EQ(lines.size(), 13);
}
