#include "wizard/frame/fmuConnectDevice.h"

#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wizard {

QString TDriverVersion::Text() const
{
    return QString::asprintf("%d.%d.%d.%d", Major, Minor, Release, Build);
}

QString DriverMissingText()
{
    return QStringLiteral("Внимание! Не установлен драйвер ФР\r\nДля корректной работы установите драйвер версии не ниже ")
           + kMinDriverVersion.Text() + QStringLiteral(" и перезапустите приложение");
}

QString DriverTooOldText()
{
    return QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\nДля корректной работы необходима версия не ниже ")
           + kMinDriverVersion.Text();
}

TfmConnectDevice::TfmConnectDevice(QWidget *Parent) : TParamPage(Parent)
{
    auto *text = new QLabel(QStringLiteral(
                                "Подключите ККТ к компьютеру кабелем или по сети и включите её.\n\n"
                                "Дождитесь звукового сигнала, который означает, что ККТ готова к работе, "
                                "и нажмите \"Далее\"."),
                            this);
    text->setWordWrap(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    lblInfo->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmConnectDevice::Shown()
{
    TController &c = Controller();
    lblInfo->hide();
    if (!c.CreateDriver()) {
        SetLabelText(lblInfo, DriverMissingText());
        lblInfo->show();
        c.EnableNext(false);
        c.EnableSettings(false);
        return;
    }
    TZelmar &d = c.Driver();
    const TDriverVersion version{d.DriverMajorVersion(), d.DriverMinorVersion(), d.DriverRelease(), d.DriverBuild()};
    if (version < kMinDriverVersion) {
        SetLabelText(lblInfo, DriverTooOldText());
        lblInfo->show();
        c.EnableNext(false);
        return;
    }
    c.EnableNext(true);
}

void TfmConnectDevice::Next()
{
    SetNextPageFromGraph();
}

} // namespace wizard
