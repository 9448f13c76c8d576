#include "app/editor_registry.h"

#include "app/main_window.h"
#include "app/modem_dlg.h"
#include "app/tx_rx_dlg.h"
#include "editors/cameras/scu.h"
#include "editors/cameras/zyk_sel.h"
#include "editors/outputs/kx_moni.h"
#include "editors/outputs/moni_p_s.h"
#include "editors/print/print_dlg.h"
#include "editors/cameras/text_sel.h"
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/meld_sel.h"
#include "editors/alarms/reset1.h"
#include "editors/system/basis.h"
#include "editors/system/schnitt.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "editors/terminals/display.h"
#include "editors/terminals/key_dialogs.h"
#include "editors/terminals/kx_t_sel.h"
#include "editors/terminals/macro_select.h"
#include "link/udp_link.h"

namespace kx {

void registerEditors(TKX_MAIN& window) {
    // BitBtn3 with the modem option.
    window.modemDialogOpener = [](TKX_MAIN& w) {
        TModem_dlg1 dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    };
    // One entry per dialog: window.registerEditor("BitBtnN", opener, attributes).
    EditorAttributes monitor;
    monitor.needs = EditorAttributes::Needs::NotClient;
    monitor.holdsLink = true;
    monitor.refreshClockAfterClose = false;
    window.registerEditor(
        "BitBtn16",
        [](TKX_MAIN& w) {
            TTX_RX_Dlg dlg(w.state(), w.link(), w.prompts(), w.link().udpTransport(), &w);
            w.prompts().runDialog(dlg);
        },
        monitor);
    window.registerEditor("BitBtn9", [](TKX_MAIN& w) {
        TText_sel_f dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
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
    // The terminal selection; the service menu takes its place once after its unlock.
    EditorAttributes terminals;
    terminals.waitCursorWhileOpening = true;
    window.registerEditor(
        "BitBtn5",
        [](TKX_MAIN& w) {
            TTerm_sel dlg(
                w.state(), w.link(), w.prompts(),
                [&w](KeyDialogKind k, QWidget* p) { openKeyDialog(k, w.state(), w.link(), w.prompts(), p); },
                [&w](QWidget* p) { openMacroSelection(w.state(), w.link(), w.prompts(), p); }, &w);
            w.prompts().runDialog(dlg);
        },
        terminals);
    window.registerEditor("BitBtn8", [](TKX_MAIN& w) { openTerminalDisplay(w.state(), w.link(), w.prompts(), &w); });
    // The sub-station dialog and the output diagram live as long as the main window (find them
    // with findChild<TU_STATION*>() and findChild<TMonitore*>()). BitBtn7 opens the monitor group
    // picker, which reaches both.
    new TU_STATION(window.state(), window.link(), window.prompts(), &window);
    auto* outputs = new TMonitore(window.state(), window.link(), window.prompts(), &window);
    outputs->openTerminalDisplay = [&window](QWidget* parent) {
        openTerminalDisplay(window.state(), window.link(), window.prompts(), parent);
    };
    auto monitorGroups = [](int context) {
        return [context](TKX_MAIN& w) {
            w.state().OutputPage.Context = context;
            TPre_sel_mon dlg(w.state(), w.link(), w.prompts(), w, &w);
            w.prompts().runDialog(dlg);
        };
    };
    window.registerEditor("BitBtn7", monitorGroups(8));
    window.registerEditor("BitBtn18", [](TKX_MAIN& w) {
        TSchnitt_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
    // The printed lists: not in client mode; the matrix clock is not read again afterwards.
    EditorAttributes lists;
    lists.needs = EditorAttributes::Needs::ParametersNotClient;
    lists.refreshClockAfterClose = false;
    window.registerEditor(
        "BitBtn17",
        [](TKX_MAIN& w) {
            TPrint_dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        lists);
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
    window.registerEditor("AlarmMonitorGroups", monitorGroups(14));
    window.registerAlternative("BitBtn14", "AlarmMonitorGroups",
                               [](TKX_MAIN& w) { return w.link().MonitorCount >= 17; });
    EditorAttributes scu;
    scu.waitCursorWhileOpening = true;
    window.registerEditor(
        "BitBtn6",
        [](TKX_MAIN& w) {
            TSCU_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        scu);
    window.registerEditor("BitBtn10", [](TKX_MAIN& w) {
        TZyk_sel_f dlg(w.state(), w.link(), w.prompts(), &w);
        w.prompts().runDialog(dlg);
    });
}

}  // namespace kx
