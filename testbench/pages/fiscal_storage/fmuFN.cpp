#include "testbench/pages/fiscal_storage/fmuFN.h"

#include "common/DateText.h"
#include "common/FNCodeTables.h"
#include "common/LangUtils.h"
#include "common/PrinterTypes.h"
#include "common/ReportLines.h"
#include "common/StrictConvert.h"
#include "common/untTypes.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/pages/fiscal_storage/untFNReport.h"
#include "testbench/pages/status/untPageDialogs.h"
#include "testbench/pages/status/untStatusReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kButtonColumns = 2;

struct TButtonDef {
    const char *Name;
    const char *Caption;
    void (TfmFN::*Click)();
    const char *Hint = nullptr;
};

const TButtonDef kButtons[] = {
    {"btnGetStatus", N_("Запрос статуса ФН"), &TfmFN::btnGetStatusClick},
    {"btnGetSerial", N_("Запрос номера ФН"), &TfmFN::btnGetSerialClick},
    {"btnGetExpirationTime", N_("Запрос срока действ. ФН"), &TfmFN::btnGetExpirationTimeClick},
    {"btnGetVersion", N_("Запрос версии ФН"), &TfmFN::btnGetVersionClick},
    {"btnReadFiscalBarcode", N_("Прочитать QR чека"), &TfmFN::btnReadFiscalBarcodeClick},
    {"btnResetState", N_("Сбросить состояние ФН"), &TfmFN::btnResetStateClick},
    {"btnCancelDocument", N_("Отменить документ в ФН"), &TfmFN::btnCancelDocumentClick},
    {"btnFindDocument", N_("Найти фиск. документ"), &TfmFN::btnFindDocumentClick},
    {"btnOpenSession", N_("Открыть смену в ФН"), &TfmFN::btnOpenSessionClick},
    {"btnBeginOpenSession", N_("Начать откр. смены в ФН"), &TfmFN::btnBeginOpenSessionClick},
    {"btnBeginCloseSession", N_("Начать закр. смены в ФН"), &TfmFN::btnBeginCloseSessionClick},
    {"btnCloseSession", N_("Закрыть смену в ФН"), &TfmFN::btnCloseSessionClick},
    {"btnSessionParams", N_("Параметры текущей смены"), &TfmFN::btnSessionParamsClick},
    {"btnDocumentSize", N_("Запрос размера док-та в ФН"), &TfmFN::btnDocumentSizeClick},
    {"btnBeginCloseFiscalMode", N_("Начать закр. фиск. режима"), &TfmFN::btnBeginCloseFiscalModeClick},
    {"btnCloseFiscalMode", N_("Закрыть фиск. режим"), &TfmFN::btnCloseFiscalModeClick},
    {"btnBeginCalculationReport", N_("Начать отчет о сост. расчетов"), &TfmFN::btnBeginCalculationReportClick},
    {"btnBuildCalculationReport", N_("Сформ. отчет о сост. расчетов"), &TfmFN::btnBuildCalculationReportClick},
    {"btnCountersSync", N_("Синхр регистры со счетч. ФН"), &TfmFN::btnCountersSyncClick},
    {"btnFreeMemoryResource", N_("Запр. ресурса своб. памяти ФН"), &TfmFN::btnFreeMemoryResourceClick},
    {"btnImplementation", N_("Запрос исполнения ФН"), &TfmFN::btnImplementationClick},
    {"btnOSUSupportStatus", N_("Запрос статуса поддержки ОСУ"), &TfmFN::btnOSUSupportStatusClick},
    {"btnUpdateKeys", N_("Обновление ключей ОКП"), &TfmFN::btnUpdateKeysClick, N_("Требуется прошивка 13.02.23 и новее")},
    {"btnSave", N_("Сохранить..."), &TfmFN::btnSaveClick},
};

QLineEdit *NumberEdit(const char *Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(QStringLiteral("0"), Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    // Digits and the full stop only; other keys are swallowed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
    return edit;
}

QString CodeAndText(int Code, const QString &Text) { return HexCode(Code) + QStringLiteral(", ") + Text; }

} // namespace

TfmFN::TfmFN(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(GetRes("Состояние ФН"));
    edtRequestType = NumberEdit("edtRequestType", this);
    edtDocumentNumber = NumberEdit("edtDocumentNumber", this);
    Memo = CreateReportMemo(this);

    auto *fields = new QHBoxLayout;
    for (auto [caption, edit] : {std::pair{N_("Код запроса:"), edtRequestType}, {N_("№ документа:"), edtDocumentNumber}}) {
        auto *label = new QLabel(GetRes(caption), this);
        label->setBuddy(edit);
        fields->addWidget(label);
        fields->addWidget(edit);
    }
    fields->addStretch(1);

    auto *grid = new QGridLayout;
    int index = 0;
    for (const TButtonDef &def : kButtons) {
        auto *button = new QPushButton(GetRes(def.Caption), this);
        button->setObjectName(QString::fromLatin1(def.Name));
        if (def.Hint)
            button->setToolTip(GetRes(def.Hint));
        connect(button, &QPushButton::clicked, this, def.Click);
        grid->addWidget(button, index / kButtonColumns, index % kButtonColumns);
        Buttons << button;
        ++index;
    }
    grid->setRowStretch(grid->rowCount(), 1);

    auto *body = new QHBoxLayout;
    body->addWidget(Memo, 1);
    body->addLayout(grid);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(body, 1);
}

const QByteArray &TfmFN::UpdateKeysCommand()
{
    static const QByteArray command("\xFE\xE1\x00\x00\x00\x00", 6);
    return command;
}

void TfmFN::RunAction(const std::function<void(TReportLines &Report, TDriver &Driver)> &Action, bool ClearOutput)
{
    RunOperation([&] {
        if (ClearOutput)
            Memo->clear();
        TReportLines report(MemoSink(Memo));
        Action(report, *Driver());
    });
}

void TfmFN::btnGetStatusClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNGetStatus());
        AddFNLifeState(r, d.FNLifeState());
        r.AddLine(GetRes("Текущий документ"), CodeAndText(d.FNCurrentDocument(), FNStatusDocumentTypeToStr(d.FNCurrentDocument())));
        r.AddLine(GetRes("Данные документа"), CodeAndText(d.FNDocumentData(), FNDocumentDataToStr(d.FNDocumentData())));
        r.AddLine(GetRes("Состояние смены"), CodeAndText(d.FNSessionState(), FNSessionStateToStr(d.FNSessionState())));
        r.AddLine(GetRes("Флаги предупреждения"), CodeAndText(d.FNWarningFlags(), QString::number(d.FNWarningFlags())));
        r.AddLine(GetRes("Дата и время ФН"), DateAndTimeToStr(d.Date(), d.Time()));
        r.AddLine(GetRes("Номер ФН"), d.SerialNumber());
        r.AddLine(GetRes("Номер последнего ФД"), UInt32Text(d.DocumentNumber()));
    });
}

void TfmFN::btnGetSerialClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNGetSerial());
        r.AddLine(GetRes("Номер ФН"), d.SerialNumber());
    });
}

void TfmFN::btnGetExpirationTimeClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNGetExpirationTime());
        r.AddLine(GetRes("Срок действия ФН"), DateToStr(d.Date()));
        r.AddLine(GetRes("Кол-во оставшихся отчетов о перерегистрации"), QString::number(d.FreeRegistration()));
        r.AddLine(GetRes("Выполнено отчетов о перерегистрации"), QString::number(d.RegistrationNumber()));
    });
}

void TfmFN::btnGetVersionClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNGetVersion());
        r.AddLine(GetRes("Версия ПО ФН"), d.FNSoftVersion());
        r.AddLine(GetRes("Тип ПО ФН"), CodeAndText(d.FNSoftType(), FNVersionTypeToStr(d.FNSoftType())));
    });
}

void TfmFN::btnReadFiscalBarcodeClick()
{
    RunAction([this](TReportLines &, TDriver &d) {
        d.SetDocumentNumber(static_cast<int>(StrToUInt32Strict(edtDocumentNumber->text())));
        Check(d.FNReadFiscalBarcode());
        Memo->setPlainText(d.BarCode());
    });
}

void TfmFN::btnResetStateClick()
{
    RunAction([this](TReportLines &, TDriver &d) {
        d.SetRequestType(StrToInt32Strict(edtRequestType->text()));
        Check(d.FNResetState());
    });
}

void TfmFN::btnCancelDocumentClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.FNCancelDocument()); });
}

void TfmFN::btnFindDocumentClick()
{
    RunAction([this](TReportLines &r, TDriver &d) {
        d.SetDocumentNumber(static_cast<int>(StrToUInt32Strict(edtDocumentNumber->text())));
        Check(d.FNFindDocument());
        r.AddLine(GetRes("Тип фиск. документа"), QString::number(d.DocumentType()) + QStringLiteral(", ") + FNFindDocumentTypeToStr(d.DocumentType()));
        r.AddBool(GetRes("Получена ли квитанция из ОФД"), d.OFDTicketReceived());
        AddDocumentData(r, d);
    });
}

void TfmFN::btnOpenSessionClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.OpenSession());
        Check(d.GetShortECRStatus());
        r.AddPlain(GetRes("Состояние обновления ключей:"));
        r.AddPlain(GetUpdateKeysResult(d.UpdateKeysResultCode(), d.UpdateKeysStatus()));
    });
}

void TfmFN::btnBeginOpenSessionClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.FNBeginOpenSession()); });
}

void TfmFN::btnBeginCloseSessionClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.FNBeginCloseSession()); });
}

void TfmFN::btnCloseSessionClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.PrintReportWithCleaning()); });
}

void TfmFN::btnSessionParamsClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNGetCurrentSessionParams());
        r.AddLine(GetRes("Номер смены"), QString::number(d.SessionNumber()));
        r.AddLine(GetRes("Состояние смены"), QString::number(d.FNSessionState()));
        r.AddLine(GetRes("Номер чека"), QString::number(d.ReceiptNumber()));
    });
}

void TfmFN::btnDocumentSizeClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        if (d.FNGetDocumentSize() != 0)
            return;
        r.AddLine(GetRes("Размер текущего документа для ОФД, байт"), QString::number(d.DocumentSize()));
        r.AddLine(GetRes("Размер текущего уведомления о реализации маркированных товаров для ОИСМ, байт"),
                  QString::number(d.NotificationSize()));
    });
}

void TfmFN::btnBeginCloseFiscalModeClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.FNBeginCloseFiscalMode()); });
}

void TfmFN::btnCloseFiscalModeClick()
{
    // Irreversible: asked first, and a Cancel leaves the page as it was.
    if (!AskOkCancel(this, GetRes("Закрытие фискального режима?"),
                     GetRes("Вы уверены, что хотите произвести закрытие фискального режима?\nДанное действие необратимо.")))
        return;
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNCloseFiscalMode());
        r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
        r.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
    });
}

void TfmFN::btnBeginCalculationReportClick()
{
    RunAction([](TReportLines &, TDriver &d) { Check(d.FNBeginCalculationStateReport()); });
}

void TfmFN::btnBuildCalculationReportClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        Check(d.FNBuildCalculationStateReport());
        r.AddLine(GetRes("Номер ФД"), UInt32Text(d.DocumentNumber()));
        r.AddLine(GetRes("Фискальный признак"), UInt32Text(d.FiscalSign()));
        r.AddLine(GetRes("Кол-во неподтвержденных документов"), QString::number(d.DocumentCount()));
        r.AddLine(GetRes("Дата первого неподтвержденного документа"), DateAndTimeToStr(d.Date(), d.Time()));
    });
}

void TfmFN::btnCountersSyncClick()
{
    // Neither clears the output nor looks at the result.
    RunAction([](TReportLines &, TDriver &d) { d.FNCountersSync(); }, false);
}

void TfmFN::btnFreeMemoryResourceClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        if (d.FNGetFreeMemoryResource() != 0)
            return;
        r.AddLine(GetRes("Ресурс данных 5 летнего хранения"), UInt32Text(d.FN5YearResource()) + QLatin1Char(' ') + GetRes("документов"));
        r.AddLine(GetRes("Ресурс данных 30 дневного хранения"), UInt32Text(d.FN30DayResource()) + QLatin1Char(' ') + GetRes("Кб"));
        if (d.FNMarkingFillPercentage() >= 0)
            r.AddLine(GetRes("Процент заполнения оласти хранения увед. о реализации маркир. товара"),
                      QString::number(d.FNMarkingFillPercentage()) + QStringLiteral(" %"));
    });
}

void TfmFN::btnImplementationClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        if (d.FNGetImplementation() == 0)
            r.AddLine(GetRes("Исполнение ФН:"), d.FNImplementation());
    });
}

void TfmFN::btnOSUSupportStatusClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        if (d.FNGetOSUSupportStatus() == 0)
            r.AddLine(GetRes("Статус поддержки ОСУ:"), OSUSupportStatusToStr(d.FNOSUSupportStatus()));
    });
}

void TfmFN::btnUpdateKeysClick()
{
    RunAction([](TReportLines &r, TDriver &d) {
        QByteArray answer;
        Check(d.SendCommand(UpdateKeysCommand(), answer));
        if (answer.isEmpty())
            return;
        r.AddPlain(GetRes("Результат обновления ключей ОКП: "));
        r.AddPlain(UpdateKeysAnswerToStr(static_cast<quint8>(answer[0])));
    });
}

void TfmFN::btnSaveClick()
{
    RunGuarded([this] {
        const QString fileName = AskSaveFileName(
            this, GetRes("Текстовые файлы (*.txt)") + QStringLiteral(";;") + GetRes("Все файлы (*.*)"), QStringLiteral("txt"));
        if (!fileName.isEmpty())
            SaveReportLines(fileName, MemoLines(Memo));
    });
}
