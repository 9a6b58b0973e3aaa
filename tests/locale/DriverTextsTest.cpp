// The driver's own texts (result codes, modes, the common units' yes/no and "not set" texts)
// follow the language setting through the driver's catalogue, in a program that sets the
// language and in one that leaves it to the driver; fixed texts stay as written.
#include "common/LangUtils.h"
#include "common/PrinterTypes.h"
#include "common/untTypes.h"
#include "common/untUtil.h"
#include "driver/core/ResultCodes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/VirtualRegister.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

struct DriverTexts {
    QString ok;
    QString wrongMode;
    QString yes;
    QString notSet;
    QString mode;
    QString advancedMode;
    QString callResult;
    QString fixedError;
};

// The texts as a driver on a fresh virtual register gives them now (the register starts with
// its shift closed and paper present).
DriverTexts Collect(TZelmar &driver)
{
    DriverTexts t;
    t.ok = zelmar::resultCodeText(0);
    t.wrongMode = zelmar::resultCodeText(0x73);
    t.yes = BoolToYesNo(true);
    t.notSet = GetINN(QString());
    driver.SetPassword(30);
    EXPECT_EQ(driver.GetShortECRStatus(), 0) << driver.ResultCodeDescription().toStdString();
    t.mode = driver.ECRModeDescription();
    t.advancedMode = driver.ECRAdvancedModeDescription();
    t.callResult = driver.ResultCodeDescription();
    t.fixedError = GetFNErrorDescription(2);
    return t;
}

void ExpectEnglish(const DriverTexts &t)
{
    EXPECT_EQ(t.ok.toStdString(), "No errors");
    EXPECT_EQ(t.wrongMode.toStdString(), "Command not supported in this mode");
    EXPECT_EQ(t.yes.toStdString(), "[yes]");
    EXPECT_EQ(t.notSet.toStdString(), "not set");
    EXPECT_EQ(t.mode.toStdString(), "Shift closed");
    EXPECT_EQ(t.advancedMode.toStdString(), "Paper present");
    EXPECT_EQ(t.callResult.toStdString(), "No errors");
    EXPECT_EQ(t.fixedError.toStdString(), "Другое состояние ФН") << "a fixed text stays as written";
}

void ExpectRussian(const DriverTexts &t)
{
    EXPECT_EQ(t.ok.toStdString(), "Ошибок нет");
    EXPECT_EQ(t.wrongMode.toStdString(), "Команда не поддерживается в данном режиме");
    EXPECT_EQ(t.yes.toStdString(), "[да]");
    EXPECT_EQ(t.notSet.toStdString(), "не задан");
    EXPECT_EQ(t.mode.toStdString(), "Закрытая смена");
    EXPECT_EQ(t.advancedMode.toStdString(), "Бумага есть");
    EXPECT_EQ(t.callResult.toStdString(), "Ошибок нет");
    EXPECT_EQ(t.fixedError.toStdString(), "Другое состояние ФН");
}

class DriverTextsTest : public VirtualRegisterTest {};

// A program that chooses the language (as the bench does at start-up) switches the driver's
// texts with its own.
TEST_F(DriverTextsTest, FollowTheLanguageTheProgramChose)
{
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("EN"));
    const DriverTexts english = Collect(*driver);
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU"));
    const DriverTexts russian = Collect(*driver);
    ExpectEnglish(english);
    ExpectRussian(russian);
}

// Texts looked up again and again are kept; a text made in a buffer that later holds another
// text is still translated as the text it is now.
TEST_F(DriverTextsTest, ATextInAReusedBufferIsTranslatedAsWhatItHoldsNow)
{
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("EN"));
    char buffer[128] = {};
    const struct {
        const char *text;
        const char *english;
    } cases[] = {
        {"Ошибок нет", "No errors"},
        {"Закрытая смена", "Shift closed"},
        {"Ошибок нет", "No errors"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_EQ(DriverRes(buffer).toStdString(), c.english);
        EXPECT_EQ(DriverRes(buffer).toStdString(), c.english) << "asked again";
    }
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU"));
    EXPECT_EQ(DriverRes(buffer).toStdString(), "Ошибок нет") << "the language changed";
}

// A program that never chooses a language gets the driver's texts in the language of
// "locale.ini": the test runs itself again in a fresh process with the file saying EN.
constexpr char kChildVariable[] = "TARVEL_DRIVER_TEXTS_CHILD";

TEST_F(DriverTextsTest, FollowTheLanguageFileWhenTheProgramChoseNone)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // In the child: nothing has looked a text up yet; the language file is written first.
        const QString language = QString::fromLatin1(qgetenv(kChildVariable));
        QSettings ini(GetLanguageParamsFileName(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Locale/Lang"), language);
        ini.sync();
        ResetLanguageCache();
        const DriverTexts t = Collect(*driver);
        if (language == QLatin1String("EN"))
            ExpectEnglish(t);
        else
            ExpectRussian(t);
        return;
    }
    for (const char *language : {"EN", "RU"}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(language));
        env.remove(QStringLiteral("LANGUAGE"));
        const ChildProcess::Result child =
            ChildProcess::run(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--gtest_filter=DriverTextsTest.FollowTheLanguageFileWhenTheProgramChoseNone")}, 60000, env, true);
        ASSERT_TRUE(child.finished) << child.startError.toStdString();
        const QByteArray &output = child.output;
        EXPECT_EQ(child.exitCode, 0) << language << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
