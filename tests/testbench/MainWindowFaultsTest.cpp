// The main window as a user meets it: a double click on a button, switching groups, a stored
// window larger than the screen, the fiscal storage report at the default size, and the texts
// of the English bench.
#include "common/LangUtils.h"
#include "common/RegistryStore.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "testbench/pages/status/fmuConnectionTest.h"
#include "testbench/pages/status/fmuDeviceStatus.h"
#include "testbench/shell/fmuMain.h"
#include "testbench/shell/fmuTabbedPage.h"
#include "tests/testbench/PageOnRegister.h"

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>

namespace {

// A page that needs Height pixels at the least.
template <int Height> class TfmTallPage : public TPage {
public:
    explicit TfmTallPage(QWidget *Parent = nullptr) : TPage(Parent)
    {
        setObjectName(QStringLiteral("fmTall%1").arg(Height));
        setWindowTitle(QStringLiteral("Высота %1").arg(Height));
        setMinimumHeight(Height);
    }

protected:
    // Like a page that talks to the register when it is shown: events are handled (and the
    // window laid out) before the call that showed it returns.
    void showEvent(QShowEvent *Event) override
    {
        TPage::showEvent(Event);
        if (QLayout *top = window()->layout())
            top->activate();
    }
};

const std::vector<TPageGroup> &TallCatalogue()
{
    static const std::vector<TPageGroup> groups = {
        {"Первая", true, {MakePage<TfmTallPage<450>>}},
        {"Вторая", true, {MakePage<TfmTallPage<460>>}},
        {"Высокая", true, {MakePage<TfmTallPage<2000>>}},
    };
    return groups;
}

void StoreInteger(const QString &name, int value)
{
    TRegistryStore store;
    store.OpenKey(QString::fromLatin1(kBenchParamsKey), true);
    store.WriteInteger(name, value);
    store.Flush();
}

class MainWindowFaults : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        ClearBenchSettings();
    }
    void TearDown() override
    {
        window.reset();
        ClearBenchSettings();
        PageOnRegister::TearDown();
    }
    TfmMain &Open(const std::vector<TPageGroup> &catalogue)
    {
        window = std::make_unique<TfmMain>(catalogue);
        return *window;
    }
    QListWidget *List() { return window->findChild<QListWidget *>(QStringLiteral("lbPages")); }
    std::unique_ptr<TfmMain> window;
};

} // namespace

TEST_F(MainWindowFaults, TwoClicksPostedToOneButtonRunOneOperation)
{
    TfmMain &w = Open(TestCatalogue());
    w.show();
    List()->setCurrentRow(1);
    w.GroupPage(1)->PageControl()->setCurrentIndex(1);
    TfmStatusProbe *probe = w.Pages()->PageByClass<TfmStatusProbe>();
    ASSERT_NE(probe, nullptr);
    QApplication::processEvents();
    engine->clearCallLog();
    // Both clicks wait in the queue before the first one is handled; the window lets queued
    // work run once when the operation starts, to draw its cleared result fields.
    QMetaObject::invokeMethod(probe->btnGetStatus, "click", Qt::QueuedConnection);
    QMetaObject::invokeMethod(probe->btnGetStatus, "click", Qt::QueuedConnection);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), 1);
    EXPECT_TRUE(probe->btnGetStatus->isEnabled());

    // The same with the mouse: two presses and releases posted to the button.
    engine->clearCallLog();
    const QPoint at = probe->btnGetStatus->rect().center();
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::postEvent(probe->btnGetStatus, new QMouseEvent(QEvent::MouseButtonPress, at, probe->btnGetStatus->mapToGlobal(at),
                                                                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(probe->btnGetStatus, new QMouseEvent(QEvent::MouseButtonRelease, at, probe->btnGetStatus->mapToGlobal(at),
                                                                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(CallCount(QStringLiteral("GetShortECRStatus")), 1);
}

TEST_F(MainWindowFaults, SwitchingGroupsNeverGrowsTheWindow)
{
    TfmMain &w = Open(TallCatalogue());
    // Group pages that each need most of the window's height: two of them shown at once, for
    // as long as one layout pass, would not fit.
    for (int row : {0, 1})
        w.GroupPage(row)->setMinimumHeight(w.height() * 2 / 3);
    w.show();
    QApplication::processEvents();
    const int height = w.height();
    for (int round = 0; round < 3; ++round)
        for (int row : {1, 0, 2, 1, 0}) {
            List()->setCurrentRow(row);
            QApplication::processEvents();
            EXPECT_LE(w.height(), height) << "group " << row << ", round " << round;
        }
    // The tall page scrolls inside its tab instead.
    List()->setCurrentRow(2);
    QApplication::processEvents();
    TPage *tall = w.GroupPage(2)->PageAt(0);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->height(), 2000);
    EXPECT_LT(w.GroupPage(2)->height(), 2000);
}

TEST_F(MainWindowFaults, RestoredGeometryIsClampedToTheAvailableScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top, width, height;
    } cases[] = {
        {40, 30, 5000, 4000},
        {-3000, 9000, 900, 650},
        {screen.right() - 100, screen.bottom() - 100, 900, 650},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left);
        StoreInteger(QStringLiteral("MPLeft"), c.left);
        StoreInteger(QStringLiteral("MPTop"), c.top);
        StoreInteger(QStringLiteral("MPWidth"), c.width);
        StoreInteger(QStringLiteral("MPHeigth"), c.height);
        TfmMain &w = Open(TestCatalogue());
        EXPECT_TRUE(screen.contains(QRect(w.pos(), w.size()))) << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
        window.reset();
        ClearBenchSettings();
    }
    // A window that fits stays where it was.
    StoreInteger(QStringLiteral("MPLeft"), 40);
    StoreInteger(QStringLiteral("MPTop"), 30);
    StoreInteger(QStringLiteral("MPWidth"), 900);
    StoreInteger(QStringLiteral("MPHeigth"), 650);
    TfmMain &w = Open(TestCatalogue());
    EXPECT_EQ(QRect(w.pos(), w.size()), QRect(40, 30, 900, 650));
}

TEST_F(MainWindowFaults, TheFiscalStorageReportIsReadableWithoutScrollingAtTheDefaultSize)
{
    TfmMain &w = Open(PageCatalogue());
    w.show();
    List()->setCurrentRow(1);
    TfmFN *page = w.Pages()->PageByClass<TfmFN>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(w.GroupPage(1)->ActivePage(), page);
    QApplication::processEvents();
    // The longest line the page writes.
    page->findChild<QPushButton *>(QStringLiteral("btnDocumentSize"))->click();
    QApplication::processEvents();
    const QStringList lines = Lines(page->Memo);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_GE(lines[1].size(), 80);
    EXPECT_EQ(page->Memo->horizontalScrollBar()->maximum(), 0) << "the viewport is " << page->Memo->viewport()->width() << " px wide";
    EXPECT_TRUE(page->Memo->viewport()->width() >= page->Memo->fontMetrics().horizontalAdvance(lines[1]));
}

TEST_F(MainWindowFaults, EnglishTextsOfTheMovedPagesReadAsWholePhrases)
{
    struct TEnglish {
        TEnglish() { BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), QStringLiteral("EN")); }
        ~TEnglish() { BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), QStringLiteral("RU")); }
    } english;
    {
        TfmConnectionTest page;
        const QList<QGroupBox *> groups = page.findChildren<QGroupBox *>();
        ASSERT_EQ(groups.size(), 2);
        // The tab and its loop box say one thing, the print test another.
        EXPECT_EQ(groups[0]->title(), page.windowTitle());
        EXPECT_NE(page.windowTitle(), page.btnConnectionTest->text());
        EXPECT_EQ(groups[1]->title(), page.btnConnectionTest->text());
        EXPECT_NE(page.windowTitle(), QStringLiteral("Проверка связи"));

        TfmDeviceStatus status;
        status.btnShortRequest->click();
        const QStringList report = Lines(status.Memo);
        // The flags' heading is one phrase of the catalogue, not two glued together.
        EXPECT_NE(GetRes("Флаги кассовой техники"), QStringLiteral("Флаги кассовой техники"));
        EXPECT_EQ(report.filter(QLatin1Char(' ') + GetRes("Флаги кассовой техники")).size(), 1) << report.join(u'\n').toStdString();
    }
}
