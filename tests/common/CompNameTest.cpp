// CompName: BrowseComputer's dialog lists known host names, takes free entry, and
// returns the name on OK or False / empty on cancel.
#include "common/ui/CompName.h"

#include "Watchdog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHostInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once it is shown (polls the event loop; the watchdog bounds it).
void whenDialogShown(std::function<void(TfmCompName *)> act, int triesLeft = 2000)
{
    // The first try runs at once and later ones come every 10 ms, up to 2000 retries. The timer is
    // queued before the test calls the modal BrowseComputer, so it fires inside the dialog's own
    // event loop. The lambda is mutable so that act can be moved on into the next try.
    QTimer::singleShot(triesLeft == 2000 ? 0 : 10, [act = std::move(act), triesLeft]() mutable {
        // qobject_cast gives null while no modal widget is active or another kind is, which leads
        // to a retry.
        if (auto *dialog = qobject_cast<TfmCompName *>(QApplication::activeModalWidget()))
            act(dialog);
        else if (triesLeft > 0)
            whenDialogShown(std::move(act), triesLeft - 1);
    });
}

// Names are taken after the address on each line, in file order with case kept. Comment lines,
// blank lines and text after '#' are skipped. localhost appears twice in the file but once in the
// result, while printsrv and PrintSrv.local both stay. A missing file gives an empty list.
TEST(CompName, HostsFileNames)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("hosts"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("127.0.0.1\tlocalhost\n# comment line\n192.168.1.5  printsrv  PrintSrv.local   # office\n"
            "\n::1 localhost ip6-localhost\n10.0.0.7 cash-01\n");
    f.close();
    EXPECT_EQ(HostNamesFromHostsFile(name),
              (QStringList{QStringLiteral("localhost"), QStringLiteral("printsrv"), QStringLiteral("PrintSrv.local"),
                           QStringLiteral("ip6-localhost"), QStringLiteral("cash-01")}));
    EXPECT_TRUE(HostNamesFromHostsFile(dir.filePath(QStringLiteral("missing"))).isEmpty());
    const QStringList known = KnownComputerNames();
    ASSERT_FALSE(known.isEmpty());
    EXPECT_EQ(known.first(), QHostInfo::localHostName());
}

TEST(CompName, PickFromTheList)
{
    Watchdog guard("CompName.Pick");
    whenDialogShown([](TfmCompName *dialog) {
        EXPECT_GE(dialog->List()->count(), 1);
        QListWidget *list = dialog->List();
        // A click at the first item's centre selects it, and the edit must then show that item's
        // text.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(dialog->Edit()->text(), list->item(0)->text());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")), Qt::LeftButton);
    });
    QString name;
    EXPECT_TRUE(BrowseComputer(QStringLiteral("Выбор сервера печати"), name));
    // The first item is the local host name, matching what HostsFileNames checks for
    // KnownComputerNames.
    EXPECT_EQ(name, QHostInfo::localHostName());
}

TEST(CompName, FreeEntry)
{
    Watchdog guard("CompName.FreeEntry");
    whenDialogShown([](TfmCompName *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Сервер"));
        EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("old-name")); // the initial value
        dialog->Edit()->clear();
        // With an empty edit, OK is disabled, so an empty name cannot be accepted.
        EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->isEnabled());
        // The name is typed with blanks around it, and the result below is expected trimmed;
        // Return accepts the dialog.
        QTest::keyClicks(dialog->Edit(), QStringLiteral("  far-away.example  "));
        QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    });
    QString name = QStringLiteral("old-name");
    EXPECT_TRUE(BrowseComputer(QStringLiteral("Сервер"), name));
    EXPECT_EQ(name, QStringLiteral("far-away.example"));
}

TEST(CompName, Cancel)
{
    Watchdog guard("CompName.Cancel");
    whenDialogShown([](TfmCompName *dialog) {
        QTest::keyClicks(dialog->Edit(), QStringLiteral("x"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    QString name = QStringLiteral("kept");
    EXPECT_FALSE(BrowseComputer(QStringLiteral("Сервер"), name));
    // On cancel BrowseComputer returns false and leaves the name it was given unchanged.
    EXPECT_EQ(name, QStringLiteral("kept"));

    whenDialogShown([](TfmCompName *dialog) { dialog->reject(); });
    // The overload without a name argument returns the chosen name, which is empty when the dialog
    // is rejected.
    EXPECT_TRUE(BrowseComputer(QStringLiteral("Сервер")).isEmpty());
}

} // namespace
