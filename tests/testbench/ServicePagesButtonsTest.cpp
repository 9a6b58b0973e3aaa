// Every button of every page of the bench's catalogue, pressed against the virtual register:
// none of them meets a method the register or the driver does not carry out. Pages join the
// check by joining the catalogue; only the buttons that cannot be pressed blindly stay out, each
// with its reason.
#include "testbench/shell/untPages.h"
#include "testbench/shell/untPageCatalogue.h"
#include "driver/core/ResultCodes.h"
#include "tests/testbench/PageOnRegister.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Answers that mean "this register or driver does not know the command".
bool NotCarriedOut(int Code)
{
    return Code == zelmar::kRegCommandNotSupported || Code == zelmar::kRegFormatError ||
           Code == zelmar::kNotSupportedByDriver;
}

// Buttons that cannot be pressed blindly: page class, the buttons' object names (blank-separated;
// "*" for every button of the page), why.
const struct {
    const char *page;
    const char *buttons;
    const char *reason;
} kNotPressed[] = {
    {"TfmConnectionTest", "btnStart", "exchanges with the register until stopped"},
    {"TfmTest", "btnStart", "runs its test until stopped"},
    {"TfmPrintTest", "btnStart", "prints until stopped"},
    {"TfmFindDevice", "btnFindDevice", "probes the machine's own serial ports for a register"},
    {"TfmCashControl", "btnOpenPort", "listens on a port for a peer outside the register"},
    {"TfmPrintServer", "btnServerConnect btnServerDisconnect btnLockPort btnUnlockPort btnAdminUnlockPort btnAdminUnlockPorts",
     "talks to a remote port server, not to the register"},
    {"TfmPayMan", "*", "talks to a payment server, not to the register"},
};

bool Pressed(const QWidget *page, const QPushButton *button)
{
    const char *pageClass = page->metaObject()->className();
    const QString name = button->objectName();
    return std::none_of(std::begin(kNotPressed), std::end(kNotPressed), [&](const auto &e) {
        const QStringList buttons = QString::fromLatin1(e.buttons).split(QLatin1Char(' '));
        return qstrcmp(e.page, pageClass) == 0 && (buttons.contains(QStringLiteral("*")) || buttons.contains(name));
    });
}

class ServicePagesButtons : public PageOnRegister {
protected:
    void SetUp() override
    {
        PageOnRegister::SetUp();
        ClearBenchSettings();
        Register();
        ASSERT_TRUE(files.isValid());
        SaveFileName = files.filePath(QStringLiteral("saved"));
        // A dialog a button opens is closed as soon as it shows.
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start();
    }

    // Presses every enabled button of the page in its order and returns what met a command the
    // register or the driver does not carry out ("button: method (code)"); *Commands counts the
    // commands the register handled.
    QStringList PressEveryButton(QWidget *page, int *Commands)
    {
        QStringList refused;
        *Commands = 0;
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (!button->isEnabled() || !button->isVisibleTo(page) || !Pressed(page, button))
                continue;
            engine->clearCallLog();
            button->click();
            for (int i = 0; i < 50 && !page->findChildren<QPushButton *>().constFirst()->isEnabled(); ++i)
                QTest::qWait(20);
            const QList<emu::CallRecord> log = engine->callLog();
            *Commands += int(log.size());
            for (const emu::CallRecord &r : log)
                if (NotCarriedOut(r.result))
                    refused << button->text() + QStringLiteral(": ") + r.method + QStringLiteral(" (%1)").arg(r.result);
            if (NotCarriedOut(Driver()->ResultCode()))
                refused << button->text() + QStringLiteral(": driver (%1)").arg(Driver()->ResultCode());
        }
        return refused;
    }

    QTemporaryDir files;
    QTimer closer;
};

TEST_F(ServicePagesButtons, NoButtonOfAnyPageMeetsACommandTheRegisterDoesNotCarryOut)
{
    int pages = 0;
    for (const TPageGroup &group : PageCatalogue()) {
        for (TPageFactory make : group.Pages) {
            std::unique_ptr<QWidget> page(make(nullptr));
            const std::string where = group.DisplayName().toStdString() + " / " + page->metaObject()->className();
            page->show();
            int commands = 0;
            const QStringList refused = PressEveryButton(page.get(), &commands);
            EXPECT_TRUE(refused.isEmpty()) << where << ": " << refused.join(QStringLiteral("; ")).toStdString();
            ++pages;
        }
    }
    EXPECT_GT(pages, 40) << "the catalogue was walked";
}

} // namespace
