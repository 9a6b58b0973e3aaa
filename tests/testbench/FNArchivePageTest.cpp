// Page "Архив ФН" and the notification file: the archive of a range unloaded by the driver, the
// notifications unloaded into their file and confirmed only once the file is whole, and the
// rules on what is read (a count that asks for nothing reads nothing, a block that never ends
// the reading ends it as a failure).
#include "common/Checksums.h"
#include "common/CodePage.h"
#include "common/Errors.h"
#include "common/VersionInfo.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalStorage.h"
#include "testbench/pages/fiscal_storage/fmuFNArchive.h"
#include "testbench/pages/fiscal_storage/untFNFileQuestions.h"
#include "testbench/pages/fiscal_storage/untFNNotificationArchive.h"
#include "tests/testbench/PageOnRegister.h"

#include <QCheckBox>
#include <QFile>
#include <QSaveFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

namespace fn = emu::fn;

namespace {

// Returns an empty array when the file cannot be opened, so a file that was never written compares
// equal to an empty one.
QByteArray FileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A notification of Size bytes with its checksum in bytes 3 and 4.
QByteArray Notification(int size, char fill)
{
    // Bytes 0 and 1 hold the size, low byte first. For example, a size of 100 gives 100 and then
    // 0.
    QByteArray data(size, fill);
    data[0] = char(size & 0xFF);
    data[1] = char(size >> 8);
    // The CRC-16 skips bytes 2 and 3, so the checksum never covers itself. Any byte changed after
    // this point, as the bad-checksum test does, makes it fail.
    const quint16 crc = Crc16CcittFalse(data.left(2) + data.mid(4));
    data[2] = char(crc & 0xFF);
    data[3] = char(crc >> 8);
    return data;
}

// The notification file as its layout says, built here on its own.
QByteArray ExpectedFile(const QList<QPair<int, QByteArray>> &items, const QString &fnSerial, const QString &rnm, int ffd)
{
    // The header is a 66-byte CP866 title, a 256-byte program line, a 20-byte RNM, a 16-byte
    // storage serial and one FFD byte. That puts the FFD byte at offset 66+256+20+16 = 358.
    QByteArray out = StringToCp866(QStringLiteral("Отчет о реализации маркированного товара")).leftJustified(66, ' ');
    out += StringToCp866(QStringLiteral("OSKARI-WORKS: Tarvel ") + GetFileVersionInfoStr()).leftJustified(256, ' ');
    out += rnm.toLatin1().leftJustified(20, ' ') + fnSerial.toLatin1().leftJustified(16, ' ');
    out += char(ffd);
    // This takes `items.first()`, so the list must not be empty. Four little-endian words follow:
    // first number at 359, last number at 363, count at 367, and at 371 a zero that holds the
    // place of the CRC. The header ends at 375.
    for (quint32 v : {quint32(items.first().first), quint32(items.last().first), quint32(items.size()), 0u})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    // Each notification is framed by tag bytes C9 00 and a two-byte length, so it adds 4 bytes. A
    // 100-byte notification takes 104 bytes.
    for (const auto &[number, data] : items)
        out += QByteArray("\xC9\x00", 2) + char(data.size() & 0xFF) + char(data.size() >> 8) + data;
    // The CRC-32 covers the whole file except its own four bytes at 371..374. It is then written
    // there, low byte first.
    const quint32 crc = Crc32(out.left(371) + out.mid(375));
    for (int i = 0; i < 4; ++i)
        out[371 + i] = char((crc >> (8 * i)) & 0xFF);
    return out;
}

// The real file, failing after Limit bytes as a full disk would.
class TFailingSink : public TNotificationFileSink {
public:
    // Each Write passes at most Limit bytes to the real sink and reports failure when it was given
    // more. The limit counts per call, not over the whole file.
    explicit TFailingSink(qsizetype Limit) : FLimit(Limit), FFile(MakeNotificationFileSink()) {}
    bool Open(const QString &FileName) override { return FFile->Open(FileName); }
    bool Write(const QByteArray &Bytes) override
    {
        FFile->Write(Bytes.left(FLimit));
        return Bytes.size() <= FLimit;
    }
    bool Commit() override { return FFile->Commit(); }
    // The fixed text is what the half-way failure test looks for in the message box.
    QString ErrorString() const override { return QStringLiteral("disk full"); }

private:
    qsizetype FLimit;
    std::unique_ptr<TNotificationFileSink> FFile;
};

class ArchivePage : public PageOnRegister {
protected:
    // The save-as question is replaced by a hook. It records "proposed | filter | suffix" and
    // answers with SaveAsName and FilterIndex. The previous hook is kept so TearDown can put it
    // back.
    void SetUp() override
    {
        PageOnRegister::SetUp();
        page = std::make_unique<TfmFNArchive>();
        FPreviousSaveAs = SetSaveAsQuestion([this](QWidget *, const QString &filter, const QString &suffix, const QString &proposed) {
            Proposed << proposed + QStringLiteral(" | ") + filter + QStringLiteral(" | ") + suffix;
            return TSaveChoice{SaveAsName, FilterIndex};
        });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The page is destroyed first. Then the save-as hook and the sink factory are reset, so
        // the next test does not inherit this one's replacements.
        page.reset();
        SetSaveAsQuestion(FPreviousSaveAs);
        SetNotificationSinkFactory(nullptr);
        PageOnRegister::TearDown();
    }
    void Click(const char *name)
    {
        auto *b = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Puts the raw notifications into the emulated storage in one transaction. Returns the number
    // the storage gave each one.
    QList<int> Queue(const QList<QByteArray> &notifications)
    {
        QList<int> numbers;
        engine->transact([&](emu::Store &s) {
            for (const QByteArray &n : notifications)
                numbers << int(fn::queueRawNotification(s, n));
        });
        return numbers;
    }
    // Asks the driver for the exchange status first, so that MessageCount holds the count of
    // notifications still waiting to be confirmed.
    int Waiting()
    {
        EXPECT_EQ(Driver()->FNGetKMServerExchangeStatus(), 0);
        return Driver()->MessageCount();
    }
    QString FnSerial()
    {
        EXPECT_EQ(Driver()->FNGetSerial(), 0);
        return Driver()->SerialNumber();
    }

    std::unique_ptr<TfmFNArchive> page;
    QTemporaryDir dir;
    QStringList Proposed;
    QString SaveAsName;
    // Index 1 picks the first filter in the offered list; the archive test sets 2 to get the .txt
    // form.
    int FilterIndex = 1;

private:
    TSaveAsQuestion FPreviousSaveAs;
};

TEST_F(ArchivePage, NotificationsGoToTheirFileAndAreConfirmedAfterIt)
{
    // Two notifications of 100 and 120 bytes make a file of 375 + 104 + 124 = 603 bytes.
    Register();
    const QByteArray a = Notification(100, 'a'), b = Notification(120, 'b');
    Queue({a, b});
    SaveAsName = dir.path() + QStringLiteral("/notifications.crpt2");
    ASSERT_TRUE(page->chkDownloadAll->isChecked());
    EXPECT_FALSE(page->edtFirstNotification->isEnabled());
    Click("btnSaveNotifications");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Файл успешно сохранен"));
    ASSERT_EQ(Proposed.size(), 1);
    // The proposed name is the storage serial with the first and last numbers unloaded, here 1 and
    // 2.
    EXPECT_EQ(Proposed[0], FnSerial() + QStringLiteral("_1_2 | Уведомления (*.crpt2);;Все файлы (*.*) | crpt2"));
    const QString rnm = fn::sampleRegistration(engine->profile().identity.value("serialNumber").toString()).rnm;
    const QByteArray file = FileBytes(SaveAsName);
    EXPECT_EQ(file.size(), 375 + 104 + 124);
    EXPECT_EQ(file, ExpectedFile({{1, a}, {2, b}}, FnSerial(), rnm, 2));
    // Byte 367 is the low byte of the count field.
    EXPECT_EQ(quint8(file[367]), 2);
    EXPECT_EQ(Waiting(), 0) << "both confirmed";
    EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 2);
    EXPECT_EQ(page->lblPercent->text(), QStringLiteral("100%"));
    EXPECT_FALSE(page->btnStop->isEnabled());
}

TEST_F(ArchivePage, ANotificationWithABadChecksumIsNeitherWrittenNorConfirmed)
{
    Register();
    QByteArray damaged = Notification(60, 'c');
    // Byte 10 changes after the checksum was made, so notification 2 fails its check. The good
    // notification 1 is not written or confirmed either.
    damaged[10] = 'X';
    Queue({Notification(50, 'a'), damaged});
    SaveAsName = dir.path() + QStringLiteral("/bad.crpt2");
    Click("btnSaveNotifications");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Notification 2: Invalid CRC"));
    EXPECT_FALSE(QFile::exists(SaveAsName));
    EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 0);
    EXPECT_EQ(Waiting(), 2);
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("btnSaveNotifications"))->isEnabled());
}

TEST_F(ArchivePage, AFileThatFailsHalfWayConfirmsNothingAndKeepsTheOldFile)
{
    Register();
    Queue({Notification(100, 'a'), Notification(100, 'b')});
    // An existing file stands in the way, to show that a failed save leaves its bytes untouched.
    SaveAsName = dir.path() + QStringLiteral("/kept.crpt2");
    {
        QFile old(SaveAsName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous file");
    }
    // Every sink the page makes now stops after 200 bytes per write.
    SetNotificationSinkFactory([] { return std::make_unique<TFailingSink>(200); });
    Click("btnSaveNotifications");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Text.contains(QStringLiteral("disk full")));
    EXPECT_EQ(FileBytes(SaveAsName), QByteArray("previous file"));
    EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 0);
    EXPECT_EQ(Waiting(), 2);
}

TEST_F(ArchivePage, ACountBeforeTheFirstNotificationReadsNothing)
{
    Register();
    // Notifications 1..11 were confirmed long ago; 12..16 wait.
    QList<QByteArray> all;
    // The queued notifications get the numbers 1 to 16. Confirming 1..11 leaves 12..16, five of
    // them, waiting.
    for (int i = 0; i < 16; ++i)
        all << Notification(40, char('a' + i));
    Queue(all);
    engine->transact([&](emu::Store &s) {
        for (quint32 n = 1; n <= 11; ++n)
            fn::confirmNotification(s, n, fn::notificationChecksum(all[int(n) - 1]));
    });
    page->chkDownloadAll->setChecked(false);
    EXPECT_TRUE(page->edtFirstNotification->isEnabled());
    SaveAsName = dir.path() + QStringLiteral("/part.crpt2");

    // First 10, count 2: the range lies before notification 12; nothing is read.
    page->edtFirstNotification->setText(QStringLiteral("10"));
    // First 10 with count 2 covers 10 and 11, both already confirmed. No block is read, no file
    // name is asked for, and no message appears.
    page->edtNotificationCount->setText(QStringLiteral("2"));
    engine->clearCallLog();
    Click("btnSaveNotifications");
    EXPECT_EQ(CallCount(QStringLiteral("FNReadNotificationBlock")), 0);
    EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 0);
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(Proposed.isEmpty()) << "no file asked for";

    // First 10, count 5: notifications 12 to 14.
    page->edtNotificationCount->setText(QStringLiteral("5"));
    Click("btnSaveNotifications");
    ASSERT_EQ(Proposed.size(), 1);
    EXPECT_TRUE(Proposed[0].startsWith(FnSerial() + QStringLiteral("_12_14 |")));
    EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 3);
    EXPECT_EQ(Waiting(), 2);

    // The count and the first number the storage has.
    Click("btnQueryNotificationCount");
    // The query fills in the first waiting number and how many wait, taken from the storage rather
    // than from the fields.
    EXPECT_EQ(page->edtFirstNotification->text(), QStringLiteral("15"));
    EXPECT_EQ(page->edtNotificationCount->text(), QStringLiteral("2"));
}

TEST_F(ArchivePage, ABadNotificationStoreEndsTheReadingWithAnError)
{
    Register();
    struct Case {
        const char *what;
        QByteArray data;
        const char *error;
    };
    // The three-byte entry cannot carry a valid checksum. The 70000-byte one is longer than a
    // two-byte TLV length can hold, since the maximum is 65535.
    const Case cases[] = {
        {"three bytes", QByteArray("\x03\x00\x01", 3), "Notification 1: Invalid CRC"},
        {"longer than a TLV holds", Notification(70000, 'z'), "Notification 1: too long (70000 bytes)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The store is emptied before each case so the bad entry is notification 1.
        engine->transact([](emu::Store &s) { fn::clearNotifications(s); });
        Queue({c.data});
        boxes.Boxes.clear();
        SaveAsName = dir.path() + QStringLiteral("/x.crpt2");
        Click("btnSaveNotifications");
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Text, QString::fromLatin1(c.error));
        EXPECT_FALSE(QFile::exists(SaveAsName));
        EXPECT_EQ(CallCount(QStringLiteral("FNConfirmNotificationRead")), 0);
    }
}

TEST_F(ArchivePage, TheArchiveOfARangeIsUnloadedByTheDriver)
{
    Register();
    // The register's documents then run up to 3, and the closing report is document 3, which the
    // unloaded text names.
    ASSERT_EQ(Driver()->OpenSession(), 0);
    ASSERT_EQ(Driver()->PrintReportWithCleaning(), 0);
    Click("btnReadLastDocument");
    EXPECT_EQ(page->seLastDocumentNumber->value(), 3);
    // The name has no extension and filter 2 is chosen. The file therefore lands at the name plus
    // ".txt", and the proposed suffix is empty.
    SaveAsName = dir.path() + QStringLiteral("/Arc");
    FilterIndex = 2;
    Click("btnSaveArchive");
    ASSERT_EQ(Proposed.size(), 1);
    EXPECT_EQ(Proposed[0], QStringLiteral("Arc_%1_01_03 | Отчет о считывании ФД (*.crpt);;Отчет о считывании ФД (*.txt) | ").arg(FnSerial()));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Файл успешно сохранен"));
    const QString text = QString::fromUtf8(FileBytes(SaveAsName + QStringLiteral(".txt")));
    EXPECT_TRUE(text.contains(QStringLiteral("ФД 3: отчет о закрытии смены")));
    EXPECT_EQ(CallCount(QStringLiteral("ResetECR")), 1);

    // A name already ending in .crpt gets the extension all the same.
    SaveAsName = dir.path() + QStringLiteral("/Arc.crpt");
    FilterIndex = 1;
    Click("btnSaveArchive");
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Arc.crpt.crpt")));

    // The last number below the first stops before anything is read.
    page->seFirstDocumentNumber->setValue(3);
    page->seLastDocumentNumber->setValue(2);
    boxes.Boxes.clear();
    engine->clearCallLog();
    Click("btnSaveArchive");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Номер последнего документа не может быть меньше номера первого документа"));
    EXPECT_EQ(CallCount(QStringLiteral("ResetECR")), 0);
}

TEST(ArchivePageRules, NamesAndPercentages)
{
    // The serial is trimmed and padded with zeros to 16 digits. Document numbers are padded to two
    // digits, so 100 stays "100" and 7 becomes "07".
    EXPECT_EQ(TfmFNArchive::ArchiveFileName(QStringLiteral(" 9999078900012345 "), 1, 15), QStringLiteral("Arc_9999078900012345_01_15"));
    EXPECT_EQ(TfmFNArchive::ArchiveFileName(QStringLiteral("12"), 100, 7), QStringLiteral("Arc_0000000000000012_100_07"));
    // A maximum of 0 gives no value at all. Halves round to the even neighbour: 1/8 = 12.5 gives
    // 12 and 3/8 = 37.5 gives 38. Values up to INT_MAX must not overflow.
    EXPECT_FALSE(TfmFNArchive::Percentage(0, 0)) << "no maximum, no percentage";
    EXPECT_EQ(*TfmFNArchive::Percentage(1, 8), 12) << "12.5 to the even 12";
    EXPECT_EQ(*TfmFNArchive::Percentage(3, 8), 38) << "37.5 to the even 38";
    EXPECT_EQ(*TfmFNArchive::Percentage(30000000, 30000000), 100);
    EXPECT_EQ(*TfmFNArchive::Percentage(1, 30000000), 0);
    EXPECT_EQ(*TfmFNArchive::Percentage(2147483647, 2147483647), 100) << "no overflow";
}

TEST(NotificationArchive, TheFilesChecksumLeavesItsOwnFieldOut)
{
    TFNNotificationArchive two(QStringLiteral("P"), 4, QStringLiteral("9999078900012345"), QStringLiteral("0000000001053676"));
    two.Add(1, Notification(10, 'a'));
    two.Add(2, Notification(10, 'b'));
    const QByteArray bytes = two.FileBytes();
    QByteArray changedCount = bytes;
    // Byte 370 is the top byte of the count field. Changing it changes the CRC, which shows the
    // count is covered while bytes 371..374 are not.
    changedCount[370] = char(1);
    EXPECT_NE(Crc32(changedCount.left(371) + changedCount.mid(375)), Crc32(bytes.left(371) + bytes.mid(375)));
    quint32 stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= quint32(quint8(bytes[371 + i])) << (8 * i);
    EXPECT_EQ(stored, Crc32(bytes.left(371) + bytes.mid(375)));
    // Byte 358 holds the FFD passed to the constructor, here 4.
    EXPECT_EQ(quint8(bytes[358]), 4);
    TFNNotificationArchive empty(QStringLiteral("P"), 4, QString(), QString());
    // Saving into a missing folder throws EError rather than returning quietly. Int2ValueTLV
    // refuses a width of 9 and writes 0x0102 in two bytes low byte first: 02 01.
    EXPECT_THROW(empty.SaveToFile(QStringLiteral("/nonexistent/x")), EError);
    EXPECT_THROW(Int2ValueTLV(1, 9), EError);
    EXPECT_EQ(Int2ValueTLV(0x0102, 2), QByteArray("\x02\x01", 2));
}

} // namespace

namespace {

// A scripted storage that answers block reads from a list.
TNotificationBlockReader Script(QList<TNotificationBlock> Blocks, int *Reads)
{
    // Counts every call through Reads and hands out the listed blocks in order. Once the list runs
    // out, it answers with the fixed block that the "no more notifications" case relies on.
    return [Blocks = std::move(Blocks), Reads]() mutable {
        ++*Reads;
        if (Blocks.isEmpty())
            return TNotificationBlock{8, 0, 0, 0, {}};
        return Blocks.takeFirst();
    };
}

TEST(NotificationBlockLoop, EndsOnEveryKindOfAnswer)
{
    int number = -1;
    QByteArray data;
    struct Case {
        const char *what;
        QList<TNotificationBlock> blocks;
        bool raises;
        bool whole;
        int reads;
    };
    // Cases by outcome: 8 + 4 bytes exactly fill a size of 12; 8 + 8 overshoot a size of 10 and
    // raise; an empty block with result 0 raises after one read; the empty script ends without
    // raising; a first block that starts at 128 ends the reading without a whole notification.
    const Case cases[] = {
        {"two blocks make the notification", {{0, 0, 12, 3, QByteArray(8, 'a')}, {0, 8, 12, 3, QByteArray(4, 'b')}}, false, true, 2},
        {"blocks of 8 for a size of 10 overshoot", {{0, 0, 10, 3, QByteArray(8, 'a')}, {0, 8, 10, 3, QByteArray(8, 'b')}}, true, false, 2},
        {"an empty block with result 0", {{0, 0, 10, 3, {}}, {0, 0, 10, 3, {}}}, true, false, 1},
        {"no more notifications", {}, false, false, 1},
        {"not from its start", {{0, 128, 300, 4, QByteArray(128, 'a')}}, false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int reads = 0;
        bool whole = false;
        bool raised = false;
        try {
            whole = ReadWholeNotification(Script(c.blocks, &reads), &number, &data);
        } catch (const EError &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(reads, c.reads);
    }
    // A first field of 3 throws EAbort instead of EError, which the page treats as a silent stop.
    EXPECT_THROW(ReadWholeNotification(Script({{3, 0, 0, 0, {}}}, &number), &number, &data), EAbort)
        << "another result ends the action silently";
}

} // namespace
