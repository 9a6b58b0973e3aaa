#pragma once
// Page "Дамп" of the group "Сервис": memory dumps of the register's parts, block by block by
// hand, or all blocks at once on a worker thread, saved to a file or looked at in the viewer.

#include "testbench/pages/service/fmuDump.h"
#include "testbench/shell/untPages.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDriver;
class TPageWorker;

class TfmReadDump : public TPage {
    Q_OBJECT
public:
    explicit TfmReadDump(QWidget *Parent = nullptr);
    ~TfmReadDump() override;

    void ShowBlockCount(TDriver &Driver);
    void ShowBlock(TDriver &Driver);
    void ClearBlockCountIfFailed();
    void ClearBlockNumberIfFailed();
    void DownloadClick();
    void StopClick();
    void ViewClick();
    void SaveClick();

    bool Downloading() const;
    const QByteArray &Dump() const { return FDump; }
    int ReceivedBlocks() const { return FReceived; }

    QComboBox *cbDeviceCode = nullptr;
    QLineEdit *edtBlockCount = nullptr;
    QLineEdit *edtBlockNumber = nullptr;
    QPlainTextEdit *memData = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *lblReceived = nullptr;
    QPushButton *btnDownload = nullptr;
    QPushButton *btnStop = nullptr;

private:
    void UpdateProgress();
    void OnCompleted();

    std::unique_ptr<TPageWorker> FWorker;
    QByteArray FDump;                // written by the worker only while it runs
    std::atomic<int> FReceived{0};
    int FBlockCount = 0;
    int FLastResult = 0;             // written by the worker, read after it ended
    QString FLastResultText;
};
