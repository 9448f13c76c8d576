// Renders the main window and its dialogs to PNG files, so anyone can look at what a user sees.
//   kx_screenshots INSTALL_DIR OUTPUT_DIR
// INSTALL_DIR is an installation directory (cmake --install); nothing in it is changed except
// what the program itself writes at start (the settings file when missing).
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "app/msg_form.h"
#include "app/options_dlg.h"
#include "app/password_dlg.h"
#include "editors/editor_screenshots.h"
#include "link/qt_serial_device.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

namespace {

// Answers every question with its default and never blocks.
class QuietPrompts : public kx::UserPrompts {
public:
    void message(QWidget*, const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    bool retry(QWidget*, const QString&) override { return false; }
    bool yesNo(QWidget*, const QString&) override { return false; }
    bool confirm(QWidget*, const QString&, const kx::ProgramState&) override { return false; }
};

bool save(QWidget* w, const QString& path) {
    w->adjustSize();
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kx_screenshots INSTALL_DIR OUTPUT_DIR\n");
        return 2;
    }
    const QString installDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    QDir().mkpath(out);

    kx::ProgramState state;
    kx::SteadyClock clock;
    QuietPrompts prompts;
    QWidget* parent = nullptr;
    kx::GuiLinkUi linkUi(prompts, parent);
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, linkUi);
    kx::TKX_MAIN window(state, link, prompts);
    kx::registerEditors(window);
    parent = &window;
    if (!window.FormCreate(installDir))
        return 1;
    state.PinPromptDue = false;
    window.show();
    window.Timer1Timer();
    window.Timer1Timer();
    bool ok = save(&window, out + "/main_window.png");

    kx::TOpt_Dlg options(state, link, prompts, &window);
    options.show();
    ok &= save(&options, out + "/options_dialog.png");
    options.hide();

    kx::TPasswordDlg pin(state, prompts, &window);
    pin.show();
    pin.Timer1->stop();
    pin.Password->setText("123");
    ok &= save(&pin, out + "/pin_dialog.png");
    pin.hide();

    kx::TmsgForm msg(state, &window);
    msg.setQuestion(state.text(76, "Parameter wurden geändert und nicht gesichert. Programm trotzdem beenden ?"));
    msg.show();
    ok &= save(&msg, out + "/msg_form.png");
    msg.hide();

    ok &= kx::renderEditorScreenshots(window, out, save);
    return ok ? 0 : 1;
}
