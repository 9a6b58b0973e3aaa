#include "emulator/engine/Call.h"

#include "emulator/engine/Engine.h"

namespace emu {

namespace {

// The outputs of every method as they go back when the handler sets none: each type's zero value.
const std::vector<QVariant> &zeroOutputs(zelmar::MethodId method)
{
    static const std::vector<std::vector<QVariant>> table = [] {
        std::vector<std::vector<QVariant>> t(zelmar::kMethodCount);
        for (int m = 0; m < zelmar::kMethodCount; ++m)
            for (zelmar::PropId id : zelmar::methodInfo(static_cast<zelmar::MethodId>(m)).outputs)
                t[size_t(m)].push_back(zelmar::coerce(zelmar::propInfo(id).type, QVariant()));
        return t;
    }();
    return table[static_cast<size_t>(method)];
}

} // namespace

Call::Call(Engine &e, Store &s, zelmar::MethodId method, const std::vector<QVariant> &inputs)
    : engine(e), store(s), profile(e.profile()), m_method(method), m_info(zelmar::methodInfo(method)),
      m_inputs(inputs), m_outputs(zeroOutputs(method))
{
}

QVariant Call::in(zelmar::PropId id) const
{
    for (size_t i = 0; i < m_info.inputs.size() && i < m_inputs.size(); ++i)
        if (m_info.inputs[i] == id)
            return m_inputs[i];
    return QVariant();
}

void Call::out(zelmar::PropId id, const QVariant &value)
{
    for (size_t i = 0; i < m_info.outputs.size(); ++i)
        if (m_info.outputs[i] == id) {
            m_outputs[i] = zelmar::coerce(zelmar::propInfo(id).type, value);
            return;
        }
    Q_ASSERT_X(false, "Call::out", zelmar::propInfo(id).name);
}

std::vector<QVariant> Call::outputs() const { return m_outputs; }

} // namespace emu
