// Runs a piece of a test in a child process with limits: a time limit (a reader that blocks on a
// FIFO or reads /dev/zero ends the child, not the test), outside sanitizer builds an address
// space limit, and on request a file size limit as on a full disk (SIGXFSZ ignored, so a write
// past it fails with EFBIG as a write to a full disk fails with ENOSPC).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kxtest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizer = true;
#else
inline constexpr bool AddressSanitizer = false;
#endif
#else
inline constexpr bool AddressSanitizer = false;
#endif

struct ChildLimits {
    int seconds = 10;
    long fileSizeLimit = -1;  // bytes; < 0: none
};

// What the child process did: finished (it returned from fn and exited 0), or the signal that
// ended it (SIGALRM: it ran out of time).
struct ChildResult {
    bool finished = false;
    int signal = 0;
    std::string out;  // what fn returned
};

inline void applyLimits(const ChildLimits& limits) {
    alarm(static_cast<unsigned>(limits.seconds));
    if (!AddressSanitizer) {
        const rlimit as{rlim_t(2) << 30, rlim_t(2) << 30};
        setrlimit(RLIMIT_AS, &as);
    }
    if (limits.fileSizeLimit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fs{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &fs);
    }
}

inline ChildResult runInChild(const std::function<std::string()>& fn, const ChildLimits& limits = {}) {
    ChildResult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        applyLimits(limits);
        const std::string out = fn();
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        r.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return r;
}

// A program run to its end under the limits (killed after limits.seconds).
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString out, err;
};

inline ProgramRun runLimited(const QString& program, const QStringList& args, const ChildLimits& limits,
                             const QString& workDir = {}) {
    QProcess p;
    p.setChildProcessModifier([limits] { applyLimits(limits); });
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(limits.seconds * 1000 + 5000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = r.finished ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}  // namespace kxtest
