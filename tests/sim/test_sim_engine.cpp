// Wire behaviour of the simulated matrix, driven byte by byte with virtual time.
#include "link/memory_map.h"
#include "sim/matrix_sim_engine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using kxsim::FaultEvent;
using kxsim::FaultKind;
using kxsim::MatrixSimEngine;
using Bytes = std::vector<uint8_t>;

namespace {

// ACK travels both ways: the matrix sends it for an accepted frame, and the program sends it to
// start a stream, to ask for the next chunk and to close each step of a write.
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;

// The checksum is the sum of the bytes before it, kept modulo 256 by the cast in the loop. For 21
// 4D B8 5E 00 13 the sum is 0x197, so 0x97 is appended. The parameter is a copy, so the caller's
// bytes stay as they were.
Bytes withChecksum(Bytes b)
{
    uint8_t sum = 0;
    for (uint8_t v : b)
        sum = static_cast<uint8_t>(sum + v);
    b.push_back(sum);
    return b;
}

// Builds the seven byte frame: command, 'M', address and count with the high byte first, then the
// checksum. The count is one less than the number of bytes to transfer, so 0x0000 moves one byte
// and 0x002F moves 48.
Bytes commandFrame(char cmd, uint16_t addr, uint16_t count)
{
    return withChecksum({static_cast<uint8_t>(cmd), 'M', static_cast<uint8_t>(addr >> 8),
                         static_cast<uint8_t>(addr & 0xFF), static_cast<uint8_t>(count >> 8),
                         static_cast<uint8_t>(count & 0xFF)});
}

// Takes the first operand by value and appends to that copy, so a shared sequence such as the
// binary reset can be reused in several cases.
Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length comes from strlen, so the terminating zero is not sent and a text cannot contain a
// zero byte. Sequences with 0x00 in them have to be written as Bytes.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The program's side of the line, reduced to sending bytes and collecting the answer.
struct Line {
    MatrixSimEngine sim;
    // Virtual time in milliseconds. It moves only when wait() or a test adds to it, so timeouts
    // are tested exactly and without sleeping.
    int64_t now = 10000;

    // All bytes of one call carry the same time, so no idle gap can arise inside a call. The
    // result is everything the engine answered to any of them, joined in order.
    Bytes send(const Bytes& bytes)
    {
        Bytes out;
        for (uint8_t b : bytes)
            sim.onByte(b, now, out);
        return out;
    }
    Bytes send(uint8_t b) { return send(Bytes{b}); }
    // Time is moved before onIdle() so that the engine sees the whole gap. A test that only adds
    // to now leaves the engine to find the gap from the time of the next byte.
    Bytes wait(int64_t ms)
    {
        now += ms;
        Bytes out;
        sim.onIdle(now, out);
        return out;
    }

    // A complete read as the program does it; returns the data bytes and checks the
    // handshake on the way.
    Bytes read(uint16_t addr, uint16_t count)
    {
        // The checks here are EXPECT with an early return, because the fatal ASSERT macros need a
        // function that returns void. After a broken handshake the caller gets the data collected
        // so far, and its own comparison fails too.
        Bytes data;
        EXPECT_EQ(send(commandFrame('?', addr, count)), Bytes{ACK});
        Bytes reply = send(ACK);
        // Held as an int and counted down by the chunk size: count 0x0014 gives 21 bytes, read as
        // a chunk of 16 and a chunk of 5.
        int remaining = count + 1;
        while (remaining > 0) {
            const int n = std::min(16, remaining);
            EXPECT_EQ(reply.size(), static_cast<size_t>(n + 1)) << "chunk of " << n;
            // Must come before the slicing below, which would run past the end of a short reply.
            if (reply.size() != static_cast<size_t>(n + 1))
                return data;
            Bytes chunk(reply.begin(), reply.begin() + n);
            EXPECT_EQ(withChecksum(chunk), reply) << "chunk checksum";
            data.insert(data.end(), chunk.begin(), chunk.end());
            remaining -= n;
            // This ACK asks for the next chunk. The matrix answers with an ACK of its own and, if
            // data is left, the next chunk behind it; after the last chunk the ACK stands alone.
            reply = send(ACK);
            EXPECT_FALSE(reply.empty());
            if (reply.empty())
                return data;
            EXPECT_EQ(reply.front(), ACK) << "byte after the acknowledged chunk";
            // With the leading ACK removed, the reply has the same form as the first chunk, data
            // plus checksum, so the loop can treat them alike. After the last chunk this leaves it
            // empty.
            reply.erase(reply.begin());
        }
        EXPECT_TRUE(reply.empty());
        return data;
    }

    // A complete write as the program does it, 16 bytes per data frame.
    void write(uint16_t addr, const Bytes& data)
    {
        // The data must not be empty: a size of 0 would wrap to count 0xFFFF. A failed ASSERT
        // leaves only this helper, so the calling test still goes on to its own checks.
        ASSERT_EQ(send(commandFrame('!', addr, static_cast<uint16_t>(data.size() - 1))), Bytes{ACK});
        ASSERT_TRUE(send(ACK).empty());
        // The last frame holds what is left: 20 bytes go out as frames of 16 and 4, each with its
        // own checksum. The program's ACK after each frame, the last one included, must draw no
        // answer.
        for (size_t i = 0; i < data.size(); i += 16) {
            const Bytes part(data.begin() + static_cast<long>(i),
                             data.begin() + static_cast<long>(std::min(data.size(), i + 16)));
            ASSERT_EQ(send(withChecksum(part)), Bytes{ACK}) << "data frame at " << i;
            ASSERT_TRUE(send(ACK).empty());
        }
    }
};

// Stores a pattern directly in a bank, without using the line. The step of 7 makes neighbouring
// bytes differ and repeats only after 256 bytes, so a shifted or swapped chunk shows up in a
// comparison.
void fill(MatrixSimEngine& sim, int bank, uint16_t addr, int n, uint8_t seed)
{
    for (int i = 0; i < n; ++i)
        sim.poke(bank, static_cast<uint16_t>(addr + i), static_cast<uint8_t>(seed + 7 * i));
}

// Reads the bank directly, which gives the tests a reference that does not depend on the wire
// protocol they are checking.
Bytes memory(const MatrixSimEngine& sim, int bank, uint16_t addr, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(sim.peek(bank, static_cast<uint16_t>(addr + i)));
    return b;
}

}  // namespace

// ------------------------------------------------------------------ reads

TEST(SimRead, StreamsThreeChunksWithTheExtraByteAfterEachAck)
{
    Line line;
    // From seed 0xF0 the first 16 bytes add up to 1352, or 0x548, so the first chunk must end in
    // 0x48. A checksum that did not wrap would be noticed.
    fill(line.sim, 1, 0xA800, 48, 0xF0);  // values that overflow the checksum
    const Bytes mem = memory(line.sim, 1, 0xA800, 48);

    EXPECT_EQ(line.send(commandFrame('?', 0xA800, 0x002F)), Bytes{ACK});
    const Bytes chunk1 = line.send(ACK);
    EXPECT_EQ(chunk1, withChecksum(Bytes(mem.begin(), mem.begin() + 16)));
    const Bytes chunk2 = line.send(ACK);
    // From the second chunk on, a reply has 18 bytes: the extra ACK, 16 data bytes and the
    // checksum. The ACK is not part of the checksum.
    EXPECT_EQ(chunk2, cat({ACK}, withChecksum(Bytes(mem.begin() + 16, mem.begin() + 32))));
    const Bytes chunk3 = line.send(ACK);
    EXPECT_EQ(chunk3, cat({ACK}, withChecksum(Bytes(mem.begin() + 32, mem.end()))));
    // The ACK for the last chunk still gets its extra ACK, but no data follows, and the chunk
    // counter stays at 3.
    EXPECT_EQ(line.send(ACK), Bytes{ACK});
    EXPECT_EQ(line.sim.readChunksSent(), 3);
    EXPECT_EQ(line.sim.commandFramesSeen(), 1);

    // Back in idle: a lone ACK is ignored, the next frame is answered.
    EXPECT_TRUE(line.send(ACK).empty());
    EXPECT_EQ(line.send(commandFrame('?', 0x52FE, 1)), Bytes{ACK});
}

// Line::read() checks the size of each chunk while it runs; the list in each case only supplies
// the number of chunks expected in the counter. Count 0x0010 is the edge: 17 bytes need a second
// chunk with a single byte.
TEST(SimRead, ChunkSizesFollowTheCount)
{
    // count -> the chunk sizes on the wire ((count + 1) bytes, 16 per chunk)
    const struct {
        uint16_t count;
        std::vector<int> chunks;
    } cases[] = {
        {0x0000, {1}},
        {0x000F, {16}},
        {0x0010, {16, 1}},
        {0x0014, {16, 5}},
        {0x003F, {16, 16, 16, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Line line;
        // 80 bytes are more than the longest case reads, which is 64, so each case compares real
        // pattern bytes.
        fill(line.sim, 1, 0xC000, 80, 0x31);
        EXPECT_EQ(line.read(0xC000, c.count), memory(line.sim, 1, 0xC000, c.count + 1));
        EXPECT_EQ(line.sim.readChunksSent(), static_cast<int>(c.chunks.size()));
    }
}

TEST(SimRead, ReadOfTheIdentificationAndBaseParameters)
{
    Line line;
    // Without the managed text update the controller answers 0x89 0x99.
    EXPECT_EQ(line.read(kx::mem::IdentBytes, 1), (Bytes{0x89, 0x99}));
    line.sim.setManagedTexts(true);
    EXPECT_EQ(line.read(kx::mem::IdentBytes, 1), (Bytes{0x8A, 0x9B}));
    EXPECT_EQ(line.read(kx::mem::CameraCountAddr, 1), (Bytes{32, 8}));
    // Count 0x000A reads 11 bytes: the ten outputs numbered 1 to 10, and one more byte that is
    // zero.
    EXPECT_EQ(line.read(kx::mem::TerminalOutputs, 0x000A), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
    EXPECT_EQ(line.read(kx::mem::StationAddr, 0), Bytes{0x01});
    EXPECT_EQ(line.read(kx::mem::MatrixTypeAddr, 0), Bytes{0x00});
    // Count 8 gives the nine characters of the text. The length is passed to QByteArray because
    // the bytes have no terminating zero.
    const Bytes fw = line.read(kx::mem::FirmwareIdent, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(fw.data()), 9), QByteArray("V8.20 SIM"));
}

TEST(SimRead, AnythingButAckStopsTheStream)
{
    // What the program sends instead of its ACK after the first chunk, and what the
    // matrix answers to it: the stream is abandoned, the byte is read as new input.
    const struct {
        const char* name;
        Bytes instead;
        Bytes answer;
    } cases[] = {
        {"NAK", {NAK}, {}},
        {"noise", {0x42}, {}},
        {"new command frame", commandFrame('?', 0x52FE, 1), {ACK}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.send(commandFrame('?', 0xA800, 0x002F));
        ASSERT_EQ(line.send(ACK).size(), 17u);
        EXPECT_EQ(line.send(c.instead), c.answer);
        // Only checked where nothing was answered. In the case with a new command frame, an ACK
        // would rightly start the stream of that new read.
        if (c.answer.empty()) {
            EXPECT_TRUE(line.send(ACK).empty()) << "a late ACK must not resume the stream";
        }
        // The counter still stands at the one chunk sent before the interruption, so neither the
        // other input nor the late ACK brought out a second one.
        EXPECT_EQ(line.sim.readChunksSent(), 1);
    }
}

TEST(SimRead, StreamIsAbandonedAfterOneSecondWithoutAck)
{
    Line line;
    line.send(commandFrame('?', 0xA800, 0x002F));
    ASSERT_EQ(line.send(ACK).size(), 17u);
    // The time limit starts again with each chunk. 900 ms after the first chunk the ACK still
    // counts; 1001 ms after the second it comes too late, and the lone ACK is then ignored as in
    // idle.
    line.wait(900);
    EXPECT_EQ(line.send(ACK).size(), 18u) << "900 ms is still within the handshake";
    line.wait(1001);
    EXPECT_TRUE(line.send(ACK).empty());
    EXPECT_EQ(line.sim.readChunksSent(), 2);
}

// ------------------------------------------------------------------ writes

TEST(SimWrite, TwentyByteWriteExchangeByteForByte)
{
    Line line;
    Bytes data;
    for (int i = 0; i < 20; ++i)
        data.push_back(static_cast<uint8_t>(0xA0 + i));
    const Bytes frame = commandFrame('!', kx::mem::SystemBlock, 0x0013);
    // The frame is spelled out once by hand, so that a mistake in commandFrame() or withChecksum()
    // cannot cancel itself out by being used on both sides of a comparison.
    ASSERT_EQ(frame, (Bytes{0x21, 0x4D, 0xB8, 0x5E, 0x00, 0x13, 0x97}));

    EXPECT_EQ(line.send(frame), Bytes{ACK});
    EXPECT_TRUE(line.send(ACK).empty());
    // Each data frame has its own checksum and is stored when it is accepted. The check of the
    // first 16 bytes below runs before the second frame is sent.
    EXPECT_EQ(line.send(withChecksum(Bytes(data.begin(), data.begin() + 16))), Bytes{ACK});
    EXPECT_TRUE(line.send(ACK).empty());
    EXPECT_EQ(memory(line.sim, 1, kx::mem::SystemBlock, 16), Bytes(data.begin(), data.begin() + 16));
    EXPECT_EQ(line.send(withChecksum(Bytes(data.begin() + 16, data.end()))), Bytes{ACK});
    EXPECT_TRUE(line.send(ACK).empty());

    EXPECT_EQ(memory(line.sim, 1, kx::mem::SystemBlock, 20), data);
    // Count 0x0013 means 20 bytes, at offsets 0 to 19, so offset 20 is the first that must stay
    // zero.
    EXPECT_EQ(line.sim.peek(1, kx::mem::SystemBlock + 20), 0) << "no byte beyond the count";
    EXPECT_EQ(line.sim.dataFramesSeen(), 2);
    // Idle again: the next command frame is a frame, not data.
    EXPECT_EQ(line.send(commandFrame('?', 0x52FE, 1)), Bytes{ACK});
}

TEST(SimWrite, BadDataChecksumIsRefusedAndTheProgramStartsAgain)
{
    Line line;
    Bytes data(20, 0x5A);
    line.send(commandFrame('!', 0xB000, 0x0013));
    line.send(ACK);
    EXPECT_EQ(line.send(withChecksum(Bytes(16, 0x5A))), Bytes{ACK});
    line.send(ACK);
    Bytes bad = withChecksum(Bytes(4, 0x5A));
    // Four times 0x5A is 0x168, so the right checksum is 0x68; flipping the lowest bit sends 0x69
    // with intact data.
    bad.back() ^= 0x01;
    EXPECT_EQ(line.send(bad), Bytes{NAK});
    EXPECT_EQ(memory(line.sim, 1, 0xB010, 4), Bytes(4, 0x00)) << "a refused frame is not stored";

    // The program's retry: a new command frame for the rest.
    line.write(0xB010, Bytes(4, 0x5A));
    // Covers both exchanges: the 16 bytes accepted before the refusal must still be there next to
    // the four from the retry.
    EXPECT_EQ(memory(line.sim, 1, 0xB000, 20), data);
}

// The write log holds the bytes of accepted data frames and UDP writes, in order, with their
// bank; a refused frame and reads leave nothing in it.
TEST(SimWrite, WriteLogHoldsWhatWritesStored)
{
    Line line;
    line.send(commandFrame('!', 0xB000, 0x0013));
    line.send(ACK);
    line.send(withChecksum(Bytes(16, 0x5A)));
    line.send(ACK);
    Bytes bad = withChecksum(Bytes(4, 0x5A));
    bad.back() ^= 0x01;
    line.send(bad);
    line.read(0xB000, 0x000F);
    // The log has one entry per byte, not per frame. The 16 accepted bytes are in it, while the
    // four refused ones and the read of 16 bytes add nothing.
    ASSERT_EQ(line.sim.writeLog().size(), 16u);
    EXPECT_EQ(line.sim.writeLog()[15].addr, 0xB00F);
    EXPECT_EQ(line.sim.writeLog()[15].bank, 1);
    EXPECT_EQ(line.sim.writeLog()[15].value, 0x5A);
    line.sim.clearWriteLog();
    // The datagram is plain text: address 1000 and value A5 in hexadecimal digits, ended by a
    // carriage return. It stores one byte and so makes one log entry.
    line.sim.onDatagram(MatrixSimEngine::UdpParameterPort, "!M1000A5\r", line.now);
    ASSERT_EQ(line.sim.writeLog().size(), 1u);
    EXPECT_EQ(line.sim.writeLog()[0].addr, 0x1000);
    EXPECT_EQ(line.sim.writeLog()[0].value, 0xA5);
}

TEST(SimWrite, WriteOfSixtyFourBytesAsTheUploadSendsThem)
{
    Line line;
    Bytes data;
    for (int i = 0; i < 64; ++i)
        data.push_back(static_cast<uint8_t>(i * 3));
    // 64 bytes go out as four full frames of 16. The data is then checked twice, once in memory
    // and once through a read with count 0x003F.
    line.write(0x9800, data);
    EXPECT_EQ(memory(line.sim, 1, 0x9800, 64), data);
    EXPECT_EQ(line.sim.dataFramesSeen(), 4);
    EXPECT_EQ(line.read(0x9800, 0x003F), data);
}

// ------------------------------------------------------------------ framing

TEST(SimFraming, BadCommandChecksumGetsNak)
{
    Line line;
    Bytes frame = commandFrame('?', 0x52FE, 1);
    // Adding one always gives a different byte, even when 0xFF wraps to 0x00, so the checksum is
    // wrong whatever the frame was.
    frame.back() = static_cast<uint8_t>(frame.back() + 1);
    EXPECT_EQ(line.send(frame), Bytes{NAK});
    EXPECT_TRUE(line.send(ACK).empty()) << "no stream after a NAK";
    EXPECT_EQ(line.send(commandFrame('?', 0x52FE, 1)), Bytes{ACK});
}

TEST(SimFraming, HalfFrameIsDroppedAfterAnIdleGap)
{
    Line line;
    const Bytes frame = commandFrame('?', 0x52FE, 1);
    line.send(Bytes(frame.begin(), frame.begin() + 4));
    // 501 ms is over the gap limit, while the 400 ms steps further down are under it.
    line.wait(501);
    // Had the four bytes been kept, this frame would be misread and answered with NAK.
    EXPECT_EQ(line.send(frame), Bytes{ACK});

    // Slow bytes within the gap still make a frame.
    Line slow;
    Bytes out;
    for (uint8_t b : frame) {
        // The time has to move between the bytes, so onByte() is called directly instead of
        // send(). The seven bytes span 2400 ms in all, which shows that the limit applies to each
        // gap and not to the whole frame.
        slow.now += 400;
        slow.sim.onByte(b, slow.now, out);
    }
    EXPECT_EQ(out, Bytes{ACK});
}

// The station byte is BCD: 0x12 answers to the decimal prefix 12. A leading zero does not matter,
// and the whole number must match, so station 1 does not answer to {10. Without a prefix the frame
// is taken by any station.
TEST(SimFraming, StationPrefix)
{
    const struct {
        uint8_t stationByte;
        const char* prefix;
        bool answers;
    } cases[] = {
        {0x12, "", true},       {0x12, "{12", true}, {0x12, "{012", true},
        {0x12, "{5", false},    {0x12, "{21", false}, {0x07, "{7", true},
        {0x01, "{1", true},     {0x01, "{10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("station ") + std::to_string(c.stationByte) + " prefix " + c.prefix);
        Line line;
        line.sim.poke(1, kx::mem::StationAddr, c.stationByte);
        const Bytes reply = line.send(cat(text(c.prefix), commandFrame('?', 0x52FE, 1)));
        EXPECT_EQ(reply, c.answers ? Bytes{ACK} : Bytes{});
        // A frame for another station is not counted either, so faults set for a certain command
        // frame are not used up by foreign traffic.
        EXPECT_EQ(line.sim.commandFramesSeen(), c.answers ? 1 : 0);
        if (c.answers) {
            EXPECT_EQ(line.send(ACK), withChecksum({0x89, 0x99}));
        }
    }
}

TEST(SimFraming, TrafficOfAnotherStationIsNotAnsweredUntilTheLineRests)
{
    Line line;
    line.sim.poke(1, kx::mem::StationAddr, 0x12);
    // Another station's write and its data: a data frame may look like a command frame
    // with a bad checksum, which must not draw a NAK from us.
    EXPECT_TRUE(line.send(cat(text("{5"), commandFrame('!', 0xB85E, 0x0005))).empty());
    EXPECT_TRUE(line.send(ACK).empty());
    // After the 0x13 these bytes have the form of a command frame: '?', 'M' and 1 to 4 add up to
    // 0x96, but the last byte is 0x99. Read as a frame for us, it would be answered with NAK.
    EXPECT_TRUE(line.send({0x13, '?', 'M', 1, 2, 3, 4, 0x99}).empty());
    EXPECT_FALSE(line.sim.streamPaused()) << "0x13 inside foreign data is data";
    // A frame for us is answered at once.
    EXPECT_EQ(line.send(cat(text("{12"), commandFrame('?', 0x52FE, 1))), Bytes{ACK});

    // Puts the engine back into ignoring foreign traffic, since the frame with our own prefix
    // ended that state. Only then does the wait that follows prove anything.
    line.send(cat(text("{5"), commandFrame('?', 0x52FE, 1)));
    line.wait(501);
    Bytes bad = commandFrame('?', 0x52FE, 1);
    bad.back() ^= 0xFF;
    EXPECT_EQ(line.send(bad), Bytes{NAK}) << "after a rest on the line, frames are ours again";
}

// In idle 0x13 sets the pause and 0x11 clears it, both without an answer. Inside a frame the same
// values are ordinary address, count or data bytes, so their meaning depends on the state of the
// engine.
TEST(SimFraming, FlowControlBytesInIdle)
{
    Line line;
    EXPECT_FALSE(line.sim.streamPaused());
    EXPECT_TRUE(line.send(0x13).empty());
    EXPECT_TRUE(line.sim.streamPaused());
    EXPECT_TRUE(line.send(0x11).empty());
    EXPECT_FALSE(line.sim.streamPaused());

    // 0x13 as an address byte of a frame is not a control byte.
    line.sim.poke(1, 0x1313, 0x77);
    EXPECT_EQ(line.read(0x1313, 0), Bytes{0x77});
    EXPECT_FALSE(line.sim.streamPaused());
    // A 0x13 where the matrix waits for the ACK ends the stream and pauses.
    line.send(commandFrame('?', 0xA800, 0x002F));
    line.send(ACK);
    EXPECT_TRUE(line.send(0x13).empty());
    EXPECT_TRUE(line.sim.streamPaused());
}

// The binary reset has the same five bytes as the start of a write frame at address 0 whose count
// begins with 0x21. The engine can therefore decide only when two more bytes arrive and the
// checksum fits or not, or when the line falls silent.
TEST(SimFraming, ResetForms)
{
    // Followed at once by a read frame, '?' and 'M' take the places of the sixth and seventh byte.
    // The sum is 0xCE and not 0x4D, so it is a reset, and both bytes must be kept as the start of
    // the next frame for the single ACK to come.
    const Bytes binary = {'!', 'M', 0x00, 0x00, '!'};
    // In the text without CR the first seven characters do not pass as a frame: the six before the
    // last add up to 0x1F, but the seventh is 0x30. Hence a NAK and no reset. The last case has a
    // fitting checksum, 0x94, and is taken as a write.
    const struct {
        const char* name;
        uint8_t station;
        Bytes bytes;
        int gapMs;  // idle time after the bytes
        int resets;
        Bytes answer;
        bool paused;
    } cases[] = {
        {"binary, then silence", 0x01, binary, 600, 1, {}, false},
        {"binary, not yet settled", 0x01, binary, 100, 0, {}, false},
        {"binary with our prefix", 0x12, cat(text("{12"), binary), 600, 1, {}, false},
        {"binary with another prefix", 0x12, cat(text("{7"), binary), 600, 0, {}, false},
        {"binary, silence, 0x13", 0x01, cat(binary, {0x13}), 600, 1, {}, true},
        {"binary, then a read frame at once", 0x01, cat(binary, commandFrame('?', 0x52FE, 1)), 0, 1, {ACK}, false},
        {"binary, then 0x13 and 0x11", 0x01, cat(binary, {0x13, 0x11}), 0, 1, {}, false},
        {"text", 0x01, text("!M00!00\r"), 0, 1, {}, false},
        {"text without CR", 0x01, text("!M00!00x"), 0, 0, {NAK}, false},
        {"write frame at 0x0000 with count 0x21xx", 0x01, commandFrame('!', 0x0000, 0x2105), 0, 0, {ACK}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Line line;
        line.sim.poke(1, kx::mem::StationAddr, c.station);
        Bytes answer = line.send(c.bytes);
        // With a gap of 0 onIdle() is not called at all, so those cases show that the bytes alone
        // settle the matter.
        if (c.gapMs > 0)
            answer = cat(answer, line.wait(c.gapMs));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(line.sim.resetsSeen(), c.resets);
        EXPECT_EQ(line.sim.streamPaused(), c.paused);
    }
}

TEST(SimFraming, ResetFollowedLaterByPauseAsTheProgramSendsIt)
{
    // The program sends the reset, waits six seconds, then sends 0x13 alone.
    Line line;
    line.send({'!', 'M', 0x00, 0x00, '!'});
    // Only the time is moved, without onIdle(). The engine has to see from the time of the 0x13
    // that the reset was complete long before, and then still treat this byte as a pause.
    line.now += 6000;
    line.send(0x13);
    EXPECT_EQ(line.sim.resetsSeen(), 1);
    EXPECT_TRUE(line.sim.streamPaused());
}

TEST(SimFraming, NoByteSequenceBreaksTheEngine)
{
    Line line;
    fill(line.sim, 1, 0x9800, 48, 0x11);
    // The fixed seed makes each run send the same noise, so a failure can be repeated.
    std::mt19937 rng(12345);
    // Noise rich in the bytes the protocol gives meaning to.
    const uint8_t special[] = {'?', '!', 'M', '{', '0', '1', 0x00, 0x06, 0x15, 0x11, 0x13, '\r'};
    Bytes out;
    for (int i = 0; i < 200000; ++i) {
        const uint8_t b = (rng() % 2) ? special[rng() % sizeof special] : static_cast<uint8_t>(rng());
        // About one byte in 50 comes after 700 ms. That is longer than the gap that drops half a
        // frame but shorter than the second after which a stream is abandoned, so states are left
        // in different ways.
        line.now += rng() % 50 == 0 ? 700 : 1;
        line.sim.onByte(b, line.now, out);
        if (rng() % 1000 == 0)
            line.sim.onIdle(line.now, out);
    }
    // The writes in the noise may have changed memory; the matrix itself must be sane.
    line.sim.poke(1, kx::mem::StationAddr, 0x01);
    // Station and matrix type are ordinary memory that the noise can overwrite. They decide which
    // frames are answered and which bank is used, so they are set back before the final read.
    line.sim.poke(1, kx::mem::MatrixTypeAddr, 0);
    fill(line.sim, 1, 0x9800, 48, 0x11);
    line.sim.setSilent(false);
    // 2000 ms is longer than both the frame gap and the stream timeout, so whatever the noise left
    // half done is dropped before the read begins.
    line.wait(2000);
    EXPECT_EQ(line.read(0x9800, 0x002F), memory(line.sim, 1, 0x9800, 48));
}

// ------------------------------------------------------------------ banks

TEST(SimBanks, TypeFourMapsHighBankThreeAddressesBelow0x8000)
{
    // With type 4, wire addresses from 0x1800 up to 0x7FFF go to bank 3 at the address plus
    // 0x8000: 0x6B8D becomes 0xEB8D. The identification bytes and 0x7CA0 to 0x7CFF are left out of
    // this. The cases sit on both sides of the borders, and types 5 and 0 show that other types
    // keep bank 1.
    const struct {
        uint8_t type;
        uint16_t wire;
        int bank;
        uint16_t addr;
    } cases[] = {
        {4, 0x6B8D, 3, 0xEB8D},  // macro selection table
        {4, 0x1800, 3, 0x9800},
        {4, 0x7EC0, 3, 0xFEC0},
        {4, 0x17FF, 1, 0x17FF},
        {4, 0x8000, 1, 0x8000},
        {4, 0xB85E, 1, 0xB85E},
        {4, 0x52FE, 1, 0x52FE},  // identification stays in bank 1
        {4, 0x7CA0, 1, 0x7CA0},  // firmware text stays in bank 1
        {4, 0x7CFF, 1, 0x7CFF},
        {4, 0x7D00, 3, 0xFD00},
        {5, 0x6B8D, 1, 0x6B8D},
        {0, 0x6B8D, 1, 0x6B8D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " @" + std::to_string(c.wire));
        Line line;
        line.sim.poke(1, kx::mem::MatrixTypeAddr, c.type);
        const Bytes before1 = memory(line.sim, 1, c.wire, 1);
        line.write(c.wire, {0xC3});
        EXPECT_EQ(line.sim.peek(c.bank, c.addr), 0xC3);
        // Where the address is not mapped, the write is meant to change this very byte of bank 1,
        // so the comparison makes sense for bank 3 only.
        if (c.bank == 3) {
            EXPECT_EQ(memory(line.sim, 1, c.wire, 1), before1) << "bank 1 untouched";
        }
        // Reads must use the same mapping as writes, or the value would come back from the wrong
        // bank.
        EXPECT_EQ(line.read(c.wire, 0), Bytes{0xC3});
    }
}

TEST(SimBanks, TransferAcrossTheIdentificationBytesMapsEachByte)
{
    Line line;
    line.sim.poke(1, kx::mem::MatrixTypeAddr, 4);
    line.sim.poke(3, 0xD2FD, 0x33);
    line.sim.poke(3, 0xD300, 0x44);
    // Count 3 covers 0x52FD to 0x5300. The two outer bytes come from bank 3 and the two in the
    // middle from bank 1, so the bank has to be chosen for each byte and not once for the
    // transfer.
    EXPECT_EQ(line.read(0x52FD, 3), (Bytes{0x33, 0x89, 0x99, 0x44}));
}

// ------------------------------------------------------------------ faults

TEST(SimFaults, CommandFrameFaultsFireOnTheirOccurrence)
{
    const struct {
        FaultKind kind;
        Bytes secondAnswer;
    } cases[] = {
        {FaultKind::Nak, {NAK}},
        {FaultKind::Corrupt, {NAK}},
        {FaultKind::Drop, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Line line;
        // The number is the occurrence at which the fault strikes, counted from 1. It strikes
        // once: the third frame is answered normally again.
        line.sim.addFault({c.kind, FaultEvent::CommandFrame, 2});
        const Bytes frame = commandFrame('?', 0x52FE, 1);
        EXPECT_EQ(line.send(frame), Bytes{ACK});
        EXPECT_EQ(line.send(frame), c.secondAnswer);  // the frame also ends the wait for the ACK
        EXPECT_EQ(line.send(frame), Bytes{ACK});
        EXPECT_EQ(line.send(ACK), withChecksum({0x89, 0x99}));
        // A frame counts as seen even when its answer was dropped or turned into a NAK; otherwise
        // the occurrence numbers of later faults would shift.
        EXPECT_EQ(line.sim.commandFramesSeen(), 3);
    }
}

TEST(SimFaults, DroppedCommandAckLeavesTheMatrixWaitingForTheProgram)
{
    Line line;
    line.sim.addFault({FaultKind::Drop, FaultEvent::CommandFrame, 1});
    EXPECT_TRUE(line.send(commandFrame('?', 0x52FE, 1)).empty());
    // It believes it acknowledged: an ACK now starts the stream.
    EXPECT_EQ(line.send(ACK), withChecksum({0x89, 0x99}));
}

TEST(SimFaults, ReadChunkFaults)
{
    // A separate engine with the same pattern supplies the expected bytes, so they are ready
    // before the table of cases is built.
    Line ref;
    fill(ref.sim, 1, 0xA800, 48, 0x90);
    const Bytes mem = memory(ref.sim, 1, 0xA800, 48);
    const Bytes data2(mem.begin() + 16, mem.begin() + 32);
    const Bytes chunk2 = withChecksum(data2);

    Bytes corrupted = data2;
    // The data stays right and only the checksum is off by one. The receiver can notice the
    // damage, but cannot tell which byte is wrong.
    corrupted.push_back(static_cast<uint8_t>(chunk2[16] + 1));
    Bytes dropped(data2.begin(), data2.begin() + 15);  // the last data byte is missing...
    dropped.push_back(chunk2[16]);                      // ...its checksum is still sent

    const struct {
        FaultKind kind;
        Bytes afterFirstAck;
        bool streamGoesOn;
    } cases[] = {
        {FaultKind::Corrupt, cat({ACK}, corrupted), true},
        {FaultKind::Drop, cat({ACK}, dropped), true},
        {FaultKind::Nak, {ACK, NAK}, false},
        {FaultKind::Silent, {ACK}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Line line;
        fill(line.sim, 1, 0xA800, 48, 0x90);
        // The second chunk is hit, so the extra ACK for the first one still comes before the
        // damage, even when the matrix then sends NAK or falls silent.
        line.sim.addFault({c.kind, FaultEvent::ReadChunk, 2});
        line.send(commandFrame('?', 0xA800, 0x002F));
        EXPECT_EQ(line.send(ACK), withChecksum(Bytes(mem.begin(), mem.begin() + 16)));
        EXPECT_EQ(line.send(ACK), c.afterFirstAck);
        // After a corrupted or shortened chunk the matrix does not know of the damage and takes
        // the ACK as usual, sending the third chunk in 18 bytes. After NAK or Silent the stream is
        // over.
        EXPECT_EQ(line.send(ACK).size(), c.streamGoesOn ? 18u : 0u);
    }
}

TEST(SimFaults, DataFrameFaults)
{
    const Bytes data(20, 0xEE);
    // Drop differs from the others: the frame is stored and only the answer is lost, so the
    // program sees no reply although memory has changed. Corrupt, Nak and Silent leave the four
    // bytes at zero.
    const struct {
        FaultKind kind;
        Bytes secondAnswer;
        bool secondStored;
    } cases[] = {
        {FaultKind::Corrupt, {NAK}, false},
        {FaultKind::Nak, {NAK}, false},
        {FaultKind::Drop, {}, true},
        {FaultKind::Silent, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Line line;
        line.sim.addFault({c.kind, FaultEvent::DataFrame, 2});
        line.send(commandFrame('!', 0xB000, 0x0013));
        line.send(ACK);
        EXPECT_EQ(line.send(withChecksum(Bytes(16, 0xEE))), Bytes{ACK});
        line.send(ACK);
        EXPECT_EQ(line.send(withChecksum(Bytes(4, 0xEE))), c.secondAnswer);
        EXPECT_EQ(memory(line.sim, 1, 0xB000, 16), Bytes(16, 0xEE));
        EXPECT_EQ(memory(line.sim, 1, 0xB010, 4), Bytes(4, c.secondStored ? 0xEE : 0x00));
        // The refused or unanswered second frame counts as well.
        EXPECT_EQ(line.sim.dataFramesSeen(), 2);
    }
}

TEST(SimFaults, SilentStaysSilent)
{
    Line line;
    line.sim.addFault({FaultKind::Silent, FaultEvent::CommandFrame, 2});
    const Bytes frame = commandFrame('?', 0x52FE, 1);
    EXPECT_EQ(line.send(frame), Bytes{ACK});
    EXPECT_TRUE(line.send(frame).empty());
    // A silence of 5 seconds ends half frames and open streams, but it must not end this fault.
    line.wait(5000);
    EXPECT_TRUE(line.send(frame).empty());
    EXPECT_TRUE(line.send({'!', 'M', 0, 0, '!'}).empty());
    line.wait(5000);
    // The frame that set off the silence is the second and is still counted. The one sent after it
    // is not, and the reset bytes are not counted as a reset.
    EXPECT_EQ(line.sim.commandFramesSeen(), 2);
    EXPECT_EQ(line.sim.resetsSeen(), 0);

    line.sim.setSilent(false);
    EXPECT_EQ(line.send(frame), Bytes{ACK});
}

namespace {

// The whole answer of the matrix to a fixed session of 300 reads, each handshake
// carried on whatever the matrix answers (as a program that does not retry would).
Bytes randomFaultSession(uint32_t seed, double rate)
{
    Line line;
    line.sim.setRandomFaults(seed, rate);
    fill(line.sim, 1, 0xA800, 48, 0x21);
    Bytes transcript;
    for (int i = 0; i < 300; ++i) {
        transcript = cat(transcript, line.send(commandFrame('?', 0xA800, 0x002F)));
        // A read of 48 bytes needs four ACKs: three bring the chunks and the fourth closes the
        // stream. Without faults one round gives 1 + 17 + 18 + 18 + 1 = 55 bytes, or 16500 for the
        // session.
        for (int k = 0; k < 4; ++k)
            transcript = cat(transcript, line.send(ACK));
        // 1500 ms is longer than the frame gap and the stream timeout, so a broken exchange does
        // not run into the next round.
        line.wait(1500);
    }
    return transcript;
}

}  // namespace

TEST(SimFaults, RandomFaultsAreReproducibleBySeed)
{
    // Rate 0.0 gives the undisturbed transcript that the faulty ones are measured against. The
    // 1200 frames named below are 300 command frames and 900 read chunks.
    const Bytes clean = randomFaultSession(7, 0.0);
    const Bytes a = randomFaultSession(7, 0.2);
    const Bytes b = randomFaultSession(7, 0.2);
    const Bytes other = randomFaultSession(8, 0.2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, clean) << "a rate of 0.2 over 1200 frames must fault some";
    EXPECT_NE(a, other);
    // Faults hit some frames, not all: the faulty session still carries most chunks.
    EXPECT_GT(a.size(), clean.size() / 3);
    EXPECT_LT(a.size(), clean.size());
}

// ------------------------------------------------------------------ clock

namespace {

// Count 6 reads seven BCD bytes: seconds, minutes, hours, weekday, day, month and two digits of
// the year. Monday is 1 and Sunday is 7.
Bytes clockBytes(Line& line) { return line.read(0xFFF9, 6); }

}  // namespace

TEST(SimClock, BcdTimeAdvancesWithTheCallersTime)
{
    Line line;
    line.sim.setClock(QDateTime(QDate(2025, 1, 5), QTime(23, 59, 58)), line.now);  // a Sunday
    EXPECT_EQ(clockBytes(line), (Bytes{0x58, 0x59, 0x23, 0x07, 0x05, 0x01, 0x25}));
    // 23:59:58 plus 2.5 seconds passes midnight, so all fields up to the day must carry: the
    // weekday goes from 7 to 1 and the day from 5 to 6. The half second is not shown.
    line.now += 2500;
    EXPECT_EQ(clockBytes(line), (Bytes{0x00, 0x00, 0x00, 0x01, 0x06, 0x01, 0x25}));
    // onIdle keeps the bytes current for peek() as well.
    line.wait(3600 * 1000);
    // peek() is given no time, so it can only return what the last onIdle() stored. One hour after
    // midnight the hour byte is 0x01 and the minute byte 0x00.
    EXPECT_EQ(line.sim.peek(1, 0xFFFB), 0x01);
    EXPECT_EQ(line.sim.peek(1, 0xFFFA), 0x00);
}

TEST(SimClock, WrittenTimeIsTakenOver)
{
    Line line;
    line.sim.setClock(QDateTime(QDate(2020, 6, 1), QTime(8, 0, 0)), line.now);
    line.write(kx::mem::ClockParams, {0x08});
    line.now += 3000;
    // Sunday 5 January 2025 14:03:09, correction +2.
    line.write(kx::mem::Clock, {0xA2, 0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25});
    EXPECT_EQ(clockBytes(line), (Bytes{0x09, 0x03, 0x14, 0x07, 0x05, 0x01, 0x25}));
    // 0xA2 is the set bit 0x80 plus 0x22. The set bit is cleared once the time has been taken
    // over, and the rest stays readable.
    EXPECT_EQ(line.sim.peek(1, kx::mem::Clock), 0x22) << "correction kept, set bit consumed";
    // 61 seconds after 14:03:09 it is 14:04:10, so the clock runs on from the written time and not
    // from the one set before.
    line.now += 61000;
    EXPECT_EQ(clockBytes(line), (Bytes{0x10, 0x04, 0x14, 0x07, 0x05, 0x01, 0x25}));

    // The correction alone (bit 7 clear), as the dialog's OK writes it, sets no time.
    line.write(kx::mem::Clock, {0x1F});
    EXPECT_EQ(clockBytes(line), (Bytes{0x10, 0x04, 0x14, 0x07, 0x05, 0x01, 0x25}));
}

TEST(SimClock, InvalidWrittenTimeIsNotTakenOver)
{
    Line line;
    line.sim.setClock(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)), line.now);
    line.write(kx::mem::Clock, {0x80, 0x00, 0x00, 0x12, 0x05, 0x31, 0x02, 0x24});  // 31 February
    // The clock keeps 1 March 2024, a Friday. The impossible date is refused as a whole and not
    // carried over into the next month.
    EXPECT_EQ(clockBytes(line), (Bytes{0x00, 0x00, 0x12, 0x05, 0x01, 0x03, 0x24}));
}

TEST(SimClock, StopAndRestart)
{
    Line line;
    line.sim.setClock(QDateTime(QDate(2025, 1, 5), QTime(10, 0, 0)), line.now);
    line.now += 5000;
    // The clock stops at the time of this write. The five seconds before it must still be counted,
    // although onIdle() was not called, so the stopped time is 10:00:05.
    line.write(kx::mem::ClockParams, {0x00});
    EXPECT_FALSE(line.sim.clockRunning());
    line.now += 60000;
    EXPECT_EQ(clockBytes(line), (Bytes{0x05, 0x00, 0x10, 0x07, 0x05, 0x01, 0x25})) << "stopped";

    // A time write while stopped sets the time but does not start the clock...
    line.write(kx::mem::Clock, {0x80, 0x00, 0x30, 0x11, 0x07, 0x05, 0x01, 0x25});
    line.now += 10000;
    EXPECT_EQ(clockBytes(line), (Bytes{0x00, 0x30, 0x11, 0x07, 0x05, 0x01, 0x25}));
    // ...0x08 first, and the next time write starts it.
    line.write(kx::mem::ClockParams, {0x08});
    line.write(kx::mem::Clock, {0x80, 0x00, 0x45, 0x11, 0x07, 0x05, 0x01, 0x25});
    // Both steps are needed: 0x08 alone comes before the time write, and the seconds then run from
    // 11:45:00 to 11:45:10.
    EXPECT_TRUE(line.sim.clockRunning());
    line.now += 10000;
    EXPECT_EQ(clockBytes(line), (Bytes{0x10, 0x45, 0x11, 0x07, 0x05, 0x01, 0x25}));
}

// ------------------------------------------------------------------ parameter files

namespace {

// Also fails when fewer bytes are written than given. The file is closed when f goes out of scope,
// so it is complete before the engine opens it.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray image(char fillByte) { return QByteArray(kx::mem::ImageSize, fillByte); }

}  // namespace

TEST(SimParameterFile, LoadsMainFileAndCompanions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray main = image(0x11);
    // An image holds memory from ImageBase upwards, so the offset in the file is the address minus
    // ImageBase.
    main[kx::mem::MatrixTypeAddr - kx::mem::ImageBase] = 5;
    ASSERT_TRUE(writeFile(dir.filePath("SET.dat"), main));
    // The companion's extension names its bank: .da3 is loaded into bank 3. No .da2 is written
    // here, and a missing companion is no error; bank 2 just stays at zero.
    ASSERT_TRUE(writeFile(dir.filePath("SET.da3"), image(0x33)));

    MatrixSimEngine sim;
    QString error;
    ASSERT_TRUE(sim.loadParameterFile(dir.filePath("SET.dat"), &error)) << error.toStdString();
    EXPECT_EQ(sim.peek(1, 0x9800), 0x11);
    EXPECT_EQ(sim.peek(1, 0xFEFF), 0x11);
    EXPECT_EQ(sim.peek(1, kx::mem::MatrixTypeAddr), 5);
    EXPECT_EQ(sim.peek(1, 0x97FF), 0x00) << "below the file's range";
    EXPECT_EQ(sim.peek(1, kx::mem::IdentBytes), 0x89) << "below the file's range";
    EXPECT_EQ(sim.peek(3, 0x9800), 0x33);
    EXPECT_EQ(sim.peek(2, 0x9800), 0x00) << "no .da2";
}

TEST(SimParameterFile, RefusedFilesLeaveMemoryUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath("LONG.dat"), QByteArray(kx::mem::ImageSize + 1, 0x55)));
    ASSERT_TRUE(writeFile(dir.filePath("BADCOMP.dat"), image(0x66)));
    // The main file has the right size and only its companion is too short. The load must still
    // fail as a whole, so all files have to be checked before the first byte is stored.
    ASSERT_TRUE(writeFile(dir.filePath("BADCOMP.da2"), QByteArray(100, 0x66)));
    ASSERT_TRUE(QDir(dir.path()).mkdir("DIR.dat"));

    const struct {
        const char* file;
        const char* messagePart;
    } cases[] = {
        {"LONG.dat", "26625"},
        {"BADCOMP.dat", "BADCOMP.da2"},
        {"MISSING.dat", "does not exist"},
        {"DIR.dat", "not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MatrixSimEngine sim;
        // These values differ from the 0x55 and 0x66 in the files, so even a partial load would
        // show. The message is only searched for the part that identifies the cause.
        sim.poke(1, 0x9800, 0xAB);
        sim.poke(1, kx::mem::StationAddr, 0x12);
        QString error;
        EXPECT_FALSE(sim.loadParameterFile(dir.filePath(c.file), &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.messagePart))) << error.toStdString();
        EXPECT_EQ(sim.peek(1, 0x9800), 0xAB);
        EXPECT_EQ(sim.peek(1, kx::mem::StationAddr), 0x12);
        EXPECT_EQ(sim.peek(2, 0x9800), 0x00);
    }
}
