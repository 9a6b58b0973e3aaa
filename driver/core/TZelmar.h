#pragma once
// TZelmar, the driver object: a bag of named properties and a set of methods.
//
// Convention: write the input properties, call a method (no arguments, returns the result
// code, 0 = success), then read ResultCode, ResultCodeDescription and the outputs.
// Every property has typed accessors generated from the property table (Password() /
// SetPassword(30)) and is reachable by name (property("Password")). Every method is a member
// generated from the method table (GetShortECRStatus()) and is callable by name.
//
// The object is internally synchronised: each property access and each call holds the
// object's own lock, so threads that share one object interleave whole calls. The dialogs
// (ShowProperties, ShowTablesDlg) hold it only for each of their own steps, never while they
// wait for the user.

#include "driver/catalogue/Catalogue.h"

#include <QMutexLocker>
#include <QString>
#include <QVariant>
#include <memory>
#include <mutex>
#include <vector>

namespace zelmar {
class FirmwareUpdate;
class Transport;
class PortReservation;
struct ConnectionSettings;
}

// Currency: a signed 64-bit count of ten-thousandths (12.34 is 123400).
using Currency = qint64;
// TDateTime: days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;

class TZelmar {
public:
    TZelmar();
    virtual ~TZelmar();
    TZelmar(const TZelmar &) = delete;
    TZelmar &operator=(const TZelmar &) = delete;

#define ZELMAR_ACCESSORS(Name, CppType, Getter)                                                          \
    CppType Name() const { return Getter(zelmar::PropId::Name); }                                         \
    void Set##Name(CppType value) { setValue(zelmar::PropId::Name, QVariant::fromValue(value)); }
#define ZELMAR_TYPE_Int int
#define ZELMAR_TYPE_Str QString
#define ZELMAR_TYPE_Bool bool
#define ZELMAR_TYPE_Double double
#define ZELMAR_TYPE_Currency Currency
#define ZELMAR_TYPE_DateTime TDateTime
#define ZELMAR_TYPE_Variant QVariant
#define ZELMAR_GET_Int intValue
#define ZELMAR_GET_Str strValue
#define ZELMAR_GET_Bool boolValue
#define ZELMAR_GET_Double doubleValue
#define ZELMAR_GET_Currency currencyValue
#define ZELMAR_GET_DateTime doubleValue
#define ZELMAR_GET_Variant value
#define ZPROP(Name, Type, Default) ZELMAR_ACCESSORS(Name, ZELMAR_TYPE_##Type, ZELMAR_GET_##Type)
#include "driver/catalogue/properties.inc"
#undef ZPROP

#define ZMETHOD(Name, Kind, Code, In, Out) int Name() { return call(zelmar::MethodId::Name); }
#include "driver/catalogue/methods.inc"
#undef ZMETHOD

    // Access by name. Unknown names: property() returns an invalid QVariant and
    // setProperty()/callMethod() return false / the driver's "unknown method" code.
    QVariant property(const QString &name) const;
    bool setProperty(const QString &name, const QVariant &value);
    int callMethod(const QString &name);

    // Typed access by id.
    QVariant value(zelmar::PropId id) const;
    void setValue(zelmar::PropId id, const QVariant &value);
    int intValue(zelmar::PropId id) const { return value(id).toInt(); }
    QString strValue(zelmar::PropId id) const { return value(id).toString(); }
    bool boolValue(zelmar::PropId id) const { return value(id).toBool(); }
    double doubleValue(zelmar::PropId id) const { return value(id).toDouble(); }
    Currency currencyValue(zelmar::PropId id) const { return value(id).toLongLong(); }

    int call(zelmar::MethodId id);

    // The object's lock; held by every access. Local methods and the settings dialog may take
    // it to run several steps as one (QMutexLocker works with it). A standard mutex, so that the
    // thread sanitizer sees the synchronisation.
    std::recursive_mutex &mutex() const { return m_mutex; }

    // --- for the driver's own local methods -------------------------------------------------
    // Sets ResultCode and ResultCodeDescription; returns the code.
    int setResult(int code);
    // What went wrong in the local method that runs, told after the code's text
    // ("Ошибка в файле таблиц: строка 12: ...").
    void setResultDetail(const QString &detail) { m_resultDetail = detail; }
    // Opens the link for the current connection settings unless a link is open already.
    // Returns 0 or a negative driver code.
    int ensureConnected();
    // True when the open link reaches what the connection settings name now.
    bool linkMatchesSettings() const;
    void closeConnection();
    bool isConnectionOpen() const;
    // Sends one request body and returns the answer body, recording ECRInput/ECROutput.
    // Returns 0 or a negative driver code.
    int exchangeBody(const QByteArray &request, QByteArray *answer);
    // The connection settings now in the properties.
    zelmar::ConnectionSettings connectionSettings() const;
    // The object's claims on its port (the open serial link's, LockPort's).
    zelmar::PortReservation &portReservation() { return *m_portReservation; }
    // What local methods keep between their calls (the archive being read), by a key of their own.
    QVariantMap &localData() { return m_localData; }
    // The firmware transfer that runs in the background (UpdateFirmware); it ends before the
    // object does.
    zelmar::FirmwareUpdate &firmwareUpdate();
    // Lends the open link to a background transfer that needs the line to itself; the object
    // has no link until it is given back (a call meanwhile opens another, if the port allows).
    std::unique_ptr<zelmar::Transport> takeTransport();
    // Takes a lent link back; when the object opened another meanwhile, the lent one is closed.
    void returnTransport(std::unique_ptr<zelmar::Transport> transport);

protected:
    // The link for the settings (makeTransport); a test may put a link of its own in.
    virtual std::unique_ptr<zelmar::Transport> createTransport(const zelmar::ConnectionSettings &settings);

private:
    int callDevice(const zelmar::MethodInfo &info);
    // setValue with the object's lock already held.
    void setValueLocked(zelmar::PropId id, const QVariant &value);
    // The settings a link applies to every exchange: its time-outs and repeat counts.
    zelmar::ConnectionSettings linkTimeouts() const;

    mutable std::recursive_mutex m_mutex;
    std::vector<QVariant> m_values;
    std::unique_ptr<zelmar::PortReservation> m_portReservation; // outlives the link using it
    std::unique_ptr<zelmar::Transport> m_transport;
    std::unique_ptr<zelmar::ConnectionSettings> m_settingsInUse;
    QVariantMap m_localData;
    QString m_resultDetail;
    std::unique_ptr<zelmar::FirmwareUpdate> m_firmware; // last: it ends first
};
