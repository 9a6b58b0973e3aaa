#include "wizard/frame/PageSlots.h"

#include "wizard/frame/PageClasses.h"
#include "wizard/frame/fmuCalculationStateReport.h"
#include "wizard/frame/fmuConnectDevice.h"
#include "wizard/frame/fmuFinalMessage.h"
#include "wizard/frame/fmuSelectWorkType.h"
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

template <class TPage> TParamPage *MakePage(QWidget *Parent)
{
    return new TPage(Parent);
}

using namespace PageClass;

} // namespace

const std::vector<TPageSlot> &WizardPageSlots()
{
    static const std::vector<TPageSlot> kSlots = {
        {ConnectDevice, "Подключите устройство", &MakePage<TfmConnectDevice>},
        {SearchDevice, "Поиск устройств", &MakePage<TfmSearchDevice>},
        {SelectWorkType, "Выберите тип работы", &MakePage<TfmSelectWorkType>},
        {SelectClientType, "Выберите тип работы", &MakePage<TfmSelectClientType>},
        {EnterSerial, "Введите заводской номер", &MakePage<TfmEnterSerial>},
        {OFDParams, "Настройки ОФД", &MakePage<TfmOFDParams>},
        {UserParams, "Настройки места установки ККТ", &MakePage<TfmUserParams>},
        {WorkMode, "Тип налогообложения и режим работы ККТ", &MakePage<TfmWorkMode>},
        {INN, "Введите ИНН и РНМ ККТ", &MakePage<TfmINN>},
        {FiscalizationBefore, "Регистрация ККТ", &MakePage<TfmFiscalizationBefore>},
        {FiscalizationInfo, "Печать чека о фискализации", &MakePage<TfmFiscalizationInfo>},
        {SelectNetType, "Выберите тип подключения к ОФД", nullptr},
        {EthernetParams, "Параметры Ethernet", nullptr},
        {RNDISParams, "Настройки подключения RNDIS", nullptr},
        {WiFiParams, "Настройки подключения WiFi", nullptr},
        {CheckRNDIS, "Проверка связи по RNDIS", nullptr},
        {OFDExchangeState, "Проверка отправки данных в ОФД", nullptr},
        {FinalMessage, "Завершение", &MakePage<TfmFinalMessage>},
        {SelectPortType, "Выберите тип подключения к ККТ", &MakePage<TfmSelectPortType>},
        {TCPParams, "Параметры подключения по TCP", &MakePage<TfmTCPParams>},
        {CheckEthernet, "Проверка связи по Ethernet", nullptr},
        {BeforeCloseFN, "Закрытие архива ФН", &MakePage<TfmBeforeCloseFN>},
        {FFD, "Версия ФФД", &MakePage<TfmFFD>},
        {CloseFN, "Закрытие архива ФН", &MakePage<TfmCloseFN>},
        {KKTParamsX5, "Сохранить параметры ФР (X5)", &MakePage<TfmKKTParamsX5>},
        {OpenRegParamsX5, "Открыть файл с парметрами (X5)", &MakePage<TfmOpenRegParamsX5>},
        {CheckStatusBeforeCloseFN, "Проверка состояния", &MakePage<TFmCheckStatusBeforeCloseFN>},
        {RegParamsX5, "Параметры регистрации (X5)", &MakePage<TfmRegParamsX5>},
        {CalculationStateReport, "Отчет о текущем состоянии расчетов", &MakePage<TfmCalculationStateReport>},
        {CheckStatusBeforeRegistration, "Проверка состояния", &MakePage<TFmCheckStatusBeforeRegistration>},
        {CheckStatusBeforeReRegistration, "Проверка состояния", &MakePage<TFmCheckStatusBeforeReRegistration>},
    };
    return kSlots;
}

} // namespace wizard
