/*
 * Builds the about dialog in code: a bold title, a form of two version lines, a clickable web-site
 * label and an OK button. The layout fixes the dialog to its content's size. ShowAboutBox runs it
 * modally.
 */
#include "testbench/shell/fmuAbout.h"

#include "common/LangUtils.h"
#include "common/VersionInfo.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr const char kWebSite[] = "https://www.oskari.example/";

QLabel *BoldLabel(const QString &Text, QWidget *Parent)
{
    auto *label = new QLabel(Text, Parent);
    QFont font = label->font();
    font.setBold(true);
    // Scales the label's own font by 1.2, so the title follows whatever base font the style gives.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}
} // namespace

TfmAbout::TfmAbout(QWidget *Parent) : QDialog(Parent), TBaseForm(this)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(GetRes("О программе"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldLabel(GetRes("Тест драйвера кассовой техники"), this));

    auto *versions = new QFormLayout;
    auto *lblDriverVersion = new QLabel(GetFileVersionInfoStr(), this);
    lblDriverVersion->setObjectName(QStringLiteral("lblDriverVersion"));
    auto *lblTestVersion = new QLabel(GetFileVersionInfoStr(), this);
    lblTestVersion->setObjectName(QStringLiteral("lblTestVersion"));
    versions->addRow(GetRes("Версия драйвера:"), lblDriverVersion);
    versions->addRow(GetRes("Версия теста драйвера:"), lblTestVersion);
    layout->addLayout(versions);

    auto *lblWebSite = new QLabel(this);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblWebSite->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kWebSite)));
    lblWebSite->setTextFormat(Qt::RichText);
    // With external links enabled, a click hands the address to the system browser instead of only
    // emitting linkActivated.
    lblWebSite->setOpenExternalLinks(true);
    layout->addWidget(lblWebSite);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK's accepted signal ends the exec() in ShowAboutBox.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget *Owner)
{
    // The dialog lives on the stack: exec() blocks until it closes, and the dialog is destroyed on
    // return.
    TfmAbout about(Owner);
    about.exec();
}
