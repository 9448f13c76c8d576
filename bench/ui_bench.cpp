// Window liveness benchmark: the main window, shown off screen, against kx_matrix_sim paced
// like a real line (19200 baud ",e,8,2"), with a 10 ms timer counting. For each transfer it
// prints how long it took and the longest stretch in which the timer could not run:
//   NAME duration_ms=N max_gap_ms=N
// and as its last line the worst gap of all cases: max_gap_ms=N. It prints figures and never
// fails on them.
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "bench/paced_installation.h"
#include "common/settings_file.h"
#include "editors/editor_support.h"
#include "link/qt_serial_device.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// Measures the longest gap between the ticks of a 10 ms timer.
class GapMeter : public QObject {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.elapsed();
            maxGap_ = std::max(maxGap_, now - last_);
            last_ = now;
            ++ticks_;
        });
        clock_.start();
        timer_.start();
    }
    void reset() {
        last_ = clock_.elapsed();
        maxGap_ = 0;
    }
    // The gap so far, counting the stretch since the last tick.
    qint64 maxGap() const { return std::max(maxGap_, clock_.elapsed() - last_); }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGap_ = 0;
    long ticks_ = 0;
};

// Answers every question of the program; the base-parameter dialog is confirmed with OK as
// soon as it has shown and read its parameters.
class BenchPrompts : public kx::UserPrompts {
public:
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool retry(QWidget*, const QString&) override { return false; }
    bool yesNo(QWidget*, const QString&) override { return true; }
    bool confirm(QWidget*, const QString&, const kx::ProgramState&) override { return true; }
    int runDialog(QDialog& d) override {
        if (auto* editor = qobject_cast<kx::EditorDialog*>(&d)) {
            editor->show();  // reads the parameters
            editor->OKBtn->click();
            editor->hide();
            return editor->result();
        }
        return d.exec();
    }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return saveAs; }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveAs;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kxbench::PacedInstallation inst;
    if (!inst.start(app.arguments()))
        return 2;
    const QString root = inst.root;
    QProcess& sim = inst.sim;

    kx::ProgramState state;
    kx::SteadyClock clock;
    BenchPrompts prompts;
    prompts.saveAs = root + "BENCH.dat";
    QWidget* dialogParent = nullptr;
    kx::GuiLinkUi linkUi(prompts, dialogParent);
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, linkUi);
    state.PinPromptDue = false;
    state.CaptionsDue = false;
    kx::TKX_MAIN window(state, link, prompts);
    kx::registerEditors(window);
    dialogParent = &window;
    if (!window.FormCreate(inst.dir.path()) || !link.LinkOk) {
        std::fprintf(stderr, "the simulator does not answer on COM1\n");
        return 2;
    }
    // As with the PIN entered: the start asks for it on its first tick, which would lock the
    // writes below again.
    state.PinLockEngaged = false;
    state.PinPromptDue = false;
    window.show();
    QCoreApplication::processEvents();

    GapMeter meter;
    qint64 worst = 0;
    auto run = [&](const char* name, const std::function<void()>& what) {
        // Let the window settle (and the status timer do its clock read) first.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        meter.reset();
        QElapsedTimer t;
        t.start();
        what();
        const qint64 gap = meter.maxGap();
        worst = std::max(worst, gap);
        std::printf("%s duration_ms=%lld max_gap_ms=%lld\n", name, static_cast<long long>(t.elapsed()),
                    static_cast<long long>(gap));
        std::fflush(stdout);
    };

    run("read_1000_bytes", [&] { link.ReadMatrixBlock(0x9800, "03E7", 1); });
    run("write_64_bytes", [&] { link.WriteMatrixBlock(0xA000, QByteArray(128, '5'), 1); });
    run("editor_open_and_ok", [&] { window.EditorButtonClick(QStringLiteral("BitBtn4")); });
    run("download_through_save", [&] { window.SAVEClick(); });
#ifdef Q_OS_UNIX
    // A matrix that stops answering: the simulator process is held stopped.
    run("write_to_silent_matrix", [&] {
        ::kill(static_cast<pid_t>(sim.processId()), SIGSTOP);
        link.WriteMatrixBlock(0xA000, "0102", 1);
        ::kill(static_cast<pid_t>(sim.processId()), SIGCONT);
    });
#endif
    std::printf("max_gap_ms=%lld\n", static_cast<long long>(worst));

    window.hide();
    link.ClosePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
