// Saving and restoring a form's controls by the path of their names.
#include "common/RegistryStore.h"
#include "common/ui/untUtilControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every test writes under this key. SetUp and TearDown delete the key, so each test starts from an
// empty key and leaves nothing behind.
const QString kKey = QStringLiteral("\\SOFTWARE\\Oskari\\Tests\\ControlParams");
// This prefix is passed to both SaveControlParams and LoadControlParams. It is the first segment
// of every value name, as in "fmTest.seCount".
const QString kPrefix = QStringLiteral("fmTest");

// Creates a T owned by parent and gives it the object name that its saved value name is built
// from. It adds the widget to the parent's layout when one is set, which is why each container
// here gets its layout before its children. It returns the raw pointer, and the Qt parent owns the
// widget.
template <class T> T *Named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A form with one control of every kind, some inside a group box and on an unnamed tab sheet.
struct TTestForm {
    // Owns the whole tree. The controls below are deleted with it through Qt parenting, so their
    // raw pointers stay valid only while this struct lives.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QSpinBox *seCount;
    QSpinBox *udPosition;
    QLineEdit *edtText;
    QLineEdit *edtReadOnly;
    // Tagged kTagNoSave below. It checks that a single opted-out control is skipped.
    QLineEdit *edtOptedOut;
    QPlainTextEdit *memPlain;
    QTextEdit *memRich;
    QComboBox *cbList;
    QCheckBox *chkFlag;
    QRadioButton *rbFirst;
    QRadioButton *rbSecond;
    QDateTimeEdit *dtpWhen;
    QDateEdit *dtpDay;
    // Tagged kTagNoSave, so edtInsideOptedOut is skipped too. This shows the opt-out reaches a
    // container's children.
    QGroupBox *gbOptedOut;
    QLineEdit *edtInsideOptedOut;
    QLineEdit *edtOnSheet;

    TTestForm()
    {
        form->setObjectName(QStringLiteral("fmTest"));
        new QVBoxLayout(form.get());
        seCount = Named<QSpinBox>(form.get(), "seCount");
        // The range must reach below zero for the round trip of -17. The default 0 to 99 range
        // would clamp it to 0.
        seCount->setRange(-1000, 100000);
        auto *gbMain = Named<QGroupBox>(form.get(), "gbMain");
        new QVBoxLayout(gbMain);
        udPosition = Named<QSpinBox>(gbMain, "udPosition");
        // The default 0 to 99 range would clamp the saved 321 to 99.
        udPosition->setRange(0, 500);
        edtText = Named<QLineEdit>(gbMain, "edtText");
        edtReadOnly = Named<QLineEdit>(gbMain, "edtReadOnly");
        // A read-only control is neither saved nor overwritten on load, as the opt-out test
        // checks.
        edtReadOnly->setReadOnly(true);
        edtOptedOut = Named<QLineEdit>(gbMain, "edtOptedOut");
        SetTag(edtOptedOut, kTagNoSave);
        memPlain = Named<QPlainTextEdit>(gbMain, "memPlain");
        memRich = Named<QTextEdit>(gbMain, "memRich");
        cbList = Named<QComboBox>(form.get(), "cbList");
        // Five items, so valid indices are 0 to 4. The drop-down test relies on this count for its
        // stored 5 and 7.
        cbList->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("e")});
        chkFlag = Named<QCheckBox>(form.get(), "chkFlag");
        rbFirst = Named<QRadioButton>(form.get(), "rbFirst");
        rbSecond = Named<QRadioButton>(form.get(), "rbSecond");
        // rbFirst starts checked. A restored form therefore shows rbSecond only if the load checks
        // it, and the two buttons share a parent, so checking rbSecond clears rbFirst.
        rbFirst->setChecked(true);
        dtpWhen = Named<QDateTimeEdit>(form.get(), "dtpWhen");
        dtpDay = Named<QDateEdit>(form.get(), "dtpDay");
        gbOptedOut = Named<QGroupBox>(form.get(), "gbOptedOut");
        new QVBoxLayout(gbOptedOut);
        SetTag(gbOptedOut, kTagNoSave);
        edtInsideOptedOut = Named<QLineEdit>(gbOptedOut, "edtInsideOptedOut");
        // The tab widget is named, but its sheet is not. The saved name of edtOnSheet therefore
        // has an empty segment, "fmTest.PageControl..edtOnSheet", while Qt's inner stack adds no
        // segment at all.
        auto *tabs = Named<QTabWidget>(form.get(), "PageControl");
        auto *sheet = new QWidget;  // like a run-time tab sheet: no name
        new QVBoxLayout(sheet);
        edtOnSheet = Named<QLineEdit>(sheet, "edtOnSheet");
        tabs->addTab(sheet, QStringLiteral("Sheet"));
    }
};

class ControlParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Deleting first removes anything an earlier failed run left, so ValueNames lists only
        // what the current test wrote. The ASSERT stops the test if the key can't be opened.
        store.DeleteKey(kKey);
        ASSERT_TRUE(store.OpenKey(kKey, true));
    }
    void TearDown() override { store.DeleteKey(kKey); }
    // The one store that both SaveControlParams and LoadControlParams use within a test.
    TRegistryStore store;
};

TEST_F(ControlParamsTest, EveryControlKindRoundTrips)
{
    // The moment has a 250 ms part, so the round trip must keep fractions of a second and not only
    // whole seconds.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 250));
    // Values are set on this form and saved. The second form is built with defaults, so it can
    // show these values only if LoadControlParams read them back.
    TTestForm saved;
    saved.seCount->setValue(-17);
    saved.udPosition->setValue(321);
    saved.edtText->setText(QStringLiteral("Кассир Иванов"));
    saved.memPlain->setPlainText(QStringLiteral("line 1\nline 2"));
    saved.memRich->setPlainText(QStringLiteral("строка\nвторая"));
    saved.cbList->setCurrentIndex(3);
    saved.chkFlag->setChecked(true);
    saved.rbSecond->setChecked(true);
    saved.dtpWhen->setDateTime(when);
    // This date is one day before the epoch of DateTimeToDelphiDate. The stored day count is
    // therefore negative, -1.0.
    saved.dtpDay->setDate(QDate(1899, 12, 29));
    saved.edtOnSheet->setText(QStringLiteral("on sheet"));
    SaveControlParams(kPrefix, saved.form.get(), store);

    TTestForm restored;
    LoadControlParams(kPrefix, restored.form.get(), store);
    EXPECT_EQ(restored.seCount->value(), -17);
    EXPECT_EQ(restored.udPosition->value(), 321);
    EXPECT_EQ(restored.edtText->text(), QStringLiteral("Кассир Иванов"));
    EXPECT_EQ(restored.memPlain->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(restored.memRich->toPlainText(), QStringLiteral("строка\nвторая"));
    EXPECT_EQ(restored.cbList->currentIndex(), 3);
    EXPECT_TRUE(restored.chkFlag->isChecked());
    EXPECT_TRUE(restored.rbSecond->isChecked());
    // Loading rbSecond must also uncheck rbFirst, which the constructor checked.
    EXPECT_FALSE(restored.rbFirst->isChecked());
    EXPECT_EQ(restored.dtpWhen->dateTime(), when);
    EXPECT_EQ(restored.dtpDay->date(), QDate(1899, 12, 29));
    EXPECT_EQ(restored.edtOnSheet->text(), QStringLiteral("on sheet"));
}

TEST_F(ControlParamsTest, ValuesAreNamedByThePathOfComponentNames)
{
    TTestForm form;
    // Noon two days after the epoch gives 2 + 0.5 = 2.5, the number checked at the end.
    form.dtpWhen->setDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    SaveControlParams(kPrefix, form.form.get(), store);
    const QStringList names = store.ValueNames();
    for (const char *expected : {"fmTest.seCount", "fmTest.gbMain.udPosition", "fmTest.gbMain.edtText",
                                 "fmTest.gbMain.memPlain", "fmTest.cbList", "fmTest.chkFlag", "fmTest.rbSecond",
                                 "fmTest.dtpWhen", "fmTest.PageControl..edtOnSheet"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    // Qt's own inner widgets (the spin box's edit, the tab widget's stack) are not controls.
    for (const QString &name : names)
        EXPECT_FALSE(name.contains(QLatin1String("qt_"))) << name.toStdString();
    // A group box only adds its name to the path of its children; nothing is stored under its own
    // name.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("fmTest.gbMain")), std::nullopt) << "a group box has no value";
    EXPECT_EQ(store.ReadDateTime(QStringLiteral("fmTest.dtpWhen")), 2.5) << "days since 1899-12-30";
}

TEST_F(ControlParamsTest, OptedOutAndReadOnlyControlsAreNeitherSavedNorRestored)
{
    TTestForm saved;
    // The read-only edit gets the same text in both forms. This shows the load leaves it
    // unchanged, rather than only that it stays empty.
    saved.edtReadOnly->setText(QStringLiteral("shown value"));
    saved.edtOptedOut->setText(QStringLiteral("secret"));
    saved.edtInsideOptedOut->setText(QStringLiteral("inner secret"));
    SaveControlParams(kPrefix, saved.form.get(), store);
    for (const QString &name : store.ValueNames()) {
        EXPECT_FALSE(name.contains(QLatin1String("edtReadOnly"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1String("OptedOut"))) << name.toStdString();
    }

    // Values planted under their names are not restored either.
    store.WriteString(QStringLiteral("fmTest.gbMain.edtReadOnly"), QStringLiteral("planted"));
    store.WriteString(QStringLiteral("fmTest.gbMain.edtOptedOut"), QStringLiteral("planted"));
    store.WriteString(QStringLiteral("fmTest.gbOptedOut.edtInsideOptedOut"), QStringLiteral("planted"));
    TTestForm restored;
    // A shown value is set before loading. The planted "planted" must not replace it.
    restored.edtReadOnly->setText(QStringLiteral("shown value"));
    LoadControlParams(kPrefix, restored.form.get(), store);
    EXPECT_EQ(restored.edtReadOnly->text(), QStringLiteral("shown value"));
    // A new form starts empty, so empty text proves the planted value was ignored.
    EXPECT_EQ(restored.edtOptedOut->text(), QString());
    EXPECT_EQ(restored.edtInsideOptedOut->text(), QString());
}

TEST_F(ControlParamsTest, TextsAreCutTo4096Characters)
{
    TTestForm saved;
    saved.edtText->setMaxLength(10000);
    // 5000 characters are stored as their first 4096.
    saved.edtText->setText(QString(5000, u'x'));
    // 4095 + 2 = 4097 characters. The cut keeps 4095 'y' and one 'z', which shows the limit is
    // exactly 4096 and not 4095.
    saved.memPlain->setPlainText(QString(4095, u'y') + QStringLiteral("zz"));
    SaveControlParams(kPrefix, saved.form.get(), store);
    EXPECT_EQ(store.ReadString(QStringLiteral("fmTest.gbMain.edtText"))->size(), 4096);
    EXPECT_EQ(*store.ReadString(QStringLiteral("fmTest.gbMain.memPlain")), QString(4095, u'y') + u'z');
}

TEST_F(ControlParamsTest, DropDownIndexOutsideTheListSelectsTheFirstItem)
{
    const struct {
        int stored;
        int shown;
    } cases[] = {{7, 0}, {5, 0}, {-1, 0}, {4, 4}, {2, 2}};
    for (const auto &c : cases) {
        store.WriteInteger(QStringLiteral("fmTest.cbList"), c.stored);
        TTestForm form;
        // Index 3 is set before loading, so a shown 0 can only come from the fallback.
        form.cbList->setCurrentIndex(3);
        LoadControlParams(kPrefix, form.form.get(), store);
        EXPECT_EQ(form.cbList->currentIndex(), c.shown) << "stored " << c.stored;
    }
}

TEST_F(ControlParamsTest, MissingOrDamagedValuesLeaveControlsAsTheyAre)
{
    // The spin box finds text where it reads an integer, and the date-time edit finds two bytes
    // where it reads a date. edtText, cbList and chkFlag have no stored value at all, which covers
    // the missing case.
    store.WriteString(QStringLiteral("fmTest.seCount"), QStringLiteral("not a number"));
    store.WriteBinaryData(QStringLiteral("fmTest.dtpWhen"), QByteArray("\x01\x02", 2));
    TTestForm form;
    // The default is captured before loading, so the check doesn't depend on when the form was
    // built.
    const QDateTime when = form.dtpWhen->dateTime();
    form.seCount->setValue(12);
    form.edtText->setText(QStringLiteral("keep"));
    form.cbList->setCurrentIndex(2);
    form.chkFlag->setChecked(true);
    LoadControlParams(kPrefix, form.form.get(), store);
    EXPECT_EQ(form.seCount->value(), 12);
    EXPECT_EQ(form.edtText->text(), QStringLiteral("keep"));
    EXPECT_EQ(form.cbList->currentIndex(), 2);
    EXPECT_TRUE(form.chkFlag->isChecked());
    EXPECT_EQ(form.dtpWhen->dateTime(), when);
}

TEST(DelphiDate, ConvertsBothWaysAroundTheEpoch)
{
    // Before the epoch the whole part counts days back while the fraction counts time forward. For
    // example, -1.25 is 06:00 on the day before the epoch: -1 day plus 0.25 day, which is 6 h.
    const struct {
        QDateTime moment;
        double days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 28), QTime(0, 0)), -2.0},
        {QDateTime(QDate(2000, 1, 1), QTime(18, 0)), 36526.75},
    };
    for (const auto &c : cases) {
        // Each case is checked both ways: the moment gives its day count, and the day count gives
        // back the same moment.
        EXPECT_DOUBLE_EQ(DateTimeToDelphiDate(c.moment), c.days) << c.moment.toString().toStdString();
        EXPECT_EQ(DelphiDateToDateTime(c.days), c.moment) << c.days;
    }
    // Rounding up to midnight moves to the next day, also before the epoch.
    EXPECT_EQ(DelphiDateToDateTime(-1.9999999999), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // 10.9999999999 falls less than a millisecond short of day 11, so it comes out as midnight
    // starting the eleventh day after the epoch.
    EXPECT_EQ(DelphiDateToDateTime(10.9999999999), QDateTime(QDate(1900, 1, 10), QTime(0, 0)));
}

} // namespace
