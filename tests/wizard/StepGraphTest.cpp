// The step graph: which page follows which, for each choice and mode.
#include "wizard/frame/PageClasses.h"
#include "wizard/frame/StepGraph.h"

#include <gtest/gtest.h>

using namespace wizard;

namespace {

// One row: a page class, the choice made on it, the two mode flags, and the page expected next.
struct TEdgeCase {
    const char *Page;
    // The chosen entry on pages that offer a choice; -1 on pages where none applies.
    int Item;
    bool X5;
    bool OFDSetting;
    // The column the comparison below is made against.
    const char *Next; // null: no edge, the page keeps NextPageClass
};

using namespace PageClass;

// X5 changes where SelectWorkType items 1 and 2 lead, but not item 0. Without a choice,
// SelectPortType has no edge, and neither do WiFiParams or an unknown class.
const TEdgeCase kCases[] = {
    {ConnectDevice, -1, false, false, SelectPortType},
    {SelectPortType, 0, false, false, SearchDevice},
    {SelectPortType, 1, false, false, TCPParams},
    {SelectPortType, -1, false, false, nullptr},
    {SearchDevice, -1, false, false, SelectWorkType},
    {TCPParams, -1, false, false, SelectWorkType},
    {SelectWorkType, 0, false, false, CheckStatusBeforeRegistration},
    {SelectWorkType, 0, true, false, CheckStatusBeforeRegistration},
    {SelectWorkType, 1, false, false, CheckStatusBeforeReRegistration},
    {SelectWorkType, 1, true, false, KKTParamsX5},
    {SelectWorkType, 2, false, false, CheckStatusBeforeReRegistration},
    {SelectWorkType, 2, true, false, KKTParamsX5},
    {SelectWorkType, 3, false, false, CalculationStateReport},
    {SelectWorkType, 4, false, false, CheckStatusBeforeCloseFN},
    {SelectWorkType, 5, false, true, OFDParams},
    {CheckStatusBeforeRegistration, -1, false, false, EnterSerial},
    {CheckStatusBeforeReRegistration, -1, false, false, SelectClientType},
    {CheckStatusBeforeCloseFN, -1, false, false, BeforeCloseFN},
    {EnterSerial, -1, false, false, SelectClientType},
    {EnterSerial, -1, true, false, KKTParamsX5},
    {SelectClientType, -1, false, false, FFD},
    {FFD, -1, false, false, OFDParams},
    {OFDParams, -1, false, false, UserParams},
    {OFDParams, -1, false, true, SelectNetType},
    {UserParams, -1, false, false, INN},
    {INN, -1, false, false, WorkMode},
    {WorkMode, -1, false, false, FiscalizationBefore},
    {FiscalizationBefore, -1, false, false, FiscalizationInfo},
    {FiscalizationInfo, -1, false, false, FinalMessage},
    {FinalMessage, -1, false, false, ConnectDevice},
    {SelectNetType, 0, false, true, EthernetParams},
    {SelectNetType, 1, false, true, WiFiParams},
    {SelectNetType, 2, false, true, RNDISParams},
    {EthernetParams, -1, false, true, CheckEthernet},
    {RNDISParams, -1, false, true, CheckRNDIS},
    {WiFiParams, -1, false, true, nullptr},
    {CheckEthernet, -1, false, true, OFDExchangeState},
    {CheckRNDIS, -1, false, true, OFDExchangeState},
    {OFDExchangeState, -1, false, true, FinalMessage},
    {BeforeCloseFN, -1, false, false, CloseFN},
    {CloseFN, -1, false, false, SelectWorkType},
    {CalculationStateReport, -1, false, false, SelectWorkType},
    {KKTParamsX5, -1, true, false, OpenRegParamsX5},
    {OpenRegParamsX5, -1, true, false, RegParamsX5},
    {RegParamsX5, -1, true, false, FiscalizationBefore},
    {"TfmSomethingElse", -1, false, false, nullptr},
};

TEST(StepGraph, EveryEdgeLeadsWhereTheWizardGoes)
{
    for (const TEdgeCase &c : kCases) {
        // A fresh context for each row, so no flag carries over from the row before.
        TStepContext context;
        context.Item = c.Item;
        context.X5Mode = c.X5;
        context.OFDSettingMode = c.OFDSetting;
        const auto next = NextPageClassFor(QString::fromLatin1(c.Page), context);
        // Each failure is labelled with the row's page, item and flags.
        SCOPED_TRACE(std::string(c.Page) + " item " + std::to_string(c.Item) + (c.X5 ? " X5" : "")
                     + (c.OFDSetting ? " OFD" : ""));
        if (!c.Next) {
            // The message is built only on failure, that is when next holds a value, and it names
            // the page that was not expected.
            EXPECT_FALSE(next.has_value()) << next->toStdString();
            continue;
        }
        ASSERT_TRUE(next.has_value());
        // Compared as std::string, so a mismatch prints both page names.
        EXPECT_EQ(next->toStdString(), c.Next);
    }
}

} // namespace
