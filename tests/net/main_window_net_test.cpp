// The main window and the network dialog in server and client mode.
#include "tests/app/app_fixture.h"
#include "tests/net/net_support.h"

#include "app/tcp_ip_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

using namespace kxtest;

namespace {

// Puts the main window and the network dialog on a link in the server or client role and checks
// what they show, refuse and record. A test calls createAs first, because net and dialog stay null
// until then, and the dialog is built on the same link and net that the window shows. Tests then
// set link fields by hand or exchange datagrams with a second copy on loopback. A tick() follows
// before they look at buttons, text or cursor.
class ServerClientWindow : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        a = netAddresses();
        QFile site(root + "kx_site.ini");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write("[network]\nport=" + QByteArray::number(a.port) + "\n");
    }
    // The window of a copy in this role, with its port-101 link on its own address.
    void createAs(const char* role, const QString& address) {
        // Wrapping role in a QByteArray compares the text; a plain == on two char pointers would
        // compare addresses.
        if (QByteArray(role) == "SERVER")
            settings({{kx::rec::ServerRole, "SERVER"}});
        else
            settings({{kx::rec::ClientRole, "CLIENT"}, {kx::rec::ServerAddress, a.server.toLatin1()}});
        ASSERT_TRUE(create());
        net = std::make_unique<kx::NetLink>(*link, clock);
        // Server and client share one port number, so each role binds its own loopback address and
        // both sockets can exist in this process.
        state.Site.networkBindAddress = address;
        QString error;
        if (!kx::startNetworkRole(state, *link, *net, &error))
            GTEST_SKIP() << qPrintable(error);
        dialog = std::make_unique<kx::TTCP_IP>(state, *link, *net, prompts, window.get());
        window->NetworkDialog = dialog.get();
    }
    // Runs at most 200 turns of at least 2 ms and returns silently when done() never holds, so the
    // caller has to check the result itself. The also() step is where a test lets the other copy
    // run.
    void pump(const std::function<void()>& also, const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            QCoreApplication::processEvents();
            net->receivePending();
            also();
            QThread::msleep(2);
        }
    }
    void TearDown() override {
        // Override cursors form a stack that belongs to the whole application, so one left by a
        // client test would still be there in the next test. Each restore pops one entry, hence
        // the loop.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    NetAddresses a;
    std::unique_ptr<kx::NetLink> net;
    std::unique_ptr<kx::TTCP_IP> dialog;
};

}  // namespace

TEST_F(ServerClientWindow, AServerWithAClientLocksItsCommandButtons) {
    createAs("SERVER", a.server);
    EXPECT_TRUE(window->BitBtn3->isVisibleTo(window.get()));
    net->ClientAddress = a.client;
    link->LinkOk = true;
    link->StationNumber = 12;
    tick();
    for (QPushButton* b : {window->SAVE, window->LOAD, window->RESET_B, window->OPTIONS})
        EXPECT_FALSE(b->isEnabled()) << qPrintable(b->objectName());
    // Ende and the network dialog stay usable: the operator can always let the client go.
    for (QPushButton* b : {window->EXIT_b, window->BitBtn3})
        EXPECT_TRUE(b->isEnabled()) << qPrintable(b->objectName());
    EXPECT_TRUE(net->Timer2->isActive());
    EXPECT_EQ(window->UHRZEIT->text(), "St.12");
    window->EditorButtonClick("BitBtn4");
    EXPECT_TRUE(prompts.dialogs.empty());

    net->ClientAddress.clear();
    link->LinkOk = false;
    tick();
    for (QPushButton* b : {window->EXIT_b, window->LOAD, window->OPTIONS, window->BitBtn3})
        EXPECT_TRUE(b->isEnabled()) << qPrintable(b->objectName());
    EXPECT_FALSE(net->Timer2->isActive());
    EXPECT_EQ(window->UHRZEIT->text(), "Server");
}

TEST_F(ServerClientWindow, ClosingAServerTellsItsClient) {
    createAs("SERVER", a.server);
    // A plain socket plays the client so that the raw bytes of the farewell can be compared.
    Stranger client;
    ASSERT_TRUE(client.bind(a));  // the client sits on the stranger's address here
    net->ClientAddress = a.stranger;
    link->LinkOk = true;
    link->StationNumber = 12;
    window->close();
    QList<QByteArray> got;
    // Polls because the datagram may arrive a moment after close() returns; it gives up after 100
    // turns.
    for (int i = 0; i < 100 && got.isEmpty(); ++i) {
        got += client.received();
        QThread::msleep(2);
    }
    EXPECT_EQ(got, QList<QByteArray>{"Disconnect12"});
}

TEST_F(ServerClientWindow, AClientWaitsForWriteOkBeforeTheNextEditor) {
    createAs("CLIENT", a.client);
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    ServerPeer server(a);
    QString error;
    ASSERT_TRUE(server.net.activate(&error)) << qPrintable(error);
    server.net.ClientAddress = a.client;
    server.link.LinkOk = true;
    link->LinkOk = true;
    link->WriteMatrixBlock(0xB85E, "01", 1);
    EXPECT_FALSE(net->ClientIdle);
    tick();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    window->EditorButtonClick("BitBtn4");
    EXPECT_TRUE(prompts.dialogs.empty());  // refused while the write is unanswered

    pump([&] { server.net.receivePending(); }, [&] { return server.lines.contains("9 / !B85E01"); });
    for (int i = 0; i < 3; ++i)
        server.net.Timer2Timer();
    pump([] {}, [&] { return net->ClientIdle; });
    EXPECT_TRUE(net->ClientIdle);
    tick();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ServerClientWindow, TheDialogWritesRoleAddressAndLine) {
    createAs("SERVER", a.server);
    dialog->show();
    dialog->RadioButton2->click();
    EXPECT_TRUE(link->ClientMode);
    EXPECT_FALSE(link->ServerMode);
    EXPECT_TRUE(dialog->Edit1->isEnabled());
    // The role that is off keeps a number in its record, "17" here and "18" for the client further
    // down, so just one of the two records holds its role word.
    EXPECT_EQ(record(kx::rec::ServerRole), "17");
    EXPECT_EQ(record(kx::rec::ClientRole), "CLIENT");
    dialog->Edit1->setText("10.1.2.3");
    // QLineEdit emits textEdited only for input by the user, not for setText, so the test emits
    // it.
    emit dialog->Edit1->textEdited("10.1.2.3");
    EXPECT_EQ(record(kx::rec::ServerAddress), "10.1.2.3");
    EXPECT_EQ(net->ServerAddress, "10.1.2.3");
    // LineButtons counts from 0 and ports from 1: index 6 is port 7.
    dialog->LineButtons[6]->click();
    EXPECT_EQ(link->CurrentPort, 7);
    dialog->hide();
    EXPECT_EQ(record(kx::rec::Connection), "7");

    dialog->show();
    dialog->RadioButton1->click();
    EXPECT_TRUE(link->ServerMode);
    EXPECT_FALSE(dialog->Edit1->isEnabled());
    EXPECT_EQ(record(kx::rec::ServerRole), "SERVER");
    EXPECT_EQ(record(kx::rec::ClientRole), "18");
    dialog->hide();
}

TEST_F(ServerClientWindow, AServerConnectsFromTheDialog) {
    createAs("SERVER", a.server);
    // The station byte holds decimal digits in BCD: station 4 is 0x04 and station 12 would be
    // 0x12.
    sim.poke(1, kx::mem::StationAddr, 0x04);
    dialog->show();
    dialog->LineButtons[1]->click();  // COM2
    dialog->SpinEdit1->setValue(4);
    dialog->Button2->click();
    EXPECT_TRUE(link->LinkOk);
    EXPECT_EQ(dialog->Label5->text(), "St.4 connected!");
    EXPECT_EQ(dialog->Button2->text(), "Disconnect!");
    // The same button connects and disconnects. The second click has to close COM2 as well as
    // clear LinkOk.
    dialog->Button2->click();
    EXPECT_FALSE(link->LinkOk);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_EQ(dialog->Button2->text(), "Connect!");
    dialog->hide();
}

TEST_F(ServerClientWindow, ALostWriteOkEndsTheWaitAfterFiveSeconds) {
    createAs("CLIENT", a.client);
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    link->LinkOk = true;  // connected to a server that is gone now
    link->WriteMatrixBlock(0xB85E, "01", 1);
    ASSERT_FALSE(net->ClientIdle);
    clock.advance(kx::NetAnswerWaitMs - 100);
    pump([] {}, [] { return false; });
    EXPECT_FALSE(net->ClientIdle);  // still within the wait
    clock.advance(100);
    pump([] {}, [&] { return net->ClientIdle; });
    EXPECT_TRUE(net->ClientIdle);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_TRUE(linkUi.messages.contains("TCP/IP Timeout !"));
    EXPECT_EQ(dialog->Label5->text(), "Server down!");
    tick();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
