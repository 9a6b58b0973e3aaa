/*
 * The viewer keeps the last drawn paper image in FPaper and shows it in a label inside a scroll
 * area. Showing the window draws at once and starts a timer that redraws every second, and hiding
 * it stops the timer, so a hidden viewer does no work. Each redraw renders the tape from the
 * driver's emulator state file. It leaves the picture alone when nothing changed and keeps the
 * view at the bottom when it was there. Saving writes FPaper as a PNG file, asking for the name
 * through the save-file question.
 */
#include "testbench/shell/fmuTape.h"

#include "common/LangUtils.h"
#include "common/ui/MessageBoxes.h"
#include "driver/transports/VirtualPaper.h"
#include "driver/wrapper/untDriver.h"
#include "testbench/shell/untPageDialogs.h"
#include "testbench/shell/untPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kFollowIntervalMs = 1000;
} // namespace

// Qt::Window makes the viewer a separate top-level window even though it has a parent, which still
// owns it and deletes it with itself.
TfmTape::TfmTape(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("fmTape"));
    setWindowTitle(GetRes("Лента"));
    imgPaper = new QLabel(this);
    imgPaper->setObjectName(QStringLiteral("imgPaper"));
    imgPaper->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sbPaper = new QScrollArea(this);
    sbPaper->setObjectName(QStringLiteral("sbPaper"));
    sbPaper->setWidget(imgPaper);
    sbPaper->setWidgetResizable(true);
    sbPaper->setBackgroundRole(QPalette::Dark);
    auto *btnRefresh = new QPushButton(GetRes("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    auto *btnSave = new QPushButton(GetRes("Сохранить..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnSave);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sbPaper, 1);
    layout->addLayout(buttons);
    connect(btnRefresh, &QPushButton::clicked, this, &TfmTape::Refresh);
    connect(btnSave, &QPushButton::clicked, this, &TfmTape::SaveClick);
    FTimer = new QTimer(this);
    FTimer->setInterval(kFollowIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TfmTape::Refresh);
    resize(680, 760);
}

void TfmTape::Refresh()
{
    QScrollBar *bar = sbPaper->verticalScrollBar();
    // Within 4 pixels of the end still counts as the bottom, so a view scrolled almost to the end
    // keeps following new lines.
    const bool atBottom = bar->value() >= bar->maximum() - 4;
    // Without a driver the renderer is given an empty file name.
    const QString stateFile = DriverExists() ? Driver()->EmulatorStateFile() : QString();
    const QImage paper = zelmar::RenderVirtualTape(stateFile, kTapeViewItems);
    // An unchanged picture leaves the label and the scroll position as they are, which keeps the
    // timer's redraws cheap.
    if (paper == FPaper)
        return;
    FPaper = paper;
    imgPaper->setPixmap(QPixmap::fromImage(FPaper));
    imgPaper->adjustSize();
    // The scroll range grows only after the label's new size is laid out, so the jump to the new
    // maximum waits for the event loop.
    if (atBottom)
        QTimer::singleShot(0, this, [bar] { bar->setValue(bar->maximum()); });
}

void TfmTape::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    Refresh();
    FTimer->start();
}

void TfmTape::hideEvent(QHideEvent *Event)
{
    FTimer->stop();
    QWidget::hideEvent(Event);
}

void TfmTape::SaveClick()
{
    RunGuarded([this] {
        const QString name = AskSaveFileName(this, GetRes("Изображения PNG (*.png)"), QStringLiteral("png"));
        if (name.isEmpty())
            return;
        QSaveFile file(name);
        // QSaveFile replaces the target only on commit, so a failed open, encode or commit leaves
        // any old file as it was and shows the file name with the reason.
        if (!file.open(QIODevice::WriteOnly) || !FPaper.save(&file, "PNG") || !file.commit())
            ShowErrorBox(QStringLiteral("%1: %2").arg(name, file.errorString()));
    });
}
