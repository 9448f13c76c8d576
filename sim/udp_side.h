// kx_matrix_sim's UDP side: the network matrix's ports 9000 (parameters) and 9001 (remote
// control and messages) on one local IPv4 address (POSIX sockets). Every datagram is answered
// to its sender; the matrix's own messages go to the last sender on port 9001.
#pragma once

#include "sim/matrix_sim_engine.h"

#include <QByteArray>

#include <netinet/in.h>
#include <string>

namespace kxsim {

class UdpSide {
public:
    UdpSide() = default;
    UdpSide(const UdpSide&) = delete;
    UdpSide& operator=(const UdpSide&) = delete;
    ~UdpSide();

    // Binds ports 9000 and 9001 on address (an IPv4 address in dotted form).
    bool open(const std::string& address, std::string* error);
    // The socket of port 9000 (index 0) or 9001 (index 1).
    int fd(int index) const { return fds_[index]; }
    // Answers every datagram waiting on socket index; false on an error that ends the program.
    bool onReadable(int index, MatrixSimEngine& engine, int64_t nowMs, bool log);
    // A message of the matrix's own: to the last sender on port 9001, unless it paused us.
    void sendMessage(const QByteArray& message, const MatrixSimEngine& engine, bool log);

private:
    void sendTo(int index, const QByteArray& data, const sockaddr_in& to, bool log);

    int fds_[2] = {-1, -1};
    sockaddr_in peer_{};
    bool havePeer_ = false;
};

}  // namespace kxsim
