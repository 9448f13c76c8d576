/*
 * Checks the pure parsing and path rules behind start-up: how text from the settings file becomes
 * ports, baud codes, line formats and option flags, where the installation directory lies, and how
 * text passes through Windows-1252. The small parsers are driven from tables of input and expected
 * result. The option tests instead write a real kxw.ini into a temporary directory through makeIni
 * and read it back with readStartupSettings, so file format and interpretation are covered
 * together. No state is shared between tests.
 */
#include "common/install_dir.h"
#include "common/settings_values.h"
#include "common/text_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

TEST(SettingsValues, PortNumbers) {
    // Refused text gives 0, the same result as a literal "0", so a caller cannot tell the two
    // apart. The whole string has to match: " 3" and "3a" are refused rather than read as 3, and a
    // number too large for an int also ends as 0.
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"1", 1}, {"20", 20}, {"9000", 9000}, {"21", 0}, {"-1", 0},
        {"abc", 0}, {"", 0}, {" 3", 0}, {"3a", 0}, {"99999999999", 0},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(parsePortNumber(text), port) << text;
}

TEST(SettingsValues, BaudCodesAndLineFormats) {
    // Unknown codes fall back to 192. "19200" is a rate rather than a code and reaches 192 by that
    // fallback, just as "576" does.
    const std::pair<const char*, int> bauds[] = {
        {"12", 12}, {"24", 24}, {"48", 48}, {"96", 96}, {"192", 192}, {"384", 384},
        {"19200", 192}, {"576", 192}, {"x", 192}, {"", 192},
    };
    for (const auto& [text, code] : bauds)
        EXPECT_EQ(checkedBaudCode(text), code) << text;
    // Anything outside the accepted formats becomes ",e,8,2". A dial string is among the inputs
    // because the LineFormat record can hold one, as the modem dialog tests show.
    const std::pair<const char*, const char*> formats[] = {
        {",e,8,2", ",e,8,2"}, {",n,8,1", ",n,8,1"}, {",e,8,1", ",e,8,1"},
        {",E,8,2", ",e,8,2"}, {"15", ",e,8,2"}, {"ATDT0301234", ",e,8,2"}, {",e,8,2 ", ",e,8,2"},
    };
    for (const auto& [text, format] : formats)
        EXPECT_EQ(checkedLineFormat(text), QByteArray(format)) << text;
}

namespace {

// The caller owns the returned directory, and deleting it removes the ini file, so it has to
// outlive every read. The changes are written after createIfMissing so that they replace what the
// new file starts with.
QTemporaryDir* makeIni(const std::map<int, QByteArray>& changes) {
    auto* dir = new QTemporaryDir;
    SettingsFile f(dir->path() + "/kxw.ini");
    f.createIfMissing(SettingsCreator::MainProgram);
    for (const auto& [n, text] : changes)
        f.write(n, text);
    return dir;
}

}  // namespace

TEST(SettingsValues, OptionKeywordsAreExactAndRolesExcludeEachOther) {
    {
        // The modem keyword is spelled correctly here, so the server role alone turns the modem
        // off; the video option survives it.
        std::unique_ptr<QTemporaryDir> d(makeIni({{rec::ServerRole, "SERVER"}, {rec::Modem, "MODEM_DA"},
                                                  {rec::VideoApi, "VIDEO_API"}}));
        const auto s = readStartupSettings(SettingsFile(d->path() + "/kxw.ini"));
        EXPECT_TRUE(s.serverMode);
        EXPECT_FALSE(s.modemInstalled);
        EXPECT_TRUE(s.videoApi);
    }
    {
        // The client role is stricter than the server role: it drops the video option as well as
        // the modem.
        std::unique_ptr<QTemporaryDir> d(makeIni({{rec::ClientRole, "CLIENT"}, {rec::ServerAddress, "10.0.0.5"},
                                                  {rec::VideoApi, "VIDEO_API"}, {rec::Modem, "MODEM_DA"}}));
        const auto s = readStartupSettings(SettingsFile(d->path() + "/kxw.ini"));
        EXPECT_TRUE(s.clientMode);
        EXPECT_EQ(s.serverAddress, "10.0.0.5");
        EXPECT_FALSE(s.videoApi);
        EXPECT_FALSE(s.modemInstalled);
    }
    {
        // Case and length matter; record 19 is only taken in client mode.
        std::unique_ptr<QTemporaryDir> d(makeIni({{rec::ServerRole, "server"}, {rec::Modem, "MODEM_DA "},
                                                  {rec::PalNtsc, "PAL_NTSC"}, {rec::Connection, "9000"},
                                                  {rec::MatrixAddress, "10.1.2.3"}, {rec::BaudCode, "19200"}}));
        const auto s = readStartupSettings(SettingsFile(d->path() + "/kxw.ini"));
        EXPECT_FALSE(s.serverMode);
        // No role is active in this case, so it is the trailing blank in "MODEM_DA " that disables
        // the modem.
        EXPECT_FALSE(s.modemInstalled);
        EXPECT_TRUE(s.palNtscOption);
        EXPECT_TRUE(s.udpMode);
        EXPECT_EQ(s.currentPort, 9000);
        EXPECT_EQ(s.matrixAddress, "10.1.2.3");
        EXPECT_EQ(s.baudCode, 192);
        EXPECT_TRUE(s.serverAddress.isEmpty());
    }
}

TEST(InstallDir, ProgramFileOrQrvSubdirectory) {
    const char* const names[] = {"kx_win8", "kx", "KX_WIN8.EXE", "KX.EXE"};
    for (const char* name : names) {
        QTemporaryDir d;
        QFile f(d.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_EQ(installDirFor(d.path()), d.path() + "/") << name;
    }
    // A longer name that merely begins with a program name does not match.
    QTemporaryDir d;
    QFile other(d.path() + "/kx_win8.sh");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(installDirFor(d.path()), d.path() + "/QRV/");
    // A directory carrying a program's name does not count.
    QDir(d.path()).mkdir("kx");
    EXPECT_EQ(installDirFor(d.path() + "/"), d.path() + "/QRV/");
}

TEST(TextCodec, Windows1252RoundTrip) {
    // The bytes 0x80 and 0x9F are where Windows-1252 differs from Latin-1, which would yield
    // control characters instead of € and Ÿ.
    const QByteArray bytes("\x80 \xe4\xf6\xfc\xdf \x9f", 8);
    const QString s = fromWindows1252(bytes);
    EXPECT_EQ(s, QString::fromUtf8("€ äöüß Ÿ"));
    EXPECT_EQ(toWindows1252(s), bytes);
    // A character with no Windows-1252 code becomes a single "?", so the text keeps its length of
    // three.
    EXPECT_EQ(toWindows1252(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
}

// kx_win8 --dir DIR: the directory it starts as if started in; a relative DIR counts from the
// current directory, the last --dir wins, other arguments are left alone.
TEST(InstallDir, StartDirectoryFromTheArguments) {
    const struct {
        QStringList args;
        QString dir;  // empty: refused
    } cases[] = {
        {{}, "/home/u/work"},
        {{"-style", "fusion"}, "/home/u/work"},
        {{"--dir", "/srv/kx/site"}, "/srv/kx/site"},
        {{"--dir=/srv/kx/site/"}, "/srv/kx/site"},
        {{"--dir", "site2"}, "/home/u/work/site2"},
        {{"--dir", "/a", "--dir", "/b"}, "/b"},
        {{"--dir"}, ""},
        {{"--dir="}, ""},
        {{"--dir", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The starting value makes a call that reports success without setting dir fail the
        // comparison below.
        QString dir = "unchanged", error;
        const bool ok = startDirFromArguments(c.args, "/home/u/work", &dir, &error);
        EXPECT_EQ(ok, !c.dir.isEmpty());
        if (ok)
            EXPECT_EQ(dir, c.dir);
        else
            EXPECT_EQ(error, "--dir needs a directory");
    }
    // The installation directory rule applies to the directory given as to the current one.
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    QString dir, error;
    ASSERT_TRUE(startDirFromArguments({"--dir", d.path()}, "/", &dir, &error));
    // The same path is resolved twice: first without a program file, then after one is created,
    // which moves the result from the subdirectory to the directory itself.
    EXPECT_EQ(installDirFor(dir), d.path() + "/QRV/");
    QFile program(d.path() + "/kx_win8");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    EXPECT_EQ(installDirFor(dir), d.path() + "/");
}
