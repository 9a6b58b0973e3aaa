#pragma once
// The driver's property and method tables, declared once in properties.inc and methods.inc.
// Both the driver object and the virtual register read them: the register decodes a request
// by the same method entry that the driver used to encode it.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace zelmar {

// ConnectionType of the built-in virtual register, reached in-process.
constexpr int kConnectionBuiltIn = 100;

enum class PropType : uint8_t { Int, Str, Bool, Double, Currency, DateTime, Variant };

enum class PropId : uint16_t {
#define ZPROP(Name, Type, Default) Name,
#include "driver/catalogue/properties.inc"
#undef ZPROP
    Count_
};
constexpr int kPropCount = static_cast<int>(PropId::Count_);

enum class MethodKind : uint8_t { Device, Local };

enum class MethodId : uint16_t {
#define ZMETHOD(Name, Kind, Code, In, Out) Name,
#include "driver/catalogue/methods.inc"
#undef ZMETHOD
    Count_
};
constexpr int kMethodCount = static_cast<int>(MethodId::Count_);

struct PropInfo {
    const char *name;
    PropType type;
    QVariant defaultValue;
};

struct MethodInfo {
    const char *name;
    MethodKind kind;
    uint16_t code;                 // device command code; 0 for local methods
    std::vector<PropId> inputs;    // in wire order
    std::vector<PropId> outputs;   // in wire order
};

const PropInfo &propInfo(PropId id);
const MethodInfo &methodInfo(MethodId id);
// Lookup by name; returns false when the name is unknown.
bool propByName(const QString &name, PropId *id);
bool methodByName(const QString &name, MethodId *id);
// Device method by its command code; returns false when no method has that code.
bool methodByCode(uint16_t code, MethodId *id);

// A value of the given type in its canonical QVariant form (int, QString, bool, double,
// qint64 for Currency, double for DateTime, int/bool/QString for Variant).
QVariant coerce(PropType type, const QVariant &value);

} // namespace zelmar
