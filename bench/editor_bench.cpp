// Editor opening benchmark: opens every editor the registry knows against kx_matrix_sim paced
// like a real line (19200 baud ",e,8,2") and counts the reads each opening sends:
//   NAME bytes_read=N reads=N duplicate_bytes=N open_ms=N
// (reads: block read requests on the line, retries included; duplicate_bytes: bytes of this
// opening that an earlier request of the same opening had already asked for), and as its last
// line the duplicates of all openings: duplicate_bytes=N. It prints figures and never fails on
// them.
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "bench/paced_installation.h"
#include "common/settings_file.h"
#include "editors/editor_support.h"
#include "link/qt_serial_device.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <set>

namespace {

// The block read requests the program sends: "?M", address and count (last offset) as two bytes
// each, then the checksum.
struct ReadCounter {
    int reads = 0;
    long bytes = 0;
    long duplicates = 0;
    std::set<int> seen;
    std::vector<uint8_t> tail;

    void reset() {
        reads = 0;
        bytes = 0;
        duplicates = 0;
        seen.clear();
        tail.clear();
    }
    void sent(uint8_t b) {
        tail.push_back(b);
        if (tail.size() > 6)
            tail.erase(tail.begin());
        if (tail.size() == 6 && tail[0] == '?' && tail[1] == 'M') {
            const int address = tail[2] << 8 | tail[3];
            const int count = (tail[4] << 8 | tail[5]) + 1;
            ++reads;
            bytes += count;
            for (int a = address; a < address + count; ++a)
                if (!seen.insert(a).second)
                    ++duplicates;
            tail.clear();
        }
    }
};

// The serial device of the program, watched on its way out.
class CountingDevice : public kx::SerialDevice {
public:
    CountingDevice(std::unique_ptr<kx::SerialDevice> d, ReadCounter& c) : d_(std::move(d)), c_(c) {}
    OpenResult open(const QString& name, const kx::LineSettings& s, QString* error, int* code) override {
        return d_->open(name, s, error, code);
    }
    bool close(QString* error) override { return d_->close(error); }
    bool isOpen() const override { return d_->isOpen(); }
    int bytesWaiting() override { return d_->bytesWaiting(); }
    int bytesQueuedForOutput() override { return d_->bytesQueuedForOutput(); }
    bool write(const uint8_t* data, int n) override {
        for (int i = 0; i < n; ++i)
            c_.sent(data[i]);
        return d_->write(data, n);
    }
    bool readByte(uint8_t* b) override { return d_->readByte(b); }
    bool waitForInput(int ms) override { return d_->waitForInput(ms); }
    void discardInput() override { d_->discardInput(); }

private:
    std::unique_ptr<kx::SerialDevice> d_;
    ReadCounter& c_;
};

// Every dialog is shown (which reads its regions) and closed with Cancel: the bench writes
// nothing. Questions are answered No.
class BenchPrompts : public kx::UserPrompts {
public:
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool retry(QWidget*, const QString&) override { return false; }
    bool yesNo(QWidget*, const QString&) override { return false; }
    bool confirm(QWidget*, const QString&, const kx::ProgramState&) override { return false; }
    int runDialog(QDialog& d) override {
        const bool first = !opened;
        opened = true;
        d.show();  // reads the regions
        if (first)
            openMs = timer.elapsed();
        d.hide();
        return QDialog::Rejected;
    }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&) override { return {}; }

    QElapsedTimer timer;
    bool opened = false;
    qint64 openMs = 0;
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
    QWidget* dialogParent = nullptr;
    kx::GuiLinkUi linkUi(prompts, dialogParent);
    ReadCounter counter;
    kx::MatrixLink link(
        clock, [&counter] { return std::make_unique<CountingDevice>(std::make_unique<kx::QtSerialDevice>(), counter); },
        linkUi);
    state.PinPromptDue = false;
    state.CaptionsDue = false;
    kx::TKX_MAIN window(state, link, prompts);
    kx::registerEditors(window);
    dialogParent = &window;
    if (!window.FormCreate(inst.dir.path()) || !link.LinkOk) {
        std::fprintf(stderr, "the simulator does not answer on COM1\n");
        return 2;
    }
    window.timer1()->stop();  // no clock reads of the status line between the openings

    long allDuplicates = 0;
    for (const QString& editor : window.editorNames()) {
        counter.reset();
        prompts.opened = false;
        prompts.timer.start();
        window.EditorButtonClick(editor);
        if (!prompts.opened)
            continue;  // an editor this connection does not open
        allDuplicates += counter.duplicates;
        std::printf("%s bytes_read=%ld reads=%d duplicate_bytes=%ld open_ms=%lld\n", qPrintable(editor), counter.bytes,
                    counter.reads, counter.duplicates, static_cast<long long>(prompts.openMs));
        std::fflush(stdout);
        link.LinkOk = true;
    }
    std::printf("duplicate_bytes=%ld\n", allDuplicates);

    link.ClosePort();
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
