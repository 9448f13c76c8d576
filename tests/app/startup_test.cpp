/*
 * Creates the main window from different settings files, directories and matrix states and checks
 * what start-up makes of them: port, online or offline mode, defaults, roles and messages. What
 * start-up reads has to be in place before create(), which loads the settings, opens a port where
 * one is due and probes the matrix. The outcome is then read from state, link, the window and the
 * recorded prompts, mostly before the first tick.
 */
#include "tests/app/app_fixture.h"

#include "common/language_lines.h"
#include "common/settings_values.h"

#include <functional>

using namespace kx;
using namespace kxtest;

namespace {

using Startup = AppFixture;

TEST_F(Startup, NoSettingsFileStartsOfflineInGermanAt19200) {
    ASSERT_TRUE(create());
    EXPECT_TRUE(QFile::exists(root + "kxw.ini"));
    // 24 records of 31 bytes, 744 in all; a record is a length byte followed by up to 30
    // characters.
    EXPECT_EQ(QFileInfo(root + "kxw.ini").size(), 24 * 31);
    EXPECT_EQ(state.InstallDir, root);
    EXPECT_TRUE(link->OfflineMode);
    EXPECT_FALSE(link->OfflineImageLoaded);
    EXPECT_FALSE(link->LinkOk);
    EXPECT_EQ(link->CurrentPort, 0);
    // The code is the rate divided by 100, so 192 means 19200 baud.
    EXPECT_EQ(link->BaudCode, 192);
    EXPECT_EQ(link->LineFormat, ",e,8,2");
    EXPECT_EQ(state.LanguageFilePath, root + "dm_dt.txt");
    EXPECT_EQ(window->UHRZEIT->text(), " OFFLINE ! ");
    EXPECT_FALSE(window->RESET_B->isEnabled());
    EXPECT_EQ(devicesMade, 0);
    // Start-up only marks the PIN prompt and the captions as due; the timer carries them out,
    // beginning at the short 150 ms interval.
    EXPECT_TRUE(state.PinLockEngaged && state.PinPromptDue && state.CaptionsDue);
    EXPECT_EQ(window->timer1()->interval(), 150);
    EXPECT_TRUE(window->timer1()->isActive());
}

TEST_F(Startup, UdpModeOpensNoPortAndDefersTheBaseParameters) {
    settings({{rec::Connection, "9000"}, {rec::MatrixAddress, "10.20.30.40"}});
    ASSERT_TRUE(create());
    EXPECT_TRUE(link->UdpMode);
    // In UDP mode CurrentPort holds the UDP port number, not a COM port.
    EXPECT_EQ(link->CurrentPort, 9000);
    EXPECT_EQ(state.MatrixIp, "10.20.30.40");
    // The link counts as good although no device was made and nothing has been read yet.
    EXPECT_TRUE(link->LinkOk);
    EXPECT_FALSE(link->OfflineMode);
    EXPECT_EQ(devicesMade, 0);
    EXPECT_TRUE(window->UDP_Timer->isActive());
}

TEST_F(Startup, ValueChecksAndRoles) {
    settings({{rec::BaudCode, "19200"}, {rec::LineFormat, "ATDT0301234"}, {rec::ServerRole, "SERVER"},
              {rec::Modem, "MODEM_DA"}, {rec::Connection, "4"}, {rec::LastDataFile, "ANLAGE.dat"}});
    ASSERT_TRUE(create());
    EXPECT_EQ(link->BaudCode, 192);
    // The record holds a dial command here, which is not taken as a line format, so the default
    // applies.
    EXPECT_EQ(link->LineFormat, ",e,8,2");
    EXPECT_TRUE(link->ServerMode);
    // The server role wins over the recorded modem.
    EXPECT_FALSE(link->ModemInstalled);
    // isHidden() looks at the button's own flag; isVisible() would also depend on the window being
    // shown.
    EXPECT_FALSE(window->BitBtn3->isHidden());
    // A server opens its port later, from the network dialog.
    EXPECT_EQ(devicesMade, 0);
    EXPECT_EQ(link->CurrentPort, 4);
    EXPECT_EQ(state.OfflineFileName, root + "ANLAGE.dat");
}

TEST_F(Startup, ProgramFilesInTheQrvSubdirectory) {
    // Without this file in the root, start-up takes the QRV directory as the place for its files.
    QFile::remove(root + "kx_win8");
    ASSERT_TRUE(QDir(root).mkdir("QRV"));
    ASSERT_TRUE(create());
    EXPECT_EQ(state.InstallDir, root + "QRV/");
    EXPECT_TRUE(QFile::exists(root + "QRV/kxw.ini"));
    EXPECT_FALSE(QFile::exists(root + "kxw.ini"));
    EXPECT_EQ(link->offlineImages().path(1), root + "QRV/tmp_file.dat");
}

TEST_F(Startup, AnsweringMatrixOnTheComPortGoesOnline) {
    settings({{rec::Connection, "2"}});
    // Cameras, monitors and station number, set before create() because they are read during
    // start-up.
    sim.poke(1, 0xB7F0, 64);
    sim.poke(1, 0xB7F1, 16);
    sim.poke(1, 0xB8AD, 0x03);
    ASSERT_TRUE(create());
    EXPECT_EQ(link->CurrentPort, 2);
    EXPECT_TRUE(link->LinkOk);
    EXPECT_FALSE(link->OfflineMode);
    EXPECT_EQ(link->CameraCount, 64);
    EXPECT_EQ(link->MonitorCount, 16);
    EXPECT_EQ(link->StationNumber, 3);
    EXPECT_TRUE(window->RESET_B->isEnabled());
}

TEST_F(Startup, SilentMatrixStartsOfflineWithoutAQuestion) {
    settings({{rec::Connection, "2"}});
    sim.setSilent(true);
    ASSERT_TRUE(create());
    EXPECT_EQ(link->CurrentPort, 0);
    EXPECT_TRUE(link->OfflineMode);
    EXPECT_FALSE(link->portIsOpen(2));
    EXPECT_EQ(window->UHRZEIT->text(), " OFFLINE ! ");
    tick();
    // Only a link lost while running leads to the reconnect question; a matrix silent from the
    // start does not, even on the next tick.
    EXPECT_TRUE(prompts.retries.empty());
}

TEST_F(Startup, SmallMatrixDropsItsOptions) {
    settings({{rec::Connection, "1"}, {rec::Modem, "MODEM_DA"}, {rec::TelLive, "TEL_LIVE"}, {rec::BelvasLink, "BEL_DA"}});
    // This byte gives the matrix type. With type 1 the three options recorded above are switched
    // off again.
    sim.poke(1, 0xBC12, 1);
    ASSERT_TRUE(create());
    EXPECT_EQ(link->MatrixType, 1);
    EXPECT_FALSE(link->ModemInstalled);
    EXPECT_FALSE(state.TelLive);
    EXPECT_FALSE(state.BelvasLink);
}

// A short or damaged settings file starts with the defaults of the records it cannot give, says
// once which they are, and is left as it is.
TEST_F(Startup, ShortOrDamagedSettingsFileStartsWithDefaultsAndSaysWhichRecords) {
    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> damage;  // the default file's bytes -> the file
        const char* records;
        int baudCode;  // record 9 holds "96" unless it is among them
    };
    // The cut leaves 10 * 31 + 12 = 322 bytes: records 0 to 9 are whole, so the baud code 96
    // survives, while record 10 has only 12 of its 31 bytes. In the last case 31 is the smallest
    // length that no longer fits.
    const Case cases[] = {
        {"empty", [](QByteArray) { return QByteArray(); },
         "0, 1, 3, 5, 7, 9, 10, 11, 12, 14, 15, 16, 17, 18, 20, 21, 22", 192},
        {"cut in record 10", [](QByteArray b) { return b.left(10 * 31 + 12); },
         "10, 11, 12, 14, 15, 16, 17, 18, 20, 21, 22", 96},
        {"length bytes above 30 in records 1 and 9",
         [](QByteArray b) {
             b[1 * 31] = char(200);
             b[9 * 31] = char(31);
             return b;
         },
         "1, 9", 192},
    };
    LanguageText german;
    ASSERT_TRUE(german.load(QStringLiteral(KX_DATA_DIR "/dm_dt.txt")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.messages.clear();
        // Starts the next case from a fresh default file instead of the one damaged before.
        QFile::remove(root + "kxw.ini");
        settings({{rec::BaudCode, "96"}});
        QFile f(root + "kxw.ini");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = c.damage(f.readAll());
        // Reading left the position at the end; shrinking the file to 0 moves it back, so the
        // damaged bytes are written from the start.
        f.resize(0);
        f.write(bytes);
        f.close();

        ASSERT_TRUE(create());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0], german.line(lang::SettingsUnreadable) + c.records);
        EXPECT_TRUE(link->OfflineMode);
        EXPECT_EQ(link->CurrentPort, 0);
        EXPECT_EQ(link->BaudCode, c.baudCode);
        EXPECT_EQ(link->LineFormat, ",e,8,2");
        EXPECT_EQ(state.LanguageFilePath, root + "dm_dt.txt");
        tick();
        EXPECT_EQ(prompts.messages.size(), 1u) << "said once";
        QFile after(root + "kxw.ini");
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // Start-up must not repair or rewrite the file, so the comparison is byte for byte.
        EXPECT_EQ(after.readAll(), bytes) << "the file is left as it is";
    }
}

TEST_F(Startup, UnusableSettingsFileStopsTheStart) {
    // A directory of that name exists but cannot be opened as a file, which makes create() fail
    // with a message.
    ASSERT_TRUE(QDir(root).mkdir("kxw.ini"));
    EXPECT_FALSE(create());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("kxw.ini"));
}

}  // namespace
