// kx_pino: sets the access PIN and the installation options of a matrix tool installation.
#include "common/install_dir.h"
#include "tool/tform1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <memory>

namespace {

// In screenshot mode nobody is there to close a message box: messages go to stderr.
class UnattendedForm : public TForm1 {
public:
    using TForm1::TForm1;

protected:
    // Replaces the form's own way of showing messages, so the screenshot run goes on without
    // waiting for a click.
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "kx_pino: %s\n", qPrintable(text));
    }
};

// --set-pin and the help need no window, so they run without a display (and without the
// window system's own options, which only the window's application takes out).
bool needsWindow(int argc, char* argv[]) {
    // This runs before any application object exists, so it looks at the raw arguments. It can't
    // tell an option from the value of another option; main() catches that case after parsing.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--set-pin" || a.startsWith("--set-pin=") || a == "-h" || a == "--help" ||
            a == "-?" || a == "--help-all")
            return false;
    }
    return true;
}

}  // namespace

// The exit status is 0 on success, 1 when the screenshot can't be saved and 2 for usage errors and
// a PIN that was not set. With the window open it is what the event loop returns.
int main(int argc, char* argv[]) {
    std::unique_ptr<QCoreApplication> app;
    // The kind of application must be settled before parsing, because the parser reads its
    // arguments from the application object. QApplication has by then taken out options of its own
    // such as -platform.
    const bool window = needsWindow(argc, argv);
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kx_pino"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets the access PIN and the installation options of a KX installation.\n"
        "Reads and writes kxw.ini and writes moni_s.bmp in the installation directory: the current\n"
        "directory, or its QRV/ sub-directory when no program file (KX_WIN8.EXE, KX.EXE, kx_win8,\n"
        "kx) is in the current directory. A missing kxw.ini is created with the tool's defaults.\n"
        "Without --set-pin it opens its window."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Use DIR as the installation directory."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption setPinOption(
        QStringLiteral("set-pin"),
        QStringLiteral("Without a window: write the PIN file for PIN N (five or more digits, the "
                       "first five count) and the options with their current values (or the "
                       "defaults of a new kxw.ini), as OK in the window does. Exit status 0 when "
                       "written; 2 with a message for an invalid PIN or a directory or file that "
                       "cannot be written, and then nothing is changed."),
        QStringLiteral("N"));
    const QCommandLineOption shotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window as it opens to FILE (PNG) and exit without writing the "
                       "PIN or the options (a missing kxw.ini is created, as on every start)."),
        QStringLiteral("FILE"));
    parser.addOption(dirOption);
    parser.addOption(setPinOption);
    parser.addOption(shotOption);
    // A usage error (an unknown option, a missing value) is exit status 2, as for a bad PIN.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "kx_pino: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    parser.process(*app);  // --help
    // Past this point a run without --set-pin creates widgets, which need a QApplication. Here
    // only a QCoreApplication exists, so the program has to stop.
    if (!window && !parser.isSet(setPinOption)) {
        // "--set-pin" or "--help" taken as the value of another option ("--dir --set-pin").
        std::fprintf(stderr, "kx_pino: usage: kx_pino [--dir DIR] [--set-pin N | --screenshot FILE]\n");
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kx_pino: unexpected argument: %s\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return 2;
    }
    if (parser.isSet(setPinOption) && parser.isSet(shotOption)) {
        std::fprintf(stderr, "kx_pino: --set-pin and --screenshot exclude each other\n");
        return 2;
    }

    QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : kx::installDir();
    // cleanPath() drops a trailing slash except for the root, so exactly one is put back:
    // "/opt/kx/" becomes "/opt/kx" and then "/opt/kx/" again, while "/" stays as it is.
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    if (parser.isSet(setPinOption)) {
        QString error;
        if (!kx::pino::setPinWithoutWindow(dir, parser.value(setPinOption), &error)) {
            std::fprintf(stderr, "kx_pino: %s\n", qPrintable(error));
            return 2;
        }
        return 0;
    }

    if (parser.isSet(shotOption)) {
        UnattendedForm form(dir);
        form.show();
        // Handles the events that show() has queued, so the window is laid out before it is
        // grabbed.
        QApplication::processEvents();
        const QString file = parser.value(shotOption);
        // The format is given outright, so the file is a PNG whatever its name ends in.
        if (!form.grab().save(file, "PNG")) {
            std::fprintf(stderr, "kx_pino: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }

    // The application is a QApplication here: every run without a window has returned above.
    TForm1 form(dir);
    form.show();
    return app->exec();
}
