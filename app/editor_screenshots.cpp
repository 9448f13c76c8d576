/*
 * Walks the editor dialogs through a scripted tour and hands each shown widget to the caller's
 * save function. A patched bank-1 image and three zero-filled banks are written to a temporary
 * directory, the link's offline images are pointed there, and dialog after dialog is then built on
 * that data. Later steps write more bytes through the link or set fields of the program state
 * before a dialog is constructed, so the order of the blocks matters. Link state, PIN lock, image
 * directory and change flag are taken down before the tour and put back at its end.
 */
#include "app/modem_dlg.h"
#include "app/editor_screenshots.h"

#include "app/main_window.h"
#include "app/tcp_ip_dlg.h"
#include "link/net_link.h"
#include "editors/cameras/scu.h"
#include "editors/cameras/scu_e_s.h"
#include "editors/cameras/scu_in.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"
#include "editors/cameras/zyk_sel.h"
#include "editors/outputs/kx_moni.h"
#include "editors/outputs/moni_dlg.h"
#include "editors/outputs/moni_p_s.h"
#include "editors/print/print_dlg.h"
#include "editors/cameras/text_dlg.h"
#include "editors/cameras/text_sel.h"
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/alaus.h"
#include "editors/alarms/meld.h"
#include "editors/alarms/meld_sel.h"
#include "editors/alarms/reset1.h"
#include "editors/system/basis.h"
#include "editors/system/kanal.h"
#include "editors/system/kausfall.h"
#include "editors/system/schnitt.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "editors/terminals/display.h"
#include "editors/terminals/kx_t_sel.h"
#include "editors/terminals/brq48.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/macro_select.h"
#include "editors/terminals/macro_show.h"
#include "editors/terminals/term0.h"
#include "editors/terminals/termopt.h"
#include "editors/terminals/termshow.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>

namespace kx {

namespace {

// The set with what the pictures show beyond it: signal-test exceptions, three sub-stations, two
// clocks, keyboards of other models, display settings, a few special outputs, camera head control.
QByteArray demoImage(const QByteArray& set) {
    // Builds the bank-1 image in a copy; QByteArray detaches on the first write, so the caller's
    // set keeps its bytes. Later pokes win over earlier ones where they hit the same address.
    QByteArray m = set;
    // The caller accepts a bank only when exactly ImageSize bytes reach the file, so a set of
    // another length is brought to that size first.
    m.resize(mem::ImageSize);
    // Takes matrix addresses, not offsets: ImageBase is subtracted to get the index. The value is
    // cut to one byte, and nothing checks the range, so each address must lie within ImageSize
    // bytes from ImageBase.
    auto poke = [&m](int address, int value) { m[address - mem::ImageBase] = static_cast<char>(value); };
    // Cameras count from 1 and take two bytes each: camera 7 is at CameraTable + 12, camera 13 at
    // + 24 and camera 42 at + 82. The first byte is replaced as a whole.
    for (int camera : {7, 13, 42})
        poke(mem::CameraTable + 2 * (camera - 1), NoSignalTestBit);
    poke(LockFailedCamerasAddr, 1);
    poke(FixedTerminalsAddr, 4);
    poke(StoreSwitchingStateAddr, 1);
    poke(RelayModeAddr, 0x04);
    poke(OsdChipAddr, 1);
    const int ranges[][2] = {{1, 8}, {9, 16}, {17, 32}};
    // A count comes first, then a from/to pair for each sub-station. With s = 2 the loop writes 17
    // at offset 5 and 32 at offset 6.
    poke(SubStationAddr, 3);
    for (int s = 0; s < 3; ++s) {
        poke(SubStationAddr + 1 + 2 * s, ranges[s][0]);
        poke(SubStationAddr + 2 + 2 * s, ranges[s][1]);
    }
    const int clocks[][4] = {{1, 2, 1, 1}, {0, 10, 9, 5}};
    // Four bytes a clock, one after the other: c = 1 and i = 2 puts 9 at offset 6.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            poke(PermanentClockAddr + 4 * c + i, clocks[c][i]);
    poke(mem::Clock, encodeCorrection(2));
    // Terminals: 3 and 7 with BRQ keyboards (terminal 2's table a BRQ layout), terminal 1 on
    // COM2 and terminal 5 on COM4.
    poke(TerminalModelAddr + 2, 0x83);
    poke(TerminalModelAddr + 6, 0x80);
    // One byte a port, starting with COM2: the low digit names the terminal, with the top bit set
    // beside it, and the 0x00 in the middle leaves COM3 without one.
    poke(PortTerminalAddr, 0x81);
    poke(PortTerminalAddr + 1, 0x00);
    poke(PortTerminalAddr + 2, 0x85);
    poke(DisplayOffsetsAddr, 4);
    poke(DisplayOffsetsAddr + 1, 2);
    poke(DisplayStartTimeAddr, 5);
    poke(DisplayModeAddr, 1);
    // The terminal number itself is the offset here, while the model bytes above start with
    // terminal 1 at offset 0.
    for (int t : {1, 2, 5})
        poke(BuiltInDisplayAddr + t, 1);
    const QByteArray brq = brqLayout();
    const int fkeys[] = {11, 12, 13, 14, 56, 58, 57, 81, 82, 98};
    // Positions 17 to 26 take the ten entries of fkeys in order, so 17 gets 11 and 26 gets 98; the
    // other positions keep the BRQ layout's code. The cast keeps codes above 0x7F from turning
    // negative where char is signed.
    for (int i = 0; i < 48; ++i)
        poke(keyTableAddress(2) + i, i >= 17 && i <= 26 ? fkeys[i - 17] : static_cast<uint8_t>(brq[i]));
    // Writes 0x64 to 0x67 at positions 4 to 7 and leaves the rest of the table as the set has it.
    for (int i = 4; i < 8; ++i)
        poke(Terminal0KeyTable + i, 0x60 + i);
    // Video outputs: a manual row of four from output 3, a sequence over three outputs from
    // output 7 that starts at power-on, an alarm output.
    poke(outputs::outputRecordAddress(3) + outputs::ManualCountByte, 0x24);
    poke(outputs::outputRecordAddress(3) + outputs::ManualModeByte, 0x01);
    poke(outputs::outputRecordAddress(7) + outputs::SequenceByte, 0x02);
    poke(outputs::outputRecordAddress(7) + outputs::AutoCountByte, 0x13);
    poke(outputs::outputRecordAddress(7) + outputs::FirstCameraByte, 21);
    poke(outputs::outputRecordAddress(7) + outputs::LimitByte, 48);
    poke(outputs::outputRecordAddress(10) + outputs::AlarmByte, 0x80);
    poke(outputs::outputRecordAddress(15) + outputs::ManualCountByte, 0x13);
    poke(outputs::outputRecordAddress(16) + outputs::SequenceByte, 0x00);
    // Camera head control.
    const int modes[] = {3, 171, 255, 1, 44, 255, 2, 130, 4, 255};
    for (int t = 0; t < 10; ++t)
        poke(ScuModesAddr + t, modes[t]);
    // Runs through 0, 1, 2, 3, 4 and starts again, so the values fit into bits 0..3. As whole
    // bytes are written, the upper bits of those bytes are cleared too.
    for (int t = 0; t < 13; ++t)
        poke(ScuPrioritiesAddr + t, t % 5);
    poke(ScuHoldAddr, 30);
    poke(ScuRestAddr, 125);
    // Camera 5 again counts from 1: its table entry is at offset 8 and its address byte at offset
    // 4. The number 5 is what the single-camera dialog is given further down.
    poke(mem::CameraTable + 2 * (5 - 1), ScuHasScu | ScuPosition);
    poke(ScuAddressBase + 4, 130);
    // The keyboard models again: the priorities above share their bytes (bits 0..3).
    poke(TerminalModelAddr + 2, 0x83);
    // This repeat has to stay behind the priority loop; before it, the loop would wipe the model
    // bits out again.
    poke(TerminalModelAddr + 6, 0x80);
    return m;
}

// A port-101 link that is never bound, for pictures of the network dialog.
struct ClockFreeNet {
    // The net link runs on the clock of the link it is given, so this one argument is enough to
    // build it.
    explicit ClockFreeNet(MatrixLink& link) : net(link, link.clock()) {}
    NetLink net;
};

}  // namespace

// Returns false at once if the temporary images can't be made, with nothing changed yet. After
// that a failed save only clears the result and the tour goes on; `ok &= save(...)` calls save
// even when ok is already false, which && would not do. The state is put back by plain statements
// at the end, so a new early return in between would leave the window on the temporary images.
bool renderEditorScreenshots(TKX_MAIN& window, const QString& outDir, const QByteArray& set,
                             const std::function<bool(QWidget*, const QString&)>& save) {
    // Has to live as long as the link reads its banks from here; its destructor deletes the
    // directory with the images.
    QTemporaryDir images;
    if (!images.isValid())
        return false;
    MatrixLink& link = window.link();
    OfflineImages& files = link.offlineImages();
    for (int bank = 1; bank <= 4; ++bank) {
        // The file name comes from the link's own path for the bank, so the images are found under
        // the same names once the directory is switched.
        QFile f(images.path() + QLatin1Char('/') + QFileInfo(files.path(bank)).fileName());
        // Opening is tried first, as the write needs an open file. A short write counts as a
        // failure like a failed one.
        if (!f.open(QIODevice::WriteOnly) || f.write(bank == 1 ? demoImage(set) : QByteArray(mem::ImageSize, '\0')) != mem::ImageSize)
            return false;
    }
    // Copies just the LinkState part of the link; the transport and the images are not in the
    // copy.
    const LinkState saved = link;
    const bool pinLock = window.state().PinLockEngaged;
    // The flag belongs to the images and not to LinkState, so it needs its own copy. Left set by
    // the tour's writes, it could make the main window ask about unsaved parameters on closing.
    const bool changed = files.ImageChanged;
    // Directory and mode are switched before the base parameters are read, so that what the link
    // holds afterwards comes from the temporary images and not from the set in use.
    files.setInstallDir(images.path() + QLatin1Char('/'));
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    link.ReadBaseParameters();
    // The main window gives this flag to the link as its write lock, so an engaged PIN would stand
    // in the way of the writes that prepare the later pictures.
    window.state().PinLockEngaged = false;

    ProgramState& state = window.state();
    UserPrompts& prompts = window.prompts();
    bool ok = true;
    {
        TBASIS_DLG d(state, link, prompts, &window);
        d.show();
        // show() returns at once without a loop of its own; this lets the waiting layout and paint
        // events run before the picture is taken. The same three steps recur for the other
        // dialogs.
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/basis_dialog.png"));
    }
    {
        // A stored top terminal address beyond the field's range shows clamped and marked.
        link.WriteMatrixBlock(TopTerminalAddr, "40", 1);
        TBASIS_DLG d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/basis_dialog_clamped.png"));
        // Puts a value within the field's range into the image, or later dialogs would also meet
        // the 40.
        link.WriteMatrixBlock(TopTerminalAddr, "10", 1);
    }
    {
        // A read that fails on opening: said at once, the fields empty and disabled, "Neu lesen".
        QTemporaryDir none;
        // An empty directory has no bank files, which makes the dialog's read fail. The images go
        // back to the demo directory before this one is deleted at the end of the block.
        files.setInstallDir(none.path() + QLatin1Char('/'));
        TBASIS_DLG d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/basis_dialog_read_failed.png"));
        d.hide();
        files.setInstallDir(images.path() + QLatin1Char('/'));
        // The failed read must not colour the dialogs that follow, so LinkOk is taken from the
        // saved state again.
        link.LinkOk = saved.LinkOk;
    }
    {
        TKausfall_f d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/signal_test_dialog.png"));
    }
    // This dialog is looked up among the window's children and not built here. When it isn't
    // there, both sub-station pictures are left out and the result stays as it was.
    if (auto* u = window.findChild<TU_STATION*>()) {
        u->show();
        QCoreApplication::processEvents();
        ok &= save(u, outDir + QStringLiteral("/substation_dialog.png"));
        // Works on the record held by the sub-station dialog, so that one stays open underneath
        // until this one is hidden.
        TKanal_dlg k(state, u->record(), 2, u);
        k.show();
        QCoreApplication::processEvents();
        ok &= save(&k, outDir + QStringLiteral("/substation_channels_dialog.png"));
        k.hide();
        u->hide();
    }
    {
        TText_sel_f d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/camera_text_grid.png"));
    }
    {
        TText_dlg_f d(state, link, prompts, 1, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/camera_text_dialog.png"));
    }
    {
        TUhr_Dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/clock_dialog.png"));
    }

    {
        TTerm_sel d(state, link, prompts, nullptr, nullptr, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/terminal_selection_dialog.png"));
        d.hide();  // not a close: a close would write the model bits into the demo image
    }
    {
        // A second-generation matrix shows the failure messages beside the monitors.
        link.WriteMatrixBlock(mem::MatrixTypeAddr, "05", 1);
        // The type byte so far stands only in the image; reading the base parameters again brings
        // the link's own fields in line with it before the dialog is built.
        link.ReadBaseParameters();
        TDisplay_Dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        // The page index goes into the file name, giving the endings _0, _1 and _2. Events are run
        // again after each switch, since the new page has yet to be laid out and painted.
        for (int page = 0; page < 3; ++page) {
            d.TabbedNotebook1->setCurrentIndex(page);
            QCoreApplication::processEvents();
            ok &= save(&d, outDir + QStringLiteral("/terminal_display_dialog_%1.png").arg(page));
        }
        d.hide();
        link.WriteMatrixBlock(mem::MatrixTypeAddr, "00", 1);
    }
    {
        TModem_dlg1 d(state, link, prompts, &window);
        d.show();
        // The sample entries are put straight into the fields after show(), so they are what
        // stands there when the picture is taken.
        d.Edit2->setText(QStringLiteral("0301234"));
        d.Edit6->setText(QStringLiteral("Lager"));
        d.ListBox1->addItems({QStringLiteral("Halle 2"), QStringLiteral("Lager"), QStringLiteral("Zentrale")});
        d.Edit1->setText(QStringLiteral("0891234"));
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/modem_dialog.png"));
        // A child of the modem dialog and declared after it, so it is rejected and destroyed
        // first.
        TMOD_RX_Dlg m(state, link, prompts, &d);
        m.show();
        m.ListBox1->addItems({QStringLiteral("ATDP0301234<CR><LF>"), QStringLiteral("<CR><LF>"),
                              QStringLiteral("CONNECT 9600<CR><LF>")});
        m.Button1->setEnabled(true);
        QCoreApplication::processEvents();
        ok &= save(&m, outDir + QStringLiteral("/modem_monitor_dialog.png"));
        m.reject();
        d.reject();
    }
    {
        // The network dialog: a client connected to station 12 on line 3, and a server serving
        // that client. The socket stays unbound; the labels show what the copies report.
        ClockFreeNet net(link);
        // This address is in the program state, which the LinkState copy does not cover, so the
        // block keeps it and puts it back itself.
        const QString serverAddress = state.ServerAddress;
        // Sets by hand what a running connection would have set; the dialog built below takes its
        // role from these fields.
        link.ClientMode = true;
        link.ServerMode = false;
        link.CurrentPort = 3;
        link.StationNumber = 12;
        link.LinkOk = true;
        net.net.ServerAddress = QStringLiteral("192.168.10.20");
        {
            TTCP_IP d(state, link, net.net, prompts, &window);
            d.show();
            // A signal reaches only objects already connected, so it is emitted after the dialog
            // has been constructed. The server dialog below is a new object and needs its own
            // status text for the same reason.
            emit net.net.dialogStatus(QStringLiteral("Es.12 connected!"));
            emit net.net.connectionChanged(true);
            QCoreApplication::processEvents();
            ok &= save(&d, outDir + QStringLiteral("/network_dialog_client.png"));
            d.hide();
        }
        link.ClientMode = false;
        link.ServerMode = true;
        net.net.ClientAddress = QStringLiteral("192.168.10.31");
        {
            TTCP_IP d(state, link, net.net, prompts, &window);
            d.show();
            emit net.net.dialogStatus(QStringLiteral("St.12 connected!"));
            QCoreApplication::processEvents();
            ok &= save(&d, outDir + QStringLiteral("/network_dialog_server.png"));
            d.hide();
        }
        state.ServerAddress = serverAddress;
    }
    // The common steps for the dialogs from here on that need no special handling. It hides the
    // dialog and doesn't close it, because closing can store values in the image, as the terminal
    // selection dialog's does.
    auto shot = [&](QDialog& d, const char* name) {
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QLatin1Char('/') + QLatin1String(name));
        d.hide();
    };
    {
        state.SelectedTerminal = 1;
        const bool pinOption = state.TerminalPinOption;
        // The option is switched on before the dialog is constructed and goes back to its former
        // value once both key pictures and the print are done.
        state.TerminalPinOption = true;
        TTermshow d(state, link, prompts, &window);
        shot(d, "terminal_keys_dialog.png");
        // The keys that differ from the standard table, marked.
        d.show();
        QCoreApplication::processEvents();
        // click() goes through the button's own handler as a mouse click would; the events after
        // it repaint the keys with their marks.
        d.MarkDiffering->click();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/terminal_keys_marked.png"));
        {
            // The dialog as printed ("Print !"), into a PDF file (the screenshot script renders it).
            PrinterChoice& printer = *state.Printer;
            // The printer choice is shared by the whole program, so both the kind of target and
            // the file name are kept. The name matters only when printing already went to a file.
            const bool toFile = printer.printsToFile();
            const QString file = printer.outputFile();
            printer.printToFile(outDir + QStringLiteral("/terminal_keys_print.pdf"));
            d.BitBtn41Click();
            if (toFile)
                printer.printToFile(file);
            else
                printer.printToPrinter();
        }
        d.hide();
        state.TerminalPinOption = pinOption;
        state.BrqModelFlags[2] = true;
        KeyCopyTargets targets(state, 1, &window);
        targets.target(4)->setChecked(true);
        targets.target(5)->setChecked(true);
        shot(targets, "terminal_keys_copy_targets.png");
        state.BrqModelFlags[2] = false;
    }
    {
        // Each row gives key, code and option for one picture. They travel in the KeyEdit passed
        // to the dialog, so the key table in the image needs no change.
        const struct {
            int key, code, option;
            const char* file;
        } keys[] = {{23, 12, 5, "key_options_monitor.png"},
                    {11, 93, 160, "key_options_port.png"},
                    {35, 76, 0, "key_options_key35.png"},
                    {12, 63, 0, "key_options_pan_tilt.png"},
                    {13, 52, 3, "key_options_area.png"}};
        for (const auto& k : keys) {
            KeyEdit edit;
            edit.key = k.key;
            edit.code = k.code;
            edit.option = k.option;
            // The keys belong to terminal 1, in step with SelectedTerminal, which the block above
            // left at 1.
            edit.tableAddress = keyTableAddress(1);
            TTermopt d(state, link, prompts, edit, &window);
            shot(d, k.file);
        }
        // Terminal 0, key 14: the note why OK writes nothing.
        state.SelectedTerminal = 0;
        KeyEdit edit;
        edit.key = 14;
        edit.code = 16;
        edit.tableAddress = Terminal0KeyTable;
        TTermopt d(state, link, prompts, edit, &window);
        shot(d, "key_options_terminal0_key14.png");
        state.SelectedTerminal = 1;
    }
    {
        state.SelectedTerminal = 0;
        TTerm0_show d(state, link, prompts, &window);
        shot(d, "terminal0_keys_dialog.png");
    }
    {
        // Terminal 2 is the one whose key table demoImage filled with the BRQ layout and the
        // function keys.
        state.SelectedTerminal = 2;
        Tbrq48_show d(state, link, prompts, &window);
        shot(d, "brq48_keys_dialog.png");
    }
    {
        // The macros live in bank 3 of a second-generation matrix.
        link.WriteMatrixBlock(0xBC12, "04", 1);
        link.ReadBaseParameters();
        // The text is hex, two digits a byte: six bytes at the start of macro 1 and six more 48
        // bytes further on. Bank 3 was written as zeros, so without these lines there would be no
        // steps to show.
        link.WriteMatrixBlock(macroAddress(1), "0B0C3856625E", 3);
        link.WriteMatrixBlock(macroAddress(1) + 48, "050600090103", 3);
        link.WriteMatrixBlock(mem::MacroSelection, "0C1F", 3);
        Tmacro_select d(state, link, prompts, &window);
        shot(d, "macro_select_dialog.png");
        // Matches macroAddress(1) above, so the steps dialog opens on the macro just written.
        state.SelectedMacro = 1;
        TMacroShow m(state, link, prompts, &window);
        shot(m, "macro_steps_dialog.png");
        state.SelectedMacro = 0;
    }
    state.SelectedTerminal = 1;
    {
        // Video outputs. The diagram's pictures come from the installation; the terminal
        // picture is drawn by another tool, so a stand-in is used when it is not there yet.
        const QString installDir = state.InstallDir;
        const QString pictures = images.path() + QLatin1Char('/');
        // A picture the installation lacks is passed over, since copy() just returns false for it.
        // The pictures share the directory of the images.
        for (const char* f : outputs::BitmapFiles)
            QFile::copy(installDir + QLatin1String(f), pictures + QLatin1String(f));
        // Checked after the copying, so a real picture goes before the drawn one.
        if (!QFile::exists(pictures + QStringLiteral("kxt32_kl.bmp"))) {
            QImage terminal(40, 26, QImage::Format_RGB32);
            terminal.fill(QColor(0xF0, 0xF0, 0xF0));
            QPainter p(&terminal);
            p.setBrush(QColor(0x3a, 0x3f, 0x47));
            p.drawRoundedRect(QRect(1, 6, 37, 18), 3, 3);
            p.end();
            terminal.save(pictures + QStringLiteral("kxt32_kl.bmp"), "BMP");
        }
        // The diagram has to find the copied and drawn pictures under the program's installation
        // directory, so that points to them until the dialogs of this block are hidden.
        state.InstallDir = pictures;
        state.OutputPage.Context = 8;
        state.OutputPage.First = 1;
        TPre_sel_mon picker(state, link, prompts, window, &window);
        picker.show();
        QCoreApplication::processEvents();
        ok &= save(&picker, outDir + QStringLiteral("/output_group_picker.png"));
        picker.hide();
        TMonitore diagram(state, link, prompts, &window);
        diagram.show();
        QCoreApplication::processEvents();
        ok &= save(&diagram, outDir + QStringLiteral("/output_diagram.png"));
        // The diagram's print ("Print"), as a PDF file.
        state.Printer->printToFile(outDir + QStringLiteral("/output_diagram_print.pdf"));
        diagram.BitBtn1Click();
        state.Printer->printToPrinter();
        TMoni_dlg1 output(state, link, prompts, 7, 6, &diagram);
        output.show();
        QCoreApplication::processEvents();
        ok &= save(&output, outDir + QStringLiteral("/output_dialog.png"));
        output.hide();
        diagram.hide();
        state.InstallDir = installDir;
    }
    {
        TSCU_Dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/scu_dialog.png"));
        TSCU_IN_Sel sel(state, link, prompts, &d);
        sel.show();
        QCoreApplication::processEvents();
        ok &= save(&sel, outDir + QStringLiteral("/scu_camera_grid.png"));
        sel.hide();
        // Opens on camera 5, for which demoImage wrote the table entry and the address byte.
        TSCU_IN_F cam(state, link, prompts, 5, {}, &d);
        cam.show();
        QCoreApplication::processEvents();
        ok &= save(&cam, outDir + QStringLiteral("/scu_camera_dialog.png"));
    }
    {
        TZyk_sel_f d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/sequence_selection.png"));
        TZyk_dlg_f mask(state, link, prompts, 2, &d);
        mask.show();
        QCoreApplication::processEvents();
        ok &= save(&mask, outDir + QStringLiteral("/sequence_mask_dialog.png"));
        mask.hide();
        TUML_DEF_DLG table(state, link, prompts, 1, &d);
        table.show();
        QCoreApplication::processEvents();
        ok &= save(&table, outDir + QStringLiteral("/sequence_table_dialog.png"));
        // Closing the table dialog stores it: hide it without closing.
        table.hide();
    }
    {
        // The interface dialog page by page: type 0, then type 4 for the telemetry ports.
        link.WriteMatrixBlock(0xB882, "030700", 1);      // lamp panels 1 and 2
        link.WriteMatrixBlock(0xB8B2, "232F2227", 1);    // COM2 8,E,2, COM3 7,E,1
        link.WriteMatrixBlock(0xB8BA, "6688", 1);        // COM2 9600, COM3 19200
        link.WriteMatrixBlock(0xB918, "8500", 1);        // KXT 48 address 5 on COM2
        link.WriteMatrixBlock(0xB964, "8101000F0000", 1);  // COM2 messages and printer, time-out 300 ms
        for (int type : {0, 4}) {
            link.WriteMatrixBlock(mem::MatrixTypeAddr, type == 4 ? "04" : "00", 1);
            TSchnitt_Dlg d(state, link, prompts, &window);
            d.show();
            QCoreApplication::processEvents();
            for (int page = 0; page < d.TabbedNotebook1->count(); ++page) {
                // Type 4 saves only the page with index 2, type 0 the visible pages other than
                // that. So interface_dialog_3.png comes from the type-4 pass, and the two passes
                // do not overwrite each other's files.
                if (!d.TabbedNotebook1->isTabVisible(page) || (type == 4) != (page == 2))
                    continue;
                d.TabbedNotebook1->setCurrentIndex(page);
                QCoreApplication::processEvents();
                ok &= save(&d, outDir + QStringLiteral("/interface_dialog_%1.png").arg(page + 1));
            }
        }
        link.WriteMatrixBlock(mem::MatrixTypeAddr, "00", 1);
    }
    {
        TPrint_dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/print_dialog.png"));
    }
    {
        // Alarms (the set's areas and detector lines): a chain across both rows of the diagram, a
        // recorder, the alarm picture cycle on output 9 and a mapping entry.
        auto poke = [&link](int address, std::initializer_list<uint8_t> bytes, int bank = 1) {
            // Goes through the link in hex text, unlike the poke of demoImage, which patches bytes
            // before an image file exists. Bank 1 is meant unless a third argument names another.
            link.WriteMatrixBlock(address, bytesToHex(byteArray(bytes)), bank);
        };
        poke(AlarmSysAddr + SysRelay, {0x01});
        poke(TimerResetBaseAddr, {4});
        poke(AlarmSysAddr + SysExternalAlarm, {3});
        poke(mem::VideoOutputs, {0x83, 0x05});
        // Output records are 16 bytes long, so 16 * 6 is the start of the seventh record and 16 *
        // 11 that of the twelfth; the 12 reaches a byte inside a record.
        poke(mem::VideoOutputs + 12, {0x24});
        poke(mem::VideoOutputs + 16 * 6, {0x80, 0x03});
        poke(mem::VideoOutputs + 16 * 6 + 12, {0x14});
        poke(mem::VideoOutputs + 16 * 11, {0x80, 0x81});
        poke(mem::VideoOutputs + 16 * 13, {0xC2});
        poke(ResetCycleAddr, {9});
        poke(ResetMask2Addr, {0x06});
        poke(ResetBlockAddr + BlockMask1, {0x04});
        poke(ResetBlockAddr + BlockDwell, {5});
        poke(AccessCodeAddr, {34, 12});
        poke(alarmMapAddress(1), {0x00, 0x07, 0x03, 0x00, 0x12, 0x19});
        poke(AlarmMapDisplayAddr, {0x01, 0x05});
        link.ReadBaseParameters();

        TALARM_DLG base(state, link, prompts, &window);
        base.show();
        QCoreApplication::processEvents();
        ok &= save(&base, outDir + QStringLiteral("/alarm_base_dialog.png"));
        base.TabbedNotebook1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        ok &= save(&base, outDir + QStringLiteral("/alarm_base_areas.png"));
        base.hide();
        {
            // The same dialog on a type-5 matrix: five pages, areas 9..16 in bank 2.
            poke(0xBC12, {5});
            link.ReadBaseParameters();
            // The third argument is needed here: the bank-2 image was written as zeros, and the
            // default would change bank 1 in its place.
            poke(AlarmAreaTableAddr + 8, {0x7F, 0x06, 0x00, 0x22, 0x00}, 2);
            TALARM_DLG type5(state, link, prompts, &window);
            type5.show();
            QCoreApplication::processEvents();
            ok &= save(&type5, outDir + QStringLiteral("/alarm_base_dialog_type5.png"));
            type5.TabbedNotebook1->setCurrentIndex(3);
            QCoreApplication::processEvents();
            ok &= save(&type5, outDir + QStringLiteral("/alarm_base_areas_type5.png"));
            type5.hide();
            // The same line is opened again near the end of this block with type 0, giving one
            // picture for each kind of matrix.
            TMeld_Dlg line5(state, link, prompts, 5, &window);
            line5.show();
            QCoreApplication::processEvents();
            ok &= save(&line5, outDir + QStringLiteral("/detector_line_dialog_type5.png"));
            line5.hide();
            // Back to type 0 in the image and, with the read after it, in the link, because the
            // remaining alarm pictures are meant for that type.
            poke(0xBC12, {0});
            link.ReadBaseParameters();
        }

        // The monitor symbols and the arrow come from the outputs' picture set; where the
        // installation lacks one, a plain stand-in takes its place here.
        QTemporaryDir pictures;
        // By now InstallDir names the real installation again, as the block for the video outputs
        // has put it back.
        for (const char* name : {"s_pfeil.bmp", "kxt32_kl.bmp", "moni_sl.bmp", "moni_mas.bmp", "moni_al.bmp",
                                 "al_zykl.bmp", "vtr_al.bmp"}) {
            const QString installed = state.InstallDir + QLatin1String(name);
            const QString target = pictures.path() + QLatin1Char('/') + QLatin1String(name);
            if (QFile::exists(installed)) {
                QFile::copy(installed, target);
                continue;
            }
            const bool arrow = QLatin1String(name) == QLatin1String("s_pfeil.bmp");
            // The arrow is 12 by 30 with its tip at (6, 29) and two strokes back up to row 23. A
            // monitor is 62 by 48: a case of 57 by 38 with a foot below, red for the alarm picture
            // and dark for the others.
            QImage img(arrow ? 12 : 62, arrow ? 30 : 48, QImage::Format_RGB32);
            img.fill(QColor(0xF0, 0xF0, 0xF0));
            QPainter p(&img);
            p.setPen(Qt::black);
            if (arrow) {
                p.drawLine(6, 0, 6, 29);
                p.drawLine(6, 29, 2, 23);
                p.drawLine(6, 29, 10, 23);
            } else {
                p.setBrush(QLatin1String(name) == QLatin1String("moni_al.bmp") ? QColor(0xC0, 0x30, 0x30) : QColor(0x40, 0x40, 0x48));
                p.drawRect(2, 2, 57, 38);
                p.drawRect(24, 41, 14, 5);
            }
            // Ends the painting before the image is written; the painter's destructor would run
            // only after the save.
            p.end();
            img.save(target, "BMP");
        }
        // If the window already has the diagram, that one is shown and stays the window's.
        // Otherwise one is made here and `own` deletes it at the end of the block, so `diagram`
        // itself must never be deleted.
        auto* diagram = window.findChild<TAl_Monitore*>(QStringLiteral("Al_monitore"));
        std::unique_ptr<TAl_Monitore> own;
        if (!diagram) {
            own = std::make_unique<TAl_Monitore>(state, link, prompts, &window);
            diagram = own.get();
        }
        diagram->setPictureDir(pictures.path() + QLatin1Char('/'));
        state.OutputPage.First = 1;
        diagram->show();
        QCoreApplication::processEvents();
        ok &= save(diagram, outDir + QStringLiteral("/alarm_output_diagram.png"));
        {
            // The diagram as printed, into a PDF file (the screenshot script renders it).
            PrinterChoice& printer = *state.Printer;
            const bool toFile = printer.printsToFile();
            const QString file = printer.outputFile();
            printer.printToFile(outDir + QStringLiteral("/alarm_output_diagram_print.pdf"));
            diagram->BitBtn1Click();
            if (toFile)
                printer.printToFile(file);
            else
                printer.printToPrinter();
        }
        {
            TAl_Aus_Dlg d(state, link, prompts, state.OutputPage, 1, diagram);
            d.show();
            QCoreApplication::processEvents();
            ok &= save(&d, outDir + QStringLiteral("/alarm_switching_dialog.png"));
        }
        diagram->hide();
        // The window's own diagram outlives this block, but the picture directory does not, so it
        // must not go on pointing there.
        diagram->setPictureDir(QString());

        TReset_Dlg reset(state, link, prompts, &window);
        reset.show();
        QCoreApplication::processEvents();
        ok &= save(&reset, outDir + QStringLiteral("/alarm_reset_dialog.png"));
        reset.hide();

        TMeld_sel_f grid(state, link, prompts, nullptr, &window);
        grid.show();
        QCoreApplication::processEvents();
        ok &= save(&grid, outDir + QStringLiteral("/detector_line_grid.png"));
        grid.hide();
        TMeld_Dlg line(state, link, prompts, 5, &window);
        line.show();
        QCoreApplication::processEvents();
        ok &= save(&line, outDir + QStringLiteral("/detector_line_dialog.png"));
        line.hide();
        TAL_SEL_DLG mapping(state, link, prompts, &window);
        mapping.show();
        QCoreApplication::processEvents();
        ok &= save(&mapping, outDir + QStringLiteral("/alarm_mapping_dialog.png"));
        mapping.hide();
    }

    // The cast limits the assignment to the LinkState part, the same part that was copied at the
    // start.
    static_cast<LinkState&>(link) = saved;
    // The tour changed the directory on the images alone, so the link can still name the one to go
    // back to.
    files.setInstallDir(link.installDir());
    // Set after the last write of the tour, so the flag again tells whether the user's own set has
    // changes.
    files.ImageChanged = changed;
    window.state().PinLockEngaged = pinLock;
    return ok;
}

}  // namespace kx
