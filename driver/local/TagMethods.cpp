// Tag methods the driver answers by itself: a tag's TLV made from the tag properties
// (GetTagAsTLV), and a tag's type, longest value and name from the tag dictionary
// (FNGetTagDescription). Both encode and look up exactly as the register does.
#include "common/BinUtils.h"
#include "common/FiscalTagDictionary.h"
#include "common/FiscalTagValue.h"
#include "driver/core/ResultCodes.h"
#include "driver/core/TZelmar.h"
#include "driver/local/LocalMethods.h"
#include "driver/protocol/Wire.h"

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

int getTagAsTLV(TZelmar &d)
{
    QByteArray value, tlv;
    if (!encodeTagValue(d.TagType(), tagValue(d), &value) || !makeTlv(d.TagNumber(), value, &tlv))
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

LocalMethodTable tagLocalMethods() { return {kEntries, int(std::size(kEntries))}; }

} // namespace zelmar
