#include "sim/matrix_sim_engine.h"

#include "common/bounded_file.h"
#include "link/memory_map.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kxsim {

namespace {

constexpr int BankSize = 0x10000;
constexpr int ChunkSize = 16;
constexpr uint16_t ClockCommandAddr = kx::mem::ClockParams;  // 0x00 stops, 0x08 re-arms
constexpr uint8_t ClockSetBit = 0x80;
constexpr uint8_t FirmwareText[] = "V8.20 SIM";

uint8_t toBcd(int v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// Decodes a BCD byte; -1 when a nibble is not a decimal digit.
int fromBcd(uint8_t b)
{
    const int hi = b >> 4, lo = b & 0x0F;
    if (hi > 9 || lo > 9)
        return -1;
    return hi * 10 + lo;
}

bool isFrameStart(uint8_t b) { return b == '?' || b == '!'; }

// First letters of the remote-control commands.
bool isCommandLetter(uint8_t b) { return b == 'I' || b == 'A' || b == '#'; }

constexpr int MaxCommandLength = 16;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four upper-case hex digits; -1 otherwise.
int hexWord(const QByteArray& s)
{
    if (s.size() != 4)
        return -1;
    int v = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace

MatrixSimEngine::MatrixSimEngine()
{
    for (auto& b : mem_)
        b.assign(BankSize, 0);

    auto& m = bank(1);
    m[kx::mem::IdentBytes] = 0x89;
    m[kx::mem::IdentBytes + 1] = 0x99;
    m[kx::mem::CameraCountAddr] = 32;
    m[kx::mem::MonitorCountAddr] = 8;
    for (int i = 0; i < 10; ++i)
        m[kx::mem::TerminalOutputs + i] = static_cast<uint8_t>(i + 1);
    m[kx::mem::StationAddr] = 0x01;
    m[kx::mem::MatrixTypeAddr] = 0;
    std::copy(std::begin(FirmwareText), std::end(FirmwareText) - 1, m.begin() + kx::mem::FirmwareIdent);
    bank(3)[kx::mem::CameraCountAddr] = 0;

    // The one wall-clock read: the clock starts at the host's local time. It is
    // anchored to the caller's time scale by the first onByte()/onIdle().
    const QDateTime local = QDateTime::currentDateTime();
    clockBase_ = QDateTime(local.date(), local.time(), Qt::UTC);
    writeClockBytes(clockBase_);
}

uint8_t MatrixSimEngine::peek(int b, uint16_t addr) const
{
    if (b < 1 || b > 4)
        return 0;
    return bank(b)[addr];
}

void MatrixSimEngine::poke(int b, uint16_t addr, uint8_t value)
{
    if (b < 1 || b > 4)
        return;
    bank(b)[addr] = value;
}

bool MatrixSimEngine::loadParameterFile(const QString& path, QString* error)
{
    auto fail = [error](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    auto readImage = [](const QString& p, QByteArray* out, QString* msg) {
        // Only a regular file of the image size: a FIFO or device is refused before it is read.
        kx::FileStatus st;
        if (kx::readBoundedFile(p, kx::mem::ImageSize, out, msg, &st, kx::mem::ImageSize))
            return true;
        if (st.check == kx::FileCheck::Missing)
            *msg = QStringLiteral("parameter file %1 does not exist").arg(p);
        else if (st.check == kx::FileCheck::Directory)
            *msg = QStringLiteral("%1 is not a file").arg(p);
        else if (st.check == kx::FileCheck::WrongSize && st.size >= 0)
            *msg = QStringLiteral("%1 has %2 bytes, a parameter file has %3").arg(p).arg(st.size).arg(kx::mem::ImageSize);
        return false;
    };

    if (path.isEmpty())
        return fail(QStringLiteral("no parameter file given"));

    // Everything is read and checked first; memory changes only when all is well.
    std::array<QByteArray, 4> images;
    std::array<bool, 4> present{};
    QString msg;
    if (!readImage(path, &images[0], &msg))
        return fail(msg);
    present[0] = true;
    for (int b = 2; b <= 4; ++b) {
        QString companion = path;
        companion[companion.size() - 1] = QChar(u'0' + b);
        if (companion == path || !QFileInfo::exists(companion))
            continue;
        if (!readImage(companion, &images[static_cast<size_t>(b - 1)], &msg))
            return fail(msg);
        present[static_cast<size_t>(b - 1)] = true;
    }

    for (int b = 1; b <= 4; ++b) {
        if (!present[static_cast<size_t>(b - 1)])
            continue;
        const QByteArray& img = images[static_cast<size_t>(b - 1)];
        std::copy(img.begin(), img.end(), bank(b).begin() + kx::mem::ImageBase);
    }
    return true;
}

// ---------------------------------------------------------------- line input

void MatrixSimEngine::onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out)
{
    anchorClock(nowMs);
    if (silent_)
        return;
    checkTimeouts(nowMs, out);
    dispatch(byte, nowMs, out);
}

void MatrixSimEngine::onIdle(int64_t nowMs, std::vector<uint8_t>& out)
{
    anchorClock(nowMs);
    if (!silent_)
        checkTimeouts(nowMs, out);
    refreshClock(nowMs);
}

int64_t MatrixSimEngine::nextDeadlineMs() const
{
    if (silent_)
        return -1;
    switch (phase_) {
    case Phase::Prefix:
    case Phase::Command:
    case Phase::TextReset:
    case Phase::WriteData:
    case Phase::Text:
        return lastRxMs_ + FrameGapMs + 1;
    case Phase::WaitCmdAck:
    case Phase::ReadWaitAck:
    case Phase::WriteWaitAck:
        return waitSinceMs_ + AckTimeoutMs + 1;
    case Phase::Idle:
        break;
    }
    return foreignTraffic_ ? lastRxMs_ + FrameGapMs + 1 : -1;
}

void MatrixSimEngine::checkTimeouts(int64_t nowMs, std::vector<uint8_t>& out)
{
    for (;;) {
        switch (phase_) {
        case Phase::Prefix:
        case Phase::Command:
        case Phase::TextReset:
        case Phase::WriteData:
        case Phase::Text:
            if (nowMs - lastRxMs_ <= FrameGapMs)
                break;
            if (phase_ == Phase::Command && isBinaryResetHead()) {
                // "!M" 00 00 "!" and then silence: the raw reset, not a frame.
                const bool held = frameLen_ == 6;
                const uint8_t b5 = frame_[5];
                const int64_t t5 = frameTimes_[5];
                takeReset();
                toIdle();
                if (held) {
                    dispatch(b5, t5, out);
                    continue;  // the replayed byte may itself be stale
                }
                break;
            }
            toIdle();
            break;
        case Phase::WaitCmdAck:
        case Phase::ReadWaitAck:
        case Phase::WriteWaitAck:
            if (nowMs - waitSinceMs_ > AckTimeoutMs)
                toIdle();
            break;
        case Phase::Idle:
            break;
        }
        break;
    }
    if (foreignTraffic_ && phase_ == Phase::Idle && nowMs - lastRxMs_ > FrameGapMs)
        foreignTraffic_ = false;
}

void MatrixSimEngine::dispatch(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    if (silent_)
        return;  // a fault may have silenced the matrix while earlier bytes were replayed
    lastRxMs_ = nowMs;
    switch (phase_) {
    case Phase::Idle:
        idleByte(b, nowMs, out);
        return;
    case Phase::Prefix:
        prefixByte(b, nowMs, out);
        return;
    case Phase::Command:
        commandByte(b, nowMs, out);
        return;
    case Phase::TextReset:
        if (b == '\r') {
            takeReset();
            toIdle();
            return;
        }
        // Not the reset text after all: judge the seven bytes as the frame they look
        // like (their checksum never fits) and read on.
        commandFrame(nowMs, out);
        dispatch(b, nowMs, out);
        return;
    case Phase::WaitCmdAck:
        if (b != Ack) {
            toIdle();
            idleByte(b, nowMs, out);
            return;
        }
        if (xfer_.write) {
            phase_ = Phase::WriteData;
            data_.clear();
        } else {
            sendChunk(nowMs, out);
        }
        return;
    case Phase::ReadWaitAck:
        if (b != Ack) {
            toIdle();
            idleByte(b, nowMs, out);
            return;
        }
        out.push_back(Ack);  // the one byte that follows each acknowledged chunk
        xfer_.address = static_cast<uint16_t>(xfer_.address + xfer_.frameLen);
        xfer_.remaining -= xfer_.frameLen;
        if (xfer_.remaining > 0)
            sendChunk(nowMs, out);
        else
            toIdle();
        return;
    case Phase::WriteData:
        writeDataByte(b, nowMs, out);
        return;
    case Phase::Text:
        textByte(b, nowMs, out);
        return;
    case Phase::WriteWaitAck:
        if (b != Ack) {
            toIdle();
            idleByte(b, nowMs, out);
            return;
        }
        xfer_.address = static_cast<uint16_t>(xfer_.address + xfer_.frameLen);
        xfer_.remaining -= xfer_.frameLen;
        if (xfer_.remaining > 0) {
            phase_ = Phase::WriteData;
            data_.clear();
        } else {
            toIdle();
        }
        return;
    }
}

void MatrixSimEngine::idleByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    if (isFrameStart(b)) {
        startFrame(b, nowMs, -1);
    } else if (b == '{') {
        phase_ = Phase::Prefix;
        prefixDigits_ = 0;
        prefixValue_ = 0;
    } else if (foreignTraffic_) {
        // Bytes of another station's transfer.
    } else if (b == Xoff) {
        paused_ = true;
    } else if (b == Xon) {
        paused_ = false;
    } else if (isCommandLetter(b)) {
        startText(b, -1);
    } else {
        // A monitor's ACK or NAK is counted; anything else (CR, noise) is ignored.
        remote_.controlByte(b);
    }
}

void MatrixSimEngine::prefixByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    if (b >= '0' && b <= '9' && prefixDigits_ < 3) {
        prefixValue_ = prefixValue_ * 10 + (b - '0');
        ++prefixDigits_;
    } else if (isFrameStart(b)) {
        startFrame(b, nowMs, prefixDigits_ > 0 ? prefixValue_ : -1);
    } else if (isCommandLetter(b) && prefixDigits_ > 0) {
        startText(b, prefixValue_);
    } else {
        // Not a station prefix: forget it and read the byte afresh.
        toIdle();
        idleByte(b, nowMs, out);
    }
}

void MatrixSimEngine::startFrame(uint8_t b, int64_t nowMs, int station)
{
    phase_ = Phase::Command;
    prefixStation_ = station;
    frame_[0] = b;
    frameTimes_[0] = nowMs;
    frameLen_ = 1;
}

// A raw reset ("!M" 00 00 "!") and a command frame at address 0x0000 share their
// first four bytes, and the reset's fifth byte could be a frame's count high byte.
// Seven bytes "!M" 00 00 "!" x y are a frame only when y is their checksum; otherwise
// the first five were the reset and x, y are read again as new input. Five or six
// such bytes followed by FrameGapMs of silence are the reset as well (the program
// sends nothing for seconds after a reset). The type-4 reset text "!M00!00" CR never
// has a valid checksum either; those seven bytes wait for their CR.
void MatrixSimEngine::commandByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    frame_[static_cast<size_t>(frameLen_)] = b;
    frameTimes_[frameLen_] = nowMs;
    ++frameLen_;
    if (frameLen_ == 2 && b != 'M') {
        toIdle();
        idleByte(b, nowMs, out);
        return;
    }
    if (frameLen_ < 7)
        return;

    if (isTextReset()) {
        phase_ = Phase::TextReset;
        return;
    }
    if (isBinaryResetHead() && !frameChecksumOk()) {
        const uint8_t b5 = frame_[5], b6 = frame_[6];
        const int64_t t5 = frameTimes_[5], t6 = frameTimes_[6];
        takeReset();
        toIdle();
        dispatch(b5, t5, out);
        dispatch(b6, t6, out);
        return;
    }
    commandFrame(nowMs, out);
}

void MatrixSimEngine::commandFrame(int64_t nowMs, std::vector<uint8_t>& out)
{
    const int station = prefixStation_;
    if (station >= 0 && !isOurStation(station)) {
        // Another matrix on the line answers this one.
        foreignTraffic_ = true;
        toIdle();
        return;
    }
    const bool checksumOk = frameChecksumOk();
    if (foreignTraffic_ && station < 0 && !checksumOk) {
        toIdle();  // stray data of another station's transfer, not a frame for us
        return;
    }
    foreignTraffic_ = false;
    ++commandFrames_;

    FaultKind fault{};
    const bool faulty = pickFault(FaultEvent::CommandFrame, &fault);
    if (faulty && fault == FaultKind::Silent) {
        silent_ = true;
        toIdle();
        return;
    }
    const bool accept = checksumOk && !(faulty && (fault == FaultKind::Corrupt || fault == FaultKind::Nak));
    if (!(faulty && fault == FaultKind::Drop))
        out.push_back(accept ? Ack : Nak);
    if (!accept) {
        toIdle();
        return;
    }

    xfer_ = Transfer{};
    xfer_.write = frame_[0] == '!';
    xfer_.address = static_cast<uint16_t>(frame_[2] << 8 | frame_[3]);
    xfer_.remaining = (frame_[4] << 8 | frame_[5]) + 1;
    xfer_.type4Map = bank(1)[kx::mem::MatrixTypeAddr] == 4;
    phase_ = Phase::WaitCmdAck;
    frameLen_ = 0;
    waitSinceMs_ = nowMs;
}

void MatrixSimEngine::takeReset()
{
    if (prefixStation_ >= 0 && !isOurStation(prefixStation_))
        return;  // another matrix's reset
    if (prefixStation_ < 0 && foreignTraffic_)
        return;
    ++resets_;
}

void MatrixSimEngine::sendChunk(int64_t nowMs, std::vector<uint8_t>& out)
{
    const int n = std::min(ChunkSize, xfer_.remaining);
    xfer_.frameLen = n;

    FaultKind fault{};
    const bool faulty = pickFault(FaultEvent::ReadChunk, &fault);
    if (faulty && fault == FaultKind::Silent) {
        silent_ = true;
        toIdle();
        return;
    }
    if (faulty && fault == FaultKind::Nak) {
        out.push_back(Nak);
        toIdle();
        return;
    }

    for (int i = 0; i < n; ++i) {
        const Mapped m = map(xfer_, i);
        if (m.bank == 1 && m.addr >= kx::mem::Clock) {
            refreshClock(nowMs);
            break;
        }
    }
    uint8_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const Mapped m = map(xfer_, i);
        const uint8_t v = bank(m.bank)[m.addr];
        sum = static_cast<uint8_t>(sum + v);
        if (!(faulty && fault == FaultKind::Drop && i == n - 1))
            out.push_back(v);
    }
    out.push_back(faulty && fault == FaultKind::Corrupt ? static_cast<uint8_t>(sum + 1) : sum);
    ++readChunks_;
    phase_ = Phase::ReadWaitAck;
    waitSinceMs_ = nowMs;
}

void MatrixSimEngine::writeDataByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    const int n = std::min(ChunkSize, xfer_.remaining);
    data_.push_back(b);
    if (static_cast<int>(data_.size()) < n + 1)
        return;

    ++dataFrames_;
    FaultKind fault{};
    const bool faulty = pickFault(FaultEvent::DataFrame, &fault);
    if (faulty && fault == FaultKind::Silent) {
        silent_ = true;
        toIdle();
        return;
    }
    uint8_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum = static_cast<uint8_t>(sum + data_[static_cast<size_t>(i)]);
    const bool accept = sum == data_[static_cast<size_t>(n)]
        && !(faulty && (fault == FaultKind::Corrupt || fault == FaultKind::Nak));
    if (!(faulty && fault == FaultKind::Drop))
        out.push_back(accept ? Ack : Nak);
    if (!accept) {
        // The program starts again with a new command frame for the rest.
        toIdle();
        return;
    }

    bool coversClockEnd = false;
    for (int i = 0; i < n; ++i) {
        const Mapped m = map(xfer_, i);
        store(m, data_[static_cast<size_t>(i)], nowMs);
        coversClockEnd = coversClockEnd || (m.bank == 1 && m.addr == 0xFFFF);
    }
    xfer_.frameLen = n;
    if (clockSetPending_ && (coversClockEnd || n == xfer_.remaining))
        takeClockOver(nowMs);
    data_.clear();
    phase_ = Phase::WriteWaitAck;
    waitSinceMs_ = nowMs;
}

void MatrixSimEngine::startText(uint8_t b, int station)
{
    phase_ = Phase::Text;
    text_ = QByteArray(1, static_cast<char>(b));
    textStation_ = station;
}

// A command ends with CR. A frame start or a station prefix ends it unfinished, and so does
// a byte that cannot belong to a command; such a byte is read afresh.
void MatrixSimEngine::textByte(uint8_t b, int64_t nowMs, std::vector<uint8_t>& out)
{
    if (b == '\r') {
        const QByteArray line = text_;
        const int station = textStation_;
        toIdle();
        if (station >= 0 && !isOurStation(station))
            return;  // another matrix's command
        for (const QByteArray& message : remote_.command(line, cameraCount(), bank(1)[kx::mem::MonitorCountAddr]))
            out.insert(out.end(), message.begin(), message.end());
        return;
    }
    if (isFrameStart(b) || b == '{' || b < 0x20 || b > 0x7E || text_.size() >= MaxCommandLength) {
        toIdle();
        idleByte(b, nowMs, out);
        return;
    }
    text_ += static_cast<char>(b);
}

int MatrixSimEngine::cameraCount() const
{
    int n = bank(1)[kx::mem::CameraCountAddr];
    if (bank(1)[kx::mem::MatrixTypeAddr] == 5)
        n += 256 * bank(3)[kx::mem::CameraCountAddr];
    return n;
}

bool MatrixSimEngine::sendMessage(const QByteArray& message, std::vector<uint8_t>& out)
{
    if (silent_ || paused_ || phase_ != Phase::Idle || foreignTraffic_)
        return false;
    out.insert(out.end(), message.begin(), message.end());
    return true;
}

// ---------------------------------------------------------------- UDP

std::vector<QByteArray> MatrixSimEngine::onDatagram(int port, const QByteArray& data, int64_t nowMs)
{
    anchorClock(nowMs);
    if (silent_ || data.isEmpty())
        return {};
    if (port == UdpParameterPort)
        return parameterDatagram(data, nowMs);
    if (port == UdpMessagePort)
        return messageDatagram(data);
    return {};
}

std::vector<QByteArray> MatrixSimEngine::parameterDatagram(const QByteArray& data, int64_t nowMs)
{
    const QByteArray nak(1, static_cast<char>(Nak));
    QByteArray d = data;
    if (d.endsWith('\r'))
        d.chop(1);
    if (d == "!M00!00") {
        ++resets_;
        return {};
    }
    if (d.size() < 6 || d[1] != 'M')
        return {nak};
    const int address = hexWord(d.mid(2, 4));
    if (address < 0)
        return {nak};
    Transfer t;
    t.address = static_cast<uint16_t>(address);
    t.type4Map = bank(1)[kx::mem::MatrixTypeAddr] == 4;
    if (d[0] == '?') {
        const int count = d.size() == 10 ? hexWord(d.mid(6, 4)) : -1;
        if (count < 0 || count + 1 > UdpMaxDataBytes || address + count > 0xFFFF)
            return {nak};
        if (address + count >= kx::mem::Clock)
            refreshClock(nowMs);
        QByteArray answer = "!M" + d.mid(2, 4);
        for (int i = 0; i <= count; ++i) {
            const Mapped m = map(t, i);
            answer += static_cast<char>(bank(m.bank)[m.addr]);
        }
        ++udpReads_;
        return {answer};
    }
    if (d[0] == '!') {
        // The write must end with its CR.
        if (!data.endsWith('\r'))
            return {nak};
        const QByteArray hex = d.mid(6);
        const int n = static_cast<int>(hex.size() / 2);
        if (n == 0 || hex.size() % 2 != 0 || address + n - 1 > 0xFFFF)
            return {nak};
        QByteArray bytes;
        for (int i = 0; i < n; ++i) {
            const int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0)
                return {nak};
            bytes += static_cast<char>(hi * 16 + lo);
        }
        for (int i = 0; i < n; ++i)
            store(map(t, i), static_cast<uint8_t>(bytes[i]), nowMs);
        if (clockSetPending_)
            takeClockOver(nowMs);  // one datagram is the whole transfer
        ++udpWrites_;
        return {QByteArray(1, static_cast<char>(Ack))};
    }
    return {nak};
}

std::vector<QByteArray> MatrixSimEngine::messageDatagram(const QByteArray& data)
{
    if (data.size() == 1) {
        const auto b = static_cast<uint8_t>(data[0]);
        if (b == Xoff)
            udpPaused_ = true;
        else if (b == Xon)
            udpPaused_ = false;
        else
            remote_.controlByte(b);
        return {};
    }
    QByteArray line = data;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith('{')) {
        int i = 1;
        int station = 0;
        while (i < line.size() && i <= 3 && line[i] >= '0' && line[i] <= '9')
            station = station * 10 + (line[i++] - '0');
        if (i == 1 || !isOurStation(station))
            return {};  // not for this matrix
        line = line.mid(i);
    }
    return remote_.command(line, cameraCount(), bank(1)[kx::mem::MonitorCountAddr]);
}

void MatrixSimEngine::toIdle()
{
    phase_ = Phase::Idle;
    text_.clear();
    textStation_ = -1;
    frameLen_ = 0;
    prefixStation_ = -1;
    prefixDigits_ = 0;
    prefixValue_ = 0;
    data_.clear();
}

bool MatrixSimEngine::isOurStation(int station) const
{
    const uint8_t bcd = bank(1)[kx::mem::StationAddr];
    return station == (bcd >> 4) * 10 + (bcd & 0x0F);
}

bool MatrixSimEngine::frameChecksumOk() const
{
    uint8_t sum = 0;
    for (int i = 0; i < 6; ++i)
        sum = static_cast<uint8_t>(sum + frame_[static_cast<size_t>(i)]);
    return sum == frame_[6];
}

bool MatrixSimEngine::isBinaryResetHead() const
{
    return frameLen_ >= 5 && frame_[0] == '!' && frame_[1] == 'M' && frame_[2] == 0 && frame_[3] == 0
        && frame_[4] == '!';
}

bool MatrixSimEngine::isTextReset() const
{
    static constexpr uint8_t text[] = {'!', 'M', '0', '0', '!', '0', '0'};
    return frameLen_ == 7 && std::equal(std::begin(text), std::end(text), frame_.begin());
}

// On a type-4 controller the program reaches bank 3 above 0x8000 by sending the
// address minus 0x8000 (its bank-3 companion goes to 0x1800..0x7EC0), so frame
// addresses 0x1800..0x7FFF land in bank 3 at address + 0x8000. The identification
// bytes and the firmware text live in that range too and stay in bank 1. Every other
// address, and every address on the other types, is bank 1: nothing else on the wire
// names a bank.
MatrixSimEngine::Mapped MatrixSimEngine::map(const Transfer& t, int offset) const
{
    const auto a = static_cast<uint16_t>(t.address + offset);
    if (!t.type4Map || a < 0x1800 || a > 0x7FFF)
        return {1, a};
    if (a >= kx::mem::IdentBytes && a <= kx::mem::IdentBytes + 1)
        return {1, a};
    if (a >= kx::mem::FirmwareIdent && a <= kx::mem::FirmwareIdent + 0x5F)
        return {1, a};
    return {3, static_cast<uint16_t>(a + 0x8000)};
}

void MatrixSimEngine::setManagedTexts(bool on)
{
    managedTexts_ = on;
    bank(1)[kx::mem::IdentBytes] = on ? 0x8A : 0x89;
    bank(1)[kx::mem::IdentBytes + 1] = on ? 0x9B : 0x99;
}

// The text memory of a bank: pointers at 0x9A00 (two bytes per camera 1..255, high byte
// first) to records packed from 0xDF8D, each ending with 0xFF; no text byte at or above 0xFF00.
void MatrixSimEngine::updateText(int b)
{
    constexpr int Pointers = 0x9A00;
    constexpr int AreaStart = 0xDF8D;
    constexpr int AreaEnd = 0xFF00;
    constexpr int MaxRecord = 105;
    auto& m = bank(b);
    const int camera = m[kx::mem::TextUpdateCommand];
    const uint8_t code = m[kx::mem::TextUpdateCommand + 1];
    const int delta = (code & 0x80) ? -(code & 0x7F) : code;
    auto pointer = [&m](int n) { return m[Pointers + 2 * (n - 1)] << 8 | m[Pointers + 2 * (n - 1) + 1]; };
    auto refuse = [this] { ++textUpdatesRefused_; };
    if (camera < 1 || camera > 255)
        return refuse();
    int staged = 0;
    while (staged < MaxRecord && m[kx::mem::TextStaging + staged] != 0xFF)
        ++staged;
    if (staged == MaxRecord)
        return refuse();
    const int newLength = staged + 1;
    const int oldLength = newLength - delta;
    const int start = pointer(camera);
    int end255 = pointer(255);
    if (start < AreaStart || end255 < start || oldLength < 1)
        return refuse();
    while (end255 < AreaEnd && m[end255] != 0xFF)
        ++end255;
    if (end255 >= AreaEnd)
        return refuse();
    ++end255;  // behind camera 255's 0xFF
    const int tail = start + oldLength;
    if (tail > end255 || end255 + delta > AreaEnd)
        return refuse();
    for (int n = camera + 1; n <= 255; ++n)
        if (pointer(n) < tail)
            return refuse();
    std::vector<uint8_t> behind(m.begin() + tail, m.begin() + end255);
    std::copy(behind.begin(), behind.end(), m.begin() + tail + delta);
    std::copy(m.begin() + kx::mem::TextStaging, m.begin() + kx::mem::TextStaging + newLength, m.begin() + start);
    for (int n = camera + 1; n <= 255; ++n) {
        const int p = pointer(n) + delta;
        m[Pointers + 2 * (n - 1)] = static_cast<uint8_t>(p >> 8);
        m[Pointers + 2 * (n - 1) + 1] = static_cast<uint8_t>(p & 0xFF);
    }
    ++textUpdates_;
}

void MatrixSimEngine::store(const Mapped& m, uint8_t value, int64_t nowMs)
{
    bank(m.bank)[m.addr] = value;
    writeLog_.push_back({m.bank, m.addr, value});
    // The command's second byte completes it.
    if (managedTexts_ && m.addr == kx::mem::TextUpdateCommand + 1 && (m.bank == 1 || m.bank == 2))
        updateText(m.bank);
    if (m.bank != 1)
        return;
    if (m.addr == ClockCommandAddr) {
        if (value == 0x00) {
            if (clock_ == ClockState::Running)
                clockFrozen_ = clockTime(nowMs);
            clock_ = ClockState::Stopped;
        } else if (value == 0x08 && clock_ == ClockState::Stopped) {
            clock_ = ClockState::Armed;
        }
    } else if (m.addr == kx::mem::Clock && (value & ClockSetBit)) {
        clockSetPending_ = true;
    }
}

bool MatrixSimEngine::pickFault(FaultEvent event, FaultKind* kind)
{
    const int n = ++eventCount_[static_cast<size_t>(event)];
    bool hit = false;
    for (size_t i = 0; i < faults_.size(); ++i) {
        if (!faultFired_[i] && faults_[i].event == event && faults_[i].occurrence == n) {
            faultFired_[i] = true;
            *kind = faults_[i].kind;
            hit = true;
            break;
        }
    }
    if (randomFaults_) {
        // Two draws per frame whatever happens, so the sequence depends only on the
        // seed and the number of frames.
        const uint32_t roll = rng_();
        const uint32_t pick = rng_();
        if (!hit && roll / 4294967296.0 < faultRate_) {
            static constexpr FaultKind kinds[] = {FaultKind::Drop, FaultKind::Corrupt, FaultKind::Nak};
            *kind = kinds[pick % 3];
            hit = true;
        }
    }
    return hit;
}

void MatrixSimEngine::addFault(const ScriptedFault& f)
{
    faults_.push_back(f);
    faultFired_.push_back(false);
}

void MatrixSimEngine::setRandomFaults(uint32_t seed, double ratePerFrame)
{
    rng_.seed(seed);
    faultRate_ = std::clamp(ratePerFrame, 0.0, 1.0);
    randomFaults_ = faultRate_ > 0.0;
}

void MatrixSimEngine::setSilent(bool silent)
{
    silent_ = silent;
    foreignTraffic_ = false;
    toIdle();
}

// ---------------------------------------------------------------- clock

void MatrixSimEngine::anchorClock(int64_t nowMs)
{
    if (!clockAnchored_) {
        clockBaseMs_ = nowMs;
        clockAnchored_ = true;
    }
}

QDateTime MatrixSimEngine::clockTime(int64_t nowMs) const
{
    if (clock_ != ClockState::Running)
        return clockFrozen_;
    if (!clockAnchored_)
        return clockBase_;
    return clockBase_.addMSecs(nowMs - clockBaseMs_);
}

void MatrixSimEngine::setClock(const QDateTime& dt, int64_t nowMs)
{
    clockBase_ = QDateTime(dt.date(), dt.time(), Qt::UTC);
    clockBaseMs_ = nowMs;
    clockAnchored_ = true;
    clock_ = ClockState::Running;
    clockSetPending_ = false;
    writeClockBytes(clockBase_);
}

void MatrixSimEngine::refreshClock(int64_t nowMs)
{
    if (clockSetPending_)
        return;  // a time write is under way: keep its bytes
    writeClockBytes(clockTime(nowMs));
}

void MatrixSimEngine::writeClockBytes(const QDateTime& t)
{
    auto& m = bank(1);
    const QDate d = t.date();
    const QTime tm = t.time();
    m[0xFFF9] = toBcd(tm.second());
    m[0xFFFA] = toBcd(tm.minute());
    m[0xFFFB] = toBcd(tm.hour());
    m[0xFFFC] = toBcd(d.dayOfWeek());  // 1 = Monday .. 7 = Sunday
    m[0xFFFD] = toBcd(d.day());
    m[0xFFFE] = toBcd(d.month());
    m[0xFFFF] = toBcd(d.year() % 100);
}

// The program has written control byte (bit 7 set) and time: s m h weekday day month
// year in BCD. The weekday follows from the date. A time that is not a valid date and
// time is not taken over; the clock runs on and its bytes are rewritten.
void MatrixSimEngine::takeClockOver(int64_t nowMs)
{
    clockSetPending_ = false;
    auto& m = bank(1);
    m[kx::mem::Clock] = static_cast<uint8_t>(m[kx::mem::Clock] & ~ClockSetBit);  // a command, not a setting

    const int s = fromBcd(m[0xFFF9]), mi = fromBcd(m[0xFFFA]), h = fromBcd(m[0xFFFB]);
    const int day = fromBcd(m[0xFFFD]), mon = fromBcd(m[0xFFFE]), yy = fromBcd(m[0xFFFF]);
    const QDate date(yy < 81 ? 2000 + yy : 1900 + yy, mon, day);
    const QTime time(h, mi, s);
    if (s >= 0 && mi >= 0 && h >= 0 && day >= 0 && mon >= 0 && yy >= 0 && date.isValid() && time.isValid()) {
        const QDateTime t(date, time, Qt::UTC);
        if (clock_ == ClockState::Stopped) {
            clockFrozen_ = t;
        } else {
            clockBase_ = t;
            clockBaseMs_ = nowMs;
            clock_ = ClockState::Running;
        }
    }
    refreshClock(nowMs);
}

}  // namespace kxsim
