/*
 * Implements two pages for closing the fiscal storage. TfmBeforeCloseFN writes the cashier's name
 * into the administrator's row and moves on. On each show, TfmCloseFN runs the two-step
 * fiscal-mode close and reports the outcome. In X5 mode, after a success, it also reads the
 * closing details into CloseRec and reveals the X5 controls. btnSaveX5Click writes CloseRec to a
 * text file, so it depends on Shown having filled CloseRec first.
 */
#include "wizard/registration/fmuCloseFN.h"

#include "common/DateText.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untTextFiles.h"
#include "wizard/registration/untX5Files.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizard {

namespace {

// This is the longest cashier text the edit field accepts.
constexpr int kCashierLength = 64;
// The system administrator, who closes the fiscal storage: table 2, row 30, field 2.
constexpr int kOperatorsTable = 2;
constexpr int kAdministratorRow = 30;
constexpr int kOperatorNameField = 2;

} // namespace

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *Parent) : TParamPage(Parent)
{
    auto *text = new QLabel(this);
    SetLabelText(text, RegRes(N_("Введите имя и должность кассира и нажмите \"Далее\", \nчтобы закрыть архив ФН")));
    text->setWordWrap(true);
    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    edtCashier->setMaxLength(kCashierLength);
    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Имя и должность кассира:")), edtCashier);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addStretch(1);
}

void TfmBeforeCloseFN::Shown()
{
    edtCashier->setFocus();
}

void TfmBeforeCloseFN::Next()
{
    const QString cashier = edtCashier->text();
    // Text that is only blanks is refused, but the text is written as typed, without trimming.
    if (cashier.trimmed().isEmpty())
        throw EError(RegRes(N_("Введите имя и должность кассира")));
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        // The braces make the guard disconnect before the next page is chosen.
        WriteTableString(d, kOperatorsTable, kAdministratorRow, kOperatorNameField, cashier);
    }
    SetNextPageFromGraph();
}

TfmCloseFN::TfmCloseFN(QWidget *Parent) : TParamPage(Parent)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblFactoryCode = new QLabel(RegRes(N_("Код завода:")), this);
    edtFactoryCode = new QLineEdit(this);
    edtFactoryCode->setObjectName(QStringLiteral("edtFactoryCode"));
    edtFactoryCode->setMaximumWidth(160);
    btnSaveX5 = new QPushButton(RegRes(N_("Сохранить в формате X5...")), this);
    btnSaveX5->setObjectName(QStringLiteral("btnSaveX5"));
    auto *x5 = new QHBoxLayout;
    x5->addWidget(lblFactoryCode);
    x5->addWidget(edtFactoryCode);
    x5->addWidget(btnSaveX5);
    x5->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    layout->addSpacing(12);
    layout->addLayout(x5);
    layout->addStretch(1);
    connect(btnSaveX5, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnSaveX5Click(); }); });
}

void TfmCloseFN::Shown()
{
    // The X5 controls are hidden and CloseRec is reset on every show, so a record from an earlier
    // show is never offered for saving.
    for (QWidget *w : std::initializer_list<QWidget *>{btnSaveX5, lblFactoryCode, edtFactoryCode})
        w->hide();
    lblStatus->clear();
    CloseRec = TX5CloseFNRec();
    TController &c = Controller();
    TZelmar &d = c.Driver();
    // The guard covers the early return after a failure and any exception from the X5 reads below.
    TDisconnectOnExit disconnect(d);
    // The storage closes its fiscal mode in two steps; a closing begun but not built is
    // cancelled, so that the register is not left with an open document.
    int rc = d.FNBeginCloseFiscalMode();
    // The variable begun records whether the first step succeeded; only then is there a document
    // to cancel.
    const bool begun = rc == 0;
    if (begun)
        rc = d.FNCloseFiscalMode();
    if (rc != 0) {
        // The message is built before FNCancelDocument, so ResultCode and its description still
        // belong to the failed step and not to the cancel.
        const QString failure = RegRes(N_("Ошибка при закрытии архива ФН: ")) + QString::number(d.ResultCode()) + QStringLiteral(", ")
                                + d.ResultCodeDescription();
        if (begun)
            d.FNCancelDocument();
        lblStatus->setStyleSheet(QStringLiteral("color: red;"));
        lblStatus->setText(failure);
        return;
    }
    lblStatus->setStyleSheet(QStringLiteral("color: black;"));
    lblStatus->setText(RegRes(N_("Архив ФН успешно закрыт ")));
    // Outside X5 mode, a successful close only shows the message.
    if (!c.X5Mode)
        return;
    TX5CloseFNRec &r = CloseRec;
    r.DocNumber = d.DocumentNumber();
    r.FiscalSign = d.FiscalSignAsString();
    // Each string read from the tables is trimmed of surrounding blanks before it goes into the
    // record.
    r.Address = ReadTableString(d, 18, 1, 9).trimmed();
    r.PayPlace = ReadTableString(d, 18, 1, 14).trimmed();
    r.UserName = ReadTableString(d, 18, 1, 7).trimmed();
    r.INN = ReadTableString(d, 18, 1, 2).trimmed();
    r.RNM = ReadTableString(d, 18, 1, 3).trimmed();
    r.KKTSerial = ReadTableString(d, 18, 1, 1).trimmed();
    r.FFD = GetFFDVersion(d);
    r.Cashier = ReadTableString(d, 18, 1, 8).trimmed();
    // The closing record carries no cashier INN.
    r.CashierINN.clear();
    r.FNSerial = ReadTableString(d, 18, 1, 4).trimmed();
    CheckResult(d, d.FNGetStatus());
    // The closing document's number is set so that FNFindDocument reads the date and time of that
    // document.
    d.SetDocumentNumber(r.DocNumber);
    CheckResult(d, d.FNFindDocument());
    r.DateTime = d.Date() + d.Time();
    CheckResult(d, d.FNGetCurrentSessionParams());
    r.SessionNumber = d.SessionNumber();
    // The controls appear only after every read has succeeded; a throw from CheckResult leaves
    // them hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{btnSaveX5, lblFactoryCode, edtFactoryCode})
        w->show();
}

void TfmCloseFN::btnSaveX5Click()
{
    const QString folder = DocumentsFolder();
    // The file name is built from the closing date, the document kind, the typed factory code and
    // the register's serial number.
    const QString name = X5FileName(TDateTimeToDateTime(CloseRec.DateTime).date(), kX5DocCloseFN, edtFactoryCode->text(),
                                    CloseRec.KKTSerial);
    const QString file = AskSaveFile(this, {TFileDialogKind::Save, folder, name, QStringLiteral("*.txt"), QStringLiteral("txt")});
    // An empty path means the dialog was cancelled, and nothing is written.
    if (!file.isEmpty())
        WriteTextLines(file, X5CloseFNLines(CloseRec));
}

void TfmCloseFN::Next()
{
    SetNextPageFromGraph();
}

} // namespace wizard
