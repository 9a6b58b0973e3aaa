// The English bench as a user walks through it: every group, every tab, every text a page shows
// of its own (captions, buttons, group boxes, notes, list items, table headings, tips) and what
// its status queries report is English. Data stays as the register or the user wrote it: the
// contents of editable fields are not looked at.
//
// TARVEL_PAGE_PICTURES=<folder> also saves a picture of every page there (group-tab.png) and of
// every query's report (button.png), to look at the pages without a display.
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "common/ui/CompName.h"
#include "driver/ui/PropertiesDialog.h"
#include "testbench/pages/fiscal_storage/fmuReasonCodes.h"
#include "testbench/pages/fiscal_storage/fmuSelectFNDocumentRange.h"
#include "testbench/pages/receipts/fmuExPayments.h"
#include "testbench/shell/fmuAbout.h"
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"
#include "testbench/pages/status/untStatusReport.h"
#include "testbench/shell/fmuMain.h"
#include "testbench/shell/fmuTabbedPage.h"
#include "tests/testbench/PageOnRegister.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <set>

namespace {

bool HasCyrillic(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052F)
            return true;
    return false;
}

// Where a text was seen: the page (or window part), the widget and what of it.
struct TSeen {
    QString where;
    QString text;
};

// The widget's place under Root, the same each time the page is made: object names, and for
// an unnamed widget its class and its position among its siblings.
QString WidgetPath(const QWidget *w, const QWidget *root)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        parts.prepend(!p->objectName().isEmpty() || !p->parent()
                          ? p->objectName()
                          : QStringLiteral("%1#%2").arg(QString::fromLatin1(p->metaObject()->className()))
                                .arg(p->parent()->children().indexOf(const_cast<QWidget *>(p))));
    return parts.join(QLatin1Char('.'));
}

bool OnAPage(const QWidget *w, const QWidget *root)
{
    for (const QWidget *p = w; p && p != root; p = p->parentWidget())
        if (qobject_cast<const TPage *>(p))
            return true;
    return false;
}

// Every text Root shows of its own: the contents of editable fields are data and left out, and
// so are the pages a window holds when PagesToo is false.
std::vector<TSeen> OwnTexts(QWidget *root, const QString &where, bool pagesToo = true)
{
    std::vector<TSeen> seen;
    auto add = [&](const QWidget *w, const QString &what, const QString &text, int item = -1) {
        if (!text.isEmpty())
            seen.push_back({where + QLatin1Char(' ') + WidgetPath(w, root) + QLatin1Char(' ') + what
                                + (item >= 0 ? QStringLiteral("[%1]").arg(item) : QString()),
                            text});
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (!pagesToo && OnAPage(w, root))
            continue;
        add(w, QStringLiteral("tip"), w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(w, QStringLiteral("label"), l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(w, QStringLiteral("button"), b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add(w, QStringLiteral("group"), g->title());
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(w, QStringLiteral("tab"), t->tabText(i), i);
        if (auto *c = qobject_cast<QComboBox *>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                add(w, QStringLiteral("item"), c->itemText(i), i);
        if (auto *l = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < l->count(); ++i)
                add(w, QStringLiteral("line"), l->item(i)->text(), i);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            add(w, QStringLiteral("hint"), e->placeholderText());
            if (e->isReadOnly())
                add(w, QStringLiteral("output"), e->text());
        }
        if (auto *t = qobject_cast<QTableWidget *>(w))
            for (int i = 0; i < t->columnCount(); ++i)
                if (QTableWidgetItem *h = t->horizontalHeaderItem(i))
                    add(w, QStringLiteral("heading"), h->text(), i);
        if (auto *t = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < t->columnCount(); ++i)
                add(w, QStringLiteral("heading"), t->headerItem()->text(i), i);
    }
    return seen;
}

QStringList Russian(const std::vector<TSeen> &seen)
{
    QStringList found;
    for (const TSeen &s : seen)
        if (HasCyrillic(s.text))
            found << s.where + QStringLiteral(": \"") + s.text + QLatin1Char('"');
    return found;
}

class EnglishBench : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        ClearBenchSettings();
        SetLanguage(QStringLiteral("EN"));
        ResetLanguageCache();
        BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), QStringLiteral("EN"));
        Register();
    }
    void TearDown() override
    {
        window.reset();
        SetLanguage(QStringLiteral("RU"));
        ResetLanguageCache();
        BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), QStringLiteral("RU"));
        ClearBenchSettings();
        PageOnRegister::TearDown();
    }

    static void UseLanguage(const QString &code)
    {
        SetLanguage(code);
        ResetLanguageCache();
        BindTranslation(QApplication::applicationDirPath() + QStringLiteral("/locale"), code);
    }

    // The texts of the main window and of every page, by page.
    std::map<QString, std::vector<TSeen>> TextsOfEveryPage()
    {
        std::map<QString, std::vector<TSeen>> pages;
        pages[QStringLiteral("main window")] = OwnTexts(window.get(), QString(), false);
        for (int g = 0; g < window->GroupCount(); ++g)
            for (int t = 0; t < window->GroupPage(g)->PageControl()->count(); ++t) {
                TPage *page = Show(g, t);
                pages[QString::fromLatin1(page->metaObject()->className())] = OwnTexts(page, QString());
            }
        return pages;
    }

    TfmMain &Open()
    {
        window = std::make_unique<TfmMain>();
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Shows group Group with tab Tab and returns the page shown.
    TPage *Show(int group, int tab)
    {
        window->findChild<QListWidget *>(QStringLiteral("lbPages"))->setCurrentRow(group);
        window->GroupPage(group)->PageControl()->setCurrentIndex(tab);
        QApplication::processEvents();
        return window->GroupPage(group)->PageAt(tab);
    }

    // Shows the page that holds the widget of that name (on the page of that class, when given)
    // and returns the widget.
    template <class T> T *OnItsPage(const QString &name, const char *pageClass = nullptr)
    {
        T *found = nullptr;
        for (int g = 0; g < window->GroupCount(); ++g)
            for (int t = 0; t < window->GroupPage(g)->PageControl()->count(); ++t)
                if (TPage *page = window->GroupPage(g)->PageAt(t); pageClass && qstrcmp(page->metaObject()->className(), pageClass) != 0)
                    continue;
                else if (T *w = page->findChild<T *>(name)) {
                    EXPECT_EQ(found, nullptr) << name.toStdString() << " is on two pages";
                    Show(g, t);
                    found = w;
                }
        return found;
    }

    void SavePicture(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TARVEL_PAGE_PICTURES");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TfmMain> window;
};

} // namespace

TEST_F(EnglishBench, EveryPageShowsItsOwnTextsInEnglish)
{
    TfmMain &w = Open();
    QStringList russian = Russian(OwnTexts(&w, QStringLiteral("main window")));
    for (QAction *menu : w.menuBar()->actions()) {
        if (HasCyrillic(menu->text()))
            russian << QStringLiteral("menu \"") + menu->text() + QLatin1Char('"');
        if (menu->menu())
            for (QAction *item : menu->menu()->actions())
                if (HasCyrillic(item->text()))
                    russian << QStringLiteral("menu item \"") + item->text() + QLatin1Char('"');
    }
    int pages = 0;
    for (int g = 0; g < w.GroupCount(); ++g)
        for (int t = 0; t < w.GroupPage(g)->PageControl()->count(); ++t) {
            TPage *page = Show(g, t);
            ASSERT_NE(page, nullptr);
            SavePicture(QStringLiteral("%1-%2").arg(g + 1, 2, 10, QLatin1Char('0')).arg(t + 1));
            russian << Russian(OwnTexts(page, page->metaObject()->className()));
            ++pages;
        }
    EXPECT_GT(pages, 10);
    EXPECT_TRUE(russian.isEmpty()) << russian.join(u'\n').toStdString();
}

// The queries report modes, flags, yes and no, dates, totals and the fiscal storage's state in
// English. What the register says of itself in words (its description, its code page's name,
// the storage's make) is data and left out; any other Russian in a report or an output field is
// a text left untranslated.
TEST_F(EnglishBench, QueriesReportInEnglish)
{
    TfmMain &w = Open();
    const char *const queries[] = {
        // "Состояние"
        "btnLongRequest", "btnShortRequest", "btnDeviceMetrics", "btnModelParams", "btnDriverVersion", "btnSerialNumber",
        // "ФН сервис"
        "btnGetStatus", "btnGetSerial", "btnGetExpirationTime", "btnGetVersion", "btnSessionParams",
        "btnFreeMemoryResource", "btnImplementation", "btnOSUSupportStatus", "btnFindDocument",
        "btnFNGetFiscalizationResult", "btnGetInfoExchangeStatus", "btnGetInfoExchangeStatusEx",
        "btnGetUnconfirmedDocCount", "btnGetKMServerExchangeStatus",
        // "Параметры устройства"
        "btnGetNonClearableSumm", "btnGetNonClearableSummEx", "btnGetAllNonClearableSummEx",
    };
    TfmFN *fn = w.Pages()->PageByClass<TfmFN>();
    ASSERT_NE(fn, nullptr);
    fn->edtDocumentNumber->setText(QStringLiteral("1")); // the registration report
    QStringList russian;
    for (const char *query : queries) {
        const QString name = QString::fromLatin1(query);
        QPushButton *button = OnItsPage<QPushButton>(name);
        ASSERT_NE(button, nullptr) << query;
        const QWidget *page = w.VisiblePage();
        button->click();
        QApplication::processEvents();
        SavePicture(name);
        const QString result = w.findChild<QLineEdit *>(QStringLiteral("edtResult"))->text();
        EXPECT_TRUE(result.startsWith(QStringLiteral("(0) "))) << query << ": " << result.toStdString();
        QStringList shown = {result};
        for (const QPlainTextEdit *memo : page->findChildren<QPlainTextEdit *>())
            shown << memo->toPlainText().split(QLatin1Char('\n'));
        for (const QLineEdit *field : page->findChildren<QLineEdit *>())
            if (field->isReadOnly())
                shown << field->text();
        const QStringList data = {Driver()->UDescription(), Driver()->UCodePageText(), Driver()->FNImplementation()};
        for (QString line : shown) {
            for (const QString &text : data)
                if (!text.isEmpty())
                    line.replace(text, QStringLiteral("<data>"));
            if (HasCyrillic(line))
                russian << name + QStringLiteral(": \"") + line + QLatin1Char('"');
        }
    }
    EXPECT_TRUE(russian.isEmpty()) << russian.join(u'\n').toStdString();
}

// The bench's own code and bit tables are looked up in the bench's catalogue, not the driver's:
// values the virtual register does not give by default (a network port, an SKNO status, an OFD
// error) read in English too.
TEST_F(EnglishBench, TheBenchsCodeTablesReadInEnglish)
{
    QStringList shown = {PortNumToStr(2), PortNumToStr(3), PortNumToStr(7), OFDErrorToStr(1), OFDErrorToStr(99),
                         MessageStateToStr(1), MessageStateToStr(9)};
    TReportLines report([&shown](const QString &line) { shown << line; });
    AddSKNOStatus(report, 0x0FFF);
    QStringList russian;
    for (const QString &text : shown)
        if (HasCyrillic(text))
            russian << text;
    EXPECT_EQ(shown.size(), 7 + 13);
    EXPECT_TRUE(russian.isEmpty()) << russian.join(u'\n').toStdString();
}

// A field the user filled wrongly stops the operation with a message in English that names the
// field.
TEST_F(EnglishBench, FieldErrorsReadInEnglish)
{
    Open();
    const struct {
        const char *page;
        const char *field;
        const char *text;
        const char *button;
    } cases[] = {
        {"TfmReceipt", "edtPrice", "12a4", "btnSale"},                // an amount
        {"TfmReceipt", "edtPrice", "10995116278", "btnSale"},         // an amount beyond the limit
        {"TfmFN", "edtDocumentNumber", "1.5", "btnFindDocument"},       // a whole number
        {"TfmFN", "edtDocumentNumber", "4294967296", "btnFindDocument"}, // out of its range
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        QLineEdit *field = OnItsPage<QLineEdit>(QString::fromLatin1(c.field), c.page);
        ASSERT_NE(field, nullptr);
        const QString valid = field->text();
        field->setText(QString::fromUtf8(c.text));
        QPushButton *button = OnItsPage<QPushButton>(QString::fromLatin1(c.button), c.page);
        ASSERT_NE(button, nullptr);
        boxes.Boxes.clear();
        button->click();
        QApplication::processEvents();
        field->setText(valid);
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_FALSE(HasCyrillic(boxes.Boxes[0].Title + boxes.Boxes[0].Text))
            << boxes.Boxes[0].Title.toStdString() << ": " << boxes.Boxes[0].Text.toStdString();
    }
}

// The dialogs the bench opens show their own texts in English too.
TEST_F(EnglishBench, DialogsShowTheirOwnTextsInEnglish)
{
    TfmMain &w = Open();
    TfmAbout about(&w);
    TfmSelectFNDocumentRange range(10, &w);
    TfmCompName computers(GetRes("Укажите имя компьютера"), {QStringLiteral("localhost")}, &w);
    zelmar::PropertiesDialog properties(*Driver(), &w);
    // Made here rather than taken from the program's own, which another test may have made in
    // Russian.
    TfmExPayments2 payments2(&w);
    TfmExPayments payments(&w);
    TfmReasonCodes reasons(&w);
    const std::vector<std::pair<QWidget *, QString>> dialogs = {
        {&payments2, QStringLiteral("TfmExPayments2")}, {&payments, QStringLiteral("TfmExPayments")},
        {&reasons, QStringLiteral("TfmReasonCodes")},    {&about, QStringLiteral("TfmAbout")},
        {&range, QStringLiteral("TfmSelectFNDocumentRange")},       {&computers, QStringLiteral("TfmCompName")},
        {&properties, QStringLiteral("PropertiesDialog")},
    };
    QStringList russian;
    for (const auto &[dialog, name] : dialogs) {
        EXPECT_FALSE(dialog->windowTitle().isEmpty()) << name.toStdString();
        if (HasCyrillic(dialog->windowTitle()))
            russian << name + QStringLiteral(" title: \"") + dialog->windowTitle() + QLatin1Char('"');
        russian << Russian(OwnTexts(dialog, name));
    }
    EXPECT_TRUE(russian.isEmpty()) << russian.join(u'\n').toStdString();
}

// A page never shows two different Russian texts as one English text, wherever in the sources
// the two come from (the page's unit, a shared report unit, the driver's catalogue): a tab, a
// box and a button that say different things in Russian say different things in English.
TEST_F(EnglishBench, NoPageShowsTwoRussianTextsAsOneEnglish)
{
    UseLanguage(QStringLiteral("RU"));
    Open();
    const std::map<QString, std::vector<TSeen>> russianPages = TextsOfEveryPage();
    window.reset();
    UseLanguage(QStringLiteral("EN"));
    Open();
    const std::map<QString, std::vector<TSeen>> englishPages = TextsOfEveryPage();
    ASSERT_EQ(russianPages.size(), englishPages.size());
    QStringList clashes;
    int pairs = 0;
    for (const auto &[page, russianTexts] : russianPages) {
        QHash<QString, QString> russianAt;
        for (const TSeen &s : russianTexts)
            russianAt.insert(s.where, s.text);
        std::map<QString, std::set<QString>> russianOf; // English -> the Russian texts shown as it
        for (const TSeen &s : englishPages.at(page)) {
            const QString russian = russianAt.value(s.where);
            if (!HasCyrillic(russian))
                continue;
            russianOf[s.text].insert(russian);
            ++pairs;
        }
        for (const auto &[english, russian] : russianOf)
            if (russian.size() > 1)
                clashes << page + QStringLiteral(": \"") + english + QStringLiteral("\" for \"")
                               + QStringList(russian.begin(), russian.end()).join(QStringLiteral("\", \"")) + QLatin1Char('"');
    }
    EXPECT_GT(pairs, 300);
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(u'\n').toStdString();
}

namespace {

// The receipt operations page needs no sideways scrolling at the window's first size, in
// English as in Russian.
TEST_F(EnglishBench, TheReceiptOperationsPageFitsTheWindowsWidth)
{
    for (const QString &language : {QStringLiteral("EN"), QStringLiteral("RU")}) {
        UseLanguage(language);
        Open();
        TPage *page = Show(2, 0);
        ASSERT_EQ(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("TfmFNOperation"));
        auto *sheet = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_LE(page->minimumSizeHint().width(), sheet->viewport()->width()) << language.toStdString();
        window.reset();
    }
}

} // namespace
