// The project's programs as processes, for end-to-end tests. KX_MATRIX_SIM_PATH, KXCTL_PATH
// and KX_PINO_PATH come from the test target's compile definitions; each enables its helper.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kxtest {

#ifdef KX_MATRIX_SIM_PATH
// kx_matrix_sim as a process, ready once it has printed its "ready" line; stopped when this
// object goes. It starts with the empty memory (--blank) unless the test asks for the demo set.
class SimProcess {
public:
    enum class Memory { Blank, Demo };
    bool start(const QStringList& args, QString* why, Memory memory = Memory::Blank) {
        proc_.setProgram(QStringLiteral(KX_MATRIX_SIM_PATH));
        proc_.setArguments(memory == Memory::Blank ? QStringList{QStringLiteral("--blank")} + args : args);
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

#endif

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end (at most timeoutMs). noDisplay: without DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM, as in a script on a machine without a graphical display.
inline CliRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 60000,
                         const QString& workDir = {}, bool noDisplay = false) {
    QProcess p;
    if (noDisplay) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
    }
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = program + " did not finish";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

#ifdef KXCTL_PATH
// Runs kxctl to its end (at most timeoutMs).
inline CliRun kxctl(const QStringList& args, int timeoutMs = 60000) {
    return runProgram(QStringLiteral(KXCTL_PATH), args, timeoutMs);
}
#endif

#ifdef KX_PINO_PATH
// Runs kx_pino to its end in workDir (the test's own when empty), with no display at all.
inline CliRun kxPino(const QStringList& args, const QString& workDir = {}) {
    return runProgram(QStringLiteral(KX_PINO_PATH), args, 60000, workDir, true);
}
#endif

}  // namespace kxtest
