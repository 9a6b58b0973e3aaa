// Register routines against a register whose answers are scripted: failed reads, busy answers.
#include "ScriptedRegister.h"
#include "WizardFixture.h"

#include "common/Errors.h"
#include "wizard/frame/fmuSelectWorkType.h"

#include <QListWidget>
#include <atomic>

using namespace wizard;

namespace {

using zelmar::MethodId;

// Connects the wizard's driver to a scripted register. Each test's script returns an error code
// for the calls it wants to fail, and std::nullopt for the calls it leaves alone.
class RegisterFaults : public WizardTest {
protected:
    // The wizard's driver on a scripted register.
    TZelmar &Connect(TScriptedRegister::TScript Script)
    {
        Register = std::make_unique<TScriptedRegister>(Engine, std::move(Script));
        // The scripted register must be listening on a real port before the driver is pointed at
        // it.
        EXPECT_NE(Register->Port(), 0);
        TZelmar &d = Driver();
        d.SetConnectionType(6);
        d.SetComputerName(QStringLiteral("127.0.0.1"));
        d.SetUseIPAddress(false);
        d.SetTCPPort(Register->Port());
        return d;
    }
    // Disconnects the driver before the scripted register is destroyed, so no open connection
    // outlives the register it points to. DriverOrNull is used because a test may never have
    // created the driver.
    void TearDown() override
    {
        if (TZelmar *d = Controller().DriverOrNull())
            d->Disconnect();
        Register.reset();
        WizardTest::TearDown();
    }
    std::unique_ptr<TScriptedRegister> Register;
};

// Matches only a ReadModelParamValue call whose first input is the given parameter number. A call
// with no inputs never matches.
bool IsModelParam(MethodId Method, const std::vector<QVariant> &Inputs, int Number)
{
    return Method == MethodId::ReadModelParamValue && !Inputs.empty() && Inputs[0].toInt() == Number;
}

// The emulator holds parameter 28, but the read of it fails with 0x33. The wizard must then treat
// the register as having the plain table layout.
TEST_F(RegisterFaults, AFailedReadOfParameter28MeansThePlainLayout)
{
    TWatchdog watchdog("scripted register");
    TZelmar &d = Connect([](MethodId m, const std::vector<QVariant> &in) -> std::optional<int> {
        if (IsModelParam(m, in, 28))
            return 0x33;
        return std::nullopt;
    });
    SetModelParam(28, 1); // the register has the shared table, but does not say so
    // A value left from an earlier read must not count.
    d.SetModelParamNumber(73);
    ASSERT_EQ(d.ReadModelParamValue(), 0) << d.ResultCodeDescription().toStdString();
    ASSERT_TRUE(d.ModelParamValue().toBool());
    EXPECT_FALSE(HasModelParam28(d));
    // Writes 3 into table 17, row 1, field 17. GetFFDVersion returns that value, which proves it
    // read the plain layout's cell.
    WriteTableValue(d, 17, 1, 17, 3);
    EXPECT_EQ(GetFFDVersion(d), 3); // read from the plain layout's cell
}

// When GetDeviceMetrics fails, both model checks throw EError instead of quietly answering false.
TEST_F(RegisterFaults, AFailedMetricsQueryIsAnError)
{
    TWatchdog watchdog("scripted register");
    TZelmar &d = Connect([](MethodId m, const std::vector<QVariant> &) -> std::optional<int> {
        if (m == MethodId::GetDeviceMetrics)
            return 0x11;
        return std::nullopt;
    });
    EXPECT_THROW(HasModelParam28(d), EError);
    EXPECT_THROW(IsModel19(d), EError);
}

// The tag is answered first with 80, then with 75, then with 0. SendTagString must repeat the same
// tag until it gets 0, which makes three calls.
TEST_F(RegisterFaults, TagsAreSentAgainWhileTheRegisterIsBusy)
{
    TWatchdog watchdog("busy tags");
    // The script may be called away from the test's thread, so the list of sent inputs is guarded
    // by a mutex and the counter is atomic.
    std::mutex lock;
    std::vector<std::vector<QVariant>> sent;
    std::atomic<int> calls{0};
    TZelmar &d = Connect([&](MethodId m, const std::vector<QVariant> &in) -> std::optional<int> {
        if (m != MethodId::FNSendTag)
            return std::nullopt;
        std::lock_guard<std::mutex> g(lock);
        sent.push_back(in);
        const int n = calls++;
        return n == 0 ? 80 : n == 1 ? 75 : 0;
    });
    ASSERT_NO_THROW(SendTagString(d, 1203, QStringLiteral("770123456789")));
    EXPECT_EQ(calls.load(), 3);
    const zelmar::MethodInfo &info = zelmar::methodInfo(MethodId::FNSendTag);
    // Finds an input by its property id. The position comes from the order of FNSendTag's declared
    // inputs, and an unknown id gives a null QVariant.
    auto input = [&](const std::vector<QVariant> &values, zelmar::PropId id) {
        for (size_t i = 0; i < info.inputs.size(); ++i)
            if (info.inputs[i] == id)
                return values[i];
        return QVariant();
    };
    {
        std::lock_guard<std::mutex> g(lock);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagNumber).toInt(), 1203);
        // A string tag is sent with tag type 7. The byte tag below goes with type 0 and its value
        // in TagValueInt.
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagType).toInt(), 7);
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagValueStr).toString(), QStringLiteral("770123456789"));
        sent.clear();
    }
    // Sets the counter to 2 so the script's next answer is 0. The byte tag must then be sent
    // exactly once.
    calls = 2; // answers 0 from now on
    ASSERT_NO_THROW(SendTagByte(d, 1057, 4));
    {
        std::lock_guard<std::mutex> g(lock);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagNumber).toInt(), 1057);
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagType).toInt(), 0);
        EXPECT_EQ(input(sent.back(), zelmar::PropId::TagValueInt).toInt(), 4);
    }
}

// Any error other than the two busy answers ends the send after a single call.
TEST_F(RegisterFaults, AnyOtherTagErrorStopsAtOnce)
{
    TWatchdog watchdog("tag error");
    std::atomic<int> calls{0};
    TZelmar &d = Connect([&](MethodId m, const std::vector<QVariant> &) -> std::optional<int> {
        if (m != MethodId::FNSendTag)
            return std::nullopt;
        ++calls;
        return 0x73;
    });
    try {
        SendTagString(d, 1203, QStringLiteral("1"));
        FAIL() << "no error";
    } catch (const EError &e) {
        // 0x73 is 115 in decimal, and the error message starts with that number.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка 115, "))) << e.Message().toStdString();
    }
    EXPECT_EQ(calls.load(), 1);
}

// When parameter 73 cannot be read, the wizard treats the register as having no OFD table. The
// work-type page then offers 5 entries, leaves OFDEnabled false and closes the connection once it
// has been shown.
TEST_F(RegisterFaults, WithoutAReadableOFDTableNumberTheOFDWorkTypeIsNotOffered)
{
    TWatchdog watchdog("work types");
    TZelmar &d = Connect([](MethodId m, const std::vector<QVariant> &in) -> std::optional<int> {
        if (IsModelParam(m, in, 73))
            return 0x33;
        return std::nullopt;
    });
    EXPECT_FALSE(RegisterHasOFDTable(d));
    TfmSelectWorkType page;
    page.Shown();
    EXPECT_EQ(page.lbWorkType->count(), 5);
    EXPECT_FALSE(Controller().RegParams.OFDEnabled);
    EXPECT_FALSE(d.isConnectionOpen());
}

} // namespace
