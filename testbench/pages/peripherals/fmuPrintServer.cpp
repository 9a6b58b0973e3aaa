/*
 * Builds the print server page from two tables: fields whose values feed driver properties, and
 * buttons that either write listed properties and call a driver method or run a handler of this
 * page. UpdatePage reads the computer name and port back from the driver, but only when a driver
 * already exists. The browse, create and free handlers run their work inside RunGuarded or
 * RunOperation.
 */
#include "testbench/pages/peripherals/fmuPrintServer.h"

#include "common/LangUtils.h"
#include "common/ui/CompName.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using T = TfmPrintServer;
using F = TField<T>;
using B = TButton<T>;
using P = TProp;
using M = TMethod;

// The side button of the name field runs btnBrowseComputerClick, which opens a computer picker.
const F kFields[] = {
    F::Text(&T::edtComputerName, "edtComputerName", N_("Имя компьютера:")).MaxLength(4096).Feeds(P::ComputerName)
        .SideButton(&T::btnBrowseComputer, "btnBrowseComputer", "...", &T::btnBrowseComputerClick),
    F::List(&T::cbComNumber, "cbComNumber", N_("COM порт:"), ComPortItems()).Feeds(P::ComNumber),
};

const B kButtons[] = {
    B("btnServerConnect", N_("Подключиться к серверу")).Writes({P::ComputerName}).Calls(M::ServerConnect),
    B("btnServerDisconnect", N_("Отключиться от сервера")).Calls(M::ServerDisconnect),
    B("btnLockPort", N_("Занять порт")).Writes({P::ComNumber}).Calls(M::LockPort),
    B("btnUnlockPort", N_("Освободить порт")).Calls(M::UnlockPort),
    B("btnAdminUnlockPort", N_("Освободить порт (администратор)")).Calls(M::AdminUnlockPort),
    B("btnAdminUnlockPorts", N_("Освободить порты (администратор)")).Calls(M::AdminUnlockPorts),
    B("btnCreateDriver", N_("Создать драйвер")).Click(&T::btnCreateDriverClick),
    B("btnFreeDriver", N_("Удалить драйвер")).Click(&T::btnFreeDriverClick),
};

} // namespace

TfmPrintServer::TfmPrintServer(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Сервер печати"));
    SetPageLayout(this, Row({{Column({FieldGrid(this, kFields), Stretch()}), 1}, ButtonColumn(this, kButtons)}));
}

void TfmPrintServer::UpdatePage()
{
    // Driver() is what creates the object, since btnCreateDriverClick calls it for nothing else.
    // Checking first keeps a page refresh from creating one.
    if (!DriverExists())
        return;
    RunGuarded([this] { ReadFields(this, *Driver(), {P::ComputerName, P::ComNumber}); });
}

void TfmPrintServer::btnBrowseComputerClick()
{
    RunGuarded([this] {
        QString name = edtComputerName->text();
        // The picker edits name in place, and the field takes it only when the picker returns
        // true.
        if (BrowseComputer(GetRes("Укажите имя компьютера"), name))
            edtComputerName->setText(name);
    });
}

void TfmPrintServer::btnCreateDriverClick()
{
    // Driver() is called only for its side effect, and its result is dropped.
    RunOperation([] { Driver(); });
}

void TfmPrintServer::btnFreeDriverClick()
{
    RunOperation([] { FreeDriver(); });
}
