#pragma once
// Page 0, "Подключите устройство": asks the user to connect and switch on the register, makes
// the wizard's driver object and checks the driver's version.

#include "wizard/frame/ParamPage.h"

class QLabel;

namespace wizard {

// The lowest driver version the wizard works with.
struct TDriverVersion {
    int Major = 0, Minor = 0, Release = 0, Build = 0;
    auto operator<=>(const TDriverVersion &) const = default;
    QString Text() const;
};
inline constexpr TDriverVersion kMinDriverVersion{4, 13, 0, 594};

class TfmConnectDevice : public TParamPage {
    Q_OBJECT
public:
    explicit TfmConnectDevice(QWidget *Parent = nullptr);
    void Shown() override;
    void Next() override;
    void HoldButtons() override;

    QLabel *lblInfo = nullptr;

private:
    // What the last show found: nothing goes past this page while the driver is missing or too
    // old.
    enum class TDriverState { Usable, Missing, TooOld };
    TDriverState FDriverState = TDriverState::Usable;
};

// The texts of the info line.
QString DriverMissingText();
QString DriverTooOldText();

} // namespace wizard
