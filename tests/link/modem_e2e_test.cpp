// The modem steps over a real pseudo-terminal against kx_matrix_sim --modem, in real time:
// test, dial, login, a block read through the call, hang up.
#include "link/modem_session.h"
#include "link/qt_serial_device.h"
#include "tests/support/processes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;
using namespace kxtest;

namespace {

TEST(ModemEndToEnd, DialLogInReadAndHangUpThroughTheSimulatedModem) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    SimProcess sim;
    QString why;
    ASSERT_TRUE(sim.start({"--link", root + "COM1", "--modem", "--password", "SESAM1", "--monitors", "21"}, &why))
        << why.toStdString();

    SteadyClock clock;
    SilentLinkUi ui;
    MatrixLink link(clock, [] { return std::make_unique<QtSerialDevice>(); }, ui, root);
    link.ModemInstalled = true;
    link.CurrentPort = 1;
    ASSERT_EQ(link.OpenPort(1), 1) << link.lastPortError().toStdString();

    ModemSession session(link);
    ModemState s;
    ASSERT_EQ(session.testModem(s), ModemSession::TestResult::Answering);
    session.dial("0301234", false);
    bool connected = false;
    for (int i = 0; i < 60 && !connected; ++i)
        connected = session.collectLine().startsWith("CONNECT");
    ASSERT_TRUE(connected) << "no CONNECT from the simulated modem";

    ASSERT_TRUE(session.login("SESAM1"));
    link.ReadMatrixBlock(0xB7F1, "0000", 1);
    ASSERT_FALSE(link.BlockFailed);
    EXPECT_EQ(link.ReceiveBuffer[0], 21);

    session.hangUp(s);
    EXPECT_FALSE(link.SlowLinkActive);
    // After the hang-up the modem is in command mode again: it answers a test.
    link.TransferBusy = false;
    session.discardAll();  // the answer to the hang-up
    EXPECT_EQ(session.testModem(s), ModemSession::TestResult::Answering);
}

}  // namespace
