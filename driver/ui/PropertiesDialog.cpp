/*
 * Builds and runs the driver's settings dialog. The constructor creates the widgets, copies the
 * driver's connection properties into them under the driver's mutex, lists the logical devices and
 * enables the fields the chosen type uses. OK goes through apply, which parses the password,
 * writes the form into the driver, closes a link that no longer matches and saves the settings.
 * Check and search close the driver's own link, then run a separate TZelmar filled through
 * writeConnection. The logical device buttons edit the stored list by device number and redraw it.
 */
#include "driver/ui/PropertiesDialog.h"

#include "common/ComPort.h"
#include "common/LangUtils.h"
#include "common/PortMap.h"
#include "common/StrictConvert.h"
#include "driver/catalogue/Catalogue.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/settings/DriverSettings.h"
#include "driver/settings/LogicalDevices.h"
#include "driver/transports/Transport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <climits>

namespace zelmar {
namespace {

// A combo box entry: the connection type, kept as item data, and its untranslated text, which is
// translated when the entry is added.
struct ConnectionTypeItem {
    int type;
    const char *text;
};

// The connection types the dialog offers.
constexpr ConnectionTypeItem kConnectionTypes[] = {
    {kConnectionSerial, N_("Последовательный порт")},
    {kConnectionTcp, N_("TCP/IP")},
    {kConnectionBuiltIn, N_("Встроенная виртуальная ККТ")},
};

// Rate indices 0 to 9 are offered; each item's data is the index the driver stores, and its text
// is the rate IntToBaudRate gives for it.
constexpr int kBaudRateCount = 10;
constexpr int kMaxTimeoutMs = 600000;

QSpinBox *spin(int min, int max, const char *name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// One list line for a logical device: a leading "* " marks the active device, followed by its
// number, name, port and the rate for its stored index.
QString deviceLine(const LogicalDevice &d, bool active)
{
    return QStringLiteral("%1%2: %3 (COM%4, %5)")
        .arg(active ? QStringLiteral("* ") : QString())
        .arg(d.number)
        .arg(d.name)
        .arg(d.comNumber)
        .arg(IntToBaudRate(d.baudRate));
}

} // namespace

// The order matters: the widgets must exist before loadFromDriver fills them, and updateControls
// runs last so that enabling follows the loaded type.
PropertiesDialog::PropertiesDialog(TZelmar &driver, QWidget *parent) : QDialog(parent), m_driver(driver)
{
    setObjectName(QStringLiteral("ZelmarPropertiesDialog"));
    setWindowTitle(DriverRes("Свойства драйвера"));
    createControls();
    loadFromDriver();
    fillLogicalDevices();
    updateControls();
}

// Lays out the connection group, the logical device group, the check and search buttons with the
// result label, and OK and Cancel; the widgets are kept as members for the other methods.
void PropertiesDialog::createControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *connection = new QGroupBox(DriverRes("Подключение"), this);
    auto *form = new QFormLayout(connection);
    cbConnectionType = new QComboBox(connection);
    cbConnectionType->setObjectName(QStringLiteral("cbConnectionType"));
    // Only the types in kConnectionTypes are listed; loadFromDriver adds one more entry for a
    // stored type outside them.
    for (const ConnectionTypeItem &item : kConnectionTypes)
        cbConnectionType->addItem(DriverRes(item.text), item.type);
    form->addRow(DriverRes("Тип подключения:"), cbConnectionType);

    cbComNumber = new QComboBox(connection);
    cbComNumber->setObjectName(QStringLiteral("cbComNumber"));
    // Each item's data is the port number, so findData with a number selects that port.
    for (int n = portmap::kFirstPort; n <= portmap::kLastPort; ++n)
        cbComNumber->addItem(QStringLiteral("COM%1").arg(n), n);
    lblPortPath = new QLabel(connection);
    lblPortPath->setObjectName(QStringLiteral("lblPortPath"));
    auto *portLine = new QHBoxLayout;
    portLine->addWidget(cbComNumber);
    portLine->addWidget(lblPortPath, 1);
    form->addRow(DriverRes("Порт:"), portLine);

    cbBaudRate = new QComboBox(connection);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    for (int i = 0; i < kBaudRateCount; ++i)
        cbBaudRate->addItem(QString::number(IntToBaudRate(i)), i);
    form->addRow(DriverRes("Скорость:"), cbBaudRate);

    edtIPAddress = new QLineEdit(connection);
    edtIPAddress->setObjectName(QStringLiteral("edtIPAddress"));
    form->addRow(DriverRes("IP адрес:"), edtIPAddress);
    edtComputerName = new QLineEdit(connection);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    form->addRow(DriverRes("Имя компьютера:"), edtComputerName);
    chkUseIPAddress = new QCheckBox(DriverRes("Использовать IP адрес"), connection);
    chkUseIPAddress->setObjectName(QStringLiteral("chkUseIPAddress"));
    form->addRow(QString(), chkUseIPAddress);
    seTCPPort = spin(1, 65535, "seTCPPort", connection);
    form->addRow(DriverRes("TCP порт:"), seTCPPort);
    seTimeout = spin(1, kMaxTimeoutMs, "seTimeout", connection);
    form->addRow(DriverRes("Таймаут, мс:"), seTimeout);
    seTCPConnectionTimeout = spin(1, kMaxTimeoutMs, "seTCPConnectionTimeout", connection);
    form->addRow(DriverRes("Таймаут подключения, мс:"), seTCPConnectionTimeout);
    // The password is edited as text and parsed only by apply and the check, so a bad entry is
    // reported then rather than blocked while typing.
    edtPassword = new QLineEdit(connection);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    form->addRow(DriverRes("Пароль:"), edtPassword);
    layout->addWidget(connection);

    auto *devices = new QGroupBox(DriverRes("Логические устройства"), this);
    auto *ldLayout = new QVBoxLayout(devices);
    lstLogicalDevices = new QListWidget(devices);
    lstLogicalDevices->setObjectName(QStringLiteral("lstLogicalDevices"));
    ldLayout->addWidget(lstLogicalDevices);
    auto *ldLine = new QHBoxLayout;
    edtLDName = new QLineEdit(devices);
    edtLDName->setObjectName(QStringLiteral("edtLDName"));
    edtLDName->setPlaceholderText(DriverRes("Имя"));
    btnAddLD = new QPushButton(DriverRes("Добавить"), devices);
    btnAddLD->setObjectName(QStringLiteral("btnAddLD"));
    btnDeleteLD = new QPushButton(DriverRes("Удалить"), devices);
    btnDeleteLD->setObjectName(QStringLiteral("btnDeleteLD"));
    btnActivateLD = new QPushButton(DriverRes("Сделать активным"), devices);
    btnActivateLD->setObjectName(QStringLiteral("btnActivateLD"));
    ldLine->addWidget(edtLDName, 1);
    ldLine->addWidget(btnAddLD);
    ldLine->addWidget(btnDeleteLD);
    ldLine->addWidget(btnActivateLD);
    ldLayout->addLayout(ldLine);
    layout->addWidget(devices);

    auto *checkLine = new QHBoxLayout;
    btnCheck = new QPushButton(DriverRes("Проверка связи"), this);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnSearch = new QPushButton(DriverRes("Поиск"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    checkLine->addWidget(btnCheck);
    checkLine->addWidget(btnSearch);
    checkLine->addStretch(1);
    layout->addLayout(checkLine);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    layout->addWidget(lblResult);

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    // OK goes through the overridden accept, which closes the dialog only when apply succeeds.
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertiesDialog::reject);
    // Type, port and the IP checkbox decide which fields apply and which port path is shown, so
    // each change re-runs updateControls.
    connect(cbConnectionType, &QComboBox::currentIndexChanged, this, &PropertiesDialog::updateControls);
    connect(cbComNumber, &QComboBox::currentIndexChanged, this, &PropertiesDialog::updateControls);
    connect(chkUseIPAddress, &QCheckBox::toggled, this, &PropertiesDialog::updateControls);
    connect(btnAddLD, &QPushButton::clicked, this, &PropertiesDialog::addLogicalDevice);
    connect(btnDeleteLD, &QPushButton::clicked, this, &PropertiesDialog::deleteLogicalDevice);
    connect(btnActivateLD, &QPushButton::clicked, this, &PropertiesDialog::activateLogicalDevice);
    connect(btnCheck, &QPushButton::clicked, this, &PropertiesDialog::checkConnection);
    connect(btnSearch, &QPushButton::clicked, this, &PropertiesDialog::searchDevice);
}

void PropertiesDialog::loadFromDriver()
{
    // Holds the driver's mutex so another thread cannot change the properties while they are read.
    QMutexLocker lock(&m_driver.mutex());
    const int type = m_driver.ConnectionType();
    int typeIndex = cbConnectionType->findData(type);
    if (typeIndex < 0) {
        // A type the dialog does not offer stays selected until the user picks another.
        cbConnectionType->addItem(DriverRes("Тип подключения %1").arg(type), type);
        // The added entry is the last one: a stored type outside the three offered becomes a
        // fourth entry at index 3.
        typeIndex = cbConnectionType->count() - 1;
    }
    cbConnectionType->setCurrentIndex(typeIndex);
    // Values out of range select nothing.
    cbComNumber->setCurrentIndex(cbComNumber->findData(m_driver.ComNumber()));
    // findData returns -1 for a value that matches no item, and index -1 clears the selection;
    // writeConnection then leaves the driver's value unchanged.
    cbBaudRate->setCurrentIndex(cbBaudRate->findData(m_driver.BaudRate()));
    edtIPAddress->setText(m_driver.IPAddress());
    edtComputerName->setText(m_driver.ComputerName());
    chkUseIPAddress->setChecked(m_driver.UseIPAddress());
    seTCPPort->setValue(m_driver.TCPPort());
    seTimeout->setValue(m_driver.Timeout());
    seTCPConnectionTimeout->setValue(m_driver.TCPConnectionTimeout());
    edtPassword->setText(QString::number(m_driver.Password()));
}

void PropertiesDialog::updateControls()
{
    // Port and rate apply only to type 0; address, computer name, the IP checkbox, TCP port and
    // connection time-out apply only to type 6, with the address used when the box is checked and
    // the name when it is not. Time-out and password are not disabled here.
    const int type = cbConnectionType->currentData().toInt();
    const bool serial = type == kConnectionSerial;
    const bool tcp = type == kConnectionTcp;
    cbComNumber->setEnabled(serial);
    cbBaudRate->setEnabled(serial);
    btnSearch->setEnabled(true);
    edtIPAddress->setEnabled(tcp && chkUseIPAddress->isChecked());
    edtComputerName->setEnabled(tcp && !chkUseIPAddress->isChecked());
    chkUseIPAddress->setEnabled(tcp);
    seTCPPort->setEnabled(tcp);
    seTCPConnectionTimeout->setEnabled(tcp);
    // With no port selected, or an empty path from portmap, the label says the port was not found.
    const QString path = cbComNumber->currentIndex() >= 0 ? portmap::PathForPort(cbComNumber->currentData().toInt()) : QString();
    lblPortPath->setText(path.isEmpty() ? DriverRes("(порт не найден)") : path);
}

// Copies the form into d, which is either the driver or a probe; the emulator state file is taken
// from the driver, so a probe of the built-in register uses the same state.
void PropertiesDialog::writeConnection(TZelmar &d) const
{
    d.SetConnectionType(cbConnectionType->currentData().toInt());
    // With nothing selected, d keeps its current port; the rate below works the same way.
    if (cbComNumber->currentIndex() >= 0)
        d.SetComNumber(cbComNumber->currentData().toInt());
    if (cbBaudRate->currentIndex() >= 0)
        d.SetBaudRate(cbBaudRate->currentData().toInt());
    d.SetIPAddress(edtIPAddress->text().trimmed());
    d.SetComputerName(edtComputerName->text().trimmed());
    d.SetUseIPAddress(chkUseIPAddress->isChecked());
    d.SetTCPPort(seTCPPort->value());
    d.SetTimeout(seTimeout->value());
    d.SetTCPConnectionTimeout(seTCPConnectionTimeout->value());
    d.SetEmulatorStateFile(m_driver.EmulatorStateFile());
}

// The password text is parsed before the lock is taken, so a bad entry writes nothing and the
// dialog stays open.
bool PropertiesDialog::apply()
{
    qint32 password = 0;
    if (!TryStrToInt32Strict(edtPassword->text(), &password)) {
        lblResult->setText(DriverRes("Неверный пароль"));
        return false;
    }
    QMutexLocker lock(&m_driver.mutex());
    writeConnection(m_driver);
    m_driver.SetPassword(password);
    // Only a link that no longer matches the new settings is closed; a matching link stays open.
    if (m_driver.isConnectionOpen() && !m_driver.linkMatchesSettings())
        m_driver.closeConnection(); // the next call uses the new connection

    // Saving comes after the driver was updated, so if saving fails the driver already holds the
    // new values while the dialog stays open.
    if (!saveDriverSettings(m_driver)) {
        lblResult->setText(DriverRes("Не удалось сохранить настройки"));
        return false;
    }
    return true;
}

void PropertiesDialog::accept()
{
    if (apply())
        QDialog::accept();
}

void PropertiesDialog::showResult(const TZelmar &d)
{
    lblResult->setText(QStringLiteral("(%1) %2").arg(d.ResultCode()).arg(d.ResultCodeDescription()));
}

int PropertiesDialog::checkConnection()
{
    // The driver's own link may hold the port the check needs.
    m_driver.closeConnection();
    // A separate TZelmar keeps the check from changing the driver's own settings; if the password
    // does not parse, the probe keeps its own default.
    TZelmar probe;
    writeConnection(probe);
    qint32 password = 0;
    if (TryStrToInt32Strict(edtPassword->text(), &password))
        probe.SetPassword(password);
    // Reading the device metrics serves as the connection test; on success the model description
    // is shown.
    const int rc = probe.GetDeviceMetrics();
    if (rc == kOk)
        lblResult->setText(DriverRes("Связь установлена. Модель: ") + probe.UDescription());
    else
        showResult(probe);
    probe.closeConnection();
    return rc;
}

// Runs a device search on a probe built from the form, without the password. On success the form
// switches to the serial type and selects the port and rate found; these reach the driver only on
// OK.
int PropertiesDialog::searchDevice()
{
    m_driver.closeConnection();
    TZelmar probe;
    writeConnection(probe);
    const int rc = probe.FindDevice();
    if (rc != kOk) {
        showResult(probe);
        return rc;
    }
    cbConnectionType->setCurrentIndex(cbConnectionType->findData(kConnectionSerial));
    cbComNumber->setCurrentIndex(cbComNumber->findData(probe.ComNumber()));
    cbBaudRate->setCurrentIndex(cbBaudRate->findData(probe.BaudRate()));
    lblResult->setText(DriverRes("Устройство найдено: ")
                       + QStringLiteral("%1, COM%2, %3").arg(probe.UDescription()).arg(probe.ComNumber()).arg(IntToBaudRate(probe.BaudRate())));
    return rc;
}

// Each item keeps the device's number in Qt::UserRole, so delete and activate act on a device
// number rather than a row.
void PropertiesDialog::fillLogicalDevices()
{
    lstLogicalDevices->clear();
    const int active = logical_devices::active();
    for (const LogicalDevice &d : logical_devices::all()) {
        auto *item = new QListWidgetItem(deviceLine(d, d.number == active), lstLogicalDevices);
        item->setData(Qt::UserRole, d.number);
    }
}

void PropertiesDialog::addLogicalDevice()
{
    LogicalDevice d;
    d.name = edtLDName->text().trimmed();
    if (d.name.isEmpty()) {
        lblResult->setText(DriverRes("Введите имя логического устройства"));
        return;
    }
    // Without a selected port or rate, the device gets the first port and rate index 0.
    d.comNumber = cbComNumber->currentIndex() >= 0 ? cbComNumber->currentData().toInt() : portmap::kFirstPort;
    d.baudRate = cbBaudRate->currentIndex() >= 0 ? cbBaudRate->currentData().toInt() : 0;
    d.computerName = edtComputerName->text().trimmed();
    d.timeout = seTimeout->value();
    // A result of 0 from add is reported as a failed write.
    if (logical_devices::add(d) == 0) {
        lblResult->setText(resultCodeText(kFileError));
        return;
    }
    edtLDName->clear();
    fillLogicalDevices();
}

void PropertiesDialog::deleteLogicalDevice()
{
    QListWidgetItem *item = lstLogicalDevices->currentItem();
    if (item && logical_devices::remove(item->data(Qt::UserRole).toInt()) == logical_devices::Change::WriteFailed)
        lblResult->setText(resultCodeText(kFileError));
    // The list is redrawn even when nothing was selected or the removal failed.
    fillLogicalDevices();
}

void PropertiesDialog::activateLogicalDevice()
{
    QListWidgetItem *item = lstLogicalDevices->currentItem();
    if (!item)
        return;
    // The device may have been removed since the list was drawn; in that case the list is only
    // redrawn.
    const auto d = logical_devices::find(item->data(Qt::UserRole).toInt());
    if (!d) {
        fillLogicalDevices();
        return;
    }
    if (!logical_devices::setActive(d->number)) {
        lblResult->setText(resultCodeText(kFileError));
        return;
    }
    // Only the form receives the device's port, rate, computer name and time-out; the connection
    // type stays as it is, and the driver gets these values on OK.
    cbComNumber->setCurrentIndex(cbComNumber->findData(d->comNumber));
    cbBaudRate->setCurrentIndex(cbBaudRate->findData(d->baudRate));
    edtComputerName->setText(d->computerName);
    seTimeout->setValue(d->timeout);
    fillLogicalDevices();
}

} // namespace zelmar

// The dialog is shown only with a QApplication on its own thread; otherwise the result is
// kNoUserInterface. The result is kOk whether the dialog was closed with OK or Cancel.
int ShowPropertiesDialog(TZelmar &driver)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return zelmar::kNoUserInterface;
    zelmar::PropertiesDialog dialog(driver, QApplication::activeWindow());
    dialog.exec();
    return zelmar::kOk;
}
