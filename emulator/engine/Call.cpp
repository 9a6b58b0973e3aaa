#include "emulator/engine/Call.h"

#include "emulator/engine/Engine.h"

namespace emu {

namespace {

// Where each method's outputs go: the values they go back as when the handler sets none (each
// type's zero value), and the place of each property among them.
struct OutputLayout {
    std::vector<std::vector<QVariant>> zeroValues;   // by method
    std::vector<int16_t> places;                     // [method * kPropCount + property]; -1: not an output
    OutputLayout() : zeroValues(zelmar::kMethodCount), places(size_t(zelmar::kMethodCount) * zelmar::kPropCount, -1)
    {
        for (int m = 0; m < zelmar::kMethodCount; ++m) {
            const auto &outputs = zelmar::methodInfo(static_cast<zelmar::MethodId>(m)).outputs;
            for (size_t i = 0; i < outputs.size(); ++i) {
                zeroValues[size_t(m)].push_back(zelmar::coerce(zelmar::propInfo(outputs[i]).type, QVariant()));
                places[size_t(m) * zelmar::kPropCount + size_t(outputs[i])] = int16_t(i);
            }
        }
    }
    int place(zelmar::MethodId method, zelmar::PropId id) const
    {
        return places[size_t(method) * zelmar::kPropCount + size_t(id)];
    }
};

const OutputLayout &outputLayout()
{
    static const OutputLayout layout;
    return layout;
}

} // namespace

Call::Call(Engine &e, Store &s, zelmar::MethodId method, const std::vector<QVariant> &inputs)
    : engine(e), store(s), profile(e.profile()), m_method(method), m_info(zelmar::methodInfo(method)),
      m_inputs(inputs), m_outputs(outputLayout().zeroValues[size_t(method)])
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
    const int place = outputLayout().place(m_method, id);
    Q_ASSERT_X(place >= 0, "Call::out", zelmar::propInfo(id).name);
    if (place >= 0)
        m_outputs[size_t(place)] = zelmar::coerce(zelmar::propInfo(id).type, value);
}

} // namespace emu
