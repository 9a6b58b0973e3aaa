/*
 * Searches every serial port at once and binds the wizard's driver to the register the user picks.
 * StartSearch makes one search per usable port from the factory and starts it. The tmrSearch tick
 * then polls every search, lists each one that succeeded exactly once, and stops once all have
 * finished. Next finds the search behind the selected entry by the port number stored with it,
 * points the driver at that port and rate, asks for the register's status and rejects firmware
 * older than MinFirmwareDate. Searches are released, by stopping them all and then dropping the
 * list, before each new search, on close and in the destructor.
 */
#include "wizard/search/fmuSearchDevice.h"

#include "common/Errors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/search/ZelmarSearchDevice.h"
#include "wizard/search/untUtils2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace wizard {

namespace {

// The poll period of tmrSearch, in milliseconds; a search that has finished appears in the list
// within one tick.
constexpr int kTimerIntervalMs = 100;
// Each list entry keeps its search's port number under this role, the only link Next has back from
// an entry to its search.
constexpr int kPortDataRole = Qt::UserRole;

// Used unless SetSearchFactory replaces it: each call makes a fresh search with a driver object of
// its own, so every port is searched separately.
TSearchDeviceFactory DefaultSearchFactory()
{
    return [] { return std::make_shared<TZelmarSearchDevice>(); };
}

} // namespace

QDate MinFirmwareDate()
{
    return QDate(2018, 10, 24);
}

QDateTime DateTimeFromTDateTime(double Value)
{
    // Worked example: 2.25 gives 2 days after 1899-12-30, which is 1900-01-01, plus 0.25 of a day,
    // which is 21600000 ms, so 06:00.
    const double days = std::floor(Value);
    // Rounding to the nearest millisecond rather than truncating keeps a fraction such as 0.25
    // from landing a millisecond early through floating-point error.
    const qint64 msOfDay = qint64(std::llround((Value - days) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0)).addMSecs(msOfDay);
}

void CheckFirmwareDate(double ECRSoftDate)
{
    const QDateTime date = DateTimeFromTDateTime(ECRSoftDate);
    // Any date from midnight of the minimum day onwards passes, so firmware dated that day itself
    // is accepted.
    if (date >= QDateTime(MinFirmwareDate(), QTime(0, 0)))
        return;
    // The date alone when it has no time of day, as a date-and-time text shows it.
    const QString text = date.time() == QTime(0, 0) ? date.toString(QStringLiteral("dd.MM.yyyy"))
                                                    : date.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Raised from Next after the status check, so the guard there still disconnects the driver on
    // the way out.
    throw EError(FormatWizardRes("Прошивка ККТ устарела (%s).\n Требуется обновить прошивку", {text}));
}

// Only builds and wires the widgets; nothing is searched until Shown or btnRepeat calls
// StartSearch.
TfmSearchDevice::TfmSearchDevice(QWidget *Parent) : TParamPage(Parent), FSearchFactory(DefaultSearchFactory())
{
    lblStatus = new QLabel(GetWizardRes("Поиск устройств..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblHint = new QLabel(GetWizardRes("Выберите устройство в списке и нажмите \"Далее\""), this);
    lblHint->setWordWrap(true);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);
    pbProgress->setMaximumHeight(12);
    // Hidden when the search ends, its place kept so that the list does not move.
    QSizePolicy keepPlace = pbProgress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    pbProgress->setSizePolicy(keepPlace);
    lvDevices = new QListWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    btnStop = new QPushButton(GetWizardRes("Остановить поиск"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnRepeat = new QPushButton(GetWizardRes("Повторить поиск"), this);
    btnRepeat->setObjectName(QStringLiteral("btnRepeat"));
    btnRepeat->setEnabled(false);
    tmrSearch = new QTimer(this);
    tmrSearch->setInterval(kTimerIntervalMs);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnRepeat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addWidget(pbProgress);
    layout->addWidget(lblHint);
    layout->addWidget(lvDevices, 1);
    layout->addLayout(buttons);

    connect(tmrSearch, &QTimer::timeout, this, [this] { tmrSearchTimer(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { StopAll(); });
    // btnRepeat is enabled only once every search has finished, as set in tmrSearchTimer.
    connect(btnRepeat, &QPushButton::clicked, this, [this] {
        StopAll();
        StartSearch();
    });
    connect(lvDevices, &QListWidget::itemSelectionChanged, this, [this] { lvDevicesSelectionChanged(); });
    connect(lvDevices, &QListWidget::itemClicked, this, [this] { lvDevicesSelectionChanged(); });
    connect(lvDevices, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

// The timer stops first so that no tick polls searches while they are being released.
TfmSearchDevice::~TfmSearchDevice()
{
    tmrSearch->stop();
    ReleaseSearches();
}

void TfmSearchDevice::SetPortSource(TSystemPortSource Source)
{
    FPorts = TSerialPorts(std::move(Source));
}

void TfmSearchDevice::SetSearchFactory(TSearchDeviceFactory Factory)
{
    FSearchFactory = std::move(Factory);
}

// Every search is told to stop before any is dropped, so the workers wind down together rather
// than one after another while each is waited for.
void TfmSearchDevice::ReleaseSearches()
{
    for (const ISearchDevicePtr &search : FSearches)
        search->Stop();
    FSearches.clear(); // each search waits for its worker as it goes
}

// Next stays disabled until an entry is selected; the wizard's driver, if one exists, is
// disconnected before the ports are searched.
void TfmSearchDevice::Shown()
{
    Controller().EnableNext(false);
    if (TZelmar *d = Controller().DriverOrNull())
        d->Disconnect();
    StartSearch();
}

void TfmSearchDevice::StartSearch()
{
    pbProgress->setRange(0, 0); // animated
    pbProgress->show();
    btnRepeat->setEnabled(false);
    btnStop->setEnabled(true);
    lblStatus->setText(GetWizardRes("Поиск устройств..."));
    lvDevices->clear();
    ReleaseSearches();
    FPorts.Update();
    for (const TSerialPortRec &port : FPorts.List()) {
        // A port with no COM number, an excluded port, or a factory that is empty or returns null
        // gets no search, so FSearches can hold fewer entries than there are ports.
        if (port.ComNumber < 0 || IsExcludedFromSearch(port))
            continue;
        ISearchDevicePtr search = FSearchFactory ? FSearchFactory() : nullptr;
        if (!search)
            continue;
        // Only the port is fixed here; Next later reads the rate the search settled on from its
        // GetParams.
        TSearchParamsRec params;
        params.PortNumber = port.ComNumber;
        params.Baudrate = 0;
        params.Timeout = 300;
        search->SetParams(params);
        FSearches.append(search);
        search->Search();
    }
    // With no search at all, the first tick finds everything finished, shows that the search is
    // over and stops.
    tmrSearch->start();
}

// Only signals the searches; they stay in FSearches, so the timer keeps polling them and still
// lists any that finished with a result.
void TfmSearchDevice::StopAll()
{
    for (const ISearchDevicePtr &search : FSearches)
        search->Stop();
}

// Each state is read once into states, so the finish decision and the listing below use the same
// snapshot while the workers keep running.
void TfmSearchDevice::tmrSearchTimer()
{
    QList<TSearchState> states;
    states.reserve(FSearches.size());
    bool allFinished = true;
    for (const ISearchDevicePtr &search : FSearches) {
        states.append(search->GetState());
        allFinished = allFinished && states.last().Finished;
    }
    if (allFinished) {
        pbProgress->setRange(0, 1);
        pbProgress->hide();
        lblStatus->setText(GetWizardRes("Поиск завершен"));
        btnRepeat->setEnabled(true);
        btnStop->setEnabled(false);
    } else {
        lblStatus->setText(GetWizardRes("Поиск устройств.."));
        btnRepeat->setEnabled(false);
    }
    // Added() is called after an entry is listed, so once its state reports Added, later ticks
    // skip that search and it appears only once.
    for (int i = 0; i < FSearches.size(); ++i) {
        const TSearchState &state = states[i];
        if (!state.Finished || !state.Succeded || state.Added)
            continue;
        auto *item = new QListWidgetItem(state.Text, lvDevices);
        item->setData(kPortDataRole, FSearches[i]->GetParams().PortNumber);
        FSearches[i]->Added();
    }
    // Everything found is listed; nothing changes until the next search.
    if (allFinished)
        tmrSearch->stop();
}

void TfmSearchDevice::lvDevicesSelectionChanged()
{
    Controller().EnableNext(!lvDevices->selectedItems().isEmpty());
}

void TfmSearchDevice::Prev()
{
    // Going back stops the searches and re-enables Next, which Shown had disabled.
    StopAll();
    Controller().EnableNext(true);
}

void TfmSearchDevice::Home()
{
    StopAll();
    Controller().EnableNext(true);
}

// Unlike Prev and Home, closing releases the searches and waits for their workers.
void TfmSearchDevice::CloseEvent()
{
    tmrSearch->stop();
    ReleaseSearches();
}

// The searches are stopped and the driver disconnected before the selection is checked, so leaving
// with nothing selected still leaves the driver disconnected.
void TfmSearchDevice::Next()
{
    TController &c = Controller();
    StopAll();
    SetNextPageFromGraph();
    TZelmar &d = c.Driver();
    d.Disconnect();
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    if (selected.isEmpty())
        return;
    // The port number saved with the entry finds its search; the first search on that port is
    // taken.
    const int port = selected.first()->data(kPortDataRole).toInt();
    ISearchDevicePtr found;
    for (const ISearchDevicePtr &search : FSearches) {
        if (search->GetParams().PortNumber == port) {
            found = search;
            break;
        }
    }
    // An entry whose search is gone binds nothing.
    if (!found)
        return;
    c.KKTName = found->GetName();
    c.KKTSN = found->GetSerial();
    // The guard disconnects the driver on every way out, including an EError from CheckResult or
    // CheckFirmwareDate.
    struct Disconnecting {
        TZelmar &d;
        ~Disconnecting() { d.Disconnect(); }
    } disconnecting{d};
    d.SetConnectionType(0);
    d.SetProtocolType(0);
    d.SetComNumber(port);
    // The search's rate becomes the driver's code: for example 9600 gives code 2, and a rate not
    // in the table gives code 6.
    d.SetBaudRate(BaudrateToCode(found->GetParams().Baudrate));
    d.SetTimeout(1000);
    CheckResult(d, d.GetECRStatus());
    CheckFirmwareDate(d.ECRSoftDate());
}

} // namespace wizard
