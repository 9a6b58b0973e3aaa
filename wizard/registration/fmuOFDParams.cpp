/*
 * Page for the OFD and tax-authority settings that the registration will use. Shown fills a
 * template list and the nine fields, preferring values already in the registration parameters and
 * reading the register only for empty ones, then keeps a snapshot of them as defaults. Choosing a
 * template loads its file into the fields, and choosing the placeholder restores the snapshot.
 * Save writes the current fields to a file and rebuilds the list. Next validates the fields in a
 * fixed order, converts the ports to numbers and stores everything in RegParams; it writes nothing
 * to the register itself.
 */
#include "wizard/registration/fmuOFDParams.h"

#include "common/Errors.h"
#include "common/INNUtil.h"
#include "driver/core/TZelmar.h"
#include "wizard/frame/WizardDialogs.h"
#include "wizard/frame/WizardErrors.h"
#include "wizard/frame/untController.h"
#include "wizard/registration/RegPageUtils.h"
#include "wizard/registration/RegTexts.h"
#include "wizard/registration/untRegParams.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

namespace wizard {

namespace {

// A port 1..65535 written in decimal digits; nothing for any other text.
std::optional<int> PortValue(const QString &Text)
{
    const std::optional<qint64> port = DecimalNumber(Text, 1, 65535);
    return port ? std::optional<int>(int(*port)) : std::nullopt;
}

int CheckedPort(const QString &Text, const QString &Name)
{
    // Uses the same rule as PortValue, but a bad value throws an error that names the field. For
    // example, "0", "65536" or "" in a required port field fail here.
    const std::optional<int> port = PortValue(Text);
    if (!port)
        throw EError(RegRes(N_("В поле \"%1\" должен быть номер порта от 1 до 65535")).arg(Name));
    return *port;
}

} // namespace

TfmOFDParams::TfmOFDParams(QWidget *Parent) : TParamPage(Parent)
{
    // Each field gets its own maximum length. The two port fields take at most five characters,
    // which is just enough for 65535.
    edtOFDServer = MakeEdit(this, "edtOFDServer", 64);
    edtOFDPort = MakeEdit(this, "edtOFDPort", 5);
    edtOFDName = MakeEdit(this, "edtOFDName", 256);
    edtOFDUrl = MakeEdit(this, "edtOFDUrl", 64);
    edtINNOFD = MakeEdit(this, "edtINNOFD", 12);
    edtTaxOfficeURL = MakeEdit(this, "edtTaxOfficeURL", 64);
    edtServerKM = MakeEdit(this, "edtServerKM", 64);
    edtPortKM = MakeEdit(this, "edtPortKM", 5);
    edtSenderEmail = MakeEdit(this, "edtSenderEmail", 64);
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // Port fields accept digits only. The range 1..65535 is checked later, in Next, through
    // PortValue.
    edtOFDPort->setValidator(new QRegularExpressionValidator(digits, edtOFDPort));
    edtPortKM->setValidator(new QRegularExpressionValidator(digits, edtPortKM));
    for (QLineEdit *port : {edtOFDPort, edtPortKM})
        port->setMaximumWidth(100);
    cbTemplates = new QComboBox(this);
    cbTemplates->setObjectName(QStringLiteral("cbTemplates"));
    cbTemplates->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnOpenTemplate = new QPushButton(RegRes(N_("Открыть шаблон...")), this);
    btnOpenTemplate->setObjectName(QStringLiteral("btnOpenTemplate"));
    btnSaveTemplate = new QPushButton(RegRes(N_("Сохранить шаблон...")), this);
    btnSaveTemplate->setObjectName(QStringLiteral("btnSaveTemplate"));
    lblServerKM = new QLabel(RegRes(N_("Сервер КМ:")), this);
    lblPortKM = new QLabel(RegRes(N_("Порт сервера КМ:")), this);

    auto *fields = new QFormLayout;
    fields->addRow(RegRes(N_("Сервер ОФД (URL):")), edtOFDServer);
    fields->addRow(RegRes(N_("Порт сервера ОФД:")), edtOFDPort);
    fields->addRow(RegRes(N_("Имя ОФД:")), edtOFDName);
    fields->addRow(RegRes(N_("URL ОФД:")), edtOFDUrl);
    fields->addRow(RegRes(N_("ИНН ОФД:")), edtINNOFD);
    fields->addRow(RegRes(N_("URL налог. органа:")), edtTaxOfficeURL);
    fields->addRow(lblServerKM, edtServerKM);
    fields->addRow(lblPortKM, edtPortKM);
    fields->addRow(RegRes(N_("E-mail отправителя:")), edtSenderEmail);
    auto *templates = new QHBoxLayout;
    templates->addWidget(new QLabel(RegRes(N_("Шаблоны:")), this));
    templates->addWidget(cbTemplates, 1);
    templates->addWidget(btnOpenTemplate);
    templates->addWidget(btnSaveTemplate);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(templates);
    layout->addStretch(1);

    // Each handler runs through RunWizardStep. The combo box handler fires on every index change,
    // so any code that refills the list blocks its signals first.
    connect(cbTemplates, &QComboBox::currentIndexChanged, this, [this] { RunWizardStep([this] { cbTemplatesChange(); }); });
    connect(btnOpenTemplate, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnOpenTemplateClick(); }); });
    connect(btnSaveTemplate, &QPushButton::clicked, this, [this] { RunWizardStep([this] { btnSaveTemplateClick(); }); });
}

TOFDTemplate TfmOFDParams::FieldValues() const
{
    // Aggregate initialisation follows TOFDTemplate's member order, the same order SetFieldValues
    // uses. Reordering the members breaks this mapping unless both places change together.
    return {edtOFDServer->text(), edtOFDPort->text(),      edtOFDName->text(),  edtOFDUrl->text(),      edtINNOFD->text(),
            edtTaxOfficeURL->text(), edtServerKM->text(), edtPortKM->text(), edtSenderEmail->text()};
}

void TfmOFDParams::SetFieldValues(const TOFDTemplate &v)
{
    edtOFDServer->setText(v.OFDServer);
    edtOFDPort->setText(v.OFDPort);
    edtOFDName->setText(v.OFDName);
    edtOFDUrl->setText(v.OFDUrl);
    edtINNOFD->setText(v.INNOFD);
    edtTaxOfficeURL->setText(v.TaxOfficeURL);
    edtServerKM->setText(v.ServerKM);
    edtPortKM->setText(v.PortKM);
    edtSenderEmail->setText(v.SenderEmail);
}

void TfmOFDParams::FillTemplates()
{
    cbTemplates->clear();
    // Index 0 is a placeholder with no item data. cbTemplatesChange treats it as a request to
    // restore the defaults.
    cbTemplates->addItem(RegRes(N_("--Выбрать шаблон--")));
    for (const QString &path : ListOFDTemplates())
        cbTemplates->addItem(QFileInfo(path).completeBaseName(), path);
}

void TfmOFDParams::FillFields()
{
    const TRegParams &p = Controller().RegParams;
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    // Each fallback reads the register only when the stored value is empty, or when a port is 0.
    // Passing the read as a std::function keeps it lazy, so fields that are already set cost no
    // register access.
    const auto text = [](const QString &Value, const std::function<QString()> &FromRegister) {
        return !Value.isEmpty() ? Value : FromRegister();
    };
    const auto port = [](int Value, const std::function<int()> &FromRegister) {
        return QString::number(Value != 0 ? Value : FromRegister());
    };
    TOFDTemplate v;
    // OFD server and port are read from the register only when OFD is enabled. Otherwise the
    // stored values are shown as they are, and a port of 0 appears as an empty field.
    if (p.OFDEnabled) {
        v.OFDServer = text(p.OFDServer, [&] { return ReadTableString(d, 19, 1, 1); });
        v.OFDPort = port(p.OFDPort, [&] { return ReadTableInteger(d, 19, 1, 2); });
    } else {
        v.OFDServer = p.OFDServer;
        v.OFDPort = p.OFDPort != 0 ? QString::number(p.OFDPort) : QString();
    }
    v.OFDName = text(p.OFDName, [&] { return ReadTableString(d, 18, 1, 10); });
    v.OFDUrl = text(p.OFDUrl, [&] { return ReadTableString(d, 18, 1, 11); });
    v.INNOFD = text(p.OFDINN, [&] { return ReadTableString(d, 18, 1, 12); });
    // The tax authority URL falls back to TaxServiceURL(), not to a value from the register.
    v.TaxOfficeURL = text(p.TaxOfficeURL, [] { return TaxServiceURL(); });
    // Marking-server values are read from the register only for format 1.2. For other formats the
    // stored values are shown, and a PortKM of 0 appears as an empty field.
    if (p.FFD == kFFD12) {
        v.ServerKM = text(p.ServerKM, [&] { return ReadTableString(d, 19, 1, 5); });
        v.PortKM = port(p.PortKM, [&] { return ReadTableInteger(d, 19, 1, 6); });
    } else {
        v.ServerKM = p.ServerKM;
        v.PortKM = p.PortKM != 0 ? QString::number(p.PortKM) : QString();
    }
    v.SenderEmail = text(p.SenderEmail, [&] { return ReadTableStringOpt(d, 18, 1, 15); });
    // Only the text fields are trimmed; the two ports and the tax URL are left as they are.
    for (QString *value : {&v.OFDServer, &v.OFDName, &v.OFDUrl, &v.INNOFD, &v.ServerKM, &v.SenderEmail})
        *value = value->trimmed();
    SetFieldValues(v);
}

void TfmOFDParams::Shown()
{
    // Blocking signals keeps FillTemplates and setCurrentIndex from calling cbTemplatesChange.
    // Without it, the fields would be overwritten with the old FDefaults before FillFields runs.
    const QSignalBlocker blocker(cbTemplates);
    const TRegParams &p = Controller().RegParams;
    FillTemplates();
    cbTemplates->setCurrentIndex(0);
    edtOFDServer->setEnabled(p.OFDEnabled);
    edtOFDPort->setEnabled(p.OFDEnabled);
    const bool marking = p.FFD == kFFD12;
    for (QWidget *w : std::initializer_list<QWidget *>{edtServerKM, edtPortKM, lblServerKM, lblPortKM})
        w->setEnabled(marking);
    FillFields();
    // The values just filled become the defaults that choosing the placeholder entry restores.
    FDefaults = FieldValues();
    (p.OFDEnabled ? edtOFDServer : edtOFDName)->setFocus();
}

void TfmOFDParams::LoadTemplate(const QString &FileName)
{
    SetFieldValues(ReadOFDTemplate(FileName));
}

void TfmOFDParams::cbTemplatesChange()
{
    const int index = cbTemplates->currentIndex();
    // Index 0 is the placeholder, and -1 (an empty list) is handled the same way: both restore
    // FDefaults.
    if (index <= 0) {
        SetFieldValues(FDefaults);
        return;
    }
    LoadTemplate(cbTemplates->itemData(index).toString());
}

void TfmOFDParams::btnOpenTemplateClick()
{
    // An empty name means the dialog was cancelled. In either case the combo box selection is left
    // as it is.
    const QString file = AskOpenFile(this, {TFileDialogKind::Open, OFDTemplatesDir(), QString(), QStringLiteral("*.xml"), QString()});
    if (!file.isEmpty())
        LoadTemplate(file);
}

void TfmOFDParams::btnSaveTemplateClick()
{
    const QString file = AskSaveFile(this, {TFileDialogKind::Save, OFDTemplatesDir(), QString(), QStringLiteral("*.xml"),
                                            QStringLiteral("xml")});
    if (file.isEmpty())
        return;
    // Saves the current nine fields, then rebuilds the list so that a newly created file shows up.
    WriteOFDTemplate(file, FieldValues());
    // Signals are blocked so the rebuild and the index restore do not reload the fields. The old
    // index is kept while it is still in range; otherwise the placeholder is selected.
    const QSignalBlocker blocker(cbTemplates);
    const int selected = cbTemplates->currentIndex();
    FillTemplates();
    cbTemplates->setCurrentIndex(selected < cbTemplates->count() ? selected : 0);
}

void TfmOFDParams::Next()
{
    TController &c = Controller();
    TRegParams &p = c.RegParams;
    const TOFDTemplate v = FieldValues();
    // Checks run in this order and the first failure throws, so the user sees one error at a time.
    // OFD server and port are required only when OFD is enabled.
    if (p.OFDEnabled) {
        CheckNotEmpty(v.OFDServer, RegRes(N_("Сервер ОФД")));
        CheckNotEmpty(v.OFDPort, RegRes(N_("Порт сервера ОФД")));
    }
    CheckNotEmpty(v.OFDName, RegRes(N_("Имя ОФД")));
    CheckNotEmpty(v.OFDUrl, RegRes(N_("URL ОФД")));
    CheckNotEmpty(v.INNOFD, RegRes(N_("ИНН ОФД")));
    CheckNotEmpty(v.TaxOfficeURL, RegRes(N_("URL налог. органа")));
    // A tax URL other than TaxServiceURL() needs confirmation: OK continues, while Cancel throws
    // an error and the page stays open.
    if (v.TaxOfficeURL != TaxServiceURL()
        && !AskOkCancel(this, RegRes(N_("Внимание!")),
                        RegRes(N_("URL налогового органа отличается от \n\"%1\"\nПродолжить?")).arg(TaxServiceURL())))
        throw EError(RegRes(N_("Исправьте URL налогового органа")));
    const bool marking = p.FFD == kFFD12;
    if (marking) {
        CheckNotEmpty(v.ServerKM, RegRes(N_("Сервер KM")));
        CheckNotEmpty(v.PortKM, RegRes(N_("Порт сервера KM")));
    }
    if (!IsValidEmail(v.SenderEmail))
        throw EError(RegRes(N_("Введен некорректный E-mail отправителя")));
    // An INN that fails the check and text that IsValidINN cannot convert produce different
    // messages.
    try {
        if (!IsValidINN(v.INNOFD.trimmed()))
            throw EError(RegRes(N_("ИНН ОФД не валидный!")));
    } catch (const EConvertError &) {
        throw EError(RegRes(N_("Ошибка в ИНН ОФД")));
    }
    // Ports the register will use must be real ports; one it will not use may stay empty.
    int ofdPort = 0;
    // For example, with OFD disabled, "" or "70000" become 0 and "7777" stays 7777; with OFD
    // enabled, the first two throw.
    if (p.OFDEnabled)
        ofdPort = CheckedPort(v.OFDPort, RegRes(N_("Порт сервера ОФД")));
    else if (const std::optional<int> port = PortValue(v.OFDPort))
        ofdPort = *port;
    int portKM = 0;
    if (marking)
        portKM = CheckedPort(v.PortKM, RegRes(N_("Порт сервера KM")));
    else if (const std::optional<int> port = PortValue(v.PortKM))
        portKM = *port;

    // Values are stored only after every check has passed, so a failed Next leaves RegParams
    // unchanged. The ports are stored as the numbers computed above, not as text.
    p.OFDServer = v.OFDServer;
    p.OFDPort = ofdPort;
    p.OFDName = v.OFDName;
    p.OFDUrl = v.OFDUrl;
    p.OFDINN = v.INNOFD;
    p.TaxOfficeURL = v.TaxOfficeURL;
    p.ServerKM = v.ServerKM;
    p.PortKM = portKM;
    p.SenderEmail = v.SenderEmail;
    SetNextPageFromGraph();
}

} // namespace wizard
