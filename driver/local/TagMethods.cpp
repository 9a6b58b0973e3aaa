// Tag methods the driver answers by itself: a tag's TLV made from the tag properties
// (GetTagAsTLV), and a tag's type, longest value and name from the tag dictionary
// (FNGetTagDescription). Both encode and look up exactly as the register does.
//
// A composite tag (type 8) is the one being built in the register: the driver follows every
// FNBeginSTLVTag and FNAddTag the register took, so that GetTagAsTLV of that tag gives the same
// TLV that FNSendSTLVTag would keep. For another tag number its sub-tags come from TagValueBin.
#include "common/BinUtils.h"
#include "common/FiscalTagDictionary.h"
#include "common/FiscalTagValue.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/Wire.h"

#include <optional>

namespace zelmar {
namespace {

// The tag value the properties hold, as the tag commands send it.
TagValue tagValue(TZelmar &d)
{
    TagValue v;
    v.intValue = d.TagValueInt();
    v.text = d.TagValueStr();
    v.dateTime = d.TagValueDateTime();
    v.vln = d.TagValueVLN();
    v.length = d.TagValueLength();
    v.fvln = d.TagValueFVLND();
    v.bytes = protocol::toCp1251(d.TagValueBin());
    return v;
}

const QString kCompositeTag = QStringLiteral("tags.composite.tag");
const QString kCompositeBody = QStringLiteral("tags.composite.body");

// The sub-tags gathered for the composite Tag, or none when another one (or none) is built.
std::optional<QByteArray> compositeBody(TZelmar &d, int tag)
{
    const QVariantMap &data = d.localData();
    if (tag < 1 || data.value(kCompositeTag, 0).toInt() != tag)
        return std::nullopt;
    return data.value(kCompositeBody).toByteArray();
}

int getTagAsTLV(TZelmar &d)
{
    QByteArray value, tlv;
    const int type = d.TagType();
    const std::optional<QByteArray> composite =
        type == int(TagValueType::STLV) ? compositeBody(d, d.TagNumber()) : std::nullopt;
    if (composite)
        value = *composite;
    else if (!encodeTagValue(type, tagValue(d), &value))
        return kBadParameter;
    if (!makeTlv(d.TagNumber(), value, &tlv))
        return kBadParameter;
    d.SetTLVDataHex(StrToHex(tlv));
    return kOk;
}

int fnGetTagDescription(TZelmar &d)
{
    const FiscalTagInfo *info = FindFiscalTag(d.TagNumber());
    if (!info)
        return kBadParameter;
    d.SetTagType(static_cast<int>(info->type));
    d.SetTagValueLength(info->maxLength);
    d.SetTagDescription(QString::fromUtf8(info->name));
    return kOk;
}

constexpr LocalMethodEntry kEntries[] = {
    {MethodId::GetTagAsTLV, &getTagAsTLV},
    {MethodId::FNGetTagDescription, &fnGetTagDescription},
};

} // namespace

void noteDeviceCall(TZelmar &d, MethodId id, int result)
{
    if (result != kOk)
        return;
    QVariantMap &data = d.localData();
    switch (id) {
    case MethodId::FNBeginSTLVTag:
        data[kCompositeTag] = d.TagNumber();
        data[kCompositeBody] = QByteArray();
        break;
    case MethodId::FNAddTag: {
        QByteArray value, tlv;
        if (data.value(kCompositeTag, 0).toInt() != 0 && encodeTagValue(d.TagType(), tagValue(d), &value)
            && makeTlv(d.TagNumber(), value, &tlv))
            data[kCompositeBody] = data.value(kCompositeBody).toByteArray() + tlv;
        break;
    }
    case MethodId::FNSendSTLVTag:
    case MethodId::FNSendSTLVTagOperation:
    case MethodId::FNSendUserAttribute:
        // The register keeps the composite with the document and starts the next one clean.
        data.remove(kCompositeTag);
        data.remove(kCompositeBody);
        break;
    default: break;
    }
}

LocalMethodTable tagLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
