// The shipped help pages: every page the programs start and every link resolves, in every
// language directory, and the profiles read.
#include "helpviewer/help_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

// Walks the help pages on disk, one directory per language, and fails where a page, a link or a
// profile does not hold up. Pages are read through readUtf8, which also judges the encoding, and
// localLinks pulls out the link targets that are then looked up as files. The parameterised cases
// run once per directory in this list, while the plain tests take German as the reference or look
// at one language's captions. Nothing is written and no state passes between cases.
const char* const kHelpDirs[] = {"de", "eng", "fr"};
const char* const kPages[] = {"inhalt.html", "programmoptionen.html", "pin.html", "parameterdateien.html",
                              "basisparameter.html", "parametrierung_sub-zentrale.html",
                              "systemechtzeituhr_daueruhr.html", "fernsteuerung_meldungsempfang.html",
                              "fernparametrierung_modem.html", "tcpip.html",
                              "schnittstellen_videomatrix.html", "ausdrucken_parametrierung.html",
                              "kameratexte.html",
                              "alarmbasisparameter.html", "parametrierung_alarmaufschaltverhaltens.html",
                              "alarmresetverhalten_stackalarmverarbeitung.html", "meldegruppen_und_kameragruppen.html",
                              "servicemenue.html"};

QString helpDir(const char* lang) { return QStringLiteral(KX_DATA_DIR "/help/") + QLatin1String(lang) + '/'; }

// Sets *ok only when the file opened and every byte decoded, so callers must check it before they
// use the text. The pointer is written without a test and must not be null.
QString readUtf8(const QString& path, bool* ok) {
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    // Stateless makes a character cut off at the end of the file count as an error instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(f.readAll());
    *ok = *ok && !utf8.hasError();
    return text;
}

// href targets that point into the installation (no scheme, no bare fragment).
QStringList localLinks(const QString& html) {
    QStringList links;
    // Matches lower-case href with a double-quoted value on any element, so a page that writes its
    // links another way has them left out of the checks.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    for (auto it = href.globalMatch(html); it.hasNext();) {
        QString target = it.next().captured(1);
        // mailto: needs its own test because such a target has no "://".
        if (target.isEmpty() || target.startsWith('#') || target.contains(QLatin1String("://")) ||
            target.startsWith(QLatin1String("mailto:")))
            continue;
        // Keeps the part before the fragment: "tcpip.html#port" becomes "tcpip.html". Whether the
        // anchor exists in that page is not checked.
        target = target.section('#', 0, 0);
        links << target;
    }
    return links;
}

class HelpPages : public ::testing::TestWithParam<const char*> {};

TEST_P(HelpPages, ThePagesExistAndAreUtf8WithATitle) {
    for (const char* page : kPages) {
        SCOPED_TRACE(page);
        bool ok = false;
        const QString html = readUtf8(helpDir(GetParam()) + QLatin1String(page), &ok);
        // Ends the case for this language at the first unreadable page; the trace above names it.
        ASSERT_TRUE(ok);
        EXPECT_TRUE(html.contains(QLatin1String("<meta charset=\"utf-8\">")));
        static const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
        EXPECT_TRUE(title.match(html).hasMatch());
    }
}

TEST_P(HelpPages, EveryPageLinkedFromTheContentsExists) {
    bool ok = false;
    const QString html = readUtf8(helpDir(GetParam()) + QStringLiteral("inhalt.html"), &ok);
    ASSERT_TRUE(ok);
    const QStringList links = localLinks(html);
    for (const char* page : kPages) {
        // The contents page need not link to itself. The others must appear exactly as listed, so
        // "./pin.html" would not count as "pin.html".
        if (QLatin1String(page) != QLatin1String("inhalt.html")) {
            EXPECT_TRUE(links.contains(QLatin1String(page))) << "contents does not link " << page;
        }
    }
    for (const QString& link : links) {
        // Every language carries the same pages.
        for (const char* other : kHelpDirs)
            EXPECT_TRUE(QFileInfo(helpDir(other) + link).isFile()) << other << ": " << qPrintable(link);
    }
}

TEST_P(HelpPages, EveryLinkOfEveryPageResolves) {
    const QDir dir(helpDir(GetParam()));
    // Takes the pages from the directory, not from kPages, so a page added later is covered
    // without a change here.
    for (const QString& page : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        bool ok = false;
        const QString html = readUtf8(dir.filePath(page), &ok);
        ASSERT_TRUE(ok) << qPrintable(page);
        for (const QString& link : localLinks(html))
            EXPECT_TRUE(QFileInfo(dir.filePath(link)).isFile()) << qPrintable(page) << " -> " << qPrintable(link);
    }
}

TEST_P(HelpPages, TheProfileReads) {
    QString error;
    const kx::HelpProfile p = kx::HelpProfile::load(helpDir(GetParam()) + QStringLiteral("kx8.adp"), &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    // A title that differs from the built-in default shows that the text came from the file.
    EXPECT_NE(p.title, kx::HelpProfile().title);
    EXPECT_TRUE(p.missingPage.contains(QLatin1String("%1")));
}

// Four parameterised cases times three directories give twelve runs.
INSTANTIATE_TEST_SUITE_P(Shipped, HelpPages, ::testing::ValuesIn(kHelpDirs));

// A plain TEST may share the name HelpPages: it does not use the fixture, and the parameterised
// runs carry the prefix "Shipped/".
TEST(HelpPages, GermanProfileHasGermanCaptions) {
    const kx::HelpProfile p = kx::HelpProfile::load(helpDir("de") + QStringLiteral("kx8.adp"));
    EXPECT_EQ(p.back, QStringLiteral("Zurück"));
    EXPECT_EQ(p.home, QStringLiteral("Inhalt"));
}

// French and English users get every page the German help has, under the same names, in
// their own language (the html element says which).
TEST(HelpPages, EveryLanguageCarriesEveryGermanPage) {
    // Sorted by name because the list comparison below depends on order. It fails for an extra
    // file in a translation as well as for a missing one.
    const QStringList german = QDir(helpDir("de")).entryList({"*.html", "*.adp"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(german.isEmpty());
    // Directory name and language code are kept apart because they differ for English: "eng" holds
    // pages marked "en".
    const std::pair<const char*, const char*> others[] = {{"eng", "en"}, {"fr", "fr"}};
    for (const auto& [dir, lang] : others) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(QDir(helpDir(dir)).entryList({"*.html", "*.adp"}, QDir::Files, QDir::Name), german);
        for (const QString& page : german) {
            if (!page.endsWith(QLatin1String(".html")))
                continue;
            bool ok = false;
            const QString html = readUtf8(helpDir(dir) + page, &ok);
            ASSERT_TRUE(ok) << qPrintable(page);
            EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(lang)))) << qPrintable(page);
        }
    }
}

TEST(HelpPages, FrenchProfileHasFrenchCaptions) {
    const kx::HelpProfile p = kx::HelpProfile::load(helpDir("fr") + QStringLiteral("kx8.adp"));
    EXPECT_EQ(p.back, QString::fromUtf8("Précédent"));
    EXPECT_EQ(p.home, QStringLiteral("Sommaire"));
}

}  // namespace
