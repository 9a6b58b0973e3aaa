// The page framework: the list of pages, the buttons around an operation, the operation frame
// and the group page's tab events.
#include "common/Errors.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuTabbedPage.h"
#include "tests/testbench/ShellTestSupport.h"

#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(TPages, KeepsOrderFindsByClassAndMovesPagesBetweenLists)
{
    // Pages join a list through SetOwner and are listed in call order. PageByClass returns the
    // first listed page of the class or of a subclass.
    TPages first;
    TPages second;
    auto a = std::make_unique<TfmProbeA>();
    auto b = std::make_unique<TfmProbeB>();
    auto group = std::make_unique<TfmTabbedPage>();
    a->SetOwner(&first);
    group->SetOwner(&first);
    b->SetOwner(&first);
    ASSERT_EQ(first.Count(), 3);
    EXPECT_EQ(first.Items(0), a.get());
    EXPECT_EQ(first.GetItemIndex(b.get()), 2);
    EXPECT_EQ(first.PageByClass<TfmProbeB>(), b.get());
    EXPECT_EQ(first.PageByClass<TfmProbePage>(), a.get()) << "a subclass counts";
    EXPECT_EQ(first.PageByClass<TfmStatusProbe>(), nullptr);

    // Setting another owner moves the page: it leaves the first list and joins the second.
    b->SetOwner(&second);
    // -1 marks a page that is not in the list.
    EXPECT_EQ(first.GetItemIndex(b.get()), -1);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(b->Pages(), &second);

    a.reset();  // a destroyed page leaves its list
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(first.Items(0), group.get());
    // Both remaining pages are detached before the lists and pages go out of scope.
    group->SetOwner(nullptr);
    b->SetOwner(nullptr);
}

// Pages announced before they are made: a lookup by class meets them in list order, after
// their anchor, and makes them there and then, once.
TEST(TPages, AnAnnouncedPageIsMadeWhenALookupReachesIt)
{
    TPages pages;
    auto first = std::make_unique<TfmTabbedPage>();
    auto second = std::make_unique<TfmTabbedPage>();
    first->SetOwner(&pages);
    second->SetOwner(&pages);
    auto b = std::make_unique<TfmProbeB>();
    // The anchor argument places b right after the second group rather than at the end.
    b->SetOwner(&pages, second.get());
    std::unique_ptr<TfmProbeA> a;
    int made = 0;
    // One maker serves both announcements on the first anchor. It makes only an A and lists it
    // after that anchor.
    const auto makeFirstGroup = [&] {
        ++made;
        a = std::make_unique<TfmProbeA>();
        a->SetOwner(&pages, first.get());
    };
    pages.AddPending(first.get(), &TfmProbeA::staticMetaObject, makeFirstGroup);
    pages.AddPending(first.get(), &TfmProbeC::staticMetaObject, makeFirstGroup);

    // Neither a listed page nor an announcement matches this class, so the lookup returns null
    // without making anything.
    EXPECT_EQ(pages.PageByClass<TfmStatusProbe>(), nullptr);
    EXPECT_EQ(pages.PageByClass<TfmProbeB>(), b.get());
    EXPECT_EQ(made, 0) << "no announced page of the class: nothing is made";
    // TfmProbePage matches A's announcement, which stands at the first anchor ahead of b. The
    // lookup makes A there, once, and returns it.
    TfmProbePage *found = pages.PageByClass<TfmProbePage>();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(found, a.get()) << "the announced page comes before b";
    EXPECT_EQ(pages.GetItemIndex(a.get()), 1) << "listed right after its anchor";
    // Making an anchor's pages drops all of its announcements, including C's.
    EXPECT_FALSE(pages.HasPending(first.get()));
    EXPECT_EQ(pages.PageByClass<TfmProbeC>(), nullptr) << "announced, but its maker did not make it";
    EXPECT_EQ(made, 1) << "an anchor's pages are made once";

    pages.AddPending(second.get(), &TfmProbeC::staticMetaObject, [&] { ++made; });
    // Destroying the anchor discards C's announcement unrun, so made stays 1.
    second.reset();
    EXPECT_EQ(pages.PageByClass<TfmProbeC>(), nullptr);
    EXPECT_EQ(made, 1) << "an anchor that leaves the list takes its announcements along";
}

TEST(TPages, DestroyingTheListFreesEveryPageOnce)
{
    // A member page sits on its group's tab as well; it may be listed after its group (as the
    // main window does) or before it, when it goes with the group.
    for (const bool memberFirst : {false, true}) {
        QPointer<TPage> group;
        QPointer<TPage> member;
        QPointer<TPage> loose;
        {
            TPages pages;
            // The pages are created with new and never deleted by the test. The QPointers below
            // show that destroying the list deletes each of them once, in either listing order.
            auto *groupPage = new TfmTabbedPage;
            auto *memberPage = new TfmProbeA;
            groupPage->AddPage(memberPage);
            if (memberFirst) {
                memberPage->SetOwner(&pages);
                groupPage->SetOwner(&pages);
            } else {
                groupPage->SetOwner(&pages);
                memberPage->SetOwner(&pages);
            }
            auto *loosePage = new TfmProbeB;
            loosePage->SetOwner(&pages);
            group = groupPage;
            member = memberPage;
            loose = loosePage;
        }
        EXPECT_TRUE(group.isNull()) << memberFirst;
        EXPECT_TRUE(member.isNull()) << memberFirst;
        EXPECT_TRUE(loose.isNull()) << memberFirst;
    }
}

// A plain form (the dialogs' base): only what it disabled comes back.
class TTestDialog : public QDialog, public TBaseForm {
public:
    // btnDisabled starts disabled, so the test can see whether EnableButtons(true) leaves it that
    // way.
    TTestDialog() : TBaseForm(this)
    {
        auto *layout = new QVBoxLayout(this);
        btnEnabled = new QPushButton(QStringLiteral("on"), this);
        btnDisabled = new QPushButton(QStringLiteral("off"), this);
        btnDisabled->setEnabled(false);
        layout->addWidget(btnEnabled);
        layout->addWidget(btnDisabled);
    }
    QPushButton *btnEnabled;
    QPushButton *btnDisabled;
};

TEST(EnableButtons, FormRestoresOnlyTheButtonsItDisabled)
{
    TTestDialog dialog;
    // Disabling remembers which buttons were enabled. Re-enabling restores only those.
    dialog.EnableButtons(false);
    EXPECT_FALSE(dialog.btnEnabled->isEnabled());
    EXPECT_FALSE(dialog.btnDisabled->isEnabled());
    dialog.EnableButtons(true);
    EXPECT_TRUE(dialog.btnEnabled->isEnabled());
    EXPECT_FALSE(dialog.btnDisabled->isEnabled()) << "a button disabled before stays disabled";
}

TEST(EnableButtons, PageEnablesEveryButtonAndTellsTheNotifier)
{
    TfmProbeA page;
    auto *nested = new QWidget(&page);
    auto *btnDisabledBefore = new QPushButton(QStringLiteral("later"), nested);
    btnDisabledBefore->setEnabled(false);
    std::vector<std::pair<TPage *, bool>> notes;
    // The notifier receives the page and the value on each EnableButtons call.
    PageNotifier().SetOnChange([&notes](TPage *sender, bool value) { notes.emplace_back(sender, value); });

    page.EnableButtons(false);
    EXPECT_FALSE(page.btnRun->isEnabled());
    EXPECT_FALSE(btnDisabledBefore->isEnabled());
    page.EnableButtons(true);
    EXPECT_TRUE(page.btnRun->isEnabled());
    EXPECT_TRUE(btnDisabledBefore->isEnabled()) << "True enables every button of the page";
    // The callback captures the local notes vector, so it is cleared before the vector goes out of
    // scope.
    PageNotifier().SetOnChange(nullptr);

    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], std::make_pair(static_cast<TPage *>(&page), false));
    EXPECT_EQ(notes[1], std::make_pair(static_cast<TPage *>(&page), true));
}

class RunOperationTest : public ::testing::Test {
protected:
    // The application title becomes the title of the error boxes checked below.
    void SetUp() override { SetApplicationTitle(QStringLiteral("Oskari: Driver test")); }
    TfmProbeA page;
    TMessageRecorder boxes;
};

TEST_F(RunOperationTest, NonZeroResultEndsSilentlyWithButtonsBack)
{
    bool reachedOutputs = false;
    // btnRun is disabled beforehand. It still comes back enabled below, because the operation's
    // end enables every button of the page.
    page.btnRun->setEnabled(false);
    page.RunOperation([&] {
        Check(0);
        EXPECT_FALSE(page.btnRun->isEnabled()) << "buttons are disabled during the call";
        // A non-zero Check ends the operation quietly, and the code after it is skipped.
        Check(-1);
        reachedOutputs = true;
    });
    EXPECT_FALSE(reachedOutputs);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(page.btnRun->isEnabled());
}

TEST_F(RunOperationTest, FailedGuardedWrapperCallEndsSilentlyToo)
{
    bool reachedOutputs = false;
    page.RunOperation([&] {
        // The driver-check exception with its code and text is handled like a failed Check: no
        // box.
        throw EDriverCheck(93, QStringLiteral("Таблица или поле не найдены"));
        reachedOutputs = true;
    });
    EXPECT_FALSE(reachedOutputs);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(page.btnRun->isEnabled());
}

TEST_F(RunOperationTest, OtherErrorsShowTheirMessageAfterTheButtonsAreBack)
{
    bool enabledWhenShown = false;
    // Records whether the buttons were already enabled when the box appeared.
    boxes.OnBox = [&] { enabledWhenShown = page.btnRun->isEnabled(); };
    page.RunOperation([] { throw EConvertError(QStringLiteral("'12a' не является допустимым целым значением")); });
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMessageKind::Error);
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Oskari: Driver test"));
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("'12a' не является допустимым целым значением"));
    EXPECT_TRUE(enabledWhenShown);

    // A standard exception is shown too, with its what() text.
    page.RunOperation([] { throw std::runtime_error("plain failure"); });
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("plain failure"));
}

class TabbedPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is cleared around each test, so entries from other tests or from the group's
        // setup do not count.
        PageLog().clear();
        group.AddPage(a);
        group.AddPage(b);
        group.resize(400, 300);
        group.show();
    }
    void TearDown() override { PageLog().clear(); }
    TfmTabbedPage group;
    // The pages are created with new and handed to the group; the test never deletes them.
    TfmProbeA *a = new TfmProbeA;
    TfmProbeB *b = new TfmProbeB;
};

TEST_F(TabbedPageTest, TabsCarryThePageCaptionsAndAddingCallsNoPage)
{
    ASSERT_EQ(group.PageControl()->count(), 2);
    EXPECT_EQ(group.PageControl()->tabText(0), QStringLiteral("Страница A"));
    EXPECT_EQ(group.PageControl()->tabText(1), QStringLiteral("Страница B"));
    EXPECT_EQ(group.PageAt(1), b);
    // The first page added is the active one, and adding pages triggers no page calls.
    EXPECT_EQ(group.ActivePage(), a);
    EXPECT_TRUE(PageLog().isEmpty()) << PageLog().join(u' ').toStdString();
}

TEST_F(TabbedPageTest, SwitchingTabsLeavesTheOldPageBeforeRefreshingTheNew)
{
    QTabBar *bar = group.PageControl()->tabBar();
    // A user click on the tab bar leaves A (UpdateObject) before refreshing B (UpdatePage).
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(group.PageControl()->currentIndex(), 1);
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("A.UpdateObject"), QStringLiteral("B.UpdatePage")}));

    PageLog().clear();
    group.UpdateObject();
    group.UpdatePage();
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("B.UpdateObject"), QStringLiteral("B.UpdatePage")}))
        << "the group passes both to the page on its active tab";
}

TEST_F(TabbedPageTest, ProgramTabChangeCallsNoPageAndForeignTabsAreSkipped)
{
    // The group's own SetActiveTab switches tabs without calling either page.
    group.SetActiveTab(1);
    EXPECT_EQ(group.ActivePage(), b);
    EXPECT_TRUE(PageLog().isEmpty());

    group.PageControl()->addTab(new QWidget, QStringLiteral("plain"));
    // Switching the tab widget directly does trigger the events. B is left, but the plain widget
    // is not a page, so it gets no UpdatePage.
    group.PageControl()->setCurrentIndex(2);
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("B.UpdateObject")}));
    PageLog().clear();
    // With the plain tab active, the group's UpdatePage reaches no page. Switching back refreshes
    // A only, since nothing is left on the plain tab.
    group.UpdatePage();
    group.PageControl()->setCurrentIndex(0);
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("A.UpdatePage")}));
}

} // namespace
