#pragma once
// Page "Данные" of the group "ФН сервис": the fiscal documents of the storage's archive. It
// lists a range of documents (read on a worker thread, with progress and a stop), shows a
// document as text, prints it, reads its raw TLV as hexadecimal text, saves that text, and sends
// TLV typed by the user to the storage.

#include "testbench/shell/untPages.h"

#include <QDateTime>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class TNotifyThread;

// One listed document.
struct TDocumentRec {
    quint32 DocNumber = 0;
    double DocDate = 0; // Date + Time
    int DocType = 0;
    int CheckType = 0;
    qint64 DocSum = 0;
    int SessionNumber = 0;
    QString DocFS;
    bool HasOFDTicket = false;
};

// Reads of a document's TLV one tag at a time stop after this many (a storage that never says
// "no more data").
constexpr int kMaxTlvReads = 10000;

class TfmFNData : public TPage {
    Q_OBJECT
public:
    explicit TfmFNData(QWidget *Parent = nullptr);
    ~TfmFNData() override;

    void RequestFiscalDocumentTLVClick();
    void ReadFiscalDocumentTLVClick();
    void SendTLVClick();
    void SendTLVOperationClick();
    void ReadDocumentClick();
    void PrintDocumentClick();
    void ReadLastDocumentClick();
    void PrintLastDocumentClick();
    void SaveClick();
    void RefreshClick();

    bool Reading() const { return FInReadingState; }
    const std::vector<TDocumentRec> &Documents() const { return FDocuments; }

    QLineEdit *edtDocumentNumber = nullptr;
    QCheckBox *chbShowTag = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QTreeWidget *lvDocuments = nullptr;
    QLabel *lblDocuments = nullptr;
    QPushButton *btnRefresh = nullptr;

private:
    // The document of the number field as the storage's text, into the text area.
    void ReadTLVDoc();
    void SendTLV(bool ToOperation);
    void ShowReadingState();
    void ReadingFinished();
    void FillList();
    void HoldButtonsWhileReading(bool Hold);

    std::unique_ptr<TNotifyThread> FThread;
    bool FInReadingState = false;
    std::vector<TDocumentRec> FDocuments;
    quint32 FFirstDocumentNumber = 0;
    quint32 FLastDocumentNumber = 0;
    std::atomic<bool> FStopFlag{false};
    std::atomic<qint64> FProgress{0}; // the number being read, 0 before the first
    QTimer *FProgressTimer = nullptr;
    std::vector<QPushButton *> FHeldWhileReading;
};

// Reads a document's TLV tag by tag through Read (a driver result and the tag's bytes as 8-bit
// text) into hexadecimal text, each tag followed by a blank. The reading ends with result 8 or
// an empty answer; another result ends the action silently (the page check); a reader that never
// ends stops after kMaxTlvReads reads or 64 KiB with an error, the text read so far kept in *Hex.
void ReadWholeTlv(const std::function<int(QString *Block)> &Read, QString *Hex);

// The short type name of the "Тип" column ("чек возвр. прихода", "закр. смены №3").
QString FNDocumentTypeToStr(int DocType, int CheckType, int SessionNumber);
