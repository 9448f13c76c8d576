// Link benchmark: a full parameter download (104 reads of 256 bytes, 0x9800..0xFFFF) and
// upload (412 writes of 64 bytes, 0x9800..0xFEFF) through a pseudo-terminal against
// kx_matrix_sim paced like a real serial line. Prints each elapsed time beside the wire-time
// lower bound: every byte that crossed the line, at the line's bits per byte and baud rate.
// The same transfers run three times: against the simulator as a plain line, then with the
// simulator holding its bytes as a USB serial adapter does with its default latency timer
// (16 ms) and with the timer at 1 ms. It prints figures and never fails on them.
#include "link/block_read.h"
#include "link/matrix_link.h"
#include "link/qt_serial_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Counts the bytes of both directions on top of the real device.
class CountingDevice final : public kx::SerialDevice {
public:
    // The counter is borrowed: it lives in main, which sets it back to zero before each timed
    // phase while the same device stays open, so it must outlive the link that owns the device.
    explicit CountingDevice(int64_t* counter) : counter_(counter) {}
    OpenResult open(const QString& n, const kx::LineSettings& s, QString* e, int* c) override {
        return inner_.open(n, s, e, c);
    }
    bool close(QString* e) override { return inner_.close(e); }
    bool isOpen() const override { return inner_.isOpen(); }
    int bytesWaiting() override { return inner_.bytesWaiting(); }
    int bytesQueuedForOutput() override { return inner_.bytesQueuedForOutput(); }
    // Output is counted when it is handed over, n bytes for each call, whatever the inner device
    // answers. Input is counted in readByte, and there only when a byte was really delivered.
    bool write(const uint8_t* d, int n) override {
        *counter_ += n;
        return inner_.write(d, n);
    }
    bool readByte(uint8_t* b) override {
        const bool ok = inner_.readByte(b);
        if (ok)
            ++*counter_;
        return ok;
    }
    bool waitForInput(int ms) override { return inner_.waitForInput(ms); }
    void discardInput() override {
        // Discarded bytes crossed the line too.
        *counter_ += inner_.bytesWaiting();
        // This has to follow the count: once the input has been discarded, bytesWaiting can no
        // longer tell how many bytes there were.
        inner_.discardInput();
    }

private:
    kx::QtSerialDevice inner_;
    int64_t* counter_;
};

void report(const char* what, const char* hold, int blocks, int64_t bytes, double seconds, double secondsPerByte,
            bool ok) {
    const double bound = bytes * secondsPerByte;
    std::printf("%-9s %-14s %4d blocks  %6lld bytes on the line  elapsed %7.3f s  wire bound %7.3f s  ratio %.3f%s\n",
                what, hold, blocks, static_cast<long long>(bytes), seconds, bound, seconds / bound,
                ok ? "" : "  (LINK FAILED)");
}

// Downloads and uploads once against a simulator started for this run; latencyMs > 0 makes
// it hold its bytes as an adapter with that latency timer. False when the set-up fails.
bool runTransfers(const QString& simPath, int baudCode, const QByteArray& format, const kx::LineSettings& line,
                  int latencyMs) {
    const QByteArray hold = latencyMs > 0 ? "latency " + QByteArray::number(latencyMs) + " ms" : "no latency";
    QTemporaryDir dir;
    const QString com1 = dir.path() + "/COM1";
    QStringList simArgs = {"--link", com1, "--baud", QString::number(line.baudRate), "--format", QString::fromLatin1(format)};
    if (latencyMs > 0)
        simArgs << "--latency" << QString::number(latencyMs);
    QProcess sim;
    sim.start(simPath, simArgs);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return false;
    }

    int64_t bytes = 0;
    kx::SteadyClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink link(clock, [&bytes] { return std::make_unique<CountingDevice>(&bytes); }, ui, dir.path() + "/");
    link.BaudCode = baudCode;
    link.LineFormat = format;
    if (link.OpenPort(1) != 1) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(com1), qPrintable(link.lastPortError()));
        return false;
    }
    link.CurrentPort = 1;
    link.ConnectProbe();
    if (!link.LinkOk) {
        std::fprintf(stderr, "the simulator does not answer\n");
        return false;
    }
    const double secondsPerByte = double(line.bitsPerByte()) / line.baudRate;

    QByteArray image;
    bytes = 0;
    QElapsedTimer t;
    t.start();
    int blocks = 0;
    for (int a = 0x9800; a <= 0xFFFF && link.LinkOk; a += 0x100, ++blocks) {
        image.append(kx::readMatrixBytes(link, a, 256, 1));
    }
    report("download", hold.constData(), blocks, bytes, t.nsecsElapsed() / 1e9, secondsPerByte, link.LinkOk);

    bytes = 0;
    blocks = 0;
    t.restart();
    for (int a = 0x9800; a < 0xFF00 && link.LinkOk; a += 0x40, ++blocks)
        link.WriteMatrixBlock(a, kx::bytesToHex(QByteArrayView(image).sliced(a - 0x9800, 64)), 1);
    report("upload", hold.constData(), blocks, bytes, t.nsecsElapsed() / 1e9, secondsPerByte, link.LinkOk);

    link.ClosePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString simPath = QStringLiteral(KX_MATRIX_SIM_PATH);
    int baudCode = 192;
    QByteArray format = ",e,8,2";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--sim")
            simPath = args[i + 1];
        else if (args[i] == "--baud")
            baudCode = args[i + 1].toInt();
        else if (args[i] == "--format")
            format = args[i + 1].toLatin1();
    }
    const auto line = kx::lineSettingsFrom(baudCode, format);
    if (!line) {
        std::fprintf(stderr, "bad line settings\n");
        return 2;
    }

    std::printf("line %d baud %s (%d bits per byte)\n", line->baudRate, format.constData(), line->bitsPerByte());
    for (const int latencyMs : {0, 16, 1}) {
        if (!runTransfers(simPath, baudCode, format, *line, latencyMs))
            return 2;
    }
    return 0;
}
