#include "sim/sim_loop.h"

#include "sim/line_pacer.h"
#include "sim/serial_peer.h"
#include "sim/udp_side.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kxsim {

namespace {

int64_t monoNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct TimedByte {
    uint8_t byte;
    int64_t atNs;  // RX: when the byte has fully arrived; TX: when it has fully left
};

void logBurst(int64_t ms, const char* dir, const uint8_t* data, size_t n)
{
    std::string line;
    line.reserve(16 + 3 * n);
    char head[40];
    std::snprintf(head, sizeof head, "%8lld ms %s", static_cast<long long>(ms), dir);
    line += head;
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
        line += ' ';
        line += hex[data[i] >> 4];
        line += hex[data[i] & 0x0F];
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

// One thread, no drift: every byte gets an absolute due time from its direction's
// LinePacer when it enters the line, and the loop sleeps in ppoll() until the earliest
// due time (or until input arrives). A late wake-up delivers everything that has become
// due at once, so lateness never shifts later bytes. Input and output are scheduled
// independently, as on a full-duplex line. Idle, the loop waits without a timeout
// unless the engine has a deadline pending.
int runSimLoop(MatrixSimEngine& engine, int fd, const LoopOptions& opts, const volatile sig_atomic_t* stop,
               const sigset_t* waitMask, UdpSide* udp, SerialPeer* serial)
{
    EnginePeer direct(engine);
    SerialPeer& peer = serial ? *serial : direct;
    // The matrix's own messages reach the serial line only when nothing stands in between.
    const bool serialMessages = serial == nullptr;
    const int64_t startNs = monoNs();
    auto toMs = [startNs](int64_t ns) { return (ns - startNs) / 1000000; };
    LinePacer rxLine(opts.baud, opts.bitsPerByte);
    LinePacer txLine(opts.baud, opts.bitsPerByte);
    std::deque<TimedByte> rxQueue, txQueue;
    AdapterHold hold(opts.latencyMs);
    std::vector<uint8_t> readable;  // handed on by the adapter, not yet written to the terminal
    std::vector<uint8_t> reply;
    std::vector<uint8_t> buf(4096);
    bool writeBlocked = false;

    auto queueReply = [&](int64_t readyNs) {
        if (fd < 0)
            reply.clear();  // no serial side
        if (reply.empty())
            return;
        if (opts.log)
            logBurst(toMs(readyNs), "TX", reply.data(), reply.size());
        for (uint8_t b : reply)
            txQueue.push_back({b, txLine.schedule(readyNs)});
        reply.clear();
    };
    if (opts.alarmEveryMs > 0)
        engine.remote().setAlarmInterval(opts.alarmEveryMs, toMs(monoNs()));

    for (;;) {
        if (*stop)
            return 0;
        const int64_t now = monoNs();

        while (!rxQueue.empty() && rxQueue.front().atNs <= now) {
            const TimedByte t = rxQueue.front();
            rxQueue.pop_front();
            peer.onByte(t.byte, toMs(t.atNs), reply);
            queueReply(t.atNs);
        }
        const int64_t deadlineMs = peer.nextDeadlineMs();
        if (deadlineMs >= 0 && startNs + deadlineMs * 1000000 <= now) {
            peer.onIdle(toMs(now), reply);
            queueReply(now);
        }
        const QByteArray alarm = engine.remote().takeDueAlarm(toMs(now));
        if (!alarm.isEmpty()) {
            if (fd >= 0 && serialMessages && engine.sendMessage(alarm, reply))
                queueReply(now);
            if (udp)
                udp->sendMessage(alarm, engine, opts.log);
        }

        // Bytes that have crossed the line pass the adapter's hold before the other side
        // can read them.
        while (!txQueue.empty() && txQueue.front().atNs <= now) {
            hold.put(txQueue.front().byte, txQueue.front().atNs);
            txQueue.pop_front();
        }
        hold.take(now, readable);
        if (!writeBlocked && !readable.empty()) {
            const ssize_t w = ::write(fd, readable.data(), readable.size());
            if (w > 0)
                readable.erase(readable.begin(), readable.begin() + w);
            if (w < 0 && errno != EAGAIN && errno != EINTR) {
                std::fprintf(stderr, "kx_matrix_sim: write: %s\n", std::strerror(errno));
                return 1;
            }
            if (w < 0 ? errno == EAGAIN : !readable.empty())
                writeBlocked = true;  // the other side is not reading: wait for room
        }

        int64_t next = INT64_MAX;
        if (!rxQueue.empty())
            next = std::min(next, rxQueue.front().atNs);
        if (!txQueue.empty() && !writeBlocked)
            next = std::min(next, txQueue.front().atNs);
        if (!writeBlocked)
            next = std::min(next, readable.empty() ? hold.nextReleaseNs() : now);
        const int64_t dl = peer.nextDeadlineMs();
        if (dl >= 0)
            next = std::min(next, startNs + dl * 1000000);
        const int64_t alarmMs = engine.remote().nextAlarmMs();
        if (alarmMs >= 0)
            next = std::min(next, startNs + alarmMs * 1000000);
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (next != INT64_MAX) {
            const int64_t wait = std::max<int64_t>(0, next - monoNs());
            timeout.tv_sec = static_cast<time_t>(wait / 1000000000LL);
            timeout.tv_nsec = static_cast<long>(wait % 1000000000LL);
            timeoutPtr = &timeout;
        }
        // Slot 0 is the terminal (a negative descriptor is skipped), 1 and 2 the UDP ports.
        pollfd fds[3] = {{fd, static_cast<short>(POLLIN | (writeBlocked ? POLLOUT : 0)), 0},
                         {udp ? udp->fd(0) : -1, POLLIN, 0},
                         {udp ? udp->fd(1) : -1, POLLIN, 0}};
        const int r = ::ppoll(fds, 3, timeoutPtr, waitMask);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "kx_matrix_sim: poll: %s\n", std::strerror(errno));
            return 1;
        }
        if (r == 0)
            continue;
        for (int i = 0; i < 2 && udp; ++i) {
            if ((fds[i + 1].revents & (POLLIN | POLLERR)) && !udp->onReadable(i, engine, toMs(monoNs()), opts.log))
                return 1;
        }
        const pollfd& p = fds[0];
        if (fd < 0)
            continue;
        if (p.revents & POLLOUT)
            writeBlocked = false;
        if (p.revents & POLLIN) {
            for (;;) {
                const ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n > 0) {
                    const int64_t arrival = monoNs();
                    if (opts.log)
                        logBurst(toMs(arrival), "RX", buf.data(), static_cast<size_t>(n));
                    for (ssize_t i = 0; i < n; ++i)
                        rxQueue.push_back({buf[static_cast<size_t>(i)], rxLine.schedule(arrival)});
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && errno == EAGAIN)
                    break;
                std::fprintf(stderr, "kx_matrix_sim: read: %s\n", n < 0 ? std::strerror(errno) : "end of file");
                return 1;
            }
        } else if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // Cannot happen while our own descriptor keeps the slave open; do not spin.
            std::fprintf(stderr, "kx_matrix_sim: the terminal reports an error\n");
            return 1;
        }
    }
}

}  // namespace kxsim
