#pragma once
// "Проверка состояния": before a registration, a re-registration or closing the fiscal storage,
// the shift must be closed and every document sent to the OFD; the page shows both, and the
// register's clock against the computer's, and offers to close the shift and set the clock.

#include "wizard/frame/ParamPage.h"

#include <QDateTime>
#include <functional>

class QLabel;
class QPushButton;

namespace wizard {

// The computer's clock as the page reads it (tests put their own).
using TClock = std::function<QDateTime()>;
TClock SetCheckStatusClock(TClock Clock);

// The difference between the register's clock and the computer's, as the page shows it:
// "время совпадает", " 40 сек.", "1 мин. 15 сек.".
QString TimeDifferenceText(qint64 Seconds);

class TfmCheckStatus : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCheckStatus(QWidget *Parent = nullptr);
    void Shown() override;

    // The check (run on show and by "Обновить состояние").
    void CheckState();
    void btnCloseSessionClick();
    void btnSyncTimeClick();
    void btnSkipClick();

    QLabel *lblStatus = nullptr;
    QLabel *lblPCTime = nullptr;
    QLabel *lblKKTTime = nullptr;
    QLabel *lblTimeDiff = nullptr;
    QPushButton *btnUpdate = nullptr;
    QPushButton *btnCloseSession = nullptr;
    QPushButton *btnSyncTime = nullptr;
    QPushButton *btnSkip = nullptr;
};

// The three checks differ only in where "Далее >" leads.
class TFmCheckStatusBeforeRegistration : public TfmCheckStatus {
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus {
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus {
    Q_OBJECT
public:
    using TfmCheckStatus::TfmCheckStatus;
    void Next() override;
};

} // namespace wizard
