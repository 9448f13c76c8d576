// The programs themselves with a FIFO or /dev/zero in place of a file they read: each goes on
// (or stops with a message) instead of hanging or reading until it aborts.
#include "app/main_window.h"
#include "common/settings_file.h"
#include "helpviewer/help_window.h"
#include "link/memory_map.h"
#include "tests/app/app_fixture.h"
#include "tests/files/child_process.h"
#include "tests/files/file_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kx;
using namespace kxtest;

namespace {

class FileSafetyPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        writeFile(root + "kx_win8", {});
        for (const char* f : {"dm_dt.txt", "dm_eng.txt"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f));
        ASSERT_TRUE(SettingsFile(root + "kxw.ini").createIfMissing(SettingsCreator::MainProgram));
        QByteArray image(mem::ImageSize, '\0');
        image[mem::CameraCountAddr - mem::ImageBase] = 16;
        writeFile(root + "tmp_file.dat", image);
    }
    void fifo(const char* name) { ASSERT_EQ(::mkfifo(QFile::encodeName(root + name).constData(), 0600), 0); }
    void devZero(const char* name) {
        QFile::remove(root + name);
        ASSERT_TRUE(QFile::link("/dev/zero", root + name));
    }
    ProgramRun kxctl(const QStringList& args) {
        return runLimited(QStringLiteral(KXCTL_PATH), QStringList{"--dir", dir.path(), "--offline"} + args, {20});
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FileSafetyPrograms, KxctlRefusesALanguageFileLinkedToDevZero) {
    devZero("dm_dt.txt");
    const ProgramRun r = kxctl({"keys", "export", "0"});
    ASSERT_TRUE(r.finished) << "kxctl did not finish: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("dm_dt.txt")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("device")) << r.err.toStdString();
}

TEST_F(FileSafetyPrograms, KxctlGoesPastAFifoAsSiteSettings) {
    fifo("kx_site.ini");
    // The blank images get a text memory first: a never-written one is refused by the export.
    ASSERT_EQ(kxctl({"texts", "init"}).exitCode, 0);
    const ProgramRun r = kxctl({"texts", "export", "1", "1"});
    ASSERT_TRUE(r.finished) << "kxctl did not finish: " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("kx_site.ini is not a regular file (a FIFO); the defaults stand")) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("camera,")) << r.out.toStdString();
}

// kxctl takes a settings file that is no regular file as a missing one (its defaults), and
// leaves the FIFO alone.
TEST_F(FileSafetyPrograms, KxctlGoesPastAFifoAsSettingsFile) {
    QFile::remove(root + "kxw.ini");
    fifo("kxw.ini");
    const ProgramRun r = kxctl({"keys", "export", "0"});
    ASSERT_TRUE(r.finished) << "kxctl did not finish: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("key,code,")) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo(root + "kxw.ini").isFile());
}

TEST_F(FileSafetyPrograms, SimulatorRefusesAFifoToLoad) {
    fifo("SET.dat");
    const ProgramRun r = runLimited(QStringLiteral(KX_MATRIX_SIM_PATH), {"--load", root + "SET.dat", "--link", root + "link"}, {20});
    ASSERT_TRUE(r.finished) << "kx_matrix_sim did not finish: " << r.err.toStdString();
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("SET.dat is not a regular file (a FIFO)")) << r.err.toStdString();
}

// The main program's start with a FIFO as kx_site.ini, as the PIN file and as its picture, and
// a language file linked to /dev/zero: it starts, and says what it refused.
TEST_F(FileSafetyPrograms, TheMainProgramStartsPastFifosAndDevZero) {
    fifo("kx_site.ini");
    fifo("moni_s.bmp");
    fifo("kx900.BMP");
    devZero("dm_dt.txt");
    const ChildResult r = runInChild(
        [&] {
            VirtualClock clock;
            SilentLinkUi ui;
            MatrixLink link(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui);
            ProgramState state;
            ScriptedPrompts prompts;
            TKX_MAIN window(state, link, prompts);
            const bool created = window.FormCreate(dir.path());
            std::string out = created ? "created" : "not created";
            for (const QString& m : prompts.messages)
                out += "\n" + m.toStdString();
            return out;
        },
        {20});
    ASSERT_TRUE(r.finished) << "the start blocked or aborted (signal " << r.signal << ")";
    EXPECT_EQ(r.out.rfind("created", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("kx_site.ini is not a regular file (a FIFO)"), std::string::npos) << r.out;
}

// The help viewer with a FIFO as its page: the page is refused with its reason, not waited for.
TEST_F(FileSafetyPrograms, TheHelpViewerRefusesAFifoAsPage) {
    fifo("page.html");
    const ChildResult r = runInChild(
        [&] {
            HelpBrowser browser;
            browser.setSource(QUrl::fromLocalFile(root + "page.html"));
            return browser.toPlainText().toStdString();
        },
        {20});
    ASSERT_TRUE(r.finished) << "the viewer blocked (signal " << r.signal << ")";
    EXPECT_NE(r.out.find("page.html is not a regular file (a FIFO)"), std::string::npos) << r.out;
}

}  // namespace
