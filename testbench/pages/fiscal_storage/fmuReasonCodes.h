#pragma once
// The dialog "Коды причин изменения сведений о ККТ": the 32-bit mask of the reasons for a change
// of the register's data (format 1.2), one check box per reason in a scrolling list. The bench
// makes it once at start-up; its boxes keep their states in the settings store under the
// dialog's name.

#include <QDialog>
#include <vector>

class QCheckBox;
class QScrollArea;

class TfmReasonCodes : public QDialog {
    Q_OBJECT
public:
    explicit TfmReasonCodes(QWidget *Parent = nullptr);
    // Saves the boxes' states.
    ~TfmReasonCodes() override;

    // Checks the box of every reason whose bit is set, clears the others.
    void SetCode(quint32 Code);
    // The mask of the checked boxes.
    quint32 GetCode() const;

    // The boxes, each with its bit number.
    std::vector<std::pair<QCheckBox *, int>> Boxes;
    QScrollArea *List = nullptr;

protected:
    // The wheel moves the list: the vertical bar, the horizontal one while Shift is held.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// Makes the bench's dialog at start-up; Parent (the main window) owns it.
void CreateReasonCodesDialog(QWidget *Parent);
// The bench's dialog; made for Owner, which then owns it, when there is none.
TfmReasonCodes &ReasonCodesDialog(QWidget *Owner);
