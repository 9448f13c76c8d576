/*
 * Connects two UDP sockets with the engine. Index 0 or 1 selects the same entry in Ports and fds_,
 * so the two arrays must keep the same order. After open(), the caller watches fd() and calls
 * onReadable, which empties the socket, hands each datagram to the engine and sends the answers
 * back. Datagrams on index 1 also set peer_, the target that sendMessage uses later.
 */
#include "sim/udp_side.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kxsim {

namespace {

constexpr int Ports[2] = {MatrixSimEngine::UdpParameterPort, MatrixSimEngine::UdpMessagePort};

void logDatagram(int port, const char* dir, const sockaddr_in& peer, const QByteArray& data)
{
    char addr[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, addr, sizeof addr);
    std::string line = "UDP " + std::to_string(port) + " " + dir + " " + addr + ":" +
                       std::to_string(ntohs(peer.sin_port));
    static const char hex[] = "0123456789ABCDEF";
    for (char c : data) {
        const auto b = static_cast<uint8_t>(c);
        line += ' ';
        line += hex[b >> 4];
        line += hex[b & 0x0F];
    }
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

}  // namespace

UdpSide::~UdpSide()
{
    for (int& fd : fds_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Meant to be called once per object, since fds_ is overwritten without closing what it held.
bool UdpSide::open(const std::string& address, std::string* error)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1) {
        *error = "not an IPv4 address: " + address;
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, because onReadable reads until nothing is left; a blocking socket would
        // hold the whole program there.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *error = std::string("socket: ") + std::strerror(errno);
            return false;
        }
        // Stored before bind, so the destructor closes the socket even when bind fails.
        fds_[i] = fd;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr = a;
        local.sin_port = htons(static_cast<uint16_t>(Ports[i]));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            *error = "cannot bind " + address + ":" + std::to_string(Ports[i]) + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void UdpSide::sendTo(int index, const QByteArray& data, const sockaddr_in& to, bool log)
{
    if (log)
        logDatagram(Ports[index], "TX", to, data);
    // A datagram that cannot be sent is lost, as on a real network.
    ::sendto(fds_[index], data.constData(), static_cast<size_t>(data.size()), 0,
             reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

bool UdpSide::onReadable(int index, MatrixSimEngine& engine, int64_t nowMs, bool log)
{
    // Larger than any UDP payload over IPv4 (at most 65507 bytes), so no datagram is cut short.
    char buf[65536];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fds_[index], buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;  // a peer that went away is no reason to stop
            std::fprintf(stderr, "kx_matrix_sim: UDP %d: %s\n", Ports[index], std::strerror(errno));
            return false;
        }
        const QByteArray data(buf, static_cast<int>(n));
        if (log)
            logDatagram(Ports[index], "RX", from, data);
        // Remembered before the engine answers, and replaced by each newer sender, so messages go
        // to one peer at a time.
        if (index == 1) {
            peer_ = from;
            havePeer_ = true;
        }
        for (const QByteArray& answer : engine.onDatagram(Ports[index], data, nowMs))
            sendTo(index, answer, from, log);
    }
}

void UdpSide::sendMessage(const QByteArray& message, const MatrixSimEngine& engine, bool log)
{
    // Until something has arrived on index 1 there is no address to send to, and the message is
    // discarded, not queued.
    if (!havePeer_ || engine.udpMessagesPaused() || engine.silent())
        return;
    sendTo(1, message, peer_, log);
}

}  // namespace kxsim
