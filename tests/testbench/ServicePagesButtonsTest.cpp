// Every button of the fiscal storage service pages, the non-resettable totals and minimisation
// pages, the format 1.0 receipt pages and the reports page, pressed against the virtual
// register: none of them meets a method the register or the driver does not carry out.
#include "testbench/pages/fiscal_storage/fmuFN.h"
#include "testbench/pages/fiscal_storage/fmuFNArchive.h"
#include "testbench/pages/fiscal_storage/fmuFNData.h"
#include "testbench/pages/fiscal_storage/fmuFNFiscalization.h"
#include "testbench/pages/fiscal_storage/fmuFNOFD.h"
#include "testbench/pages/fiscal_storage/fmuMinimizeEF.h"
#include "testbench/pages/fiscal_storage/fmuNonClearableSumm.h"
#include "testbench/pages/fiscal_storage/fmuRNM.h"
#include "testbench/pages/receipts/fmuReceipt.h"
#include "testbench/pages/receipts/fmuTestMultiReceipt.h"
#include "testbench/pages/receipts/fmuTestReceipt.h"
#include "testbench/pages/reports/fmuReports.h"
#include "driver/core/ResultCodes.h"
#include "tests/testbench/PageOnRegister.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Answers that mean "this register or driver does not know the command".
bool NotCarriedOut(int Code)
{
    return Code == zelmar::kRegCommandNotSupported || Code == zelmar::kRegFormatError ||
           Code == zelmar::kNotSupportedByDriver;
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
            if (!button->isEnabled() || !button->isVisibleTo(page))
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

template <class TPageClass>
std::function<std::unique_ptr<QWidget>()> Make()
{
    return [] { return std::unique_ptr<QWidget>(new TPageClass()); };
}

TEST_F(ServicePagesButtons, NoButtonMeetsACommandTheRegisterDoesNotCarryOut)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    } pages[] = {
        {"Состояние ФН", Make<TfmFN>()},
        {"Фискализация ФН", Make<TfmFNFiscalization>()},
        {"Данные", Make<TfmFNData>()},
        {"ОФД", Make<TfmFNOFD>()},
        {"Архив ФН", Make<TfmFNArchive>()},
        {"РНМ", Make<TfmRNM>()},
        {"Необнуляемые суммы", Make<TfmNonClearableSumm>()},
        {"Минимизация ЭФ", Make<TfmMinimizeEF>()},
        {"Регистрация (устаревш.)", Make<TfmReceipt>()},
        {"Тестовый чек", Make<TfmTestReceipt>()},
        {"Тестовые чеки", Make<TfmTestMultiReceipt>()},
        {"Отчеты", Make<TfmReports>()},
    };
    for (const auto &p : pages) {
        std::unique_ptr<QWidget> page = p.make();
        page->show();
        int commands = 0;
        const QStringList refused = PressEveryButton(page.get(), &commands);
        EXPECT_GT(commands, 0) << p.name;
        EXPECT_TRUE(refused.isEmpty()) << p.name << ": " << refused.join(QStringLiteral("; ")).toStdString();
    }
}

} // namespace
