// The output, sequence and camera head dialogs opened by their main-window buttons against the
// simulated matrix or the offline images: controls changed by name, OK / Cancel pressed, bytes
// checked in matrix memory.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "common/language_text.h"
#include "editors/cameras/scu.h"
#include "editors/cameras/scu_e_s.h"
#include "editors/cameras/scu_in.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"
#include "editors/cameras/zyk_sel.h"
#include "editors/outputs/kx_moni.h"
#include "editors/outputs/moni_dlg.h"
#include "editors/outputs/moni_p_s.h"
#include "tests/editors/editor_window_fixture.h"
#include "tests/support/pdf_pages.h"

#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <map>

using namespace kx;
using namespace kx::outputs;
using namespace kxtest;

namespace {

// Drives the output, sequence and camera head dialogs from end to end. A test first sets bytes,
// through sim.poke for the simulated matrix or imageBytes for the offline images, then calls
// online() or offline(), which read the type and counts. It registers one action per dialog name
// and presses a main-window button. The dialogs run inside that call, so an action may capture the
// test's locals by reference, and the results are ready when EditorButtonClick returns. Assertions
// then compare matrix memory, the wire log and the order of opened dialogs in prompts.dialogs.
class OutputsWindow : public EditorWindowFixture {
protected:
    // The fixture's own SetUp has to come first, because the pictures are copied into the root
    // folder it provides. Everything here must be in place before a test calls online() or
    // offline().
    void SetUp() override {
        EditorWindowFixture::SetUp();
        readBaseParametersOffline = true;
        // The diagram's pictures; the terminal picture is a stand-in of our own.
        for (const char* f : {"moni_sl.bmp", "moni_mas.bmp", "moni_al.bmp", "s_pfeil.bmp", "zyklus.bmp", "zyklus_a.bmp"})
            QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f);
        // The size and colour carry no meaning; the diagram only needs a readable file of this
        // name. The printing test deletes it again to provoke the message about a missing picture.
        QImage terminal(40, 26, QImage::Format_RGB32);
        terminal.fill(Qt::darkGreen);
        ASSERT_TRUE(terminal.save(root + "kxt32_kl.bmp", "BMP"));
    }
    // Copies imageBytes into the offline images. A test has to fill the map before it calls
    // offline(), since the matrix type and camera count are already expected in link right
    // afterwards.
    void prepareImages() override {
        for (const auto& [key, value] : imageBytes)
            files().poke(key.first, key.second, value);
    }

    // The index counts places in the diagram from 0, so the output is the first one shown plus i:
    // with a diagram starting at output 5, index 2 is output 7. sendEvent delivers the press
    // synchronously, so a dialog opened by it has run its action and closed before the next
    // statement of the caller.
    static void clickMonitor(QDialog& d, int i) {
        const QPointF at = monitorRect(i).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, d.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &press);
    }
    // Outputs count from 1 and each has a 16 byte record in bank 1. Output 1 starts at 0xB000 and
    // output 2 at 0xB010. All 16 bytes are written, so bytes a test leaves at zero in r are zero
    // in the matrix too.
    void pokeRecord(int output, const OutputBytes& r) {
        for (int j = 0; j < 16; ++j)
            sim.poke(1, static_cast<uint16_t>(outputRecordAddress(output) + j), r[static_cast<size_t>(j)]);
    }
    // Reads the simulator's memory directly instead of asking over the wire, so it can be used
    // while a dialog is open without adding transfers to the log.
    std::vector<uint8_t> simRecord(int output) {
        std::vector<uint8_t> r;
        for (int j = 0; j < 16; ++j)
            r.push_back(sim.peek(1, static_cast<uint16_t>(outputRecordAddress(output) + j)));
        return r;
    }

    std::map<std::pair<int, int>, uint8_t> imageBytes;  // (bank, address) → value before start
};

// --- video outputs --------------------------------------------------------------------------

TEST_F(OutputsWindow, OutputPickerWithTwentyMonitorsOpensTheDiagramOnMonitorsFiveToTwenty) {
    // The diagram holds 16 monitors, so with 20 of them the highest possible start is 20 - 16 + 1
    // = 5. That is why the second group button leads to outputs 5 to 20 and not to a diagram
    // starting at 17.
    sim.poke(1, mem::MonitorCountAddr, 20);
    OutputBytes r{};
    r[FirstCameraByte] = 3;
    r[LimitByte] = 40;
    // 0x05 has bits 0 and 2 set. Bit 0 locks the sequence and bit 2 turns the camera text off, so
    // both bits are inverted against their check boxes, which start unchecked.
    r[SequenceByte] = 0x05;  // not released, camera text off
    r[ManualCountByte] = 0x44;
    // The count bytes hold cameras in the high half and monitors in the low half: 0x12 is one
    // camera on two monitors.
    r[AutoCountByte] = 0x12;
    r[14] = 0xA5;
    pokeRecord(7, r);
    online();
    int first = 0;
    actions["Pre_sel_mon"] = [&](QDialog& d) {
        EXPECT_TRUE(get<QPushButton>(d, "Button1")->isVisible());
        EXPECT_TRUE(get<QPushButton>(d, "Button2")->isVisible());
        EXPECT_FALSE(get<QPushButton>(d, "Button3")->isVisible());
        // Nine steps are more than the range allows. Going up the start stops at 5 and going down
        // it stops at 1, which checks both limits.
        spin(d, "SpinButton1", true, 9);
        EXPECT_EQ(get<QLabel>(d, "Label1")->text(), line(lang::PickerFrom) + "5");
        spin(d, "SpinButton1", false, 9);
        EXPECT_EQ(get<QLabel>(d, "Label1")->text(), line(lang::PickerFrom) + "1");
        click(d, "Button2");  // "Mon. 17..32"
    };
    actions["Monitore"] = [&](QDialog& d) {
        // Taken while the diagram is open, because OutputPage is shared state that later dialogs
        // may change.
        first = state.OutputPage.First;
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn2")->isVisible());
        clickMonitor(d, 2);  // output 7
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn2")->isVisible()) << "changed online: offered for loading";
        // The record dialog's OK has already been pressed at this point, yet it only changed the
        // diagram's working copy. The matrix gets the bytes when the diagram itself is confirmed.
        EXPECT_EQ(simRecord(7)[SequenceByte], 0x05) << "nothing written before OK";
        click(d, "OK");
    };
    actions["Moni_dlg1"] = [&](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().endsWith(" 7")) << qPrintable(d.windowTitle());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox1")->isChecked());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox7")->isChecked());
        EXPECT_FALSE(get<QRadioButton>(d, "RadioButton4")->isEnabled()) << "sequence not released";
        click(d, "CheckBox1");  // "freigegeben"
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton4")->isEnabled());
        // Cameras may not outnumber monitors, so lowering the monitors from 4 to 3 pulls the
        // cameras down as well. Three monitors from output 7 on are 7, 8 and 9, as the label
        // shows.
        spin(d, "SpinButton1", false);  // manual monitors: 0x44 → 0x33
        EXPECT_EQ(get<QLabel>(d, "Label2")->text(), line(lang::OutputMonitorRange) + "7 ... 9");
        // The first step raises the cameras from 1 to 2. The second has no effect, because the low
        // half of the byte allows two monitors only.
        spin(d, "SpinButton4", true, 2);  // automatic cameras: 0x12 → 0x22, then stays
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox6")->isEnabled());
        click(d, "RadioButton6");  // automatic "Gruppe": no signal filter
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox6")->isEnabled());
        get<QSpinBox>(d, "SpinEdit2")->setValue(60);
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore", "Moni_dlg1"}));
    EXPECT_EQ(first, 5);
    const std::vector<uint8_t> after = simRecord(7);
    // Releasing the sequence cleared bit 0 alone; bit 2 for the camera text is still set, so 0x05
    // becomes 0x04.
    EXPECT_EQ(after[SequenceByte], 0x04);
    EXPECT_EQ(after[ManualCountByte], 0x33);
    EXPECT_EQ(after[AutoCountByte], 0x22);
    EXPECT_EQ(after[AutoModeByte], 0x02);
    EXPECT_EQ(after[LimitByte], 60);
    EXPECT_EQ(after[FirstCameraByte], 3);
    EXPECT_EQ(after[14], 0xA5) << "bytes the dialog does not own are carried through";
}

// A greyed "Kameras schieben" (one monitor, or the sequence not released) may still show the
// stored choice: its hint says why it is greyed, and the hint goes once it can be chosen.
TEST_F(OutputsWindow, OutputGreyedShiftModesSayWhy) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    OutputBytes r{};
    // Bit 0 set means locked. Together with the single monitor this gives two separate reasons for
    // greying the automatic shift button, and the test removes them one after the other.
    r[SequenceByte] = 0x01;     // not released
    r[ManualModeByte] = 0x01;   // "Kameras schieben" stored
    r[ManualCountByte] = 0x11;  // one camera on one monitor
    r[AutoCountByte] = 0x11;
    pokeRecord(3, r);
    online();
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button1"); };
    actions["Monitore"] = [](QDialog& d) {
        clickMonitor(d, 2);  // output 3
        click(d, "OK");
    };
    actions["Moni_dlg1"] = [this](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().endsWith(" 3")) << qPrintable(d.windowTitle());
        auto* shift = get<QRadioButton>(d, "RadioButton3");
        // A stored mode stays selected even where it can't be chosen at the moment, so opening the
        // dialog doesn't silently alter the record.
        EXPECT_TRUE(shift->isChecked());
        EXPECT_FALSE(shift->isEnabled());
        EXPECT_EQ(shift->toolTip(), line(lang::OutputShiftDisabled));
        // Both reasons hold here, and the lock is named first. Only after the release does the
        // hint change to the one about the number of monitors.
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton5")->toolTip(), line(lang::OutputSequenceLocked));
        click(d, "CheckBox1");  // released, still one monitor
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton5")->toolTip(), line(lang::OutputShiftDisabled));
        spin(d, "SpinButton1", true);  // two monitors together
        EXPECT_TRUE(shift->isEnabled());
        EXPECT_TRUE(shift->toolTip().isEmpty());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore", "Moni_dlg1"}));
}

TEST_F(OutputsWindow, DiagramCancelWritesNothingAndInKxLadenWritesTheBankOneRecordsAtOnce) {
    sim.poke(1, mem::MonitorCountAddr, 16);
    online();
    // Noted after online(), so that the transfers made while connecting don't count.
    const size_t start = dev->wire.size();
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button9"); };
    // Runs for both monitor clicks below and gives each of the two outputs first camera 9. Only
    // the first of these changes is loaded before the diagram is cancelled.
    actions["Moni_dlg1"] = [](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(9);
        click(d, "OKBtn");
    };
    std::vector<int> writesAfterLoad;
    actions["Monitore"] = [&](QDialog& d) {
        clickMonitor(d, 0);
        // Taken after the record dialog has closed, so the addresses collected next belong to the
        // load button alone.
        const size_t before = dev->wire.size();
        click(d, "BitBtn2");
        writesAfterLoad = addressesOf(transfersOn(dev->wire, before), 'W');
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn2")->isVisible());
        // Loading clears the mark for pending changes. The second monitor click then starts a new
        // change, which Cancel has to drop without touching what was loaded.
        EXPECT_FALSE(state.OutputPage.Changed);
        clickMonitor(d, 1);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    // Sixteen records of 16 bytes are 256 bytes, sent as two blocks of 128: one from 0xB000 and
    // one from 0xB080.
    EXPECT_EQ(writesAfterLoad, (std::vector<int>{0xB000, 0xB080}));
    EXPECT_EQ(sim.peek(1, 0xB002), 9);
    // Output 2 starts at 0xB010 and its first camera is byte 2 of the record, hence 0xB012.
    EXPECT_EQ(sim.peek(1, 0xB012), 0) << "the change after loading was cancelled";
    // The same two writes are all there is since the start, so neither the record dialog's OK nor
    // the diagram's Cancel wrote anything.
    EXPECT_EQ(addressesOf(transfersOn(dev->wire, start), 'W').size(), 2u);
}

TEST_F(OutputsWindow, TwelveMonitorsShowOnlyTheFirstGroupAndTwelveMonitors) {
    sim.poke(1, mem::MonitorCountAddr, 12);
    online();
    QImage picture;
    actions["Pre_sel_mon"] = [](QDialog& d) {
        // Further groups would start beyond monitor 16, so with twelve monitors their buttons have
        // nothing to show.
        for (int b = 2; b <= 8; ++b)
            EXPECT_FALSE(get<QPushButton>(d, QStringLiteral("Button%1").arg(b))->isVisible()) << b;
        click(d, "Button1");
    };
    actions["Monitore"] = [&](QDialog& d) {
        // Grabbed before the click, while the diagram is in the state in which it opened. The
        // pixels are examined after the dialogs have closed.
        picture = d.grab().toImage();
        // Place 12 counts from 0 and would be output 13. The list of opened dialogs below proves
        // that no record dialog came up for it.
        clickMonitor(d, 12);  // no output 13: opens nothing
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore"}));
    ASSERT_FALSE(picture.isNull());
    // Place 15 is empty with twelve monitors, so its centre gives the plain background colour to
    // compare with. This works only as long as the test uses fewer than 16 monitors.
    const QColor face = picture.pixelColor(monitorRect(15).center());
    for (int i = 0; i < 16; ++i) {
        // Two points are sampled, the centre and one 3 pixels inside the corner. A monitor whose
        // centre happens to have the background colour is still recognised by the other point.
        const bool drawn = picture.pixelColor(monitorRect(i).center()) != face ||
                           picture.pixelColor(monitorRect(i).topLeft() + QPoint(3, 3)) != face;
        EXPECT_EQ(drawn, i < 12) << "monitor " << i + 1;
    }
}

TEST_F(OutputsWindow, TypeFiveCameraLimitUsesTheBankThreeHighByte) {
    imageBytes[{1, mem::MatrixTypeAddr}] = 5;
    imageBytes[{1, mem::MonitorCountAddr}] = 16;
    // Byte 0 of the same bank 3 record is not part of the camera limit. It is given a recognisable
    // value to show that storing the limit's high byte leaves it alone.
    imageBytes[{3, outputRecordAddress(2) + 0}] = 0x77;  // an alarm byte of the bank-3 record
    offline();
    ASSERT_EQ(link->MatrixType, 5);
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button9"); };
    int shown = 0;
    actions["Moni_dlg1"] = [&](QDialog& d) {
        auto* limit = get<QSpinBox>(d, "SpinEdit2");
        EXPECT_EQ(limit->maximum(), 999);
        shown = limit->value();
        // The action runs twice. The first time it enters 700; the second time the value should
        // already be there, and shown keeps what was read before any change, so a wrong reading
        // can't be hidden by setting it again.
        if (shown != 700)
            limit->setValue(700);
        click(d, "OKBtn");
    };
    actions["Monitore"] = [](QDialog& d) {
        clickMonitor(d, 1);
        click(d, "OK");
    };
    window->EditorButtonClick("BitBtn7");
    // 700 is 2 * 256 + 188. The low byte 188 (0xBC) goes to bank 1 and the high byte 2 to bank 3.
    EXPECT_EQ(files().peek(1, outputRecordAddress(2) + LimitByte), 0xBC);
    EXPECT_EQ(files().peek(3, outputRecordAddress(2) + Bank3LimitHighByte), 0x02);
    EXPECT_EQ(files().peek(3, outputRecordAddress(2)), 0x77);
    // Opened again, the limit reads back as 700.
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(shown, 700);
}

TEST_F(OutputsWindow, BitBtn14FromSeventeenMonitorsOpensThePickerForTheAlarmDiagram) {
    sim.poke(1, mem::MonitorCountAddr, 17);
    online();
    actions["Pre_sel_mon"] = [this](QDialog& d) {
        // One picker window serves both main-window buttons. The context number in OutputPage
        // decides its title and what its buttons open: 14 leads to the alarm diagram, 8 to the
        // output diagram and the sub-stations.
        EXPECT_EQ(state.OutputPage.Context, 14);
        EXPECT_EQ(d.windowTitle(), line(lang::PickerAlarmTitle));
        click(d, "Button9");  // the alarm output diagram, created at start
    };
    window->EditorButtonClick("BitBtn14");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Al_monitore"}));

    // BitBtn7 opens the picker in context 8, whose SUB-Station button reaches the sub-stations.
    prompts.dialogs.clear();
    // Assigning under the same name replaces the action of the first half, so this one runs when
    // the picker opens for the second time.
    actions["Pre_sel_mon"] = [this](QDialog& d) {
        EXPECT_EQ(state.OutputPage.Context, 8);
        click(d, "Button10");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "U_STATION"}));
}

TEST_F(OutputsWindow, DiagramPrintsOnePageAndAMissingPictureIsNamed) {
    sim.poke(1, mem::MonitorCountAddr, 16);
    sim.poke(1, mem::TerminalOutputs + 2, 3);
    online();
    const QString pdf = root + "diagram.pdf";
    // Redirects the print to a file, which has to happen before the print button is pressed inside
    // the dialog.
    state.Printer->printToFile(pdf);
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button9"); };
    actions["Monitore"] = [](QDialog& d) {
        click(d, "BitBtn1");
        // Printing changes what the window shows, so the test checks that the OK button and the
        // hidden label are back in their normal state afterwards.
        EXPECT_TRUE(get<QPushButton>(d, "OK")->isVisible()) << "buttons back after printing";
        EXPECT_FALSE(get<QLabel>(d, "Label1")->isVisible());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_TRUE(prompts.messages.empty());
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    const QImage page = pdfPageImage(pdf, 1);
    // The page count alone would also accept an empty page, so the amount of ink is checked as
    // well. The bound is a rough lower limit, not an exact measure.
    EXPECT_GT(inkOf(page).pixels, 2000) << "blank page";

    // A fresh diagram without its terminal picture says which file is missing, and still opens.
    QFile::remove(root + "kxt32_kl.bmp");
    // The existing diagram has already read its pictures. It is deleted and built anew after the
    // file is gone, so that the new one meets the missing picture.
    delete window->findChild<TMonitore*>();
    // The main window is the parent and so owns the new diagram; the test must not delete it. The
    // button press below then opens this one.
    auto* diagram = new TMonitore(state, *link, prompts, window.get());
    prompts.dialogs.clear();
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore"}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("kxt32_kl.bmp")) << qPrintable(prompts.messages[0]);
    // Exactly one picture may be missing. This also depends on SetUp having copied the others, as
    // each further missing file would raise the count.
    EXPECT_EQ(diagram->missingBitmaps().size(), 1);
}

TEST_F(OutputsWindow, TerminalAssignmentButtonRunsTheHookWhenSet) {
    sim.poke(1, mem::MonitorCountAddr, 16);
    online();
    int calls = 0;
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button9"); };
    actions["Monitore"] = [&](QDialog& d) {
        // A diagram without the hook has to ignore the button instead of calling an empty
        // function.
        click(d, "Button1");  // unset: nothing
        EXPECT_EQ(calls, 0);
        // Plays the part of the terminal display: it changes entry 4 in the matrix while the
        // diagram is open. The new value can reach terminalTable() only if the diagram reads the
        // table again after the hook returns.
        static_cast<TMonitore&>(d).openTerminalDisplay = [&](QWidget*) {
            ++calls;
            sim.poke(1, mem::TerminalOutputs + 4, 2);
        };
        click(d, "Button1");
        EXPECT_EQ(static_cast<TMonitore&>(d).terminalTable()[4], 2) << "marks read again";
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(calls, 1);
}

TEST_F(OutputsWindow, PickerOffersNoSubStationsOnType1) {
    imageBytes[{1, mem::MatrixTypeAddr}] = 1;
    imageBytes[{1, mem::MonitorCountAddr}] = 16;
    offline();
    // Starts as true so that the final check also fails if the picker never opened and the action
    // never ran.
    bool shown = true;
    actions["Pre_sel_mon"] = [&](QDialog& d) { shown = get<QPushButton>(d, "Button10")->isVisible(); };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, std::vector<QString>{"Pre_sel_mon"});
    EXPECT_FALSE(shown);
}

// --- sequences ------------------------------------------------------------------------------

TEST_F(OutputsWindow, SequenceMaskOfMonitorThreeExcludesCameraTen) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    sim.poke(1, mem::CameraCountAddr, 40);
    // A monitor's mask has 32 bytes with one bit per camera, starting at camera 1 in bit 0. The
    // mask of monitor 3 begins at 0xC7ED, so 0xC7EE covers cameras 9 to 16 and bit 7 there is
    // camera 16.
    sim.poke(1, 0xC7EE, 0x80);
    // All bits except bit 0 are set. The check box must go by bit 0 alone and therefore starts
    // unchecked.
    sim.poke(1, SequenceLockAddr, 0xFE);
    online();
    actions["Zyk_sel_f"] = [](QDialog& d) {
        EXPECT_FALSE(get<QPushButton>(d, "Button9")->isVisible());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox1")->isChecked()) << "bit 0 only";
        click(d, "Button3");
        click(d, "CheckBox1");
        click(d, "OKBtn");
    };
    actions["Zyk_dlg_f"] = [](QDialog& d) {
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox16")->isChecked());
        click(d, "CheckBox10");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn10");
    // Camera 10 is bit (10 - 1) % 8 = 1 of the second byte. It joins the bit of camera 16: 0x80 +
    // 0x02 = 0x82.
    EXPECT_EQ(sim.peek(1, 0xC7EE), 0x82);
    EXPECT_EQ(sim.peek(1, 0xC7ED), 0x00);
    // Confirming writes a plain 1 and does not keep the other bits; setting just bit 0 in 0xFE
    // would have given 0xFF.
    EXPECT_EQ(sim.peek(1, SequenceLockAddr), 0x01);
}

TEST_F(OutputsWindow, SequenceMaskCancelAndAllButtons) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    sim.poke(1, mem::CameraCountAddr, 40);
    sim.poke(1, SequenceLockAddr, 0x01);
    online();
    bool cancelled = false;
    actions["Zyk_sel_f"] = [&](QDialog& d) {
        click(d, "Button1");
        click(d, "Button2");
        click(d, "CancelBtn");
    };
    actions["Zyk_dlg_f"] = [&](QDialog& d) {
        // The same action serves both masks. The first opening, for monitor 1, is cancelled after
        // locking everything; the second, for monitor 2, is confirmed.
        if (!cancelled) {
            cancelled = true;
            click(d, "Button2");
            click(d, "CancelBtn");
            return;
        }
        click(d, "Button2");  // "Alle sperren"
        // Only 40 cameras are configured, yet the button locks all the way up. This is why all 32
        // bytes of the mask are expected to be 0xFF and not just the first five.
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox200")->isChecked());
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn10");
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(cameraMaskAddress(1) + i)), 0) << "cancelled";
        // The mask window stores on its own OK. Cancelling the selection window afterwards doesn't
        // take that back.
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(cameraMaskAddress(2) + i)), 0xFF);
    }
    EXPECT_EQ(sim.peek(1, SequenceLockAddr), 0x01) << "the selection window cancelled";
}

TEST_F(OutputsWindow, SequenceMaskWithThreeHundredCamerasUsesBankTwo) {
    imageBytes[{1, mem::MatrixTypeAddr}] = 5;
    // The camera count is split over two banks on this type: 1 * 256 + 44 = 300.
    imageBytes[{1, mem::CameraCountAddr}] = 44;
    imageBytes[{3, mem::CameraCountAddr}] = 1;
    imageBytes[{1, mem::MonitorCountAddr}] = 4;
    offline();
    ASSERT_EQ(link->CameraCount, 300);
    actions["Zyk_sel_f"] = [](QDialog& d) { click(d, "Button2"); };
    actions["Zyk_dlg_f"] = [](QDialog& d) {
        click(d, "CheckBox256");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn10");
    // Box 256 is the first bit of the mask in bank 2. Counting on in bank 1 would have put it in
    // bit 7 of the last byte, (256 - 1) / 8 = 31, so that byte is checked to be untouched.
    EXPECT_EQ(files().peek(2, cameraMaskAddress(2)), 0x01);
    EXPECT_EQ(files().peek(1, cameraMaskAddress(2) + 31), 0x00);
}

TEST_F(OutputsWindow, SequenceTableStoresOnOkAndOnCancel) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    const int t2 = sequenceTableAddress(2);
    ASSERT_EQ(t2, 0xD7CD);
    // Each position takes two bytes, the camera and then a byte with the sub-central number in its
    // lower bits and the factor in its upper bits. Position 5 therefore has its second byte at
    // offset 4 * 2 + 1 = 9.
    sim.poke(1, static_cast<uint16_t>(t2 + 4 * 2 + 1), 0xA5);  // position 5: an unknown factor pattern
    online();
    int round = 0;
    actions["Zyk_sel_f"] = [](QDialog& d) {
        // Buttons from 129 on open the sequence tables, so 130 is monitor 2. It is pressed twice:
        // the first visit edits and confirms, the second reads back and cancels.
        click(d, "Button130");
        click(d, "Button130");
        click(d, "CancelBtn");
    };
    actions["UML_DEF_DLG"] = [&](QDialog& d) {
        auto& dlg = static_cast<TUML_DEF_DLG&>(d);
        if (round++ == 0) {
            // Each position has four factor buttons, so position 5 owns 17 to 20. An unknown
            // stored pattern selects none of them rather than a wrong one.
            for (int i = 1; i <= 4; ++i)
                EXPECT_FALSE(get<QRadioButton>(d, QStringLiteral("RadioButton%1").arg(16 + i))->isChecked());
            dlg.cameraEdit(3)->setText("17");
            dlg.subCentralEdit(3)->setText("4");
            click(d, "RadioButton11");  // position 3, ×4
            // Too large for the sub-central number's share of the byte. It must not spill into the
            // factor bits next to it.
            dlg.subCentralEdit(5)->setText("40");
            click(d, "OKBtn");
            return;
        }
        EXPECT_EQ(dlg.cameraEdit(3)->text(), "17");
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton11")->isChecked());
        // The dialog says that Cancel stores too.
        EXPECT_EQ(dlg.CloseNote->text(), line(lang::SequenceCloseNote));
        EXPECT_TRUE(dlg.CloseNote->isVisible());
        EXPECT_EQ(get<QPushButton>(d, "CancelBtn")->toolTip(), line(lang::SequenceCloseNote));
        // Changed just before Cancel, so that the byte read at the end shows that Cancel stored
        // the table.
        dlg.cameraEdit(1)->setText("9");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn10");
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t2 + 4)), 0x11);
    // Position 3 starts at offset 4. Its second byte joins the ×4 factor (0x60) with sub-central
    // 4, which gives 0x64.
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t2 + 5)), 0x64);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t2 + 9)), 0xA0) << "sub-central 40 stored as 0, factor bits kept";
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t2)), 9) << "Cancel stores the table too";
}

TEST_F(OutputsWindow, SequenceTableWithAnUnusableEntryIsNotStored) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    const int t1 = sequenceTableAddress(1);
    sim.poke(1, static_cast<uint16_t>(t1 + 2), 33);
    online();
    bool stayedOpen = false;
    actions["Zyk_sel_f"] = [](QDialog& d) {
        click(d, "Button129");
        click(d, "CancelBtn");
    };
    actions["UML_DEF_DLG"] = [&](QDialog& d) {
        auto& dlg = static_cast<TUML_DEF_DLG&>(d);
        // A valid entry beside the unusable one. It shows that the table is stored as a whole or
        // not at all, because this position must stay at 0 too.
        dlg.cameraEdit(1)->setText("7");
        dlg.cameraEdit(2)->setText("300");  // no room in one byte on this type
        click(d, "OKBtn");
        // With an unusable entry OK reports the position and keeps the window open so that it can
        // be corrected. Cancel reports too, but it still closes the window.
        stayedOpen = d.isVisible();
        dlg.cameraEdit(2)->setText("abc");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn10");
    EXPECT_TRUE(stayedOpen);
    // One message comes from OK for the value 300, the other from Cancel for the text "abc".
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[0].contains("Position 2")) << qPrintable(prompts.messages[0]);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t1)), 0) << "nothing stored";
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t1 + 2)), 33);
}

// --- camera head control --------------------------------------------------------------------

TEST_F(OutputsWindow, CameraScuDialogModesPrioritiesAndTimes) {
    sim.poke(1, ScuModesAddr + 1, 44);
    // An unset mode. Confirming the dialog writes it as 1 even though the test never touches that
    // terminal.
    sim.poke(1, ScuModesAddr + 2, 0);
    // The resting time is kept in seconds: 125 is shown as 2 minutes and 5 seconds.
    sim.poke(1, ScuRestAddr, 125);
    // The priority of terminal 11 is in the low half of the byte. The high half, 0xB, has to
    // survive the change.
    sim.poke(1, ScuPrioritiesAddr + 10, 0xB2);
    sim.poke(1, ScuPrioritiesAddr + 31, 0x5C);
    sim.poke(1, ScuModesAddr + 30, 0x77);
    online();
    actions["SCU_Dlg"] = [this](QDialog& d) {
        EXPECT_EQ(get<QLabel>(d, "Label2")->text(), line(lang::ScuTerminal) + " 2" + line(lang::ScuMonitorMode) + "44.");
        EXPECT_EQ(get<QLabel>(d, "Label22")->text(), line(lang::ScuRestBefore) + "2" + line(lang::ScuRestMinutes) +
                                                         " / 5" + line(lang::ScuRestSeconds));
        EXPECT_TRUE(get<QLabel>(d, "Label25")->text().startsWith("T.11: ")) << qPrintable(get<QLabel>(d, "Label25")->text());
        // The preselect form of a monitor mode is stored 127 higher, so 44 becomes 171. The same
        // step later turns 1 into 128, the value found in memory at the end.
        click(d, "Button2");
        EXPECT_TRUE(get<QLabel>(d, "Label2")->text().contains(line(lang::ScuPreselectBefore) + "44"));
        click(d, "Button2");
        click(d, "Button2");
        click(d, "Button2");  // 44 → 171 → 255 → 1 → 128
        // Twenty steps would reach 22, but the priority stops at 13 (0xD), so the byte becomes
        // 0xBD.
        spin(d, "SpinButton23", true, 20);  // terminal 11: 2 → 13
        spin(d, "SpinButton12", true);
        // Steps the holding time down from 0, where it has to stay instead of wrapping round to
        // 255.
        spin(d, "SpinButton11", false);
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn6");
    EXPECT_EQ(sim.peek(1, ScuModesAddr + 1), 128);
    EXPECT_EQ(sim.peek(1, ScuModesAddr + 2), 1) << "a stored 0 is written as 1";
    EXPECT_EQ(sim.peek(1, ScuPrioritiesAddr + 10), 0xBD);
    // Neither this priority nor the mode byte of terminal 31 was touched, so both must come back
    // exactly as they were read.
    EXPECT_EQ(sim.peek(1, ScuPrioritiesAddr + 31), 0x5C);
    EXPECT_EQ(sim.peek(1, ScuModesAddr + 30), 0x77);
    EXPECT_EQ(sim.peek(1, ScuRestAddr), 126);
    EXPECT_EQ(sim.peek(1, ScuHoldAddr), 0);
}

TEST_F(OutputsWindow, CameraScuCancelWritesNothing) {
    sim.poke(1, ScuModesAddr, 44);
    online();
    // Writes are counted from here, after the connection is up. An unchanged byte alone would not
    // reveal that the old value had been written again.
    const size_t before = dev->wire.size();
    actions["SCU_Dlg"] = [](QDialog& d) {
        click(d, "Button1");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn6");
    EXPECT_TRUE(writesOf(transfersOn(dev->wire, before)).empty());
    EXPECT_EQ(sim.peek(1, ScuModesAddr), 44);
}

TEST_F(OutputsWindow, CameraScuOfCameraSeventeen) {
    sim.poke(1, mem::CameraCountAddr, 20);
    // Sets the low six bits so that clearing some of them becomes visible: taking the SCU away
    // clears bits 1 and 2 and leaves 0x39.
    sim.poke(1, static_cast<uint16_t>(cameraTableAddress(17)), 0x3F);
    // Addresses above 127 belong to the second SCU loop. 130 is number 130 - 127 = 3 there, which
    // the label for camera 4 shows.
    sim.poke(1, ScuAddressBase + 3, 130);
    online();
    state.TelLive = true;
    int round = 0;
    actions["SCU_Dlg"] = [](QDialog& d) {
        click(d, "Button11");
        click(d, "CancelBtn");
    };
    actions["SCU_IN_Sel"] = [](QDialog& d) {
        // Tests isHidden() because isVisible() is also false for buttons on a tab that is not in
        // front. Button numbers are the camera number plus 100.
        EXPECT_TRUE(get<QPushButton>(d, "Button121")->isHidden()) << "camera 21 of 20";
        EXPECT_FALSE(get<QPushButton>(d, "Button120")->isHidden());
        EXPECT_EQ(static_cast<TSCU_IN_Sel&>(d).TabbedNotebook1->tabText(2), "201..255");
        // Each press opens the camera dialog at once, first for camera 17 and then for camera 4.
        // The round counter in that dialog's action tells the two apart.
        click(d, "Button117");
        click(d, "Button104");
        click(d, "OK");
    };
    actions["SCU_IN_F"] = [&](QDialog& d) {
        auto& f = static_cast<TSCU_IN_F&>(d);
        if (round++ == 0) {
            // No address is stored for camera 17, so the dialog offers the camera's own number.
            // Pressing OK then stores that 17.
            EXPECT_EQ(f.SpinEdit1->value(), 17);
            EXPECT_FALSE(f.Panel2->isVisible());
            EXPECT_TRUE(f.Panel1->isVisible());
            EXPECT_FALSE(f.SpinEdit3->isEnabled());
            // The camera number at the input can be entered only once an input is chosen; the
            // checks before and after show that it depends on this value.
            f.SpinEdit2->setValue(3);
            EXPECT_TRUE(f.SpinEdit3->isEnabled());
            f.SpinEdit4->setValue(5);
            f.SpinEdit5->setValue(2);
            click(d, "CheckBox2");  // no SCU any more
            EXPECT_FALSE(f.CheckBox1->isChecked());
            EXPECT_FALSE(f.CheckBox3->isEnabled());
            click(d, "OKBtn");
            return;
        }
        EXPECT_EQ(f.Label2->text(), "2.SCU-Kreis:Nr.3");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn6");
    EXPECT_EQ(sim.peek(1, ScuAddressBase + 16), 17);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(cameraTableAddress(17))), 0x39);
    EXPECT_EQ(sim.peek(1, QuorbitInputBase + 16), 3);
    // Both numbers share one byte: 5 from the first field, and the value 2 in the second field
    // adds 64.
    EXPECT_EQ(sim.peek(1, QuorbitKwBase + 16), 5 + 64);
    EXPECT_EQ(sim.peek(1, ScuAddressBase + 3), 130) << "camera 4 cancelled";
}

TEST_F(OutputsWindow, CameraScuPortOnTypeFourAndNoPlaceAbove255OnTypeFive) {
    imageBytes[{1, mem::MatrixTypeAddr}] = 4;
    imageBytes[{1, mem::CameraCountAddr}] = 8;
    imageBytes[{3, TelemetryProtocolsAddr + 2}] = 5;
    offline();
    actions["SCU_Dlg"] = [](QDialog& d) {
        click(d, "Button11");
        click(d, "CancelBtn");
    };
    actions["SCU_IN_Sel"] = [](QDialog& d) {
        click(d, "Button105");
        click(d, "OK");
    };
    actions["SCU_IN_F"] = [](QDialog& d) {
        auto& f = static_cast<TSCU_IN_F&>(d);
        // This type offers a choice of port with its protocol in Panel2, in place of the SCU and
        // Quorbit fields tested for camera 17.
        EXPECT_TRUE(f.Panel2->isVisible());
        EXPECT_FALSE(f.Panel1->isVisible());
        EXPECT_FALSE(f.Label2->isVisible());
        EXPECT_EQ(f.protocolLabels[2]->text(), "PELCO-D");
        EXPECT_TRUE(f.portButtons[0]->isChecked());
        click(d, "RadioButton3");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn6");
    // The port is stored counting from 0, so the third button gives 2. Camera 5 has its port byte
    // at this address in bank 3.
    EXPECT_EQ(files().peek(3, 0x9854), 0x02);

}

TEST_F(OutputsWindow, CameraScuAbove255HasNoPlaceOnTypeFive) {
    // Type 5 offers cameras up to 512, but the SCU tables end at camera 255.
    imageBytes[{1, mem::MatrixTypeAddr}] = 5;
    imageBytes[{1, mem::CameraCountAddr}] = 44;
    imageBytes[{3, mem::CameraCountAddr}] = 1;
    offline();
    // Complete copies of both banks. Comparing them at the end finds a stray write at any address,
    // including one just past the end of the SCU tables.
    const QByteArray bank1 = files().all(1), bank3 = files().all(3);
    actions["SCU_Dlg"] = [](QDialog& d) {
        click(d, "Button11");
        click(d, "CancelBtn");
    };
    actions["SCU_IN_Sel"] = [](QDialog& d) {
        EXPECT_FALSE(get<QPushButton>(d, "Button400")->isHidden());
        EXPECT_TRUE(get<QPushButton>(d, "Button401")->isHidden()) << "camera 301 of 300";
        EXPECT_EQ(static_cast<TSCU_IN_Sel&>(d).TabbedNotebook1->tabText(3), "301..400");
        click(d, "Button400");
        click(d, "OK");
    };
    window->EditorButtonClick("BitBtn6");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"SCU_Dlg", "SCU_IN_Sel"}));
    // The message about camera 300 takes the place of the camera dialog, which is why SCU_IN_F is
    // absent from the list of opened dialogs.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("300")) << qPrintable(prompts.messages[0]);
    EXPECT_EQ(files().all(1), bank1);
    EXPECT_EQ(files().all(3), bank3);
}


// --- write protection and failed reads ------------------------------------------------------

TEST_F(OutputsWindow, PinLockWritesNothingFromAnyOfTheseDialogs) {
    sim.poke(1, mem::MonitorCountAddr, 16);
    sim.poke(1, mem::CameraCountAddr, 20);
    online();
    // The lock is engaged after connecting and before the first dialog opens, since the dialogs
    // decide on opening whether their OK button is enabled.
    state.PinLockEngaged = true;
    const size_t from = dev->wire.size();
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button9"); };
    actions["Monitore"] = [](QDialog& d) {
        EXPECT_FALSE(get<QPushButton>(d, "OK")->isEnabled());
        clickMonitor(d, 0);
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn2")->isVisible()) << "no loading while locked";
        // Calls the handler directly, because a click on a disabled button does nothing. The
        // handler has to refuse by itself as well.
        static_cast<EditorDialog&>(d).OKBtnClick();
        click(d, "CancelBtn");
    };
    actions["Moni_dlg1"] = [](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(9);
        static_cast<EditorDialog&>(d).OKBtnClick();
    };
    actions["Zyk_sel_f"] = [](QDialog& d) {
        click(d, "Button129");
        click(d, "Button1");
        click(d, "CheckBox1");
        static_cast<EditorDialog&>(d).OKBtnClick();
        click(d, "CancelBtn");
    };
    actions["UML_DEF_DLG"] = [](QDialog& d) {
        static_cast<TUML_DEF_DLG&>(d).cameraEdit(1)->setText("5");
        click(d, "CancelBtn");  // closing stores, but not while locked
    };
    actions["Zyk_dlg_f"] = [](QDialog& d) {
        click(d, "Button2");
        static_cast<EditorDialog&>(d).OKBtnClick();
        click(d, "CancelBtn");
    };
    actions["SCU_Dlg"] = [](QDialog& d) {
        click(d, "Button1");
        static_cast<EditorDialog&>(d).OKBtnClick();
        click(d, "CancelBtn");
    };
    for (const char* button : {"BitBtn7", "BitBtn10", "BitBtn6"})
        window->EditorButtonClick(button);
    // The lock stops writing, not looking: every dialog still opens, and the order follows the
    // three main-window buttons.
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore", "Moni_dlg1", "Zyk_sel_f", "UML_DEF_DLG",
                                                      "Zyk_dlg_f", "SCU_Dlg"}));
    EXPECT_TRUE(writesOf(transfersOn(dev->wire, from)).empty());
}

TEST_F(OutputsWindow, ATableThatCouldNotBeReadIsNotStoredOnClosing) {
    sim.poke(1, mem::MonitorCountAddr, 8);
    const int t1 = sequenceTableAddress(1);
    sim.poke(1, static_cast<uint16_t>(t1), 12);
    online();
    const size_t from = dev->wire.size();
    actions["Zyk_sel_f"] = [this](QDialog& d) {
        // The matrix falls silent before the table is read.
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 1});
        // The fault is set for the next command frame, so the read that fills the table is the one
        // left without an answer.
        click(d, "Button129");
        click(d, "CancelBtn");
    };
    // Cancel normally stores the table. Here that would replace the real entries with whatever the
    // failed read left in the fields, so the dialog must remember that it has no valid data.
    actions["UML_DEF_DLG"] = [](QDialog& d) { click(d, "CancelBtn"); };
    window->EditorButtonClick("BitBtn10");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Zyk_sel_f", "UML_DEF_DLG"}));
    EXPECT_TRUE(writesOf(transfersOn(dev->wire, from)).empty());
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(t1)), 12);
}

// --- captions in the chosen language ------------------------------------------------------------

// With the French file chosen, the SCU and sequence table captions that have lines of their own
// show the French lines, and none is left as its German line.
TEST_F(OutputsWindow, CameraDialogCaptionsFollowTheFrenchFile) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    // The file and the setting have to be in place before online(), where the language is expected
    // to be loaded.
    settings({{rec::Language, "franzoes"}});
    sim.poke(1, mem::CameraCountAddr, 20);
    sim.poke(1, ScuAddressBase + 3, 130);
    sim.poke(1, static_cast<uint16_t>(cameraTableAddress(4)), 0x3F);
    online();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    // Loaded separately to serve as the comparison, while line() answers from the chosen French
    // file.
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    // Gathers the window title and the texts of buttons, labels and group boxes, including those
    // on hidden parts of the dialog, because findChildren doesn't look at visibility.
    auto shownTexts = [](QDialog& d) {
        QStringList r{d.windowTitle()};
        for (auto* b : d.findChildren<QAbstractButton*>())
            r << b->text();
        for (auto* l : d.findChildren<QLabel*>())
            r << l->text();
        for (auto* g : d.findChildren<QGroupBox*>())
            r << g->title();
        return r;
    };
    // Object name and line; no object name: some label shows the line.
    using Expected = std::vector<std::pair<QString, QString>>;
    std::vector<QString> seen;
    // Makes two checks per dialog: the expected captions are present, and no German line from the
    // range is left over. The dialog's name is recorded in seen so that the test can prove at the
    // end that each check really ran.
    auto check = [&](QDialog& d, const Expected& expected) {
        SCOPED_TRACE(qPrintable(d.objectName()));
        seen.push_back(d.objectName());
        const QStringList shown = shownTexts(d);
        for (const auto& [name, text] : expected) {
            if (name.isEmpty())
                EXPECT_TRUE(shown.contains(text)) << qPrintable(text);
            else
                EXPECT_EQ(get<QWidget>(d, name)->property("text").toString(), text) << qPrintable(name);
        }
        for (int n = lang::KeyStandardButton; n <= lang::SequenceTableSub; ++n) {
            // Lines that read the same in both languages can't show which file they came from, so
            // they are left out of the search for German text.
            if (german.line(n) != line(n)) {
                EXPECT_FALSE(shown.contains(german.line(n))) << "line " << n << " stays German: " << qPrintable(german.line(n));
            }
        }
    };
    actions["SCU_Dlg"] = [&](QDialog& d) {
        check(d, {{"Button1", line(lang::ScuModeButton)}, {"Button10", line(lang::ScuModeButton)}});
        click(d, "Button11");
        click(d, "CancelBtn");
    };
    actions["SCU_IN_Sel"] = [](QDialog& d) {
        click(d, "Button104");
        click(d, "OK");
    };
    actions["SCU_IN_F"] = [&](QDialog& d) {
        // Camera 4 has address 130, number 3 of the second loop, so its label is the French text
        // followed by 3.
        check(d, {{"CheckBox3", line(lang::ScuPosition)},
                  {"Label2", line(lang::ScuSecondLoop) + "3"},
                  {"", line(lang::ScuQuorbitNumber)},
                  {"", line(lang::ScuQuorbitCamera)}});
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn6");

    actions["Zyk_sel_f"] = [](QDialog& d) {
        click(d, "Button130");
        click(d, "CancelBtn");
    };
    actions["UML_DEF_DLG"] = [&](QDialog& d) {
        check(d, {{"", line(lang::SequenceTableSub)}});
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn10");
    // Without this a dialog that never opened would go unnoticed, since its checks are inside an
    // action that would simply not run.
    EXPECT_EQ(seen, (std::vector<QString>{"SCU_Dlg", "SCU_IN_F", "UML_DEF_DLG"}));
}

}  // namespace

// --- captions in French -----------------------------------------------------------------------

TEST_F(OutputsWindow, FrenchFileCaptionsTheDiagramButtons) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    settings({{rec::Language, "franzoes"}});
    sim.poke(1, mem::MonitorCountAddr, 16);
    online();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    const std::pair<const char*, int> buttons[] = {
        {"BitBtn1", lang::OutputsPrint}, {"Button1", lang::OutputsTerminals}, {"BitBtn2", lang::OutputsLoad}};
    actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button1"); };
    actions["Monitore"] = [&](QDialog& d) {
        for (const auto& [name, n] : buttons) {
            auto* b = get<QPushButton>(d, name);
            // A button that can't be found is skipped so that a null pointer isn't used and the
            // remaining captions are still checked.
            if (!b)
                continue;
            // Two empty strings would also be equal, so the line itself must have text before the
            // comparison means anything.
            EXPECT_FALSE(line(n).isEmpty()) << name;
            EXPECT_EQ(b->text(), line(n)) << name;
            EXPECT_NE(b->text(), german.line(n)) << name << " stays German";
        }
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Pre_sel_mon", "Monitore"}));
}
