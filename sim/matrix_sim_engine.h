// Simulated matrix controller: the matrix side of the serial block protocol.
//
// The engine is a pure state machine. Bytes from the line go in through onByte()
// together with their arrival time; the bytes the matrix answers with come back in
// the caller's vector. It does no I/O of its own and reads no clock: every time it
// uses comes from the nowMs arguments (except the default clock base taken once in
// the constructor), so a test can drive it with virtual time.
#pragma once

#include "sim/remote_control.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace kxsim {

enum class FaultKind { Drop, Corrupt, Nak, Silent };
// Drop: the matrix loses one byte it would send (for a chunk: one data byte is not sent).
// Corrupt: the checksum byte it sends is wrong (read chunk) / it treats the received frame as bad.
// Nak: it answers the frame with NAK instead of ACK (for a read chunk: NAK instead of the chunk).
// Silent: from then on it answers nothing.
enum class FaultEvent { CommandFrame, ReadChunk, DataFrame };
struct ScriptedFault {
    FaultKind kind;
    FaultEvent event;
    int occurrence;  // 1-based count of that event
};

class MatrixSimEngine {
public:
    static constexpr uint8_t Ack = 0x06;
    static constexpr uint8_t Nak = 0x15;
    static constexpr uint8_t Xon = 0x11;
    static constexpr uint8_t Xoff = 0x13;

    // A half-received frame is dropped after this much silence.
    static constexpr int64_t FrameGapMs = 500;
    // The matrix gives up waiting for the program's ACK after this much silence.
    static constexpr int64_t AckTimeoutMs = 1000;

    // Memory zero except a plausible default set (counts, station, identification). The demo set
    // that kx_matrix_sim starts with is kxdemo::applyDemoSet (demo/demo_set.h).
    MatrixSimEngine();

    uint8_t peek(int bank, uint16_t addr) const;  // bank 1..4; other banks read 0
    void poke(int bank, uint16_t addr, uint8_t value);  // other banks are ignored

    // Loads a parameter data file (exactly 0x6800 bytes -> bank 1 at 0x9800) and the
    // companions named like it with the last character replaced by 2/3/4 (banks 2..4)
    // where they exist. Nothing is changed unless every file present is readable and of
    // the right size; then false is returned with a message in *error.
    bool loadParameterFile(const QString& path, QString* error);

    // One byte arrives from the line at time nowMs (monotonic ms). Bytes the matrix
    // sends in reply are appended to out, in order.
    void onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out);
    // Time passes with no input: drops stale half-received frames, gives up stale
    // handshakes, settles a pending reset and refreshes the clock bytes.
    void onIdle(int64_t nowMs, std::vector<uint8_t>& out);
    // The time at which onIdle() would next change something, or -1 if nothing is
    // pending (the clock refresh needs no deadline: it is done on demand).
    int64_t nextDeadlineMs() const;

    // --- remote control and UDP ------------------------------------------------------
    // Text commands on the line ("I12O3" CR, "#V" CR, ...; with a "{" station prefix only
    // for this station) are answered by the remote-control side.
    RemoteControl& remote() { return remote_; }
    const RemoteControl& remote() const { return remote_; }
    // A message the matrix sends on its own. It goes out only between transfers and while
    // the line is not paused by 0x13; false when it was not sent.
    bool sendMessage(const QByteArray& message, std::vector<uint8_t>& out);

    static constexpr int UdpParameterPort = 9000;
    static constexpr int UdpMessagePort = 9001;
    static constexpr int UdpMaxDataBytes = 992;  // one answer datagram: "!M" + address + data
    // One datagram to the matrix's port 9000 or 9001 at time nowMs; the datagrams it answers
    // with, in order. Port 9000: "?M" + address + count (answer "!M" + address + the bytes),
    // "!M" + address + hex pairs + CR (answer 0x06), "!M00!00" (reset, no answer); anything
    // else is answered with 0x15. Port 9001: remote-control commands and single control bytes.
    std::vector<QByteArray> onDatagram(int port, const QByteArray& data, int64_t nowMs);
    // 0x13 received on port 9001 and not yet 0x11: no messages of its own on UDP.
    bool udpMessagesPaused() const { return udpPaused_; }
    int udpReadsAnswered() const { return udpReads_; }
    int udpWritesTaken() const { return udpWrites_; }

    // The managed text update: the identification bytes at 0x52FE read 0x8A 0x9B (else
    // 0x89 0x99), and the command [camera][delta] written to 0x8BFE of a text bank (1 or 2)
    // takes the record staged at 0x8B00 as the camera's new text, moves the texts behind it
    // by delta (bit 7: shorter) and moves their pointers. A command that does not fit the text
    // memory is ignored (textUpdatesRefused counts it).
    void setManagedTexts(bool on);
    bool managedTexts() const { return managedTexts_; }
    int textUpdatesDone() const { return textUpdates_; }
    int textUpdatesRefused() const { return textUpdatesRefused_; }

    // Every byte a write of the program stored (serial data frames, UDP writes), in order;
    // what the matrix moves on its own (the managed text update) is not in it.
    struct WrittenByte {
        int bank;
        uint16_t addr;
        uint8_t value;
    };
    const std::vector<WrittenByte>& writeLog() const { return writeLog_; }
    void clearWriteLog() { writeLog_.clear(); }

    void addFault(const ScriptedFault& f);
    // Drop/Corrupt/Nak at random on each frame with the given probability, from a
    // seeded std::mt19937: the same seed and traffic give the same faults.
    void setRandomFaults(uint32_t seed, double ratePerFrame);
    void setSilent(bool silent);
    bool silent() const { return silent_; }

    int commandFramesSeen() const { return commandFrames_; }  // frames addressed to us
    int readChunksSent() const { return readChunks_; }        // chunks put on the line
    int dataFramesSeen() const { return dataFrames_; }
    int resetsSeen() const { return resets_; }  // raw reset commands taken
    bool streamPaused() const { return paused_; }  // 0x13 received and not yet 0x11

    // Real-time clock at 0xFFF8..0xFFFF of bank 1: runs from a base date/time, nowMs
    // drives it. The date and time fields of dt are taken as they read.
    void setClock(const QDateTime& dt, int64_t nowMs);
    bool clockRunning() const { return clock_ == ClockState::Running; }
    // The matrix time at nowMs (what the clock bytes will show when refreshed).
    QDateTime clockTime(int64_t nowMs) const;

private:
    enum class Phase {
        Idle,
        Prefix,        // "{" and station digits
        Command,       // collecting a command frame (or a raw reset)
        TextReset,     // "!M00!00" seen, waiting for its CR
        WaitCmdAck,    // command frame acknowledged, waiting for the program's ACK
        ReadWaitAck,   // read chunk sent, waiting for the program's ACK
        WriteData,     // collecting a data frame
        WriteWaitAck,  // data frame acknowledged, waiting for the program's ACK
        Text,          // a remote-control command, up to its CR
    };
    // Armed: stopped, and 0x08 was written to the clock command byte since, so the
    // next time write starts the clock again.
    enum class ClockState { Running, Stopped, Armed };

    struct Transfer {
        bool write = false;
        uint16_t address = 0;  // frame address of the next byte
        int remaining = 0;     // bytes still to go
        bool type4Map = false;
        int frameLen = 0;      // bytes of the chunk / data frame in flight
    };

    struct Mapped {
        int bank;
        uint16_t addr;
    };

    void anchorClock(int64_t nowMs);
    void checkTimeouts(int64_t nowMs, std::vector<uint8_t>& out);
    void idleByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void commandByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void commandFrame(int64_t nowMs, std::vector<uint8_t>& out);
    void takeReset();
    void sendChunk(int64_t nowMs, std::vector<uint8_t>& out);
    void writeDataByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void textByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void startText(uint8_t b, int station);
    int cameraCount() const;
    std::vector<QByteArray> parameterDatagram(const QByteArray& data, int64_t nowMs);
    std::vector<QByteArray> messageDatagram(const QByteArray& data);
    void toIdle();
    bool isOurStation(int station) const;
    bool frameChecksumOk() const;
    bool isBinaryResetHead() const;
    bool isTextReset() const;
    Mapped map(const Transfer& t, int offset) const;
    void store(const Mapped& m, uint8_t value, int64_t nowMs);
    void dispatch(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void prefixByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out);
    void startFrame(uint8_t b, int64_t nowMs, int station);
    void writeClockBytes(const QDateTime& t);
    void updateText(int bank);
    bool pickFault(FaultEvent event, FaultKind* kind);
    void refreshClock(int64_t nowMs);
    void takeClockOver(int64_t nowMs);
    std::vector<uint8_t>& bank(int b) { return mem_[static_cast<size_t>(b - 1)]; }
    const std::vector<uint8_t>& bank(int b) const { return mem_[static_cast<size_t>(b - 1)]; }

    std::array<std::vector<uint8_t>, 4> mem_;

    Phase phase_ = Phase::Idle;
    int prefixStation_ = -1;   // station of the frame being received, -1 = no prefix
    int prefixDigits_ = 0;
    int prefixValue_ = 0;
    std::array<uint8_t, 8> frame_{};
    int frameLen_ = 0;
    int64_t frameTimes_[8] = {};
    std::vector<uint8_t> data_;
    QByteArray text_;          // remote-control command being received
    int textStation_ = -1;
    Transfer xfer_;
    int64_t lastRxMs_ = 0;
    int64_t waitSinceMs_ = 0;
    // After a frame for another station the line belongs to that station: until the
    // line has been quiet for FrameGapMs only frames clearly meant for us count.
    bool foreignTraffic_ = false;

    bool silent_ = false;
    bool paused_ = false;
    int commandFrames_ = 0;
    int readChunks_ = 0;
    int dataFrames_ = 0;
    int resets_ = 0;
    int udpReads_ = 0;
    int udpWrites_ = 0;
    bool udpPaused_ = false;
    RemoteControl remote_;
    bool managedTexts_ = false;
    int textUpdates_ = 0;
    int textUpdatesRefused_ = 0;

    std::vector<WrittenByte> writeLog_;
    std::vector<ScriptedFault> faults_;
    std::vector<bool> faultFired_;
    std::array<int, 3> eventCount_{};
    bool randomFaults_ = false;
    double faultRate_ = 0.0;
    std::mt19937 rng_;

    QDateTime clockBase_;  // kept as Qt::UTC: a plain date and time, no time-zone shifts
    int64_t clockBaseMs_ = 0;
    bool clockAnchored_ = false;
    ClockState clock_ = ClockState::Running;
    QDateTime clockFrozen_;
    bool clockSetPending_ = false;  // 0xFFF8 written with bit 7, time bytes to follow
};

}  // namespace kxsim
