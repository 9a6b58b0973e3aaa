/*
 * Builds the logical-device page from two tables: kFields binds each widget member to a labelled
 * grid row and to the driver property it exchanges, and kButtons gives each button the properties
 * it writes before its driver method and the ones it reads back after. The constructor lays the
 * field grid beside the button column. The only hand-written handler fills the computer name from
 * a browse dialog. Both tables reach widgets through member pointers, so a widget added here also
 * needs its member in the class.
 */
#include "testbench/pages/status/fmuLogicDevice.h"

#include "common/LangUtils.h"
#include "common/ui/CompName.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using F = TField<TfmLogicDevice>;
using B = TButton<TfmLogicDevice>;
using P = TProp;
using M = TMethod;

// Rows appear in the grid in this order. The LD count row is an output: no write list contains
// P::LDCount, so it only shows what a read brings back.
const F kFields[] = {
    F::Text(&TfmLogicDevice::edtLDName, "edtLDName", N_("Имя ЛУ:")).Feeds(P::LDName),
    F::List(&TfmLogicDevice::cbComNumber, "cbComNumber", N_("COM порт:"), ComPortItems()).Feeds(P::LDComNumber),
    F::List(&TfmLogicDevice::cbBaudRate, "cbBaudRate", N_("Скорость:"), BaudRateItems()).Feeds(P::LDBaudrate),
    F::Text(&TfmLogicDevice::edtComputerName, "edtComputerName", N_("Имя компьютера:")).Feeds(P::LDComputerName)
        .SideButton(&TfmLogicDevice::btnBrowseComputer, "btnBrowseComputer", "...", &TfmLogicDevice::btnBrowseComputerClick),
    F::Spin(&TfmLogicDevice::seTimeout, "seTimeout", N_("Таймаут, мс:")).Feeds(P::LDTimeout),
    F::Spin(&TfmLogicDevice::seLDNumber, "seLDNumber", N_("Номер ЛУ:")).Feeds(P::LDNumber),
    F::Spin(&TfmLogicDevice::seLDIndex, "seLDIndex", N_("Индекс ЛУ:")).Feeds(P::LDIndex),
    F::Output(&TfmLogicDevice::edtLDCount, "edtLDCount", N_("Количество ЛУ:")).Feeds(P::LDCount),
};

// The two steps the buttons share: write parameters, read parameters.
const TFieldRefs kWriteParams = {P::LDName, P::LDBaudrate, P::LDComNumber, P::LDComputerName, P::LDTimeout};
// Holds everything the page shows, including number, index and count, which the write list leaves
// out. Every button except the parameter setter refreshes these after its call.
const TFieldRefs kReadParams = {P::LDName,  P::LDNumber,         P::LDComNumber, P::LDBaudrate,
                                P::LDCount, P::LDIndex, P::LDComputerName, P::LDTimeout};

// Gives {LDNumber, LDName, LDBaudrate, LDComNumber, LDComputerName, LDTimeout}: the device number
// leads, followed by the same five values Add writes, so setting parameters also names the device
// they go to.
TFieldRefs NumberThenParams()
{
    TFieldRefs refs = {P::LDNumber};
    refs.insert(refs.end(), kWriteParams.begin(), kWriteParams.end());
    return refs;
}

// Before the call | method (its result only reaches the result panel) | after.
const B kButtons[] = {
    B("btnAddLD", N_("Добавить ЛУ")).Into(&TfmLogicDevice::btnAddLD).Writes(kWriteParams).Calls(M::AddLD, TResultUse::Ignore)
        .Reads(kReadParams),
    B("btnDeleteLD", N_("Удалить ЛУ")).Into(&TfmLogicDevice::btnDeleteLD).Writes({P::LDNumber})
        .Calls(M::DeleteLD, TResultUse::Ignore).Reads(kReadParams),
    B("btnGetCountLD", N_("Количество ЛУ")).Into(&TfmLogicDevice::btnGetCountLD).Calls(M::GetCountLD, TResultUse::Ignore)
        .Reads(kReadParams),
    B("btnEnumLD", N_("Перечислить ЛУ")).Into(&TfmLogicDevice::btnEnumLD).Writes({P::LDIndex})
        .Calls(M::EnumLD, TResultUse::Ignore).Reads(kReadParams),
    B("btnSetParamLD", N_("Установить параметры ЛУ")).Into(&TfmLogicDevice::btnSetParamLD).Writes(NumberThenParams())
        .Calls(M::SetParamLD, TResultUse::Ignore),
    B("btnGetParamLD", N_("Получить параметры ЛУ")).Into(&TfmLogicDevice::btnGetParamLD).Writes({P::LDNumber})
        .Calls(M::GetParamLD, TResultUse::Ignore).Reads(kReadParams),
    B("btnSetActiveLD", N_("Установить активное ЛУ")).Into(&TfmLogicDevice::btnSetActiveLD).Writes({P::LDNumber})
        .Calls(M::SetActiveLD, TResultUse::Ignore).Reads(kReadParams),
    B("btnGetActiveLD", N_("Получить активное ЛУ")).Into(&TfmLogicDevice::btnGetActiveLD)
        .Calls(M::GetActiveLD, TResultUse::Ignore).Reads(kReadParams),
};

} // namespace

// The left column, a field grid over a stretch, takes the row's spare width with factor 1, and the
// stretch keeps the rows at the top.
TfmLogicDevice::TfmLogicDevice(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("ЛУ"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), Stretch()}), 1}, ButtonColumn(this, kButtons)}));
}

void TfmLogicDevice::btnBrowseComputerClick()
{
    // The dialog starts from the field's current text. The result is written back only when
    // BrowseComputer returns true, so a cancelled browse leaves the name as it was.
    RunGuarded([this] {
        QString name = edtComputerName->text();
        if (BrowseComputer(GetRes("Укажите имя компьютера"), name))
            edtComputerName->setText(name);
    });
}
