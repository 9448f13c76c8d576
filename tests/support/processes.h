// The project's programs as processes, for end-to-end tests. KX_MATRIX_SIM_PATH and
// KXCTL_PATH come from the test target's compile definitions.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kxtest {

// kx_matrix_sim as a process, ready once it has printed its "ready" line; stopped when this
// object goes.
class SimProcess {
public:
    bool start(const QStringList& args, QString* why) {
        proc_.setProgram(QStringLiteral(KX_MATRIX_SIM_PATH));
        proc_.setArguments(args);
        proc_.start();
        if (!proc_.waitForStarted(5000)) {
            *why = proc_.errorString();
            return false;
        }
        QByteArray out;
        while (!out.contains('\n')) {
            if (!proc_.waitForReadyRead(5000)) {
                proc_.waitForFinished(1000);
                *why = "no ready line: " + QString::fromLocal8Bit(proc_.readAllStandardError()).trimmed();
                return false;
            }
            out += proc_.readAllStandardOutput();
        }
        if (!out.startsWith("ready")) {
            *why = "unexpected: " + QString::fromLocal8Bit(out);
            return false;
        }
        return true;
    }
    // Everything the simulator logged (--log) so far.
    QByteArray log() {
        proc_.waitForReadyRead(50);
        log_ += proc_.readAllStandardError();
        return log_;
    }
    ~SimProcess() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(3000))
                proc_.kill();
            proc_.waitForFinished(1000);
        }
    }

private:
    QProcess proc_;
    QByteArray log_;
};

#ifdef KXCTL_PATH
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kxctl to its end (at most timeoutMs).
inline CliRun kxctl(const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(QStringLiteral(KXCTL_PATH), args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = "kxctl did not finish";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}
#endif

}  // namespace kxtest
