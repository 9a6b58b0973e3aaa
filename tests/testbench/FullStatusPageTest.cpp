// Page "Полное состояние": the long report, its interruption, and the window closed during a run.
#include "common/CodePage.h"
#include "common/DateText.h"
#include "emulator/engine/Registers.h"
#include "testbench/pages/status/fmuFullStatus.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace {

// Column widths the expected lines are built with: label padding for plain fields, label padding
// for yes/no fields, and the number of dashes in a separator. They must match what the page
// writes, or every comparison built from F, B and S fails.
constexpr int kFieldWidth = 24;
constexpr int kBoolWidth = 33;
constexpr int kSeparatorWidth = 52;

// F pads the label to the plain width. B writes a bool as [да] or [нет] at the wider width, so
// B("X", false) is the same line as Field("X", "[нет]", 33).
QString F(const QString &label, const QString &value) { return Field(label, value, kFieldWidth); }
QString B(const QString &label, bool value) { return Field(label, value ? QStringLiteral("[да]") : QStringLiteral("[нет]"), kBoolWidth); }
QString S() { return Separator(kSeparatorWidth); }
// Builds the expected register line: the number right-aligned in three places, a dot, the name
// left-justified to 44, then " : " and the value. Register 5 comes out as "   5." followed by the
// padded name and, for example, " : 0.00".
QString RegisterLine(int number, const QString &name, const QString &value)
{
    return QStringLiteral(" %1.%2 : %3").arg(number, 3).arg(name.leftJustified(44), value);
}

// The page is a child of host, so host.reset() in TearDown deletes the page before the base
// fixture tears down. The raw page pointer is valid only between SetUp and that reset.
class FullStatusPage : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        host = std::make_unique<QWidget>();
        page = new TfmFullStatus(host.get());
    }
    void TearDown() override
    {
        host.reset();
        PageOnRegister::TearDown();
    }
    QStringList Report() const { return Lines(page->Memo); }

    // Clicks the stop button as soon as the report holds Marker and Count more lines after it.
    void StopAfter(const QString &marker, int count)
    {
        // The timer is parented to host and is deleted with it. A zero interval fires each time
        // events are processed. The report is checked right after btnGet->click() returns, so this
        // timer must fire from event processing inside the running report.
        auto *timer = new QTimer(host.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, marker, count] {
            const QStringList r = Report();
            // Section titles are written with a leading space, so the marker gets one too. The
            // condition counts the title line, the line after it and then Count lines. With the
            // title at 100 and Count 3, the click happens once the report has at least 105 lines.
            const int at = r.indexOf(QLatin1Char(' ') + marker);
            if (at >= 0 && r.size() >= at + 2 + count) {
                page->btnStop->click();
                // Stopping the timer keeps the stop button from being clicked again on later
                // timeouts.
                timer->stop();
            }
        });
        timer->start();
    }

    std::unique_ptr<QWidget> host;
    TfmFullStatus *page = nullptr;
};

} // namespace

TEST_F(FullStatusPage, TheReportHoldsEverySectionInOrder)
{
    // Two register values are seeded before the run so that the register section has something
    // other than zero. They are expected below as 123.45 on cash register 241 and 5.00 on
    // operation register 72.
    engine->transact([](emu::Store &s) {
        emu::setRegisterValue(s, emu::RegisterKind::Cash, 241, 1234500);
        emu::setRegisterValue(s, emu::RegisterKind::Operation, 72, 5);
    });
    page->btnGet->click();
    // The click runs the whole report before returning, so no waiting is needed here.
    ASSERT_FALSE(page->Running());
    const QStringList r = Report();
    TDriver &d = *Driver();

    // The full status section, line by line.
    const QStringList head = {
        QString(), S(), QStringLiteral(" Полное состояние"), S(),
        QString(), S(), QStringLiteral(" Запрос состояния:"), S(),
        QStringLiteral(" Режим: "), QStringLiteral(" 4, Закрытая смена"), S(),
        F("Версия ПО", "C.4"), F("Сборка ПО", "25812"), F("Дата ПО", DateTimeToStr(d.ECRSoftDate())), S(),
        F("Подрежим", "0, Бумага есть"), F("Статус режима", "0"), F("Номер ККМ в зале", "1"), F("Номер документа", "0"),
        QStringLiteral(" Интерфейс подключения   : 1"),
        F("Последняя закрытая смена", "0"),
    };
    // The date and time lines that follow the head change from run to run and are checked by
    // prefix only. The lines at head.size()+3 and +5 are not checked.
    ExpectLines(r.mid(0, head.size()), head);
    EXPECT_TRUE(r[head.size()].startsWith(QStringLiteral(" Дата                    : ")));
    EXPECT_TRUE(r[head.size() + 1].startsWith(QStringLiteral(" Время                   : ")));
    EXPECT_EQ(r[head.size() + 2], F("ИНН", "не задан")) << "no serial number on a register with a fiscal storage";
    EXPECT_EQ(r[head.size() + 4], F("Флаги", "0292h, 658"));
    EXPECT_EQ(r[head.size() + 6], B("Увеличенная точность количества", false));
    EXPECT_FALSE(r.contains(B("ЭКЛЗ есть", false)));

    // The sections follow in order.
    const QStringList titles = {" Краткий запрос состояния:", " Параметры принтера:", " ТАБЛИЦЫ:", " ДЕНЕЖНЫЕ РЕГИСТРЫ:",
                                " ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"};
    // Each title is searched from the last position found and must lie strictly after it. std::max
    // keeps a missing title, which gives -1, from moving the search start backwards, so the later
    // titles are still checked.
    int previous = 0;
    for (const QString &title : titles) {
        const int at = r.indexOf(title, previous);
        EXPECT_GT(at, previous) << title.toStdString();
        previous = std::max(previous, at);
    }
    EXPECT_TRUE(r.contains(F("Напряжение батареи, В", "3.05")));
    EXPECT_TRUE(r.contains(QStringLiteral(" Кодовая страница    : 2")));

    // Every table with every row and field.
    const auto &tables = engine->profile().tables;
    // Exactly one " ТАБЛИЦА n. " heading is expected for each table in the emulator's profile.
    EXPECT_EQ(r.filter(QRegularExpression(QStringLiteral("^ ТАБЛИЦА \\d+\\. "))).size(), qsizetype(tables.size()));
    EXPECT_TRUE(r.contains(QStringLiteral(" ТАБЛИЦА 2. %1. Рядов:30 Полей:3").arg(tables[1].name)));
    EXPECT_TRUE(r.contains(QStringLiteral(" 30.02. Имя:Системный администратор")));
    EXPECT_TRUE(r.contains(QStringLiteral(" 01.01. Номер в зале:1")));

    // The registers, 256 of each; operation counts shown as amounts.
    const int cash = r.indexOf(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    // The layout around a register block is a blank line, the heading, a line of 54 dashes, then
    // registers 0 to 255. Register n therefore sits at cash+2+n.
    EXPECT_EQ(r[cash - 1], QString());
    EXPECT_EQ(r[cash + 1], QLatin1Char(' ') + QString(54, QLatin1Char('-')));
    EXPECT_EQ(r[cash + 2], RegisterLine(0, emu::registerName(emu::RegisterKind::Cash, 0), QStringLiteral("0.00")));
    EXPECT_EQ(r[cash + 2 + 241], RegisterLine(241, QStringLiteral("Наличность в кассе"), QStringLiteral("123.45")));
    EXPECT_EQ(r[cash + 2 + 255], RegisterLine(255, emu::registerName(emu::RegisterKind::Cash, 255), QStringLiteral("0.00")));
    const int ops = r.indexOf(QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    // Two lines separate the last cash register (cash+257) from the operation heading. With cash
    // at 500 the heading is at 760.
    EXPECT_EQ(ops, cash + 2 + 256 + 2);
    EXPECT_EQ(r[ops + 2 + 72], RegisterLine(72, emu::registerName(emu::RegisterKind::Operation, 72), QStringLiteral("5.00")));
    // Exactly one line follows operation register 255, and it must be the separator.
    EXPECT_EQ(r.size(), ops + 2 + 256 + 1);
    EXPECT_EQ(r.last(), S());
    EXPECT_TRUE(page->btnGet->isEnabled());
    Snapshot(page, QStringLiteral("full-status"));
}

TEST_F(FullStatusPage, StopDuringTheCashRegistersKeepsTheLinesReadSoFar)
{
    StopAfter(QStringLiteral("ДЕНЕЖНЫЕ РЕГИСТРЫ:"), 3);
    page->btnGet->click();
    const QStringList r = Report();
    EXPECT_EQ(r.last(), QStringLiteral("<Прервано пользователем>"));
    const int cash = r.indexOf(QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    ASSERT_GE(cash, 0);
    // Subtracting the heading, the dash line and the trailing abort line leaves the count of
    // register lines read. With cash at 100 and 110 lines there are 7, numbered 0 to 6, so the
    // line before last starts with "   6.".
    const int registers = int(r.size()) - cash - 3;
    EXPECT_GE(registers, 3);
    // The timer clicks only once three registers are present, but the stop may take effect some
    // lines later. Fewer than 256 proves the run ended early.
    EXPECT_LT(registers, 256);
    EXPECT_TRUE(r[r.size() - 2].startsWith(QStringLiteral(" %1.").arg(registers - 1, 3)));
    EXPECT_FALSE(r.contains(QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:")));
    EXPECT_TRUE(page->btnGet->isEnabled());
    EXPECT_FALSE(page->Running());
}

TEST_F(FullStatusPage, AFailedCallEndsTheRunWithTheAbortLine)
{
    Driver()->SetPassword(123456); // GetECRStatus refuses it
    page->btnGet->click();
    const QStringList r = Report();
    // The failing call comes right after the header, so the report holds only the header and the
    // abort line.
    ExpectLines(r, {QString(), S(), QStringLiteral(" Полное состояние"), S(), QStringLiteral("Операция прервана")});
    EXPECT_EQ(Driver()->ResultCode(), 0x4F);
    // The failure is reported in the memo only. No message box is raised.
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(FullStatusPage, ASecondClickNeverRunsASecondReport)
{
    // Two clicks queued before the first is handled, and a third call made from inside the run.
    bool nestedCallReturned = false;
    // The timer fires inside the first run once the status request has started. It calls the
    // handler directly, as a nested call, and records whether the outer run is still going when
    // that nested call returns.
    auto *timer = new QTimer(host.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (page->Running() && Report().contains(QStringLiteral(" Запрос состояния:"))) {
            timer->stop();
            page->btnGetClick();
            nestedCallReturned = page->Running();
        }
    });
    timer->start();
    // Both clicks are queued and wait until the event loop runs. The call log is cleared after
    // queuing, so the counts below cover only what these clicks do.
    QMetaObject::invokeMethod(page->btnGet, "click", Qt::QueuedConnection);
    QMetaObject::invokeMethod(page->btnGet, "click", Qt::QueuedConnection);
    engine->clearCallLog();
    QElapsedTimer t;
    t.start();
    // The loop waits until the report has started and finished, with a 60 s cap so a hang fails
    // instead of blocking.
    while (Lines(page->Memo).isEmpty() || page->Running()) {
        QApplication::processEvents();
        ASSERT_LT(t.elapsed(), 60000);
    }
    EXPECT_TRUE(nestedCallReturned) << "the nested call returned at once, inside the run";
    EXPECT_EQ(Report().count(QStringLiteral(" Полное состояние")), 1);
    // One status request and 256 cash register reads mean exactly one report was produced.
    EXPECT_EQ(CallCount(QStringLiteral("GetECRStatus")), 1);
    EXPECT_EQ(CallCount(QStringLiteral("GetCashReg")), 256);
}

TEST_F(FullStatusPage, ClosingTheWindowDuringARunStopsItAndClosesAfterwards)
{
    host->show();
    // QPointer becomes null if the page is deleted. This checks that closing from inside the run
    // does not destroy the page under its own handler.
    QPointer<TfmFullStatus> alive(page);
    bool closedDuringRun = false;
    auto *timer = new QTimer(host.get());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (Report().contains(QStringLiteral(" ТАБЛИЦЫ:"))) {
            timer->stop();
            // The close is issued while the report is past the tables heading and still running.
            host->close();
            closedDuringRun = page->Running();
        }
    });
    timer->start();
    page->btnGet->click();
    ASSERT_TRUE(alive) << "nothing is destroyed under the running handler";
    EXPECT_TRUE(closedDuringRun);
    EXPECT_TRUE(host->isVisible()) << "the close waits for the run";
    EXPECT_EQ(Report().last(), QStringLiteral("<Прервано пользователем>"));
    QElapsedTimer t;
    t.start();
    // Events are processed for up to 5 s so that the deferred close can happen after the run.
    while (host->isVisible() && t.elapsed() < 5000)
        QApplication::processEvents();
    EXPECT_FALSE(host->isVisible()) << "the deferred close ran once the run was over";

    // A close with no run going is not held up.
    host->show();
    host->close();
    EXPECT_FALSE(host->isVisible());
}

TEST_F(FullStatusPage, SaveWritesTheReportInCodePage1251)
{
    QTemporaryDir dir;
    SaveFileName = dir.path() + QStringLiteral("/report.txt");
    // Stopping early keeps the saved report short.
    StopAfter(QStringLiteral("Запрос состояния:"), 2);
    page->btnGet->click();
    page->btnSave->click();
    ASSERT_EQ(SaveFilters.size(), 1);
    EXPECT_EQ(SaveFilters[0], QStringLiteral("Текстовые файлы (*.txt);;Все файлы (*.*) | txt"));
    QFile file(SaveFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds the report lines joined with CRLF, converted to code page 1251, plus one
    // final CRLF.
    EXPECT_EQ(bytes, StringToCp1251(Report().join(QStringLiteral("\r\n"))) + "\r\n");

    // A cancelled question writes nothing.
    SaveFileName.clear();
    // The file is removed first, so its absence afterwards shows that the second save wrote
    // nothing.
    QFile::remove(dir.path() + QStringLiteral("/report.txt"));
    page->btnSave->click();
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/report.txt")));
}
