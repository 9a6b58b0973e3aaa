/*
 * Turns method calls into request and answer bodies and back. Each method's input or output
 * property list decides the wire type of every value, in order. Each decoder fails unless the body
 * ends exactly after the last expected value.
 */
#include "driver/protocol/Message.h"

#include "driver/protocol/Wire.h"

namespace zelmar::protocol {

QByteArray encodeRequest(const MethodInfo &info, const std::vector<QVariant> &values)
{
    WireWriter w;
    w.u16(info.code);
    for (size_t i = 0; i < info.inputs.size(); ++i) {
        // Inputs beyond the given values are written from an empty QVariant.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        if (!w.value(propInfo(info.inputs[i]).type, v))
            return {};
    }
    return w.data();
}

RequestStatus decodeRequest(const QByteArray &body, uint16_t *code, MethodId *id, std::vector<QVariant> *values)
{
    WireReader r(body);
    *code = kUnknownCommand;
    if (!r.u16(code))
        return RequestStatus::Malformed;
    if (!methodByCode(*code, id))
        return RequestStatus::UnknownCommand;
    const MethodInfo &info = methodInfo(*id);
    values->clear();
    values->reserve(info.inputs.size());
    for (PropId in : info.inputs) {
        QVariant v;
        if (!r.value(propInfo(in).type, &v))
            return RequestStatus::Malformed;
        values->push_back(std::move(v));
    }
    return r.atEnd() ? RequestStatus::Ok : RequestStatus::Malformed;
}

QByteArray encodeAnswer(uint16_t code, uint8_t result, const MethodInfo *info, const std::vector<QVariant> &values)
{
    static const QVariant kNotSet;
    WireWriter w(info ? 3 + 8 * qsizetype(info->outputs.size()) : 3);
    w.u16(code);
    w.u8(result);
    // Outputs are written only on success and only for a known method; otherwise the answer is
    // just the code and the result byte.
    if (result == 0 && info) {
        for (size_t i = 0; i < info->outputs.size(); ++i) {
            const QVariant &v = i < values.size() ? values[i] : kNotSet;
            if (!w.value(propInfo(info->outputs[i]).type, v)) {
                // An output too long for the wire cannot be sent: report the format error.
                WireWriter err;
                err.u16(code);
                err.u8(kResultFormatError);
                return err.data();
            }
        }
    }
    return w.data();
}

bool decodeAnswer(const QByteArray &body, const MethodInfo &info, uint8_t *result, std::vector<QVariant> *values)
{
    WireReader r(body);
    uint16_t code;
    if (!r.u16(&code) || !r.u8(result))
        return false;
    // An answer for another command is refused, unless it carries kUnknownCommand, the code of
    // protocol-error answers.
    if (code != info.code && code != kUnknownCommand)
        return false;
    values->clear();
    if (code == kUnknownCommand)
        return *result != 0 && r.atEnd(); // a protocol-error answer never means success
    // A failed result carries no outputs, so any byte after the result byte makes the answer
    // invalid.
    if (*result != 0)
        return r.atEnd();
    values->reserve(info.outputs.size());
    for (PropId out : info.outputs) {
        QVariant v;
        if (!r.value(propInfo(out).type, &v))
            return false;
        values->push_back(std::move(v));
    }
    return r.atEnd();
}

} // namespace zelmar::protocol
