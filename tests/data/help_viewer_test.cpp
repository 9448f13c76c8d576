// The help viewer: its profile, its command line and its window.
#include "helpviewer/help_profile.h"
#include "helpviewer/help_instance.h"
#include "helpviewer/help_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QShortcut>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using kx::HelpProfile;
using kx::HelpViewerArguments;

namespace {

// Exercises the help viewer from its inputs to its window: profile XML and command lines are
// parsed without any window, then real windows are opened on small pages written to a temporary
// directory. The window tests share a fixture that creates the application object once and gives
// each test fresh pages, one of them with a link to a page that does not exist. The last test
// starts the viewer program as a second process, which must pass its page to the instance
// listening in this one.
TEST(HelpProfile, ReadsTheElementsItKnows) {
    QString error;
    const HelpProfile p = HelpProfile::fromXml(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<helpprofile><title> Hilfe </title><back>Zurück</back>"
        "<forward>Vor</forward><home>Inhalt</home><missing>Fehlt: %1</missing><other>x</other></helpprofile>",
        &error);
    // The unknown element "other" is skipped without being reported.
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // Blanks around the text are trimmed: " Hilfe " is read as "Hilfe".
    EXPECT_EQ(p.title, QStringLiteral("Hilfe"));
    EXPECT_EQ(p.back, QStringLiteral("Zurück"));
    EXPECT_EQ(p.forward, QStringLiteral("Vor"));
    EXPECT_EQ(p.home, QStringLiteral("Inhalt"));
    EXPECT_EQ(p.missingPage, QStringLiteral("Fehlt: %1"));
}

TEST(HelpProfile, MissingElementsKeepTheirDefaults) {
    const HelpProfile p = HelpProfile::fromXml("<helpprofile><title>T</title></helpprofile>");
    EXPECT_EQ(p.title, QStringLiteral("T"));
    // Compared with a default-built profile, so the test still holds when the default wording
    // changes.
    EXPECT_EQ(p.back, HelpProfile().back);
    EXPECT_EQ(p.missingPage, HelpProfile().missingPage);
}

TEST(HelpProfile, BadInputGivesDefaultsAndAReason) {
    // Empty input, a wrongly closed element, a wrong root element and plain text. In the second
    // the title "T" comes before the error, and it must still not reach the result.
    const char* const bad[] = {"", "<helpprofile><title>T</helpprofile>", "<other><title>T</title></other>",
                               "not xml at all"};
    for (const char* xml : bad) {
        SCOPED_TRACE(xml);
        QString error;
        const HelpProfile p = HelpProfile::fromXml(xml, &error);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(p.title, HelpProfile().title);
    }
    QString error;
    HelpProfile::load(QStringLiteral("/nonexistent/kx8.adp"), &error);
    // The reason has to name the file that could not be read.
    EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/kx8.adp")));
}

TEST(HelpViewerArguments, ParsesTheCommandLine) {
    QString error;
    auto a = HelpViewerArguments::parse({"-profile", "/i/help/de/kx8.adp", "-file", "/i/help/de/pin.html"}, &error);
    ASSERT_TRUE(a) << qPrintable(error);
    EXPECT_EQ(a->profile, QStringLiteral("/i/help/de/kx8.adp"));
    EXPECT_EQ(a->page, QStringLiteral("/i/help/de/pin.html"));
    EXPECT_TRUE(a->grab.isEmpty());

    // A directory stands for its contents page; so does a missing -file.
    a = HelpViewerArguments::parse({"-profile", "/i/help/de/kx8.adp", "-file", "/i/help/de/"}, &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->page, QStringLiteral("/i/help/de/inhalt.html"));
    a = HelpViewerArguments::parse({"-profile", "/i/help/eng/kx8.adp"}, &error);
    ASSERT_TRUE(a);
    // With no -file the directory comes from the profile: /i/help/eng/kx8.adp leads to
    // /i/help/eng/inhalt.html.
    EXPECT_EQ(a->page, QStringLiteral("/i/help/eng/inhalt.html"));

    // -profile may be left out when -file is given.
    a = HelpViewerArguments::parse({"-file", "x.html", "-grab", "/tmp/out.png"}, &error);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->grab, QStringLiteral("/tmp/out.png"));
}

TEST(HelpViewerArguments, RefusesBadCommandLines) {
    // In order: nothing at all, two options without a value, an empty value, a stray argument, a
    // double dash, and -grab without its path. Each must give both no result and a reason.
    const QStringList bad[] = {{}, {"-file"}, {"-profile"}, {"-file", ""}, {"-file", "a.html", "extra"},
                               {"--file", "a.html"}, {"-file", "a.html", "-grab"}};
    for (const QStringList& args : bad) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        QString error;
        EXPECT_FALSE(HelpViewerArguments::parse(args, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(HelpViewerArguments, HomeIsTheContentsPageBesideThePage) {
    EXPECT_EQ(kx::helpHomeFor(QStringLiteral("/i/help/de/pin.html")), QStringLiteral("/i/help/de/inhalt.html"));
}

class HelpWindowTest : public ::testing::Test {
protected:
    // Runs once for each suite, so also for the suite derived from this one below. The test for an
    // existing instance keeps that second run from building another QApplication, of which Qt
    // allows one at a time.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and uses argv for as long as it lives, so
            // these must outlast this function. The object itself is never deleted and stays for
            // all later tests.
            static int argc = 1;
            static char name[] = "test_data";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }
    // Runs before every test. A fatal failure here keeps the test body from running; "fehlt.html"
    // is linked but deliberately not written.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        write("inhalt.html",
              "<html><head><meta charset=\"utf-8\"><title>Inhalt</title></head><body><h1>Übersicht</h1>"
              "<p><a href=\"zwei.html\">Zwei</a></p><p><a href=\"fehlt.html\">Fehlt</a></p></body></html>");
        write("zwei.html", "<html><head><meta charset=\"utf-8\"><title>Seite zwei</title></head>"
                           "<body><p>Größe</p><p><a href=\"inhalt.html\">zurück</a></p></body></html>");
        profile.title = QStringLiteral("Testhilfe");
        profile.missingPage = QStringLiteral("Seite %1 fehlt.");
    }
    // The ASSERT leaves only this helper, not the calling test, though the test is still marked as
    // failed. Writing a name again replaces the old content.
    void write(const char* name, const char* html) {
        QFile f(page(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }
    QString page(const char* name) const { return dir.path() + '/' + QLatin1String(name); }

    // Clicks the link with the given target the way a user does.
    static void clickLink(kx::HelpBrowser* b, const QString& href) {
        QTextDocument* doc = b->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                // The target is compared as it stands in the page, such as "zwei.html", not as a
                // resolved address.
                if (f.charFormat().anchorHref() != href)
                    continue;
                QTextCursor c(doc);
                // One character into the link, so that the click lands inside the text and not on
                // its edge.
                c.setPosition(f.position() + 1);
                // cursorRect gives viewport coordinates, which is why both events go to the
                // viewport and not to the browser widget.
                const QPoint at = b->cursorRect(c).center();
                QMouseEvent press(QEvent::MouseButtonPress, at, b->viewport()->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                // The held buttons are those after the event, hence none on release. The browser
                // follows a link on release, when the press was on it too.
                QMouseEvent release(QEvent::MouseButtonRelease, at, b->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(b->viewport(), &press);
                QApplication::sendEvent(b->viewport(), &release);
                QApplication::processEvents();
                // The click may have replaced the document's content, so the block and fragment
                // iterators must not be used again.
                return;
            }
        }
        ADD_FAILURE() << "no link to " << qPrintable(href);
    }

    // Each test has its own fixture object and therefore its own directory, removed with it; pages
    // written in one test are not seen by another.
    QTemporaryDir dir;
    HelpProfile profile;
};

TEST_F(HelpWindowTest, ShowsThePageWithTheProfileTitle) {
    kx::HelpWindow w(profile, page("inhalt.html"));
    EXPECT_TRUE(w.browser()->toPlainText().contains(QStringLiteral("Übersicht")));
    // The profile's title comes first, then the page's own title element.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Testhilfe – Inhalt"));
    EXPECT_FALSE(w.backAction()->isEnabled());
    EXPECT_FALSE(w.forwardAction()->isEnabled());
}

TEST_F(HelpWindowTest, LinksBackForwardAndHomeNavigate) {
    // Starts away from the contents page so that the home action has somewhere to go. The file
    // must exist before the window is built, because the constructor loads it.
    write("pin.html", "<html><head><title>PIN</title></head><body>pin</body></html>");
    kx::HelpWindow w(profile, page("pin.html"));
    w.show();
    EXPECT_EQ(w.homePage(), page("inhalt.html"));
    w.homeAction()->trigger();
    EXPECT_EQ(w.browser()->source().toLocalFile(), page("inhalt.html"));
    EXPECT_TRUE(w.backAction()->isEnabled());

    // The history is now pin, inhalt, zwei. One step back and one forward end on zwei again, so
    // the two steps back further down reach pin, where Back is disabled.
    clickLink(w.browser(), QStringLiteral("zwei.html"));
    EXPECT_EQ(w.browser()->source().fileName(), QStringLiteral("zwei.html"));
    EXPECT_TRUE(w.browser()->toPlainText().contains(QStringLiteral("Größe")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Testhilfe – Seite zwei"));

    w.backAction()->trigger();
    EXPECT_EQ(w.browser()->source().toLocalFile(), page("inhalt.html"));
    EXPECT_TRUE(w.forwardAction()->isEnabled());
    w.forwardAction()->trigger();
    EXPECT_EQ(w.browser()->source().fileName(), QStringLiteral("zwei.html"));
    w.backAction()->trigger();
    w.backAction()->trigger();
    EXPECT_EQ(w.browser()->source().toLocalFile(), page("pin.html"));
    EXPECT_FALSE(w.backAction()->isEnabled());
}

TEST_F(HelpWindowTest, AMissingPageShowsAMessage) {
    kx::HelpWindow start(profile, page("nicht_da.html"));
    // Only the end of the message is compared, so the placeholder may be filled with a full path
    // or a bare name.
    EXPECT_TRUE(start.browser()->toPlainText().contains(QStringLiteral("nicht_da.html fehlt.")))
        << qPrintable(start.browser()->toPlainText());

    kx::HelpWindow w(profile, page("inhalt.html"));
    w.show();
    clickLink(w.browser(), QStringLiteral("fehlt.html"));
    EXPECT_TRUE(w.browser()->toPlainText().contains(QStringLiteral("fehlt.html fehlt.")));
    // The message page takes its own place in the history, so Back returns to the contents page.
    w.backAction()->trigger();
    EXPECT_TRUE(w.browser()->toPlainText().contains(QStringLiteral("Übersicht")));
}

// The viewer's keys and its one instance.
class HelpViewerWindow : public HelpWindowTest {};

TEST_F(HelpViewerWindow, EscapeAndCtrlWClose) {
    kx::HelpWindow w(profile, page("inhalt.html"));
    QList<QKeySequence> keys;
    for (QShortcut* s : w.findChildren<QShortcut*>())
        keys << s->key();
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::Key_Escape)));
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    // Every shortcut in the window is expected to close it; adding one with another purpose means
    // changing this loop.
    for (QShortcut* s : w.findChildren<QShortcut*>()) {
        // The previous round closed the window, so it is shown again. It lives on the stack and
        // must survive being closed.
        w.show();
        ASSERT_TRUE(w.isVisible());
        // Emitting the signal stands in for the key press and does not depend on keyboard focus.
        emit s->activated();
        EXPECT_FALSE(w.isVisible()) << qPrintable(s->key().toString());
    }
}

// The socket name: one for every language of an installation, another for another installation.
TEST(HelpViewer, OneInstanceNamePerInstallation) {
    EXPECT_EQ(kx::helpInstanceName("/i/help/de/inhalt.html"), kx::helpInstanceName("/i/help/eng/pin.html"));
    EXPECT_NE(kx::helpInstanceName("/i/help/de/inhalt.html"), kx::helpInstanceName("/j/help/de/inhalt.html"));
}

// A viewer started while one runs hands its page to the running one and ends; the running one
// shows it in front.
TEST_F(HelpViewerWindow, OneViewerAtATimeASecondStartHandsOverItsPage) {
    // The second process works out its own name from the page it is given, and the handover
    // succeeds only if both names agree.
    const QString name = kx::helpInstanceName(page("inhalt.html"));
    kx::HelpInstance running(name);
    // Must listen before the second viewer starts, or that one would find nobody.
    ASSERT_TRUE(running.listen());
    kx::HelpWindow w(profile, page("inhalt.html"));
    QObject::connect(&running, &kx::HelpInstance::pageRequested, &w, &kx::HelpWindow::showPageInFront);
    QStringList requested;
    QObject::connect(&running, &kx::HelpInstance::pageRequested, [&](const QString& p) { requested << p; });

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the second viewer start on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(KX_HELP_PATH), {"-file", page("zwei.html")});
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    // Events are processed while waiting because the listening instance lives in this thread; a
    // blocking wait would keep it from taking the request. Ten seconds is the limit, in slices of
    // at most 20 ms.
    while (second.state() != QProcess::NotRunning && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second viewer must end";
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
    QApplication::processEvents();
    // The list must hold exactly one entry, so a page delivered twice fails too.
    EXPECT_EQ(requested, QStringList{page("zwei.html")});
    EXPECT_EQ(w.browser()->source().toLocalFile(), page("zwei.html"));
    // The test never shows this window itself, so being visible proves that the request brought it
    // up.
    EXPECT_TRUE(w.isVisible());

    // Without a running viewer the handover finds nobody.
    EXPECT_FALSE(kx::HelpInstance::sendToRunning(kx::helpInstanceName("/nowhere/help/de/inhalt.html"), page("zwei.html"), 200));
}

}  // namespace
