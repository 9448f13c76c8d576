/*
 * Builds the program path and argument list for the help viewer and starts it as a detached
 * process. The last argument is a directory to which the page name is appended, so page names are
 * checked first.
 */
#include "helpviewer/help_command.h"

#include <QProcess>

namespace kx {

namespace {

// An empty directory stays empty, which keeps the resulting paths relative instead of starting
// them at the root.
QString withSlash(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith('/') || dir.endsWith('\\'))
        return dir;
    return dir + '/';
}

}  // namespace

HelpCommand HelpCommand::forLanguage(const QString& installDir, const LanguageInfo& language) {
    const QString base = withSlash(installDir);
    const QString helpDir = base + QStringLiteral("help/") + QLatin1String(language.helpDir) + '/';
    HelpCommand c;
#ifdef Q_OS_WIN
    c.program = base + QStringLiteral("kx_help.exe");
#else
    c.program = base + QStringLiteral("kx_help");
#endif
    // The directory must stay last and keep its slash, because argumentsFor() appends to it:
    // "/opt/kx/help/de/" and "inhalt.html" become "/opt/kx/help/de/inhalt.html".
    c.arguments = {QStringLiteral("-profile"), helpDir + QStringLiteral("kx8.adp"), QStringLiteral("-file"),
                   helpDir};
    return c;
}

// ".." is refused anywhere, so "a..b.html" fails too; the colon rules out drives and URL schemes.
bool HelpCommand::isPageName(const QString& page) {
    if (page.isEmpty() || page.contains(QLatin1String("..")))
        return false;
    for (QChar ch : page) {
        if (ch == '/' || ch == '\\' || ch == ':' || ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    }
    return true;
}

QStringList HelpCommand::argumentsFor(const QString& page) const {
    if (!isPageName(page) || arguments.isEmpty())
        return {};
    QStringList args = arguments;
    args.last() += page;
    return args;
}

bool HelpCommand::start(const QString& page, QString* error) const {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isPageName(page))
        return fail(QStringLiteral("\"%1\" is not the name of a help page.").arg(page));
    if (program.isEmpty())
        return fail(QStringLiteral("No help viewer is set."));
    const QStringList args = argumentsFor(page);
    if (args.isEmpty())
        return fail(QStringLiteral("The help viewer has no arguments."));
    // Success means that the process was started, not that the page exists.
    if (!QProcess::startDetached(program, args))
        return fail(QStringLiteral("The help viewer %1 could not be started.").arg(program));
    return true;
}

}  // namespace kx
