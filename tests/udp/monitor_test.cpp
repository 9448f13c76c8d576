// The remote-control monitor: how received bytes become lines, the commands it sends, and the
// dialog on a real pseudo-terminal whose far end is a scripted matrix.
#include "app/tx_rx_dlg.h"
#include "link/qt_serial_device.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kxtest {
namespace {

using kx::MonitorLineBuilder;

QByteArray rep(char c, int n) { return QByteArray(n, c); }

// --- line building ----------------------------------------------------------------------

struct Built {
    QStringList lines;
    bool cr;
};

// Feeds one message: add() returns true at the byte that ends it, and any later bytes are left
// out. finish() hands over the lines and leaves the builder ready for the next message, which the
// status request test relies on when it uses one builder three times.
Built build(MonitorLineBuilder& b, const QByteArray& bytes, bool timeOut = false) {
    for (char c : bytes)
        if (b.add(static_cast<uint8_t>(c)))
            break;
    if (timeOut)
        b.timeOut();
    const QStringList lines = b.finish();
    return {lines, b.endedWithCr()};
}

TEST(MonitorLines, MessagesBecomeLines) {
    const QString v8 = "2F 2F 2F 2F 2F 2F 2F 2F";
    // One status byte covers four items and a line takes eight of them: 16 bytes after V give 64
    // cameras, split as 1...32 and 33...64, and 4 bytes after G give 1...16. X lines break after
    // four bytes and carry no range. A control byte without a name appears as hex, so 0x1B becomes
    // <1B>; NAK ends the message but leaves cr false.
    const struct {
        const char* name;
        bool statusRequest;
        QByteArray bytes;
        bool timeOut;
        QStringList lines;
        bool cr;
    } cases[] = {
        {"alarm text", false, "ALARM 005 AKTIV\r", false, {"ALARM 005 AKTIV<CR>"}, true},
        {"camera status of 64 cameras", true, "V" + rep(0x2F, 16) + "\r", false,
         {"V " + v8 + ": 1...32", v8 + ": 33...64<CR>"}, true},
        {"a short status reply covers its items", true, "G\x20\x21\x20\x20\r", false, {"G 20 21 20 20: 1...16<CR>"}, true},
        {"status bytes without a request are characters", false, "V!/\r", false, {"V!/<CR>"}, true},
        {"after X four pairs per line", false, "X\x20\x21\x22\x23\x24\x25\r", false, {"X 20 21 22 23", "24 25<CR>"}, true},
        {"control bytes inside a message", false, "A\x11" "B\x1B" "C\x15", false, {"A<DC1>B<1B>C<NAK>"}, false},
        {"ACK ends a message", false, "OK\x06", false, {"OK<ACK>"}, false},
        {"Latin-1 text", false, "T\xFCr 3\r", false, {QString::fromUtf8("Tür 3<CR>")}, true},
        {"no terminator", false, "HALLO", true, {"HALLO<TIMEOUT>"}, false},
        {"status run cut by the time-out", true, "V\x2F\x2F", true, {"V 2F 2F: 1...8<TIMEOUT>"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonitorLineBuilder b;
        if (c.statusRequest)
            b.expectStatusReply();
        const Built got = build(b, c.bytes, c.timeOut);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.cr, c.cr);
    }
}

TEST(MonitorLines, AStatusRequestLastsUntilAMessageCarriesStatusBytes) {
    MonitorLineBuilder b;
    b.expectStatusReply();
    // A message without status bytes between request and reply leaves the request standing.
    EXPECT_EQ(build(b, "OK\r").lines, QStringList{"OK<CR>"});
    EXPECT_TRUE(b.statusReplyExpected());
    EXPECT_EQ(build(b, "V\x2F\r").lines, QStringList{"V 2F: 1...4<CR>"});
    EXPECT_FALSE(b.statusReplyExpected());
    // The request is used up, so the same byte 0x2F is now shown as its character, a slash.
    EXPECT_EQ(build(b, "V\x2F\r").lines, QStringList{"V/<CR>"});
}

TEST(MonitorLines, SingleControlBytesHaveNames) {
    // A byte without a name gives an empty string, not a hex form: see A and 0x00.
    const std::pair<uint8_t, const char*> named[] = {
        {0x06, "<ACK>"}, {0x0D, "<CR>"}, {0x11, "<DC1>"}, {0x13, "<DC3>"}, {0x15, "<NAK>"}, {'A', ""}, {0x00, ""}};
    for (const auto& [b, name] : named)
        EXPECT_EQ(kx::monitorControlLine(b), QString::fromLatin1(name)) << int(b);
}

TEST(MonitorCommands, TextsAndStationPrefix) {
    EXPECT_EQ(kx::monitorSwitchCommand(12, 3), QByteArray("I12O3\r"));
    EXPECT_EQ(kx::monitorSwitchCommand(0, 127), QByteArray("I0O127\r"));
    EXPECT_EQ(kx::monitorAlarmCommand(255), QByteArray("A255\r"));
    // The prefix needs both the flag and a station other than 0; otherwise the command stays as it
    // is.
    EXPECT_EQ(kx::withStationPrefix("I12O3\r", true, 5), QByteArray("{5I12O3\r"));
    EXPECT_EQ(kx::withStationPrefix("I12O3\r", true, 0), QByteArray("I12O3\r"));
    EXPECT_EQ(kx::withStationPrefix("I12O3\r", false, 5), QByteArray("I12O3\r"));
}

// --- the dialog on a pseudo-terminal ---------------------------------------------------

// The matrix end of a pseudo-terminal. It answers block reads from a small memory (the
// station byte), records every other byte the program sends and sends what the test gives it.
class PtyMatrix {
public:
    // Returns false with the reason in why when the system offers no pseudo-terminal; SetUp then
    // skips the test. The slave can be opened only after grantpt and unlockpt.
    bool open(QString* why) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            *why = QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        slaveName = QString::fromLocal8Bit(::ptsname(master_));
        // Kept open so that the line never hangs up between the program's opens; raw at once.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        // Raw mode turns off echo and CR translation; without it injected bytes could come back as
        // echo, and a CR could reach the program as a line feed.
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        // Started last, because run() uses master_ from its first pass.
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~PtyMatrix() {
        // The thread polls master_, so it must have ended before the descriptors close; its 20 ms
        // poll keeps the wait short. After a failed open() there is no thread to join.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    void inject(const QByteArray& bytes) { (void)!::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())); }
    // Bytes the program sent outside block transfers, waiting up to maxMs for at least n.
    QByteArray received(int n = 0, int maxMs = 1000) {
        // With n = 0 the call returns at once; on time-out it returns what has come so far, which
        // lets a test show silence as well as a late byte.
        QElapsedTimer t;
        t.start();
        for (;;) {
            {
                std::lock_guard<std::mutex> g(mutex_);
                if (received_.size() >= n || t.elapsed() >= maxMs)
                    return received_;
            }
            QThread::msleep(5);
        }
    }
    void clear() {
        std::lock_guard<std::mutex> g(mutex_);
        received_.clear();
    }

    QString slaveName;
    // Gives station 5 in block reads. The thread reads it without the lock, so set it before
    // open().
    uint8_t stationByte = 0x05;

private:
    // Plays the matrix side of a block read: seven frame bytes in, ACK out, ACK in, data and
    // checksum out, ACK in, final ACK out. The variables frame, prefix and state live outside the
    // loop because a read may end in the middle of a frame.
    void run() {
        QByteArray frame;
        QByteArray prefix;
        enum { Idle, WaitCommandAck, WaitChunkAck } state = Idle;
        uint8_t answer[2] = {};
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                const auto b = static_cast<uint8_t>(buf[i]);
                // An ACK is swallowed only while a transfer waits for it. In Idle it falls through
                // and is recorded, which is how the tests see the dialog's own ACK answers.
                if (state == WaitCommandAck && b == 0x06) {
                    const uint8_t chunk[2] = {answer[0], answer[0]};  // one byte and its checksum
                    (void)!::write(master_, chunk, 2);
                    state = WaitChunkAck;
                    continue;
                }
                if (state == WaitChunkAck && b == 0x06) {
                    const uint8_t after = 0x06;
                    (void)!::write(master_, &after, 1);
                    state = Idle;
                    continue;
                }
                // A station prefix ("{" and digits) in front of a command frame.
                if (frame.isEmpty() && (b == '{' || (!prefix.isEmpty() && b >= '0' && b <= '9'))) {
                    prefix += char(b);
                    continue;
                }
                if (frame.isEmpty() && b == '?') {
                    // The prefix belonged to a block read, so it is not recorded.
                    prefix.clear();
                    frame += char(b);
                    continue;
                }
                if (!frame.isEmpty()) {
                    frame += char(b);
                    if (frame.size() == 7) {
                        // "?M", address, count, checksum: only the station byte is asked for.
                        answer[0] = stationByte;
                        const uint8_t ack = 0x06;
                        (void)!::write(master_, &ack, 1);
                        state = WaitCommandAck;
                        frame.clear();
                    }
                    continue;
                }
                // Not a frame: a prefix belonged to a command.
                std::lock_guard<std::mutex> g(mutex_);
                // Prefix and byte are added under one lock, so received() sees {5I at once and
                // never a prefix alone.
                received_ += prefix + char(b);
                prefix.clear();
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QByteArray received_;
};

class MonitorOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!matrix.open(&why))
            GTEST_SKIP() << qPrintable(why);
        link = std::make_unique<kx::MatrixLink>(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, ui);
        const QString path = matrix.slaveName;
        // Any port number leads to the pseudo-terminal, so the link runs its real serial device
        // code against the matrix.
        link->setPortNamer([path](int) { return path; });
        ASSERT_EQ(link->OpenPort(1), 1) << qPrintable(link->lastPortError());
        link->CurrentPort = 1;
        link->FramedMode = true;
        link->LinkOk = true;
    }

    // Opens the monitor as the main window does: TransferBusy first.
    void open(bool serverMode) {
        link->ServerMode = serverMode;
        link->TransferBusy = true;
        // In a loop the old dialog is destroyed only after the new one exists, so a case must
        // reject() its dialog first to have it closed and the link released.
        dlg = std::make_unique<kx::TTX_RX_Dlg>(state, *link, prompts, nullptr);
        dlg->show();
        dlg->Timer1->stop();  // the test turns the receive loop itself
    }

    // Runs the receive loop until the list has n lines (at most maxMs).
    QStringList lines(int n, int maxMs = 3000) {
        QElapsedTimer t;
        t.start();
        // Timer1 is stopped, so bytes are read only when this loop calls its handler; a list that
        // stays short ends at maxMs and fails the caller's comparison.
        while (dlg->ListBox1->count() < n && t.elapsed() < maxMs)
            dlg->Timer1Timer();
        QStringList r;
        for (int i = 0; i < dlg->ListBox1->count(); ++i)
            r << dlg->ListBox1->item(i)->text();
        return r;
    }

    // Declared first and so destroyed last: dialog and link still have a live far end while they
    // go down.
    PtyMatrix matrix;
    kx::SteadyClock clock;
    kx::SilentLinkUi ui;
    kx::ProgramState state;
    kx::UserPrompts prompts;
    std::unique_ptr<kx::MatrixLink> link;
    std::unique_ptr<kx::TTX_RX_Dlg> dlg;
};

TEST_F(MonitorOnPty, OpeningReadsTheStationAndSendsDc1ClosingSendsDc3) {
    open(false);
    EXPECT_EQ(link->StationNumber, 5);
    // The block read that fetched the station is filtered out by PtyMatrix, so DC1 stands alone
    // here.
    EXPECT_EQ(matrix.received(1), QByteArray(1, 0x11));
    EXPECT_TRUE(link->TransferBusy);
    EXPECT_TRUE(dlg->RadioButton3->isChecked());
    EXPECT_TRUE(dlg->Button5->isVisible());
    EXPECT_FALSE(dlg->ProtocolPanel->isVisible());

    dlg->Label4Click();
    EXPECT_TRUE(dlg->ProtocolPanel->isVisible());
    EXPECT_TRUE(dlg->Button8->isVisible());

    dlg->OKBtn->click();
    EXPECT_EQ(matrix.received(2), QByteArray("\x11\x13"));
    EXPECT_FALSE(link->TransferBusy);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MonitorOnPty, CommandsCarryTheStationOnlyInServerMode) {
    // The external alarm goes out without a station prefix even in server mode, and so do DC1 and
    // DC3. Button5 is hidden in that mode, so the case calls its handler directly.
    const struct {
        const char* name;
        bool server;
        std::function<void(kx::TTX_RX_Dlg&)> action;
        QByteArray sent;
    } cases[] = {
        {"switch", false, [](kx::TTX_RX_Dlg& d) { d.SpinEdit1->setValue(12); d.SpinEdit2->setValue(3); d.Button1->click(); }, "I12O3\r"},
        {"switch, server for station 5", true, [](kx::TTX_RX_Dlg& d) { d.SpinEdit1->setValue(12); d.SpinEdit2->setValue(3); d.Button1->click(); }, "{5I12O3\r"},
        {"camera status", true, [](kx::TTX_RX_Dlg& d) { d.Button3->click(); }, "{5#V\r"},
        {"detector status", false, [](kx::TTX_RX_Dlg& d) { d.Button4->click(); }, "#G\r"},
        {"#X", true, [](kx::TTX_RX_Dlg& d) { d.Button7->click(); }, "{5#X\r"},
        {"external alarm", false, [](kx::TTX_RX_Dlg& d) { d.SpinEdit3->setValue(7); d.Button5->click(); }, "A7\r"},
        {"external alarm, server", true, [](kx::TTX_RX_Dlg& d) { d.SpinEdit3->setValue(7); d.Button5Click(); }, "A7\r"},
        {"DC 1 and DC 3, server", true, [](kx::TTX_RX_Dlg& d) { d.Label4Click(); d.Button8->click(); d.Button9->click(); }, "\x11\x13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.server);
        ASSERT_EQ(matrix.received(1), QByteArray(1, 0x11));
        EXPECT_EQ(dlg->Button5->isVisibleTo(dlg.get()), !c.server);
        matrix.clear();
        c.action(*dlg);
        EXPECT_EQ(matrix.received(static_cast<int>(c.sent.size())), c.sent);
        matrix.clear();
        dlg->reject();
        // Waiting for DC3 before clearing keeps it from turning up in the next case's record.
        EXPECT_EQ(matrix.received(1), QByteArray(1, 0x13));
        matrix.clear();
    }
}

TEST_F(MonitorOnPty, ReceivedMessagesAndTheAnswersToThem) {
    // Only a message ended by CR outside server mode is answered: 0x06 in ACK mode, 0x15 in NAK
    // mode, nothing in No mode.
    const struct {
        const char* name;
        bool server;
        QRadioButton* kx::TTX_RX_Dlg::*mode;
        QByteArray injected;
        QStringList lines;
        QByteArray answer;
    } cases[] = {
        {"a single ACK", false, &kx::TTX_RX_Dlg::RadioButton3, "\x06", {"<ACK>"}, ""},
        {"ACK mode", false, &kx::TTX_RX_Dlg::RadioButton3, "ALARM 005 AKTIV\r", {"ALARM 005 AKTIV<CR>"}, "\x06"},
        {"NAK mode", false, &kx::TTX_RX_Dlg::RadioButton4, "ALARM 005 AKTIV\r", {"ALARM 005 AKTIV<CR>"}, "\x15"},
        {"No mode", false, &kx::TTX_RX_Dlg::RadioButton2, "ALARM 005 AKTIV\r", {"ALARM 005 AKTIV<CR>"}, ""},
        {"ACK mode, server", true, &kx::TTX_RX_Dlg::RadioButton3, "ALARM 005 AKTIV\r", {"ALARM 005 AKTIV<CR>"}, ""},
        {"a message ended by NAK", false, &kx::TTX_RX_Dlg::RadioButton3, "FEHLER\x15", {"FEHLER<NAK>"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.server);
        ASSERT_EQ(matrix.received(1), QByteArray(1, 0x11));
        matrix.clear();
        dlg->Label4Click();
        ((*dlg).*(c.mode))->setChecked(true);
        matrix.inject(c.injected);
        EXPECT_EQ(lines(static_cast<int>(c.lines.size())), c.lines);
        // Asking for one byte more than expected makes the call wait the full 300 ms, so a surplus
        // answer, or one where none is due, is caught.
        EXPECT_EQ(matrix.received(static_cast<int>(c.answer.size()) + 1, 300), c.answer);
        // Every answered line returns to ACK mode.
        if (c.injected.endsWith('\r')) {
            // NAK and No hold for one such message only.
            EXPECT_TRUE(dlg->RadioButton3->isChecked());
        }
        EXPECT_EQ(dlg->ListBox1->currentRow(), dlg->ListBox1->count() - 1);
        matrix.clear();
        dlg->reject();
        EXPECT_EQ(matrix.received(1), QByteArray(1, 0x13));
        matrix.clear();
    }
}

TEST_F(MonitorOnPty, AMessageWithoutTerminatorEndsInTimeoutAfterAboutOneSecond) {
    open(false);
    ASSERT_EQ(matrix.received(1), QByteArray(1, 0x11));
    matrix.clear();
    matrix.inject("HALLO");
    QThread::msleep(50);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(lines(1), QStringList{"HALLO<TIMEOUT>"});
    // The 50 ms pause lets the bytes arrive first. If the second counts from their arrival, that
    // much is already gone, hence 950; the upper bound leaves room for a slow machine.
    EXPECT_GE(t.elapsed(), 950);
    EXPECT_LT(t.elapsed(), 2500);
    EXPECT_EQ(matrix.received(1, 200), QByteArray());  // no answer to an unfinished message
    // The list is the monitor's own: a double-click deletes a line, Clear all of them.
    matrix.inject("A\rB\r");
    // The count includes the time-out line; A and B come in one write and must still become two
    // lines.
    EXPECT_EQ(lines(3).size(), 3);
    dlg->ListBox1DblClick(dlg->ListBox1->item(0));
    EXPECT_EQ(dlg->ListBox1->item(0)->text(), "A<CR>");
    dlg->Button2->click();
    EXPECT_EQ(dlg->ListBox1->count(), 0);
}

TEST_F(MonitorOnPty, CancelStopsReceivingAndReleasesTheLink) {
    open(false);
    ASSERT_EQ(matrix.received(1), QByteArray(1, 0x11));
    dlg->CancelBtn->click();
    EXPECT_FALSE(dlg->receiving());
    EXPECT_FALSE(dlg->Timer1->isActive());
    EXPECT_FALSE(link->TransferBusy);
    EXPECT_EQ(matrix.received(2), QByteArray("\x11\x13"));
    matrix.inject("\x06");
    QThread::msleep(50);
    // The handler is called by hand: with receiving() false it must leave the injected ACK out of
    // the list.
    dlg->Timer1Timer();
    EXPECT_EQ(dlg->ListBox1->count(), 0);
}

}  // namespace
}  // namespace kxtest
