// The link's serial receive path fed by a scripted device: whatever bytes arrive, in whatever
// portions, reads and writes end without harm in virtual time, and a read the link takes as
// good consists of 16-byte chunks that arrived as such, each followed by its checksum.
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "link/serial_device.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/virtual_clock.h"

#include <deque>

using namespace kxfuzz;

namespace {

// Each byte the program writes releases the next portion of the script to the input queue.
class ScriptedDevice final : public kx::SerialDevice {
public:
    ScriptedDevice(Input& script, kxtest::VirtualClock& clock) : script_(script), clock_(clock) {}
    OpenResult open(const QString&, const kx::LineSettings&, QString*, int*) override {
        open_ = true;
        return OpenResult::Ok;
    }
    bool close(QString*) override {
        open_ = false;
        return true;
    }
    bool isOpen() const override { return open_; }
    int bytesWaiting() override { return static_cast<int>(rx_.size()); }
    int bytesQueuedForOutput() override { return 0; }
    bool write(const uint8_t*, int n) override {
        for (int i = 0; i < n; ++i)
            release();
        return open_;
    }
    bool readByte(uint8_t* b) override {
        if (rx_.empty())
            return false;
        *b = rx_.front();
        rx_.pop_front();
        return true;
    }
    bool waitForInput(int ms) override {
        if (rx_.empty())
            clock_.advance(ms);
        return !rx_.empty();
    }
    void discardInput() override { rx_.clear(); }

    QByteArray served;  // every byte put into the input queue, in order

private:
    void release() {
        for (const char c : script_.bytes(script_.byte() % 24)) {
            rx_.push_back(static_cast<uint8_t>(c));
            served += c;
        }
    }
    Input& script_;
    kxtest::VirtualClock& clock_;
    std::deque<uint8_t> rx_;
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    kxtest::VirtualClock clock;
    kx::SilentLinkUi ui;
    ScriptedDevice* dev = nullptr;
    kx::MatrixLink link(
        clock,
        [&] {
            auto d = std::make_unique<ScriptedDevice>(in, clock);
            dev = d.get();
            return d;
        },
        ui);
    link.CurrentPort = 1;
    FUZZ_CHECK(link.OpenPort(1) == 1, "the scripted port does not open");
    link.FramedMode = true;
    link.LinkOk = true;

    for (int op = 0; op < 4 && !in.empty(); ++op) {
        const int address = 0x9800 + in.u16() % 0x6000;
        if (in.flag()) {
            const int count = in.byte();  // up to 256 bytes, 16 chunks
            dev->served.clear();
            link.ReadMatrixBlock(address, kx::WordToHex(count), 1);
            FUZZ_CHECK(link.BlockFailed == !link.LinkOk, "BlockFailed %d with LinkOk %d", link.BlockFailed, link.LinkOk);
            if (link.BlockFailed)
                continue;
            // The chunks as the link counts them.
            int further = count / 16, lastLen = count % 16 + 1;
            if (count >= 16 && count % 16 == 0) {
                --further;
                lastLen = 16;
            }
            for (int chunk = 0; chunk <= further; ++chunk) {
                const int len = chunk == further ? lastLen : 16;
                QByteArray piece(reinterpret_cast<const char*>(link.ReceiveBuffer.data()) + 16 * chunk, len);
                unsigned sum = 0;
                for (const char c : piece)
                    sum += static_cast<uint8_t>(c);
                piece += static_cast<char>(sum & 0xFF);
                FUZZ_CHECK(dev->served.contains(piece), "chunk %d of a good read never arrived with its checksum", chunk);
            }
        } else {
            const QByteArray bytes = in.bytes(1 + in.byte() % 40);
            link.WriteMatrixBlock(address, kx::bytesToHex(bytes), 1);
            // An empty write is refused before the line is touched.
            FUZZ_CHECK(link.RequestRefused == bytes.isEmpty(), "RequestRefused %d for %lld bytes", link.RequestRefused,
                       (long long)bytes.size());
            if (!link.RequestRefused)
                FUZZ_CHECK(link.BlockFailed == !link.LinkOk, "BlockFailed %d with LinkOk %d", link.BlockFailed, link.LinkOk);
        }
        link.LinkOk = true;
    }
    return 0;
}
