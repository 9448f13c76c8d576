// kx_win8: the main program.
#include "app/editor_registry.h"
#include "app/main_window.h"
#include "app/tcp_form.h"
#include "app/tcp_ip_dlg.h"
#include "app/transfer_dialogs.h"
#include "common/install_dir.h"
#include "link/net_link.h"
#include "link/udp_link.h"
#include "link/qt_serial_device.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

// Builds the objects from the inside out: later ones hold references to earlier ones, so the order
// of declaration also gives the right order of destruction, window before link. Returns 2 for a
// missing display or wrong arguments and 1 when the start-up fails.
int main(int argc, char** argv) {
#ifdef Q_OS_LINUX
    // Without a display Qt would stop with a terse platform error; say how to get one.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "kx_win8 needs a graphical display, and none is set (DISPLAY / WAYLAND_DISPLAY).\n"
                     "On a machine without one, run it in a virtual display:  xvfb-run -a ./kx_win8\n"
                     "or render it off screen:  QT_QPA_PLATFORM=offscreen ./kx_win8\n");
        return 2;
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("KX-WIN"));
    // "--dir DIR": start as if started in DIR (an installed package's per-user directory).
    QString startDir, dirError;
    // mid(1) drops the program name. QApplication has already taken out the options meant for Qt,
    // so they do not count as errors here.
    if (!kx::startDirFromArguments(app.arguments().mid(1), QDir::currentPath(), &startDir, &dirError)) {
        std::fprintf(stderr, "kx_win8: %s\nusage: kx_win8 [--dir DIR]\n", qPrintable(dirError));
        return 2;
    }

    kx::ProgramState state;
    kx::SteadyClock clock;
    kx::UserPrompts prompts;
    // Null at first, because the link needs its user interface before the window exists; it is
    // pointed at the window below.
    QWidget* dialogParent = nullptr;
    kx::GuiLinkUi linkUi(prompts, dialogParent);
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, linkUi);
    // The address is asked for through a function, since start-up settings are read only later, in
    // FormCreate.
    kx::UdpLink udp(link, clock, [&state] { return state.MatrixIp; });
    link.setUdpTransport(&udp);
    kx::NetLink net(link, clock);

    kx::TKX_MAIN window(state, link, prompts);
    // Comes before FormCreate, which marks buttons without a registered editor as not available.
    kx::registerEditors(window);
    dialogParent = &window;
    linkUi.statusSink = [&window](const QString& text) { window.UHRZEIT->setText(text); };
    if (!window.FormCreate(startDir))
        return 1;
    kx::TTCP_Form tcpForm(state, udp, prompts, &window);
    tcpForm.FormCreate();
    // Server and client copies on the port of kx_site.ini (101 unless set).
    kx::TTCP_IP tcpIp(state, link, net, prompts, &window);
    window.NetworkDialog = &tcpIp;
    tcpForm.attachNetwork(net);
    QObject::connect(&net, &kx::NetLink::busyChanged, &window, &kx::TKX_MAIN::showClientWait);
    net.setSaveRunner([&window, &state](const QString& path, const std::function<void(int)>& progress) {
        state.OfflineFileName = path;
        window.Speichern->setFile(path);
        window.Speichern->blockReported = progress;
        window.prompts().runDialog(*window.Speichern);
        // The progress function belongs to this one save; left in place, it would also be called
        // by later saves from the window.
        window.Speichern->blockReported = {};
        return window.Speichern->outcome().ok;
    });
    QString netError;
    if (!kx::startNetworkRole(state, link, net, &netError))
        prompts.message(&window, netError);
    QObject::connect(window.UHRZEIT, &kx::StatusLabel::doubleClicked, &tcpForm, &QWidget::show);
    window.show();
    return app.exec();
}
