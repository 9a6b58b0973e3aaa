#pragma once
// Helpers of the bench shell tests: recorded message boxes, a clean settings key, and small
// test pages that log the operations the shell calls on them.

#include "common/RegistryStore.h"
#include "common/ui/MessageBoxes.h"
#include "testbench/shell/untPageCatalogue.h"
#include "testbench/shell/untPages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <vector>

// Catches every message box for the lifetime of the object.
class TMessageRecorder {
public:
    struct TBox {
        TMessageKind Kind;
        QString Title;
        QString Text;
    };
    TMessageRecorder()
    {
        FPrevious = SetMessageBoxHook([this](TMessageKind kind, const QString &title, const QString &text) {
            Boxes.push_back({kind, title, text});
            if (OnBox)
                OnBox();
        });
    }
    ~TMessageRecorder() { SetMessageBoxHook(FPrevious); }
    TMessageRecorder(const TMessageRecorder &) = delete;
    TMessageRecorder &operator=(const TMessageRecorder &) = delete;

    std::vector<TBox> Boxes;
    std::function<void()> OnBox;  // runs inside the hook, while the box would be on screen

private:
    TMessageBoxHook FPrevious;
};

inline void ClearBenchSettings()
{
    TRegistryStore store;
    store.DeleteKey(QString::fromLatin1(kBenchParamsKey));
}

// What the shell called on the test pages, in order ("A.UpdatePage", "B.UpdateObject", ...).
QStringList &PageLog();

// A page with a text field, a five-item list and a button; it logs its operations.
class TfmProbePage : public TPage {
    Q_OBJECT
public:
    TfmProbePage(const QString &Tag, QWidget *Parent) : TPage(Parent), FTag(Tag)
    {
        auto *layout = new QVBoxLayout(this);
        edtValue = new QLineEdit(this);
        edtValue->setObjectName(QStringLiteral("edtValue"));
        cbChoice = new QComboBox(this);
        cbChoice->setObjectName(QStringLiteral("cbChoice"));
        cbChoice->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                            QStringLiteral("4")});
        btnRun = new QPushButton(QStringLiteral("Run"), this);
        btnRun->setObjectName(QStringLiteral("btnRun"));
        layout->addWidget(edtValue);
        layout->addWidget(cbChoice);
        layout->addWidget(btnRun);
    }
    // Picks a list item, as pages that fill their lists do; the saved values come after.
    void Initialize() override
    {
        PageLog() << FTag + QStringLiteral(".Initialize");
        cbChoice->setCurrentIndex(4);
    }
    void UpdatePage() override { PageLog() << FTag + QStringLiteral(".UpdatePage"); }
    void UpdateObject() override { PageLog() << FTag + QStringLiteral(".UpdateObject"); }

    QLineEdit *edtValue;
    QComboBox *cbChoice;
    QPushButton *btnRun;

private:
    QString FTag;
};

class TfmProbeA : public TfmProbePage {
    Q_OBJECT
public:
    explicit TfmProbeA(QWidget *Parent = nullptr) : TfmProbePage(QStringLiteral("A"), Parent)
    {
        setWindowTitle(QStringLiteral("Страница A"));
    }
};

class TfmProbeB : public TfmProbePage {
    Q_OBJECT
public:
    explicit TfmProbeB(QWidget *Parent = nullptr) : TfmProbePage(QStringLiteral("B"), Parent)
    {
        setWindowTitle(QStringLiteral("Страница B"));
    }
};

class TfmProbeC : public TfmProbePage {
    Q_OBJECT
public:
    explicit TfmProbeC(QWidget *Parent = nullptr) : TfmProbePage(QStringLiteral("C"), Parent)
    {
        setWindowTitle(QStringLiteral("Страница C"));
    }
};

// One button that runs the short status query in the operation frame.
class TfmStatusProbe : public TPage {
    Q_OBJECT
public:
    explicit TfmStatusProbe(QWidget *Parent = nullptr);
    QPushButton *btnGetStatus;
    QLineEdit *edtMode;
};

// Groups: "Группа 1" with pages A and B, "Группа 2" with C and the status probe, "Пустая"
// with no page.
const std::vector<TPageGroup> &TestCatalogue();
