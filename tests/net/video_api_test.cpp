// The video interface library a server drives while connected, through a stand-in library that
// records its calls.
#include "tests/net/net_support.h"

#include "common/site_settings.h"
#include "link/video_api.h"

#include <QFile>

using namespace kxtest;

namespace {

// A log that does not exist yet reads as an empty list. Dropping empty parts removes the piece
// behind the last newline, since each logged call ends with one.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Each test gets a fresh server in its own directory, with the call log inside it. SetUp does not
// install the library; a test that needs it calls installStandIn before serverConnect.
class VideoApiServer : public ::testing::Test {
protected:
    void SetUp() override {
        a = netAddresses();
        server = std::make_unique<ServerPeer>(a);
        log = server->dir.path() + "/calls.log";
        qputenv("KX_VIDEOAPI_LOG", log.toLocal8Bit());
        // The address byte carries the decimal digits: 0x12 goes with station number 12 below. If
        // the two disagree, serverConnect fails, as the test that pokes 0x07 shows.
        server->sim.poke(1, kx::mem::StationAddr, 0x12);
        server->link.CurrentPort = 5;
        server->link.StationNumber = 12;
        server->net.setVideoApi(true, "operator", "s3cret");
    }
    // The environment is shared by the whole process, so a leftover value would point later tests
    // at this test's log.
    void TearDown() override { qunsetenv("KX_VIDEOAPI_LOG"); }
    void installStandIn() {
        ASSERT_TRUE(QFile::copy(KX_VIDEOAPI_STANDIN, server->dir.path() + "/" + QFileInfo(KX_VIDEOAPI_STANDIN).fileName()));
    }

    NetAddresses a;
    std::unique_ptr<ServerPeer> server;
    QString log;
};

}  // namespace

TEST_F(VideoApiServer, BringUpWaitsThenShutDownInOrder) {
    installStandIn();
    const int64_t start = server->clock.nowMs();
    ASSERT_TRUE(server->net.serverConnect());
    EXPECT_EQ(readLines(log), (QStringList{"ApiInit", "SessionLogin operator s3cret", "ServerCOMModeSet 5 3"}));
    // Delay(12001) after the bring-up, before the port is opened.
    EXPECT_GE(server->clock.nowMs() - start, 12001);
    EXPECT_TRUE(server->link.LinkOk);

    const int64_t before = server->clock.nowMs();
    server->net.serverDisconnect();
    EXPECT_GE(server->clock.nowMs() - before, 2000);
    // The log is appended to, so the three connect lines are still there. Disconnecting adds the
    // mode change from 3 to 4, then the logout, then the exit.
    EXPECT_EQ(readLines(log), (QStringList{"ApiInit", "SessionLogin operator s3cret", "ServerCOMModeSet 5 3",
                                           "ServerCOMModeSet 5 4", "SessionLogOut", "ApiExit"}));
    // The login never reaches the network form's list or the status line.
    for (const QString& line : server->lines + server->ui.statusTexts + server->ui.messages)
        EXPECT_FALSE(line.contains("s3cret")) << qPrintable(line);
}

TEST_F(VideoApiServer, AFailedConnectShutsTheInterfaceDown) {
    installStandIn();
    server->sim.poke(1, kx::mem::StationAddr, 0x07);  // another station: the matrix does not answer
    EXPECT_FALSE(server->net.serverConnect());
    // These are the same six lines as for a connect followed by a disconnect, although
    // serverDisconnect is not called: the failing serverConnect does the shutdown itself.
    EXPECT_EQ(readLines(log), (QStringList{"ApiInit", "SessionLogin operator s3cret", "ServerCOMModeSet 5 3",
                                           "ServerCOMModeSet 5 4", "SessionLogOut", "ApiExit"}));
}

TEST_F(VideoApiServer, AMissingLibraryIsSkippedSilently) {
    ASSERT_TRUE(kx::VideoApiLibrary::libraryPath(server->dir.path()).isEmpty());
    ASSERT_TRUE(server->net.serverConnect());
    server->net.serverDisconnect();
    EXPECT_FALSE(QFile::exists(log));
    EXPECT_TRUE(server->ui.messages.isEmpty());
}

TEST(VideoApiLibrary, LoadsOnlyFromTheInstallationDirectory) {
    QTemporaryDir empty, other;
    // The stand-in lies elsewhere (in the build tree): an installation without it loads nothing.
    kx::VideoApiLibrary lib(empty.path());
    EXPECT_FALSE(lib.load());
    EXPECT_FALSE(lib.loaded());
    lib.bringUp(1, "u", "p");  // does nothing, and does not crash
    ASSERT_TRUE(QFile::copy(KX_VIDEOAPI_STANDIN, other.path() + "/" + QFileInfo(KX_VIDEOAPI_STANDIN).fileName()));
    kx::VideoApiLibrary found(other.path());
    EXPECT_TRUE(found.load());
}

TEST(VideoApiSettings, LoginComesFromSiteSettingsFileReadableByOwnerOnly) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    ASSERT_TRUE(kx::SiteSettings::createForVideoApi(d));
    const QFileInfo f(d + "kx_site.ini");
    ASSERT_TRUE(f.exists());
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    EXPECT_TRUE(f.permissions() & QFile::ReadOwner);
    {
        QFile w(d + "kx_site.ini");
        // Opening with WriteOnly truncates, so the known values below replace whatever
        // createForVideoApi wrote.
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("[videoapi]\nuser=op\npassword=pw\n[network]\nport=4101\nallowed_clients=10.0.0.1, 10.0.0.2\n");
    }
    // An existing file is left as it is.
    ASSERT_TRUE(kx::SiteSettings::createForVideoApi(d));
    // Reading these values back proves that the second create call reported success without
    // rewriting the file.
    const kx::SiteSettings s = kx::SiteSettings::load(d);
    EXPECT_EQ(s.videoApiUser, "op");
    EXPECT_EQ(s.videoApiPassword, "pw");
    EXPECT_EQ(s.networkPort, 4101);
    EXPECT_EQ(s.allowedClients, (QStringList{"10.0.0.1", "10.0.0.2"}));
    // Nothing exists under this directory, so load falls back to its built-in defaults.
    const kx::SiteSettings defaults = kx::SiteSettings::load(dir.path() + "/none/");
    EXPECT_EQ(defaults.networkPort, 101);
    EXPECT_TRUE(defaults.allowedClients.isEmpty());
}
