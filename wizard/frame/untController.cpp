/*
 * Keeps the run's single TController and the helpers pages use to talk to the register. The
 * controller forwards navigation and button calls to the attached window and holds the pass's
 * gathered fields. It also owns the driver object, which a replaceable factory makes. The table
 * helpers select a cell through RealTableNumber, which may first read a model parameter, then read
 * or write the cell and pass the result to CheckResult. CallWhileBusy repeats a call while the
 * register answers busy, and the FFD helpers choose between two table layouts by model parameter
 * 28.
 */
#include "wizard/frame/untController.h"

#include "common/Errors.h"
#include "common/LangUtils.h"
#include "driver/core/ResultCodes.h"
#include "wizard/frame/ParamPage.h"
#include "wizard/frame/WizardText.h"

#include <QElapsedTimer>
#include <QThread>
#include <iterator>

namespace wizard {

namespace {

TDriverFactory DefaultDriverFactory()
{
    // Each call of the factory makes a new TZelmar with the driver's own defaults.
    return [] { return std::make_unique<TZelmar>(); };
}

// Model parameters holding the real numbers of the logical tables.
struct TLogicalTable {
    int Table;
    int ModelParam;
};
// E.g. logical table 19 is looked up through model parameter 73, whose value is the register's own
// number for it.
constexpr TLogicalTable kLogicalTables[] = {
    {18, 72}, // fiscal storage / registration table
    {19, 73}, // OFD table
    {24, 75}, // automat table
};

constexpr int kModelParamCashCore = 28;
constexpr int kModel19 = 19;

// FFD codes and their texts (translated where they are shown).
struct TFFDVersion {
    int Code;
    const char *Text;
};
constexpr TFFDVersion kFFDVersions[] = {
    {0, N_("ФФД 1.0 beta")}, {1, N_("ФФД 1.0 new")}, {2, N_("ФФД 1.05")}, {3, N_("ФФД 1.1")}, {4, N_("ФФД 1.2")},
};

// Only these codes keep CallWhileBusy waiting; any other code ends the wait.
bool IsBusy(int Code)
{
    return Code == zelmar::kRegPrinterBusy || Code == zelmar::kRegWaitingPrintContinue;
}

void SetCell(TZelmar &Driver, int Table, int Row, int Field)
{
    // The table is resolved on each cell access, so access to table 18, 19 or 24 costs an extra
    // model-parameter read first.
    Driver.SetTableNumber(RealTableNumber(Driver, Table));
    Driver.SetRowNumber(Row);
    Driver.SetFieldNumber(Field);
}

// ReadTable on the cell; true on success, false when the cell is missing and Optional is set.
bool ReadCell(TZelmar &Driver, int Table, int Row, int Field, bool Optional)
{
    SetCell(Driver, Table, Row, Field);
    const int rc = Driver.ReadTable();
    // Only the missing table-or-field code is tolerated, and only when Optional is set; any other
    // failure still raises through CheckResult.
    if (Optional && rc == zelmar::kRegNoSuchTableOrField)
        return false;
    CheckResult(Driver, rc);
    return true;
}

} // namespace

// --- TController ------------------------------------------------------------------------------

TController::TController() : FDriverFactory(DefaultDriverFactory()) {}

TController::~TController() = default;

void TController::Next()
{
    if (FWindow)
        FWindow->Next();
}

void TController::Prev()
{
    if (FWindow)
        FWindow->Prev();
}

void TController::Home()
{
    if (FWindow)
        FWindow->Home();
}

void TController::EnableNext(bool Value)
{
    if (FWindow)
        FWindow->EnableNext(Value);
}

void TController::EnablePrev(bool Value)
{
    if (FWindow)
        FWindow->EnablePrev(Value);
}

void TController::EnableHome(bool Value)
{
    if (FWindow)
        FWindow->EnableHome(Value);
}

void TController::EnableSettings(bool Value)
{
    if (FWindow)
        FWindow->EnableSettings(Value);
}

TParamPage *TController::FindPageByClass(const QString &ClassName) const
{
    return FWindow ? FWindow->FindPageByClass(ClassName) : nullptr;
}

void TController::DetachWindow(TWizardWindow *Window)
{
    // Only the attached window can detach itself, so a window destroyed after another one attached
    // leaves the newer one in place.
    if (FWindow == Window)
        FWindow = nullptr;
}

void TController::ClearRegParams()
{
    TRegParams &p = RegParams;
    for (QString *text : {&p.INN, &p.RNM, &p.User, &p.Cashier, &p.Address, &p.AutomatNumber, &p.TaxOfficeURL,
                          &p.SenderEmail, &p.PayPlace, &p.OFDName, &p.OFDUrl, &p.OFDINN, &p.OFDServer,
                          &p.CashierINN})
        text->clear();
    // kRegParamNotChosen marks a code the user has not picked yet.
    for (quint8 *codes : {&p.TaxSystem, &p.Agent, &p.WorkMode, &p.WorkModeEx})
        *codes = kRegParamNotChosen;
    p.ReasonCode = kRegParamNotChosen;
    p.FFD = kRegParamNotChosen;
    p.OFDPort = 0;
}

void TController::Reset()
{
    FDriver.reset();
    // The default factory comes back, so a factory set for one window does not carry over to the
    // next unless it is given again.
    FDriverFactory = DefaultDriverFactory();
    NextPageClass.clear();
    CurrentPage = nullptr;
    IsOFDSettingMode = false;
    IP.clear();
    TCPPort = 0;
    KKTName.clear();
    KKTSN.clear();
    Yur = false;
    IsRNDIS = false;
    RegParams = TRegParams();
    X5Mode = false;
}

bool TController::CreateDriver()
{
    // An existing driver object is kept; the factory runs only when there is none.
    if (FDriver)
        return true;
    try {
        FDriver = FDriverFactory ? FDriverFactory() : nullptr;
    } catch (const std::exception &) {
        FDriver.reset();
    }
    if (!FDriver)
        return false;
    // Set once, right after creation and before any page uses the driver.
    FDriver->SetOFDExchangeSuspended(true);
    return true;
}

void TController::FreeDriver()
{
    FDriver.reset();
}

TZelmar &TController::Driver() const
{
    // Any call before CreateDriver has succeeded raises EError with the missing-driver text
    // instead of returning a null reference.
    if (!FDriver)
        throw EError(GetWizardRes("Не установлен драйвер ФР"));
    return *FDriver;
}

void TController::SetDriverFactory(TDriverFactory Factory)
{
    FDriverFactory = std::move(Factory);
}

TController &Controller()
{
    // A function-local static, made on the first call and shared by every page and window of the
    // process.
    static TController controller;
    return controller;
}

TZelmar &WizardDriver()
{
    return Controller().Driver();
}

// --- register access routines -----------------------------------------------------------------

void CheckResult(TZelmar &Driver, int Code)
{
    // Zero means success; every other code, negative ones included, raises.
    if (Code == 0)
        return;
    // E.g. code 93 gives "Ошибка 93, " followed by the driver's description of that code.
    throw EError(FormatWizardRes("Ошибка %d, %s", {QString::number(Code), Driver.ResultCodeDescription()}));
}

int RealTableNumber(TZelmar &Driver, int Table)
{
    for (const TLogicalTable &t : kLogicalTables) {
        // Only the three logical tables are remapped; e.g. table 17 comes back as 17 with no
        // driver call.
        if (t.Table != Table)
            continue;
        Driver.SetModelParamNumber(t.ModelParam);
        // A failed parameter read raises rather than falling back to the logical number.
        CheckResult(Driver, Driver.ReadModelParamValue());
        return Driver.ModelParamValue().toInt();
    }
    return Table;
}

void WriteTableString(TZelmar &Driver, int Table, int Row, int Field, const QString &Value)
{
    SetCell(Driver, Table, Row, Field);
    Driver.SetValueOfFieldString(Value);
    CheckResult(Driver, Driver.WriteTable());
}

void WriteTableValue(TZelmar &Driver, int Table, int Row, int Field, int Value)
{
    SetCell(Driver, Table, Row, Field);
    // The field's type is asked before every write; a non-zero FieldType is treated as a string
    // field and gets the decimal text.
    CheckResult(Driver, Driver.GetFieldStruct());
    if (Driver.FieldType())
        Driver.SetValueOfFieldString(QString::number(Value));
    else
        Driver.SetValueOfFieldInteger(Value);
    CheckResult(Driver, Driver.WriteTable());
}

void WriteTableInteger(TZelmar &Driver, int Table, int Field, int Value)
{
    // Always row 1 and an integer value, without the type query WriteTableValue makes.
    SetCell(Driver, Table, 1, Field);
    Driver.SetValueOfFieldInteger(Value);
    CheckResult(Driver, Driver.WriteTable());
}

QString ReadTableString(TZelmar &Driver, int Table, int Row, int Field)
{
    ReadCell(Driver, Table, Row, Field, false);
    return Driver.ValueOfFieldString();
}

int ReadTableInteger(TZelmar &Driver, int Table, int Row, int Field)
{
    ReadCell(Driver, Table, Row, Field, false);
    return Driver.ValueOfFieldInteger();
}

QString ReadTableStringOpt(TZelmar &Driver, int Table, int Row, int Field)
{
    // A missing cell gives an empty string here (0 in the integer form) rather than whatever value
    // the driver last held.
    return ReadCell(Driver, Table, Row, Field, true) ? Driver.ValueOfFieldString() : QString();
}

int ReadTableIntegerOpt(TZelmar &Driver, int Table, int Row, int Field)
{
    return ReadCell(Driver, Table, Row, Field, true) ? Driver.ValueOfFieldInteger() : 0;
}

void CallWhileBusy(TZelmar &Driver, const std::function<int()> &Method, const TBusyRetry &Retry)
{
    QElapsedTimer elapsed;
    elapsed.start();
    int rc = Method();
    // The bound is checked after each answer, so a pause that crosses it can still be followed by
    // one more call. With the defaults (pause 50, limit 60000) that is roughly 1200 tries at most.
    while (IsBusy(rc) && elapsed.elapsed() < Retry.LimitMs) {
        // A negative pause is clamped to 0, so the loop retries without waiting.
        QThread::msleep(static_cast<unsigned long>(qMax(0, Retry.PauseMs)));
        rc = Method();
    }
    // The last answer, whether still busy or an error, goes to CheckResult; only 0 returns
    // quietly.
    CheckResult(Driver, rc);
}

void SendTagString(TZelmar &Driver, int TagNumber, const QString &Value)
{
    Driver.SetTagNumber(TagNumber);
    Driver.SetTagValueStr(Value);
    Driver.SetTagType(7);
    // The lambda captures Driver by reference, which is fine because it is used only within this
    // call.
    CallWhileBusy(Driver, [&Driver] { return Driver.FNSendTag(); });
}

void SendTagByte(TZelmar &Driver, int TagNumber, int Value)
{
    Driver.SetTagNumber(TagNumber);
    Driver.SetTagValueInt(Value);
    Driver.SetTagType(0);
    CallWhileBusy(Driver, [&Driver] { return Driver.FNSendTag(); });
}

bool HasModelParam28(TZelmar &Driver)
{
    CheckResult(Driver, Driver.GetDeviceMetrics());
    Driver.SetModelParamNumber(kModelParamCashCore);
    // A register that does not know the parameter has the plain layout; the value left over
    // from an earlier read must not count.
    if (Driver.ReadModelParamValue() != 0)
        return false;
    // Any non-zero value selects the layout that GetFFDVersion and SetFFDVersion read and write.
    return Driver.ModelParamValue().toBool();
}

bool IsModel19(TZelmar &Driver)
{
    CheckResult(Driver, Driver.GetDeviceMetrics());
    // Device metrics are read afresh on each call.
    return Driver.UModel() == kModel19;
}

int GetFFDVersion(TZelmar &Driver)
{
    // Parameter 28 set: table 10, row 1, field 4; otherwise table 17, row 1, field 17.
    if (HasModelParam28(Driver))
        return ReadTableInteger(Driver, 10, 1, 4);
    return ReadTableInteger(Driver, 17, 1, 17);
}

void SetFFDVersion(TZelmar &Driver, int Code)
{
    if (HasModelParam28(Driver)) {
        // Code 1 is stored as 0 in this layout; 0, 2, 3 and 4 are written unchanged.
        WriteTableValue(Driver, 10, 1, 29, Code == 1 ? 0 : Code);
        return;
    }
    WriteTableValue(Driver, 17, 1, 17, Code);
    // In the other layout, any code above 0 also writes 2 into field 3 of the same row.
    if (Code > 0)
        WriteTableValue(Driver, 17, 1, 3, 2);
}

QString FFDVersionToStr(int Code)
{
    for (const TFFDVersion &v : kFFDVersions)
        if (v.Code == Code)
            return QString::fromUtf8(v.Text);
    // A code outside the table, e.g. 5 or -1, gives an empty string.
    return QString();
}

} // namespace wizard
