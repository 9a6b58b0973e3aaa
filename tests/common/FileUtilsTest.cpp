// FileUtils: ReadFileData returns the whole file as 8-bit text; open errors reach the caller.
#include "common/FileUtils.h"
#include "common/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT here returns only from writeFile, not from the calling test, so the test carries
// on and fails later at the read.
void writeFile(const QString &name, const QByteArray &data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

TEST(FileUtils, ReadFileData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray all;
    // Every byte value from 0 to 255 appears once, so the checks below show that ReadFileData maps
    // each of the 256 bytes to exactly one character and that converting back to code page 1251
    // restores the same bytes.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString full = dir.filePath(QStringLiteral("all.bin"));
    writeFile(full, all);
    const QString text = ReadFileData(full);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(StringToCp1251(text), all);
    EXPECT_EQ(ReadFileBytes(full), all);

    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    writeFile(empty, QByteArray());
    // A zero-length file reads as an empty string rather than raising an error.
    EXPECT_TRUE(ReadFileData(empty).isEmpty());
}

TEST(FileUtils, OpenErrorsReachTheCaller)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    try {
        ReadFileData(missing);
        FAIL() << "no error";
    } catch (const EFileError &e) {
        // The error names the path that failed, so the caller can report which file was missing.
        EXPECT_TRUE(e.Message().contains(missing)) << e.what();
    }
    EXPECT_THROW(ReadFileData(dir.path()), EError); // a folder is no file
}

} // namespace
