#pragma once
// Request and answer bodies of device methods, encoded from and decoded into the method's
// inputs and outputs in table order.

#include "driver/catalogue/Catalogue.h"

#include <QByteArray>
#include <QVariant>
#include <vector>

namespace zelmar::protocol {

// Answer result a register gives to a request it cannot decode.
constexpr uint8_t kResultFormatError = 1;
// Answer result for a command code nobody knows, or one the register does not implement.
constexpr uint8_t kResultNotSupported = 55;
// Command code carried by the answer to a request whose command could not be read.
constexpr uint16_t kUnknownCommand = 0xFFFF;

// values[i] is the value of info.inputs[i]. Returns an empty array when a value does not fit.
QByteArray encodeRequest(const MethodInfo &info, const std::vector<QVariant> &values);

enum class RequestStatus { Ok, UnknownCommand, Malformed };
// Reads a request: *id and *values (one per input of the method) on Ok; *code is the command
// read (kUnknownCommand when not even that could be read).
RequestStatus decodeRequest(const QByteArray &body, uint16_t *code, MethodId *id, std::vector<QVariant> *values);

// An answer; outputs are sent only with result 0. values[i] is the value of info.outputs[i].
QByteArray encodeAnswer(uint16_t code, uint8_t result, const MethodInfo *info = nullptr,
                        const std::vector<QVariant> &values = {});

// Reads an answer to a request for info. Returns false when the answer is not one: another
// command, short or long body, undecodable values.
bool decodeAnswer(const QByteArray &body, const MethodInfo &info, uint8_t *result, std::vector<QVariant> *values);

} // namespace zelmar::protocol
