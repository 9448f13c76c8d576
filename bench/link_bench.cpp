// Link benchmark: a full parameter download (104 reads of 256 bytes, 0x9800..0xFFFF) and
// upload (412 writes of 64 bytes, 0x9800..0xFEFF) through a pseudo-terminal against
// kx_matrix_sim paced like a real serial line. Prints each elapsed time beside the wire-time
// lower bound: every byte that crossed the line, at the line's bits per byte and baud rate.
// It prints figures and never fails on them.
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
    explicit CountingDevice(int64_t* counter) : counter_(counter) {}
    OpenResult open(const QString& n, const kx::LineSettings& s, QString* e, int* c) override {
        return inner_.open(n, s, e, c);
    }
    bool close(QString* e) override { return inner_.close(e); }
    bool isOpen() const override { return inner_.isOpen(); }
    int bytesWaiting() override { return inner_.bytesWaiting(); }
    int bytesQueuedForOutput() override { return inner_.bytesQueuedForOutput(); }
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
        inner_.discardInput();
    }

private:
    kx::QtSerialDevice inner_;
    int64_t* counter_;
};

void report(const char* what, int blocks, int64_t bytes, double seconds, double secondsPerByte, bool ok) {
    const double bound = bytes * secondsPerByte;
    std::printf("%-9s %4d blocks  %6lld bytes on the line  elapsed %7.3f s  wire bound %7.3f s  ratio %.3f%s\n",
                what, blocks, static_cast<long long>(bytes), seconds, bound, seconds / bound,
                ok ? "" : "  (LINK FAILED)");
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

    QTemporaryDir dir;
    const QString com1 = dir.path() + "/COM1";
    QProcess sim;
    sim.start(simPath, {"--link", com1, "--baud", QString::number(line->baudRate), "--format", QString::fromLatin1(format)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 2;
    }

    int64_t bytes = 0;
    kx::SteadyClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink link(clock, [&bytes] { return std::make_unique<CountingDevice>(&bytes); }, ui, dir.path() + "/");
    link.BaudCode = baudCode;
    link.LineFormat = format;
    if (link.OpenPort(1) != 1) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(com1), qPrintable(link.lastPortError()));
        return 2;
    }
    link.CurrentPort = 1;
    link.ConnectProbe();
    if (!link.LinkOk) {
        std::fprintf(stderr, "the simulator does not answer\n");
        return 2;
    }
    const double secondsPerByte = double(line->bitsPerByte()) / line->baudRate;
    std::printf("line %d baud %s (%d bits per byte)\n", line->baudRate, format.constData(), line->bitsPerByte());

    QByteArray image;
    bytes = 0;
    QElapsedTimer t;
    t.start();
    int blocks = 0;
    for (int a = 0x9800; a <= 0xFFFF && link.LinkOk; a += 0x100, ++blocks) {
        image.append(kx::readMatrixBytes(link, a, 256, 1));
    }
    report("download", blocks, bytes, t.nsecsElapsed() / 1e9, secondsPerByte, link.LinkOk);

    bytes = 0;
    blocks = 0;
    t.restart();
    for (int a = 0x9800; a < 0xFF00 && link.LinkOk; a += 0x40, ++blocks)
        link.WriteMatrixBlock(a, kx::bytesToHex(QByteArrayView(image).sliced(a - 0x9800, 64)), 1);
    report("upload", blocks, bytes, t.nsecsElapsed() / 1e9, secondsPerByte, link.LinkOk);

    link.ClosePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
