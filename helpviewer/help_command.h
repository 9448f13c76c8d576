// How the programs start the help viewer: a program with an argument list (never a command line
// for a shell), so that installation paths with blanks or shell characters pass unchanged.
#pragma once

#include "common/language_text.h"

#include <QString>
#include <QStringList>

namespace kx {

struct HelpCommand {
    QString program;        // InstallDir + "kx_help" (".exe" on Windows)
    QStringList arguments;  // {"-profile", <help dir>/kx8.adp, "-file", <help dir>/}

    // The command for the help pages of a language: <help dir> is InstallDir/help/<helpDir>.
    static HelpCommand forLanguage(const QString& installDir, const LanguageInfo& language);

    // A page is a bare file name inside the help directory: not empty, no path separator,
    // no drive, no "..", no control characters.
    static bool isPageName(const QString& page);

    // The arguments with the page name appended to the last one; empty when the page is refused.
    QStringList argumentsFor(const QString& page) const;

    // Starts the viewer on the page, detached from the calling program. On failure returns false
    // and says why in *error (when error is not null).
    bool start(const QString& page, QString* error) const;
};

}  // namespace kx
