// The help viewer's profile file ("kx8.adp" beside the pages of a language) and its command
// line. The profile is a small XML file:
//
//   <helpprofile>
//     <title>window title</title>
//     <back>…</back> <forward>…</forward> <home>…</home>   (button captions)
//     <missing>message for a missing page; %1 is the page</missing>
//   </helpprofile>
//
// Every element is optional; what is missing keeps its English default.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kx {

struct HelpProfile {
    QString title = QStringLiteral("Help");
    QString back = QStringLiteral("Back");
    QString forward = QStringLiteral("Forward");
    QString home = QStringLiteral("Contents");
    QString missingPage = QStringLiteral("The help page %1 does not exist.");

    // Reads the elements it knows; on malformed XML returns the defaults and says why.
    static HelpProfile fromXml(const QByteArray& xml, QString* error = nullptr);
    static HelpProfile load(const QString& path, QString* error = nullptr);
};

// The page every help directory starts with.
inline constexpr const char* kHelpHomePage = "inhalt.html";

struct HelpViewerArguments {
    QString profile;  // may be empty
    QString page;     // absolute or relative path of the page to show
    QString grab;     // render the window into this PNG file and quit (for screenshots)

    // Parses "-profile FILE -file PAGE [-grab PNG]" (program name not included). PAGE may name
    // a directory (ending in a separator), which stands for its contents page; without -file the
    // contents page beside the profile is shown. Returns nothing and says why on bad arguments.
    static std::optional<HelpViewerArguments> parse(const QStringList& args, QString* error);
};

// The contents page of the directory that holds the page.
QString helpHomeFor(const QString& page);

QString helpViewerUsage();

}  // namespace kx
