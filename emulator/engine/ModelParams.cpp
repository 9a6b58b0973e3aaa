/*
 * Looks up a model parameter by number, with a state override under "param.<number>" taking
 * precedence over the profile's value.
 */
#include "emulator/engine/ModelParams.h"

#include "emulator/engine/Profile.h"
#include "emulator/store/Store.h"

namespace emu {

std::optional<QVariant> modelParamValue(Store &store, const Profile &profile, int number)
{
    const ModelParam *p = profile.param(number);
    const QString key = QStringLiteral("param.%1").arg(number);
    if (store.has(key)) {
        const QVariant v = store.value(key);
        // The override is read as an integer and given the profile's kind: 2 becomes true for a
        // boolean parameter, and without a profile entry it stays an int.
        if (p && p->value.typeId() == QMetaType::Bool)
            return QVariant(v.toLongLong() != 0);
        return QVariant(int(v.toLongLong()));
    }
    if (!p)
        return std::nullopt;
    return p->value;
}

bool modelParamFlag(Store &store, const Profile &profile, int number)
{
    const std::optional<QVariant> v = modelParamValue(store, profile, number);
    return v && v->toBool();
}

} // namespace emu
