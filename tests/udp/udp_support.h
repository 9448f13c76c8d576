// What the UDP tests share: loopback addresses of their own, a clock that runs faster than
// real time, a link UI that records and scripts, a scripted matrix on real sockets and the
// simulator as a process.
#pragma once

#include "tests/support/processes.h"

#include "link/link_ui.h"
#include "link/udp_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <deque>
#include <map>
#include <set>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kxtest {

// Loopback addresses for one test: the program's, the matrix's and a third host's. Each test
// process takes its own 127.a.b.x range, so tests that run at the same time never share a port.
struct LoopbackPair {
    QString program;
    QString matrix;
    QString foreign;
};

inline LoopbackPair loopbackPair() {
    static int next = 0;
    const int pid = static_cast<int>(::getpid());
    const int a = 64 + pid % 128;
    const int b = 1 + (pid / 128) % 250;
    const int x = 1 + 3 * (next++ % 80);
    const QString base = QStringLiteral("127.%1.%2.").arg(a).arg(b);
    return {base + QString::number(x), base + QString::number(x + 1), base + QString::number(x + 2)};
}

// Whether ports 9000 and 9001 can be bound on address; why not in *why.
inline bool portsFree(const QString& address, QString* why) {
    for (quint16 port : {kx::UdpParameterPort, kx::UdpMessagePort}) {
        QUdpSocket s;
        if (!s.bind(QHostAddress(address), port, QAbstractSocket::DontShareAddress)) {
            *why = QStringLiteral("%1:%2 cannot be bound (%3)").arg(address).arg(port).arg(s.errorString());
            return false;
        }
    }
    return true;
}

// Milliseconds that pass factor times faster than real ones: a 5 s wait takes 5 s / factor.
class FastClock final : public kx::LinkClock {
public:
    explicit FastClock(int factor = 10) : factor_(factor) { timer_.start(); }
    int64_t nowMs() override { return timer_.elapsed() * factor_; }
    void delay(int ms) override {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms / factor_));
    }

private:
    QElapsedTimer timer_;
    int factor_;
};

// Records what the link tells the user and answers Retry/Abort from a script. While a UDP
// operation waits, duringWait runs in place of the window events.
class RecordingUi final : public kx::LinkUi {
public:
    void showMessage(const QString& text) override { messages.push_back(text); }
    bool askRetry(const QString& text) override {
        questions.push_back(text);
        if (retryAnswers.empty())
            return false;
        const bool a = retryAnswers.front();
        retryAnswers.pop_front();
        return a;
    }
    void setStatusText(const QString& text) override { statusTexts.push_back(text); }
    void keepAlive() override {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (duringWait)
            duringWait();
    }

    std::vector<QString> messages, questions, statusTexts;
    std::deque<bool> retryAnswers;
    std::function<void()> duringWait;
};

// A matrix made of two sockets on its address, ports 9000 and 9001. pump() takes the
// datagrams that arrived, records them and sends what answer() returns for each.
class ScriptedMatrix {
public:
    struct Received {
        quint16 port;
        QByteArray data;
    };
    // The answers to one datagram: (port to send from, data) pairs.
    using Answer = std::vector<std::pair<quint16, QByteArray>>;

    bool bind(const QString& address, QString* why) {
        address_ = QHostAddress(address);
        for (auto [socket, port] : {std::pair{&s9000_, kx::UdpParameterPort}, std::pair{&s9001_, kx::UdpMessagePort}}) {
            if (!socket->bind(address_, port, QAbstractSocket::DontShareAddress)) {
                *why = QStringLiteral("%1:%2 cannot be bound (%3)").arg(address).arg(port).arg(socket->errorString());
                return false;
            }
        }
        return true;
    }

    void pump() {
        for (auto [socket, port] : {std::pair{&s9000_, kx::UdpParameterPort}, std::pair{&s9001_, kx::UdpMessagePort}}) {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram d = socket->receiveDatagram();
                received.push_back({port, d.data()});
                peer_ = d.senderAddress();
                if (!answer)
                    continue;
                for (const auto& [fromPort, data] : answer(port, d.data()))
                    sendFrom(fromPort, data, static_cast<quint16>(d.senderPort()));
            }
        }
    }

    // Sends data to the program's port toPort from the matrix's port fromPort. Another port
    // number sends from a socket of its own on the matrix address; ForeignSender sends from
    // foreignAddress (a host that is not the matrix).
    static constexpr quint16 ForeignSender = 0;
    void sendFrom(quint16 fromPort, const QByteArray& data, quint16 toPort) {
        QUdpSocket* s = &other_;
        if (fromPort == kx::UdpParameterPort)
            s = &s9000_;
        else if (fromPort == kx::UdpMessagePort)
            s = &s9001_;
        else if (other_.state() != QAbstractSocket::BoundState)
            other_.bind(fromPort == ForeignSender ? QHostAddress(foreignAddress) : address_,
                        fromPort == ForeignSender ? kx::UdpParameterPort : fromPort);
        s->writeDatagram(data, peer_.isNull() ? programAddress : peer_, toPort);
    }

    std::vector<QByteArray> receivedOn(quint16 port) const {
        std::vector<QByteArray> r;
        for (const Received& d : received)
            if (d.port == port)
                r.push_back(d.data);
        return r;
    }

    std::function<Answer(quint16 port, const QByteArray& data)> answer;
    std::vector<Received> received;
    QHostAddress programAddress;
    QString foreignAddress;

private:
    QHostAddress address_;
    QHostAddress peer_;
    QUdpSocket s9000_, s9001_, other_;
};

// A parameter memory behind a ScriptedMatrix (use it as its answer): "!M" writes land and are
// acknowledged, "?M" reads are answered from it. Faults on purpose:
// - lostWrites: writes (counted from 0) that never land; each is answered by a lone ACK, as a
//   late or repeated acknowledgement of the write before would answer it;
// - doubleAcks: every acknowledgement is sent twice;
// - strayAfterRead: every data answer is followed by a second one for the same address with
//   every byte inverted.
struct MemoryMatrix {
    std::map<int, uint8_t> memory;
    std::set<int> lostWrites;
    bool strayAfterRead = false;
    bool doubleAcks = false;
    int writes = 0;

    QByteArray bytesAt(int address, int n) const {
        QByteArray r;
        for (int i = 0; i < n; ++i) {
            const auto it = memory.find(address + i);
            r += static_cast<char>(it == memory.end() ? 0 : it->second);
        }
        return r;
    }
    ScriptedMatrix::Answer operator()(quint16 port, const QByteArray& d) {
        if (port != kx::UdpParameterPort || d.size() < 6)
            return {};
        const int address = d.mid(2, 4).toInt(nullptr, 16);
        if (d.startsWith("!M") && d.endsWith('\r')) {
            const QByteArray data = QByteArray::fromHex(d.mid(6, d.size() - 7));
            if (!lostWrites.count(writes++))
                for (int i = 0; i < data.size(); ++i)
                    memory[address + i] = static_cast<uint8_t>(data[i]);
            ScriptedMatrix::Answer a{{kx::UdpParameterPort, QByteArray(1, 0x06)}};
            if (doubleAcks)
                a.push_back(a.front());
            return a;
        }
        if (d.startsWith("?M") && d.size() == 10) {
            const QByteArray data = bytesAt(address, d.mid(6, 4).toInt(nullptr, 16) + 1);
            ScriptedMatrix::Answer a{{kx::UdpParameterPort, "!M" + d.mid(2, 4) + data}};
            if (strayAfterRead) {
                QByteArray other = data;
                for (char& c : other)
                    c = static_cast<char>(~c);
                a.push_back({kx::UdpParameterPort, "!M" + d.mid(2, 4) + other});
            }
            return a;
        }
        return {};
    }
};

// The hex the simulator logs for a datagram's bytes ("49 31 32 ...").
inline QByteArray logHex(const QByteArray& bytes) { return bytes.toHex(' ').toUpper(); }

}  // namespace kxtest
