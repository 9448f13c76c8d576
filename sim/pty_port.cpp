/*
 * Opens a pseudo-terminal pair and manages the symbolic link that gives its slave end a stable
 * path. The port holds both descriptors until destruction, so a failed open leaves cleanup to the
 * destructor. Failures come back as text built from errno. The link functions share no state with
 * the port and recognise their own link only by its target.
 */
#include "sim/pty_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kxsim {

namespace {

// Reads errno, so call it before any other system call can overwrite it.
std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PtyPort::~PtyPort()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool PtyPort::open(std::string* error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = sysError("posix_openpt");
        return false;
    }
    // The slave cannot be opened until it has been granted and unlocked, so this precedes the open
    // below.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = sysError("grantpt/unlockpt");
        return false;
    }
    char name[256] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        *error = sysError("ptsname");
        return false;
    }
    slaveName_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        *error = sysError("open slave");
        return false;
    }
    // Without raw mode the terminal would echo bytes back and translate CR, corrupting binary
    // frames.
    termios tio{};
    if (::tcgetattr(slave_, &tio) != 0) {
        *error = sysError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    if (::tcsetattr(slave_, TCSANOW, &tio) != 0) {
        *error = sysError("tcsetattr");
        return false;
    }
    // runSimLoop reads the master until EAGAIN; a blocking descriptor would stall it there.
    const int flags = ::fcntl(master_, F_GETFL);
    if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0
        || ::fcntl(master_, F_SETFD, FD_CLOEXEC) != 0) {
        *error = sysError("fcntl");
        return false;
    }
    return true;
}

LinkResult createLink(const std::string& path, const std::string& target, std::string* error)
{
    // lstat examines the link itself, so a dangling link still counts as replaceable.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = path + " exists and is not a symbolic link; not replacing it";
        return LinkResult::Refused;
    }
    // Build the link beside the final name, then rename it over: an old link is
    // replaced without a moment in which the path does not exist.
    const std::string tmp = path + ".kxsim-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    if (::symlink(target.c_str(), tmp.c_str()) != 0) {
        *error = sysError(("cannot create link " + path).c_str());
        return LinkResult::Failed;
    }
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {  // appeared meanwhile
        ::unlink(tmp.c_str());
        *error = path + " exists and is not a symbolic link; not replacing it";
        return LinkResult::Refused;
    }
    // On failure the temporary link is removed, and the old one stays in place.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = sysError(("cannot create link " + path).c_str());
        ::unlink(tmp.c_str());
        return LinkResult::Failed;
    }
    return LinkResult::Ok;
}

void removeLink(const std::string& path, const std::string& target)
{
    // readlink adds no terminator, so the string is built from the returned length.
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return;
    if (std::string(buf, static_cast<size_t>(n)) == target)
        ::unlink(path.c_str());
}

}  // namespace kxsim
