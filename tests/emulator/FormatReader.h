#pragma once
// A reader of fiscal documents written for the tests from the format's public rules alone, so
// that what the register stores is checked by something other than the code that wrote it: a
// document is a sequence of tags, each a tag number (two bytes, least significant first), the
// value's length (two bytes, the same way) and the value; the composite tags the format defines
// hold such a sequence as their value. Integers and amounts (kopecks) are little-endian, texts
// in code page 866.

#include "common/BinUtils.h"
#include "common/CodePage.h"
#include "driver/core/TZelmar.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <set>

#include <gtest/gtest.h>

namespace format_reader {

struct Tag {
    int number = 0;
    QByteArray value;
    QList<Tag> children; // of a composite tag

    const Tag *find(int n) const
    {
        for (const Tag &t : children)
            if (t.number == n)
                return &t;
        return nullptr;
    }
    quint64 integer() const
    {
        quint64 v = 0;
        for (int i = int(value.size()) - 1; i >= 0; --i)
            v = (v << 8) | quint8(value[i]);
        return v;
    }
    QString text() const { return Cp866ToString(value); }
};

// The composite tags of the documents the register writes.
inline bool isComposite(int number)
{
    static const std::set<int> composite = {1059, 1084, 1129, 1130, 1131, 1132, 1133, 1157, 1174,
                                            1194, 1223, 1224, 1235, 1256, 1260, 1261, 1270, 1291};
    return composite.count(number) != 0;
}

// The tags of a sequence; none when the bytes are not one.
inline std::optional<QList<Tag>> read(const QByteArray &bytes)
{
    QList<Tag> tags;
    qsizetype pos = 0;
    const auto u16 = [&](qsizetype at) { return int(quint8(bytes[at])) | (int(quint8(bytes[at + 1])) << 8); };
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4)
            return std::nullopt;
        Tag t;
        t.number = u16(pos);
        const int length = u16(pos + 2);
        if (bytes.size() - pos - 4 < length)
            return std::nullopt;
        t.value = bytes.mid(pos + 4, length);
        if (isComposite(t.number)) {
            const std::optional<QList<Tag>> inner = read(t.value);
            if (!inner)
                return std::nullopt;
            t.children = *inner;
        }
        tags << t;
        pos += 4 + length;
    }
    return tags;
}

inline const Tag *find(const QList<Tag> &tags, int number)
{
    for (const Tag &t : tags)
        if (t.number == number)
            return &t;
    return nullptr;
}

inline QList<Tag> all(const QList<Tag> &tags, int number)
{
    QList<Tag> found;
    for (const Tag &t : tags)
        if (t.number == number)
            found << t;
    return found;
}

// A stored document as the storage hands it out through the driver (FNRequestFiscalDocumentTLV,
// then one tag per FNReadFiscalDocumentTLV until the storage has no more), read by this reader.
inline QList<Tag> readDocument(TZelmar &driver, int number)
{
    driver.SetDocumentNumber(number);
    EXPECT_EQ(driver.FNRequestFiscalDocumentTLV(), 0) << number;
    QByteArray bytes;
    for (int reads = 0; reads < 1000 && driver.FNReadFiscalDocumentTLV() == 0; ++reads)
        bytes += StringToBytes(driver.TLVData());
    const std::optional<QList<Tag>> tags = read(bytes);
    EXPECT_TRUE(tags.has_value()) << "document " << number << " is not a sequence of tags";
    return tags.value_or(QList<Tag>());
}

} // namespace format_reader
