// The editor sweep: every editor the registry knows, and every sub-dialog its buttons open, held
// to the guarantees of the write path on each connection: after a read that failed on opening
// nothing is written whatever is clicked; under the PIN lock nothing is written; a write that
// fails in the middle of OK leaves the dialog open and its report names exactly what the matrix
// stored; and every byte written lands in a bank the connection reaches, inside the regions the
// editor declares. A new editor is swept as soon as it is registered.
#include "tests/editors/editor_sweep_walker.h"
#include "tests/editors/editor_window_fixture.h"
#include "tests/net/net_support.h"

#include "app/main_window.h"
#include "app/tcp_ip_dlg.h"
#include "editors/editor_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTabWidget>
#include <map>
#include <set>

using namespace kx;
using namespace kxtest;

namespace {

enum class Transport { Serial0, Serial4, Serial5, Offline, Client4 };

const char* transportName(Transport t) {
    switch (t) {
    case Transport::Serial0: return "Serial0";
    case Transport::Serial4: return "Serial4";
    case Transport::Serial5: return "Serial5";
    case Transport::Offline: return "Offline";
    case Transport::Client4: return "Client4";
    }
    return "";
}

struct Written {
    int bank;
    int address;
    bool operator<(const Written& o) const { return bank != o.bank ? bank < o.bank : address < o.address; }
    bool operator==(const Written& o) const { return bank == o.bank && address == o.address; }
};

// The server copy a client run reaches: the program in server mode on a loopback address of its
// own, its line on the fixture's simulated matrix, its time the fixture's clock. It counts the
// write requests ("!") it received.
struct ServerCopy {
    ServerCopy(VirtualClock& clock, kxsim::MatrixSimEngine& sim, const NetAddresses& a)
        : link(clock, [&clock, &sim]() -> std::unique_ptr<kx::SerialDevice> {
              return std::make_unique<SimSerialDevice>(sim, clock);
          }, ui, dir.path() + "/"),
          net(link, clock) {
        link.ServerMode = true;
        net.setPort(a.port);
        net.setBindAddress(QHostAddress(a.server));
        QObject::connect(&net, &kx::NetLink::datagramListed, [this](const QString& l) {
            if (l.section(QStringLiteral(" / "), 1).startsWith(QLatin1Char('!')))
                ++writeRequests;
        });
    }
    QTemporaryDir dir;
    NetUi ui;
    kx::MatrixLink link;
    kx::NetLink net;
    size_t writeRequests = 0;
};

class EditorSweep : public EditorWindowFixture, public DialogWalker, public ::testing::WithParamInterface<Transport> {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        const Transport t = GetParam();
        if (t == Transport::Client4) {
            clientSetUp();
            return;
        }
        if (t == Transport::Offline) {
            readBaseParametersOffline = true;
            offline();
            dispatch(prompts);
            return;
        }
        const int type = t == Transport::Serial0 ? 0 : t == Transport::Serial4 ? 4 : 5;
        sim.poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(type));
        online();
        link->ReadBaseParameters();
        if (type >= 4)
            link->markType4SecondGeneration();
        dispatch(prompts);
    }
    void prepareImages() override {
        ImageFiles f = files();
        f.poke(1, mem::CameraCountAddr, 16);
        f.poke(1, mem::MonitorCountAddr, 8);
        f.poke(1, mem::MatrixTypeAddr, 4);
    }
    void TearDown() override {
        if (!clientRun())
            return;
        // The window refers to the client's network link until it is gone.
        window.reset();
        net.reset();
        server.reset();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    bool offlineRun() const { return GetParam() == Transport::Offline; }
    bool clientRun() const { return GetParam() == Transport::Client4; }

    // Client mode on a type 4: the window is a client copy on a loopback address, the server
    // copy in this process reaches the simulated matrix. While the client waits for an answer
    // the server takes its datagrams and the time goes on (the server's Timer2 with it).
    void clientSetUp() {
        a_ = netAddresses();
        QFile site(root + "kx_site.ini");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write("[network]\nport=" + QByteArray::number(a_.port) + "\n");
        site.close();
        settings({{rec::ClientRole, "CLIENT"}, {rec::ServerAddress, a_.server.toLatin1()}});
        sim.poke(1, mem::MatrixTypeAddr, 4);
        sim.poke(1, mem::StationAddr, 0x01);
        ASSERT_TRUE(create());
        ASSERT_TRUE(link->ClientMode);
        net = std::make_unique<NetLink>(*link, clock);
        state.Site.networkBindAddress = a_.client;
        server = std::make_unique<ServerCopy>(clock, sim, a_);
        QString error;
        if (!server->net.activate(&error) || !startNetworkRole(state, *link, *net, &error))
            GTEST_SKIP() << "loopback port not available: " << qPrintable(error);
        QObject::connect(net.get(), &NetLink::connectionChanged, [this](bool up) { clientUp_ = up; });
        ready();
        link->CurrentPort = 5;  // the line of the server copy the client parametrizes
        linkUi.onKeepAlive = [this] { serve(); };
        connectClient();
        dispatch(prompts);
    }
    // One turn of the server copy: its datagrams, then its Timer2 in the fixture's time.
    void serve() {
        server->net.receivePending();
        clock.advance(100);
        while (clock.nowMs() - serverTickMs_ >= Timer2IntervalMs) {
            serverTickMs_ += Timer2IntervalMs;
            server->net.Timer2Timer();
        }
    }
    bool pump(const std::function<bool()>& done, int turns = 400) {
        for (int i = 0; i < turns; ++i) {
            QCoreApplication::processEvents();
            serve();
            net->receivePending();
            if (done())
                return true;
            QThread::msleep(1);
        }
        return false;
    }
    // Connects the client to line 5, station 1 of the server and reads its base parameters.
    void connectClient() {
        clientUp_ = false;
        net->ServerAddress = a_.server;
        link->StationNumber = 1;
        net->clientConnect();
        ASSERT_TRUE(pump([this] { return clientUp_ && !net->baseReadPending() && link->LinkOk; }))
            << "the server copy did not connect: " << link->CurrentPort << " " << qPrintable(net->ServerAddress);
        server->net.Timer2->stop();  // it ticks in the fixture's time (serve)
        ASSERT_EQ(link->MatrixType, 4);
        link->markType4SecondGeneration();
    }
    // Every request the client sent is worked off and acknowledged.
    void settle() {
        pump([this] { return net->ClientIdle && !server->net.socket()->hasPendingDatagrams(); });
        pump([] { return false; }, 3);
    }

    // What the program stored since the last snapshot: the simulator's write log online, the
    // bytes of the offline images that changed offline.
    void snapshot() {
        if (clientRun())
            settle();
        sim.clearWriteLog();
        for (int b = 1; b <= 4; ++b)
            images_[static_cast<size_t>(b - 1)] = offlineRun() ? files().all(b) : QByteArray();
    }
    std::vector<Written> writtenSince() {
        std::vector<Written> r;
        if (clientRun())
            settle();
        if (!offlineRun()) {
            for (const auto& w : sim.writeLog())
                r.push_back({w.bank, w.addr});
            return r;
        }
        for (int b = 1; b <= 4; ++b) {
            const QByteArray now = files().all(b);
            const QByteArray& before = images_[static_cast<size_t>(b - 1)];
            for (qsizetype i = 0; i < std::min(now.size(), before.size()); ++i)
                if (now[i] != before[i])
                    r.push_back({b, mem::ImageBase + static_cast<int>(i)});
        }
        return r;
    }
    // Write attempts that left the program: command frames online, write requests the server
    // copy received in client mode, changed image bytes offline.
    size_t writeAttemptsSince(size_t from) {
        if (clientRun()) {
            settle();
            return server->writeRequests - from;
        }
        return offlineRun() ? writtenSince().size() : dev->commandAddresses('!', from).size();
    }
    size_t wireMark() const {
        if (clientRun())
            return server->writeRequests;
        return offlineRun() ? 0 : dev->wire.size();
    }

    // The matrix answers again; a client that lost its server (a read not answered) connects
    // anew, as its user would.
    void resetMatrix() {
        sim.setSilent(false);
        if (clientRun()) {
            settle();
            if (!link->LinkOk || net->ServerAddress.isEmpty())
                connectClient();
            return;
        }
        link->LinkOk = true;
        link->LinkCheckDue = false;
    }
    // The banks this connection reaches: a serial line and a server copy name bank 1, and on
    // type 4 bank 3 (at address − 0x8000); the offline images hold every bank.
    bool reachable(int bank) const {
        switch (GetParam()) {
        case Transport::Offline:
            return bank >= 1 && bank <= 4;
        case Transport::Serial4:
        case Transport::Client4:
            return bank == 1 || bank == 3;
        default:
            return bank == 1;
        }
    }

    std::array<QByteArray, 4> images_;
    NetAddresses a_;
    std::unique_ptr<ServerCopy> server;
    std::unique_ptr<NetLink> net;
    bool clientUp_ = false;
    int64_t serverTickMs_ = 0;
};

// Offline a read fails when the image of bank 1 is missing; online when the matrix is silent.
class ReadsFail {
public:
    ReadsFail(bool offline, kxsim::MatrixSimEngine& sim, const QString& image)
        : offline_(offline), sim_(sim), image_(image) {
        if (offline_)
            QFile::rename(image_, image_ + ".away");
        else
            sim_.setSilent(true);
    }
    void end() {
        if (offline_)
            QFile::rename(image_ + ".away", image_);
        else
            sim_.setSilent(false);
    }

private:
    bool offline_;
    kxsim::MatrixSimEngine& sim_;
    QString image_;
};

TEST_P(EditorSweep, AFailedReadOnOpeningIsSaidAndNothingIsWrittenWhateverIsClicked) {
    QElapsedTimer timer;
    timer.start();
    for (const QString& editor : window->editorNames()) {
        SCOPED_TRACE(qPrintable(editor));
        opened.clear();
        prompts.messages.clear();
        snapshot();
        const size_t from = wireMark();
        ReadsFail fail(offlineRun(), sim, files().path(1));
        bool shown = false;
        open(*window, editor, [&](QDialog& d) {
            shown = true;
            reached.insert(d.objectName());
            if (qobject_cast<EditorDialog*>(&d))
                EXPECT_FALSE(prompts.messages.empty()) << "the failed read is said at once";
            walk(d);  // with the matrix still away
        });
        fail.end();
        resetMatrix();
        if (!shown)
            continue;  // an editor this connection does not open (client-only rules)
        EXPECT_EQ(writeAttemptsSince(from), 0u) << "no write left the program";
        // The matrix is back: whatever is clicked in the editor still writes nothing until it
        // has read again.
        opened.clear();
        snapshot();
        const size_t again = wireMark();
        ReadsFail fail2(offlineRun(), sim, files().path(1));
        open(*window, editor, [&](QDialog& d) {
            fail2.end();
            resetMatrix();
            auto* e = qobject_cast<EditorDialog*>(&d);
            if (!e)
                return;
            // Sub-dialogs that open now read afresh and may write; only the editor's own paths
            // are tried here.
            onDialog = [](QDialog& sub) { sub.reject(); };
            walk(d);
            EXPECT_EQ(writeAttemptsSince(again), 0u) << qPrintable(d.objectName());
        });
        fail2.end();
        resetMatrix();
    }
    EXPECT_FALSE(reached.empty());
    std::cout << "[ sweep    ] " << transportName(GetParam()) << ": " << reached.size() << " forms reached in "
              << timer.elapsed() << " ms\n";
}

TEST_P(EditorSweep, UnderThePinLockNothingIsWritten) {
    for (const QString& editor : window->editorNames()) {
        SCOPED_TRACE(qPrintable(editor));
        opened.clear();
        state.PinLockEngaged = true;
        snapshot();
        const size_t from = wireMark();
        open(*window, editor, [&](QDialog& d) { walk(d); });
        EXPECT_EQ(writeAttemptsSince(from), 0u);
        state.PinLockEngaged = false;
        resetMatrix();
    }
}

// Every byte every editor writes, with every button clicked and OK pressed, lies in a region
// the editor declares and in a bank the connection reaches.
TEST_P(EditorSweep, EveryWriteLandsInsideTheDeclaredRegionsOfAReachableBank) {
    QElapsedTimer timer;
    timer.start();
    size_t bytes = 0;
    std::set<int> banks;
    for (const QString& editor : window->editorNames()) {
        SCOPED_TRACE(qPrintable(editor));
        const EditorAttributes* a = window->editorAttributes(editor);
        ASSERT_NE(a, nullptr);
        opened.clear();
        snapshot();
        open(*window, editor, [&](QDialog& d) { walk(d); });
        resetMatrix();
        const std::vector<Written> written = writtenSince();
        bytes += written.size();
        for (const Written& w : written) {
            banks.insert(w.bank);
            EXPECT_TRUE(reachable(w.bank)) << "bank " << w.bank;
            auto in = [&](int bank, int address) {
                return std::any_of(a->regions.begin(), a->regions.end(), [&](const WriteRegion& r) {
                    return address >= r.first && address <= r.last && (r.banks >> bank & 1u);
                });
            };
            if (!in(w.bank, w.address)) {
                ADD_FAILURE() << "bank " << w.bank << " address " << std::hex << w.address << " lies outside the regions";
                break;
            }
        }
    }
    EXPECT_GT(bytes, 0u) << "the editors wrote something to check";
    std::cout << "[ sweep    ] " << transportName(GetParam()) << ": " << bytes << " bytes written in banks";
    for (int b : banks)
        std::cout << ' ' << b;
    std::cout << " in " << timer.elapsed() << " ms\n";
}

// A write that fails in the middle of OK (the matrix falls silent after one more data frame):
// the dialog stays open, says so, and the blocks its report names as written are exactly the
// bytes the matrix stored. A client learns of the failure from the server's answer to all its
// writes since the last one: those it names as not confirmed may or may not have landed, so
// what the matrix stored lies between the blocks named as written and those with the
// unconfirmed ones. Every editor dialog the sweep reaches is tried once.
TEST_P(EditorSweep, AWriteThatFailsMidOkLeavesTheDialogOpenAndTheReportTrue) {
    if (offlineRun())
        GTEST_SKIP() << "an offline image write does not fail part-way";
    std::set<QString> tried;
    size_t failed = 0;
    std::function<void(QDialog&)> tryOk = [&](QDialog& d) {
        auto* e = qobject_cast<EditorDialog*>(&d);
        if (!e || tried.count(d.objectName()) || ++opened[d.objectName()] > 2) {
            if (!e && opened[d.objectName()] <= 2)
                walk(d);  // a selection: its buttons lead to the editors
            return;
        }
        tried.insert(d.objectName());
        if (clientRun())
            settle();
        sim.clearWriteLog();
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 2});
        const size_t messages = prompts.messages.size();
        onDialog = [](QDialog& sub) { sub.reject(); };
        e->OKBtn->click();
        onDialog = tryOk;
        std::vector<Written> named;
        for (const MatrixAccess::Block& b : e->access().written())
            for (int i = 0; i < b.bytes; ++i)
                named.push_back({b.bank, b.address + i});
        std::vector<Written> unconfirmed;
        for (const MatrixAccess::Block& b : e->access().unconfirmed())
            for (int i = 0; i < b.bytes; ++i)
                unconfirmed.push_back({b.bank, b.address + i});
        std::vector<Written> stored = writtenSince();
        std::sort(named.begin(), named.end());
        std::sort(stored.begin(), stored.end());
        if (!clientRun()) {
            EXPECT_TRUE(unconfirmed.empty()) << qPrintable(d.objectName());
            EXPECT_EQ(named, stored) << qPrintable(d.objectName());
        } else {
            std::vector<Written> mayHave = named;
            mayHave.insert(mayHave.end(), unconfirmed.begin(), unconfirmed.end());
            std::sort(mayHave.begin(), mayHave.end());
            EXPECT_TRUE(std::includes(stored.begin(), stored.end(), named.begin(), named.end()))
                << qPrintable(d.objectName()) << " names a block as written that the matrix did not store";
            EXPECT_TRUE(std::includes(mayHave.begin(), mayHave.end(), stored.begin(), stored.end()))
                << qPrintable(d.objectName()) << " stored bytes its report names neither written nor unconfirmed";
        }
        if (e->access().writeFailed()) {
            ++failed;
            EXPECT_TRUE(d.isVisible()) << qPrintable(d.objectName()) << " closed after a failed write";
            EXPECT_GT(prompts.messages.size(), messages) << qPrintable(d.objectName());
        }
        if (clientRun()) {
            resetMatrix();
        } else {
            sim.setSilent(false);
            link->LinkOk = true;
        }
        if (d.isVisible())
            d.reject();
    };
    for (const QString& editor : window->editorNames()) {
        SCOPED_TRACE(qPrintable(editor));
        opened.clear();
        onDialog = tryOk;
        window->EditorButtonClick(editor);
        resetMatrix();
    }
    EXPECT_FALSE(tried.empty());
    EXPECT_GT(failed, 0u);
    std::cout << "[ sweep    ] " << transportName(GetParam()) << ": " << tried.size() << " editor dialogs tried, "
              << failed << " failed mid-OK\n";
}

INSTANTIATE_TEST_SUITE_P(Transports, EditorSweep,
                         ::testing::Values(Transport::Serial0, Transport::Serial4, Transport::Serial5, Transport::Offline,
                                           Transport::Client4),
                         [](const ::testing::TestParamInfo<Transport>& i) { return std::string(transportName(i.param)); });

}  // namespace
