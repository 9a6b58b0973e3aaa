/*
 * Holds the process-wide log of what the shell calls on test pages, a page that runs the driver's
 * short status query through the page's operation frame, and the catalogue of test page groups
 * that the shell tests load.
 */
#include "tests/testbench/ShellTestSupport.h"

#include "driver/wrapper/untDriver.h"

QStringList &PageLog()
{
    // A function-local static, so every caller shares one list for the whole process and it is
    // built on first use.
    static QStringList log;
    return log;
}

TfmStatusProbe::TfmStatusProbe(QWidget *Parent) : TPage(Parent)
{
    setWindowTitle(QStringLiteral("Статус"));
    auto *layout = new QVBoxLayout(this);
    btnGetStatus = new QPushButton(QStringLiteral("Короткий запрос"), this);
    btnGetStatus->setObjectName(QStringLiteral("btnGetStatus"));
    edtMode = new QLineEdit(this);
    edtMode->setObjectName(QStringLiteral("edtMode"));
    edtMode->setReadOnly(true);
    layout->addWidget(btnGetStatus);
    layout->addWidget(edtMode);
    connect(btnGetStatus, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // Cleared first, so a mode left from an earlier click is not shown beside a new query.
            edtMode->clear();
            Check(Driver()->GetShortECRStatus());
            edtMode->setText(QString::number(Driver()->ECRMode()));
        });
    });
}

const std::vector<TPageGroup> &TestCatalogue()
{
    // The third group has no pages, so the shell can also be tested on an empty group.
    static const std::vector<TPageGroup> groups = {
        {"Группа 1", true, {MakePage<TfmProbeA>, MakePage<TfmProbeB>}},
        {"Группа 2", true, {MakePage<TfmProbeC>, MakePage<TfmStatusProbe>}},
        {"Пустая", true, {}},
    };
    return groups;
}
