// The driver's dialogs hold the object's lock only for their own steps: while one waits for the
// user, another thread's calls on the same object go through.
#include "driver/settings/DriverSettings.h"
#include "tests/support/VirtualRegister.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

class ModalDialogLock : public VirtualRegisterTest, public ::testing::WithParamInterface<const char *> {
protected:
    void TearDown() override
    {
        // The settings dialog is closed with Cancel: nothing is saved, but be sure.
        auto settings = zelmar::openDriverSettings();
        settings->remove(QStringLiteral("Connection"));
        settings->sync();
    }
};

INSTANTIATE_TEST_SUITE_P(Dialogs, ModalDialogLock, ::testing::Values("ShowProperties", "ShowTablesDlg"),
                         [](const auto &info) { return std::string(info.param); });

QDialog *visibleDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

TEST_P(ModalDialogLock, AnotherThreadCallsWhileTheDialogWaitsForTheUser)
{
    std::future<int> call;
    bool dialogSeen = false;
    bool calledMeanwhile = false;
    std::function<void()> whileOpen = [&] {
        QDialog *dialog = visibleDialog();
        if (!dialog) {
            QTimer::singleShot(20, whileOpen);
            return;
        }
        dialogSeen = true;
        // The worker shares this test's driver object: it sets the password and calls.
        call = std::async(std::launch::async, [&] {
            driver->SetPassword(30);
            return driver->GetShortECRStatus();
        });
        calledMeanwhile = call.wait_for(5s) == std::future_status::ready;
        dialog->reject();
    };
    QTimer::singleShot(0, whileOpen);
    EXPECT_EQ(driver->callMethod(QString::fromLatin1(GetParam())), 0);
    ASSERT_TRUE(dialogSeen);
    EXPECT_TRUE(calledMeanwhile) << "the call waited for the dialog to close";
    EXPECT_EQ(call.get(), 0);
}
