#include "wizard/frame/PageSlots.h"

#include "wizard/frame/PageClasses.h"
#include "wizard/frame/fmuCalculationStateReport.h"
#include "wizard/frame/fmuConnectDevice.h"
#include "wizard/frame/fmuFinalMessage.h"
#include "wizard/frame/fmuSelectWorkType.h"
#include "wizard/registration/fmuSelectClientType.h"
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
        {EnterSerial, "Введите заводской номер", nullptr},
        {OFDParams, "Настройки ОФД", nullptr},
        {UserParams, "Настройки места установки ККТ", nullptr},
        {WorkMode, "Тип налогообложения и режим работы ККТ", nullptr},
        {INN, "Введите ИНН и РНМ ККТ", nullptr},
        {FiscalizationBefore, "Регистрация ККТ", nullptr},
        {FiscalizationInfo, "Печать чека о фискализации", nullptr},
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
        {BeforeCloseFN, "Закрытие архива ФН", nullptr},
        {FFD, "Версия ФФД", nullptr},
        {CloseFN, "Закрытие архива ФН", nullptr},
        {KKTParamsX5, "Сохранить параметры ФР (X5)", nullptr},
        {OpenRegParamsX5, "Открыть файл с парметрами (X5)", nullptr},
        {CheckStatusBeforeCloseFN, "Проверка состояния", nullptr},
        {RegParamsX5, "Параметры регистрации (X5)", nullptr},
        {CalculationStateReport, "Отчет о текущем состоянии расчетов", &MakePage<TfmCalculationStateReport>},
        {CheckStatusBeforeRegistration, "Проверка состояния", nullptr},
        {CheckStatusBeforeReRegistration, "Проверка состояния", nullptr},
    };
    return kSlots;
}

} // namespace wizard
