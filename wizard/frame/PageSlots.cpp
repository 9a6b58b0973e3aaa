/*
 * Builds the wizard's page-slot table once and returns it by reference on every later call. Each
 * entry ties a PageClass name constant to a caption wrapped in N_ and to a MakePage instance for
 * that page's type. An entry's position in the vector is its slot index. Every entry here has a
 * maker, so no slot from this table is left empty.
 */
#include "wizard/frame/PageSlots.h"

#include "common/LangUtils.h"

#include "wizard/frame/PageClasses.h"
#include "wizard/frame/fmuCalculationStateReport.h"
#include "wizard/frame/fmuConnectDevice.h"
#include "wizard/frame/fmuFinalMessage.h"
#include "wizard/frame/fmuSelectWorkType.h"
#include "wizard/network/fmuCheckLAN.h"
#include "wizard/network/fmuNetParams.h"
#include "wizard/network/fmuOFDExchangeState.h"
#include "wizard/network/fmuSelectNetType.h"
#include "wizard/registration/fmuCheckStatus.h"
#include "wizard/registration/fmuCloseFN.h"
#include "wizard/registration/fmuFFD.h"
#include "wizard/registration/fmuFiscalization.h"
#include "wizard/registration/fmuINN.h"
#include "wizard/registration/fmuOFDParams.h"
#include "wizard/registration/fmuSelectClientType.h"
#include "wizard/registration/fmuSerial.h"
#include "wizard/registration/fmuUserParams.h"
#include "wizard/registration/fmuWorkMode.h"
#include "wizard/registration/fmuX5Params.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuSelectPortType.h"
#include "wizard/search/fmuTCPParams.h"

namespace wizard {

namespace {

// One instance per page type gives a plain function with the exact signature TPageSlot::Make
// stores. TPage must derive from TParamPage and take a QWidget parent.
template <class TPage> TParamPage *MakePage(QWidget *Parent)
{
    return new TPage(Parent);
}

using namespace PageClass;

} // namespace

// The function-local static is built on the first call; the C++ standard makes that start-up safe
// across threads, and later calls reuse the same vector.
const std::vector<TPageSlot> &WizardPageSlots()
{
    // Order matters because position is the slot index. The 31 entries match the 31 PageClass
    // names. Captions repeat (SelectWorkType and SelectClientType share one, and the three status
    // checks share another), so only the class name tells pages apart.
    static const std::vector<TPageSlot> kSlots = {
        {ConnectDevice, N_("Подключите устройство"), &MakePage<TfmConnectDevice>},
        {SearchDevice, N_("Поиск устройств"), &MakePage<TfmSearchDevice>},
        {SelectWorkType, N_("Выберите тип работы"), &MakePage<TfmSelectWorkType>},
        {SelectClientType, N_("Выберите тип работы"), &MakePage<TfmSelectClientType>},
        {EnterSerial, N_("Введите заводской номер"), &MakePage<TfmEnterSerial>},
        {OFDParams, N_("Настройки ОФД"), &MakePage<TfmOFDParams>},
        {UserParams, N_("Настройки места установки ККТ"), &MakePage<TfmUserParams>},
        {WorkMode, N_("Тип налогообложения и режим работы ККТ"), &MakePage<TfmWorkMode>},
        {INN, N_("Введите ИНН и РНМ ККТ"), &MakePage<TfmINN>},
        {FiscalizationBefore, N_("Регистрация ККТ"), &MakePage<TfmFiscalizationBefore>},
        {FiscalizationInfo, N_("Печать чека о фискализации"), &MakePage<TfmFiscalizationInfo>},
        {SelectNetType, N_("Выберите тип подключения к ОФД"), &MakePage<TfmSelectNetType>},
        {EthernetParams, N_("Параметры Ethernet"), &MakePage<TfmEthernetParams>},
        {RNDISParams, N_("Настройки подключения RNDIS"), &MakePage<TfmRNDISParams>},
        {WiFiParams, N_("Настройки подключения WiFi"), &MakePage<TfmWiFiParams>},
        {CheckRNDIS, N_("Проверка связи по RNDIS"), &MakePage<TfmCheckRNDIS>},
        {OFDExchangeState, N_("Проверка отправки данных в ОФД"), &MakePage<TfmOFDExchangeState>},
        {FinalMessage, N_("Завершение"), &MakePage<TfmFinalMessage>},
        {SelectPortType, N_("Выберите тип подключения к ККТ"), &MakePage<TfmSelectPortType>},
        {TCPParams, N_("Параметры подключения по TCP"), &MakePage<TfmTCPParams>},
        {CheckEthernet, N_("Проверка связи по Ethernet"), &MakePage<TfmCheckEthernet>},
        {BeforeCloseFN, N_("Закрытие архива ФН"), &MakePage<TfmBeforeCloseFN>},
        {FFD, N_("Версия ФФД"), &MakePage<TfmFFD>},
        {CloseFN, N_("Закрытие архива ФН"), &MakePage<TfmCloseFN>},
        {KKTParamsX5, N_("Сохранить параметры ФР (X5)"), &MakePage<TfmKKTParamsX5>},
        {OpenRegParamsX5, N_("Открыть файл с парметрами (X5)"), &MakePage<TfmOpenRegParamsX5>},
        {CheckStatusBeforeCloseFN, N_("Проверка состояния"), &MakePage<TFmCheckStatusBeforeCloseFN>},
        {RegParamsX5, N_("Параметры регистрации (X5)"), &MakePage<TfmRegParamsX5>},
        {CalculationStateReport, N_("Отчет о текущем состоянии расчетов"), &MakePage<TfmCalculationStateReport>},
        {CheckStatusBeforeRegistration, N_("Проверка состояния"), &MakePage<TFmCheckStatusBeforeRegistration>},
        {CheckStatusBeforeReRegistration, N_("Проверка состояния"), &MakePage<TFmCheckStatusBeforeReRegistration>},
    };
    return kSlots;
}

} // namespace wizard
