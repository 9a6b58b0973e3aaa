/*
 * Builds and runs the test bench's main window. A list of page groups sits on the left, the
 * selected group's tabbed page beside it, and a result panel below shows the last exchange,
 * result, time, operator and password. Groups are registered empty at start and built on first
 * use: CreatePages stores each group's factories, and GroupPage calls BuildGroup, which empties
 * that store so later calls build nothing new. The page notifier calls PagesChanged around each
 * driver operation to clear and refill the panel. Window size, place, group, tab and control
 * values are read from the settings store in FormCreate and written back in the destructor.
 */
#include "testbench/shell/fmuMain.h"

#include "common/CommonTexts.h"
#include "common/ComPort.h"
#include "common/Errors.h"
#include "common/LangUtils.h"
#include "common/RegistryStore.h"
#include "common/StrictConvert.h"
#include "common/VersionInfo.h"
#include "common/ui/MessageBoxes.h"
#include "common/ui/untUtilControls.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/fmuAbout.h"
#include "testbench/shell/fmuTabbedPage.h"
#include "testbench/shell/fmuTape.h"
#include "testbench/shell/untPasswordEdit.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Object name of the window and the root under which its control values are saved and loaded;
// SavedNameOf derives each group's stored name from it.
constexpr const char kFormName[] = "fmMain";
constexpr const char kLanguageRussian[] = "RU";
constexpr const char kLanguageEnglish[] = "EN";

// Values of the main window in the settings store, besides the controls.
constexpr const char kPageIndex[] = "PageIndex";
// Changing any of these key strings makes LoadParams miss the values earlier runs saved.
constexpr const char kTabIndex[] = "TabIndex";
constexpr const char kWidth[] = "MPWidth";
constexpr const char kHeight[] = "MPHeigth";
constexpr const char kTop[] = "MPTop";
constexpr const char kLeft[] = "MPLeft";

// Connection types named in the caption.
constexpr int kConnectionSerial = 0;
// Types 1 and 2 both get the DCOM form; types 3 to 5 and anything above 6 add no suffix.
constexpr int kConnectionDcomFirst = 1;
constexpr int kConnectionDcomLast = 2;
constexpr int kConnectionTcp = 6;

// Pointer size tells the build: 8 bytes gives " (64-bit)".
QString BitnessSuffix() { return sizeof(void *) == 8 ? QStringLiteral(" (64-bit)") : QStringLiteral(" (32-bit)"); }

// Where the driver is connected, for the caption.
QString ConnectionSuffix(const TDriver &Driver)
{
    // The baud-rate property is an index, turned into a rate for display. For TCP the suffix reads
    // " [TCP: <address>: <port>]".
    const int type = Driver.ConnectionType();
    const QString baudRate = QString::number(IntToBaudRate(Driver.BaudRate()));
    if (type == kConnectionSerial)
        return QStringLiteral(" [Serial: COM%1 Baudrate %2]").arg(Driver.ComNumber()).arg(baudRate);
    if (type >= kConnectionDcomFirst && type <= kConnectionDcomLast)
        return QStringLiteral(" [DCOM:%1 COM%2 Baudrate %3]").arg(Driver.ComputerName()).arg(Driver.ComNumber()).arg(baudRate);
    if (type == kConnectionTcp)
        return QStringLiteral(" [TCP: %1: %2]").arg(Driver.IPAddress()).arg(Driver.TCPPort());
    return QString();
}

QLineEdit *ResultField(const char *Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setReadOnly(true);
    return edit;
}

QLabel *FieldLabel(const char *Text, QWidget *Buddy, QWidget *Parent)
{
    auto *label = new QLabel(GetRes(Text), Parent);
    label->setBuddy(Buddy);
    return label;
}

} // namespace

TfmMain::TfmMain(const std::vector<TPageGroup> &Catalogue, QWidget *Parent)
    : QMainWindow(Parent), TBaseForm(this)
{
    setObjectName(QString::fromLatin1(kFormName));
    FormCreate(Catalogue);
}

// Order matters here. Settings are saved while the list and group pages still exist. The visible
// page is then forgotten and the notifier detached, so nothing calls back into a window being torn
// down. Pages are released before the driver is freed.
TfmMain::~TfmMain()
{
    RunGuarded([this] { SaveParams(); });
    FVisiblePage = nullptr;
    PageNotifier().SetOnChange(nullptr);
    FGroupPages.clear();
    FPages.reset();
    FreeDriver();
}

// The translation is bound before any control text is made. Pages exist before LoadParams, so the
// list has rows to select. The password is applied after LoadParams has restored its field. EAbort
// ends setup silently and other std::exception types show an error box; after either catch the
// window still opens with FCreating cleared.
void TfmMain::FormCreate(const std::vector<TPageGroup> &Catalogue)
{
    BindTranslation(CatalogueDir(kBenchDomain), GetLanguage());
    CreateControls();
    CreateMenus();
    try {
        FPages = std::make_unique<TPages>();
        PageNotifier().SetOnChange([this](TPage *, bool Value) { PagesChanged(Value); });
        CreatePages(Catalogue);
        LoadParams();
        ApplyRestoredPassword();
        SetApplicationTitle(GetRes("Тест драйвера кассовой техники"));
        UpdateCaption();
        UpdateLanguage();
        ShowPasswordFromDriver();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        ShowErrorBox(ExceptionMessage(e));
    }
    FCreating = false;
}

void TfmMain::CreateControls()
{
    setWindowTitle(GetRes("Тест драйвера"));
    resize(1024, 720);

    auto *pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(pnlMain);
    auto *mainLayout = new QVBoxLayout(pnlMain);

    auto *pagesLayout = new QHBoxLayout;
    lbPages = new QListWidget(pnlMain);
    lbPages->setObjectName(QStringLiteral("lbPages"));
    lbPages->setFixedWidth(230);
    // Selecting a row builds and shows that group. AddTabbedPage blocks this signal while rows are
    // added.
    connect(lbPages, &QListWidget::currentRowChanged, this, &TfmMain::GroupSelected);
    pagesLayout->addWidget(lbPages);
    pnlSite = new QWidget(pnlMain);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    auto *siteLayout = new QVBoxLayout(pnlSite);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->addWidget(pnlSite, 1);
    mainLayout->addLayout(pagesLayout, 1);

    auto *pnlResult = new QWidget(pnlMain);
    pnlResult->setObjectName(QStringLiteral("pnlResult"));
    auto *grid = new QGridLayout(pnlResult);
    grid->setContentsMargins(0, 0, 0, 0);
    edtTxData = ResultField("edtTxData", pnlResult);
    edtRxData = ResultField("edtRxData", pnlResult);
    edtResult = ResultField("edtResult", pnlResult);
    edtTime = ResultField("edtTime", pnlResult);
    edtOperator = ResultField("edtOperator", pnlResult);
    edtPassword = new TPasswordEdit(pnlResult);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    btnShowProperties = new QPushButton(GetRes("Настройка свойств"), pnlResult);
    btnShowProperties->setObjectName(QStringLiteral("btnShowProperties"));
    btnClose = new QPushButton(GetRes("Закрыть"), pnlResult);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    // One label column; the rest of each line in its own row so the fields keep their widths.
    int row = 0;
    // Each part is a widget with its stretch, or nullptr for an empty stretch. The label takes
    // column 0 and the line column 1, then row moves down.
    auto addLine = [grid, &row](QLabel *label, const std::initializer_list<std::pair<QWidget *, int>> &parts) {
        auto *line = new QHBoxLayout;
        for (const auto &[widget, stretch] : parts) {
            if (widget)
                line->addWidget(widget, stretch);
            else
                line->addStretch(stretch);
        }
        grid->addWidget(label, row, 0);
        grid->addLayout(line, row++, 1);
    };
    addLine(FieldLabel(N_("Отправлено:"), edtTxData, pnlResult), {{edtTxData, 1}});
    addLine(FieldLabel(N_("Принято:"), edtRxData, pnlResult), {{edtRxData, 1}});
    edtTime->setFixedWidth(120);
    edtOperator->setFixedWidth(80);
    addLine(FieldLabel(N_("Результат:"), edtResult, pnlResult),
            {{edtResult, 1}, {FieldLabel(N_("Время:"), edtTime, pnlResult), 0}, {edtTime, 0},
             {FieldLabel(N_("Оператор:"), edtOperator, pnlResult), 0}, {edtOperator, 0}});
    edtPassword->setFixedWidth(120);
    // The stretch of 1 between the password and the buttons pushes both buttons to the right edge.
    addLine(FieldLabel(N_("Пароль:"), edtPassword, pnlResult),
            {{edtPassword, 0}, {nullptr, 1}, {btnShowProperties, 0}, {btnClose, 0}});
    mainLayout->addWidget(pnlResult);

    // textChanged fires on every change, setText included; textEdited fires only on the user's own
    // edits. Left is the password edit's own signal.
    connect(edtPassword, &QLineEdit::textChanged, this, &TfmMain::PasswordChanged);
    connect(edtPassword, &QLineEdit::textEdited, this, &TfmMain::PasswordEdited);
    connect(edtPassword, &TPasswordEdit::Left, this, &TfmMain::PasswordLeft);
    connect(btnShowProperties, &QPushButton::clicked, this, &TfmMain::ShowPropertiesClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TfmMain::CreateMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(GetRes("Файл"));
    QAction *actProperties = mnuFile->addAction(GetRes("Свойства драйвера..."));
    actProperties->setObjectName(QStringLiteral("actProperties"));
    connect(actProperties, &QAction::triggered, this, [] { RunGuarded([] { Driver()->ShowProperties(); }); });
    // The paper of the built-in virtual register; a real register's paper is in its printer.
    QAction *actTape = mnuFile->addAction(GetRes("Лента"));
    actTape->setObjectName(QStringLiteral("actTape"));
    connect(actTape, &QAction::triggered, this, [this] { ShowTape(); });
    // The enabled state is recomputed each time the menu opens, since the connection can change
    // between openings.
    connect(mnuFile, &QMenu::aboutToShow, this,
            [actTape] { actTape->setEnabled(!DriverExists() || Driver()->ConnectionType() == zelmar::kConnectionBuiltIn); });
    QAction *actExit = mnuFile->addAction(GetRes("В&ыход"));
    actExit->setObjectName(QStringLiteral("actExit"));
    connect(actExit, &QAction::triggered, this, &QWidget::close);

    QMenu *mnuLanguage = menuBar()->addMenu(GetRes("Язык"));
    auto *languages = new QActionGroup(this);
    actRussian = mnuLanguage->addAction(GetRes("Русский"));
    actRussian->setObjectName(QStringLiteral("actRussian"));
    actEnglish = mnuLanguage->addAction(QStringLiteral("English"));
    actEnglish->setObjectName(QStringLiteral("actEnglish"));
    // A QActionGroup is exclusive by default, so checking one language unchecks the other.
    for (QAction *action : {actRussian, actEnglish}) {
        action->setCheckable(true);
        languages->addAction(action);
    }
    connect(actRussian, &QAction::triggered, this, [this] { LanguageClick(QString::fromLatin1(kLanguageRussian)); });
    connect(actEnglish, &QAction::triggered, this, [this] { LanguageClick(QString::fromLatin1(kLanguageEnglish)); });

    QMenu *mnuHelp = menuBar()->addMenu(GetRes("Справка"));
    QAction *actAbout = mnuHelp->addAction(GetRes("О программе..."));
    actAbout->setObjectName(QStringLiteral("actAbout"));
    connect(actAbout, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

void TfmMain::ShowTape()
{
    // The tape window is made once, parented to the main window, then shown, raised and activated
    // on later calls instead of being rebuilt.
    if (!FTape)
        FTape = new TfmTape(this);
    FTape->show();
    FTape->raise();
    FTape->activateWindow();
}

void TfmMain::CreatePages(const std::vector<TPageGroup> &Catalogue)
{
    for (const TPageGroup &group : Catalogue) {
        TfmTabbedPage *groupPage = AddTabbedPage(group.DisplayName());
        // FGroupPages and FUnbuiltPages grow together (AddTabbedPage pushes first), so index i of
        // one matches index i of the other; BuildGroup relies on this.
        const int index = static_cast<int>(FUnbuiltPages.size());
        FUnbuiltPages.push_back(group.Pages);
        // Each page class is registered as pending with a callback that builds the whole group,
        // not just that page.
        for (TPageFactory factory : group.Pages)
            FPages->AddPending(groupPage, factory.Class, [this, index] { BuildGroup(index); });
    }
}

void TfmMain::BuildGroup(int Index)
{
    TfmTabbedPage *group = FGroupPages.at(static_cast<size_t>(Index));
    // std::exchange leaves the slot empty, so a second call for the same group finds no factories
    // and returns before building anything. GroupPage can therefore call this on every selection.
    const std::vector<TPageFactory> factories = std::exchange(FUnbuiltPages[static_cast<size_t>(Index)], {});
    FPages->DropPending(group);
    group->PageControl();
    if (factories.empty())
        return;
    std::vector<TPage *> made;
    const TPage *after = group;
    // Pages are added in factory order, each placed after the previous one, starting after the
    // group page itself.
    for (TPageFactory factory : factories) {
        made.push_back(AddTabItem(group, factory, after));
        after = made.back();
    }
    // Initialize runs only once every page of the group has been added.
    for (TPage *page : made)
        page->Initialize();
    // Defaults are selected first, so stored values loaded next under the group's saved name
    // override them.
    SelectFirstItems(group);
    TRegistryStore store;
    if (store.OpenKey(QString::fromLatin1(kBenchParamsKey), false))
        LoadControlParams(SavedNameOf(QString::fromLatin1(kFormName), this, group), group, store);
}

TfmTabbedPage *TfmMain::AddTabbedPage(const QString &Name)
{
    // Group pages start hidden inside the site; only ShowPage makes one visible.
    auto *page = new TfmTabbedPage(pnlSite);
    page->setObjectName(UniquePageName(QStringLiteral("fmTabbedPage")));
    page->hide();
    pnlSite->layout()->addWidget(page);
    page->SetOwner(FPages.get());
    FGroupPages.push_back(page);
    const int line = static_cast<int>(FGroupPages.size());
    {
        QSignalBlocker quiet(lbPages);
        // Rows are numbered from 1 and zero-padded to two digits: a third group named X shows as "
        // 03. X".
        lbPages->addItem(QStringLiteral("  %1. %2").arg(line, 2, 10, QLatin1Char('0')).arg(Name));
    }
    return page;
}

TPage *TfmMain::AddTabItem(TfmTabbedPage *Group, TPageFactory Factory, const TPage *After)
{
    TPage *page = Factory(Group);
    // A name already set by the factory is kept; only unnamed pages get one derived from their
    // class.
    if (page->objectName().isEmpty()) {
        // A page is named after its class, without the leading "T" ("TfmFN" gives "fmFN").
        QString name = QString::fromLatin1(page->metaObject()->className());
        if (name.startsWith(u'T'))
            name.remove(0, 1);
        page->setObjectName(UniquePageName(name));
    }
    Group->AddPage(page);
    page->SetOwner(FPages.get(), After);
    return page;
}

QString TfmMain::UniquePageName(const QString &BaseName) const
{
    auto taken = [this](const QString &name) {
        for (int i = 0; i < FPages->Count(); ++i)
            if (FPages->Items(i)->objectName() == name)
                return true;
        return false;
    };
    QString name = BaseName;
    // Suffixes are tried on the base name, not stacked: with fmFN and fmFN_1 taken, the result is
    // fmFN_2.
    for (int n = 1; taken(name); ++n)
        name = BaseName + QStringLiteral("_%1").arg(n);
    return name;
}

TfmTabbedPage *TfmMain::GroupPage(int Index)
{
    // An index outside the list, such as -1 from currentRow() with nothing selected, gives nullptr
    // and builds nothing.
    if (Index < 0 || Index >= GroupCount())
        return nullptr;
    BuildGroup(Index);
    return FGroupPages[static_cast<size_t>(Index)];
}

void TfmMain::ShowPage(TPage *Form)
{
    // Selecting the page already shown does nothing, so UpdateObject and UpdatePage run only on a
    // real switch.
    if (!Form || Form == FVisiblePage)
        return;
    TPage *old = FVisiblePage;
    // The outgoing page gets UpdateObject before it is hidden; the new one gets UpdatePage once it
    // is visible.
    if (old)
        old->UpdateObject();
    // The old page goes first: two pages shown at once would both count in the window's size.
    if (old)
        old->hide();
    Form->show();
    FVisiblePage = Form;
    Form->UpdatePage();
}

void TfmMain::GroupSelected(int Row)
{
    RunGuarded([this, Row] { ShowPage(GroupPage(Row)); });
}

void TfmMain::LoadParams()
{
    // First items are selected before loading, so a control with no stored value still has a
    // choice.
    SelectFirstItems(this);
    int pageIndex = 0;
    int tabIndex = 0;
    TRegistryStore store;
    if (store.OpenKey(QString::fromLatin1(kBenchParamsKey), false)) {
        LoadControlParams(QString::fromLatin1(kFormName), this, store);
        pageIndex = store.ReadInteger(QString::fromLatin1(kPageIndex)).value_or(0);
        // A stored group index outside the current list falls back to the first group; the tab
        // index is checked later, against the group's tab count.
        if (pageIndex < 0 || pageIndex >= lbPages->count())
            pageIndex = 0;
        tabIndex = store.ReadInteger(QString::fromLatin1(kTabIndex)).value_or(0);
        // Each dimension and coordinate is applied on its own. A missing one keeps the current
        // value, which is 1024×720 for a new window.
        if (const auto width = store.ReadInteger(QString::fromLatin1(kWidth)))
            resize(*width, height());
        if (const auto height = store.ReadInteger(QString::fromLatin1(kHeight)))
            resize(width(), *height);
        if (const auto top = store.ReadInteger(QString::fromLatin1(kTop)))
            move(x(), *top);
        if (const auto left = store.ReadInteger(QString::fromLatin1(kLeft)))
            move(*left, y());
    }
    KeepOnScreen();
    if (lbPages->count() == 0)
        return;
    {
        // The row is set with signals blocked so GroupSelected does not run; the group is built
        // and shown just below instead.
        QSignalBlocker quiet(lbPages);
        lbPages->setCurrentRow(pageIndex);
    }
    TfmTabbedPage *group = GroupPage(pageIndex);
    ShowPage(group);
    // A stored tab outside the group's tabs leaves the first one active.
    const int tabCount = group->PageControl()->count();
    if (tabCount > 0)
        group->SetActiveTab(tabIndex >= 0 && tabIndex < tabCount ? tabIndex : 0);
}

void TfmMain::KeepOnScreen()
{
    // A window stored on another, larger screen (or one that has gone) comes back whole on the
    // screen it is on now.
    QScreen *screen = QGuiApplication::screenAt(QPoint(x() + width() / 2, y() + height() / 2));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Shrinking first keeps the clamp's upper bound at or above its lower bound, which std::clamp
    // requires. Example: with 1920×1040 available at 0,0 and a 1024×720 window stored at x 1500,
    // the upper bound is 1919 + 1 − 1024 = 896, so x becomes 896.
    const QSize size = this->size().boundedTo(available.size());
    const int left = std::clamp(x(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(y(), available.top(), available.bottom() + 1 - size.height());
    resize(size);
    move(left, top);
}

void TfmMain::SaveParams()
{
    TRegistryStore store;
    // If the key cannot be opened or created, nothing is saved and no error is raised; only a
    // failed flush throws.
    if (!store.OpenKey(QString::fromLatin1(kBenchParamsKey), true))
        return;
    SaveControlParams(QString::fromLatin1(kFormName), this, store);
    const int pageIndex = lbPages->currentRow();
    // GroupPage builds the group if it was never built. With no row selected it gives nullptr, and
    // tab index 0 is stored.
    const TfmTabbedPage *group = GroupPage(pageIndex);
    store.WriteInteger(QString::fromLatin1(kPageIndex), pageIndex);
    store.WriteInteger(QString::fromLatin1(kTabIndex), group ? group->PageControl()->currentIndex() : 0);
    store.WriteInteger(QString::fromLatin1(kWidth), width());
    store.WriteInteger(QString::fromLatin1(kHeight), height());
    store.WriteInteger(QString::fromLatin1(kTop), y());
    store.WriteInteger(QString::fromLatin1(kLeft), x());
    if (!store.Flush())
        throw EError(CommonText(CommonTexts::CannotWriteFile).arg(TRegistryStore::FileName()));
}

void TfmMain::PagesChanged(bool Value)
{
    try {
        // The notifier passes false before an operation and true after it; the time shown is
        // measured between the two.
        if (!Value) {
            FOperationTimer.start();
            for (QLineEdit *field : {edtTxData, edtRxData, edtResult, edtTime, edtOperator})
                field->clear();
            // Draw the cleared fields before the call; clicks and keys wait for the call's end.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return;
        }
        // If no start was seen, the timer is invalid and 0 ms is shown.
        const qint64 elapsed = FOperationTimer.isValid() ? FOperationTimer.elapsed() : 0;
        TDriver *driver = Driver();
        edtTxData->setText(driver->ECRInput());
        edtRxData->setText(driver->ECROutput());
        // The result shows as the code in parentheses followed by the driver's description, for
        // example "(0) " and the text for code 0.
        edtResult->setText(QStringLiteral("(%1) %2").arg(driver->ResultCode()).arg(driver->ResultCodeDescription()));
        edtTime->setText(QString::number(elapsed) + u' ' + GetRes("мс"));
        edtOperator->setText(QString::number(driver->OperatorNumber()));
        // Long frames are read from their start.
        for (QLineEdit *field : {edtTxData, edtRxData, edtResult})
            field->setCursorPosition(0);
        // The caption is refreshed after each operation, so the title follows the driver's current
        // connection settings.
        UpdateCaption();
    } catch (...) {
        // The panel only reports; a failure to fill it must not disturb the operation.
    }
}

void TfmMain::UpdateCaption()
{
    setWindowTitle(GetRes("Тест драйвера кассовой техники") + u' ' + GetFileVersionInfoStr() + BitnessSuffix()
                   + ConnectionSuffix(*Driver()));
}

void TfmMain::UpdateLanguage()
{
    // Any stored language other than EN checks Russian.
    if (GetLanguage() == QLatin1String(kLanguageEnglish))
        actEnglish->setChecked(true);
    else
        actRussian->setChecked(true);
}

void TfmMain::LanguageClick(const QString &Code)
{
    // The choice is only stored; texts already built stay in the old language, hence the restart
    // notice.
    RunGuarded([&] {
        SetLanguage(Code);
        ShowInfoBox(GetRes("Внимание"), GetRes("Для измения языка необходимо перезапустить приложение"));
    });
}

void TfmMain::ShowPasswordFromDriver() { edtPassword->setText(QString::number(Driver()->Password())); }

void TfmMain::ApplyRestoredPassword()
{
    // A restored field that does not hold a number is ignored; the driver's value replaces it.
    qint32 password = 0;
    if (TryStrToInt32Strict(edtPassword->text(), &password))
        Driver()->SetPassword(password);
}

void TfmMain::PasswordChanged(const QString &Text)
{
    qint32 password = 0;
    // While the window is built, the restored field reaches the driver in one step, after
    // all values are back (ApplyRestoredPassword).
    if (FCreating || !TryStrToInt32Strict(Text, &password))
        return;
    // Every change that parses, whether typed or set in code, goes to the driver at once.
    RunGuarded([password] { Driver()->SetPassword(password); });
}

// The converted value is thrown away: PasswordChanged does the setting, and this only surfaces the
// conversion error.
void TfmMain::PasswordEdited(const QString &Text)
{
    // A typed or pasted change that leaves no number shows the conversion error; the
    // driver keeps its password.
    RunGuarded([&Text] { StrToInt32Strict(Text); });
}

void TfmMain::PasswordLeft()
{
    // Leaving the field shows the driver's password again, so text that never parsed is replaced.
    RunGuarded([this] { ShowPasswordFromDriver(); });
}

void TfmMain::ShowPropertiesClick()
{
    // The properties dialog may change the password and other settings, so the field and the
    // visible page are refreshed after it closes.
    RunGuarded([this] {
        Driver()->ShowProperties();
        ShowPasswordFromDriver();
        if (FVisiblePage)
            FVisiblePage->UpdatePage();
    });
}
