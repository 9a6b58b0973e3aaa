/*
 * Implements the registration preview and result pages. The preview reads both serial numbers into
 * the controller's RegParams, shows the report without its header in the preview layout, and
 * registers on Next. The result page reads the registration result into the same RegParams and
 * builds the report with its header at the printer's width. Print and save both use the text shown
 * in the box, while the X5 save writes the X5 report from RegParams.
 */
#include "wizard/registration/fmuFiscalization.h"

#include "common/DateText.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegReport.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untRegistration.h"
#include "wizard/registration/untTextFiles.h"
#include "wizard/registration/untX5Files.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wizard {

// Both pages share this box. It is read-only, does not wrap lines and uses a fixed-width font, so
// the slip's columns line up.
QPlainTextEdit *MakeReportBox(QWidget *Parent)
{
    auto *box = new QPlainTextEdit(Parent);
    box->setObjectName(QStringLiteral("memReport"));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

// --- the preview -----------------------------------------------------------------------------

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *Parent) : TParamPage(Parent)
{
    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    memReport = MakeReportBox(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(memReport, 1);
}

void TfmFiscalizationBefore::Shown()
{
    // This is a reference, so the serial numbers read below stay in the controller for the pages
    // that follow.
    TRegParams &p = Controller().RegParams;
    lblHeading->setText(p.FirstTime ? RegRes(N_("Будет произведена регистрация ККТ со следующими параметрами:"))
                                    : RegRes(N_("Будет произведена перерегистрация ККТ со следующими параметрами:")));
    memReport->clear();
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    CheckResult(d, d.ReadSerialNumber());
    // Both serial numbers are read through SerialNumber(), so the register's serial must be copied
    // before FNGetSerial is called.
    p.KKTSerial = d.SerialNumber();
    CheckResult(d, d.FNGetSerial());
    p.FNSerial = d.SerialNumber();
    // The layout is set before Clear and BuildRegReport so that every line uses the preview
    // widths.
    SetPreviewLayout(FSlip);
    FSlip.Clear();
    BuildRegReport(FSlip, p, false);
    memReport->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

void TfmFiscalizationBefore::Next()
{
    TZelmar &d = WizardDriver();
    {
        TDisconnectOnExit disconnect(d);
        // If RegisterKKT throws, SetNextPageFromGraph is skipped; the guard still disconnects in
        // either case.
        RegisterKKT(d, Controller().RegParams);
    }
    SetNextPageFromGraph();
}

// --- the result ------------------------------------------------------------------------------

TfmFiscalizationInfo::TfmFiscalizationInfo(QWidget *Parent) : TParamPage(Parent)
{
    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    auto *cabinet = new QLabel(RegRes(N_("Необходимо зарегистрировать ККТ в личном кабинете ОФД")), this);
    QFont bold = cabinet->font();
    bold.setBold(true);
    cabinet->setFont(bold);
    auto *next = new QLabel(this);
    SetLabelText(next, RegRes(N_("Для продолжения нажмите \"Далее\"")));
    memReport = MakeReportBox(this);
    btnPrint = new QPushButton(RegRes(N_("Распечатать чек для регистрации в ЛК ОФД")), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnSave = new QPushButton(RegRes(N_("Сохранить...")), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSaveX5 = new QPushButton(RegRes(N_("Сохранить в формате X5...")), this);
    btnSaveX5->setObjectName(QStringLiteral("btnSaveX5"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnSaveX5);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(memReport, 1);
    layout->addLayout(buttons);
    layout->addWidget(cabinet);
    layout->addWidget(next);

    connect(btnPrint, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnPrintClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnSaveClick(); }); });
    connect(btnSaveX5, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnSaveX5Click(); }); });
}

void TfmFiscalizationInfo::Shown()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    // The X5 save button is shown only in X5 mode.
    btnSaveX5->setVisible(c.X5Mode);
    lblHeading->setText(p.FirstTime ? RegRes(N_("Произведена фискализация ККТ со следующими параметрами:"))
                                    : RegRes(N_("Произведена перерегистрация ККТ со следующими параметрами:")));
    memReport->clear();
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // The result is read into p before the report is built, so the header fields come from this
    // registration.
    ReadRegistrationResult(d, p);
    // The width comes from the printer; SetPrintLayout falls back to 40 when that value is not
    // positive.
    SetPrintLayout(FSlip, PrinterCharsPerLine(d));
    FSlip.Clear();
    BuildRegReport(FSlip, p, true);
    memReport->setPlainText(FSlip.Lines().join(QLatin1Char('\n')));
}

QStringList TfmFiscalizationInfo::ReportLines() const
{
    const QString text = memReport->toPlainText();
    // An empty box gives an empty list rather than the single empty line that split would return.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TfmFiscalizationInfo::btnPrintClick()
{
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // The printout is exactly what the box shows.
    PrintSlipLines(d, ReportLines());
}

void TfmFiscalizationInfo::btnSaveClick()
{
    const QString folder = DocumentsFolder();
    // The dialog offers "Fiscalization.txt" in the documents folder.
    const QString file = AskSaveFile(this, {TFileDialogKind::Save, folder, QStringLiteral("Fiscalization.txt"),
                                            QStringLiteral("*.txt"), QStringLiteral("txt")});
    if (!file.isEmpty())
        WriteTextLines(file, ReportLines());
}

void TfmFiscalizationInfo::btnSaveX5Click()
{
    const TRegParams &p = Controller().RegParams;
    const QString folder = DocumentsFolder();
    // The file name is built from the registration date, the document type, the factory code and
    // the register's serial number, all taken from RegParams.
    const QString name = X5FileName(TDateTimeToDateTime(p.DateTime).date(), p.DocType, p.X5FactoryCode, p.KKTSerial);
    const QString file = AskSaveFile(this, {TFileDialogKind::Save, folder, name, QStringLiteral("*.txt"), QStringLiteral("txt")});
    if (!file.isEmpty())
        WriteTextLines(file, X5RegReportLines(p));
}

void TfmFiscalizationInfo::Next()
{
    SetNextPageFromGraph();
}

} // namespace wizard
