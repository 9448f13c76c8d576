// Full parameter-set download and upload through kxctl against kx_matrix_sim paced like a real
// line (19200 baud ",e,8,2" by default). Prints each elapsed time (the whole kxctl process: its
// connect probe and base-parameter reads included) beside the wire-time lower bound of every
// byte that crossed the line, and their ratio. It prints figures and never fails on them.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Bytes on the line for one framed read of n bytes: command frame, ACK, our ACK, then per
// 16-byte chunk the data, its checksum, our ACK and the matrix's byte after it.
long readBytes(int n) {
    long bytes = 7 + 1 + 1;
    for (int left = n; left > 0; left -= 16)
        bytes += std::min(left, 16) + 1 + 1 + 1;
    return bytes;
}

// One framed write of n bytes: command frame, ACK, our ACK, then per 16-byte frame the data,
// its checksum, the matrix's ACK and ours.
long writeBytes(int n) {
    long bytes = 7 + 1 + 1;
    for (int left = n; left > 0; left -= 16)
        bytes += std::min(left, 16) + 1 + 1 + 1;
    return bytes;
}

// kxctl's connect probe (2 bytes) and base parameters (2, 1, 1, 11, 1 bytes).
long preambleBytes() {
    return readBytes(2) + readBytes(2) + readBytes(1) + readBytes(1) + readBytes(11) + readBytes(1);
}

double run(const QString& kxctl, const QStringList& args, bool* ok) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(kxctl, args);
    *ok = p.waitForFinished(600000) && p.exitCode() == 0;
    const double s = t.nsecsElapsed() / 1e9;
    if (!*ok)
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int baud = 19200;
    const QString format = ",e,8,2";
    const double secondsPerByte = 12.0 / baud;
    QTemporaryDir dir;
    const QString com = dir.path() + "/COM1";
    QProcess sim;
    sim.start(KX_MATRIX_SIM_PATH, {"--link", com, "--baud", QString::number(baud), "--format", format});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start the simulator\n");
        return 2;
    }
    const QString kxctl = KXCTL_PATH;
    const QString file = dir.path() + "/set.dat";
    std::printf("kxctl against the simulator at %d baud %s (12 bits per byte)\n", baud, qPrintable(format));

    bool ok = false;
    const double down = run(kxctl, {"--dir", dir.path(), "--port", com, "download", file}, &ok);
    const long downBytes = preambleBytes() + 104 * readBytes(256);
    std::printf("download  104 x 256 bytes  %6ld bytes on the line  elapsed %7.3f s  wire bound %7.3f s  ratio %.3f%s\n",
                downBytes, down, downBytes * secondsPerByte, down / (downBytes * secondsPerByte), ok ? "" : "  (FAILED)");

    const double up = run(kxctl, {"--dir", dir.path(), "--port", com, "upload", file}, &ok);
    const long upBytes = preambleBytes() + 412 * writeBytes(64);
    std::printf("upload    412 x 64 bytes   %6ld bytes on the line  elapsed %7.3f s  wire bound %7.3f s  ratio %.3f%s\n",
                upBytes, up, upBytes * secondsPerByte, up / (upBytes * secondsPerByte), ok ? "" : "  (FAILED)");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
