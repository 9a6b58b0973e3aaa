#include "wizard/search/fmuTCPParams.h"

#include "common/StrictConvert.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wizard {

namespace {

constexpr int kConnectionTCP = 6;
constexpr int kCheckTimeoutMs = 2000;

enum TDeviceColumn { colSerial, colIP, colPort };

} // namespace

TfmTCPParams::TfmTCPParams(QWidget *Parent) : TParamPage(Parent)
{
    edtIP = new QLineEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    edtIP->setMaximumWidth(220);
    edtPort = new QLineEdit(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort));
    edtPort->setMaximumWidth(100);
    btnCheck = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setRootIsDecorated(false);
    lvDevices->setHeaderLabels({QStringLiteral("Зав.Номер"), QStringLiteral("IP адрес"), QStringLiteral("Порт")});
    lvDevices->header()->setSectionResizeMode(QHeaderView::Stretch);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(12);
    pbProgress->setRange(0, 0);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("IP адрес:"), edtIP);
    fields->addRow(QStringLiteral("Порт:"), edtPort);
    auto *check = new QHBoxLayout;
    check->addWidget(btnCheck);
    check->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(check);
    layout->addWidget(lblInfo);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Устройства в сети (поиск по UDP) :"), this));
    layout->addWidget(lvDevices, 1);
    layout->addWidget(pbProgress);

    connect(btnCheck, &QPushButton::clicked, this, [this] { RunWizardStep([this] { CheckConnection(); }); });
    connect(lvDevices, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item) {
        edtIP->setText(Item->text(colIP));
        edtPort->setText(Item->text(colPort));
    });
    CreateSearch(kAnnouncementPort);
}

TfmTCPParams::~TfmTCPParams()
{
    StopSearch();
}

void TfmTCPParams::CreateSearch(quint16 Port)
{
    FSearch = std::make_unique<TTCPDeviceSearch>(Port);
    FSearch->SetOnFound([this](const TTCPSearchItem &Item) { AddDevice(Item); });
}

void TfmTCPParams::SetAnnouncementPort(quint16 Port)
{
    const bool active = FSearch->Active();
    FSearch.reset();
    CreateSearch(Port);
    if (active)
        FSearch->Start();
}

void TfmTCPParams::AddDevice(const TTCPSearchItem &Item)
{
    // The row keeps its own copy of the data: the search forgets its items when it stops.
    auto *row = new QTreeWidgetItem(lvDevices);
    row->setText(colSerial, Item.FSerial);
    row->setText(colIP, Item.FIP);
    row->setText(colPort, QString::number(Item.FPort));
}

void TfmTCPParams::Shown()
{
    TController &c = Controller();
    c.EnableNext(false);
    TZelmar &d = c.Driver();
    edtIP->setText(d.ComputerName());
    edtPort->setText(QString::number(d.TCPPort()));
    edtIP->setFocus();
    lvDevices->clear();
    lblInfo->clear();
    d.Disconnect();
    FSearch->Start();
    pbProgress->show();
}

void TfmTCPParams::CheckConnection()
{
    TController &c = Controller();
    TZelmar &d = c.Driver();
    c.EnableNext(false);
    struct Disconnecting {
        TZelmar &d;
        ~Disconnecting() { d.Disconnect(); }
    } disconnecting{d};
    const int port = StrToPortStrict(edtPort->text());
    d.SetConnectionType(kConnectionTCP);
    d.SetProtocolType(0);
    d.SetComputerName(edtIP->text().trimmed());
    d.SetUseIPAddress(false);
    d.SetTCPPort(port);
    d.SetTCPConnectionTimeout(kCheckTimeoutMs);
    if (d.GetECRStatus() != 0) {
        SetLabelText(lblInfo, QStringLiteral("Нет связи с устройством"));
        return;
    }
    CheckResult(d, d.ReadSerialNumber());
    const QString name = d.UDescription().trimmed();
    const QString serial = d.SerialNumber().trimmed();
    SetLabelText(lblInfo, QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                              .arg(name, serial));
    c.KKTName = name;
    c.KKTSN = serial;
    c.EnableNext(true);
}

void TfmTCPParams::StopSearch()
{
    if (FSearch)
        FSearch->Stop();
    if (pbProgress)
        pbProgress->hide();
}

void TfmTCPParams::Next()
{
    WizardDriver().Disconnect();
    SetNextPageFromGraph();
    StopSearch();
}

void TfmTCPParams::Prev()
{
    WizardDriver().Disconnect();
    StopSearch();
    Controller().EnableNext(true);
}

void TfmTCPParams::Home()
{
    StopSearch();
}

void TfmTCPParams::CloseEvent()
{
    StopSearch();
}

} // namespace wizard
