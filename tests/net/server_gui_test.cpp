// The main program as a server copy, as it runs: its port-101 socket is served by the window's
// event loop alone (no test calls into the server), its link lets the window run while it
// waits for a paced matrix, and a client on loopback sends datagrams meanwhile.
#include "tests/app/app_fixture.h"
#include "tests/net/net_support.h"

#include "app/tcp_ip_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

using namespace kxtest;

namespace {

// The simulated line with the pace of a slow matrix: what the matrix answers to a write is
// held back holdMs of link time, and each wait of the link also takes up to realMs of real
// time, so that the window's timers run during a transfer. onWrite sees every write.
class PacedDevice final : public kx::SerialDevice {
public:
    PacedDevice(std::unique_ptr<SimSerialDevice> inner, VirtualClock& clock) : inner_(std::move(inner)), clock_(clock) {}
    OpenResult open(const QString& name, const kx::LineSettings& s, QString* error, int* code) override {
        return inner_->open(name, s, error, code);
    }
    bool close(QString* error) override { return inner_->close(error); }
    bool isOpen() const override { return inner_->isOpen(); }
    int bytesWaiting() override { return held() ? 0 : inner_->bytesWaiting(); }
    int bytesQueuedForOutput() override { return inner_->bytesQueuedForOutput(); }
    bool write(const uint8_t* data, int n) override {
        const bool ok = inner_->write(data, n);
        holdUntil_ = clock_.nowMs() + holdMs;
        if (onWrite)
            onWrite();
        return ok;
    }
    bool readByte(uint8_t* b) override { return !held() && inner_->readByte(b); }
    bool waitForInput(int ms) override {
        if (realMs > 0)
            QThread::msleep(static_cast<unsigned long>(std::min(ms, realMs)));
        if (held()) {
            clock_.advance(std::min<int64_t>(ms, holdUntil_ - clock_.nowMs()));
            return !held() && inner_->bytesWaiting() > 0;
        }
        return inner_->waitForInput(ms);
    }
    void discardInput() override { inner_->discardInput(); }

    int holdMs = 0;
    int realMs = 0;
    std::function<void()> onWrite;

private:
    bool held() const { return clock_.nowMs() < holdUntil_; }
    std::unique_ptr<SimSerialDevice> inner_;
    VirtualClock& clock_;
    int64_t holdUntil_ = 0;
};

class ServerClientGuiServer : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        a = netAddresses();
        QFile site(root + "kx_site.ini");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write("[network]\nport=" + QByteArray::number(a.port) + "\nsession_timeout=" + sessionTimeout + "\n");
        site.close();
        settings({{kx::rec::ServerRole, "SERVER"}});
        linkUiOverride = &guiUi;
        wrapDevice = [this](std::unique_ptr<SimSerialDevice> d) -> std::unique_ptr<kx::SerialDevice> {
            auto p = std::make_unique<PacedDevice>(std::move(d), clock);
            paced = p.get();
            return p;
        };
        ASSERT_TRUE(create());
        // The server's PIN entered: it performs its client's writes (and asks for no PIN later).
        state.PinLockEngaged = false;
        state.PinPromptDue = false;
        parent = window.get();
        state.Site = kx::SiteSettings::load(root);
        state.Site.networkBindAddress = a.server;
        net = std::make_unique<kx::NetLink>(*link, clock);
        QString error;
        if (!kx::startNetworkRole(state, *link, *net, &error))
            GTEST_SKIP() << qPrintable(error);
        dialog = std::make_unique<kx::TTCP_IP>(state, *link, *net, prompts, window.get());
        window->NetworkDialog = dialog.get();
        if (!client.socket.bind(QHostAddress(a.client), a.port, QAbstractSocket::DontShareAddress) || !stranger.bind(a))
            GTEST_SKIP() << "loopback port not available";
        client.port = a.port;
        sim.poke(1, kx::mem::StationAddr, 0x12);
    }
    void TearDown() override {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Runs the window's event loop, nothing else, until done() or ms of real time.
    bool runWindow(const std::function<bool()>& done, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            collect();
            if (done())
                return true;
            QThread::msleep(1);
        }
        return false;
    }
    void collect() {
        got += client.received();
        strangerGot += stranger.received();
    }
    bool clientGot(const QByteArray& d) const { return got.contains(d); }
    bool clientGotStart(const QByteArray& prefix) const {
        return std::any_of(got.begin(), got.end(), [&](const QByteArray& d) { return d.startsWith(prefix); });
    }

    void connectClient() {
        client.send(kx::connectMessage(2, 12), a.server);
        ASSERT_TRUE(runWindow([&] { return clientGot(kx::netmsg::ConnectOk); }))
            << qPrintable(dialog->Label5->text());
        ASSERT_TRUE(net->clientConnected());
        // The server reads the base parameters after connecting; then it is idle.
        ASSERT_TRUE(runWindow([&] { return !link->operationInProgress(); }));
    }

    QByteArray sessionTimeout = "60";
    NetAddresses a;
    QWidget* parent = nullptr;
    kx::GuiLinkUi guiUi{prompts, parent};
    PacedDevice* paced = nullptr;
    std::unique_ptr<kx::NetLink> net;
    std::unique_ptr<kx::TTCP_IP> dialog;
    Stranger client;  // the client copy: a plain socket on the client's address
    Stranger stranger;
    QList<QByteArray> got, strangerGot;
};

}  // namespace

TEST_F(ServerClientGuiServer, DatagramsThatArriveDuringARequestAreServed) {
    connectClient();
    for (int i = 0; i < 4; ++i)
        sim.poke(1, static_cast<uint16_t>(0xB85E + i), static_cast<uint8_t>(0xA1 + i));
    sim.poke(1, 0xB7F0, 0x30);
    sim.poke(1, 0xB7F1, 0x09);
    // While the server's link waits for the matrix's answer to the first request, the client's
    // second request and a stranger's datagram arrive.
    paced->holdMs = 40;
    bool sent = false;
    paced->onWrite = [&] {
        if (sent)
            return;
        sent = true;
        client.send("?B7F00001", a.server);
        stranger.send("!B85EFF", a.server);
    };
    client.send("?B85E0003", a.server);
    const QByteArray first = QByteArray("*B85E") + char(0xA1) + char(0xA2) + char(0xA3) + char(0xA4);
    const QByteArray second = QByteArray("*B7F0") + char(0x30) + char(0x09);
    EXPECT_TRUE(runWindow([&] { return clientGot(first) && clientGot(second); }))
        << "answers: " << got.size() << ", sent during the request: " << sent;
    EXPECT_TRUE(sent);
    EXPECT_TRUE(runWindow([&] { return !strangerGot.isEmpty(); }));
    EXPECT_EQ(strangerGot, QList<QByteArray>{"Server in Use!Client: " + a.client.toLatin1()});
    EXPECT_EQ(sim.peek(1, 0xB85E), 0xA1);

    // The server has not gone deaf: a request after the rush is answered too.
    paced->onWrite = {};
    got.clear();
    client.send("?B85E0000", a.server);
    EXPECT_TRUE(runWindow([&] { return clientGot(QByteArray("*B85E") + char(0xA1)); }));
}

TEST_F(ServerClientGuiServer, WriteOkOnlyOnceTheMatrixAcknowledged) {
    connectClient();
    ASSERT_TRUE(net->Timer2->isActive());
    // The matrix stops answering: the write's retries take the link a few real seconds here,
    // in which Timer2 ticks many times.
    paced->realMs = 5;
    sim.setSilent(true);
    client.send("!B85E0A", a.server);
    EXPECT_TRUE(runWindow([&] { return clientGot(kx::netmsg::WriteFailed) || clientGot(kx::netmsg::WriteOk); }, 30000));
    EXPECT_FALSE(clientGot(kx::netmsg::WriteOk));
    EXPECT_TRUE(clientGot(kx::netmsg::WriteFailed));

    // With the matrix back, a write that it acknowledges is answered "Write ok".
    sim.setSilent(false);
    paced->realMs = 0;
    got.clear();
    client.send("!B85E0B", a.server);
    EXPECT_TRUE(runWindow([&] { return clientGot(kx::netmsg::WriteOk) || clientGot(kx::netmsg::WriteFailed); }));
    EXPECT_TRUE(clientGot(kx::netmsg::WriteOk));
    EXPECT_EQ(sim.peek(1, 0xB85E), 0x0B);
}

TEST_F(ServerClientGuiServer, EndeAndTheNetworkDialogStayUsableWithAClient) {
    connectClient();
    tick();
    for (QPushButton* b : {window->SAVE, window->LOAD, window->RESET_B, window->OPTIONS})
        EXPECT_FALSE(b->isEnabled()) << qPrintable(b->objectName());
    for (QPushButton* b : {window->EXIT_b, window->BitBtn3})
        EXPECT_TRUE(b->isEnabled()) << qPrintable(b->objectName());
    // The operator lets the client go from the network dialog.
    dialog->show();
    ASSERT_TRUE(dialog->Button2->isEnabled());
    EXPECT_EQ(dialog->Button2->text(), "Disconnect!");
    dialog->Button2->click();
    EXPECT_TRUE(runWindow([&] { return clientGot(kx::netmsg::DisconnectOk); }));
    EXPECT_FALSE(net->clientConnected());
    EXPECT_FALSE(link->LinkOk);
    dialog->hide();
}

class ServerClientGuiSession : public ServerClientGuiServer {
protected:
    void SetUp() override {
        sessionTimeout = "5";
        ServerClientGuiServer::SetUp();
    }
};

TEST_F(ServerClientGuiSession, ASilentClientsSessionIsReleased) {
    connectClient();
    // Four seconds of silence keep the session; the fifth releases it.
    clock.advance(4000);
    runWindow([] { return false; }, 400);
    EXPECT_TRUE(net->clientConnected());
    clock.advance(1000);
    EXPECT_TRUE(runWindow([&] { return clientGot(kx::netmsg::DisconnectOk); }, 3000));
    EXPECT_FALSE(net->clientConnected());
    EXPECT_FALSE(link->LinkOk);
    // Another copy may connect now.
    stranger.send(kx::connectMessage(2, 12), a.server);
    EXPECT_TRUE(runWindow([&] { return strangerGot.contains(kx::netmsg::ConnectOk); }));
    EXPECT_EQ(net->ClientAddress, a.stranger);
}
