/*
 * Finds the page class that follows a page by scanning a constant edge table from the top. An edge
 * applies when its page name equals the given one, its item is -1 or equals the chosen item, and
 * both flag conditions accept the context's flags. The first edge that applies gives the answer;
 * when none does, the caller gets no value.
 */
#include "wizard/frame/StepGraph.h"

#include "wizard/frame/PageClasses.h"

#include <iterator>

namespace wizard {

namespace {

// Any ignores the flag, Set needs it true and Clear needs it false.
enum class TFlag : unsigned char { Any, Set, Clear };

// One edge: from Page, when the chosen item is Item (-1: any) and the flags match, to Next.
// Edges of one page are tried in table order; the first match wins.
struct TStepEdge {
    const char *Page;
    int Item;
    // Checked against Context.X5Mode, while OFDSetting is checked against Context.OFDSettingMode.
    TFlag X5;
    TFlag OFDSetting;
    const char *Next;
};

using namespace PageClass;
constexpr TFlag Any = TFlag::Any, Set = TFlag::Set, Clear = TFlag::Clear;

// SelectWorkType with item 1 and X5Mode true takes the Set edge to KKTParamsX5; with X5Mode false
// it takes the Clear edge to CheckStatusBeforeReRegistration. Item 6 matches no SelectWorkType
// edge, so no value comes back. OFDParams goes to SelectNetType only when OFDSettingMode is true.
constexpr TStepEdge kStepGraph[] = {
    {ConnectDevice, -1, Any, Any, SelectPortType},
    {SelectPortType, 0, Any, Any, SearchDevice},
    {SelectPortType, 1, Any, Any, TCPParams},
    {SearchDevice, -1, Any, Any, SelectWorkType},
    {TCPParams, -1, Any, Any, SelectWorkType},
    // Work types: 0 new registration, 1 and 2 re-registration, 3 settlement report,
    // 4 closing the fiscal storage, 5 OFD link set-up.
    {SelectWorkType, 0, Any, Any, CheckStatusBeforeRegistration},
    {SelectWorkType, 1, Set, Any, KKTParamsX5},
    {SelectWorkType, 1, Clear, Any, CheckStatusBeforeReRegistration},
    {SelectWorkType, 2, Set, Any, KKTParamsX5},
    {SelectWorkType, 2, Clear, Any, CheckStatusBeforeReRegistration},
    {SelectWorkType, 3, Any, Any, CalculationStateReport},
    {SelectWorkType, 4, Any, Any, CheckStatusBeforeCloseFN},
    {SelectWorkType, 5, Any, Any, OFDParams},
    {CheckStatusBeforeRegistration, -1, Any, Any, EnterSerial},
    {CheckStatusBeforeReRegistration, -1, Any, Any, SelectClientType},
    {CheckStatusBeforeCloseFN, -1, Any, Any, BeforeCloseFN},
    {EnterSerial, -1, Set, Any, KKTParamsX5},
    {EnterSerial, -1, Clear, Any, SelectClientType},
    {SelectClientType, -1, Any, Any, FFD},
    {FFD, -1, Any, Any, OFDParams},
    {OFDParams, -1, Any, Set, SelectNetType},
    {OFDParams, -1, Any, Clear, UserParams},
    {UserParams, -1, Any, Any, INN},
    {INN, -1, Any, Any, WorkMode},
    {WorkMode, -1, Any, Any, FiscalizationBefore},
    {FiscalizationBefore, -1, Any, Any, FiscalizationInfo},
    {FiscalizationInfo, -1, Any, Any, FinalMessage},
    {FinalMessage, -1, Any, Any, ConnectDevice},
    {SelectNetType, 0, Any, Any, EthernetParams},
    {SelectNetType, 1, Any, Any, WiFiParams},
    {SelectNetType, 2, Any, Any, RNDISParams},
    {EthernetParams, -1, Any, Any, CheckEthernet},
    {RNDISParams, -1, Any, Any, CheckRNDIS},
    // The WiFi settings page has no edge: its Next leaves NextPageClass as it was.
    {CheckEthernet, -1, Any, Any, OFDExchangeState},
    {CheckRNDIS, -1, Any, Any, OFDExchangeState},
    {OFDExchangeState, -1, Any, Any, FinalMessage},
    {BeforeCloseFN, -1, Any, Any, CloseFN},
    {CloseFN, -1, Any, Any, SelectWorkType},
    {CalculationStateReport, -1, Any, Any, SelectWorkType},
    {KKTParamsX5, -1, Any, Any, OpenRegParamsX5},
    {OpenRegParamsX5, -1, Any, Any, RegParamsX5},
    {RegParamsX5, -1, Any, Any, FiscalizationBefore},
};

bool Matches(TFlag Flag, bool Value)
{
    // For Set with true this is true == true; for Clear with false it is false == false; any other
    // pairing fails.
    return Flag == TFlag::Any || (Flag == TFlag::Set) == Value;
}

} // namespace

std::optional<QString> NextPageClassFor(const QString &Page, const TStepContext &Context)
{
    for (const TStepEdge &e : kStepGraph) {
        // Whole class names are compared exactly and case-sensitively.
        if (Page != QLatin1String(e.Page))
            continue;
        // An edge item of -1 is a wildcard, and a context item of -1 matches only such wildcard
        // edges.
        if (e.Item >= 0 && e.Item != Context.Item)
            continue;
        if (!Matches(e.X5, Context.X5Mode) || !Matches(e.OFDSetting, Context.OFDSettingMode))
            continue;
        // Builds a new QString from the table's Latin-1 text.
        return QString::fromLatin1(e.Next);
    }
    return std::nullopt;
}

} // namespace wizard
