#pragma once
// TDriver, the bench's driver object, and the process-wide instance that the pages share.
//
// The instance is created on first use and shared-owned: the user-interface thread works
// through Driver(), a worker keeps its own reference from DriverRef() for as long as it runs.
// FreeDriver() drops only the global reference, so an object in use by a worker lives on
// until the worker lets go, and the next Driver() makes a fresh one.

#include "common/Errors.h"
#include "driver/core/TZelmar.h"

#include <QByteArray>
#include <functional>
#include <memory>

// A guarded driver call gave a non-zero result: the caller ends here, as with the page
// framework's Check. The object's ResultCode and ResultCodeDescription hold the code; the
// message is "(code) description".
class EDriverCheck : public EError {
public:
    EDriverCheck(int ResultCode, const QString &Description);
    int ResultCode() const noexcept { return FResultCode; }

private:
    int FResultCode;
};

// The driver object with the call sequences that several pages share. Each operation holds the
// object's lock from its first property write to its last read, so a worker sharing the object
// never sees it half-way. A guarded call that fails raises EDriverCheck.
class TDriver : public TZelmar {
public:
    TDriver() = default;

    // Raises EDriverCheck when ResultCode is not 0.
    void Check(int ResultCode) const;

    // Model parameters: ReadModelParamValue for ParamID (guarded). The integer form reads the
    // value's text as a whole number (EConvertError when it is not one); the boolean form is
    // True only for a true boolean or a non-zero number.
    int ReadIntParam(int ParamID);
    bool ReadBoolParam(int ParamID);

    // The capability family (capabilities.inc): one model parameter each.
#define ZCAP_RESULT_Bool bool
#define ZCAP_RESULT_Int int
#define ZCAP(Name, Kind, Parameter) ZCAP_RESULT_##Kind Name();
#include "driver/wrapper/capabilities.inc"
#undef ZCAP

    // True for the models of the second type (by GetModelID).
    bool IsModelType2();

    // Device tables. Tables 18 and 19 are the fiscal-storage and OFD tables, whose real numbers
    // are model parameters 72 and 73; the reads map them, ReadTableDef and WriteTableInt do not.
    int CorrectTableNumber(int TableNumber);
    int ReadTableInt(int Table, int Row, int Field);
    QString ReadTableStr(int Table, int Row, int Field);
    // Default instead of an error when the read fails.
    int ReadTableDef(int Table, int Row, int Default, int Field);
    void WriteTableInt(int Table, int Row, int Value, int Field);

    // Fiscal-data tags. AddTag* fill the composite tag begun with BeginSTLVTag; SendTag* bind a
    // tag to the whole open document, the *Operation forms to its current position.
    void AddTagByte(int Tag, int Value);
    void AddTagStr(int Tag, const QString &Value);
    void AddTagUnixTime(int Tag, TDateTime Value);
    void AddTagVLN(int Tag, const QString &Value);
    void SendTagStr(int Tag, const QString &Value);
    void SendTagStrOperation(int Tag, const QString &Value);
    void SendTagUnixTime(int Tag, TDateTime Value);
    void SendTagUnixTimeOperation(int Tag, TDateTime Value);
    void BeginSTLVTag(int Tag);
    void SendSTLVTag(int Tag);
    void SendSTLVTagOperation(int Tag);

    // An amount as text: with PointPosition "%.2f" in the user's decimal separator, otherwise the
    // whole part, truncated towards zero.
    QString AmountToStr(Currency Amount);

    // Raw frames through ExchangeBytes; the result code is returned, not checked. The second
    // form gives the answer bytes (empty when the call failed).
    int SendCommand(const QByteArray &Bytes);
    int SendCommand(const QByteArray &Bytes, QByteArray &Response);

    // Characters of a font on one printed line (GetFontMetrics as system administrator; 40 when
    // the metrics give less than one). Password is restored on every exit.
    int GetPrintStringWidth(int Font);
    // Prints a text: font 0 through PrintStringWithWrap; any other font line by line in chunks
    // of the font's width, each retried while the printer is busy (at most 5 attempts, 50 ms
    // apart).
    void PrintText(const QString &Text, int Font);
};

// The instance, created first when there is none. A failure to create it raises an error whose
// message starts with "Ошибка создания объекта драйвера: ".
TDriver *Driver();
// The instance as a shared reference, created first when there is none.
std::shared_ptr<TDriver> DriverRef();
// True when the instance exists; never creates it.
bool DriverExists();
// Forgets the instance; it is destroyed when its last user lets go.
void FreeDriver();

// Replaces the way the instance is made (an empty factory restores the default).
using TDriverFactory = std::function<std::shared_ptr<TDriver>()>;
void SetDriverFactory(TDriverFactory Factory);
