// The simulated matrix's remote-control side (serial text commands, messages) and its UDP
// datagrams, driven with virtual time.
#include "link/memory_map.h"
#include "sim/matrix_sim_engine.h"
#include "sim/sim_options.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

using kxsim::MatrixSimEngine;
using Bytes = std::vector<uint8_t>;
using Datagrams = std::vector<QByteArray>;

namespace {

// Plain char, so that QByteArray(1, ACK) makes a one-byte answer: the count comes first, then the
// fill character.
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;

// Copies by the array's length, so zero bytes survive. A string literal passed in becomes a
// QByteArray first and would end at its first zero.
Bytes toBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// One simulated matrix with its own clock. Time moves only when a test changes now, so everything
// sent between two changes happens at the same instant.
struct Line {
    MatrixSimEngine sim;
    int64_t now = 10000;

    // Feeds the bytes singly, as a serial line would, and gathers all answers in one stream. No
    // time passes between the bytes, so a gap within a command needs two calls with now moved in
    // between.
    QByteArray send(const QByteArray& bytes)
    {
        Bytes out;
        for (char c : bytes)
            sim.onByte(static_cast<uint8_t>(c), now, out);
        return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<int>(out.size()));
    }
    // Takes a whole datagram at once. Each list element is one answering datagram, so an empty
    // list means silence.
    Datagrams udp(int port, const QByteArray& d) { return sim.onDatagram(port, d, now); }
};

QByteArray repeat(char c, int n) { return QByteArray(n, c); }

}  // namespace

// ------------------------------------------------------------------ serial commands

TEST(SimRemote, SerialCommandsAndTheirAnswers)
{
    // Status bytes carry four items each in the low bits on top of 0x20: 32 cameras give 8 bytes
    // of 0x2F, 64 detectors 16 bytes and 8 monitors 2. A command for another station gets silence,
    // not a NAK.
    const struct {
        const char* name;
        QByteArray sent;
        QByteArray answer;
    } cases[] = {
        {"switch", "I12O3\r", QByteArray(1, ACK)},
        {"switch, our station", "{1I4O2\r", QByteArray(1, ACK)},
        {"switch, another station", "{7I4O2\r", {}},
        {"camera above the count", "I33O1\r", QByteArray(1, NAK)},
        {"monitor 0", "I1O0\r", QByteArray(1, NAK)},
        {"monitor above the count", "I1O9\r", QByteArray(1, NAK)},
        {"external alarm", "A5\r", QByteArray(1, ACK) + "ALARM 005 AKTIV\r"},
        {"alarm number too big", "A256\r", QByteArray(1, NAK)},
        {"camera status of 32 cameras", "#V\r", "V" + repeat(0x2F, 8) + "\r"},
        {"detector status, nothing active", "#G\r", "G" + repeat(0x20, 16) + "\r"},
        {"monitor status, nothing switched", "#X\r", "X" + repeat(0x20, 2) + "\r"},
        {"unknown", "#Q\r", QByteArray(1, NAK)},
        {"no CR yet", "I12O3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so neither a switched monitor nor an unfinished command
        // reaches the next one.
        Line line;  // 32 cameras, 8 monitors, station 1
        EXPECT_EQ(toBytes(line.send(c.sent)), toBytes(c.answer));
    }
}

TEST(SimRemote, StatusRepliesFollowWhatTheMatrixWasTold)
{
    Line line;
    // Must come before the commands: the count in memory decides whether camera 12 is refused.
    line.sim.poke(1, kx::mem::CameraCountAddr, 6);
    line.send("A5\r");
    line.send("A64\r");
    line.send("I12O3\r");  // camera 12 does not exist: refused
    line.send("I4O3\r");
    EXPECT_EQ(line.sim.remote().cameraOn(3), 4);
    // Six cameras: 1..4 in the first byte, 5 and 6 in the second.
    EXPECT_EQ(toBytes(line.send("#V\r")), toBytes("V\x2F\x23\r"));
    // Detector n sits in byte (n - 1) / 4 at bit (n - 1) % 4: 5 gives byte 1, bit 0, and 64 gives
    // byte 15, bit 3.
    QByteArray detectors = repeat(0x20, 16);
    detectors[1] = 0x21;   // detector 5
    detectors[15] = 0x28;  // detector 64
    EXPECT_EQ(toBytes(line.send("#G\r")), toBytes("G" + detectors + "\r"));
    // Monitor 3 is bit 2 of the first byte, hence 0x24; monitors 5 to 8 show nothing.
    EXPECT_EQ(toBytes(line.send("#X\r")), toBytes("X\x24\x20\r"));
}

TEST(SimRemote, CommandsLeaveTheBlockProtocolAlone)
{
    Line line;
    // A frame start ends a half-received command; the frame is answered.
    Bytes frame = {'?', 'M', 0x52, 0xFE, 0x00, 0x01};
    // The checksum is the sum of all bytes modulo 256, the leading '?' and 'M' included; here it
    // comes to 0xDD.
    uint8_t sum = 0;
    for (uint8_t b : frame)
        sum = static_cast<uint8_t>(sum + b);
    frame.push_back(sum);
    // The length is given because the frame holds a zero byte, where a C string would end.
    const QByteArray frameText(reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()));
    // A single ACK, for the frame; the abandoned "I12" gets no NAK of its own.
    EXPECT_EQ(toBytes(line.send("I12" + frameText)), Bytes{0x06});
    // The program's ACKs of messages are counted, not taken as anything else.
    Line other;
    other.send(QByteArray(1, ACK));
    other.send(QByteArray(1, NAK));
    EXPECT_EQ(other.sim.remote().acksReceived(), 1);
    EXPECT_EQ(other.sim.remote().naksReceived(), 1);
    // A command cut off by silence is forgotten.
    Line gap;
    gap.send("I12");
    gap.now += 700;
    // Were "I12" still held, this would complete a valid switch and bring an ACK. The leftover
    // "O3" is not answered with a NAK either.
    EXPECT_EQ(toBytes(gap.send("O3\r")), Bytes{});
}

TEST(SimRemote, OwnMessagesWaitForAQuietUnpausedLine)
{
    Line line;
    Bytes out;
    EXPECT_TRUE(line.sim.sendMessage("ALARM 001 AKTIV\r", out));
    // 15 characters and the CR.
    EXPECT_EQ(out.size(), 16u);

    // Emptied once here, so that the last check covers both refused messages.
    out.clear();
    line.send(QByteArray(1, 0x13));
    EXPECT_FALSE(line.sim.sendMessage("ALARM 002 AKTIV\r", out));
    // Lifts the pause first, so that the next refusal can only come from the half-sent frame.
    line.send(QByteArray(1, 0x11));
    line.send(QByteArray("?M", 2));  // a frame under way
    EXPECT_FALSE(line.sim.sendMessage("ALARM 003 AKTIV\r", out));
    EXPECT_TRUE(out.empty());
}

TEST(SimRemote, TimedAlarmsCycleThroughEightDetectors)
{
    kxsim::RemoteControl rc;
    EXPECT_EQ(rc.nextAlarmMs(), -1);
    // Counting starts at 0, so the first alarm is due at 1000, not at once.
    rc.setAlarmInterval(1000, 0);
    EXPECT_TRUE(rc.takeDueAlarm(999).isEmpty());
    EXPECT_EQ(rc.takeDueAlarm(1000), QByteArray("ALARM 001 AKTIV\r"));
    EXPECT_TRUE(rc.takeDueAlarm(1500).isEmpty());
    // Takes detectors 2 to 8 at 2000 to 8000; the ninth alarm then starts again at detector 1.
    for (int n = 2; n <= 8; ++n)
        rc.takeDueAlarm(1000 * n);
    EXPECT_EQ(rc.takeDueAlarm(9000), QByteArray("ALARM 001 AKTIV\r"));
    EXPECT_TRUE(rc.alarmActive(8));
}

// ------------------------------------------------------------------ UDP

TEST(SimUdp, ParameterDatagrams)
{
    // Addresses and counts travel as hex digits, but the data in an answer is raw bytes. The count
    // of a read is one less than the bytes wanted: 0001 reads two, and 03E0 (992) asks for 993.
    const struct {
        const char* name;
        QByteArray sent;
        Datagrams answer;
    } cases[] = {
        {"read of the identification", "?M52FE0001", {QByteArray("!M52FE\x89\x99")}},
        {"read with a trailing CR", "?M52FE0000\r", {QByteArray("!M52FE\x89")}},
        {"write", "!MB85E0102\r", {QByteArray(1, ACK)}},
        {"write without CR", "!MB85E0102", {QByteArray(1, NAK)}},
        {"write of an odd number of digits", "!MB85E010\r", {QByteArray(1, NAK)}},
        {"write of lower-case digits", "!MB85E0a\r", {QByteArray(1, NAK)}},
        {"read with a bad address", "?MB8G50001", {QByteArray(1, NAK)}},
        {"read of 993 bytes", "?M100003E0", {QByteArray(1, NAK)}},
        {"read past FFFF", "?MFFFF0001", {QByteArray(1, NAK)}},
        {"reset", "!M00!00", {}},
        {"noise", QByteArray("\x00\xFF\x13", 3), {QByteArray(1, NAK)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        EXPECT_EQ(line.udp(9000, c.sent), c.answer);
    }
}

TEST(SimUdp, WritesAndReadsLandInTheBanksTheProgramMeans)
{
    Line line;  // type 4: addresses 0x1800..0x7FFF on the wire are bank 3 + 0x8000
    // Set before any datagram, because the type decides how wire addresses map to banks.
    line.sim.poke(1, kx::mem::MatrixTypeAddr, 4);
    // A bank-3 write at 0xB85E travels as 0x385E.
    EXPECT_EQ(line.udp(9000, "!M385E0102\r"), Datagrams{QByteArray(1, ACK)});
    EXPECT_EQ(line.sim.peek(3, 0xB85E), 0x01);
    EXPECT_EQ(line.sim.peek(3, 0xB85F), 0x02);
    // Neither bank-1 address may change: not the one on the wire, nor the mapped one.
    EXPECT_EQ(line.sim.peek(1, 0x385E), 0x00);
    EXPECT_EQ(line.sim.peek(1, 0xB85E), 0x00);
    EXPECT_EQ(line.udp(9000, "?M385E0001"), Datagrams{QByteArray("!M385E\x01\x02")});
    // The largest answer: 992 data bytes in one datagram of 998.
    const Datagrams big = line.udp(9000, "?M980003DF");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].size(), 998);
    EXPECT_EQ(line.sim.udpReadsAnswered(), 2);
    EXPECT_EQ(line.sim.udpWritesTaken(), 1);
}

TEST(SimUdp, ResetAndClockOverUdp)
{
    Line line;
    line.udp(9000, "!M00!00");
    // A reset has no answer, so only the counter shows that it arrived.
    EXPECT_EQ(line.sim.resetsSeen(), 1);
    // Setting the clock: control byte with bit 7, then s m h wd d m y in one datagram.
    EXPECT_EQ(line.udp(9000, "!MFFF88030201503150624\r"), Datagrams{QByteArray(1, ACK)});
    const Datagrams now = line.udp(9000, "?MFFF90006");
    ASSERT_EQ(now.size(), 1u);
    // Skips the six characters "!MFFF9"; seconds, minutes and hours follow as BCD. The clock of
    // the test stands still, so the seconds are still 30.
    EXPECT_EQ(now[0].mid(6, 3), QByteArray("\x30\x20\x15"));
}

TEST(SimUdp, MessagePortCommandsAndPause)
{
    Line line;
    line.sim.poke(1, kx::mem::StationAddr, 0x05);
    EXPECT_EQ(line.udp(9001, "I12O3\r"), Datagrams{QByteArray(1, ACK)});
    EXPECT_EQ(line.sim.remote().cameraOn(3), 12);
    EXPECT_EQ(line.udp(9001, "I12O9\r"), Datagrams{QByteArray(1, NAK)});  // 8 monitors
    EXPECT_EQ(line.udp(9001, "{5I2O4\r"), Datagrams{QByteArray(1, ACK)});
    EXPECT_EQ(line.udp(9001, "{6I2O4\r"), Datagrams{});
    // Two datagrams here, where the serial line joins both in one stream. The outer parentheses
    // keep the macro from splitting its arguments at the comma in the braces.
    EXPECT_EQ(line.udp(9001, "A7\r"), (Datagrams{QByteArray(1, ACK), QByteArray("ALARM 007 AKTIV\r")}));
    EXPECT_FALSE(line.sim.udpMessagesPaused());
    line.udp(9001, QByteArray(1, 0x13));
    EXPECT_TRUE(line.sim.udpMessagesPaused());
    line.udp(9001, QByteArray(1, 0x11));
    EXPECT_FALSE(line.sim.udpMessagesPaused());
    line.udp(9001, QByteArray(1, ACK));
    EXPECT_EQ(line.sim.remote().acksReceived(), 1);
    // A silent matrix answers nothing at all.
    line.sim.setSilent(true);
    EXPECT_EQ(line.udp(9000, "?M52FE0001"), Datagrams{});
}

TEST(SimUdp, Options)
{
    const struct {
        QStringList args;
        bool ok;
    } cases[] = {
        {{"--udp", "127.0.0.2"}, true},
        {{"--udp", "127.0.0.2", "--link", "/tmp/x", "--alarm-every", "1000"}, true},
        {{"--udp", "300.0.0.1"}, false},
        {{"--udp", "127.0.0"}, false},
        {{"--udp", "localhost"}, false},
        {{"--udp", "127.0.0.2", "--alarm-every", "50"}, false},
        {{"--cameras", "8"}, false},  // neither --link nor --udp
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        kxsim::SimOptions o;
        QString error;
        // The parser's message is printed only when the result is not the expected one.
        EXPECT_EQ(kxsim::parseSimOptions(c.args, &o, &error), c.ok) << qPrintable(error);
    }
    // A network matrix is type 4 unless told otherwise.
    for (const auto& [args, type] : {std::pair{QStringList{"--udp", "127.0.0.2"}, 4},
                                     std::pair{QStringList{"--udp", "127.0.0.2", "--type", "5"}, 5},
                                     std::pair{QStringList{"--link", "/tmp/x"}, 0}}) {
        kxsim::SimOptions o;
        QString error;
        ASSERT_TRUE(kxsim::parseSimOptions(args, &o, &error));
        MatrixSimEngine engine;
        ASSERT_TRUE(kxsim::applySimOptions(o, engine, &error));
        // Read from the engine's memory, so the check covers both parsing and applying the
        // options.
        EXPECT_EQ(engine.peek(1, kx::mem::MatrixTypeAddr), type);
    }
}
