// kx_help: shows the help pages of the parametrization programs.
#include "helpviewer/help_instance.h"
#include "helpviewer/help_profile.h"
#include "helpviewer/help_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>

#include <cstdio>

// Parses the arguments, loads the captions, then either hands the page to a running viewer or
// opens its own window. Exit codes are 2 for bad arguments, 1 when the picture cannot be written,
// and otherwise 0 or the event loop's result.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString error;
    const auto parsed = kx::HelpViewerArguments::parse(args, &error);
    if (!parsed) {
        std::fprintf(stderr, "kx_help: %s\n%s\n", qPrintable(error), qPrintable(kx::helpViewerUsage()));
        QMessageBox::critical(nullptr, QStringLiteral("kx_help"), error + QStringLiteral("\n\n") + kx::helpViewerUsage());
        return 2;
    }

    kx::HelpProfile profile;
    if (!parsed->profile.isEmpty()) {
        QString profileError;
        profile = kx::HelpProfile::load(parsed->profile, &profileError);
        // A bad profile is only reported; load has returned default captions, so the page still
        // opens.
        if (!profileError.isEmpty())
            std::fprintf(stderr, "kx_help: %s\n", qPrintable(profileError));
    }

    // One viewer at a time: a viewer already showing this installation's help takes the page.
    const QString instance = kx::helpInstanceName(parsed->page);
    // A grab run skips the hand-over because it has to render its own window. When no viewer
    // answers, this process goes on and becomes the one that listens.
    if (parsed->grab.isEmpty() && kx::HelpInstance::sendToRunning(instance, parsed->page))
        return 0;

    kx::HelpWindow window(profile, parsed->page);
    window.show();
    kx::HelpInstance server(instance);
    if (parsed->grab.isEmpty()) {
        QString listenError;
        // Failing to listen is not fatal: the window works, but later viewers cannot reach it.
        if (!server.listen(&listenError))
            std::fprintf(stderr, "kx_help: %s\n", qPrintable(listenError));
        QObject::connect(&server, &kx::HelpInstance::pageRequested, &window, &kx::HelpWindow::showPageInFront);
    }
    if (!parsed->grab.isEmpty()) {
        // Lets pending show and layout events run before the window is rendered, as the event loop
        // is never entered on this path.
        QApplication::processEvents();
        if (!window.grab().save(parsed->grab, "PNG")) {
            std::fprintf(stderr, "kx_help: cannot write %s\n", qPrintable(parsed->grab));
            return 1;
        }
        return 0;
    }
    return app.exec();
}
