// The wizard's main window: start-up, the version check, navigation and the first pages.
#include "WizardFixture.h"

#include "common/LangUtils.h"
#include "common/VersionInfo.h"
#include "emulator/engine/FiscalStorage.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/frame/ParamPage.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/fmuConnectDevice.h"
#include "wizard/frame/fmuFinalMessage.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/frame/fmuSelectWorkType.h"
#include "wizard/registration/fmuSelectClientType.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace wizard;

namespace {

using namespace PageClass;

// Fixture that builds the wizard's main window over a temporary program folder. Its helpers click
// the frame's buttons and find pages by class name.
class MainWindow : public WizardTest {
protected:
    // Makes and shows the window; Adjust runs on the wizard's driver object when it is made.
    void Open(std::function<void(TZelmar &)> Adjust = {}, bool X5 = false)
    {
        TWizardOptions options;
        options.ProgramDir = FProgramDir.path();
        // Only the presence of X5.ini in the program folder matters, so an empty file is enough to
        // switch on X5 mode.
        if (X5) {
            QFile ini(FProgramDir.filePath(QStringLiteral("X5.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        }
        // DriverFactory wraps Adjust, so each driver object the window makes is adjusted before
        // the window uses it.
        options.DriverFactory = DriverFactory(std::move(Adjust));
        Window = std::make_unique<TfmMain>(options);
        // No port of the computer is searched, and announcements are heard on a port of the
        // test's own.
        if (auto *search = Page<TfmSearchDevice>(SearchDevice))
            search->SetPortSource([] { return QList<TSystemPortInfo>(); });
        if (auto *tcp = Page<TfmTCPParams>(TCPParams))
            tcp->SetAnnouncementPort(0);
        // Showing the window makes the driver object and runs the version check; the start page's
        // state depends on both.
        Window->show();
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture tears down, so its pages and driver
        // object go away while the fixture is still in place.
        Window.reset();
        WizardTest::TearDown();
    }

    template <class TPage> TPage *Page(const char *ClassName) const
    {
        // Returns null when no page of that class exists or when the page has another type. For
        // this reason the calls in Open check the result.
        return qobject_cast<TPage *>(Window->FindPageByClass(QString::fromLatin1(ClassName)));
    }
    int PageIndex() const { return Window->PageIndex(); }
    // The buttons get real mouse clicks, so navigation runs the same way it does for a user.
    void ClickNext() { QTest::mouseClick(Window->btnNext, Qt::LeftButton); }
    void ClickPrev() { QTest::mouseClick(Window->btnPrev, Qt::LeftButton); }
    void ClickHome() { QTest::mouseClick(Window->btnHome, Qt::LeftButton); }

    // From the start to the work types over the serial search (which finds nothing).
    void GoToWorkTypes()
    {
        ClickNext();                                        // connection types
        // Row 0 is the choice that leads to the search page (index 1). Row 1 leads to the TCP page
        // instead.
        Page<TfmSelectPortType>(SelectPortType)->lbPortType->setCurrentRow(0);
        ClickNext();                                        // search
        ASSERT_EQ(PageIndex(), 1);
        // The search finds nothing because the port source is empty, so Next stays off until it is
        // forced on. The ASSERTs here leave only this helper; the calling test goes on.
        Window->EnableNext(true);                           // "Далее >" without a selection
        ClickNext();
        ASSERT_EQ(PageIndex(), 2);
    }

    // The temporary folder is deleted together with the fixture, so an X5.ini from one test never
    // reaches another.
    QTemporaryDir FProgramDir;
    std::unique_ptr<TfmMain> Window;
};

TEST_F(MainWindow, StartsOnTheConnectPageWithTheTitleOfTheBuild)
{
    Open();
    EXPECT_EQ(PageIndex(), 0);
    EXPECT_EQ(Window->TitleText(), QStringLiteral("Подключите устройство"));
    EXPECT_FALSE(Window->btnPrev->isEnabled());
    EXPECT_TRUE(Window->btnNext->isEnabled());
    EXPECT_TRUE(Window->btnMenu->isEnabled());
    EXPECT_FALSE(Page<TfmConnectDevice>(ConnectDevice)->lblInfo->isVisible());
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(SelectWorkType));
    EXPECT_FALSE(Controller().X5Mode);
    // The title's suffix follows the pointer size of the build.
    const char *bits = sizeof(void *) == 8 ? " (64-bit)" : " (32-bit)";
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Enrolla ") + GetFileVersionInfoStr() + QLatin1String(bits));
    // The driver object is made on the first show, with the exchange with the OFD suspended.
    ASSERT_NE(Controller().DriverOrNull(), nullptr);
    EXPECT_TRUE(Controller().Driver().OFDExchangeSuspended());
}

TEST_F(MainWindow, X5ModeFromTheFileInTheProgramFolder)
{
    Open({}, true);
    EXPECT_TRUE(Controller().X5Mode);
    EXPECT_TRUE(Window->windowTitle().endsWith(QStringLiteral(" [X5]"))) << Window->windowTitle().toStdString();
}

TEST_F(MainWindow, PagesSitInTheirSlots)
{
    Open();
    const TParamPages &pages = Window->Pages();
    // There are 31 slots. The list below is checked by index, so its order does not matter, and
    // each page's GetIndex must equal its slot.
    ASSERT_EQ(pages.Count(), 31);
    const std::pair<int, const char *> built[] = {
        {0, ConnectDevice}, {1, SearchDevice}, {2, SelectWorkType}, {3, SelectClientType},
        {4, EnterSerial}, {5, OFDParams}, {6, UserParams}, {7, WorkMode}, {8, INN}, {9, FiscalizationBefore},
        {10, FiscalizationInfo}, {11, SelectNetType}, {12, EthernetParams}, {13, RNDISParams}, {14, WiFiParams},
        {15, CheckRNDIS}, {16, OFDExchangeState}, {17, FinalMessage}, {20, CheckEthernet}, {18, SelectPortType}, {19, TCPParams}, {21, BeforeCloseFN},
        {22, FFD}, {23, CloseFN}, {24, KKTParamsX5}, {25, OpenRegParamsX5}, {26, CheckStatusBeforeCloseFN},
        {27, RegParamsX5}, {28, CalculationStateReport}, {29, CheckStatusBeforeRegistration},
        {30, CheckStatusBeforeReRegistration},
    };
    for (const auto &[index, name] : built) {
        ASSERT_NE(pages.Items(index), nullptr) << index;
        EXPECT_EQ(pages.Items(index)->ClassName(), QString::fromLatin1(name));
        EXPECT_EQ(pages.Items(index)->GetIndex(), index);
    }
    // The three status checks share their caption; a search by their base finds the first.
    for (int index : {26, 29, 30})
        EXPECT_EQ(pages.Items(index)->Caption(), QStringLiteral("Проверка состояния"));
    // The base class matches all three status pages. The search returns the lowest slot, 26.
    EXPECT_EQ(pages.PageIndexByClass(QStringLiteral("TfmCheckStatus")), 26);
    EXPECT_EQ(pages.Items(3)->Caption(), QStringLiteral("Выберите тип работы"));
    EXPECT_EQ(pages.Items(28)->Caption(), QStringLiteral("Отчет о текущем состоянии расчетов"));
}

struct TVersionCase {
    int Major, Minor, Release, Build;
    bool Accepted;
};

TEST_F(MainWindow, DriverVersionCheck)
{
    const TVersionCase cases[] = {
        {4, 13, 0, 593, false}, {4, 13, 0, 594, true}, {4, 14, 0, 0, true}, {4, 12, 99, 9999, false},
        {3, 99, 99, 9999, false}, {5, 0, 0, 0, true}, {4, 13, 1, 0, true},
    };
    for (const TVersionCase &v : cases) {
        SCOPED_TRACE(QString::asprintf("%d.%d.%d.%d", v.Major, v.Minor, v.Release, v.Build).toStdString());
        Open([v](TZelmar &d) {
            d.SetDriverMajorVersion(v.Major);
            d.SetDriverMinorVersion(v.Minor);
            d.SetDriverRelease(v.Release);
            d.SetDriverBuild(v.Build);
        });
        QLabel *info = Page<TfmConnectDevice>(ConnectDevice)->lblInfo;
        EXPECT_EQ(Window->btnNext->isEnabled(), v.Accepted);
        EXPECT_EQ(info->isVisible(), !v.Accepted);
        if (!v.Accepted) {
            EXPECT_EQ(info->text(),
                      DisplayText(QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\n"
                                                 "Для корректной работы необходима версия не ниже 4.13.0.594")));
        }
        // The menu stays usable even with a driver that is too old.
        EXPECT_TRUE(Window->btnMenu->isEnabled());
        Window.reset();
    }
}

TEST_F(MainWindow, MissingDriverKeepsTheWizardAtTheStart)
{
    TWizardOptions options;
    options.ProgramDir = FProgramDir.path();
    // A factory that returns null acts as a missing driver: the info text appears and both Next
    // and the menu are turned off.
    options.DriverFactory = [] { return std::unique_ptr<TZelmar>(); };
    Window = std::make_unique<TfmMain>(options);
    Window->show();
    QLabel *info = Page<TfmConnectDevice>(ConnectDevice)->lblInfo;
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(info->text(), DisplayText(QStringLiteral("Внимание! Не установлен драйвер ФР\r\nДля корректной работы "
                                                       "установите драйвер версии не ниже 4.13.0.594 и перезапустите "
                                                       "приложение")));
    EXPECT_FALSE(Window->btnNext->isEnabled());
    EXPECT_FALSE(Window->btnMenu->isEnabled());
    // Enter does nothing either.
    Window->Next();
    EXPECT_EQ(PageIndex(), 0);
}

// Whatever button the user tries, the wizard stays at the start while the driver cannot be
// used: the home button (which enables the buttons of the page it shows) included.
TEST_F(MainWindow, NoButtonLeavesTheStartWhileTheDriverCannotBeUsed)
{
    struct Case {
        const char *name;
        bool missing;
    };
    for (const Case &c : {Case{"missing driver", true}, Case{"driver too old", false}}) {
        SCOPED_TRACE(c.name);
        TWizardOptions options;
        options.ProgramDir = FProgramDir.path();
        if (c.missing)
            options.DriverFactory = [] { return std::unique_ptr<TZelmar>(); };
        else
            options.DriverFactory = DriverFactory([](TZelmar &d) {
                d.SetDriverMajorVersion(4);
                d.SetDriverMinorVersion(13);
                d.SetDriverRelease(0);
                d.SetDriverBuild(593);
            });
        Window = std::make_unique<TfmMain>(options);
        Window->show();
        ASSERT_EQ(PageIndex(), 0);
        // Two rounds show that the state Home leaves behind still blocks the path the second time.
        // The menu stays on only when a driver exists but is too old.
        for (int round = 0; round < 2; ++round) {
            ClickHome();
            EXPECT_FALSE(Window->btnNext->isEnabled());
            EXPECT_EQ(Window->btnMenu->isEnabled(), !c.missing);
            Window->Next();
            ClickNext();
            Window->EnableNext(true); // even a button turned on by something else
            ClickNext();
            EXPECT_EQ(PageIndex(), 0);
            EXPECT_EQ(Window->TitleText(), QStringLiteral("Подключите устройство"));
        }
        Window.reset();
    }
}

// The wizard follows the programs' language: in English, its frame and its search pages show
// no Russian text.
TEST_F(MainWindow, AnEnglishUserSeesEnglishOnTheFrameAndTheSearchPages)
{
    // The destructor puts Russian back even when an ASSERT ends the test early, so later tests see
    // their Russian texts.
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("EN"));
    struct BackToRussian {
        ~BackToRussian() { BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU")); }
    } backToRussian;
    Open();
    EXPECT_EQ(Window->TitleText(), QStringLiteral("Connect the device"));
    EXPECT_EQ(Window->btnNext->text(), QStringLiteral("Next >"));
    EXPECT_EQ(Window->btnPrev->text(), QStringLiteral("< Back"));
    EXPECT_EQ(Window->btnHome->toolTip(), QStringLiteral("Back to the start"));

    // The pattern matches any character in the Unicode Cyrillic block, U+0400 to U+04FF. russianIn
    // gathers every matching text from labels, button texts and tooltips, list items and tree
    // headers under Root.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    auto russianIn = [&](QWidget *Root) {
        QStringList found;
        auto check = [&](const QString &Text) {
            if (Text.contains(cyrillic))
                found << Text;
        };
        for (QLabel *w : Root->findChildren<QLabel *>())
            check(w->text());
        for (QAbstractButton *w : Root->findChildren<QAbstractButton *>()) {
            check(w->text());
            check(w->toolTip());
        }
        for (QListWidget *w : Root->findChildren<QListWidget *>())
            for (int i = 0; i < w->count(); ++i)
                check(w->item(i)->text());
        for (QTreeWidget *w : Root->findChildren<QTreeWidget *>())
            for (int i = 0; i < w->columnCount(); ++i)
                check(w->headerItem()->text(i));
        return found;
    };
    const TParamPages &pages = Window->Pages();
    for (int index = 0; index < pages.Count(); ++index) {
        // Some slots can be empty, so only the pages that exist have their captions checked.
        if (TParamPage *page = pages.Items(index)) {
            EXPECT_FALSE(page->Caption().contains(cyrillic)) << page->Caption().toStdString();
        }
    }
    for (const char *name : {ConnectDevice, SearchDevice, SelectWorkType, SelectPortType, TCPParams, FinalMessage,
                             CalculationStateReport}) {
        SCOPED_TRACE(name);
        QWidget *page = Window->FindPageByClass(QString::fromLatin1(name));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(russianIn(page), QStringList());
    }
    // The frame's own texts as they come up: the search's result and the version check.
    EXPECT_EQ(DriverTooOldText(), QStringLiteral("Attention! The installed register driver is older than required\r\n"
                                                 "Version 4.13.0.594 or later is needed"));
}

TEST_F(MainWindow, ForwardAndBackLinks)
{
    Open();
    ClickNext();
    // Next from the start leads to the connection types (18); Back from there returns to 0 and
    // turns Back off again.
    EXPECT_EQ(PageIndex(), 18);
    EXPECT_EQ(Window->TitleText(), QStringLiteral("Выберите тип подключения к ККТ"));
    EXPECT_TRUE(Window->btnPrev->isEnabled());
    ClickPrev();
    EXPECT_EQ(PageIndex(), 0);
    EXPECT_FALSE(Window->btnPrev->isEnabled());

    ClickNext();
    Page<TfmSelectPortType>(SelectPortType)->lbPortType->setCurrentRow(1);
    ClickNext();
    EXPECT_EQ(PageIndex(), 19);
    EXPECT_EQ(Window->TitleText(), QStringLiteral("Параметры подключения по TCP"));
    // On the TCP page (19), Next stays off until a connection check succeeds. Going back to the
    // connection types turns it on again.
    EXPECT_FALSE(Window->btnNext->isEnabled()); // until a connection check succeeds
    ClickPrev();
    EXPECT_EQ(PageIndex(), 18);
    EXPECT_TRUE(Window->btnNext->isEnabled());

    Page<TfmSelectPortType>(SelectPortType)->lbPortType->setCurrentRow(0);
    ClickNext();
    EXPECT_EQ(PageIndex(), 1);
    EXPECT_EQ(Window->TitleText(), QStringLiteral("Поиск устройств"));
    Window->EnableNext(true);
    ClickNext();
    EXPECT_EQ(PageIndex(), 2);
    // Back from the work types leads to the start, not to the search.
    ClickPrev();
    EXPECT_EQ(PageIndex(), 0);
}

TEST_F(MainWindow, AStepThatFailsStaysOnItsPageWithTheMessage)
{
    Open();
    ClickNext();
    auto *portType = Page<TfmSelectPortType>(SelectPortType);
    // The password field starts with the driver's system administrator password.
    EXPECT_EQ(portType->edtPassword->text(), QString::number(Controller().Driver().SysAdminPassword()));
    // An empty password makes the step fail. The wizard stays on 18 and shows exactly one error.
    portType->edtPassword->clear();
    ClickNext();
    EXPECT_EQ(PageIndex(), 18);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Kind, TMessageKind::Error);
    EXPECT_FALSE(Messages[0].Text.isEmpty());

    // Every later command runs with the system administrator's password.
    portType->edtPassword->setText(QStringLiteral("29"));
    ClickNext();
    // After the step, both the system administrator password and the working password are 29.
    EXPECT_EQ(Controller().Driver().SysAdminPassword(), 29);
    EXPECT_EQ(Controller().Driver().Password(), 29);
}

TEST_F(MainWindow, WorkTypesDependOnTheOFDTable)
{
    struct TCase {
        qint64 OFDTable; // model parameter 73
        int Items;
    };
    for (const TCase c : {TCase{19, 6}, TCase{0, 5}}) {
        // Model parameter 73 decides the list: 19 gives six work types, including the OFD setting,
        // and 0 gives five. OFDEnabled follows the same choice.
        SetModelParam(73, c.OFDTable);
        Open();
        Controller().KKTName = QStringLiteral("ТАРВЕЛ-Ф");
        Controller().KKTSN = QStringLiteral("0000000000014027");
        // The INN is set before the pass so the test can see the work-type page empty it.
        Controller().RegParams.INN = QStringLiteral("7700000000");
        GoToWorkTypes();
        auto *page = Page<TfmSelectWorkType>(SelectWorkType);
        ASSERT_EQ(page->lbWorkType->count(), c.Items);
        EXPECT_EQ(page->lbWorkType->item(0)->text(), QStringLiteral("Регистрация новой ККТ"));
        EXPECT_EQ(page->lbWorkType->item(4)->text(), QStringLiteral("Закрытие архива ФН"));
        if (c.Items == 6) {
            EXPECT_EQ(page->lbWorkType->item(5)->text(), QStringLiteral("Настройка связи с ОФД"));
        }
        EXPECT_EQ(page->lbWorkType->currentRow(), 0);
        EXPECT_EQ(Controller().RegParams.OFDEnabled, c.Items == 6);
        EXPECT_EQ(page->lblDevice->text(), QStringLiteral("ТАРВЕЛ-Ф, зав. номер 0000000000014027"));
        EXPECT_TRUE(Controller().RegParams.INN.isEmpty()); // the pass starts from empty parameters
        EXPECT_EQ(Window->TitleText(), QStringLiteral("Выберите тип работы"));
        Window.reset();
    }
}

TEST_F(MainWindow, EachWorkTypeChoosesItsPath)
{
    struct TCase {
        int Item;
        bool X5;
        const char *Next;
        bool FirstTime, NewFN, OFDSetting;
    };
    const TCase cases[] = {
        {0, false, CheckStatusBeforeRegistration, true, false, false},
        {1, false, CheckStatusBeforeReRegistration, false, false, false},
        {2, false, CheckStatusBeforeReRegistration, false, true, false},
        {1, true, KKTParamsX5, false, false, false},
        {2, true, KKTParamsX5, false, true, false},
        {3, false, CalculationStateReport, false, false, false},
        {4, false, CheckStatusBeforeCloseFN, false, false, false},
        {5, false, OFDParams, false, false, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Item);
        Open({}, c.X5);
        GoToWorkTypes();
        // FirstTime and NewFN are set to false, and IsOFDSettingMode to the opposite of the
        // expected value, so each check shows a value that the page itself set. In X5 mode, items
        // 1 and 2 lead to KKTParamsX5 instead.
        Controller().RegParams.FirstTime = Controller().RegParams.NewFN = false;
        Controller().IsOFDSettingMode = !c.OFDSetting;
        Page<TfmSelectWorkType>(SelectWorkType)->lbWorkType->setCurrentRow(c.Item);
        ClickNext();
        EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(c.Next));
        EXPECT_EQ(Controller().IsOFDSettingMode, c.OFDSetting);
        if (c.Item <= 2) {
            EXPECT_EQ(Controller().RegParams.FirstTime, c.FirstTime);
            EXPECT_EQ(Controller().RegParams.NewFN, c.NewFN);
        }
        EXPECT_EQ(PageIndex(), Window->Pages().PageIndexByClass(QString::fromLatin1(c.Next)));
        Window.reset();
        // Removing X5.ini keeps X5 mode from carrying over into the next case.
        QFile::remove(FProgramDir.filePath(QStringLiteral("X5.ini")));
    }
}

TEST_F(MainWindow, SettlementReportIsPrintedAndLeadsBackToTheWorkTypes)
{
    Open();
    GoToWorkTypes();
    Page<TfmSelectWorkType>(SelectWorkType)->lbWorkType->setCurrentRow(3);
    ClickNext();
    ASSERT_EQ(PageIndex(), 28);

    // A fiscal storage that is not registered yet refuses the report: the error is shown and
    // the wizard stays on the page.
    ClickNext();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Ошибка "))) << Messages[0].Text.toStdString();
    EXPECT_EQ(PageIndex(), 28);
    // The connection is closed after the refusal as well.
    EXPECT_FALSE(Controller().Driver().isConnectionOpen());

    emu::fn::Registration registration;
    registration.inn = QStringLiteral("7701234567");
    registration.rnm = QStringLiteral("0000000001012345");
    registration.taxType = 1;
    // Registering the storage directly in the emulator lets the next try of the report succeed.
    ASSERT_TRUE(Engine->transact([&](emu::Store &s) {
        ASSERT_EQ(emu::fn::registerStorage(s, Engine->profile(), registration, nullptr), 0);
    }));
    Engine->clearCallLog();
    ClickNext();
    // One command builds the report; the work-type page then reads the register again.
    ASSERT_FALSE(CalledMethods().isEmpty());
    EXPECT_EQ(CalledMethods().first(), QStringLiteral("FNBuildCalculationStateReport"));
    EXPECT_FALSE(CalledMethods().contains(QStringLiteral("FNBeginCalculationStateReport")));
    // The first logged call is the report command, and its result of 0 shows the command
    // succeeded.
    EXPECT_EQ(Engine->callLog().first().result, 0);
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(LastMessageText(), QStringLiteral("Отчет успешно распечатан"));
    EXPECT_EQ(Messages.back().Kind, TMessageKind::Information);
    EXPECT_EQ(PageIndex(), 2);
    EXPECT_FALSE(Controller().Driver().isConnectionOpen());
}

TEST_F(MainWindow, HomeReturnsToTheStartFromAnyPage)
{
    Open();
    GoToWorkTypes();
    // A page class that does not exist shows that Home resets the next page by itself.
    Controller().NextPageClass = QStringLiteral("TfmNothing");
    ClickHome();
    EXPECT_EQ(PageIndex(), 0);
    // Home also makes page 0 the controller's current page and turns Back off.
    EXPECT_EQ(Controller().CurrentPage, Window->Pages().Items(0));
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(SelectWorkType));
    EXPECT_FALSE(Window->btnPrev->isEnabled());
    // The path starts over from the connect page.
    ClickNext();
    EXPECT_EQ(PageIndex(), 18);
}

TEST_F(MainWindow, ShownWorkRunsOnlyOnTheWizardsOwnPageSwitch)
{
    Open();
    GoToWorkTypes();
    Controller().RegParams.INN = QStringLiteral("7700000000");
    // The call count is taken here so that any later command the page runs would show up as extra
    // calls.
    const qsizetype calls = Engine->callLog().size();
    // Minimised and restored, hidden and shown: the work-type page does not run again.
    Window->showMinimized();
    QCoreApplication::processEvents();
    Window->showNormal();
    Window->hide();
    Window->show();
    QCoreApplication::processEvents();
    // The INN is unchanged and no command was sent, so the work-type page's start-up work did not
    // run again.
    EXPECT_EQ(Controller().RegParams.INN, QStringLiteral("7700000000"));
    EXPECT_EQ(Engine->callLog().size(), calls);
    EXPECT_EQ(PageIndex(), 2);
}

TEST_F(MainWindow, ClientTypeAndFinalPages)
{
    Open();
    auto *client = Page<TfmSelectClientType>(SelectClientType);
    ASSERT_EQ(client->lbClientType->count(), 2);
    EXPECT_EQ(client->lbClientType->item(0)->text(), QStringLiteral("Юридическое лицо"));
    EXPECT_EQ(client->lbClientType->item(1)->text(), QStringLiteral("Индивидуальный предприниматель"));
    // Row 1 is tried first so that Yur has to change with each row: row 0 gives true and row 1
    // gives false. Both rows lead to the FFD page.
    for (int row : {1, 0}) {
        client->lbClientType->setCurrentRow(row);
        client->Next();
        EXPECT_EQ(Controller().Yur, row == 0);
        EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(FFD));
    }
    // The final page leads back to the connect page.
    Page<TfmFinalMessage>(FinalMessage)->Next();
    EXPECT_EQ(Controller().NextPageClass, QString::fromLatin1(ConnectDevice));
}

// A page derived from a registered class, for the registry's class search.
class TfmDerivedFinal : public TfmFinalMessage {
    Q_OBJECT
public:
    using TfmFinalMessage::TfmFinalMessage;
};

TEST(ParamPages, RegistryFindsPagesByClassAndKeepsSlots)
{
    QPointer<TParamPage> first;
    {
        TParamPages pages;
        auto *a = new TfmFinalMessage;
        auto *b = new TfmDerivedFinal;
        first = a;
        // Slot 0 is left empty, so Add returns slots 1 and 2.
        pages.AddEmptySlot();
        EXPECT_EQ(pages.Add(a), 1);
        EXPECT_EQ(pages.Add(b), 2);
        b->SetTag(7);
        EXPECT_EQ(pages.PageByClass(QStringLiteral("TfmFinalMessage")), a);
        EXPECT_EQ(pages.PageByClass(QStringLiteral("TfmDerivedFinal")), b);
        // A search by class also matches base classes and returns the lowest slot, so TParamPage
        // finds a.
        EXPECT_EQ(pages.PageByClass(QStringLiteral("TParamPage")), a);
        EXPECT_EQ(pages.PageByClass(QStringLiteral("TfmNothing")), nullptr);
        EXPECT_EQ(pages.PageIndexByTag(7), 2);
        EXPECT_EQ(pages.PageIndexByTag(99), -1);
        // Remove clears a's owner and empties its slot, but the count stays at 3. The class search
        // then reaches b through its base.
        pages.Remove(a);
        EXPECT_EQ(pages.Count(), 3);
        EXPECT_EQ(a->Owner(), nullptr);
        EXPECT_EQ(pages.PageByClass(QStringLiteral("TfmFinalMessage")), b);
        // Setting the owner again adds a at the end as slot 3, which makes the count 4.
        a->SetOwner(&pages);
        EXPECT_EQ(a->GetIndex(), 3);
        delete b; // leaves its slot empty
        EXPECT_EQ(pages.Items(2), nullptr);
        EXPECT_EQ(pages.Count(), 4);
    }
    // Leaving the scope destroys the registry, and with it every page it still holds, a included.
    EXPECT_TRUE(first.isNull()); // the registry frees its pages
}

} // namespace

#include "MainWindowTest.moc"
