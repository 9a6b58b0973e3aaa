#pragma once
// Unit CompName: BrowseComputer, a small modal dialog in place of the system's
// network-computer browser. It lists the host names this machine knows (the local host name and
// the names in the hosts file) and lets the user type any other name. It is centred on the
// screen.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

// Shows the dialog with Title; True and the chosen name (trimmed) on OK with a non-empty name,
// False when the user cancels. ComputerName's value on entry is offered as the initial text.
bool BrowseComputer(const QString &Title, QString &ComputerName);
// The same as one value: the chosen name, or empty on cancel.
QString BrowseComputer(const QString &Title);

// The host names in a hosts file ("address name [aliases...]", "#" starts a comment), in file
// order, without duplicates (case-insensitive). A missing file gives none.
QStringList HostNamesFromHostsFile(const QString &FileName);
// The names the dialog lists: the local host name first, then /etc/hosts, without duplicates.
QStringList KnownComputerNames();

class TfmCompName : public QDialog {
    Q_OBJECT
public:
    explicit TfmCompName(const QString &Title, const QStringList &Names, QWidget *Parent = nullptr);

    QString ComputerName() const;
    void SetComputerName(const QString &Name);
    QListWidget *List() const { return lstComputers; }
    QLineEdit *Edit() const { return edtName; }

private:
    void lstComputersCurrentItemChanged(QListWidgetItem *Current);
    void UpdateButtons();

    QListWidget *lstComputers = nullptr;
    QLineEdit *edtName = nullptr;
    class QPushButton *btnOK = nullptr;
};
