#pragma once
// The state of one pass through the wizard (TController), the wizard's driver object, and the
// routines through which every page reads and writes the register.
//
// Every routine leaves connecting to the driver's first call. A non-zero driver result turns
// into EError "Ошибка <code>, <description>" through CheckResult unless said otherwise.

#include "driver/core/TZelmar.h"
#include "wizard/registration/untRegParams.h"

#include <QString>
#include <functional>
#include <memory>

namespace wizard {

class TParamPage;

// What the controller asks of the main window.
class TWizardWindow {
public:
    virtual ~TWizardWindow() = default;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void Home() = 0;
    virtual void EnableNext(bool Value) = 0;
    virtual void EnablePrev(bool Value) = 0;
    virtual void EnableHome(bool Value) = 0;
    virtual void EnableSettings(bool Value) = 0;
    virtual TParamPage *FindPageByClass(const QString &ClassName) const = 0;
};

// Makes the wizard's driver object; returns null (or throws) when no driver can be made.
using TDriverFactory = std::function<std::unique_ptr<TZelmar>()>;

class TController {
public:
    TController();
    ~TController();
    TController(const TController &) = delete;
    TController &operator=(const TController &) = delete;

    QString NextPageClass;               // the page "Далее >" shows next
    TParamPage *CurrentPage = nullptr;   // the page on screen
    bool IsOFDSettingMode = false;       // the pass is "Настройка связи с ОФД"
    QString IP;                          // address of the register on the LAN
    int TCPPort = 0;                     // its TCP port
    QString KKTName;                     // model name of the register in use
    QString KKTSN;                       // its factory serial number
    bool Yur = false;                    // the user is a legal entity
    bool IsRNDIS = false;                // the chosen link to the OFD is RNDIS
    TRegParams RegParams;
    bool X5Mode = false;

    // Forward to the main window; nothing happens while none is attached.
    void Next();
    void Prev();
    void Home();
    void EnableNext(bool Value);
    void EnablePrev(bool Value);
    void EnableHome(bool Value);
    void EnableSettings(bool Value);
    TParamPage *FindPageByClass(const QString &ClassName) const;

    // Clears the registration parameters a pass gathers (texts empty, code sets 255, OFD port
    // 0); the other fields keep their values.
    void ClearRegParams();

    // Back to the state of a fresh run: every field reset, the driver object freed, the driver
    // factory restored to the default. The main window does this when it is created.
    void Reset();

    void AttachWindow(TWizardWindow *Window) { FWindow = Window; }
    void DetachWindow(TWizardWindow *Window);

    // --- the wizard's driver object ---------------------------------------------------------
    // Makes the driver object unless one exists; sets OFDExchangeSuspended so the driver does
    // not exchange with the OFD by itself. False when no driver could be made.
    bool CreateDriver();
    void FreeDriver();
    // The driver object, or null before CreateDriver.
    TZelmar *DriverOrNull() const { return FDriver.get(); }
    // The driver object; raises EError when there is none.
    TZelmar &Driver() const;
    void SetDriverFactory(TDriverFactory Factory);

private:
    TWizardWindow *FWindow = nullptr;
    TDriverFactory FDriverFactory;
    std::unique_ptr<TZelmar> FDriver;
};

// The one controller of the run, created on first use.
TController &Controller();
// Shortcut for Controller().Driver().
TZelmar &WizardDriver();

// --- register access routines ----------------------------------------------------------------

// 0: nothing. Otherwise raises EError "Ошибка " + code + ", " + ResultCodeDescription.
void CheckResult(TZelmar &Driver, int Code);

// Logical tables 18, 19 and 24 live at a model-dependent number (model parameters 72, 73, 75);
// every other number is returned unchanged.
int RealTableNumber(TZelmar &Driver, int Table);

void WriteTableString(TZelmar &Driver, int Table, int Row, int Field, const QString &Value);
// Asks the field's type first: a string field gets the decimal text, an integer field the number.
void WriteTableValue(TZelmar &Driver, int Table, int Row, int Field, int Value);
// Row 1, the number, no type query.
void WriteTableInteger(TZelmar &Driver, int Table, int Field, int Value);
QString ReadTableString(TZelmar &Driver, int Table, int Row, int Field);
int ReadTableInteger(TZelmar &Driver, int Table, int Row, int Field);
// As above, but a missing table or field (result 93) gives "" or 0 instead of an error.
QString ReadTableStringOpt(TZelmar &Driver, int Table, int Row, int Field);
int ReadTableIntegerOpt(TZelmar &Driver, int Table, int Row, int Field);

// How the busy loop retries: a pause between tries and a bound on the whole wait. The clock
// (milliseconds) and the pause are the real ones unless given.
struct TBusyRetry {
    int PauseMs = 50;
    int LimitMs = 60000;
    std::function<qint64()> Now;
    std::function<void(int Milliseconds)> Sleep;
};
// Calls Method again while it answers busy (80 or 75), pausing between tries, until it answers
// something else or the bound has passed; the last result then goes through CheckResult.
void CallWhileBusy(TZelmar &Driver, const std::function<int()> &Method, const TBusyRetry &Retry = {});

// A fiscal data tag inside the open document (FNSendTag through the busy loop).
void SendTagString(TZelmar &Driver, int TagNumber, const QString &Value);
void SendTagByte(TZelmar &Driver, int TagNumber, int Value);

// Model parameter 28 (chooses between the two table layouts). False when the register does
// not report the parameter.
bool HasModelParam28(TZelmar &Driver);
bool IsModel19(TZelmar &Driver);

// The FFD code in effect / to be used (0 "ФФД 1.0 beta" … 4 "ФФД 1.2").
int GetFFDVersion(TZelmar &Driver);
void SetFFDVersion(TZelmar &Driver, int Code);
// The text of an FFD code; empty for a code outside the table.
QString FFDVersionToStr(int Code);

} // namespace wizard
