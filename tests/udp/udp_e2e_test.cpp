// The network paths end to end against kx_matrix_sim as a process: the monitor on the serial
// link (a real pseudo-terminal) and on UDP 9001, the main window in UDP mode with its network
// form, and kxctl --udp.
#include "app/main_window.h"
#include "app/tcp_form.h"
#include "app/tx_rx_dlg.h"
#include "common/settings_file.h"
#include "common/settings_values.h"
#include "link/qt_serial_device.h"
#include "tests/udp/udp_support.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

namespace kxtest {
namespace {

// Runs a monitor's receive loop until its list has n lines (at most maxMs).
QStringList monitorLines(kx::TTX_RX_Dlg& dlg, int n, int maxMs = 3000) {
    // n counts all lines since the dialog was made, not new ones, so callers cut off the earlier
    // lines with mid(). If the lines don't come in time, the short list is returned and the
    // caller's comparison shows what did arrive.
    QElapsedTimer t;
    t.start();
    while (dlg.ListBox1->count() < n && t.elapsed() < maxMs) {
        // The callers stop Timer1 first, so each poll is run here by hand and no event loop is
        // needed.
        dlg.Timer1Timer();
        QThread::msleep(2);
    }
    QStringList r;
    for (int i = 0; i < dlg.ListBox1->count(); ++i)
        r << dlg.ListBox1->item(i)->text();
    return r;
}

// Gives each test its own loopback addresses, temporary directory and simulator process. A test
// calls startSim() with its own matrix options and then has to ask IsSkipped().
class AgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        addrs = loopbackPair();
        root = dir.path() + "/";
        QString why;
        // Ports held by another program on either address say nothing about the code, so the test
        // is skipped, not failed.
        if (!portsFree(addrs.program, &why) || !portsFree(addrs.matrix, &why))
            GTEST_SKIP() << qPrintable(why);
    }
    void startSim(const QStringList& extra) {
        QString why;
        if (!sim.start(QStringList{"--udp", addrs.matrix, "--log"} + extra, &why)) {
            // GTEST_SKIP returns from this helper alone, not from the test, which is why every
            // test checks IsSkipped() right after the call. A bind refusal skips; any other start
            // failure fails.
            if (why.contains("cannot bind"))
                GTEST_SKIP() << qPrintable(why);
            FAIL() << qPrintable(why);
        }
    }

    LoopbackPair addrs;
    QTemporaryDir dir;
    QString root;
    // Declared last and so destroyed first: the simulator object goes before the temporary
    // directory in which it may have its COM1 link.
    SimProcess sim;
};

// --- the monitor on both links ----------------------------------------------------------

class MonitorAgainstSimulator : public AgainstSimulator, public ::testing::WithParamInterface<bool> {};

// Both parameter values run the same steps and expect the same list lines, so the monitor's
// display must not depend on the transport. The datagram check at the end is for UDP alone.
TEST_P(MonitorAgainstSimulator, SwitchesRaisesAlarmsAndShowsStatusReplies) {
    const bool viaUdp = GetParam();
    // The simulator offers its serial link under the same root that the MatrixLink below receives,
    // so port 1 leads to this COM1. startSim() adds the UDP address in both modes.
    startSim({"--link", root + "COM1", "--cameras", "64", "--station", "5"});
    if (IsSkipped())
        return;

    FastClock fast(1);  // real time: the monitor's polls are real waits
    RecordingUi ui;
    kx::MatrixLink link(fast, [] { return std::make_unique<kx::QtSerialDevice>(); }, ui, root);
    QString matrixIp = addrs.matrix;
    kx::UdpLink udp(link, fast, [&matrixIp] { return matrixIp; });
    udp.setBindAddress(QHostAddress(addrs.program));
    // The two objects refer to each other: UdpLink takes the link in its constructor, and the link
    // learns of its transport here. This has to come before UDP mode is used.
    link.setUdpTransport(&udp);
    if (viaUdp) {
        // UDP mode has no port to open; these two fields select it. The serial branch must open
        // port 1 first.
        link.UdpMode = true;
        link.CurrentPort = kx::UdpPortNumber;
    } else {
        ASSERT_EQ(link.OpenPort(1), 1) << qPrintable(link.lastPortError());
        link.CurrentPort = 1;
    }
    link.ConnectProbe();
    ASSERT_TRUE(link.LinkOk);

    kx::ProgramState state;
    kx::UserPrompts prompts;
    // Set by hand so that the check after OKBtn can show that closing the monitor clears it.
    link.TransferBusy = true;
    kx::TTX_RX_Dlg dlg(state, link, prompts, &udp);
    dlg.show();
    // From here on polls come from monitorLines() alone, so no timer tick can add lines between
    // two checks.
    dlg.Timer1->stop();
    EXPECT_EQ(link.StationNumber, 5);

    dlg.SpinEdit3->setValue(5);
    dlg.Button5->click();
    // The number 5 leaves as "A5" and comes back padded to three digits, after the
    // acknowledgement.
    EXPECT_EQ(monitorLines(dlg, 2), (QStringList{"<ACK>", "ALARM 005 AKTIV<CR>"}));

    dlg.Button3->click();
    const QString all8 = "2F 2F 2F 2F 2F 2F 2F 2F";
    // Each list line holds eight values for 32 numbers, so one value covers four. With all four
    // low bits set, 20 becomes 2F; 64 cameras need two such lines.
    EXPECT_EQ(monitorLines(dlg, 4).mid(2), (QStringList{"V " + all8 + ": 1...32", all8 + ": 33...64<CR>"}));

    dlg.Button4->click();
    // Alarm 5, raised above, is the first number of the second group of four (5 to 8), so the
    // second value is 21 and the others stay 20.
    EXPECT_EQ(monitorLines(dlg, 6).mid(4),
              (QStringList{"G 20 21 20 20 20 20 20 20: 1...32", "20 20 20 20 20 20 20 20: 33...64<CR>"}));

    dlg.SpinEdit1->setValue(12);
    dlg.SpinEdit2->setValue(3);
    dlg.Button1->click();
    EXPECT_EQ(monitorLines(dlg, 7).mid(6), QStringList{"<ACK>"});
    dlg.Button7->click();
    // 24 is 20 with the third bit set, which matches output 3 of the switch I12O3 just made; the
    // second value covers the next four outputs.
    EXPECT_EQ(monitorLines(dlg, 8).mid(7), QStringList{"X 24 20<CR>"});

    dlg.OKBtn->click();
    EXPECT_FALSE(link.TransferBusy);
    if (viaUdp) {
        // The matrix heard DC 1, the commands as one datagram each, our ACKs and DC 3.
        QElapsedTimer t;
        t.start();
        // Nothing answers the closing DC 3, and the simulator logs in its own process, so the test
        // waits for that line before it takes the log.
        while (!sim.log().contains("UDP 9001 RX " + addrs.program.toLatin1() + ":9001 13") && t.elapsed() < 2000)
            QThread::msleep(10);
        const QByteArray log = sim.log();
        const QByteArray from = "UDP 9001 RX " + addrs.program.toLatin1() + ":9001 ";
        // The line end belongs to the searched text, so a command split over two datagrams or with
        // extra bytes behind it would not match. The order of the datagrams is not checked.
        for (const QByteArray& datagram : {QByteArray("\x11"), QByteArray("A5\r"), QByteArray("I12O3\r"),
                                           QByteArray("#V\r"), QByteArray("\x06"), QByteArray("\x13")})
            EXPECT_TRUE(log.contains(from + logHex(datagram) + "\n")) << logHex(datagram).constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Links, MonitorAgainstSimulator, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Udp" : "Serial"; });

// --- the main window in UDP mode --------------------------------------------------------

class DialogPrompts : public kx::UserPrompts {
public:
    void message(QWidget*, const QString& text) override { messages.push_back(text); }
    // Answers no, so a time-out ends at once instead of repeating the request. The text goes to
    // messages, which keeps questions for the yes/no prompts.
    bool retry(QWidget*, const QString& text) override {
        messages.push_back(text);
        return false;
    }
    bool yesNo(QWidget*, const QString& text) override {
        questions.push_back(text);
        return true;
    }
    // Shows the dialog without exec(), which would block until somebody closed it. The test's
    // callback operates the dialog in between.
    int runDialog(QDialog& d) override {
        d.show();
        // Calling an empty std::function would throw, so a test may leave onDialog unset.
        if (onDialog)
            onDialog(d);
        d.hide();
        return d.result();
    }
    std::vector<QString> messages, questions;
    std::function<void(QDialog&)> onDialog;
};

TEST_F(AgainstSimulator, MainWindowParametrizesANetworkMatrix) {
    startSim({"--cameras", "48", "--monitors", "12", "--station", "7"});
    if (IsSkipped())
        return;
    QFile(root + "kx_win8").open(QIODevice::WriteOnly);
    for (const char* f : {"dm_dt.txt", "dm_eng.txt"})
        QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f);
    // The settings must be on disk before FormCreate(), which starts the window from this
    // directory. Connection 9000 is what selects UDP mode.
    kx::SettingsFile ini(root + "kxw.ini");
    ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
    ASSERT_EQ(ini.write(kx::rec::Connection, "9000"), kx::SettingsFile::WriteResult::Written);
    ASSERT_EQ(ini.write(kx::rec::MatrixAddress, addrs.matrix.toLatin1()), kx::SettingsFile::WriteResult::Written);
    {
        // The inner block closes the file, so its text is written out before the window and the
        // form start.
        QFile site(root + "kx_site.ini");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write("[udp]\nbind_address=" + addrs.program.toLatin1() + "\n");
    }

    kx::ProgramState state;
    FastClock clock(10);
    DialogPrompts prompts;
    RecordingUi ui;
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, ui);
    // The address is fetched from the state when it is needed, because the settings have not been
    // loaded yet at this point.
    kx::UdpLink udp(link, clock, [&state] { return state.MatrixIp; });
    link.setUdpTransport(&udp);
    kx::TKX_MAIN window(state, link, prompts);
    // EditorButtonClick("BitBtn16") later runs this function, which builds the monitor on the
    // window's own state and link and hands it to DialogPrompts::runDialog().
    window.registerEditor("BitBtn16", [](kx::TKX_MAIN& w) {
        kx::TTX_RX_Dlg dlg(w.state(), w.link(), w.prompts(), w.link().udpTransport(), &w);
        w.prompts().runDialog(dlg);
    });
    ASSERT_TRUE(window.FormCreate(dir.path()));
    state.PinPromptDue = false;
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    kx::TTCP_Form form(state, udp, prompts, &window);
    form.FormCreate();
    // No line of this test calls setBindAddress(), so the address must have come from kx_site.ini.
    EXPECT_EQ(udp.bindAddress(), QHostAddress(addrs.program));

    // Start-up in UDP mode reads nothing; the UDP timer reads the base parameters once.
    EXPECT_TRUE(link.UdpMode);
    EXPECT_EQ(state.MatrixIp, addrs.matrix);
    EXPECT_TRUE(window.UDP_Timer->isActive());
    // Called directly instead of waiting for the timer. The numbers checked next are those given
    // to the simulator: 48, 12 and 7.
    window.UDP_TimerTimer();
    EXPECT_FALSE(window.UDP_Timer->isActive());
    EXPECT_EQ(link.CameraCount, 48);
    EXPECT_EQ(link.MonitorCount, 12);
    EXPECT_EQ(link.StationNumber, 7);
    EXPECT_EQ(link.MatrixType, 4);

    // The status line shows the matrix's time read over UDP.
    window.Timer1Timer();
    // The address is escaped because its dots would otherwise match any character; the anchors
    // make the pattern cover the whole text.
    static const QRegularExpression online("^TARVOLEN online UDP \\(" + QRegularExpression::escape(addrs.matrix) +
                                           "\\): \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(online.match(window.UHRZEIT->text()).hasMatch()) << qPrintable(window.UHRZEIT->text());

    // An editor's write and read through the link, as the editors do it.
    link.WriteMatrixBlock(0xB000, "C0C1C2C3", 1);
    EXPECT_TRUE(link.LinkOk);
    // The count field is the number of bytes minus one: 0003 reads four bytes, so index 3 holds
    // the last byte written, C3.
    link.ReadMatrixBlock(0xB000, "0003", 1);
    EXPECT_EQ(link.ReceiveBuffer[3], 0xC3);
    EXPECT_TRUE(form.Label1->text().startsWith("B000***")) << qPrintable(form.Label1->text());

    // The monitor through its editor button, on UDP 9001.
    prompts.onDialog = [](QDialog& d) {
        auto* monitor = dynamic_cast<kx::TTX_RX_Dlg*>(&d);
        ASSERT_NE(monitor, nullptr);
        monitor->Timer1->stop();
        monitor->SpinEdit3->setValue(9);
        monitor->Button5->click();
        EXPECT_EQ(monitorLines(*monitor, 2), (QStringList{"<ACK>", "ALARM 009 AKTIV<CR>"}));
        monitor->OKBtn->click();
    };
    window.EditorButtonClick("BitBtn16");
    EXPECT_FALSE(link.TransferBusy);
    QStringList listed;
    for (int i = 0; i < form.ListBox1->count(); ++i)
        listed << form.ListBox1->item(i)->text();
    // 16 is the length of the message: 15 characters and the carriage return. The list may hold
    // other datagrams too, so one entry is looked for.
    EXPECT_TRUE(listed.contains("9001: 16 / ALARM 009 AKTIV<CR>")) << qPrintable(listed.join(" | "));

    // Reset: asked first, then one datagram to port 9000.
    window.RESET_BClick();
    EXPECT_EQ(prompts.questions.size(), 1u);
    QElapsedTimer t;
    t.start();
    // The command goes out without a carriage return, and the line end in the searched text proves
    // that nothing follows it.
    const QByteArray reset = "UDP 9000 RX " + addrs.program.toLatin1() + ":9000 " + logHex("!M00!00") + "\n";
    while (!sim.log().contains(reset) && t.elapsed() < 2000)
        QThread::msleep(10);
    EXPECT_TRUE(sim.log().contains(reset));
    EXPECT_TRUE(ui.messages.empty());
}

// --- kxctl --udp ------------------------------------------------------------------------

TEST_F(AgainstSimulator, KxctlOverUdp) {
    startSim({"--cameras", "40", "--station", "3"});
    if (IsSkipped())
        return;
    const QStringList udp = {"--dir", dir.path(), "--udp", addrs.matrix, "--bind", addrs.program};
    // The rows run in order against one simulator and build on each other: the bank 3 write is
    // read back from bank 3, while the same address without --bank still gives 00 00. The last two
    // are refused with exit code 2: bank 2 at 1000, and a read of 03E0 + 1 = 993 bytes.
    const struct {
        QStringList args;
        int exitCode;
        QString out;
    } runs[] = {
        {{"probe"}, 0, "ok\n"},
        {{"base"}, 0, "cameras=40 monitors=8 station=3 type=4\n"},
        {{"read", "52FE", "0001"}, 0, "89 99\n"},
        {{"write", "B85E", "0102", "--bank", "3"}, 0, ""},
        {{"read", "B85E", "0001", "--bank", "3"}, 0, "01 02\n"},
        {{"read", "B85E", "0001"}, 0, "00 00\n"},
        {{"write", "1000", "00", "--bank", "2"}, 2, ""},
        {{"read", "9800", "03E0"}, 2, ""},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(qPrintable(r.args.join(' ')));
        const CliRun c = kxctl(udp + r.args);
        EXPECT_EQ(c.exitCode, r.exitCode) << qPrintable(c.err);
        EXPECT_EQ(c.out, r.out);
    }
    // The bank-3 write went out 0x8000 lower.
    EXPECT_TRUE(sim.log().contains(" " + logHex("!M385E0102\r") + "\n"));

    // The settings file's UDP choice and the installation's bind address suffice.
    kx::SettingsFile ini(root + "kxw.ini");
    // The settings file is created only now, so the runs above had to work from their arguments
    // alone.
    ASSERT_TRUE(ini.createIfMissing(kx::SettingsCreator::MainProgram));
    ASSERT_EQ(ini.write(kx::rec::Connection, "9000"), kx::SettingsFile::WriteResult::Written);
    ASSERT_EQ(ini.write(kx::rec::MatrixAddress, addrs.matrix.toLatin1()), kx::SettingsFile::WriteResult::Written);
    QFile site(root + "kx_site.ini");
    ASSERT_TRUE(site.open(QIODevice::WriteOnly));
    site.write("[udp]\nbind_address=" + addrs.program.toLatin1() + "\n");
    // kxctl is another process, so the text must have left this object's buffer before it starts.
    site.close();
    CliRun c = kxctl({"--dir", dir.path(), "read", "B7F0", "0001"});
    EXPECT_EQ(c.exitCode, 0) << qPrintable(c.err);
    EXPECT_EQ(c.out, "28 08\n");

    // Nobody at the address: a link failure after the 5-second wait.
    c = kxctl({"--dir", dir.path(), "--udp", addrs.foreign, "--bind", addrs.program, "probe"});
    // A link that fails gives 1, unlike the 2 of a refused request in the table above.
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_TRUE(c.err.contains("UDP Port 9000 Timeout ! 52FE")) << qPrintable(c.err);
}

}  // namespace
}  // namespace kxtest
