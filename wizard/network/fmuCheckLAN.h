#pragma once
// "Проверка связи по Ethernet" and "Проверка связи по RNDIS": the link check runs in the
// background on show and on "Повторить"; "Остановить" ends it. The wizard's buttons stay off
// while it runs and come back whatever its outcome.

#include "wizard/frame/ParamPage.h"

#include <QTimer>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wizard {

class TCheckLANWorkTask;

class TfmCheckLAN : public TParamPage {
    Q_OBJECT
public:
    explicit TfmCheckLAN(QWidget *Parent = nullptr);
    ~TfmCheckLAN() override;

    void Shown() override;
    void Next() override;
    void CloseEvent() override;
    void HoldButtons() override;

    // "Повторить" and the start on show.
    void StartCheck();
    // "Остановить".
    void StopCheck();
    bool Running() const;

    TCheckLANWorkTask &Task() { return *FTask; }

    QLabel *lblStatus = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnRepeat = nullptr;
    QPushButton *btnStop = nullptr;

private:
    void UpdateView();
    void Done();
    void EnableNavigation(bool Value);

    std::unique_ptr<TCheckLANWorkTask> FTask;
    QTimer FTimer;
};

class TfmCheckEthernet : public TfmCheckLAN {
    Q_OBJECT
public:
    using TfmCheckLAN::TfmCheckLAN;
};

class TfmCheckRNDIS : public TfmCheckLAN {
    Q_OBJECT
public:
    using TfmCheckLAN::TfmCheckLAN;
};

} // namespace wizard
