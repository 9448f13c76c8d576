// Remote parametrization through a modem: the program's modem steps against the simulated
// modem in front of the simulated matrix, in virtual time.
#include "link/modem_session.h"
#include "sim/sim_modem.h"
#include "tests/link/link_fixture.h"

using namespace kx;
using namespace kxtest;

namespace {

// Like LinkRig, but with a simulated modem between the link and the simulated matrix. The port is
// already open when the constructor ends, so a test can start a ModemSession on link at once.
struct ModemRig {
    explicit ModemRig(std::optional<QByteArray> password = std::nullopt) : modem(sim, std::move(password)) {
        link = std::make_unique<MatrixLink>(
            clock,
            [this] {
                // The device talks to the modem and is also given the matrix itself. The factory
                // keeps a raw pointer before ownership passes to the link, which is how the
                // helpers below can read the recorded traffic.
                auto d = std::make_unique<SimSerialDevice>(modem, clock, sim);
                dev = d.get();
                return d;
            },
            ui, dir.path() + "/");
        link->ModemInstalled = true;
        link->CurrentPort = 1;
        EXPECT_EQ(link->OpenPort(1), 1);
    }

    // Holds everything sent since the port was opened and, unlike takeSent, drains nothing. Tests
    // therefore match its start, its end or a part of it.
    QByteArray sentText() const {
        QByteArray r;
        for (uint8_t b : dev->sent())
            r.append(static_cast<char>(b));
        return r;
    }
    QByteArray receivedText() const {
        QByteArray r;
        for (const WireEvent& e : dev->wire)
            if (!e.fromProgram)
                r.append(static_cast<char>(e.byte));
        return r;
    }
    // Lines from the modem until one starts with prefix (or 20 lines passed).
    bool waitForLine(ModemSession& session, const QByteArray& prefix) {
        for (int i = 0; i < 200; ++i) {
            const QByteArray line = session.collectLine();
            if (line.startsWith(prefix))
                return true;
            // A failed receive means that nothing is there yet. The pause lets virtual time move
            // on before the next attempt; without it the loop could use up its tries with the
            // clock hardly moving.
            if (link->ReceiveFailed)
                link->Delay(500);
        }
        return false;
    }
    // Dials, waits for CONNECT and logs in.
    bool connectAndLogin(ModemSession& session, ModemState& s, const QByteArray& password) {
        // The order matters: the modem is tested first, then dialled, and the password goes out
        // only after CONNECT. The test's result is ignored here because a dead modem shows up as a
        // missing CONNECT.
        session.testModem(s);
        session.dial("0301234", true);
        if (!waitForLine(session, "CONNECT"))
            return false;
        return session.login(password);
    }

    QTemporaryDir dir;
    VirtualClock clock;
    // Declared before modem, whose constructor takes it. The link comes last, so it is destroyed
    // first, while the clock and ui it was given still exist.
    kxsim::MatrixSimEngine sim;
    kxsim::SimModem modem;
    TestLinkUi ui;
    // Null until the link calls the factory. sentText and receivedText use it unchecked, so they
    // need an opened port.
    SimSerialDevice* dev = nullptr;
    std::unique_ptr<MatrixLink> link;
};

TEST(ModemSession, TestFindsAModemInCommandMode) {
    ModemRig rig;
    ModemSession session(*rig.link);
    ModemState s;
    EXPECT_EQ(session.testModem(s), ModemSession::TestResult::Answering);
    EXPECT_TRUE(s.ModemAnswered);
    EXPECT_TRUE(rig.link->SlowLink);
    EXPECT_FALSE(rig.link->SlowLinkActive);
    EXPECT_TRUE(rig.link->OfflineMode);
    EXPECT_TRUE(rig.sentText().startsWith("ATX1S0=1&Q6&D0&K0\r\n"));
}

TEST(ModemSession, DialConnectAndLoginThenBlocksFlowOverTheLine) {
    ModemRig rig("GEHEIM");
    // Two neighbouring bytes with different values, so that the read below, with count field 0001
    // for two bytes, also proves their order.
    rig.sim.poke(1, 0xB7F0, 42);
    rig.sim.poke(1, 0xB7F1, 9);
    ModemSession session(*rig.link);
    ModemState s;
    ASSERT_TRUE(rig.connectAndLogin(session, s, "GEHEIM"));
    // The true passed by connectAndLogin selects pulse dialling, ATDP.
    EXPECT_TRUE(rig.sentText().contains("ATDP0301234\r\n"));
    EXPECT_TRUE(rig.sentText().contains("I0O1\rTARVOLEN\rGEHEIM\r"));
    EXPECT_EQ(rig.modem.state(), kxsim::SimModem::State::Online);
    EXPECT_TRUE(rig.link->LinkOk);
    EXPECT_TRUE(rig.link->SlowLinkActive);
    EXPECT_FALSE(rig.link->OfflineMode);
    EXPECT_EQ(rig.link->PollInterval, 200);

    rig.link->ReadMatrixBlock(0xB7F0, "0001", 1);
    ASSERT_FALSE(rig.link->BlockFailed);
    EXPECT_EQ(rig.link->ReceiveBuffer[0], 42);
    EXPECT_EQ(rig.link->ReceiveBuffer[1], 9);
}

TEST(ModemSession, WrongPasswordDropsTheCallAndStaysOffline) {
    struct Case {
        std::optional<QByteArray> simPassword;
        QByteArray typed;
    };
    const Case cases[] = {{QByteArray("GEHEIM"), "GEHEIX"}, {QByteArray("GEHEIM"), ""}, {std::nullopt, "ABCDEF"}};
    // Each case gets its own rig, so the count of refused logins is exactly one every time.
    for (const Case& c : cases) {
        ModemRig rig(c.simPassword);  // without one: the matrix's own bytes, here all zero
        ModemSession session(*rig.link);
        ModemState s;
        EXPECT_FALSE(rig.connectAndLogin(session, s, c.typed)) << c.typed.constData();
        EXPECT_EQ(rig.modem.loginsRefused(), 1);
        // The refusal is visible on the line as well: the modem reports the lost carrier, and the
        // link must fall back to offline without asking for a link check.
        EXPECT_TRUE(rig.receivedText().contains("NO CARRIER"));
        EXPECT_FALSE(rig.link->LinkOk);
        EXPECT_FALSE(rig.link->SlowLinkActive);
        EXPECT_TRUE(rig.link->OfflineMode);
        EXPECT_FALSE(rig.link->LinkCheckDue);
    }
}

TEST(ModemSession, MatrixPasswordComesFromItsMemory) {
    ModemRig rig;
    const char pw[] = "KX1234";
    // Six characters go to consecutive addresses in bank 1. The loop stops before the array's
    // terminating zero, which would otherwise overwrite the byte after the password.
    for (int i = 0; i < 6; ++i)
        rig.sim.poke(1, static_cast<uint16_t>(MatrixPasswordAddr + i), static_cast<uint8_t>(pw[i]));
    ModemSession session(*rig.link);
    ModemState s;
    EXPECT_TRUE(rig.connectAndLogin(session, s, "KX1234"));
}

TEST(ModemSession, TestOnLineEscapesAndReturnsToTheCall) {
    ModemRig rig;
    ModemSession session(*rig.link);
    ModemState s;
    ASSERT_TRUE(rig.connectAndLogin(session, s, ""));
    // Cleared so that ModemAnswered below can only come from the second test, not from the one
    // made before dialling.
    s = ModemState{};
    EXPECT_EQ(session.testModem(s), ModemSession::TestResult::Online);
    EXPECT_TRUE(s.ModemAnswered);
    EXPECT_TRUE(rig.link->SlowLinkActive);
    EXPECT_EQ(rig.modem.state(), kxsim::SimModem::State::Online);
    // A block read after the test proves that the call still carries data once the modem has left
    // command mode.
    rig.link->ReadMatrixBlock(0xB7F0, "0001", 1);
    EXPECT_FALSE(rig.link->BlockFailed);
}

TEST(ModemSession, HangUpWritesTheMarkAndResetsTheModem) {
    ModemRig rig;
    ModemSession session(*rig.link);
    ModemState s;
    ASSERT_TRUE(rig.connectAndLogin(session, s, ""));
    // Any non-zero start value will do: the 0x00 found afterwards must then have been written by
    // hangUp. That write has to happen while the call is still up.
    rig.sim.poke(1, HangUpAddr, 0x55);
    session.hangUp(s);
    EXPECT_EQ(rig.sim.peek(1, HangUpAddr), 0x00);
    EXPECT_TRUE(rig.sentText().endsWith("+++ATZ0\r"));
    EXPECT_FALSE(rig.modem.connectionHeld());
    EXPECT_EQ(rig.modem.state(), kxsim::SimModem::State::Command);
    EXPECT_FALSE(rig.link->SlowLinkActive);
    EXPECT_FALSE(rig.link->LinkOk);
    EXPECT_TRUE(rig.link->OfflineMode);
}

TEST(ModemSession, ArmedCallbackHangsUpWithAthAndTheMatrixCallsBack) {
    ModemRig rig;
    ModemSession session(*rig.link);
    ModemState s;
    ASSERT_TRUE(rig.connectAndLogin(session, s, ""));
    // The callback command has to reach the matrix's memory while the call is up. CallbackArmed
    // then makes hangUp end with ATH instead of ATZ0, and hangUp clears it again.
    rig.link->WriteMatrixBlock(CallbackCommandAddr, ModemSession::callbackCommandHex("0301234", true), 1);
    ASSERT_FALSE(rig.link->BlockFailed);
    s.CallbackArmed = true;
    session.hangUp(s);
    EXPECT_TRUE(rig.sentText().endsWith("+++ATH\r"));
    EXPECT_FALSE(s.CallbackArmed);
    // waitForLine consumes the lines it passes, so RING must be awaited before CONNECT. The
    // password is needed again on the returned call, and the two connections counted are the
    // dialled one and this one.
    EXPECT_TRUE(rig.waitForLine(session, "RING"));
    EXPECT_TRUE(rig.waitForLine(session, "CONNECT"));
    EXPECT_TRUE(session.login(""));
    EXPECT_EQ(rig.modem.callsConnected(), 2);
}

TEST(ModemBytes, CallbackCommandPasswordAndTiming) {
    // The digits follow the dial prefix as ASCII codes, so "12" becomes 3132 ahead of 0D00. The
    // flag changes one byte of the prefix: 50 (P) for pulse, 54 (T) for tone.
    EXPECT_EQ(ModemSession::callbackCommandHex("0301234", true), QByteArray("0141544450303330313233340D00"));
    EXPECT_EQ(ModemSession::callbackCommandHex("12", false), QByteArray("01415444543132" "0D00"));
    EXPECT_EQ(ModemSession::passwordHex(""), QByteArray("000000000000"));
    EXPECT_EQ(ModemSession::passwordHex("AB12cd"), QByteArray("414231326364"));
    // The rows sit on both sides of each step, 4 and 5, 9 and 10, 19 and 20, so a threshold moved
    // by one fails.
    const std::pair<int, const char*> timing[] = {{0, "FF0200"}, {2, "FF0200"}, {4, "FF0200"}, {5, "FF0300"},
                                                  {9, "FF0300"}, {10, "FF0600"}, {19, "FF0600"}, {20, "FF0800"},
                                                  {255, "FF0800"}};
    for (const auto& [counter, text] : timing)
        EXPECT_EQ(ModemSession::callbackTiming(static_cast<uint8_t>(counter)), QByteArray(text)) << counter;

    QByteArray number;
    bool pulse = false;
    // 14 command bytes padded with 18 zeros make the 32 bytes that storedCallback is given; it
    // must stop at the command's end and return only the number and the dial mode.
    const QByteArray stored = QByteArray::fromHex("0141544450303330313233340D00") + QByteArray(18, '\0');
    ASSERT_TRUE(ModemSession::storedCallback(stored, &number, &pulse));
    EXPECT_EQ(number, QByteArray("0301234"));
    EXPECT_TRUE(pulse);
    EXPECT_FALSE(ModemSession::storedCallback(QByteArray(32, '\0'), &number, &pulse));
}

}  // namespace
