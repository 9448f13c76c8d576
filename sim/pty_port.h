// The pseudo-terminal that carries the simulated matrix's serial line (POSIX only).
#pragma once

#include <string>

namespace kxsim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Creates the pair: master non-blocking, slave raw. A descriptor on the slave stays
    // open for the port's lifetime so the master never sees a hang-up while the program
    // on the other side closes and reopens the port.
    bool open(std::string* error);
    int masterFd() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

enum class LinkResult { Ok, Refused, Failed };

// Points the symbolic link `path` at `target`, replacing a link that is already there
// in one step. Anything else at `path` (a file, a directory) is left alone: Refused.
LinkResult createLink(const std::string& path, const std::string& target, std::string* error);
// Removes `path` if it is still a link to `target`.
void removeLink(const std::string& path, const std::string& target);

}  // namespace kxsim
