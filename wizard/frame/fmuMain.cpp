/*
 * Builds the wizard's main window and runs page navigation. The constructor resets the shared
 * controller and applies the options. It then lays out the title label, the stacked page site and
 * the button row, attaches itself to the controller and makes one page per slot from
 * WizardPageSlots. Each button handler first runs the current page's own Next, Prev or Home
 * through RunWizardStep. It then picks the target page, by the controller's NextPageClass or the
 * page's PrevPage, and passes it to ShowPage, which switches the stack, sets the title and lets
 * the page hold its buttons. The first show opens page 0; closing or destroying the window lets
 * the pages stop their work before the driver object is freed.
 */
#include "wizard/frame/fmuMain.h"

#include "common/VersionInfo.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/frame/PageSlots.h"
#include "wizard/frame/ParamPage.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QIcon>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace wizard {

namespace {

// The icon of the desktop's theme, or the symbol in a larger type when the theme has none.
void SetSymbolButton(QPushButton *Button, const QString &ThemeIcon, QChar Symbol)
{
    const QIcon icon = QIcon::fromTheme(ThemeIcon);
    if (!icon.isNull()) {
        Button->setIcon(icon);
        return;
    }
    Button->setText(Symbol);
    QFont font = Button->font();
    // 1.5 times the current point size, e.g. 9 pt becomes 13.5 pt, so the lone symbol stays
    // readable.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    Button->setFont(font);
    // Width is the button's height plus 8 pixels, so a one-symbol button stays near square instead
    // of stretching like a text button.
    Button->setFixedWidth(Button->sizeHint().height() + 8);
}

} // namespace

QString WizardTitle(bool X5Mode)
{
    // Pointer size in bits: 8-byte pointers give 64, 4-byte ones give 32.
    const int bits = int(sizeof(void *) * 8);
    QString title = QStringLiteral("Enrolla ") + GetFileVersionInfoStr()
                    + QStringLiteral(" (%1-bit)").arg(bits);
    if (X5Mode)
        title += QStringLiteral(" [X5]");
    return title;
}

bool X5ModeFileExists(const QString &ProgramDir)
{
    // isFile rather than exists, so a folder named X5.ini does not switch X5 mode on.
    return QFileInfo(QDir(ProgramDir).filePath(QStringLiteral("X5.ini"))).isFile();
}

TfmMain::TfmMain(const TWizardOptions &Options, QWidget *Parent) : QWidget(Parent)
{
    TController &c = Controller();
    // The controller is one shared object, so Reset must come first or state, driver and factory
    // from an earlier window would carry over. The option's factory is set after it because Reset
    // restores the default.
    c.Reset();
    if (Options.DriverFactory)
        c.SetDriverFactory(Options.DriverFactory);
    const QString programDir =
        Options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : Options.ProgramDir;
    // Decided before the title is built, since WizardTitle adds the X5 mark from it.
    c.X5Mode = X5ModeFileExists(programDir);
    setWindowTitle(WizardTitle(c.X5Mode));

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    QFont titleFont = pnlTop->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    pnlTop->setFont(titleFont);
    pnlTop->setAutoFillBackground(true);
    QPalette titlePalette = pnlTop->palette();
    // The title band takes the Base colour as its background so it stands apart from the rest of
    // the window.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    pnlTop->setPalette(titlePalette);
    pnlTop->setContentsMargins(16, 12, 16, 12);
    pnlTop->setMinimumHeight(52);

    pnlSite = new QWidget(this);
    pnlSite->setObjectName(QStringLiteral("pnlSite"));
    FSite = new QStackedWidget(pnlSite);
    auto *siteLayout = new QVBoxLayout(pnlSite);
    siteLayout->setContentsMargins(7, 6, 7, 0); // pages bring margins of their own
    siteLayout->addWidget(FSite);

    btnPrev = new QPushButton(GetWizardRes("< Назад"), this);
    btnNext = new QPushButton(GetWizardRes("Далее >"), this);
    btnHome = new QPushButton(this);
    btnMenu = new QPushButton(this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnHome->setObjectName(QStringLiteral("btnHome"));
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    // In a plain QWidget setDefault only changes the look; the Enter shortcuts below do the work.
    btnNext->setDefault(true);
    SetSymbolButton(btnHome, QStringLiteral("go-home"), QChar(0x2302)); // a house
    btnHome->setToolTip(GetWizardRes("Вернуться в начало"));
    SetSymbolButton(btnMenu, QStringLiteral("preferences-system"), QChar(0x2699)); // a gear
    btnMenu->setToolTip(GetWizardRes("Настройки драйвера"));
    for (QPushButton *b : {btnPrev, btnNext})
        b->setMinimumWidth(100);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    topLine->setFrameShadow(QFrame::Sunken);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addWidget(btnHome);
    buttons->addWidget(btnMenu);
    buttons->addStretch(1);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(pnlTop);
    root->addWidget(topLine);
    root->addWidget(pnlSite, 1);
    root->addWidget(line);
    root->addLayout(buttons);

    // The clicks call the private handlers directly because a disabled button sends no click. The
    // public Next and Prev add the enabled check for the other callers.
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnHome, &QPushButton::clicked, this, [this] { btnHomeClick(); });
    connect(btnMenu, &QPushButton::clicked, this, [this] { btnMenuClick(); });
    // Enter acts on the default button, as in a dialog.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { Next(); });

    // Attached before the pages exist and before the first show, so controller calls such as
    // EnableNext or FindPageByClass reach this window instead of doing nothing.
    c.AttachWindow(this);
    CreatePages();
    // CurrentPage starts at page 0 while FIndex stays -1, so the first ShowPage(0) from showEvent
    // differs from FIndex and runs that page's Shown.
    c.CurrentPage = FPages->Items(0);
    // Grows to at least 720 by 520 and keeps any larger size the layout already gives.
    resize(qMax(width(), 720), qMax(height(), 520));
}

TfmMain::~TfmMain()
{
    TController &c = Controller();
    // Pages stop their background work before the driver object goes.
    if (!FClosed)
        FPages->CloseEvent();
    c.FreeDriver();
    // The controller outlives the window, so it must keep no pointer into this window's pages once
    // FPages is released.
    c.CurrentPage = nullptr;
    FPages.reset();
    c.DetachWindow(this);
}

void TfmMain::CreatePages()
{
    FPages = std::make_unique<TParamPages>();
    for (const TPageSlot &slot : WizardPageSlots()) {
        // A slot without a maker still takes a slot in the registry, so later pages keep their
        // slot positions.
        if (!slot.Make) {
            FPages->AddEmptySlot();
            continue;
        }
        TParamPage *page = slot.Make(FSite);
        page->SetCaption(GetWizardRes(slot.Caption));
        // Qt::Widget makes the page embed in the stack instead of acting as a window of its own.
        page->setWindowFlags(Qt::Widget);
        page->SetOwner(FPages.get());
        FSite->addWidget(page);
    }
}

QString TfmMain::TitleText() const
{
    return pnlTop->text();
}

void TfmMain::ShowPage(int Index)
{
    // Every button is enabled first and the page's HoldButtons then switches off what it forbids,
    // so no restriction from the previous page survives.
    EnableNext(true);
    EnablePrev(true);
    EnableHome(true);
    EnableSettings(true);
    TParamPage *page = FPages->Items(Index);
    // Showing the page already on screen again, e.g. a Next that leads to the same page, does not
    // repeat its Shown work. It still refreshes Prev and the page's button holds below.
    if (page && Index != FIndex) {
        FSite->setCurrentWidget(page);
        pnlTop->setText(page->Caption());
        FIndex = Index;
        // The page's "shown" work runs here, on the wizard's own page switch only.
        RunWizardStep([page] { page->Shown(); });
    }
    if (page) {
        // Page 0 is the start, so Prev is off there.
        EnablePrev(Index != 0);
        page->HoldButtons();
    }
}

void TfmMain::btnNextClick()
{
    TController &c = Controller();
    TParamPage *old = c.CurrentPage;
    // A failed page step leaves the wizard on this page; otherwise the lookup below uses whatever
    // NextPageClass holds after the page's Next.
    if (old && !RunWizardStep([old] { old->Next(); }))
        return;
    int index = FPages->PageIndexByClass(c.NextPageClass);
    // An unknown class name (index -1) sends the wizard back to page 0.
    if (index < 0)
        index = 0;
    TParamPage *page = FPages->Items(index);
    c.CurrentPage = page;
    // Records the predecessor for Prev, except when Next stays on the same page, which would make
    // the page its own predecessor.
    if (page && page != old)
        page->PrevPage = old;
    ShowPage(index);
}

void TfmMain::btnPrevClick()
{
    TController &c = Controller();
    TParamPage *current = c.CurrentPage;
    if (current && !RunWizardStep([current] { current->Prev(); }))
        return;
    // Without a current page or a known PrevPage, Prev falls back to page 0.
    int index = current ? FPages->IndexOf(current->PrevPage) : -1;
    if (index < 0)
        index = 0;
    c.CurrentPage = FPages->Items(index);
    ShowPage(index);
}

void TfmMain::btnHomeClick()
{
    TController &c = Controller();
    if (TParamPage *current = c.CurrentPage)
        RunWizardStep([current] { current->Home(); });
    // Restores the value showEvent sets on the first show, so page 0 starts from the same state as
    // a fresh run.
    c.NextPageClass = QString::fromLatin1(PageClass::SelectWorkType);
    ShowPage(0);
    c.CurrentPage = FPages->Items(0);
}

void TfmMain::btnMenuClick()
{
    // Does nothing until a driver object exists.
    TZelmar *driver = Controller().DriverOrNull();
    if (!driver)
        return;
    RunWizardStep([driver] {
        // The connection is dropped before the dialog opens; the routines leave connecting to the
        // driver's next call, so later calls connect with whatever the dialog set.
        driver->Disconnect();
        // The dialog's own outcome is not an error; a driver that cannot show it is.
        const int rc = driver->ShowProperties();
        if (rc < 0)
            CheckResult(*driver, rc);
    });
}

void TfmMain::Next()
{
    // Used by the Enter shortcuts and the controller, so a disabled button also blocks keyboard
    // and page-driven moves.
    if (btnNext->isEnabled())
        btnNextClick();
}

void TfmMain::Prev()
{
    if (btnPrev->isEnabled())
        btnPrevClick();
}

void TfmMain::Home()
{
    // Unlike Next and Prev, there is no enabled check: EnableHome greys out the button but a call
    // through the controller still goes home.
    btnHomeClick();
}

void TfmMain::EnableNext(bool Value)
{
    if (btnNext->isEnabled() != Value)
        btnNext->setEnabled(Value);
}

void TfmMain::EnablePrev(bool Value)
{
    if (btnPrev->isEnabled() != Value)
        btnPrev->setEnabled(Value);
}

void TfmMain::EnableHome(bool Value)
{
    btnHome->setEnabled(Value);
}

void TfmMain::EnableSettings(bool Value)
{
    btnMenu->setEnabled(Value);
}

TParamPage *TfmMain::FindPageByClass(const QString &ClassName) const
{
    return FPages->PageByClass(ClassName);
}

void TfmMain::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    // Only the first show opens page 0; later show events keep the page on screen.
    if (FFirstShown)
        return;
    FFirstShown = true;
    Controller().NextPageClass = QString::fromLatin1(PageClass::SelectWorkType);
    ShowPage(0);
}

void TfmMain::closeEvent(QCloseEvent *Event)
{
    // Pages stop their background work here; FClosed stops the destructor from doing it a second
    // time.
    FPages->CloseEvent();
    FClosed = true;
    QWidget::closeEvent(Event);
}

} // namespace wizard
