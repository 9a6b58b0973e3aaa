// The storage as a technician and an auditor meet it: a storage replaced and the register
// re-registered with the new one, the non-resettable totals, the marking notifications read and
// confirmed, and the archive unloaded to a file by the driver.
#include "common/BinUtils.h"
#include "common/Checksums.h"
#include "common/CodePage.h"
#include "common/FiscalTlv.h"
#include "common/RNMUtil.h"
#include "driver/core/ResultCodes.h"
#include "emulator/engine/FiscalDocumentBuilder.h"
#include "emulator/engine/FiscalDocuments.h"
#include "emulator/engine/FiscalNotifications.h"
#include "emulator/engine/FiscalSign.h"
#include "emulator/engine/FiscalStorage.h"
#include "emulator/engine/Tables.h"
#include "emulator/store/Store.h"
#include "tests/support/EmulatorProcess.h"
#include "tests/emulator/FiscalStorageFixture.h"

#include <QFile>
#include <functional>

namespace fn = emu::fn;

namespace {

using namespace fiscal_test;

// Drives a virtual register through its storage's service life from the driver side and checks
// each step against what the engine's store holds. StorageFixture supplies the engine, the driver,
// table-cell helpers and tag readers. Each test first puts the store in a known state inside
// engine->transact, then calls driver commands and reads the output properties that those commands
// fill. The tests cover replacing the storage and re-registering, a replacement run by the
// emulator program on a state file, the non-resettable totals, reading and confirming queued
// notifications block by block, and unloading the archive to binary and text files, whose expected
// bytes expectedArchiveFile rebuilds.
class StorageService : public StorageFixture {
public:
    // Builds a receipt directly in the engine, without driver commands, and returns the code from
    // fn::buildReceipt. The -1 comes back only if the transaction never ran the lambda.
    int BuildReceipt(fn::Receipt receipt)
    {
        int rc = -1;
        // The code is captured by reference out of the transaction, because transact itself does
        // not hand back the lambda's result.
        engine->transact([&](emu::Store &s) { rc = fn::buildReceipt(s, engine->profile(), receipt, nullptr); });
        return rc;
    }
};

TEST_F(StorageService, ARegisterReregisteredWithANewStorageKeepsTheOldArchiveInAFile)
{
    // These table settings are written before registering so the registration report picks them
    // up. The value in field 12 comes back at the end as tag 1017.
    WriteCell(17, 17, fn::kFfd12);
    WriteCell(18, 12, QStringLiteral("7704211201"));
    // The value goes in as a signed 32-bit number, so 0x80000000 is stored as -2147483648. The
    // re-registration later expects it back with the replacement bit added, 0x80000000 | 1 =
    // 0x80000001.
    WriteCell(18, 22, qint64(qint32(0x80000000u)));
    SetRegistrationInputs(QStringLiteral("1"));
    // Registering, then opening and closing a shift, leaves the old storage with documents 1 to 3,
    // which is the count checked in its archive below.
    ASSERT_EQ(driver->FNBuildRegistrationReport(), 0);
    ASSERT_EQ(driver->OpenSession(), 0);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    const QString oldSerial = FnSerial();
    std::optional<fn::Document> oldRegistration;
    // The old registration record is kept so that its body and fiscal sign can be compared with
    // the copy in the archive file.
    engine->transact([&](emu::Store &s) { oldRegistration = fn::document(s, 1); });
    ASSERT_TRUE(oldRegistration);

    QString archive, newSerial, error;
    // replaceFiscalStorage reports the archive path and the new serial through the pointers, and
    // fills error when it fails.
    ASSERT_TRUE(engine->replaceFiscalStorage(&archive, &newSerial, &error)) << error.toStdString();
    EXPECT_EQ(newSerial.size(), oldSerial.size());
    // The new serial is the old one plus one, at the same width.
    EXPECT_EQ(newSerial.toULongLong(), oldSerial.toULongLong() + 1);
    // The archive path names the old storage's serial.
    EXPECT_TRUE(archive.contains(oldSerial)) << archive.toStdString();

    // The new storage: set up, empty, unregistered; the register's table names it.
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeNew);
    EXPECT_EQ(driver->DocumentNumber(), 0);
    EXPECT_EQ(driver->SerialNumber(), newSerial);
    EXPECT_EQ(Cell(18, 4), newSerial);
    // The registration number is still the one built from the old inputs, with the same INN and
    // register serial.
    EXPECT_EQ(Cell(18, 3), MakeRNM(QStringLiteral("1"), kInn, registerSerial)) << "the register keeps its registration";
    // A storage that has never been registered has no fiscalization result, so the driver gets
    // kNoData.
    EXPECT_EQ(driver->FNGetFiscalizationResult(), kNoData);
    ASSERT_EQ(driver->FNGetInfoExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 0);

    // The old storage's archive, whole, in its own file.
    {
        QString openError;
        // Opens the archive as a store of its own. The begin/rollback pair around the checks reads
        // it without leaving any change.
        std::unique_ptr<emu::Store> old = emu::Store::open(archive, &openError);
        ASSERT_TRUE(old) << openError.toStdString();
        ASSERT_TRUE(old->begin());
        EXPECT_EQ(fn::serialNumber(*old), oldSerial);
        // Document 3 is the shift closing, the last document the old storage made.
        EXPECT_EQ(fn::lastDocumentNumber(*old), 3u);
        const auto kept = fn::document(*old, 1);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->tlv, oldRegistration->tlv);
        EXPECT_EQ(kept->fiscalSign, oldRegistration->fiscalSign);
        old->rollback();
    }

    // The re-registration with the new storage, begun as such and built as a registration.
    driver->SetReportTypeInt(1);
    // Report type 1 makes the begin open a re-registration for a new storage, which is what
    // FNCurrentDocument then reports.
    ASSERT_EQ(driver->FNBeginRegistrationReport(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNCurrentDocument(), fn::kOpenReregistrationNewFn);
    SetRegistrationInputs(QStringLiteral("1"));
    // Reason code 3 is set here, yet both the stored tag 1101 and the found document show 1. The
    // replacement reason is the one that is kept.
    driver->SetRegistrationReasonCode(3);
    ASSERT_EQ(driver->FNBuildRegistrationReport(), 0);
    // The new storage numbers its documents from 1 again.
    EXPECT_EQ(driver->DocumentNumber(), 1);

    int type = 0;
    // StoredTags reads document 1 of the current storage and passes its type out through the
    // pointer.
    const QList<TlvNode> r = StoredTags(1, &type);
    EXPECT_EQ(type, fn::kDocReregistration);
    EXPECT_EQ(Number(r, 1040), 1);
    EXPECT_EQ(Number(r, 1101), 1) << "reason: the storage was replaced";
    EXPECT_EQ(Number(r, 1205), qint64(0x80000001u)) << "the table's reasons and the replacement";
    EXPECT_EQ(Text(r, 1041), newSerial);
    EXPECT_EQ(Text(r, 1017).trimmed(), QStringLiteral("7704211201"));
    driver->SetDocumentNumber(1);
    ASSERT_EQ(driver->FNFindDocument(), 0);
    EXPECT_EQ(driver->DocumentType(), fn::kDocReregistration);
    EXPECT_EQ(driver->RegistrationReasonCode(), 1);
    EXPECT_EQ(quint32(driver->RegistrationReasonCodeEx()), 0x80000001u);
    // The registration count is 1 because it is kept per storage, and this re-registration is the
    // new storage's only report.
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeFiscal);

    // Replaced once more, the register re-registers in one command as well.
    ASSERT_TRUE(engine->replaceFiscalStorage(&archive, &newSerial, &error)) << error.toStdString();
    // After a second replacement, a single build command opens and closes the re-registration
    // without a separate begin.
    ASSERT_EQ(driver->FNBuildReregistrationReport(), 0);
    // Document 1 here belongs to the third storage, so tag 1041 must match the serial that the
    // latest replacement returned.
    const QList<TlvNode> again = StoredTags(1, &type);
    EXPECT_EQ(type, fn::kDocReregistration);
    EXPECT_EQ(Number(again, 1101), 1);
    EXPECT_EQ(Text(again, 1041), newSerial);
}

TEST_F(StorageService, TheProgramReplacesTheStorageOfAStateFile)
{
    // The state is made registered so that the old storage has documents for the program to
    // archive.
    engine->transact([&](emu::Store &s) { fn::makeRegistered(s, engine->profile()); });
    const QString oldSerial = FnSerial();
    driver.reset();
    engine.reset(); // the state file is the program's now

    const ChildProcess::Result program =
        ChildProcess::run(EmulatorProcess::programPath(), {QStringLiteral("--state"), stateFile, QStringLiteral("--replace-fn")}, 30000);
    ASSERT_TRUE(program.finished) << program.startError.toStdString();
    EXPECT_EQ(program.exitCode, 0) << program.errors.toStdString();
    const QString output = QString::fromLocal8Bit(program.output);
    const QString expectedSerial = QString::number(oldSerial.toULongLong() + 1);
    // The program prints a line of the form "fn <new serial> archive <path>".
    EXPECT_TRUE(output.contains(QStringLiteral("fn %1 archive ").arg(expectedSerial))) << output.toStdString();
    // The archive path is taken as the text after " archive ", up to the end of that line.
    const QString archive = output.section(QStringLiteral(" archive "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_TRUE(QFile::exists(archive)) << archive.toStdString();

    driver = makeDriver();
    // A fresh engine over the same file reads the state the program left behind.
    engine = emu::Engine::shared(stateFile);
    driver->SetPassword(kSysAdminPassword);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->SerialNumber(), expectedSerial);
    EXPECT_EQ(driver->FNLifeState(), fn::kLifeNew);
}

TEST_F(StorageService, NonResettableTotalsCountEveryReceiptByTypeAndPayment)
{
    // The tests start from a registered storage with an open shift, because receipts need one.
    engine->transact([&](emu::Store &s) { fn::makeRegistered(s, engine->profile()); });
    ASSERT_EQ(driver->OpenSession(), 0);
    // Builds a receipt of the given type and operation, with its cash and cashless parts and the
    // first VAT amount.
    const auto receipt = [](int docType, int op, qint64 total, qint64 cash, qint64 cashless, qint64 vat20) {
        fn::Receipt r;
        r.docType = docType;
        r.operationType = op;
        r.total = total;
        r.cash = cash;
        r.cashless = cashless;
        r.vat[0] = vat20;
        return r;
    };
    // Two operation-1 receipts, 1200000 and 600000, add up to the 1800000 expected in Summ1. The
    // operation-2 receipt of 50000 goes to Summ2.
    ASSERT_EQ(BuildReceipt(receipt(fn::kDocReceipt, 1, 1200000, 200000, 1000000, 200000)), 0);
    ASSERT_EQ(BuildReceipt(receipt(fn::kDocReceipt, 1, 600000, 600000, 0, 100000)), 0);
    ASSERT_EQ(BuildReceipt(receipt(fn::kDocReceipt, 2, 50000, 50000, 0, 0)), 0);
    ASSERT_EQ(BuildReceipt(receipt(fn::kDocCorrectionReceipt, 3, 70000, 70000, 0, 0)), 0);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0) << "the shift closes; these totals stay";

    // The totals are read after the Z report, so clearing the shift does not affect them.
    ASSERT_EQ(driver->FNGetNonClearableSumm(), 0);
    EXPECT_EQ(driver->Summ1(), 1800000);
    EXPECT_EQ(driver->Summ2(), 50000);
    EXPECT_EQ(driver->Summ3(), 0) << "the correction counts apart";
    EXPECT_EQ(driver->Summ4(), 0);

    driver->SetCheckType(1);
    ASSERT_EQ(driver->FNGetNonClearableSummEx(), 0);
    // For check type 1, the expected values are: Summ2 is the two cash parts, 200000 + 600000 =
    // 800000; Summ3 is the one cashless part, 1000000; Summ7 is the two VAT amounts, 200000 +
    // 100000 = 300000.
    const qint64 expected[16] = {1800000, 800000, 1000000, 0, 0, 0, 300000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const qint64 got[16] = {driver->Summ1(),  driver->Summ2(),  driver->Summ3(),  driver->Summ4(),
                            driver->Summ5(),  driver->Summ6(),  driver->Summ7(),  driver->Summ8(),
                            driver->Summ9(),  driver->Summ10(), driver->Summ11(), driver->Summ12(),
                            driver->Summ13(), driver->Summ14(), driver->Summ15(), driver->Summ16()};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], expected[i]) << "Summ" << i + 1;
    driver->SetCheckType(5);
    // With check type 5, the 70000 correction receipt appears in Summ3 and Summ1 stays empty.
    ASSERT_EQ(driver->FNGetNonClearableSummEx(), 0);
    EXPECT_EQ(driver->Summ1(), 0);
    EXPECT_EQ(driver->Summ3(), 70000) << "corrections of expense";
    // Check types 1 and 5 are accepted above, while 0, 6 and -1 are each refused.
    for (int bad : {0, 6, -1}) {
        driver->SetCheckType(bad);
        EXPECT_EQ(driver->FNGetNonClearableSummEx(), kBadParameters) << bad;
    }
}

TEST_F(StorageService, NotificationsAreReadInBlocksAndConfirmedByTheirChecksum)
{
    // Two payloads of distinct fill bytes, queued in this order, so the 96-byte one is
    // notification 1.
    QByteArray first(96, '\x11'), second(300, '\x22');
    engine->transact([&](emu::Store &s) {
        fn::queueNotification(s, first);
        fn::queueNotification(s, second);
    });
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 2);
    EXPECT_EQ(driver->MessageNumber(), 1);
    EXPECT_EQ(driver->MessageState(), 0);
    EXPECT_GT(driver->Date(), 0.0);
    ASSERT_EQ(driver->FNGetDocumentSize(), 0);
    // The reported size is the payload plus four header bytes, so 96 becomes 100 and 300 becomes
    // 304.
    EXPECT_EQ(driver->NotificationSize(), 100);

    // A block read before FNBeginReadNotifications is refused.
    EXPECT_EQ(driver->FNReadNotificationBlock(), kOtherState) << "reading not begun";
    ASSERT_EQ(driver->FNBeginReadNotifications(), 0);
    EXPECT_EQ(driver->NotificationCount(), 2);
    EXPECT_EQ(driver->NotificationNumber(), 1);
    EXPECT_EQ(driver->NotificationSize(), 100);
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    // The message state moves from 0 to 1 once reading has begun.
    EXPECT_EQ(driver->MessageState(), 1);

    // Whole notifications, block by block; the stored checksum is the CRC without bytes 3-4.
    struct Read {
        int number;
        QByteArray data;
    };
    QList<Read> reads;
    QList<int> offsets;
    // The loop is capped at 20 calls so that it still ends if kNoData never comes.
    for (int calls = 0; calls < 20; ++calls) {
        const int rc = driver->FNReadNotificationBlock();
        if (rc == kNoData)
            break;
        ASSERT_EQ(rc, 0);
        offsets << driver->DataOffset();
        // An offset of 0 starts a new notification, and each later block is appended to the last
        // one started.
        if (driver->DataOffset() == 0)
            reads << Read{driver->NotificationNumber(), {}};
        reads.last().data += StringToBytes(driver->DataBlock());
        EXPECT_EQ(driver->NotificationSize(), reads.last().number == 1 ? 100 : 304);
    }
    // Blocks hold 128 bytes: the 100-byte notification fits in one, and the 304-byte one takes
    // offsets 0, 128 and 256.
    EXPECT_EQ(offsets, QList<int>({0, 0, 128, 256}));
    ASSERT_EQ(reads.size(), 2);
    // After the four header bytes comes exactly the payload that was queued.
    EXPECT_EQ(reads[0].data.mid(4), first);
    EXPECT_EQ(reads[1].data.mid(4), second);
    for (const Read &r : reads) {
        // The checksum sits in bytes 2 and 3 (0-based), low byte first.
        const quint16 stored = quint16(quint8(r.data[2]) | (quint8(r.data[3]) << 8));
        // The CRC covers the first two header bytes and the payload, skipping the two checksum
        // bytes.
        EXPECT_EQ(stored, Crc16CcittFalse(r.data.left(2) + r.data.mid(4))) << r.number;
        EXPECT_EQ(stored, fn::notificationChecksum(r.data));
    }

    // Sets the number and checksum, then confirms, and returns the driver's code.
    const auto confirm = [&](int number, int checksum) {
        driver->SetNotificationNumber(number);
        driver->SetCheckSum(checksum);
        return driver->FNConfirmNotificationRead();
    };
    const int crc1 = fn::notificationChecksum(reads[0].data), crc2 = fn::notificationChecksum(reads[1].data);
    // Only the oldest waiting notification can be confirmed.
    EXPECT_EQ(confirm(2, crc2), kBadParameters) << "not the first one waiting";
    EXPECT_EQ(confirm(1, crc1 ^ 1), kBadParameters) << "wrong checksum";
    // A value above 65535 cannot be a 16-bit checksum and is refused before any comparison.
    EXPECT_EQ(confirm(1, 70000), kBadParameters) << "no 16-bit checksum";
    ASSERT_EQ(confirm(1, crc1), 0);
    EXPECT_EQ(confirm(1, crc1), kBadParameters) << "confirmed already";
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 1);
    // Once notification 1 is confirmed, notification 2 becomes the first one waiting.
    EXPECT_EQ(driver->MessageNumber(), 2);
    ASSERT_EQ(confirm(2, crc2), 0);
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 0);
    EXPECT_EQ(driver->Date() + driver->Time(), 0.0) << "every notification has its ticket";
    // Beginning a read with an empty queue succeeds with a count of 0, and the next block read
    // then gets kNoData.
    ASSERT_EQ(driver->FNBeginReadNotifications(), 0);
    EXPECT_EQ(driver->NotificationCount(), 0);
    EXPECT_EQ(driver->FNReadNotificationBlock(), kNoData);
}

// The exchange ends with the ticket for the last notification waiting, whether or not the
// reader asked for more data after it.
TEST_F(StorageService, ConfirmingTheLastNotificationEndsTheExchange)
{
    // 200 payload bytes give a 204-byte notification, which the loop below reads in two 128-byte
    // blocks.
    const QByteArray only(200, '\x33');
    engine->transact([&](emu::Store &s) { fn::queueNotification(s, only); });
    ASSERT_EQ(driver->FNBeginReadNotifications(), 0);
    QByteArray read;
    // NotificationSize is filled by the begin call, so the loop stops once every byte of the
    // notification has been read.
    while (read.size() < driver->NotificationSize()) {
        ASSERT_EQ(driver->FNReadNotificationBlock(), 0);
        read += StringToBytes(driver->DataBlock());
    }
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageState(), 1) << "read, no ticket yet";

    driver->SetNotificationNumber(1);
    // The checksum is computed over the bytes as read, header included.
    driver->SetCheckSum(fn::notificationChecksum(read));
    ASSERT_EQ(driver->FNConfirmNotificationRead(), 0);
    ASSERT_EQ(driver->FNGetKMServerExchangeStatus(), 0);
    EXPECT_EQ(driver->MessageCount(), 0);
    EXPECT_EQ(driver->MessageState(), 0);
}

// The archive file as its layout says, from the documents the storage holds.
QByteArray expectedArchiveFile(const QList<fn::Document> &docs, const QString &fnSerial, const QString &rnm, const QString &inn)
{
    // The 32-byte title is in CP866, padded with spaces. leftJustified does not cut longer text,
    // so each field relies on its value fitting.
    QByteArray out = StringToCp866(QString::fromUtf8("Архив ФН")).leftJustified(32, ' ');
    // 16 bytes of serial, 20 of registration number and 12 of INN bring the header text to byte
    // 80.
    out += fnSerial.toLatin1().leftJustified(16, ' ') + rnm.toLatin1().leftJustified(20, ' ') + inn.toLatin1().leftJustified(12, ' ');
    // Four 32-bit little-endian words follow at offsets 80, 84, 88 and 92: the first number, the
    // last number, the count, and a zero placeholder for the CRC. docs must not be empty, because
    // first() and last() are read.
    for (quint32 v : {docs.first().number, docs.last().number, quint32(docs.size()), 0u})
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    for (const fn::Document &d : docs)
        out += fn::documentMessage(d);
    // The CRC32 covers everything except its own slot, bytes 92 to 95, and is then written there
    // low byte first.
    const quint32 crc = Crc32(out.left(92) + out.mid(96));
    for (int i = 0; i < 4; ++i)
        out[92 + i] = char((crc >> (8 * i)) & 0xFF);
    return out;
}

TEST_F(StorageService, TheDriverUnloadsTheArchiveToAFile)
{
    // The storage ends up with documents 1 to 5: the registration, the shift opening, the plain
    // receipt, the marked receipt and the shift closing. That is where last = 5 comes from.
    engine->transact([&](emu::Store &s) { fn::makeRegistered(s, engine->profile()); });
    ASSERT_EQ(driver->OpenSession(), 0);
    fn::Receipt plain;
    // The plain receipt has no positions, only a total paid in cash.
    plain.total = plain.cash = 10000;
    ASSERT_EQ(BuildReceipt(plain), 0);
    fn::Receipt marked = plain;
    fn::ReceiptPosition item;
    item.name = QStringLiteral("Shoes");
    item.price = item.amount = 10000;
    // Tag 1162 on the position is what marks receipt 4 for the marking-only unload.
    item.extraTags.addBytes(1162, QByteArray("\x44\x4D\x01\x02", 4));
    marked.positions = {item};
    ASSERT_EQ(BuildReceipt(marked), 0);
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
    const int last = 5;

    QTemporaryDir dir;
    driver->SetFileName(dir.path() + QStringLiteral("/early.crpt"));
    // Saving before any archive item has been read is refused, and no file is created.
    EXPECT_EQ(driver->FNSaveArchive(), zelmar::kBadParameter) << "nothing read yet";
    EXPECT_FALSE(QFile::exists(driver->FileName()));

    // The archive is read item by item in number order. Asking for number 6, past the last
    // document, gets kNoData.
    ASSERT_EQ(driver->FNBeginReadArchive(), 0);
    for (int number = 1; number <= last; ++number) {
        driver->SetDocumentNumber(number);
        ASSERT_EQ(driver->FNReadArchiveItem(), 0) << number;
    }
    driver->SetDocumentNumber(last + 1);
    EXPECT_EQ(driver->FNReadArchiveItem(), kNoData);

    // The expected file is rebuilt from the documents the store holds, read inside one
    // transaction.
    QList<fn::Document> docs;
    engine->transact([&](emu::Store &s) {
        for (int number = 1; number <= last; ++number)
            docs << *fn::document(s, quint32(number));
    });
    // The header's registration number and INN come from the sample registration for this
    // register's serial.
    const fn::Registration sample = fn::sampleRegistration(registerSerial);
    const QString file = dir.path() + QStringLiteral("/Arc_all.crpt");
    driver->SetFileName(file);
    // Archive type 0 writes the binary layout that expectedArchiveFile rebuilds.
    driver->SetFNArchiveType(0);
    driver->SetMarkingOnly(false);
    ASSERT_EQ(driver->FNSaveArchive(), 0);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expectedArchiveFile(docs, FnSerial(), sample.rnm, sample.inn));
    written.close();

    driver->SetMarkingOnly(true);
    const QString marking = dir.path() + QStringLiteral("/Arc_marked.crpt");
    driver->SetFileName(marking);
    ASSERT_EQ(driver->FNSaveArchive(), 0);
    QFile markedFile(marking);
    ASSERT_TRUE(markedFile.open(QIODevice::ReadOnly));
    // docs[3] is document 4, so the header's first number, last number and count all come from
    // that one receipt.
    EXPECT_EQ(markedFile.readAll(), expectedArchiveFile({docs[3]}, FnSerial(), sample.rnm, sample.inn))
        << "only the receipt with a product code";

    driver->SetMarkingOnly(false);
    // Archive type 1 writes UTF-8 text, with one line per tag, indented under its document.
    driver->SetFNArchiveType(1);
    const QString text = dir.path() + QStringLiteral("/Arc_all.txt");
    driver->SetFileName(text);
    ASSERT_EQ(driver->FNSaveArchive(), 0);
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(textFile.readAll());
    EXPECT_TRUE(content.startsWith(QStringLiteral("Архив ФН %1\n").arg(FnSerial())));
    EXPECT_TRUE(content.contains(QStringLiteral("ФД 1: отчет о регистрации\n")));
    // Number 5 is the shift closing, the last document in the text.
    EXPECT_TRUE(content.contains(QStringLiteral("  номер ФД(1040): 5\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("    код товара(1162): 44 4D 01 02\n")));

    // A file that cannot be written is reported, and nothing is left behind.
    driver->SetFNArchiveType(0);
    // A path under a regular file cannot be created, so the save fails with the file-error code
    // and its description.
    driver->SetFileName(file + QStringLiteral("/inside-a-file.crpt"));
    EXPECT_EQ(driver->FNSaveArchive(), zelmar::kFileError);
    EXPECT_EQ(driver->ResultCodeDescription(), QStringLiteral("Ошибка записи файла"));
    // Archive type 2 is refused, and the file it names is not created.
    driver->SetFNArchiveType(2);
    driver->SetFileName(dir.path() + QStringLiteral("/kind2"));
    EXPECT_EQ(driver->FNSaveArchive(), zelmar::kBadParameter);
    EXPECT_FALSE(QFile::exists(driver->FileName()));
}

} // namespace
