// The main window: page catalogue, switching, saved state, caption, password field, language
// menu and the result panel, driven through its real widgets.
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/RegistryStore.h"
#include "common/VersionInfo.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuAbout.h"
#include "testbench/shell/fmuMain.h"
#include "testbench/shell/fmuTabbedPage.h"
#include "testbench/shell/untPasswordEdit.h"
#include "tests/testbench/ShellTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Saved control values are keyed by the dotted chain of object names from the main window down to
// the control. An empty name appears after PageControl, which is why the path contains "..".
const QString kPasswordValue = QStringLiteral("fmMain.pnlMain.pnlResult.edtPassword");
const QString kProbeAValue = QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage.PageControl..fmProbeA.edtValue");
const QString kProbeAChoice = QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage.PageControl..fmProbeA.cbChoice");

// Opens the bench key, creating it if needed, and flushes so that a window created afterwards
// reads the value.
void StoreInteger(const QString &name, int value)
{
    TRegistryStore store;
    store.OpenKey(QString::fromLatin1(kBenchParamsKey), true);
    store.WriteInteger(name, value);
    store.Flush();
}

void StoreString(const QString &name, const QString &value)
{
    TRegistryStore store;
    store.OpenKey(QString::fromLatin1(kBenchParamsKey), true);
    store.WriteString(name, value);
    store.Flush();
}

// Throws instead of returning null, so a missing widget fails the test with its name rather than
// crashing on a null pointer.
template <class T> T *Child(QObject *root, const char *name)
{
    T *child = root->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no child ") + name);
    return child;
}

// The expected caption prefix: title, version string, and the bitness derived from the pointer
// size.
QString CaptionBase()
{
    return QStringLiteral("Тест драйвера кассовой техники ") + GetFileVersionInfoStr()
        + (sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)"));
}

// SetUp and TearDown both clear the saved settings and the page log, so no test sees the state
// saved by the window of another. FreeDriver gives each test a fresh driver, and the factory is
// reset in case a test replaced it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearBenchSettings();
        PageLog().clear();
        FreeDriver();
    }
    void TearDown() override
    {
        window.reset();
        SetDriverFactory(nullptr);
        ClearBenchSettings();
        PageLog().clear();
    }
    // Builds the window from a catalogue. The window does its start-up work (page creation,
    // restore, first refresh) inside this call.
    TfmMain &Open(const std::vector<TPageGroup> &catalogue = TestCatalogue())
    {
        window = std::make_unique<TfmMain>(catalogue);
        return *window;
    }
    // Closes the window as at the end of the program, which saves its state.
    void Close() { window.reset(); }
    QListWidget *List() { return Child<QListWidget>(window.get(), "lbPages"); }
    TPasswordEdit *PasswordField() { return Child<TPasswordEdit>(window.get(), "edtPassword"); }
    QString Field(const char *name) { return Child<QLineEdit>(window.get(), name)->text(); }
    TfmStatusProbe *StatusProbe() { return window->Pages()->PageByClass<TfmStatusProbe>(); }
    // Shows group 2 on the status probe's tab, as the user would pick it.
    void OpenStatusProbe()
    {
        List()->setCurrentRow(1);
        QTabWidget *tabs = window->GroupPage(1)->PageControl();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        ASSERT_EQ(window->GroupPage(1)->ActivePage(), StatusProbe());
    }

    // Collects the message boxes raised during a test so they can be checked instead of shown.
    TMessageRecorder boxes;
    std::unique_ptr<TfmMain> window;
};

TEST_F(MainWindowTest, CatalogueListsTwelveGroupsAndFirstStartShowsGroup01)
{
    TfmMain &w = Open(PageCatalogue());
    QListWidget *list = List();
    // PageCatalogue has 12 groups. Row 11 keeps its English name even under the Russian interface.
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("  01. Состояние"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("  03. ФН чеки (ФФД 1.05-1.2)"));
    EXPECT_EQ(list->item(10)->text(), QStringLiteral("  11. Прочее"));
    EXPECT_EQ(list->item(11)->text(), QStringLiteral("  12. Pay Manager"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(0));
    // Each group page comes before its member pages, so only the order of the groups is fixed.
    for (int i = 1; i < w.GroupCount(); ++i)
        EXPECT_LT(w.Pages()->GetItemIndex(w.GroupPage(i - 1)), w.Pages()->GetItemIndex(w.GroupPage(i)))
            << "group pages are listed in catalogue order";
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(MainWindowTest, FirstStartInitializesTheShownGroupsPagesThenRefreshesOnlyTheFirstTab)
{
    TfmMain &w = Open();
    // At first start only group 0's pages A and B are initialized, and only its first tab, A, is
    // refreshed. Group 1's page C does not appear.
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("A.Initialize"), QStringLiteral("B.Initialize"),
                                      QStringLiteral("A.UpdatePage")}))
        << "the pages of a group not shown are not made";
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(0));
    EXPECT_EQ(w.GroupPage(0)->PageControl()->currentIndex(), 0);
    // Lists start on their first item, whatever Initialize picked.
    EXPECT_EQ(w.Pages()->PageByClass<TfmProbeA>()->cbChoice->currentIndex(), 0);
    // Pages are named after their classes; the groups get numbered names.
    EXPECT_EQ(w.GroupPage(1)->objectName(), QStringLiteral("fmTabbedPage_1"));
    EXPECT_EQ(w.Pages()->PageByClass<TfmProbeB>()->objectName(), QStringLiteral("fmProbeB"));
}

TEST_F(MainWindowTest, StoredPageIndexOutsideTheListShowsGroup01)
{
    // 12 is one past the last row of 12 and -3 is negative; both, like 40, fall back to row 0.
    for (const int stored : {40, 12, -3}) {
        StoreInteger(QStringLiteral("PageIndex"), stored);
        TfmMain &w = Open(PageCatalogue());
        EXPECT_EQ(List()->currentRow(), 0) << stored;
        EXPECT_EQ(w.VisiblePage(), w.GroupPage(0)) << stored;
        Close();
        ClearBenchSettings();
    }
}

TEST_F(MainWindowTest, StoredTabIndexOutsideTheTabsLeavesTheFirstTab)
{
    // Tab index 1 is kept. 2 and above, and every negative value, leave tab 0 shown.
    const struct {
        int stored;
        int shown;
    } cases[] = {{1, 1}, {2, 0}, {5, 0}, {-1, 0}, {-100, 0}};
    for (const auto &c : cases) {
        StoreInteger(QStringLiteral("PageIndex"), 1);
        StoreInteger(QStringLiteral("TabIndex"), c.stored);
        // The log is cleared before Open so that only this start's calls are counted.
        PageLog().clear();
        TfmMain &w = Open();
        EXPECT_EQ(w.VisiblePage(), w.GroupPage(1));
        EXPECT_EQ(w.GroupPage(1)->PageControl()->currentIndex(), c.shown) << "stored " << c.stored;
        EXPECT_EQ(w.GroupPage(1)->ActiveIndex(), c.shown) << "stored " << c.stored;
        EXPECT_EQ(PageLog().filter(QStringLiteral("Update")), QStringList({QStringLiteral("C.UpdatePage")}))
            << "only the group's first tab is refreshed at start";
        Close();
        ClearBenchSettings();
    }
}

TEST_F(MainWindowTest, StoredTabIndexOfAGroupWithoutPagesIsHarmless)
{
    // Group 2 has no pages, so a stored tab index of 3 has nothing to select. It must not fail,
    // and the group index must still be saved on close.
    StoreInteger(QStringLiteral("PageIndex"), 2);
    StoreInteger(QStringLiteral("TabIndex"), 3);
    TfmMain &w = Open();
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(2));
    EXPECT_EQ(w.GroupPage(2)->PageControl()->count(), 0);
    Close();
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kBenchParamsKey), false));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("PageIndex")), 2);
}

TEST_F(MainWindowTest, ClosingSavesWindowStateAndPageControlsForTheNextStart)
{
    TfmMain &w = Open();
    List()->setCurrentRow(1);
    w.GroupPage(1)->PageControl()->setCurrentIndex(1);
    auto *a = w.Pages()->PageByClass<TfmProbeA>();
    a->edtValue->setText(QStringLiteral("Номер 42"));
    a->cbChoice->setCurrentIndex(3);
    // Size and position are set before Close because closing is what writes them. Note the key is
    // spelled "MPHeigth".
    w.resize(900, 650);
    w.move(40, 30);
    Close();

    {
        TRegistryStore store;
        ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kBenchParamsKey), false));
        EXPECT_EQ(store.ReadInteger(QStringLiteral("PageIndex")), 1);
        EXPECT_EQ(store.ReadInteger(QStringLiteral("TabIndex")), 1);
        EXPECT_EQ(store.ReadInteger(QStringLiteral("MPWidth")), 900);
        EXPECT_EQ(store.ReadInteger(QStringLiteral("MPHeigth")), 650);
        EXPECT_EQ(store.ReadInteger(QStringLiteral("MPLeft")), 40);
        EXPECT_EQ(store.ReadInteger(QStringLiteral("MPTop")), 30);
        EXPECT_EQ(store.ReadString(kProbeAValue), QStringLiteral("Номер 42"));
        EXPECT_EQ(store.ReadInteger(kProbeAChoice), 3);
        // The password field is stored among the controls under kPasswordValue.
        EXPECT_TRUE(store.ValueExists(kPasswordValue)) << "the password field is saved with the controls";
        EXPECT_FALSE(store.ValueExists(QStringLiteral("fmMain.pnlMain.pnlResult.edtResult")))
            << "read-only result fields are not saved";
    }

    PageLog().clear();
    // A second window reads back everything the first one saved: group, tab, geometry and control
    // values.
    TfmMain &again = Open();
    EXPECT_EQ(List()->currentRow(), 1);
    EXPECT_EQ(again.VisiblePage(), again.GroupPage(1));
    EXPECT_EQ(again.GroupPage(1)->PageControl()->currentIndex(), 1);
    EXPECT_EQ(again.size(), QSize(900, 650));
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    auto *restored = again.Pages()->PageByClass<TfmProbeA>();
    EXPECT_EQ(restored->edtValue->text(), QStringLiteral("Номер 42"));
    EXPECT_EQ(restored->cbChoice->currentIndex(), 3);
}

// A group's pages are made when first needed. Until then their saved values stay in the store
// as they are; a page looked up by class is made with its group and gets its saved values.
TEST_F(MainWindowTest, AGroupNeverShownKeepsItsSavedValuesAndGetsThemWhenLookedUp)
{
    // These keys belong to probe C on group 1 (fmTabbedPage_1). That group is not shown at start,
    // so its pages are not made.
    const QString cValue = QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage_1.PageControl..fmProbeC.edtValue");
    const QString cChoice = QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage_1.PageControl..fmProbeC.cbChoice");
    StoreString(cValue, QStringLiteral("Сохранено"));
    StoreInteger(cChoice, 2);
    Open();
    EXPECT_FALSE(PageLog().contains(QStringLiteral("C.Initialize")));
    Close();
    {
        TRegistryStore store;
        ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kBenchParamsKey), false));
        // Values of pages that were never made survive a close untouched.
        EXPECT_EQ(store.ReadString(cValue), QStringLiteral("Сохранено"));
        EXPECT_EQ(store.ReadInteger(cChoice), 2);
        // The status probe was never made, so none of its fields were written.
        EXPECT_FALSE(store.ValueExists(QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage_1.PageControl..fmStatusProbe.edtMode")));
    }

    TfmMain &w = Open();
    PageLog().clear();
    // Looking up a page by class makes its whole group. The saved values are then applied after
    // Initialize, without showing the group.
    TfmProbeC *c = w.Pages()->PageByClass<TfmProbeC>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("C.Initialize")})) << "made, not shown";
    EXPECT_EQ(c->edtValue->text(), QStringLiteral("Сохранено"));
    EXPECT_EQ(c->cbChoice->currentIndex(), 2) << "the saved value comes after Initialize";
    EXPECT_NE(w.Pages()->PageByClass<TfmStatusProbe>(), nullptr) << "made with its group";
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(0));
    // The value changed on a page made by lookup is written back on close.
    c->edtValue->setText(QStringLiteral("Изменено"));
    Close();
    TRegistryStore store;
    ASSERT_TRUE(store.OpenKey(QString::fromLatin1(kBenchParamsKey), false));
    EXPECT_EQ(store.ReadString(cValue), QStringLiteral("Изменено"));
}

TEST_F(MainWindowTest, StoredDropDownIndexPastTheListRestoresTheFirstItem)
{
    // A stored index of 7, past the end of the list, falls back to item 0 instead of leaving the
    // list with no selection.
    StoreInteger(kProbeAChoice, 7);
    TfmMain &w = Open();
    EXPECT_EQ(w.Pages()->PageByClass<TfmProbeA>()->cbChoice->currentIndex(), 0);
}

TEST_F(MainWindowTest, SwitchingGroupsLeavesTheOldPageBeforeRefreshingTheNew)
{
    TfmMain &w = Open();
    PageLog().clear();
    List()->setCurrentRow(1);
    // The expected order on a switch is: the new group's page C is made on first show, the old
    // page A gets UpdateObject, then C gets UpdatePage.
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("C.Initialize"), QStringLiteral("A.UpdateObject"),
                                      QStringLiteral("C.UpdatePage")}))
        << "the group's pages are made when it is first shown";
    EXPECT_TRUE(w.GroupPage(1)->isVisibleTo(&w));
    EXPECT_FALSE(w.GroupPage(0)->isVisibleTo(&w));

    PageLog().clear();
    w.ShowPage(w.GroupPage(1));
    EXPECT_TRUE(PageLog().isEmpty()) << "showing the visible page again does nothing";

    List()->setCurrentRow(2);  // the group without pages
    // Switching to the group without pages only lets the page being left, C, update its object.
    EXPECT_EQ(PageLog(), QStringList({QStringLiteral("C.UpdateObject")}));
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(2));
}

TEST_F(MainWindowTest, CaptionNamesTheConnection)
{
    // Types 0, 1, 2 and 6 each add a suffix. Types 3 and 100 add nothing. The baud rate is set as
    // an index: 2 shows as 9600, and later 12 shows as 4800.
    const struct {
        int type;
        const char *suffix;
    } cases[] = {
        {0, " [Serial: COM3 Baudrate 9600]"},
        {1, " [DCOM:kassa-7 COM3 Baudrate 9600]"},
        {2, " [DCOM:kassa-7 COM3 Baudrate 9600]"},
        {6, " [TCP: 192.168.137.111: 7778]"},
        {3, ""},
        {100, ""},
    };
    TfmMain &w = Open();
    TDriver *driver = Driver();
    driver->SetComNumber(3);
    driver->SetBaudRate(2);
    driver->SetComputerName(QStringLiteral("kassa-7"));
    driver->SetIPAddress(QStringLiteral("192.168.137.111"));
    driver->SetTCPPort(7778);
    for (const auto &c : cases) {
        driver->SetConnectionType(c.type);
        w.UpdateCaption();
        EXPECT_EQ(w.windowTitle(), CaptionBase() + QString::fromUtf8(c.suffix)) << "type " << c.type;
    }
    driver->SetConnectionType(0);
    driver->SetBaudRate(12);
    w.UpdateCaption();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" [Serial: COM3 Baudrate 4800]")));
    // ApplicationTitle is the caption without version, bitness or connection.
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Тест драйвера кассовой техники"));
}

TEST_F(MainWindowTest, PasswordFieldTakesDigitsOnly)
{
    Open();
    TPasswordEdit *edit = PasswordField();
    const int before = Driver()->Password();
    EXPECT_EQ(edit->text(), QString::number(before));

    // The cursor is put at the end without selecting, so the typed characters would be appended if
    // they were accepted.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("a.-, "));
    EXPECT_EQ(edit->text(), QString::number(before)) << "letters, stops and signs have no effect";
    EXPECT_EQ(Driver()->Password(), before);

    // With all text selected, typing replaces it, and the driver's password follows each accepted
    // keystroke.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("45"));
    EXPECT_EQ(edit->text(), QStringLiteral("45"));
    EXPECT_EQ(Driver()->Password(), 45);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(MainWindowTest, PasswordThatIsNoNumberShowsTheConversionErrorAndKeepsTheOldValue)
{
    Open();
    TPasswordEdit *edit = PasswordField();
    edit->selectAll();
    // After nine digits the driver holds 999999999. The tenth digit overflows the integer, so an
    // error box appears and the driver keeps its previous value.
    QTest::keyClicks(edit, QStringLiteral("9999999999"));
    ASSERT_EQ(boxes.Boxes.size(), 1u) << "the tenth digit overflows";
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("'9999999999' не является допустимым целым значением"));
    EXPECT_EQ(Driver()->Password(), 999999999);

    // Leaving the field rewrites its text from the driver's password. sendEvent delivers the
    // focus-out at once.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &leave);
    EXPECT_EQ(edit->text(), QStringLiteral("999999999")) << "leaving the field shows the driver's password";

    edit->selectAll();
    // Deleting everything leaves an empty text, which is not a number either, so a second box
    // appears and the driver value is unchanged.
    QTest::keyClick(edit, Qt::Key_Backspace);
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("'' не является допустимым целым значением"));
    EXPECT_EQ(Driver()->Password(), 999999999);
}

TEST_F(MainWindowTest, PasteIsCheckedBeforeItHappens)
{
    Open();
    TPasswordEdit *edit = PasswordField();
    const QString before = edit->text();
    const struct {
        QString clipboard;
        QString error;
    } rejected[] = {
        {QStringLiteral("abc"), QStringLiteral("'abc' не является допустимым целым значением")},
        {QStringLiteral("1.5"), QStringLiteral("'1.5' не является допустимым целым значением")},
        {QString(1025, u'1'), QStringLiteral("Некорректное значение в поле \"Password\"")},
    };
    for (const auto &c : rejected) {
        boxes.Boxes.clear();
        QApplication::clipboard()->setText(c.clipboard);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(boxes.Boxes.size(), 1u) << c.clipboard.left(10).toStdString();
        EXPECT_EQ(boxes.Boxes[0].Text, c.error);
        EXPECT_EQ(edit->text(), before) << "nothing is pasted";
    }

    boxes.Boxes.clear();
    // A numeric paste goes through and sets the driver's password without a box.
    QApplication::clipboard()->setText(QStringLiteral("77"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("77"));
    EXPECT_EQ(Driver()->Password(), 77);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(MainWindowTest, SavedPasswordBecomesTheDriversPasswordAtStart)
{
    StoreString(kPasswordValue, QStringLiteral("1234"));
    Open();
    EXPECT_EQ(Driver()->Password(), 1234);
    EXPECT_EQ(PasswordField()->text(), QStringLiteral("1234"));
    Close();
    // A fresh driver follows, so the second start begins from the driver's own password.
    FreeDriver();

    // A saved value that does not parse is ignored. The field shows whatever password the driver
    // has.
    StoreString(kPasswordValue, QStringLiteral("12x"));
    Open();
    EXPECT_EQ(PasswordField()->text(), QString::number(Driver()->Password()));
    EXPECT_TRUE(boxes.Boxes.empty()) << "a damaged saved value is ignored";
}

TEST_F(MainWindowTest, OperationShowsFramesResultTimeAndOperator)
{
    Open();
    window->show();
    OpenStatusProbe();
    TfmStatusProbe *probe = StatusProbe();
    QTest::mouseClick(probe->btnGetStatus, Qt::LeftButton);

    TDriver *driver = Driver();
    ASSERT_EQ(driver->ResultCode(), 0) << driver->ResultCodeDescription().toStdString();
    // Each frame must be uppercase hex bytes separated by single spaces, and must equal the
    // driver's ECRInput and ECROutput.
    static const QRegularExpression hexFrame(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})*$"));
    EXPECT_TRUE(hexFrame.match(Field("edtTxData")).hasMatch()) << Field("edtTxData").toStdString();
    EXPECT_TRUE(hexFrame.match(Field("edtRxData")).hasMatch()) << Field("edtRxData").toStdString();
    EXPECT_EQ(Field("edtTxData"), driver->ECRInput());
    EXPECT_EQ(Field("edtRxData"), driver->ECROutput());
    // The result field shows the code in parentheses followed by the driver's description.
    EXPECT_EQ(Field("edtResult"), QStringLiteral("(0) ") + driver->ResultCodeDescription());
    static const QRegularExpression milliseconds(QStringLiteral("^\\d+ мс$"));
    EXPECT_TRUE(milliseconds.match(Field("edtTime")).hasMatch()) << Field("edtTime").toStdString();
    EXPECT_EQ(Field("edtOperator"), QString::number(driver->OperatorNumber()));
    EXPECT_EQ(probe->edtMode->text(), QString::number(driver->ECRMode())) << "outputs are shown after success";
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(MainWindowTest, FailedOperationShowsCodeAndTimeWithoutAnErrorBox)
{
    Open();
    window->show();
    OpenStatusProbe();
    TfmStatusProbe *probe = StatusProbe();
    // A value is placed in the output field before the call, so the empty text checked later
    // proves the field was cleared and not refilled.
    probe->edtMode->setText(QStringLiteral("old"));
    TPasswordEdit *edit = PasswordField();
    edit->selectAll();
    // Changing the password makes the status request fail with a non-zero result.
    QTest::keyClicks(edit, QStringLiteral("12345"));  // no operator has this password
    QTest::mouseClick(probe->btnGetStatus, Qt::LeftButton);

    TDriver *driver = Driver();
    const int code = driver->ResultCode();
    ASSERT_NE(code, 0);
    EXPECT_EQ(Field("edtResult"), QStringLiteral("(%1) %2").arg(code).arg(driver->ResultCodeDescription()));
    EXPECT_FALSE(driver->ResultCodeDescription().isEmpty());
    static const QRegularExpression milliseconds(QStringLiteral("^\\d+ мс$"));
    EXPECT_TRUE(milliseconds.match(Field("edtTime")).hasMatch()) << Field("edtTime").toStdString();
    EXPECT_FALSE(Field("edtTxData").isEmpty()) << "the request went out";
    EXPECT_TRUE(boxes.Boxes.empty()) << "a non-zero result shows no error box";
    EXPECT_TRUE(probe->btnGetStatus->isEnabled());
    // The outputs were cleared as the operation started and were not filled, since the handler
    // stopped at the failed result.
    EXPECT_TRUE(probe->edtMode->text().isEmpty()) << "the handler ended before the outputs";
}

TEST_F(MainWindowTest, LanguageChoiceIsStoredForTheNextStart)
{
    // Removing the language file and resetting the cache makes the start use the default, Russian.
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
    Open();
    QAction *english = Child<QAction>(window.get(), "actEnglish");
    QAction *russian = Child<QAction>(window.get(), "actRussian");
    EXPECT_TRUE(russian->isChecked());
    // The choice is saved and the menu checks follow it, but only an information box is shown. The
    // running program stays Russian until restart.
    english->trigger();
    EXPECT_TRUE(english->isChecked());
    EXPECT_FALSE(russian->isChecked());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMessageKind::Information);
    EXPECT_EQ(boxes.Boxes[0].Title, QStringLiteral("Внимание"));
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Для измения языка необходимо перезапустить приложение"));
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU")) << "the running program keeps its language";
    EXPECT_EQ(window->windowTitle().left(13), QStringLiteral("Тест драйвера"));
    Close();
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
}

// A full disk: the files the window writes are not there, and the user is told so.
TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreReported)
{
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
    Open();
    {
        // Writes fail while the limit object is alive. The language trigger inside this scope
        // cannot save its file and reports an error box.
        TFileSizeLimit full;
        Child<QAction>(window.get(), "actEnglish")->trigger();
    }
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMessageKind::Error);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Не удается записать файл \"%1\"").arg(GetLanguageParamsFileName()));
    // Re-reading after the cache reset still gives RU, since the failed write left no file.
    ResetLanguageCache();
    EXPECT_EQ(GetLanguage(), QStringLiteral("RU"));
    boxes.Boxes.clear();

    // The window's own settings, saved as it closes.
    {
        // Closing inside the limit makes the window's save on close fail. Only the first box is
        // checked, by prefix, since the file it names is not fixed here.
        TFileSizeLimit full;
        Close();
    }
    ASSERT_FALSE(boxes.Boxes.empty());
    EXPECT_EQ(boxes.Boxes[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.Boxes[0].Text.startsWith(QStringLiteral("Не удается записать файл"))) << boxes.Boxes[0].Text.toStdString();
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
}

TEST_F(MainWindowTest, EnglishStartTranslatesTheWindow)
{
    // The language is set and the cache reset before Open, so the window is built with English
    // texts.
    SetLanguage(QStringLiteral("EN"));
    ResetLanguageCache();
    Open(PageCatalogue());
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("  01. Status"));
    EXPECT_EQ(List()->item(11)->text(), QStringLiteral("  12. Pay Manager"));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Driver test for cash registers ")))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(Child<QAction>(window.get(), "actEnglish")->isChecked());
    EXPECT_EQ(Child<QPushButton>(window.get(), "btnClose")->text(), QStringLiteral("Close"));
    Close();
    QFile::remove(GetLanguageParamsFileName());
    ResetLanguageCache();
    // Russian translations are bound again so that later tests see Russian texts.
    BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), QStringLiteral("RU"));
}

TEST_F(MainWindowTest, DriverThatCannotBeCreatedIsReportedOnceAndTheWindowStillOpens)
{
    // The factory throws on every call. The window reports the error once, prefixed with the
    // creation message, and continues without a driver.
    SetDriverFactory([]() -> std::shared_ptr<TDriver> { throw EError(QStringLiteral("нет библиотеки")); });
    TfmMain &w = Open();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMessageKind::Error);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Ошибка создания объекта драйвера: нет библиотеки"));
    // The three groups of the test catalogue are listed even though driver creation failed.
    EXPECT_EQ(List()->count(), 3) << "the steps before the failure are done";
    EXPECT_EQ(w.VisiblePage(), w.GroupPage(0));
    EXPECT_FALSE(DriverExists());
    // The factory is reset before Close, so that closing does not try to create the driver again
    // through it.
    SetDriverFactory(nullptr);
    Close();
}

TEST_F(MainWindowTest, CloseButtonClosesTheWindow)
{
    Open();
    window->show();
    ASSERT_TRUE(window->isVisible());
    // A real mouse click on btnClose must hide the window.
    QTest::mouseClick(Child<QPushButton>(window.get(), "btnClose"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST(AboutBox, ShowsTheVersionOnBothLines)
{
    TfmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    // Both the driver and the test version labels show the same version string.
    EXPECT_EQ(Child<QLabel>(&about, "lblDriverVersion")->text(), GetFileVersionInfoStr());
    EXPECT_EQ(Child<QLabel>(&about, "lblTestVersion")->text(), GetFileVersionInfoStr());
    EXPECT_TRUE(Child<QLabel>(&about, "lblWebSite")->openExternalLinks());
}

} // namespace
