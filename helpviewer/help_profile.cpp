/*
 * Turns the viewer's two inputs, an XML settings file and an argument list, into plain structs.
 * load reads the file under a size limit and passes the bytes to fromXml; both return usable
 * captions even on failure, so a caller learns of trouble only through the error string. parse is
 * stricter and gives nothing at the first bad argument. On success its page path ends in a file
 * name, which helpHomeFor relies on because it drops the last part.
 */
#include "helpviewer/help_profile.h"

#include "common/bounded_file.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace kx {

// Texts are collected in read while p keeps the defaults. A syntax error after a good title
// therefore yields the default title as well, not a half-read profile.
HelpProfile HelpProfile::fromXml(const QByteArray& xml, QString* error) {
    HelpProfile p;
    HelpProfile read;
    QXmlStreamReader r(xml);
    bool rootSeen = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            rootSeen = true;
            if (r.name() != QLatin1String("helpprofile")) {
                r.raiseError(QStringLiteral("the root element is not <helpprofile>"));
                break;
            }
            continue;
        }
        const QString name = r.name().toString();
        // Consumes everything up to the matching end tag, so the loop only meets direct children
        // of the root. Nested markup is flattened: <title>A <b>B</b></title> gives "A B".
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        // An empty element such as <back/> must not blank a caption, so the default stays.
        if (text.isEmpty())
            continue;
        if (name == QLatin1String("title"))
            read.title = text;
        else if (name == QLatin1String("back"))
            read.back = text;
        else if (name == QLatin1String("forward"))
            read.forward = text;
        else if (name == QLatin1String("home"))
            read.home = text;
        else if (name == QLatin1String("missing"))
            read.missingPage = text;
    }
    if (!r.hasError() && !rootSeen)
        r.raiseError(QStringLiteral("the file is empty"));
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return p;
    }
    return read;
}

HelpProfile HelpProfile::load(const QString& path, QString* error) {
    QByteArray xml;
    if (!readBoundedFile(path, file_limit::HelpProfile, &xml, error))
        return {};
    QString why;
    HelpProfile p = fromXml(xml, &why);
    // fromXml knows only the line, so the path is put in front here; a read failure has already
    // returned with the reader's own message.
    if (!why.isEmpty() && error)
        *error = QStringLiteral("%1: %2").arg(path, why);
    return p;
}

std::optional<HelpViewerArguments> HelpViewerArguments::parse(const QStringList& args, QString* error) {
    HelpViewerArguments a;
    bool fileSeen = false;
    auto fail = [error](const QString& why) -> std::optional<HelpViewerArguments> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& opt = args[i];
        QString* target = nullptr;
        if (opt == QLatin1String("-profile"))
            target = &a.profile;
        else if (opt == QLatin1String("-file"))
            target = &a.page;
        else if (opt == QLatin1String("-grab"))
            target = &a.grab;
        else
            return fail(QStringLiteral("unknown argument \"%1\"").arg(opt));
        // The next argument is taken as the value whatever it looks like, even if it starts with a
        // dash. A repeated option overwrites the earlier value.
        if (i + 1 >= args.size() || args[i + 1].isEmpty())
            return fail(QStringLiteral("%1 needs a value").arg(opt));
        *target = args[++i];
        if (target == &a.page)
            fileSeen = true;
    }
    if (!fileSeen) {
        if (a.profile.isEmpty())
            return fail(QStringLiteral("no page given"));
        a.page = QFileInfo(a.profile).absolutePath() + '/';
    }
    // A directory without a trailing separator is recognised only if it exists on disk. For an
    // existing "help/en" the result is "help/en/inhalt.html"; "help/en/" gives the same without a
    // disk check.
    if (a.page.endsWith('/') || a.page.endsWith('\\') || QFileInfo(a.page).isDir()) {
        if (!a.page.endsWith('/') && !a.page.endsWith('\\'))
            a.page += '/';
        a.page += QLatin1String(kHelpHomePage);
    }
    return a;
}

QString helpHomeFor(const QString& page) {
    return QFileInfo(page).absolutePath() + '/' + QLatin1String(kHelpHomePage);
}

QString helpViewerUsage() {
    return QStringLiteral("kx_help -profile FILE -file PAGE [-grab PNG]\n"
                          "  -profile FILE  the help profile (title and button captions)\n"
                          "  -file PAGE     the page to show; a directory shows its contents page\n"
                          "  -grab PNG      render the window into PNG and quit");
}

}  // namespace kx
