/*
 * Sets up a TCP connection to the register. The user types an address and port, or clicks a device
 * found on the network. CheckConnection configures the wizard's driver for TCP and asks for status
 * and the serial number; on success it records the name and serial in the controller and enables
 * Next. Alongside this, a TTCPDeviceSearch listens for UDP announcements while the page is shown
 * and adds each device it reports as a row. The search is created with the page, started in Shown
 * and stopped on every way out; a listener that fails shows its reason in place of the progress
 * bar.
 */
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
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>

namespace wizard {

namespace {

constexpr int kConnectionTCP = 6;
constexpr int kCheckTimeoutMs = 2000;

enum TDeviceColumn { colSerial, colIP, colPort };

} // namespace

// EADDRINUSE gets its own message; any other error is described by strerror, read in the local
// 8-bit encoding.
QString ListenErrorText(quint16 Port, int Error)
{
    const QString port = QString::number(Port);
    if (Error == EADDRINUSE)
        return FormatWizardRes("Порт UDP %s занят другой программой: устройства в сети не будут найдены", {port});
    return FormatWizardRes("Не удалось открыть порт UDP %s (%s): устройства в сети не будут найдены",
                           {port, QString::fromLocal8Bit(std::strerror(Error))});
}

TfmTCPParams::TfmTCPParams(QWidget *Parent) : TParamPage(Parent)
{
    edtIP = new QLineEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    edtIP->setMaximumWidth(220);
    edtPort = new QLineEdit(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort));
    edtPort->setMaximumWidth(100);
    btnCheck = new QPushButton(GetWizardRes("Проверить связь c ККТ"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    // Room for the two lines of a check's result, so that the list does not move when it
    // appears.
    lblInfo->setMinimumHeight(2 * lblInfo->fontMetrics().lineSpacing() + 2);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setRootIsDecorated(false);
    lvDevices->setHeaderLabels({GetWizardRes("Зав.Номер"), GetWizardRes("IP адрес"), GetWizardRes("Порт")});
    lvDevices->header()->setSectionResizeMode(QHeaderView::Stretch);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(12);
    pbProgress->setRange(0, 0);
    lblSearchError = new QLabel(this);
    lblSearchError->setObjectName(QStringLiteral("lblSearchError"));
    lblSearchError->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The progress bar and the listener's error take turns in one row that keeps its place
    // when both are hidden.
    stkSearchState = new QStackedWidget(this);
    stkSearchState->addWidget(pbProgress);
    stkSearchState->addWidget(lblSearchError);
    // The row is as tall as the error label, but at least the bar's 12 pixels, so switching
    // between the two does not shift the layout.
    stkSearchState->setFixedHeight(qMax(lblSearchError->sizeHint().height(), 12));
    QSizePolicy keepPlace = stkSearchState->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    stkSearchState->setSizePolicy(keepPlace);

    auto *fields = new QFormLayout;
    fields->addRow(GetWizardRes("IP адрес:"), edtIP);
    fields->addRow(GetWizardRes("Порт:"), edtPort);
    auto *check = new QHBoxLayout;
    check->addWidget(btnCheck);
    check->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(check);
    layout->addWidget(lblInfo);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(GetWizardRes("Устройства в сети (поиск по UDP) :"), this));
    layout->addWidget(lvDevices, 1);
    layout->addWidget(stkSearchState);

    connect(btnCheck, &QPushButton::clicked, this, [this] { RunWizardStep([this] { CheckConnection(); }); });
    // Clicking a found device only copies its address and port into the fields; Next stays
    // disabled until a check succeeds.
    connect(lvDevices, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item) {
        edtIP->setText(Item->text(colIP));
        edtPort->setText(Item->text(colPort));
    });
    // Created on the default port here; it is started only by Shown, or by SetAnnouncementPort
    // when it was already running.
    CreateSearch(kAnnouncementPort);
}

TfmTCPParams::~TfmTCPParams()
{
    StopSearch();
}

void TfmTCPParams::CreateSearch(quint16 Port)
{
    FSearch = std::make_unique<TTCPDeviceSearch>(Port);
    // Each device the search reports becomes a row through AddDevice.
    FSearch->SetOnFound([this](const TTCPSearchItem &Item) { AddDevice(Item); });
}

void TfmTCPParams::SetAnnouncementPort(quint16 Port)
{
    // Whether the old search was running decides whether the new one starts; rows already listed
    // stay.
    const bool active = FSearch->Active();
    FSearch.reset();
    CreateSearch(Port);
    if (active)
        StartSearch();
}

void TfmTCPParams::AddDevice(const TTCPSearchItem &Item)
{
    // The row keeps its own copy of the data: the search forgets its items when it stops.
    auto *row = new QTreeWidgetItem(lvDevices);
    row->setText(colSerial, Item.FSerial);
    row->setText(colIP, Item.FIP);
    row->setText(colPort, QString::number(Item.FPort));
}

// Fields come from the driver's current settings; the list and the last result are emptied and the
// driver disconnected before listening again.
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
    StartSearch();
}

void TfmTCPParams::StartSearch()
{
    // Start reports failure through its result rather than raising; the port asked for and the
    // system error then go into the message, and the label replaces the progress bar.
    if (FSearch->Start()) {
        stkSearchState->setCurrentWidget(pbProgress);
    } else {
        lblSearchError->setText(ListenErrorText(FSearch->ListenPortAsked(), FSearch->StartError()));
        stkSearchState->setCurrentWidget(lblSearchError);
    }
    stkSearchState->show();
}

void TfmTCPParams::CheckConnection()
{
    TController &c = Controller();
    TZelmar &d = c.Driver();
    // Next is disabled at once, so a failed check withdraws an earlier success.
    c.EnableNext(false);
    // The guard disconnects the driver on every way out, including exceptions, so a check never
    // leaves a connection open.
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
    // A non-zero status only shows "Нет связи с устройством" and returns normally; a failure in
    // reading the serial number is handed to CheckResult instead.
    if (d.GetECRStatus() != 0) {
        SetLabelText(lblInfo, GetWizardRes("Нет связи с устройством"));
        return;
    }
    CheckResult(d, d.ReadSerialNumber());
    const QString name = d.UDescription().trimmed();
    const QString serial = d.SerialNumber().trimmed();
    SetLabelText(lblInfo, FormatWizardRes("Найдено устройство %s, Зав. номер: %s\nДля продолжения нажмите \"Далее\"",
                                          {name, serial}));
    // Name and serial reach the controller only after both reads, so a failed check leaves the
    // earlier values in place.
    c.KKTName = name;
    c.KKTSN = serial;
    c.EnableNext(true);
}

void TfmTCPParams::StopSearch()
{
    if (FSearch)
        FSearch->Stop();
    if (stkSearchState)
        stkSearchState->hide();
}

void TfmTCPParams::Next()
{
    // The driver the check used is disconnected, the next page chosen, then listening stops.
    WizardDriver().Disconnect();
    SetNextPageFromGraph();
    StopSearch();
}

void TfmTCPParams::Prev()
{
    // Going back re-enables Next, which Shown had disabled.
    WizardDriver().Disconnect();
    StopSearch();
    Controller().EnableNext(true);
}

void TfmTCPParams::Home()
{
    // Home and close only stop listening; the search object lives until the page is destroyed.
    StopSearch();
}

void TfmTCPParams::CloseEvent()
{
    StopSearch();
}

} // namespace wizard
