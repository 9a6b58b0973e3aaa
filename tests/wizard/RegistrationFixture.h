#pragma once
// The wizard's window on a virtual register of the test's own, with its questions and file
// dialogs answered by the test, and steps to walk the registration pages.

#include "WizardFixture.h"

#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "wizard/frame/PageClasses.h"
#include "wizard/frame/ParamPage.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/frame/fmuSelectWorkType.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

struct TQuestion {
    QString Title;
    QString Text;
};

class RegistrationWizard : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        FOldOkCancel = wizard::SetOkCancelHook([this](const QString &Title, const QString &Text) {
            Questions.push_back({Title, Text});
            return AnswerOk;
        });
        FOldFiles = wizard::SetFileDialogHook([this](const wizard::TFileDialogRequest &Request) {
            FileRequests.push_back(Request);
            return ChosenFile;
        });
        FOldModal = wizard::SetModalDialogHook([this](QDialog *Dialog) { return ModalAnswer ? ModalAnswer(Dialog) : 0; });
    }
    void TearDown() override
    {
        Window.reset();
        wizard::SetOkCancelHook(FOldOkCancel);
        wizard::SetFileDialogHook(FOldFiles);
        wizard::SetModalDialogHook(FOldModal);
        WizardTest::TearDown();
    }

    void Open(bool X5 = false)
    {
        wizard::TWizardOptions options;
        options.ProgramDir = FProgramDir.path();
        QFile ini(FProgramDir.filePath(QStringLiteral("X5.ini")));
        if (X5)
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        else
            ini.remove();
        options.DriverFactory = DriverFactory();
        Window = std::make_unique<wizard::TfmMain>(options);
        if (auto *search = Page<wizard::TfmSearchDevice>(wizard::PageClass::SearchDevice))
            search->SetPortSource([] { return QList<wizard::TSystemPortInfo>(); });
        if (auto *tcp = Page<wizard::TfmTCPParams>(wizard::PageClass::TCPParams))
            tcp->SetAnnouncementPort(0);
        Window->show();
    }

    template <class TPage> TPage *Page(const char *ClassName) const
    {
        return qobject_cast<TPage *>(Window->FindPageByClass(QString::fromLatin1(ClassName)));
    }
    wizard::TParamPage *Current() const { return Window->Pages().Items(Window->PageIndex()); }
    QString CurrentClass() const { return Current() ? Current()->ClassName() : QString(); }

    // "Далее >" (only while it is enabled, as a click would).
    void ClickNext() { QTest::mouseClick(Window->btnNext, Qt::LeftButton); }
    void ClickHome() { QTest::mouseClick(Window->btnHome, Qt::LeftButton); }
    // "Далее >" and the page it must lead to.
    void NextTo(const char *ClassName)
    {
        ClickNext();
        ASSERT_EQ(CurrentClass().toStdString(), std::string(ClassName)) << "message: " << LastMessageText().toStdString();
        Snapshot();
    }

    // The window as an image, when TARVEL_PAGE_SNAPSHOTS names a folder (for a person to look
    // at): <test>-<step>-<page class>.png.
    void Snapshot()
    {
        const QString dir = qEnvironmentVariable("TARVEL_PAGE_SNAPSHOTS");
        if (dir.isEmpty() || !Window)
            return;
        QDir().mkpath(dir);
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString name = QStringLiteral("%1.%2-%3-%4.png")
                                 .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))
                                 .arg(++FSnapshots, 2, 10, QLatin1Char('0'))
                                 .arg(CurrentClass());
        QCoreApplication::processEvents();
        Window->grab().save(QDir(dir).filePath(name));
    }

    // From the start to the work types over the serial search (which finds nothing), then the
    // work type chosen.
    void StartWork(wizard::TWorkType Type)
    {
        using namespace wizard::PageClass;
        ClickNext();
        Page<wizard::TfmSelectPortType>(SelectPortType)->lbPortType->setCurrentRow(0);
        NextTo(SearchDevice);
        Window->EnableNext(true);
        NextTo(SelectWorkType);
        auto *types = Page<wizard::TfmSelectWorkType>(SelectWorkType)->lbWorkType;
        for (int i = 0; i < types->count(); ++i)
            if (types->item(i)->data(Qt::UserRole).toInt() == int(Type))
                types->setCurrentRow(i);
    }

    // The register's state, read in a transaction of the test's own.
    template <class F> auto InStore(F &&Read)
    {
        decltype(Read(std::declval<emu::Store &>())) result{};
        EXPECT_TRUE(Engine->transact([&](emu::Store &s) { result = Read(s); }));
        return result;
    }
    QString Cell(int Table, int Row, int Field)
    {
        return InStore([&](emu::Store &s) { return emu::readCell(s, Engine->profile(), Table, Row, Field).toString(); });
    }
    void MakeRegistered()
    {
        ASSERT_EQ(InStore([&](emu::Store &s) { return emu::fn::makeRegistered(s, Engine->profile()); }), 0);
    }
    // The OFD has taken every document so far.
    void ConfirmAllByOfd()
    {
        ASSERT_TRUE(Engine->transact([&](emu::Store &s) { emu::fn::confirmByOfd(s, emu::fn::lastDocumentNumber(s)); }));
    }
    // The device commands the register handled since the mark, by name.
    QStringList CallsSince(int Mark) const { return CalledMethods().mid(Mark); }
    int CallMark() const { return int(CalledMethods().size()); }

    QTemporaryDir FProgramDir;
    QTemporaryDir Files;
    std::unique_ptr<wizard::TfmMain> Window;
    std::vector<TQuestion> Questions;
    bool AnswerOk = true;
    std::vector<wizard::TFileDialogRequest> FileRequests;
    QString ChosenFile;
    std::function<int(QDialog *)> ModalAnswer;

private:
    int FSnapshots = 0;
    wizard::TOkCancelHook FOldOkCancel;
    wizard::TFileDialogHook FOldFiles;
    wizard::TModalDialogHook FOldModal;
};
