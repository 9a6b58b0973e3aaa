#include "testbench/pages/status/fmuFindDevice.h"

#include "common/ComPort.h"
#include "common/LangUtils.h"
#include "common/ReportLines.h"
#include "driver/wrapper/untDriver.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmFindDevice::TfmFindDevice(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Поиск устройства"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    btnFindDevice = new QPushButton(GetRes("Поиск"), this);
    btnFindDevice->setObjectName(QStringLiteral("btnFindDevice"));
    connect(btnFindDevice, &QPushButton::clicked, this, &TfmFindDevice::btnFindDeviceClick);

    auto *column = new QVBoxLayout;
    column->addWidget(btnFindDevice);
    column->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addLayout(column);
}

void TfmFindDevice::btnFindDeviceClick()
{
    RunOperation([this] {
        Memo->clear();
        TDriver &d = *Driver();
        if (d.FindDevice() != 0) {
            Memo->appendPlainText(GetRes("Устройство не найдено."));
            return;
        }
        Memo->appendPlainText(GetRes("Устройство найдено."));
        Memo->appendPlainText(FormatArgs(GetRes("Порт: COM%d, Скорость: %d"),
                                         {QString::number(d.ComNumber()), QString::number(IntToBaudRate(d.BaudRate()))}));
    });
}
