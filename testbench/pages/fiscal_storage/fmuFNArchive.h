#pragma once
// Page "Архив ФН" of the group "ФН сервис": unloads data of the fiscal storage into files for the
// marking system's operator: the documents of a number range (the driver writes the file), and
// the notifications about sold marked goods (written by the page, then confirmed to the storage
// one by one).

#include "testbench/shell/untPages.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TDriver;
class TFNNotificationArchive;

class TfmFNArchive : public TPage {
    Q_OBJECT
public:
    explicit TfmFNArchive(QWidget *Parent = nullptr);

    void UpdatePage() override;

    void ReadLastDocumentClick();
    void SaveArchiveClick();
    void QueryNotificationCountClick();
    void SaveNotificationsClick();
    void StopClick();

    // The percentage shown for Position of Maximum, rounded to the nearest whole number (halves to
    // even); none when there is no maximum.
    static std::optional<int> Percentage(qint64 Position, qint64 Maximum);
    // The proposed archive name: "Arc_" + the storage's number (16 digits) + "_" + first + "_" + last.
    static QString ArchiveFileName(const QString &FNSerial, qint64 First, qint64 Last);

    QSpinBox *seFirstDocumentNumber = nullptr;
    QSpinBox *seLastDocumentNumber = nullptr;
    QCheckBox *chkIncludeMarkingOnly = nullptr;
    QCheckBox *chkDownloadAll = nullptr;
    QLineEdit *edtFirstNotification = nullptr;
    QLineEdit *edtNotificationCount = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *lblPercent = nullptr;
    QPushButton *btnStop = nullptr;

private:
    void UpdateNotificationFields();
    void ShowProgress(qint64 Position, qint64 Maximum);
    // Reads the notifications asked for into Archive (the checksum of each tested); none read
    // leaves it empty.
    void ReadNotifications(TDriver &Driver, TFNNotificationArchive &Archive, bool All, qint64 First, qint64 Count);
    // One whole notification, block by block; false at the end of the notifications or when one
    // does not start at its beginning.
    bool ReadNotification(TDriver &Driver, int *Number, QByteArray *Data);
    // The fiscal data format version of the register's settings.
    int GetFFDVersion(TDriver &Driver);
    void CheckStop();

    bool FStopFlag = false;
};
