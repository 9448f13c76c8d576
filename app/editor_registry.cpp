#include "app/editor_registry.h"

#include "app/main_window.h"
#include "app/tx_rx_dlg.h"
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/meld_sel.h"
#include "editors/alarms/reset1.h"
#include "editors/system/basis.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "link/udp_link.h"

namespace kx {

void registerEditors(TKX_MAIN& window) {
    // One entry per dialog: window.registerEditor("BitBtnN", opener, attributes).
    EditorAttributes monitor;
    monitor.needs = EditorAttributes::Needs::NotClient;
    monitor.holdsLink = true;
    monitor.refreshClockAfterClose = false;
    window.registerEditor(
        "BitBtn16",
        [](TKX_MAIN& w) {
            TTX_RX_Dlg dlg(w.state(), w.link(), w.prompts(), dynamic_cast<UdpLink*>(w.link().udpTransport()), &w);
            w.prompts().runDialog(dlg);
        },
        monitor);
    window.registerEditor("BitBtn4", [](TKX_MAIN& w) {
        TBASIS_DLG dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
    EditorAttributes clock;
    clock.clockDialog = true;
    window.registerEditor(
        "BitBtn11",
        [](TKX_MAIN& w) {
            TUhr_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.clockLineSink = [&dlg](const QByteArray& bcd) { dlg.showTimeLine(bcd); };
            w.prompts().runDialog(dlg);
            w.clockLineSink = nullptr;
        },
        clock);
    // The sub-station dialog lives as long as the main window (find it with
    // findChild<TU_STATION*>()). Until the monitor group picker opens it through its
    // "SUB-Station" button, BitBtn7 ("Monitorgruppe / Sub-Stationen") opens it directly.
    auto* subStations = new TU_STATION(window.state(), window.link(), window.prompts(), &window);
    window.registerEditor("BitBtn7", [subStations](TKX_MAIN& w) { w.prompts().runDialog(*subStations); });
    // Alarms. The alarm output diagram and the alarm-system mapping live as long as the main
    // window; the monitor group picker finds the diagram by its name "Al_monitore".
    auto* alarmOutputs = new TAl_Monitore(window.state(), window.link(), window.prompts(), &window);
    auto* alarmMapping = new TAL_SEL_DLG(window.state(), window.link(), window.prompts(), &window);
    window.registerEditor("BitBtn13", [](TKX_MAIN& w) {
        TALARM_DLG dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
    window.registerEditor("BitBtn12", [alarmMapping](TKX_MAIN& w) {
        TMeld_sel_f dlg(w.state(), w.link(), w.prompts(), alarmMapping, &w);
        w.prompts().runDialog(dlg);
    });
    window.registerEditor("BitBtn14", [alarmOutputs](TKX_MAIN& w) {
        w.state().OutputPage.Context = 14;
        w.prompts().runDialog(*alarmOutputs);
    });
    window.registerEditor("BitBtn15", [](TKX_MAIN& w) {
        TReset_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
    // From 17 monitors on, the alarm outputs are chosen by monitor group first.
    window.registerAlternative("BitBtn14", "BitBtn7", [](TKX_MAIN& w) { return w.link().MonitorCount >= 17; });
}

}  // namespace kx
