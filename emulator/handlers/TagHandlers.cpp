// Fiscal-data tags: plain tags sent to the open document or its current position, and the
// composite (STLV) tag built from sub-tags. The tags are kept with the document (Tags.h).
#include "driver/protocol/Wire.h"
#include "emulator/engine/Tags.h"
#include "emulator/handlers/Handlers.h"

namespace emu {

using zelmar::MethodId;
using zelmar::PropId;

namespace {

TagValue tagValue(const Call &c)
{
    TagValue v;
    // Every value property is read at once, whatever the tag's type; the type number travels
    // separately to the callee.
    v.intValue = c.inInt(PropId::TagValueInt);
    v.text = c.inStr(PropId::TagValueStr);
    v.dateTime = c.inDouble(PropId::TagValueDateTime);
    v.vln = c.inStr(PropId::TagValueVLN);
    v.length = c.inInt(PropId::TagValueLength);
    v.fvln = c.inDouble(PropId::TagValueFVLND);
    // Byte data travels as text, one character per byte.
    v.bytes = zelmar::protocol::toCp1251(c.inStr(PropId::TagValueBin));
    return v;
}

int fnAddTag(Call &c)
{
    // Adds to the composite that an earlier fnBeginSTLVTag opened, in the begin, add, send order
    // that fnSendUserAttribute follows.
    return addToComposite(c.store, c.inInt(PropId::TagNumber), c.inInt(PropId::TagType), tagValue(c));
}

int fnSendTag(Call &c)
{
    // Document scope attaches the tag to the open document; fnSendTagOperation below differs only
    // in sending to the current position.
    return sendTag(c.store, TagScope::Document, c.inInt(PropId::TagNumber), c.inInt(PropId::TagType), tagValue(c));
}

int fnSendTagOperation(Call &c)
{
    return sendTag(c.store, TagScope::Position, c.inInt(PropId::TagNumber), c.inInt(PropId::TagType), tagValue(c));
}

// The composite's number is given again when it is sent, by fnSendSTLVTag or
// fnSendSTLVTagOperation.
int fnBeginSTLVTag(Call &c) { return beginComposite(c.store, c.inInt(PropId::TagNumber)); }

int fnSendSTLVTag(Call &c) { return sendComposite(c.store, TagScope::Document, c.inInt(PropId::TagNumber)); }

int fnSendSTLVTagOperation(Call &c) { return sendComposite(c.store, TagScope::Position, c.inInt(PropId::TagNumber)); }

// A text tag of the document.
int sendText(Call &c, int tag, PropId text)
{
    // Only the text is set. The other value fields keep their defaults, and the type is always
    // String.
    TagValue v;
    v.text = c.inStr(text);
    return sendTag(c.store, TagScope::Document, tag, int(TagType::String), v);
}

// Each of these constants is used only in this file: 1008 and 1117 by the two e-mail commands, and
// 1085 and 1086 as the parts inside 1084.
constexpr int kCustomerContact = 1008;
constexpr int kSenderEmail = 1117;
constexpr int kUserAttribute = 1084;
constexpr int kUserAttributeName = 1085;
constexpr int kUserAttributeValue = 1086;

int fnSendCustomerEmail(Call &c) { return sendText(c, kCustomerContact, PropId::CustomerEmail); }
int fnSendSenderEmail(Call &c) { return sendText(c, kSenderEmail, PropId::EmailAddress); }

// The user's own attribute: its name and value inside 1084.
int fnSendUserAttribute(Call &c)
{
    // Each step returns its nonzero result at once, so 1084 is sent only after the begin and both
    // additions succeed.
    if (int rc = beginComposite(c.store, kUserAttribute))
        return rc;
    TagValue name, value;
    name.text = c.inStr(PropId::UserAttributeName);
    value.text = c.inStr(PropId::UserAttributeValue);
    // The name and the value both go in as String sub-tags, the name first.
    if (int rc = addToComposite(c.store, kUserAttributeName, int(TagType::String), name))
        return rc;
    if (int rc = addToComposite(c.store, kUserAttributeValue, int(TagType::String), value))
        return rc;
    return sendComposite(c.store, TagScope::Document, kUserAttribute);
}

constexpr HandlerEntry kEntries[] = {
    {MethodId::FNSendCustomerEmail, &fnSendCustomerEmail},
    {MethodId::FNSendSenderEmail, &fnSendSenderEmail},
    {MethodId::FNSendUserAttribute, &fnSendUserAttribute},
    {MethodId::FNAddTag, &fnAddTag},
    {MethodId::FNSendTag, &fnSendTag},
    {MethodId::FNSendTagOperation, &fnSendTagOperation},
    {MethodId::FNBeginSTLVTag, &fnBeginSTLVTag},
    {MethodId::FNSendSTLVTag, &fnSendSTLVTag},
    {MethodId::FNSendSTLVTagOperation, &fnSendSTLVTagOperation},
};

} // namespace

HandlerTable tagHandlers() { return makeHandlerTable(kEntries); }

} // namespace emu
