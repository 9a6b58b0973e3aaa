#include "emulator/engine/Call.h"

#include "emulator/engine/Engine.h"

namespace emu {

Call::Call(Engine &e, Store &s, zelmar::MethodId method, const std::vector<QVariant> &inputs)
    : engine(e), store(s), profile(e.profile()), m_method(method), m_info(zelmar::methodInfo(method)),
      m_inputs(inputs)
{
    m_outputs.reserve(m_info.outputs.size());
    for (zelmar::PropId id : m_info.outputs)
        m_outputs.push_back(zelmar::coerce(zelmar::propInfo(id).type, QVariant()));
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
