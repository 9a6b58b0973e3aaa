#pragma once

namespace wizard {
// The names of the wizard's page classes. A page class is named by its class name; a page is
// "of" a class when that name is its own class or one it derives from (see TParamPages).
// The step graph and the page slots name classes with these constants.

namespace PageClass {
inline constexpr char ConnectDevice[] = "TfmConnectDevice";
inline constexpr char SearchDevice[] = "TfmSearchDevice";
inline constexpr char SelectWorkType[] = "TfmSelectWorkType";
inline constexpr char SelectClientType[] = "TfmSelectClientType";
inline constexpr char EnterSerial[] = "TfmEnterSerial";
inline constexpr char OFDParams[] = "TfmOFDParams";
inline constexpr char UserParams[] = "TfmUserParams";
inline constexpr char WorkMode[] = "TfmWorkMode";
inline constexpr char INN[] = "TfmINN";
inline constexpr char FiscalizationBefore[] = "TfmFiscalizationBefore";
inline constexpr char FiscalizationInfo[] = "TfmFiscalizationInfo";
inline constexpr char SelectNetType[] = "TfmSelectNetType";
inline constexpr char EthernetParams[] = "TfmEthernetParams";
inline constexpr char RNDISParams[] = "TfmRNDISParams";
inline constexpr char WiFiParams[] = "TfmWiFiParams";
inline constexpr char CheckRNDIS[] = "TfmCheckRNDIS";
inline constexpr char OFDExchangeState[] = "TfmOFDExchangeState";
inline constexpr char FinalMessage[] = "TfmFinalMessage";
inline constexpr char SelectPortType[] = "TfmSelectPortType";
inline constexpr char TCPParams[] = "TfmTCPParams";
inline constexpr char CheckEthernet[] = "TfmCheckEthernet";
inline constexpr char BeforeCloseFN[] = "TfmBeforeCloseFN";
inline constexpr char FFD[] = "TfmFFD";
inline constexpr char CloseFN[] = "TfmCloseFN";
inline constexpr char KKTParamsX5[] = "TfmKKTParamsX5";
inline constexpr char OpenRegParamsX5[] = "TfmOpenRegParamsX5";
inline constexpr char CheckStatusBeforeCloseFN[] = "TFmCheckStatusBeforeCloseFN";
inline constexpr char RegParamsX5[] = "TfmRegParamsX5";
inline constexpr char CalculationStateReport[] = "TfmCalculationStateReport";
inline constexpr char CheckStatusBeforeRegistration[] = "TFmCheckStatusBeforeRegistration";
inline constexpr char CheckStatusBeforeReRegistration[] = "TFmCheckStatusBeforeReRegistration";
} // namespace PageClass

} // namespace wizard
