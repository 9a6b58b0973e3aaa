/*
 * Lets the user choose between a serial port and TCP and enter the system administrator's
 * password. Next writes that password into the wizard's driver as both the administrator's and the
 * current password, then hands the chosen row to SetNextPageFromGraph.
 */
#include "wizard/search/fmuSelectPortType.h"

#include "common/StrictConvert.h"
#include "wizard/frame/WizardText.h"
#include "wizard/frame/untController.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace wizard {

TfmSelectPortType::TfmSelectPortType(QWidget *Parent) : TParamPage(Parent)
{
    lbPortType = new QListWidget(this);
    lbPortType->setObjectName(QStringLiteral("lbPortType"));
    lbPortType->addItems({GetWizardRes("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")});
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    // Digits only, at most nine, so any accepted value stays below the 32-bit limit; an empty
    // field passes the validator and is left to StrToInt32Strict.
    edtPassword->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtPassword));
    edtPassword->setMaximumWidth(160);
    auto *password = new QFormLayout;
    password->addRow(GetWizardRes("Пароль системного администратора:"), edtPassword);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbPortType, 1);
    layout->addLayout(password);
    connect(lbPortType, &QListWidget::itemDoubleClicked, this, [this] { NextOnDoubleClick(); });
}

void TfmSelectPortType::Shown()
{
    // Row 0, the COM port, is preselected each time the page is shown.
    lbPortType->setCurrentRow(0);
    lbPortType->setFocus();
    edtPassword->setText(QString::number(WizardDriver().SysAdminPassword()));
}

void TfmSelectPortType::Next()
{
    TZelmar &d = WizardDriver();
    d.SetSysAdminPassword(StrToInt32Strict(edtPassword->text()));
    // The current password is set from the value just stored, so later commands run with the
    // administrator's rights.
    d.SetPassword(d.SysAdminPassword());
    SetNextPageFromGraph(lbPortType->currentRow());
}

// A double click anywhere on the page, not only on a list item, advances as Next does.
void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *Event)
{
    TParamPage::mouseDoubleClickEvent(Event);
    NextOnDoubleClick();
}

} // namespace wizard
