/*
 * One settings page serves three links, chosen by TNetLink and described in kLinkPages. Shown
 * reads the register's current settings through the wizard's driver into the form: wired links
 * from the octet cells of table 16, WiFi from the text cells of table 22 and the SSID and password
 * cells of table 21. Next checks the port and the addresses, writes the link choice, DHCP flag,
 * addresses and port, then disconnects the driver and picks the next page before showing the
 * restart notice. Member pointers in kAddressRows let one loop reach all four address edits. A
 * static wired address and its port are also stored in the controller.
 */
#include "wizard/network/fmuNetParams.h"

#include "common/StrictConvert.h"
#include "common/ui/MessageBoxes.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"
#include "wizard/network/NetAddress.h"
#include "wizard/registration/RegPageUtils.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace wizard {

namespace {

// The register's network cells, row 1.
constexpr int kAddressTable = 16; // the wired links
// Each address takes four octet cells from its first field: IP 3 to 6, gateway 7 to 10, mask 11 to
// 14, DNS 15 to 18.
enum { f16Static = 1, f16IP = 3, f16Gateway = 7, f16Mask = 11, f16DNS = 15 };
constexpr int kLinkTable = 21;
enum { f21Network = 3, f21Port = 4, f21WiFi = 6, f21SSID = 7, f21Password = 8, f21RNDIS = 9 };
constexpr int kWiFiTable = 22;
enum { f22Static = 1, f22IP = 2, f22Mask = 3, f22Gateway = 4, f22DNS = 5 };

// The address fields in form order: where a wired link keeps the address (four octet cells of
// table 16, the first given; the DNS server is shown only) and where WiFi keeps it (dotted text
// in table 22).
struct TAddressRow {
    const char *Name;
    const char *Label;
    // A member pointer to the page's edit, so loops reach edtIP and the others through
    // this->*Field.
    QLineEdit *TfmNetParams::*Field;
    int WiredFirstOctet;
    int WiFiCell;
};
// Form order is IP, mask, gateway, DNS; the labels are marked with N_ and translated where they
// are used.
const TAddressRow kAddressRows[] = {
    {"edtIP", N_("IP адрес:"), &TfmNetParams::edtIP, f16IP, f22IP},
    {"edtMask", N_("Маска:"), &TfmNetParams::edtMask, f16Mask, f22Mask},
    {"edtGateway", N_("Шлюз:"), &TfmNetParams::edtGateway, f16Gateway, f22Gateway},
    {"edtDNS", N_("DNS:"), &TfmNetParams::edtDNS, f16DNS, f22DNS},
};
// What a wired link writes, in the order of its cells: address, gateway, mask.
const TAddressRow *const kWiredWrites[] = {&kAddressRows[0], &kAddressRows[2], &kAddressRows[1]};

struct TLinkPageDef {
    TNetLink Link;
    bool HasDHCP;
    const char *Intro;
    const char *SavedText;
};
const TLinkPageDef kLinkPages[] = {
    {TNetLink::Ethernet, true, N_("Введите настройки сети и нажмите \"Далее\""),
     N_("Настройки Ethernet успешно записаны.\nПерезагрузите устройство и нажмите \"ОК\"")},
    {TNetLink::WiFi, true, N_("Введите настройки сети и нажмите \"Далее\""),
     N_("Настройки WiFi успешно записаны.\nПерезагрузите устройство и нажмите \"ОК\"")},
    {TNetLink::RNDIS, false,
     N_("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и нажмите \"Далее\""),
     N_("Настройки RNDIS успешно записаны.\nПерезагрузите устройство и нажмите \"ОК\"")},
};

// A link with no entry falls back to the Ethernet definition.
const TLinkPageDef &PageDef(TNetLink Link)
{
    for (const TLinkPageDef &d : kLinkPages)
        if (d.Link == Link)
            return d;
    return kLinkPages[0];
}

QString PasswordSetText()
{
    return GetWizardRes("(пароль задан; введите новый, чтобы заменить)");
}

constexpr int kSSIDMaxLength = 32;
constexpr int kPasswordMaxLength = 64;

} // namespace

TfmNetParams::TfmNetParams(TNetLink Link, QWidget *Parent) : TParamPage(Parent), FLink(Link)
{
    const TLinkPageDef &def = PageDef(Link);
    lblIntro = new QLabel(this);
    lblIntro->setWordWrap(true);
    SetLabelText(lblIntro, GetWizardRes(def.Intro));
    auto *form = new QFormLayout;
    // SSID and password exist only on the WiFi page; on the others these pointers stay null.
    if (Link == TNetLink::WiFi) {
        edtSSID = MakeEdit(this, "edtSSID", kSSIDMaxLength);
        edtPassword = MakeEdit(this, "edtPassword", kPasswordMaxLength);
        edtPassword->setEchoMode(QLineEdit::Password);
        form->addRow(GetWizardRes("Точка доступа WiFI:"), edtSSID);
        form->addRow(GetWizardRes("Пароль WiFi:"), edtPassword);
    }
    // RNDIS has no DHCP box, so chkDHCP stays null, and every null check treats that as a static
    // address.
    if (def.HasDHCP) {
        chkDHCP = new QCheckBox(GetWizardRes("Использовать DHCP"), this);
        chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
        form->addRow(chkDHCP);
        connect(chkDHCP, &QCheckBox::toggled, this, [this] { UpdateAddressEnabled(); });
    }
    // The validator limits only characters and length, so text like "999.1" passes here and is
    // rejected by ParseIPv4 on Next. One validator, owned by the page, serves all four edits.
    const auto *addressText = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9. ]{0,15}")), this);
    for (const TAddressRow &row : kAddressRows) {
        QLineEdit *edit = MakeEdit(this, row.Name, 15);
        edit->setValidator(addressText);
        edit->setMaximumWidth(180);
        this->*row.Field = edit;
        auto *label = new QLabel(GetWizardRes(row.Label), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        // Labels and edits are kept together so the DHCP box can enable or disable them as a
        // group.
        FAddressWidgets << label << edit;
    }
    edtPort = MakeEdit(this, "edtPort", 5);
    // Five digits still allow "99999"; StrToPortStrict checks the value on Next.
    edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtPort));
    edtPort->setMaximumWidth(100);
    form->addRow(GetWizardRes("Порт:"), edtPort);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblIntro);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addStretch(1);
}

void TfmNetParams::UpdateAddressEnabled()
{
    // With no DHCP box, as on RNDIS, the address fields are always enabled.
    const bool enabled = !chkDHCP || !chkDHCP->isChecked();
    for (QWidget *w : FAddressWidgets)
        w->setEnabled(enabled);
}

void TfmNetParams::Shown()
{
    TZelmar &d = WizardDriver();
    // The guard disconnects the wizard's driver when Shown returns or throws.
    TDisconnectOnExit disconnect(d);
    if (FLink == TNetLink::WiFi)
        ShowWiFiSettings();
    else
        ShowWiredSettings();
    edtPort->setText(QString::number(ReadTableInteger(d, kLinkTable, 1, f21Port)));
    UpdateAddressEnabled();
    if (FLink == TNetLink::RNDIS)
        edtIP->setFocus();
}

void TfmNetParams::ShowWiredSettings()
{
    TZelmar &d = WizardDriver();
    if (chkDHCP)
        chkDHCP->setChecked(ReadTableInteger(d, kAddressTable, 1, f16Static) == 0);
    for (const TAddressRow &row : kAddressRows)
        (this->*row.Field)->setText(ReadAddressCells(d, kAddressTable, row.WiredFirstOctet));
}

void TfmNetParams::ShowWiFiSettings()
{
    TZelmar &d = WizardDriver();
    edtSSID->setText(ReadTableString(d, kLinkTable, 1, f21SSID));
    // Only whether a password is set is kept; the password itself never reaches the form.
    FPasswordSet = !ReadTableString(d, kLinkTable, 1, f21Password).isEmpty();
    // The field is emptied so that text typed earlier is not written again; the placeholder tells
    // whether a password is set.
    edtPassword->clear();
    edtPassword->setPlaceholderText(FPasswordSet ? PasswordSetText() : QString());
    // The WiFi page always has the DHCP box, because HasDHCP is true for WiFi.
    chkDHCP->setChecked(ReadTableInteger(d, kWiFiTable, 1, f22Static) == 0);
    for (const TAddressRow &row : kAddressRows)
        (this->*row.Field)->setText(ReadTableString(d, kWiFiTable, 1, row.WiFiCell));
}

void TfmNetParams::Next()
{
    const TLinkPageDef &def = PageDef(FLink);
    // The port is checked first, so a bad port ends Next before the driver is touched.
    const int port = StrToPortStrict(edtPort->text().trimmed());
    TZelmar &d = WizardDriver();
    TDisconnectOnExit disconnect(d);
    if (FLink == TNetLink::WiFi) {
        WriteWiFi(port);
    } else {
        const bool isStatic = !chkDHCP || !chkDHCP->isChecked();
        // Every address is checked before the first cell is written.
        std::vector<TOctets> octets;
        if (isStatic)
            for (const TAddressRow *row : kWiredWrites)
                octets.push_back(AddressOfField((this->*row->Field)->text(), GetWizardRes(row->Label)));
        // With DHCP, only the link flags, the static flag, the port and the RNDIS flag are
        // written; the address cells keep what they held.
        WriteTableValue(d, kLinkTable, 1, f21Network, 1);
        WriteTableValue(d, kLinkTable, 1, f21WiFi, 0);
        WriteTableValue(d, kAddressTable, 1, f16Static, isStatic ? 1 : 0);
        if (isStatic) {
            size_t i = 0;
            for (const TAddressRow *row : kWiredWrites)
                WriteAddressCells(d, kAddressTable, row->WiredFirstOctet, octets[i++]);
            TController &c = Controller();
            // Only a static address reaches the controller; under DHCP the controller's IP and
            // port stay as they were.
            c.IP = OctetsToStr(octets[0]);
            c.TCPPort = port;
        }
        WriteTableValue(d, kLinkTable, 1, f21Port, port);
        WriteTableValue(d, kLinkTable, 1, f21RNDIS, FLink == TNetLink::RNDIS ? 1 : 0);
    }
    // The link is closed before the page changes and the message box opens.
    d.Disconnect();
    SetNextPageFromGraph();
    ShowInfoBox(ApplicationTitle(), GetWizardRes(def.SavedText));
}

void TfmNetParams::WriteWiFi(int Port)
{
    const bool isStatic = !chkDHCP->isChecked();
    QStringList addresses;
    if (isStatic)
        for (const TAddressRow &row : kAddressRows) {
            const QString text = (this->*row.Field)->text().trimmed();
            // A DNS server is not required; every other address is.
            if (row.Field == &TfmNetParams::edtDNS && text.isEmpty())
                addresses << QString();
            else
                addresses << OctetsToStr(AddressOfField(text, GetWizardRes(row.Label)));
        }
    TZelmar &d = WizardDriver();
    WriteTableValue(d, kLinkTable, 1, f21Network, 1);
    WriteTableValue(d, kLinkTable, 1, f21WiFi, 1);
    WriteTableString(d, kLinkTable, 1, f21SSID, edtSSID->text());
    // An empty password field keeps the stored password; a typed password is written and then
    // cleared from the form.
    if (!edtPassword->text().isEmpty()) {
        WriteTableString(d, kLinkTable, 1, f21Password, edtPassword->text());
        FPasswordSet = true;
        edtPassword->clear();
        edtPassword->setPlaceholderText(PasswordSetText());
    }
    WriteTableValue(d, kWiFiTable, 1, f22Static, isStatic ? 1 : 0);
    // Under DHCP the WiFi address cells keep their earlier text.
    if (isStatic) {
        int i = 0;
        for (const TAddressRow &row : kAddressRows)
            WriteTableString(d, kWiFiTable, 1, row.WiFiCell, addresses[i++]);
    }
    // Choosing WiFi turns the RNDIS flag off.
    WriteTableValue(d, kLinkTable, 1, f21RNDIS, 0);
    WriteTableValue(d, kLinkTable, 1, f21Port, Port);
}

} // namespace wizard
