// The registration pages speak the user's language: their texts come from the wizard's
// catalogue, with CR LF line breaks as the wizard writes them.
#include "common/LangUtils.h"
#include "wizard/registration/RegReport.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/fmuCheckStatus.h"

#include <gtest/gtest.h>

using namespace wizard;

namespace {

class RegTexts : public ::testing::Test {
protected:
    void TearDown() override { BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU")); }
};

TEST_F(RegTexts, EnglishAndBackToRussian)
{
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("EN"));
    EXPECT_EQ(RegRes("Шаблоны:"), QStringLiteral("Templates:"));
    EXPECT_EQ(RegRes("Внимание!\nВыберите систему налогообложения"), QStringLiteral("Attention!\r\nChoose a tax system"));
    EXPECT_EQ(RegReasonToStr(2), QStringLiteral("New OFD"));
    EXPECT_EQ(TimeDifferenceText(75), QStringLiteral("1 min. 15 s"));
    BindTranslation(CatalogueDir(kBenchDomain), QStringLiteral("RU"));
    EXPECT_EQ(RegRes("Шаблоны:"), QStringLiteral("Шаблоны:"));
    EXPECT_EQ(RegRes("Внимание!\nВыберите систему налогообложения"), QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
}

} // namespace
