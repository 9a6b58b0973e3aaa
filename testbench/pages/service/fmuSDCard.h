#pragma once
// Page "SD-карта" of the group "Сервис": writes a loader or firmware file to the register's
// memory card in blocks, with progress and a stop, and formats the card.

#include "testbench/shell/untPages.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfmSDCard : public TPage {
    Q_OBJECT
public:
    explicit TfmSDCard(QWidget *Parent = nullptr);

    // File types of the card.
    static constexpr int kLoaderFile = 0;
    static constexpr int kFirmwareFile = 1;
    // The shortest file of each type, and the block size.
    static constexpr qint64 kMinLoaderSize = 0x7000;
    static constexpr qint64 kMinFirmwareSize = 0x78000;
    static constexpr int kBlockSize = 128;

    void LoadLoaderClick();
    void LoadFirmwareClick();
    void FormatClick();
    void StopClick();
    // Writes the file to the card as a file of FileType.
    void WriteFile(const QString &FileName, int FileType);

    QProgressBar *pbProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblResult = nullptr;
    QPushButton *btnStop = nullptr;

private:
    void ChooseAndWrite(int FileType);
    void ShowProgress(int Percent);

    bool FStopped = false;
};
