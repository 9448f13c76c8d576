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

namespace {

// The regions of matrix memory, each from its base address up to the next one.
namespace region {
constexpr unsigned TextBanks = 1u << 1 | 1u << 2;  // camera texts: banks 1 and 2
constexpr unsigned Bank3 = 1u << 3;
const WriteRegion TextStaging{0x8B00, 0x8BFF, TextBanks};  // staging buffer and update command
const WriteRegion CameraTable{0x9800, 0x99FF};               // with the interface and SCU blocks
const WriteRegion TextPointers{0x9A00, 0xA7FF, TextBanks};
const WriteRegion DetectorGroups{0xA800, 0xAFFF};
const WriteRegion Outputs{0xB000, 0xB7EF};
const WriteRegion Counts{0xB7F0, 0xB818};  // camera and monitor counts, the output list
const WriteRegion AlarmTimes{0xB819, 0xB85D};
const WriteRegion SystemBlock{0xB85E, 0xBC5D};
const WriteRegion BaseBlock{0xBC5E, 0xBC9A};
const WriteRegion InterfaceParameters{0xBC9B, 0xBCAD};
const WriteRegion KeyTables{0xBCAE, 0xC1FB};
const WriteRegion AlarmMapping{0xC1FC, 0xC6AD};  // with the camera-head live tables
const WriteRegion ScuAddresses{0xC6AE, 0xC7AC};
const WriteRegion Sequences{0xC7AD, 0xDF8C};     // parameters and sequences
const WriteRegion TextArea{0xDF8D, 0xFEFF, TextBanks};
const WriteRegion Macros{0xDF8D, 0xEBAE, Bank3};  // macros, selection table and flag
const WriteRegion FailureFlags{0xEBAF, 0xEBCF, Bank3};
const WriteRegion AlarmPositions{0xEBD0, 0xFFF2, Bank3};
const WriteRegion AlarmCommit{0x8000, 0x8001, 1u << 1};  // type 4: FF FF after the alarm base parameters
const WriteRegion AreaWindowOff{0xFFF1, 0xFFF1, 1u << 1 | Bank3};  // time release of the alarm areas
const WriteRegion WqxStation{0xA580, 0xA581, 1u << 1};               // station number of COM3's WQX
const WriteRegion Clock{0xFFF3, 0xFFFF, 1u << 1};
}  // namespace region

EditorAttributes writes(std::vector<WriteRegion> regions, EditorAttributes a = {}) {
    a.regions = std::move(regions);
    return a;
}

}  // namespace

void registerEditors(TKX_MAIN& window) {
    using namespace region;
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
        monitor);  // writes no memory
    window.registerEditor(
        "BitBtn9",
        [](TKX_MAIN& w) {
            TText_sel_f dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({TextStaging, TextPointers, TextArea}));
    window.registerEditor(
        "BitBtn4",
        [](TKX_MAIN& w) {
            TBASIS_DLG dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({CameraTable, Outputs, Counts, SystemBlock, BaseBlock}));
    EditorAttributes clock = writes({SystemBlock, Clock});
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
    EditorAttributes terminals = writes({Counts, AlarmTimes, SystemBlock, KeyTables, Macros});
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
    const std::vector<WriteRegion> display{Counts, SystemBlock, FailureFlags};
    window.registerEditor(
        "BitBtn8", [](TKX_MAIN& w) { openTerminalDisplay(w.state(), w.link(), w.prompts(), &w); }, writes(display));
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
    // The video outputs, the terminal display settings they open, the sub-stations.
    const std::vector<WriteRegion> outputRegions{Outputs, Counts, SystemBlock, FailureFlags};
    window.registerEditor("BitBtn7", monitorGroups(8), writes(outputRegions));
    window.registerEditor(
        "BitBtn18",
        [](TKX_MAIN& w) {
            TSchnitt_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({CameraTable, SystemBlock, InterfaceParameters, WqxStation}));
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
    window.registerEditor(
        "BitBtn13",
        [](TKX_MAIN& w) {
            TALARM_DLG dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({AlarmTimes, SystemBlock, AreaWindowOff, AlarmCommit}));
    window.registerEditor(
        "BitBtn12",
        [alarmMapping](TKX_MAIN& w) {
            TMeld_sel_f dlg(w.state(), w.link(), w.prompts(), alarmMapping, &w);
            w.prompts().runDialog(dlg);
        },
        writes({DetectorGroups, AlarmTimes, SystemBlock, AlarmMapping, AlarmPositions}));
    const std::vector<WriteRegion> alarmOutputRegions{Outputs, Counts, AlarmTimes, SystemBlock};
    window.registerEditor(
        "BitBtn14",
        [alarmOutputs](TKX_MAIN& w) {
            w.state().OutputPage.Context = 14;
            w.prompts().runDialog(*alarmOutputs);
        },
        writes(alarmOutputRegions));
    window.registerEditor(
        "BitBtn15",
        [](TKX_MAIN& w) {
            TReset_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({SystemBlock}));
    // From 17 monitors on, the alarm outputs are chosen by monitor group first.
    window.registerEditor("AlarmMonitorGroups", monitorGroups(14), writes(alarmOutputRegions));
    window.registerAlternative("BitBtn14", "AlarmMonitorGroups",
                               [](TKX_MAIN& w) { return w.link().MonitorCount >= 17; });
    EditorAttributes scu = writes({CameraTable, SystemBlock, KeyTables, AlarmMapping, ScuAddresses});
    scu.waitCursorWhileOpening = true;
    window.registerEditor(
        "BitBtn6",
        [](TKX_MAIN& w) {
            TSCU_Dlg dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        scu);
    window.registerEditor(
        "BitBtn10",
        [](TKX_MAIN& w) {
            TZyk_sel_f dlg(w.state(), w.link(), w.prompts(), &w);
            w.prompts().runDialog(dlg);
        },
        writes({Counts, SystemBlock, Sequences}));
}

}  // namespace kx
