/*
 * Checks how the command that opens the help viewer is built and started. forLanguage makes the
 * program path and four arguments from the installation directory and a language, argumentsFor
 * puts a page name on the end of the last argument, and start launches the result. Building a
 * command touches no viewer on disk; the tests that launch one use temporary directories.
 */
#include "helpviewer/help_command.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using kx::HelpCommand;

namespace {

QString viewerName() {
#ifdef Q_OS_WIN
    return QStringLiteral("kx_help.exe");
#else
    return QStringLiteral("kx_help");
#endif
}

TEST(HelpCommand, BuildsProgramAndArgumentsPerLanguage) {
    struct Case {
        const char* keyword;
        const char* dir;
    };
    // Several keywords can share a directory: Spanish and the default entry both lead to the
    // English pages.
    const Case cases[] = {{"deutsch", "de"}, {"englisch", "eng"}, {"spanisch", "eng"}, {"default", "eng"},
                          {"franzoes", "fr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        const kx::LanguageInfo* lang = kx::findLanguage(c.keyword);
        // ASSERT stops the test here because the pointer is dereferenced next.
        ASSERT_NE(lang, nullptr);
        const HelpCommand cmd = HelpCommand::forLanguage(QStringLiteral("/opt/kx/"), *lang);
        EXPECT_EQ(cmd.program, QStringLiteral("/opt/kx/") + viewerName());
        const QString help = QStringLiteral("/opt/kx/help/%1/").arg(QLatin1String(c.dir));
        // The last argument ends with the slash, so a page name can be joined to it directly.
        EXPECT_EQ(cmd.arguments, QStringList({"-profile", help + "kx8.adp", "-file", help}));
    }
}

TEST(HelpCommand, AddsTheMissingSlashToTheInstallDirectory) {
    // Joined without the slash, the program would become "/opt/kxkx_help".
    const HelpCommand cmd = HelpCommand::forLanguage(QStringLiteral("/opt/kx"), kx::defaultLanguage());
    EXPECT_EQ(cmd.program, QStringLiteral("/opt/kx/") + viewerName());
    EXPECT_EQ(cmd.arguments.value(1), QStringLiteral("/opt/kx/help/de/kx8.adp"));
}

TEST(HelpCommand, ArgumentsForAppendsThePageToTheLastArgumentOnly) {
    const HelpCommand cmd =
        HelpCommand::forLanguage(QStringLiteral("/a b/Programme & Co/"), *kx::findLanguage("englisch"));
    const QStringList args = cmd.argumentsFor(QStringLiteral("programmoptionen.html"));
    // Blanks and the ampersand stand unquoted, because each list element reaches the program as
    // one argument.
    EXPECT_EQ(args, QStringList({"-profile", "/a b/Programme & Co/help/eng/kx8.adp", "-file",
                                 "/a b/Programme & Co/help/eng/programmoptionen.html"}));
    // The command itself is unchanged, so a second page starts from the directory again.
    EXPECT_EQ(cmd.argumentsFor(QStringLiteral("pin.html")).last(), QStringLiteral("/a b/Programme & Co/help/eng/pin.html"));
}

TEST(HelpCommand, RefusesNamesThatAreNotPages) {
    const HelpCommand cmd = HelpCommand::forLanguage(QStringLiteral("/opt/kx/"), kx::defaultLanguage());
    // Path separators, colons, two dots in a row, control characters and an empty name are
    // refused. "a..b.html" goes too, though it would stay inside the directory. isPageName,
    // argumentsFor and start have to agree on each of them.
    const char* const refused[] = {"",          "../kxw.ini", "..",         "sub/page.html", "sub\\page.html",
                                   "/etc/passwd", "C:page.html", "a..b.html", "page\n.html",   "page\t.html"};
    for (const char* page : refused) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(HelpCommand::isPageName(QString::fromUtf8(page)));
        EXPECT_TRUE(cmd.argumentsFor(QString::fromUtf8(page)).isEmpty());
        QString error;
        EXPECT_FALSE(cmd.start(QString::fromUtf8(page), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    for (const char* page : {"inhalt.html", "basisparameter.html", "programmierung_bediengeraete.html", "ä ö.html"})
        EXPECT_TRUE(HelpCommand::isPageName(QString::fromUtf8(page))) << page;
}

TEST(HelpCommand, StartReportsAMissingViewer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary directory is empty, so the program path leads nowhere and the launch itself
    // fails; the page name is a valid one.
    const HelpCommand cmd = HelpCommand::forLanguage(dir.path(), kx::defaultLanguage());
    QString error;
    EXPECT_FALSE(cmd.start(QStringLiteral("inhalt.html"), &error));
    EXPECT_TRUE(error.contains(cmd.program)) << qPrintable(error);
}

// The viewer is started as a program with its arguments, not through a shell: a path with
// blanks and shell characters arrives as one argument. cmake -E touch stands in for the viewer
// and creates the file named by the last argument.
TEST(HelpCommand, StartPassesTheArgumentsUnsplit) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A shell would split this path at the blank and the semicolon and expand the $(...). The
    // closing slash is needed because the page name is appended as it is.
    const QString dir = tmp.path() + QStringLiteral("/help dir; $(echo x) &/");
    ASSERT_TRUE(QDir().mkpath(dir));
    HelpCommand cmd;
    cmd.program = QStringLiteral(KX_CMAKE_COMMAND);
    // The directory comes last, so start turns it into the full path of the file that touch
    // creates.
    cmd.arguments = {QStringLiteral("-E"), QStringLiteral("touch"), dir};
    QString error;
    ASSERT_TRUE(cmd.start(QStringLiteral("inhalt.html"), &error)) << qPrintable(error);
    QElapsedTimer t;
    t.start();
    // A successful start does not mean that the program has finished, so the test looks for the
    // file every 20 ms for up to 20 seconds.
    while (!QFile::exists(dir + QStringLiteral("inhalt.html")) && t.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("inhalt.html")));
}

}  // namespace
