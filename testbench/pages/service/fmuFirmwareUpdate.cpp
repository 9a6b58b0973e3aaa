/*
 * Lays out the firmware page: a file field with a browse button, a method list and a read-only
 * status line. Start runs three checks in order: connection, fiscal-storage version, then shift.
 * Any check that warns stops the start when the user cancels. Otherwise the page writes the method
 * and file name to the driver, calls UpdateFirmware and starts a timer that polls the status until
 * it is no longer kStatusRunning. The cancel button only calls CancelFirmwareUpdate.
 */
#include "testbench/pages/service/fmuFirmwareUpdate.h"

#include "common/LangUtils.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPageKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using Page = TfmFirmwareUpdate;
using F = TField<Page>;
using B = TButton<Page>;
using P = TProp;
using M = TMethod;

constexpr int kSerialPort = 0;
constexpr int kCardPort = 3;
constexpr int kShiftClosed = 4;
constexpr int kCardTable = 14;

const F kFields[] = {
    F::Text(&Page::edtFileName, "edtFileName", N_("Файл прошивки:")).Feeds(P::FileName).MaxLength(100)
        .SideButton(&Page::btnFileName, "btnFileName", N_("..."), &Page::ChooseFileClick),
    F::List(&Page::cbUpdateFirmwareMethod, "cbUpdateFirmwareMethod", N_("Метод обновления прошивки:"),
            IndexItems({N_("DFU (подключение по USB)"), N_("XMODEM (подключение по RS-232)")}))
        .Feeds(P::UpdateFirmwareMethod),
    F::Output(&Page::edtStatus, "edtStatus", N_("Состояние обновления:")),
};

const B kButtons[] = {
    B("btnStart", N_("Начать обновление прошивки")).Click(&Page::StartClick),
    B("btnCancel", N_("Прервать обновление прошивки")).Calls(M::CancelFirmwareUpdate, TResultUse::Ignore),
};

// The warnings: lines joined by CR LF; OK goes on, Cancel stops the update.
bool Warn(QWidget *Page, std::initializer_list<QString> Lines)
{
    QStringList lines(Lines);
    return WarnOkCancel(Page, GetRes("Внимание!"), lines.join(QStringLiteral("\r\n")));
}

} // namespace

bool IsFNCompatibleToFFD12(const QString &FNSoftVersion)
{
    // Only these two exact, case-sensitive substrings match: "FN 1.2" would not.
    return FNSoftVersion.contains(QStringLiteral("fn 1.2")) || FNSoftVersion.contains(QStringLiteral("fn_v_1_2"));
}

TfmFirmwareUpdate::TfmFirmwareUpdate(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Прошивка"));
    SetPageLayout(this, Column({FieldGrid(this, kFields), ButtonRow(this, kButtons), Stretch()}));
    FTimer = new QTimer(this);
    // The timer is created stopped; only StartClick starts it.
    FTimer->setInterval(kStatusIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TfmFirmwareUpdate::TimerTimer);
}

bool TfmFirmwareUpdate::Polling() const { return FTimer->isActive(); }

void TfmFirmwareUpdate::ChooseFileClick()
{
    // When the field is empty, the dialog opens on a default file name.
    const QString start = edtFileName->text().isEmpty() ? QStringLiteral("upd_app.bin") : edtFileName->text();
    const QString fileName = AskOpenFileName(this, QStringLiteral("*.bin (*.bin);;*.* (*)"), start);
    if (!fileName.isEmpty())
        edtFileName->setText(fileName);
}

bool TfmFirmwareUpdate::CheckConnection(TDriver &d)
{
    const int rc = d.GetECRStatus();
    // A negative code aborts the operation. A positive one lets the update go on without the port
    // check, so only a zero result leads to the warnings below.
    if (rc < 0)
        Abort();
    if (rc > 0)
        return true;
    const QString noDfu = GetRes("Данный тип подключения не поддерживает прошивку по dfu.");
    // Only the two named ports warn; any other port passes.
    switch (d.PortNumber()) {
    case kSerialPort:
        return Warn(this, {noDfu, GetRes("Выберите xmodem или подключите аппарат по USB."), GetRes("Все равно продолжить?")});
    case kCardPort: {
        d.SetTableNumber(kCardTable);
        d.SetRowNumber(1);
        d.SetFieldNumber(1);
        const int read = d.ReadTable();
        if (read < 0)
            Abort();
        const QString menu = QString::fromUtf8(FIXED_("10. Сервис - SD-Карта"));
        // A failed read with a positive code, or a nonzero field value, gives the first warning; a
        // zero value gives the second.
        if (read > 0 || d.ValueOfFieldInteger() != 0)
            return Warn(this, {noDfu, GetRes("Следует подключиться к УМ напрямую по MicroUSB"), GetRes("или установите карту памяти"),
                               GetRes("и прошейте через меню ") + u'"' + menu + QStringLiteral("\"."), GetRes("Все равно продолжить?")});
        return Warn(this, {noDfu, GetRes("Прошейте через меню ") + u'"' + menu, GetRes("или подключите напрямую к УМ кабель MicroUSB"),
                           GetRes("Все равно продолжить?")});
    }
    default: return true;
    }
}

bool TfmFirmwareUpdate::CheckFiscalStorage(TDriver &d)
{
    const int rc = d.FNGetVersion();
    if (rc < 0)
        Abort();
    // The version is checked only after a zero result; a positive code lets the update go on
    // without a warning.
    if (rc > 0 || IsFNCompatibleToFFD12(d.FNSoftVersion()))
        return true;
    return Warn(this, {GetRes("Установленная в ККТ версия ФН скорее всего"), GetRes("несовместима c прошивкой для ФФД 1.2."),
                       GetRes("Если вы пытаетесь установить прошивку "), GetRes("для ФФД 1.2, то это может привести к "),
                       GetRes("блокировке ККТ."), GetRes("Вы уверены, что хотите продолжить?")});
}

bool TfmFirmwareUpdate::CheckShift(TDriver &d)
{
    const int rc = d.GetECRStatus();
    if (rc < 0)
        Abort();
    // The warning appears only when the status was read with code 0 and the mode differs from
    // kShiftClosed.
    if (rc == 0 && d.ECRMode() != kShiftClosed)
        return Warn(this, {GetRes("Смена не закрыта. Продолжить?")});
    return true;
}

void TfmFirmwareUpdate::StartClick()
{
    RunOperation([&] {
        TDriver &d = *Driver();
        // Checks short-circuit, so a later check and its warning run only after the earlier ones
        // passed.
        if (!CheckConnection(d) || !CheckFiscalStorage(d) || !CheckShift(d))
            return;
        WriteFields(this, d, {P::UpdateFirmwareMethod, P::FileName});
        d.UpdateFirmware();
        // One step runs at once, so the status shows before the first 300 ms tick.
        TimerTimer();
        FTimer->start();
    });
}

void TfmFirmwareUpdate::TimerTimer()
{
    TDriver &d = *Driver();
    const int status = d.UpdateFirmwareStatus();
    edtStatus->setText(QString::number(status) + QStringLiteral(", ") + d.UpdateFirmwareStatusMessage());
    // Any status other than kStatusRunning stops the polling, including error states.
    if (status != kStatusRunning)
        FTimer->stop();
}
