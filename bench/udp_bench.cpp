// UDP benchmark: a full parameter-set download of a network matrix (type 4: banks 1 and 3,
// 832 reads of 64 bytes) and its upload (824 writes) through the UDP link against
// kx_matrix_sim on loopback. Prints the time per block beside the loopback round-trip time of
// the smallest request measured in the same run, and their ratio. It prints figures and never
// fails on them.
//   kx_udp_bench [--program ADDR] [--matrix ADDR] [--runs N]
#include "link/matrix_link.h"
#include "link/udp_link.h"
#include "persist/data_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sends what the link reports to stderr, so that stdout holds only the figures.
class QuietUi final : public kx::LinkUi {
public:
    void showMessage(const QString& text) override { std::fprintf(stderr, "link: %s\n", qPrintable(text)); }
    void setStatusText(const QString& text) override { std::fprintf(stderr, "status: %s\n", qPrintable(text)); }
};

// Takes its own copy because it sorts. With an even number of values it returns the upper of the
// two middle ones: 1, 2, 3, 4 gives v[2] = 3. An empty list gives 0, which main treats as no
// round-trip figure.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Round trips of "?M52FE0000" on a plain socket: microseconds each.
std::vector<double> roundTrips(const QString& program, const QString& matrix, int n) {
    QUdpSocket s;
    std::vector<double> us;
    if (!s.bind(QHostAddress(program), 0))
        return us;
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        // The timer restarts before each send, so one value spans the request, the wait and the
        // fetching of the answer.
        t.start();
        s.writeDatagram("?M52FE0000", QHostAddress(matrix), kx::UdpParameterPort);
        // A request without an answer within a second adds no value. The result can therefore be
        // shorter than n, and main prints its real size beside the median.
        if (!s.waitForReadyRead(1000))
            continue;
        s.receiveDatagram();
        us.push_back(t.nsecsElapsed() / 1000.0);
    }
    return us;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString program = QStringLiteral("127.0.0.1");
    QString matrix = QStringLiteral("127.0.0.2");
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--program")
            program = args[i + 1];
        else if (args[i] == "--matrix")
            matrix = args[i + 1];
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
    }

    QProcess sim;
    sim.start(QStringLiteral(KX_MATRIX_SIM_PATH), {"--udp", matrix});
    // Waiting for the word "ready" matters here, since a datagram sent before the simulator
    // listens would simply be lost.
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000) || !sim.readAllStandardOutput().startsWith("ready")) {
        std::fprintf(stderr, "kx_matrix_sim did not start: %s\n", sim.readAllStandardError().constData());
        return 1;
    }

    kx::SteadyClock clock;
    QuietUi ui;
    // All traffic goes through the UDP transport set below, so the factory for serial devices has
    // nothing to give.
    kx::MatrixLink link(clock, [] { return nullptr; }, ui);
    kx::UdpLink udp(link, clock, [matrix] { return matrix; });
    udp.setBindAddress(QHostAddress(program));
    link.setUdpTransport(&udp);
    link.UdpMode = true;
    link.CurrentPort = 9000;
    // No connect probe is made. LinkOk is set by hand, and the reading of the base parameters
    // shows whether a matrix answers; it also supplies the type that the next test needs.
    link.LinkOk = true;
    link.ReadBaseParameters();
    if (!link.LinkOk || !link.Type4Flag) {
        std::fprintf(stderr, "no type-4 matrix at %s\n", qPrintable(matrix));
        return 1;
    }

    const std::vector<double> rtt = roundTrips(program, matrix, 500);
    const double rttUs = median(rtt);
    std::printf("loopback round trip of the smallest request (%s -> %s): median %.1f us over %zu\n",
                qPrintable(program), qPrintable(matrix), rttUs, rtt.size());

    QTemporaryDir dir;
    const QString path = dir.path() + "/set.dat";
    for (int run = 1; run <= runs; ++run) {
        // The flag stays set across both transfers and is cleared after the second, so the two
        // timings are taken under the same conditions.
        link.TransferBusy = true;
        QElapsedTimer t;
        t.start();
        const kx::TransferOutcome down = kx::downloadDataFile(link, path, kx::DownloadKind::Type4);
        const double downUs = t.nsecsElapsed() / 1000.0;
        t.start();
        // The upload sends back the file that the download has just written, so the simulator
        // receives its own data again.
        const kx::TransferOutcome up = kx::uploadDataFile(link, path);
        const double upUs = t.nsecsElapsed() / 1000.0;
        link.TransferBusy = false;
        for (const auto& [what, r, us] : {std::tuple{"download", down, downUs}, std::tuple{"upload", up, upUs}}) {
            // With 832 blocks in 83.2 ms a block takes 100 us; against a round trip of 50 us the
            // ratio is 2.00. A transfer without a finished block prints 0 instead of dividing by
            // zero.
            const double perBlock = r.blocksDone > 0 ? us / r.blocksDone : 0.0;
            std::printf("run %d %-8s %4d blocks of 64 bytes  %8.1f ms  %7.1f us per block  ratio to round trip %.2f%s\n",
                        run, what, r.blocksDone, us / 1000.0, perBlock, rttUs > 0 ? perBlock / rttUs : 0.0,
                        r.ok ? "" : "  (FAILED)");
        }
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
