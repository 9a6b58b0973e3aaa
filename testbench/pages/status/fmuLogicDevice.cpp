#include "testbench/pages/status/fmuLogicDevice.h"

#include "common/LangUtils.h"
#include "common/ui/CompName.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/status/untConnectionControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmLogicDevice::TfmLogicDevice(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("ЛУ"));

    auto *grid = new QGridLayout;
    edtLDName = new QLineEdit(this);
    edtLDName->setObjectName(QStringLiteral("edtLDName"));
    AddRow(grid, N_("Имя ЛУ:"), edtLDName);
    cbComNumber = CreateComPortList("cbComNumber", this);
    AddRow(grid, N_("COM порт:"), cbComNumber);
    cbBaudRate = CreateBaudRateList("cbBaudRate", this);
    AddRow(grid, N_("Скорость:"), cbBaudRate);
    auto *computer = new QWidget(this);
    auto *computerLine = new QHBoxLayout(computer);
    computerLine->setContentsMargins(0, 0, 0, 0);
    edtComputerName = new QLineEdit(computer);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    btnBrowseComputer = new QPushButton(QStringLiteral("..."), computer);
    btnBrowseComputer->setObjectName(QStringLiteral("btnBrowseComputer"));
    computerLine->addWidget(edtComputerName, 1);
    computerLine->addWidget(btnBrowseComputer);
    AddRow(grid, N_("Имя компьютера:"), computer);
    seTimeout = CreateNumberEdit("seTimeout", this);
    AddRow(grid, N_("Таймаут, мс:"), seTimeout);
    seLDNumber = CreateNumberEdit("seLDNumber", this);
    AddRow(grid, N_("Номер ЛУ:"), seLDNumber);
    seLDIndex = CreateNumberEdit("seLDIndex", this);
    AddRow(grid, N_("Индекс ЛУ:"), seLDIndex);
    edtLDCount = new QLineEdit(this);
    edtLDCount->setObjectName(QStringLiteral("edtLDCount"));
    edtLDCount->setReadOnly(true);
    AddRow(grid, N_("Количество ЛУ:"), edtLDCount);

    struct TButton {
        QPushButton *&Button;
        const char *Name;
        const char *Caption;
        void (TfmLogicDevice::*Click)();
    };
    const TButton buttons[] = {
        {btnAddLD, "btnAddLD", N_("Добавить ЛУ"), &TfmLogicDevice::btnAddLDClick},
        {btnDeleteLD, "btnDeleteLD", N_("Удалить ЛУ"), &TfmLogicDevice::btnDeleteLDClick},
        {btnGetCountLD, "btnGetCountLD", N_("Количество ЛУ"), &TfmLogicDevice::btnGetCountLDClick},
        {btnEnumLD, "btnEnumLD", N_("Перечислить ЛУ"), &TfmLogicDevice::btnEnumLDClick},
        {btnSetParamLD, "btnSetParamLD", N_("Установить параметры ЛУ"), &TfmLogicDevice::btnSetParamLDClick},
        {btnGetParamLD, "btnGetParamLD", N_("Получить параметры ЛУ"), &TfmLogicDevice::btnGetParamLDClick},
        {btnSetActiveLD, "btnSetActiveLD", N_("Установить активное ЛУ"), &TfmLogicDevice::btnSetActiveLDClick},
        {btnGetActiveLD, "btnGetActiveLD", N_("Получить активное ЛУ"), &TfmLogicDevice::btnGetActiveLDClick},
    };
    auto *column = new QVBoxLayout;
    for (const TButton &b : buttons) {
        b.Button = new QPushButton(GetRes(b.Caption), this);
        b.Button->setObjectName(QString::fromLatin1(b.Name));
        connect(b.Button, &QPushButton::clicked, this, b.Click);
        column->addWidget(b.Button);
    }
    column->addStretch(1);
    connect(btnBrowseComputer, &QPushButton::clicked, this, &TfmLogicDevice::btnBrowseComputerClick);

    auto *fields = new QVBoxLayout;
    fields->addLayout(grid);
    fields->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(column);
}

void TfmLogicDevice::Initialize() { FillComPortList(cbComNumber); }

void TfmLogicDevice::WriteParams()
{
    TDriver &d = *Driver();
    d.SetLDName(edtLDName->text());
    if (cbBaudRate->currentIndex() >= 0)
        d.SetLDBaudrate(cbBaudRate->currentIndex());
    if (cbComNumber->currentIndex() >= 0)
        d.SetLDComNumber(cbComNumber->currentIndex() + 1);
    d.SetLDComputerName(edtComputerName->text());
    d.SetLDTimeout(seTimeout->value());
}

void TfmLogicDevice::ReadParams()
{
    const TDriver &d = *Driver();
    edtLDName->setText(d.LDName());
    seLDNumber->setValue(d.LDNumber());
    SelectItem(cbComNumber, d.LDComNumber() - 1);
    SelectItem(cbBaudRate, d.LDBaudrate());
    edtLDCount->setText(QString::number(d.LDCount()));
    seLDIndex->setValue(d.LDIndex());
    edtComputerName->setText(d.LDComputerName());
    seTimeout->setValue(d.LDTimeout());
}

void TfmLogicDevice::btnAddLDClick()
{
    RunOperation([this] {
        WriteParams();
        Driver()->AddLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnDeleteLDClick()
{
    RunOperation([this] {
        Driver()->SetLDNumber(seLDNumber->value());
        Driver()->DeleteLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnGetCountLDClick()
{
    RunOperation([this] {
        Driver()->GetCountLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnEnumLDClick()
{
    RunOperation([this] {
        Driver()->SetLDIndex(seLDIndex->value());
        Driver()->EnumLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnSetParamLDClick()
{
    RunOperation([this] {
        Driver()->SetLDNumber(seLDNumber->value());
        WriteParams();
        Driver()->SetParamLD();
    });
}

void TfmLogicDevice::btnGetParamLDClick()
{
    RunOperation([this] {
        Driver()->SetLDNumber(seLDNumber->value());
        Driver()->GetParamLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnSetActiveLDClick()
{
    RunOperation([this] {
        Driver()->SetLDNumber(seLDNumber->value());
        Driver()->SetActiveLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnGetActiveLDClick()
{
    RunOperation([this] {
        Driver()->GetActiveLD();
        ReadParams();
    });
}

void TfmLogicDevice::btnBrowseComputerClick()
{
    RunGuarded([this] {
        QString name = edtComputerName->text();
        if (BrowseComputer(GetRes("Укажите имя компьютера"), name))
            edtComputerName->setText(name);
    });
}
