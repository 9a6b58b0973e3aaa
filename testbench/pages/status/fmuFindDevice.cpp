/*
 * Builds the "Поиск устройства" page: an output memo and one button whose click asks the driver to
 * find the register and writes the result into the memo. The search runs inside RunOperation, and
 * the memo is cleared first so it shows only the latest search.
 */
#include "testbench/pages/status/fmuFindDevice.h"

#include "common/ComPort.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageKit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using F = TField<TfmFindDevice>;
using B = TButton<TfmFindDevice>;

const F kFields[] = {
    F::OutputMemo(&TfmFindDevice::Memo, "Memo"),
};

const B kButtons[] = {
    B("btnFindDevice", N_("Поиск")).Into(&TfmFindDevice::btnFindDevice).Click(&TfmFindDevice::btnFindDeviceClick),
};

} // namespace

TfmFindDevice::TfmFindDevice(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Поиск устройства"));
    SetPageLayout(this, Row({{FieldGrid(this, kFields), 1}, ButtonColumn(this, kButtons)}));
}

void TfmFindDevice::btnFindDeviceClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = *Driver();
        // Any nonzero result counts as not found. Port and baud rate are read only after a
        // successful search, and the rate goes through IntToBaudRate.
        if (d.FindDevice() != 0) {
            Memo->appendPlainText(GetRes("Устройство не найдено."));
            return;
        }
        Memo->appendPlainText(GetRes("Устройство найдено."));
        Memo->appendPlainText(FormatArgs(GetRes("Порт: COM%d, Скорость: %d"),
                                         {QString::number(d.ComNumber()), QString::number(IntToBaudRate(d.BaudRate()))}));
    });
}
