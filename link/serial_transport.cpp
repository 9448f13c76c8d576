#include "link/serial_transport.h"

#include "link/link_log.h"
#include "link/matrix_link.h"

#include <algorithm>

namespace kx {

bool SerialTransport::waitForByte(SerialDevice* dev, int maxPolls, bool answerWait) {
    // Poll the input queue up to maxPolls times, waiting up to PollInterval between polls;
    // a wait ends the moment a byte arrives. Returns whether a byte is waiting.
    // A poll waits in slices: between them, with no byte waiting, the window may run (see
    // receiveByte's declaration); the poll keeps its own deadline, so the time-outs stay exact.
    LinkClock& clock = link_.clock();
    const int64_t start = clock.nowMs();
    int polls = 0;
    bool have = false;
    while (polls < maxPolls) {
        ++polls;
        if (dev->bytesWaiting() > 0) {
            have = true;
            break;
        }
        const int64_t pollEnd = clock.nowMs() + link_.PollInterval;
        for (;;) {
            if (answerWait || clock.nowMs() - start >= StalledAnswerMs)
                link_.keepAliveIfDue();
            const int64_t left = pollEnd - clock.nowMs();
            if (left <= 0 || dev->waitForInput(static_cast<int>(std::min<int64_t>(left, KeepAliveIntervalMs))))
                break;
        }
    }
    if (!have)
        have = dev->bytesWaiting() > 0;
    // A slow link that needed more than five polls switches to long polls for good.
    if (polls > 5 && link_.SlowLink && maxPolls == 51) {
        link_.PollInterval = 400;
        have = waitForByte(dev, 6, answerWait);
    }
    return have;
}

uint8_t SerialTransport::receiveByte(int n, bool answerWait) {
    link_.ReceiveTimedOut = false;
    link_.ReceiveFailed = false;
    SerialDevice* dev = link_.keepAliveDepth_ > 0 ? nullptr : link_.device(n);
    if (!dev) {
        link_.ReceiveFailed = true;
        return 0;
    }
    if (!waitForByte(dev, 51, answerWait)) {
        link_.ReceiveTimedOut = true;
        link_.ReceiveFailed = true;
        return 0;
    }
    uint8_t b = 0;
    if (!dev->readByte(&b)) {
        link_.ReceiveFailed = true;
        return 0;
    }
    return b;
}

void SerialTransport::failureMarks() {
    link_.LinkOk = false;
    link_.LinkCheckDue = true;
    link_.SendHeader = true;
}

void SerialTransport::sendRaw(MatrixLink& link, const QByteArray& text) {
    for (char c : text)
        link.SendByte(static_cast<uint8_t>(c), link.CurrentPort);
}

void SerialTransport::sendFrame(const QByteArray& text, int n) {
    MatrixLink& l = link_;
    if (!l.FramedMode) {
        for (char c : text)
            l.SendByte(static_cast<uint8_t>(c), n);
        return;
    }
    if (n == 0)
        return;
    l.LinkOk = true;
    QByteArray frame;
    unsigned sum = 0;
    const bool command = l.SendHeader;
    if (command) {
        // A command frame: the answer must not be confused with what is left on the line.
        if (SerialDevice* dev = l.device(n))
            dev->discardInput();
        if (l.ServerMode && l.StationNumber > 0)
            l.SendRaw("{" + QByteArray::number(l.StationNumber));
        frame += text.left(2);
        for (int pos = 2; pos + 2 <= 10 && pos + 2 <= text.size(); pos += 2)
            frame += static_cast<char>(HexToByte(QByteArrayView(text).sliced(pos, 2)));
    } else {
        frame = hexToBytes(text);
    }
    for (char c : frame) {
        l.SendByte(static_cast<uint8_t>(c), n);
        sum += static_cast<uint8_t>(c);
    }
    l.SendByte(static_cast<uint8_t>(sum & 0xFF), n);
    if (l.Type4Flag)
        l.Delay(20);
    const uint8_t answer = receiveByte(n, true);
    if (l.ReceiveFailed) {
        qCDebug(lcLink) << (command ? "command frame" : "data frame") << "unanswered (time-out)";
        l.Delay(400);
        l.LinkOk = false;
        l.LinkCheckDue = true;
    } else if (answer == ACK) {
        l.SendByte(ACK, n);
    } else {
        qCDebug(lcLink) << (command ? "command frame" : "data frame") << "refused: answer" << Qt::hex << answer
                        << (answer == NAK ? "(NAK)" : "");
        l.LinkOk = false;
        l.LinkCheckDue = true;
        l.Delay(400);
    }
}

void SerialTransport::read(MatrixLink& link, int, int wireAddress, const QByteArray& count) {
    if (!link.device(link.CurrentPort)) {
        // No open port: nothing can arrive, fail at once instead of waiting out every poll.
        qCDebug(lcLink) << "read refused: COM" << link.CurrentPort << "is not open";
        link.LinkOk = false;
        link.LinkCheckDue = true;
        return;
    }
    readBlock(wireAddress, HexToWord(count));
}

void SerialTransport::readBlock(int address, int c) {
    MatrixLink& l = link_;
    const int port = l.CurrentPort;
    // Chunks of 16 bytes: c div 16 further chunks, the last one (c mod 16) + 1 bytes; a count
    // that is a non-zero multiple of 16 counts one chunk fewer with a full last chunk.
    int further = c / 16;
    int lastLen = c % 16 + 1;
    if (c >= 16 && c % 16 == 0) {
        --further;
        lastLen = 16;
    }
    l.SendHeader = true;
    int retries = 0;
    int index = 0;
    for (int chunk = 0; chunk <= further; ++chunk) {
        const int len = chunk == further ? lastLen : 16;
        bool done = false;
        while (!done && retries <= 5) {
            if (l.SendHeader)
                sendFrame("?M" + WordToHex(address) + WordToHex(c), port);
            if (l.LinkOk) {
                l.SendHeader = false;
                const int start = index;
                unsigned sum = 0;
                bool complete = true;
                for (int i = 0; i < len; ++i) {
                    // Before the first byte of a chunk the matrix has not begun answering.
                    const uint8_t b = receiveByte(port, i == 0);
                    if (l.ReceiveFailed) {
                        qCDebug(lcLink) << "read at" << Qt::hex << address << Qt::dec << ": byte" << i << "of" << len
                                        << "timed out";
                        failureMarks();
                        complete = false;
                        break;
                    }
                    l.ReceiveBuffer[index++] = b;
                    sum += b;
                }
                if (complete) {
                    const uint8_t checksum = receiveByte(port, false);
                    // The matrix sends nothing between a chunk's checksum and our ACK. A byte
                    // already waiting there means an extra byte (line noise) slipped into the
                    // chunk and shifted it: the byte taken as the checksum is a data byte, and
                    // the sum can agree with it by chance. Such a chunk is refused like a bad sum.
                    SerialDevice* dev = l.device(port);
                    const bool disturbed = !l.ReceiveFailed && dev && dev->bytesWaiting() > 0;
                    if (l.ReceiveFailed) {
                        qCDebug(lcLink) << "read at" << Qt::hex << address << ": checksum timed out";
                        failureMarks();
                    } else if (checksum != (sum & 0xFF) || disturbed) {
                        qCDebug(lcLink) << "read at" << Qt::hex << address << ": bad checksum" << checksum << "for sum"
                                        << (sum & 0xFF) << (disturbed ? "(extra byte on the line)" : "") << ", NAK";
                        l.SendByte(NAK, port);
                        failureMarks();
                    } else {
                        l.SendHeader = false;
                        retries = 0;
                        address += 16;
                        c -= 16;
                        l.SendByte(ACK, port);
                        receiveByte(port, true);  // the byte after our ACK is not used
                        done = true;
                    }
                }
                if (!l.LinkOk) {
                    l.LinkCheckDue = true;
                    index = start;
                    ++retries;
                    qCDebug(lcLink) << "read at" << Qt::hex << address << Qt::dec << ": retry" << retries;
                    l.Delay(l.Type4Flag ? 200 : 400);
                    l.SendHeader = true;
                }
            } else {
                ++retries;
                qCDebug(lcLink) << "read at" << Qt::hex << address << Qt::dec << ": command frame retry" << retries;
                l.Delay(400);
                l.SendHeader = true;
            }
        }
        if (!done) {
            qCDebug(lcLink) << "read at" << Qt::hex << address << ": tries used up, read failed";
            l.LinkOk = false;
            l.LinkCheckDue = true;
            break;
        }
    }
    l.SendHeader = false;
}

void SerialTransport::write(MatrixLink& link, int, int wireAddress, const QByteArray& hexPairs) {
    if (!link.device(link.CurrentPort)) {
        qCDebug(lcLink) << "write refused: COM" << link.CurrentPort << "is not open";
        link.LinkOk = false;
        link.LinkCheckDue = true;
        return;
    }
    writeBlock(wireAddress, hexPairs);
}

void SerialTransport::writeBlock(int address, const QByteArray& hexPairs) {
    MatrixLink& l = link_;
    WriteProgress& progress = l.writeProgress_;
    const int port = l.CurrentPort;
    // Frames of 32 characters (16 bytes): L div 32 further frames, the last L mod 32
    // characters; a length that is a multiple of 32 counts one frame fewer with a full last one.
    const int length = static_cast<int>(hexPairs.size());
    int further = length / 32;
    int lastLen = length % 32;
    if (length >= 32 && length % 32 == 0) {
        --further;
        lastLen = 32;
    }
    l.SendHeader = true;
    // A command the matrix executes goes out once: no frame of it is sent again.
    const int maxRetries = l.sendingOnce() ? 0 : 5;
    int retries = 0;
    int pos = 0;
    for (int frame = 0; frame <= further; ++frame) {
        const int len = frame == further ? lastLen : 32;
        bool done = false;
        while (!done && retries <= maxRetries) {
            if (l.SendHeader) {
                const int remaining = (length - pos) / 2;
                sendFrame("!M" + WordToHex(address) + WordToHex(remaining - 1), port);
            }
            if (l.LinkOk) {
                l.SendHeader = false;
                sendFrame(hexPairs.mid(pos, len), port);
                progress.sent = std::max(progress.sent, progress.acknowledged + len / 2);
                if (l.LinkOk) {
                    progress.acknowledged += len / 2;
                    retries = 0;
                    address += 16;
                    pos += 32;
                    done = true;
                    continue;
                }
            }
            ++retries;
            if (l.sendingOnce())
                break;  // no second copy, no wait before giving up
            qCDebug(lcLink) << "write at" << Qt::hex << address << Qt::dec << ": retry" << retries;
            l.Delay(400);
            l.SendHeader = true;
        }
        if (!done) {
            qCDebug(lcLink) << "write at" << Qt::hex << address << ": tries used up, write failed";
            l.LinkOk = false;
            l.LinkCheckDue = true;
            break;
        }
    }
    l.SendHeader = false;
}

}  // namespace kx
