/*
 * A modal dialog for picking a computer name. KnownComputerNames gathers the local host name and
 * the hosts-file names through addUnique, which drops empty names and case-insensitive duplicates.
 * TfmCompName shows them in a list above an edit: choosing an item copies it into the edit, a
 * double-click accepts at once, and OK is enabled only while the trimmed text is non-empty.
 * BrowseComputer builds the dialog, seeds it with the caller's name and returns the trimmed text
 * on OK.
 */
#include "common/ui/CompName.h"

#include "common/CommonTexts.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The first spelling seen is kept: "Host" then "host" leaves only "Host".
void addUnique(QStringList &names, QSet<QString> &seen, const QString &name)
{
    const QString key = name.toLower();
    if (name.isEmpty() || seen.contains(key))
        return;
    seen.insert(key);
    names << name;
}

} // namespace

QStringList HostNamesFromHostsFile(const QString &FileName)
{
    QStringList names;
    QSet<QString> seen;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < fields.size(); ++i)
            addUnique(names, seen, fields.at(i));
    }
    return names;
}

QStringList KnownComputerNames()
{
    QStringList names;
    QSet<QString> seen;
    // Added first so that the local name wins over any hosts-file spelling of the same name.
    addUnique(names, seen, QHostInfo::localHostName());
    for (const QString &name : HostNamesFromHostsFile(QStringLiteral("/etc/hosts")))
        addUnique(names, seen, name);
    return names;
}

TfmCompName::TfmCompName(const QString &Title, const QStringList &Names, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("fmCompName"));
    setWindowTitle(Title.isEmpty() ? CommonText(CommonTexts::BrowseComputerTitle) : Title);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *lblList = new QLabel(CommonText(CommonTexts::KnownComputersLabel), this);
    lstComputers = new QListWidget(this);
    lstComputers->setObjectName(QStringLiteral("lstComputers"));
    lstComputers->addItems(Names);
    lblList->setBuddy(lstComputers);
    auto *lblName = new QLabel(CommonText(CommonTexts::ComputerNameLabel), this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblName->setBuddy(edtName);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    layout->addWidget(lblList);
    layout->addWidget(lstComputers);
    layout->addWidget(lblName);
    layout->addWidget(edtName);
    layout->addWidget(buttons);

    // A click or moving through the list copies the name; the automatic first item a list takes
    // when it gets the focus does not overwrite what the user typed.
    connect(lstComputers, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current, QListWidgetItem *previous) {
                if (previous)
                    lstComputersCurrentItemChanged(current);
            });
    // itemClicked covers a click on the item that is already current, which raises no
    // currentItemChanged.
    connect(lstComputers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lstComputersCurrentItemChanged(item); });
    connect(lstComputers, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        edtName->setText(item->text());
        accept();
    });
    connect(edtName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The name is checked again here, so an empty or blank name never closes the dialog as
        // Accepted.
        if (!ComputerName().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    resize(360, 320);
    // Centred on the screen, and kept on it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // boundedTo shrinks the frame to the available area, so a dialog larger than the screen
        // still has its top-left corner on it.
        QRect frame(QPoint(0, 0), size().boundedTo(area.size()));
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    edtName->setFocus();
    // Sets OK's state for the edit's initial empty text.
    UpdateButtons();
}

QString TfmCompName::ComputerName() const
{
    return edtName->text().trimmed();
}

void TfmCompName::SetComputerName(const QString &Name)
{
    edtName->setText(Name);
    // MatchFixedString compares without case, so "HOST" selects the item "host".
    const auto matches = lstComputers->findItems(Name.trimmed(), Qt::MatchFixedString);
    if (!matches.isEmpty()) {
        // Signals are blocked so that selecting the match does not replace the caller's spelling
        // in the edit with the item's.
        const QSignalBlocker block(lstComputers);
        lstComputers->setCurrentItem(matches.first());
    }
}

void TfmCompName::lstComputersCurrentItemChanged(QListWidgetItem *Current)
{
    if (Current)
        edtName->setText(Current->text());
}

void TfmCompName::UpdateButtons()
{
    btnOK->setEnabled(!ComputerName().isEmpty());
}

bool BrowseComputer(const QString &Title, QString &ComputerName)
{
    TfmCompName dialog(Title, KnownComputerNames());
    dialog.SetComputerName(ComputerName);
    // An accepted dialog with an empty name also returns false, and ComputerName keeps its value
    // on every false return.
    if (dialog.exec() != QDialog::Accepted || dialog.ComputerName().isEmpty())
        return false;
    ComputerName = dialog.ComputerName();
    return true;
}

QString BrowseComputer(const QString &Title)
{
    QString name;
    return BrowseComputer(Title, name) ? name : QString();
}
