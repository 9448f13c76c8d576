// kx_pino --set-pin run as a process, with no display, against the window's OK.
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "tests/support/processes.h"
#include "tests/tool/tool_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace kx;
using namespace kxtest;

namespace {

// Starting states of an installation directory (dir with a trailing '/').
using Prepare = std::function<void(const QString& dir)>;

void settingsFile(const QString& dir, SettingsCreator creator,
                  const std::vector<std::pair<int, QByteArray>>& records) {
    SettingsFile f(dir + SettingsFileName);
    ASSERT_TRUE(f.createIfMissing(creator));
    for (const auto& [n, text] : records)
        ASSERT_EQ(f.write(n, text), SettingsFile::WriteResult::Written);
}

// A main program's 24-record settings file (no records 24..33) and the PIN 24680.
void mainProgramInstallation(const QString& dir) {
    settingsFile(dir, SettingsCreator::MainProgram,
                 {{rec::Language, "englisch"}, {rec::Connection, "1"}, {rec::ServerRole, "SERVER"}});
    ASSERT_TRUE(writePinFile(dir, "24680", nullptr));
}

QByteArray record(const QString& dir, int n) { return SettingsFile(dir + SettingsFileName).readText(n); }

// What kx_win8's PIN check says of each entry.
void expectOnlyPinMatches(const QString& dir, const QString& pin) {
    QString error;
    const StoredPin stored = readPinFile(dir, &error);
    ASSERT_EQ(stored.state, StoredPin::State::Ok) << error.toStdString();
    EXPECT_TRUE(stored.matches(pin.left(PinLength))) << pin.toStdString();
    for (const char* other : {"24680", "60918", "80706", "00000", "12346", "54312"}) {
        if (pin.left(PinLength) != QLatin1String(other)) {
            EXPECT_FALSE(stored.matches(other)) << other;
        }
    }
}

class PinoCommandLine : public ::testing::Test {
protected:
    QString path(const QString& name = {}) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PinoCommandLine, SetPinWritesWhatOkInTheWindowWrites) {
    const struct {
        const char* name;
        Prepare setup;
        const char* pin;
    } cases[] = {
        {"no settings file", [](const QString&) {}, "54321"},
        {"main program's file and an old PIN", mainProgramInstallation, "13579"},
        {"tool's file with options set",
         [](const QString& d) {
             settingsFile(d, SettingsCreator::InstallationTool,
                          {{3, "PAL_NTSC"}, {10, "TERM_PIN"}, {18, "CLIENT"}, {20, "VIDEO_API"},
                           {23, "KX216"}, {24, "BRQ"}, {29, "BRQ"}, {26, "brq"}});
         },
         "987654"},  // six digits: the first five are the PIN
    };
    for (int i = 0; i < std::ssize(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString cli = path(QStringLiteral("case%1_cli/").arg(i));
        const QString window = path(QStringLiteral("case%1_window/").arg(i));
        ASSERT_TRUE(QDir().mkpath(cli));
        ASSERT_TRUE(QDir().mkpath(window));
        c.setup(cli);
        c.setup(window);

        const CliRun r = kxPino({"--dir", cli, "--set-pin", c.pin});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

        RecordingForm form(window);
        form.show();
        form.findChild<QLineEdit*>("Edit1")->setText(c.pin);
        form.findChild<QPushButton*>("BitBtn1")->click();
        ASSERT_FALSE(form.isVisible()) << form.messages.join('\n').toStdString();

        // The same settings file, byte for byte; a PIN file for the new PIN only.
        EXPECT_EQ(fileBytes(cli + SettingsFileName), fileBytes(window + SettingsFileName));
        EXPECT_EQ(SettingsFile(cli + SettingsFileName).recordCount(), 34);
        expectOnlyPinMatches(cli, c.pin);
        EXPECT_EQ(QDir(cli).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{SettingsFileName, PinFileName}));
    }
    // The values themselves: what the file held, and "unchecked" for the rest.
    const QString mainDir = path("case1_cli/");
    EXPECT_EQ(record(mainDir, rec::Language), "englisch");
    EXPECT_EQ(record(mainDir, rec::Connection), "1");
    EXPECT_EQ(record(mainDir, rec::ServerRole), "SERVER");
    EXPECT_EQ(record(mainDir, rec::ClientRole), "18");
    EXPECT_EQ(record(mainDir, rec::FirstBrq), "0");
    const QString toolDir = path("case2_cli/");
    EXPECT_EQ(record(toolDir, 23), "KX216");
    EXPECT_EQ(record(toolDir, 29), "BRQ");
    EXPECT_EQ(record(toolDir, 26), "0");
}

TEST_F(PinoCommandLine, InvalidPinChangesNothing) {
    const QString fresh = path("fresh/");
    const QString installed = path("installed/");
    ASSERT_TRUE(QDir().mkpath(fresh));
    ASSERT_TRUE(QDir().mkpath(installed));
    mainProgramInstallation(installed);
    const auto before = treeSnapshot(dir.path());

    const QStringList bad[] = {
        {"--set-pin", ""},      {"--set-pin", "1234"},         {"--set-pin", "12a45"},
        {"--set-pin", "abcde"}, {"--set-pin", "-1234"},        {"--set-pin", "12 345"},
        {"--set-pin=+12345"},   {"--set-pin", "\uff11" "2345"},  // a full-width digit
        {"--set-pin"},                                           // no value
    };
    for (const QString& where : {fresh, installed}) {
        for (const QStringList& args : bad) {
            const CliRun r = kxPino(QStringList{"--dir", where} + args);
            const std::string trace = (where + " " + args.join(' ')).toStdString();
            EXPECT_EQ(r.exitCode, 2) << trace;
            EXPECT_TRUE(r.err.startsWith("kx_pino: ")) << trace << ": " << r.err.toStdString();
            EXPECT_EQ(r.err.count('\n'), 1) << trace << ": " << r.err.toStdString();
        }
    }
    EXPECT_EQ(treeSnapshot(dir.path()), before);
    expectOnlyPinMatches(installed, "24680");
}

TEST_F(PinoCommandLine, UnwritableDirectoryChangesNothing) {
    // Tests run as root, and root writes into any directory whatever its mode bits say. These
    // directories cannot take a file for anyone: one below a regular file, a regular file in
    // place of the directory, a directory that does not exist, and installations whose PIN
    // file or settings file is a directory. A mode-0555 directory is added when not root.
    {
        QFile f(path("plain_file"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a directory");
    }
    ASSERT_TRUE(QDir().mkpath(path("pin_is_dir/moni_s.bmp")));
    ASSERT_TRUE(QDir().mkpath(path("settings_is_dir/kxw.ini")));
    ASSERT_TRUE(writePinFile(path("settings_is_dir/"), "24680", nullptr));
    settingsFile(path("pin_is_dir/"), SettingsCreator::MainProgram, {{rec::ServerRole, "SERVER"}});
    QStringList dirs = {path("plain_file/inst"), path("plain_file"), path("no_such_dir"),
                        path("pin_is_dir"), path("settings_is_dir")};
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir().mkpath(path("read_only")));
        mainProgramInstallation(path("read_only/"));
        ASSERT_TRUE(QFile::setPermissions(path("read_only"), QFile::ReadOwner | QFile::ExeOwner));
        dirs << path("read_only");
    }
    const auto before = treeSnapshot(dir.path());

    for (const QString& d : dirs) {
        const CliRun r = kxPino({"--dir", d, "--set-pin", "11111"});
        EXPECT_EQ(r.exitCode, 2) << d.toStdString();
        EXPECT_TRUE(r.err.startsWith("kx_pino: " + d)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    // Not even the settings file of pin_is_dir got the tool's records 24..33.
    EXPECT_EQ(treeSnapshot(dir.path()), before);
    EXPECT_EQ(SettingsFile(path("pin_is_dir/kxw.ini")).recordCount(), 24);
    if (geteuid() != 0)
        QFile::setPermissions(path("read_only"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(PinoCommandLine, WithoutDirTheInstallationDirectoryRuleApplies) {
    // The current directory when it holds a program file, else its QRV/ sub-directory.
    ASSERT_TRUE(QDir().mkpath(path("with_program")));
    QFile(path("with_program/kx_win8")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir().mkpath(path("without_program/QRV")));
    const std::pair<QString, QString> cases[] = {{path("with_program"), path("with_program/")},
                                                 {path("without_program"), path("without_program/QRV/")}};
    for (const auto& [work, install] : cases) {
        const CliRun r = kxPino({"--set-pin", "31415"}, work);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        expectOnlyPinMatches(install, "31415");
        EXPECT_EQ(SettingsFile(install + SettingsFileName).recordCount(), 34);
    }
    EXPECT_FALSE(QFile::exists(path("without_program/") + PinFileName));
}

TEST_F(PinoCommandLine, HelpListsSetPinWithoutADisplay) {
    const CliRun r = kxPino({"--help"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("--set-pin <N>")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("--dir <DIR>")) << r.out.toStdString();

    const CliRun unknown = kxPino({"--set-pin", "12345", "--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith("kx_pino: ")) << unknown.err.toStdString();
}
