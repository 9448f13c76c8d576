// kx_pino: sets the access PIN and the installation options of a matrix tool installation.
#include "common/install_dir.h"
#include "tool/tform1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPixmap>
#include <cstdio>

namespace {

// In screenshot mode nobody is there to close a message box: messages go to stderr.
class UnattendedForm : public TForm1 {
public:
    using TForm1::TForm1;

protected:
    void showMessage(const QString& text) override {
        std::fprintf(stderr, "kx_pino: %s\n", qPrintable(text));
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kx_pino"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets the access PIN and the installation options of a KX installation.\n"
        "Reads and writes kxw.ini and writes moni_s.bmp in the installation directory: the current\n"
        "directory, or its QRV/ sub-directory when no program file (KX_WIN8.EXE, KX.EXE, kx_win8,\n"
        "kx) is in the current directory. A missing kxw.ini is created with the tool's defaults."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"),
                                       QStringLiteral("Use DIR as the installation directory."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption shotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Render the window as it opens to FILE (PNG) and exit without writing the "
                       "PIN or the options (a missing kxw.ini is created, as on every start)."),
        QStringLiteral("FILE"));
    parser.addOption(dirOption);
    parser.addOption(shotOption);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kx_pino: unexpected argument: %s\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return 2;
    }

    QString dir = parser.isSet(dirOption) ? parser.value(dirOption) : kx::installDir();
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    if (parser.isSet(shotOption)) {
        UnattendedForm form(dir);
        form.show();
        QApplication::processEvents();
        const QString file = parser.value(shotOption);
        if (!form.grab().save(file, "PNG")) {
            std::fprintf(stderr, "kx_pino: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }

    TForm1 form(dir);
    form.show();
    return app.exec();
}
