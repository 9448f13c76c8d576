// The system dialogs opened by their main-window buttons against the simulated matrix or the
// offline images: controls changed by name, OK / Cancel pressed, bytes checked in memory.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "editors/system/basis.h"
#include "editors/system/kanal.h"
#include "editors/system/kausfall.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"
#include "editors/system/zentrale.h"
#include "tests/editors/editor_window_fixture.h"

#include <QToolButton>
#include <map>

using namespace kx;
using namespace kxtest;

namespace {

// Opens system dialogs through the main window's buttons and checks which bytes end up in the
// simulated matrix or in the offline image files. A test prepares memory with poke, goes online or
// offline, and stores a callback in actions under the dialog's object name. EditorButtonClick then
// opens the dialog, and the callback works its controls while it is open. Nested dialogs are
// served the same way by their own entries. Afterwards the test reads memory with peek, or looks
// at the traffic recorded in dev->wire since a position it noted before.
class EditorWindow : public EditorWindowFixture {
protected:
    // With the picker's entry set here, a test that clicks BitBtn7 registers only U_STATION. The
    // base SetUp has to run first, as it prepares the fixture this entry is added to.
    void SetUp() override {
        EditorWindowFixture::SetUp();
        // BitBtn7 opens the monitor group picker; its "SUB-Station" button reaches the sub-stations.
        actions["Pre_sel_mon"] = [](QDialog& d) { click(d, "Button10"); };
    }
    // from is a dev->wire.size() noted earlier. Reads are filtered out, so an empty result means
    // that no write went out even when the dialog read from the matrix.
    std::vector<Transfer> writesSince(size_t from) const { return writesOf(transfersOn(dev->wire, from)); }
};

// --- base parameters ------------------------------------------------------------------------

// The sub-dialogs edit their parent's working copy: Cancel puts it back as it was when the
// dialog showed, OK keeps the edits.
TEST(SubDialogs, CancelUndoesTheEditsOkKeepsThem) {
    ProgramState state;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The record is built anew in each pass, so what the Cancel pass leaves behind cannot
        // influence the OK pass.
        SubStationRecord r;
        r.setCount(3);
        r.setLowest(2, 9);
        r.setHighest(2, 16);
        const SubStationRecord before = r;
        TKanal_dlg k(state, r, 2);
        k.show();
        // Sub-station 2 starts with channels 9..16. A lowest channel of 20 passes the highest one,
        // so one edit changes two bytes and Cancel has two bytes to restore.
        k.SpinEdit1->setValue(20);  // the highest channel follows
        // The edit reaches r before a button is pressed. Cancel therefore has to put back a saved
        // state; merely not storing the edit would be too late.
        EXPECT_NE(r.bytes, before.bytes);
        (ok ? k.OKBtn : k.CancelBtn)->click();
        EXPECT_FALSE(k.isVisible());
        // Covers both passes in one line: the bytes equal the snapshot exactly when Cancel was
        // pressed.
        EXPECT_EQ(r.bytes == before.bytes, !ok);
        // The second dialog works on the same record. The channel edit did not touch the count, so
        // it is still 3 here in both passes.
        TZentrale_Dlg z(state, r);
        z.show();
        z.SpinEdit1->setValue(7);
        (ok ? z.OKBtn : z.CancelBtn)->click();
        EXPECT_EQ(r.count(), ok ? 7 : 3);
    }
}

TEST_F(EditorWindow, BaseParametersOkWritesTheEditedValues) {
    sim.poke(1, mem::MonitorCountAddr, 16);
    sim.poke(1, RelayModeAddr, 0x08);
    sim.poke(1, TopTerminalAddr, 0x40);  // beyond the field's range of 0..32
    online();
    actions["BASIS_DLG"] = [this](QDialog& d) {
        EXPECT_EQ(get<QLabel>(d, "Label5")->text(), line(lang::BasisRelayBreak)) << "a stored 8 is mode 12";
        // Both this field and SpinEdit3 show 32, but here 32 is the value read, so it carries no
        // mark. The mark depends on the stored value, not on the number shown.
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit1")->value(), 32);
        EXPECT_FALSE(showsClampedValue(get<QSpinBox>(d, "SpinEdit1")));
        // The stored 64 shows as 32, and the field says so.
        auto* top = get<QSpinBox>(d, "SpinEdit3");
        EXPECT_EQ(top->value(), 32);
        EXPECT_TRUE(showsClampedValue(top));
        EXPECT_TRUE(top->toolTip().contains("64")) << qPrintable(top->toolTip());
        get<QSpinBox>(d, "SpinEdit1")->setValue(40);
        // With this box ticked, OK also writes the new camera count into the record of each
        // output. The records are 16 bytes apart: output k = 0 at B003, k = 15 at B0F3.
        get<QCheckBox>(d, "CheckBox3")->setChecked(true);
        click(d, "CheckBox1");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn4");
    // Also proves that the callback ran. Had the dialog not opened, the expectations inside the
    // callback would have been skipped without a failure.
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"BASIS_DLG"});
    EXPECT_EQ(sim.peek(1, 0xB7F0), 40);
    EXPECT_EQ(sim.peek(1, 0xB7F1), 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(sim.peek(1, 0xB003 + 16 * k), 40) << k;
    // No relay control was touched. The stored 8 was taken as mode 12 when it was read, and OK
    // writes that mode back as 0x0C.
    EXPECT_EQ(sim.peek(1, 0xB889), 0x0C);
    EXPECT_EQ(sim.peek(1, 0xB893), 0x01);
    EXPECT_EQ(sim.peek(1, TopTerminalAddr), 0x40) << "a field the user left alone is written as read";
    // The count held by the link follows the write, so the program works with 40 cameras without
    // reading the base parameters again.
    EXPECT_EQ(link->CameraCount, 40);
    EXPECT_EQ(window->SecondCounter, 60);
}

TEST_F(EditorWindow, ChangingAClampedFieldWritesTheNewValueAndClearsTheMark) {
    sim.poke(1, TopTerminalAddr, 0x40);
    online();
    actions["BASIS_DLG"] = [](QDialog& d) {
        auto* top = get<QSpinBox>(d, "SpinEdit3");
        ASSERT_TRUE(showsClampedValue(top));
        // Once the user has changed the field, its own value counts and the stored 0x40 is no
        // longer written back. Compare the untouched field in the test before.
        top->setValue(5);
        // The mark and its hint go at the moment of the change, not at OK, because the shown value
        // is from then on the one to be written.
        EXPECT_FALSE(showsClampedValue(top));
        EXPECT_TRUE(top->toolTip().isEmpty());
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn4");
    EXPECT_EQ(sim.peek(1, TopTerminalAddr), 5);
}

TEST_F(EditorWindow, AFailedWriteOnOkStopsThereKeepsTheDialogOpenAndSaysWhatWasWritten) {
    sim.poke(1, mem::CameraCountAddr, 20);
    sim.poke(1, mem::MonitorCountAddr, 16);
    online();
    // Taken after online() has read the base parameters, so it is the count the program must keep
    // when the write breaks off.
    const int countBefore = link->CameraCount;
    size_t from = 0;
    bool stayedOpen = false;
    actions["BASIS_DLG"] = [&](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(40);
        get<QCheckBox>(d, "CheckBox3")->setChecked(true);  // 16 more writes that must not go out
        // The matrix falls silent at the third write (after the counts and the top terminal).
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 3});
        // Noted right before OK, so that the list of write commands below starts with the first
        // block OK sends.
        from = dev->wire.size();
        click(d, "OKBtn");
        // Recorded while the callback still has the dialog. A failed write must neither hide it
        // nor set the Accepted result.
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
    };
    window->EditorButtonClick("BitBtn4");

    EXPECT_TRUE(stayedOpen);
    // One report for the whole OK, not one for each block that stayed unwritten. The assertion
    // also guards the access to the first message.
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString m = prompts.messages[0];
    EXPECT_TRUE(m.contains("fehlgeschlagen bei Adresse B893 (1 Byte)")) << qPrintable(m);
    EXPECT_TRUE(m.contains("Vorher geschrieben: 2 Blöcke: B7F0 (2 Bytes), BC6B (1 Byte).")) << qPrintable(m);
    EXPECT_TRUE(m.contains("Nicht geschrieben: 23 Blöcke")) << qPrintable(m);
    // Nothing after the failed block went out: its retries only.
    const std::vector<int> writes = dev->commandAddresses('!', from);
    // Guards the indexing below: two blocks that got through and at least one attempt at the
    // third.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], mem::CameraCountAddr);
    EXPECT_EQ(writes[1], TopTerminalAddr);
    // The number of retries is left open; what counts is that each further write command goes to
    // the address that failed.
    for (size_t i = 2; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], IgnoreSignalTestAddr);
    EXPECT_EQ(sim.peek(1, 0xB003), 0) << "no output got the new count";
    EXPECT_EQ(link->CameraCount, countBefore) << "the program's count follows only a complete write";
    // The main window's reconnect question follows as usual.
    tick();
    EXPECT_EQ(prompts.retries.size(), 1u);
}

TEST_F(EditorWindow, HiddenVideoStandardIsStillWrittenAsLoaded) {
    sim.poke(1, VideoStandardAddr, 0x01);
    online();
    state.PalNtscOption = false;
    size_t from = dev->wire.size();
    actions["BASIS_DLG"] = [](QDialog& d) {
        // isVisibleTo asks whether the button would show if its dialog does, so the answer depends
        // on the option and not on the dialog's own state.
        EXPECT_FALSE(get<QRadioButton>(d, "RadioButton1")->isVisibleTo(&d));
        EXPECT_FALSE(get<QRadioButton>(d, "RadioButton2")->isVisibleTo(&d));
        // The hidden buttons are still loaded from the matrix. The stored 1 selects RadioButton2,
        // and OK takes the value from there.
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton2")->isChecked());
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn4");
    bool written = false;
    // Searches the recorded writes, because memory alone proves nothing here: the address held 01
    // before OK as well.
    for (const Transfer& w : writesSince(from))
        written = written || (w.address == VideoStandardAddr && w.data == bytesOf({0x01}));
    EXPECT_TRUE(written);

    state.PalNtscOption = true;
    actions["BASIS_DLG"] = [](QDialog& d) {
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton1")->isVisibleTo(&d));
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton2")->toolTip(), QStringLiteral("Nur mit spezieller Hardware !"));
        // With the option on, the user can change the standard. RadioButton1 stands for the stored
        // value 0, so the byte goes from 01 to 00.
        click(d, "RadioButton1");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn4");
    EXPECT_EQ(sim.peek(1, VideoStandardAddr), 0x00);
}

TEST_F(EditorWindow, SignalTestFromTheBaseDialogWritesOnItsOwnOk) {
    sim.poke(1, mem::CameraCountAddr, 100);
    sim.poke(1, 0x9808, 0x02);  // camera 5: camera-head bit
    online();
    const size_t from = dev->wire.size();
    // Button2 opens the signal test inside the base dialog. The base dialog is then cancelled,
    // which must not take back what the signal test wrote with its own OK.
    actions["BASIS_DLG"] = [](QDialog& d) {
        click(d, "Button2");
        click(d, "CancelBtn");
    };
    actions["Kausfall_f"] = [this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), line(lang::SignalTestTitle));
        // 100 cameras give boxes up to number 100; box 101 is the first one hidden.
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox100")->isHidden());
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox101")->isHidden());
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox5")->isChecked());
        // The box starts ticked while bit 0x10 of the camera's byte is clear. Unticking sets that
        // bit and keeps the others: 0x02 becomes 0x12.
        click(d, "CheckBox5");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn4");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"BASIS_DLG", "Kausfall_f"}));
    EXPECT_EQ(sim.peek(1, 0x9808), 0x12);
    // Looks at reads as well as writes: with 100 cameras the dialogs must not touch the range
    // 9900..99FF at all.
    for (const Transfer& t : transfersOn(dev->wire, from))
        EXPECT_FALSE(t.address >= 0x9900 && t.address < 0x9A00) << std::hex << t.address;
}

TEST_F(EditorWindow, Type5CountsOfflineAcrossBanks) {
    offline();
    files().poke(1, mem::MatrixTypeAddr, 5);
    // On this matrix type the count is split over two banks at the same address: low byte 0x2C in
    // bank 1, high byte 0x01 in bank 3, together 0x012C = 300.
    files().poke(1, mem::CameraCountAddr, 0x2C);
    files().poke(1, mem::MonitorCountAddr, 4);
    files().poke(3, mem::CameraCountAddr, 0x01);
    actions["BASIS_DLG"] = [](QDialog& d) {
        auto* cameras = get<QSpinBox>(d, "SpinEdit1");
        EXPECT_EQ(cameras->value(), 300);
        EXPECT_EQ(cameras->maximum(), 999);
        // The signal test is opened before the new count is entered, so it still works with the
        // 300 cameras that were read.
        click(d, "Button2");
        // 513 is 0x0201, so the low byte 01 goes to bank 1 and the high byte 02 to bank 3.
        // Different halves show a mix-up of the banks.
        cameras->setValue(513);
        get<QCheckBox>(d, "CheckBox3")->setChecked(true);
        click(d, "OKBtn");
    };
    actions["Kausfall_f"] = [](QDialog& d) {
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox255")->isHidden()) << "300 cameras cover every box";
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn4");
    EXPECT_EQ(files().peek(1, 0xB7F0), 0x01);
    EXPECT_EQ(files().peek(3, 0xB7F0), 0x02);
    EXPECT_EQ(files().peek(1, 0xB033), 0x01);
    EXPECT_EQ(files().peek(3, 0xB033), 0x02);
    // With 4 monitors the last output record written is at B033. B043 belongs to the fifth output
    // and must stay as it was.
    EXPECT_EQ(files().peek(1, 0xB043), 0x00);
    // Reads the counts back from the images, which checks that reading joins the two banks in the
    // same way as writing splits them.
    link->ReadBaseParameters();
    EXPECT_EQ(link->CameraCount, 513);
}

TEST_F(EditorWindow, AFailedReadOnShowWritesNothingOnOk) {
    online();
    // Silenced only after going online, so the start-up reads succeed and the dialog's own read is
    // the one that fails.
    sim.setSilent(true);
    const size_t from = dev->wire.size();
    actions["BASIS_DLG"] = [this](QDialog& d) {
        // The failed read is said at once, before anything is clicked.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("fehlgeschlagen bei Adresse"))) << qPrintable(prompts.messages[0]);
        EXPECT_TRUE(get<QPushButton>(d, "ReadAgainBtn")->isVisible());
        EXPECT_FALSE(get<QSpinBox>(d, "SpinEdit1")->isEnabled());
        EXPECT_TRUE(get<QSpinBox>(d, "SpinEdit1")->text().isEmpty()) << "no zeros shown as data";
        sim.setSilent(false);  // the matrix is back before OK
        // The matrix answers again, so a write would get through. OK has to refuse because the
        // values were never read, not because the link is down.
        click(d, "OKBtn");
        EXPECT_TRUE(d.isVisible()) << "a refused OK leaves the dialog open";
    };
    window->EditorButtonClick("BitBtn4");
    EXPECT_TRUE(writesSince(from).empty());
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].contains(QStringLiteral("Nichts geschrieben"))) << qPrintable(prompts.messages[1]);
}

// Labels that show what was read (the relay mode, the access code, the station) are empty after
// a failed read instead of telling what zeros would mean, and come back with "Neu lesen".
TEST_F(EditorWindow, AFailedReadLeavesTheValueLabelsEmptyUntilReadAgain) {
    online();
    // The stored values are all different from zero, so a label that still spoke for zeros could
    // be told from one that shows the bytes read.
    sim.poke(1, 0xB889, 0x04);  // relay mode 4
    sim.poke(1, 0xB8AD, 5);     // station 5
    sim.poke(1, 0xB8AC, 0x12);  // access code digits 1, 2
    struct Case {
        const char* button;
        const char* form;
        const char* label;
        const char* zerosText;  // what the label says for bytes 00
    };
    for (const Case& c : {Case{"BitBtn4", "BASIS_DLG", "Label5", "Kameraausfall nicht auf Sammelrelais"},
                          Case{"BitBtn18", "Schnitt_Dlg", "Label24", "Anlage arbeitet als Zentrale (Stationsnummer 0)"},
                          Case{"BitBtn15", "Reset_Dlg", "Label9",
                               "Kein Zugangscode für scharf- / unscharfschalten der Alarmmelder"}}) {
        SCOPED_TRACE(c.form);
        sim.setSilent(true);
        bool seen = false;
        actions[c.form] = [&](QDialog& d) {
            seen = true;
            auto* label = get<QLabel>(d, c.label);
            EXPECT_TRUE(label->text().isEmpty()) << qPrintable(label->text());
            sim.setSilent(false);
            // Set by hand together with ending the silence, so that ReadAgainBtn starts with a
            // link that counts as up.
            link->LinkOk = true;
            click(d, "ReadAgainBtn");
            EXPECT_FALSE(label->text().isEmpty());
            EXPECT_NE(label->text(), QString::fromUtf8(c.zerosText));
            click(d, "CancelBtn");
        };
        window->EditorButtonClick(c.button);
        EXPECT_TRUE(seen);
        // Repeated outside the callback: if a dialog did not open, the next case would otherwise
        // start with a silent matrix.
        sim.setSilent(false);
        link->LinkOk = true;
    }
}

// --- every dialog: PIN lock and Cancel ------------------------------------------------------

struct EditorCase {
    // button is the name passed to EditorButtonClick. form is the object name the dialog reports,
    // used as the key in actions and compared with prompts.dialogs.
    const char* button;
    const char* form;
    std::function<void(QDialog&)> change;  // changes something the dialog would write
};

// An entry added here is run through both tests below, the one for Cancel and the one for the PIN
// lock. Its change must alter something OK would write, or those tests prove nothing for it.
std::vector<EditorCase> editorCases() {
    return {
        {"BitBtn4", "BASIS_DLG",
         [](QDialog& d) {
             d.findChild<QSpinBox*>("SpinEdit1")->setValue(77);
             d.findChild<QSpinBox*>("SpinEdit2")->setValue(3);
             d.findChild<QPushButton*>("Button1")->click();
         }},
        {"BitBtn7", "U_STATION",
         [](QDialog& d) { static_cast<TU_STATION&>(d).record().setCount(9); }},
        {"BitBtn11", "Uhr_Dlg",
         [](QDialog& d) {
             d.findChild<SpinButton*>("SpinButton1")->upButton()->click();
             d.findChild<QCheckBox*>("CheckBox3")->click();
         }},
    };
}

TEST_F(EditorWindow, CancelWritesNothing) {
    online();
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.button);
        const size_t from = dev->wire.size();
        actions[c.form] = [&c](QDialog& d) {
            c.change(d);
            click(d, "CancelBtn");
        };
        window->EditorButtonClick(c.button);
        // Only the last dialog is compared, because BitBtn7 opens the monitor group picker before
        // the sub-station dialog.
        EXPECT_EQ(prompts.dialogs.back(), QString::fromLatin1(c.form));
        EXPECT_TRUE(writesSince(from).empty());
    }
    // The base dialog's case entered 77 and 3. Neither may reach the link's counts after Cancel.
    EXPECT_EQ(link->CameraCount, 32) << "a cancelled base dialog leaves the counts as read";
    EXPECT_EQ(link->MonitorCount, 8);
}

TEST_F(EditorWindow, PinLockDisablesOkAndWritesNothing) {
    online();
    state.PinLockEngaged = true;
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.button);
        const size_t from = dev->wire.size();
        actions[c.form] = [&c](QDialog& d) {
            auto& editor = static_cast<EditorDialog&>(d);
            EXPECT_FALSE(editor.OKBtn->isEnabled());
            c.change(d);
            // Calls the handler directly, since click() on a disabled button does nothing. This
            // shows that the handler itself respects the lock.
            editor.OKBtnClick();
            // Other dialogs have a Button2 with another task, such as the signal test in the base
            // dialog, so the object name is checked too.
            if (auto* stop = d.findChild<QPushButton*>("Button2"); stop && d.objectName() == "Uhr_Dlg") {
                EXPECT_FALSE(stop->isEnabled());
                EXPECT_FALSE(d.findChild<QPushButton*>("Button1")->isEnabled());
                static_cast<TUhr_Dlg&>(d).Button2Click();
            }
            click(d, "CancelBtn");
        };
        window->EditorButtonClick(c.button);
        EXPECT_TRUE(writesSince(from).empty());
    }
}

// --- sub-stations ---------------------------------------------------------------------------

TEST_F(EditorWindow, SubStationsEditTheirCopyAndWriteOnOk) {
    // The record starts with the number of sub-stations, followed by a lowest and a highest
    // channel for each one. Here the number is 0 and the first pair is 1 and 8.
    sim.poke(1, SubStationAddr, 0);
    sim.poke(1, SubStationAddr + 1, 1);
    sim.poke(1, SubStationAddr + 2, 8);
    online();
    // The window keeps one sub-station dialog for its lifetime. The callback checks that the
    // button shows this object and not a new one.
    TU_STATION* lasting = window->findChild<TU_STATION*>();
    ASSERT_NE(lasting, nullptr);
    actions["U_STATION"] = [&](QDialog& d) {
        EXPECT_EQ(&d, lasting);
        EXPECT_EQ(d.windowTitle(), line(lang::SubStationTitle));
        EXPECT_EQ(get<QLabel>(d, "Label0")->text(), line(lang::SubStationPrefix) + " 1...8");
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn1")->isEnabled()) << "SUB-1 with 0 sub-matrices";
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn3")->isEnabled());
        // BitBtn2 opens the dialog for the number of sub-stations, so SUB-2 sits on BitBtn3 and
        // SUB-26 on BitBtn27.
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn27")->isEnabled());
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn2")->isEnabled());
        click(d, "BitBtn2");
        // Entering 2 in the nested dialog enables SUB-2 at once, before anything is written, while
        // SUB-3 on BitBtn4 stays locked.
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn3")->isEnabled());
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn4")->isEnabled());
        click(d, "BitBtn3");
        EXPECT_EQ(get<QLabel>(d, "Label1")->text(), line(lang::SubStationPrefix) + " 255...0");
        click(d, "OKBtn");
    };
    actions["Zentrale_Dlg"] = [](QDialog& d) {
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit1")->maximum(), 26);
        get<QSpinBox>(d, "SpinEdit1")->setValue(2);
        click(d, "OKBtn");
    };
    actions["Kanal_dlg"] = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Sub-Videomatrix: 2"));
        auto* low = get<QSpinBox>(d, "SpinEdit1");
        auto* high = get<QSpinBox>(d, "SpinEdit2");
        low->setValue(10);
        EXPECT_EQ(high->value(), 11) << "the highest channel follows a higher lowest one";
        high->setValue(5);
        EXPECT_EQ(low->value(), 4) << "the lowest channel follows a lower highest one";
        low->setValue(255);
        EXPECT_EQ(high->value(), 0) << "255 + 1 modulo 256";
        click(d, "OKBtn");
    };
    const size_t from = dev->wire.size();
    window->EditorButtonClick("BitBtn7");
    const auto writes = writesSince(from);
    // The nested dialogs were confirmed with OK but only changed the copy. One write goes out, on
    // the OK of the outer dialog.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, 0xB91B);
    // One byte for the number and two for each of the 26 possible sub-stations: 1 + 2 * 26 = 53.
    // Unused entries are written along.
    EXPECT_EQ(writes[0].data.size(), 53u);
    EXPECT_EQ(sim.peek(1, 0xB91B), 2);
    EXPECT_EQ(sim.peek(1, 0xB91C), 1);
    EXPECT_EQ(sim.peek(1, 0xB91D), 8);
    EXPECT_EQ(sim.peek(1, 0xB91E), 255);
    EXPECT_EQ(sim.peek(1, 0xB91F), 0);

    // The dialog lives on; each opening reloads the record from the matrix.
    sim.poke(1, SubStationAddr, 3);
    actions["U_STATION"] = [](QDialog& d) {
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn4")->isEnabled());
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn5")->isEnabled());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn7");
}

// --- system clock ---------------------------------------------------------------------------

TEST_F(EditorWindow, ClockDialogFollowsTheStatusTimerTakesThePcTimeAndWrites) {
    sim.poke(1, mem::Clock, 0x00);
    online();
    size_t from = 0;
    actions["Uhr_Dlg"] = [&](QDialog& d) {
        auto& dlg = static_cast<TUhr_Dlg&>(d);
        EXPECT_TRUE(state.ClockDialogOpen);
        QLabel* timeLine = get<QLabel>(d, "Label8");
        // A status tick about every second, as the timer runs.
        auto second = [this] {
            clock.advance(1000);
            tick();
        };
        // The first tick shows the time the matrix reports; the next one adds a second without
        // asking it again.
        second();
        EXPECT_EQ(timeLine->text(), line(lang::ClockWeekday0) + ", 05.01 2025    14:03:10");
        second();
        EXPECT_EQ(timeLine->text(), line(lang::ClockWeekday0) + ", 05.01 2025    14:03:11") << "counted on locally";
        EXPECT_TRUE(window->UHRZEIT->text().endsWith("14:03:11"));
        // Two minutes pass on the matrix. The dialog shows them only when it next reads the clock,
        // so the loop ticks until 14:05 appears and gives up after 60 ticks.
        clock.advance(120000);
        for (int i = 0; i < 60 && !timeLine->text().contains("14:05"); ++i)
            tick();
        EXPECT_TRUE(timeLine->text().contains("14:05:")) << qPrintable(timeLine->text());

        // A fixed PC time makes the bytes written below predictable.
        dlg.pcClock = [] { return QDateTime(QDate(2025, 3, 1), QTime(8, 30, 0)); };  // a Saturday
        from = dev->wire.size();
        click(d, "Button1");
        const auto w = writesSince(from);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0].address, 0xB89A);
        EXPECT_EQ(w[1].address, 0xFFF8);
        // After the leading 0x80 follow second, minute, hour, weekday, day, month and year, two
        // decimal digits to a byte: 08:30:00, weekday 6, 01.03.25. Weekdays count from Sunday = 0.
        EXPECT_EQ(w[1].data, bytesOf({0x80, 0x00, 0x30, 0x08, 0x06, 0x01, 0x03, 0x25}));
        // The time may be written only three seconds or more after the first command. The
        // simulated clock makes this measurable without waiting.
        EXPECT_GE(w[1].atMs - w[0].atMs, 3000);
        tick();
        EXPECT_EQ(timeLine->text(), line(lang::ClockWeekday0 + 6) + ", 01.03 2025    08:30:00");

        spin(d, "SpinButton1", true, 2);
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().contains(" 11 ")) << "2 steps of 5.4";
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().endsWith(line(lang::ClockCorrectionPositive)));
        // More clicks than there are monitors, so the value runs into its limit of 8. The H offset
        // below stops at 16 in the same way.
        spin(d, "SpinButton4", true, 20);  // output of clock 1
        EXPECT_EQ(get<QLabel>(d, "Label7")->text(), "8") << "not above the monitor count";
        spin(d, "SpinButton2", true, 20);  // H offset of clock 1
        EXPECT_EQ(get<QLabel>(d, "Label5")->text(), "16");
        spin(d, "SpinButton24", true, 3);  // V offset of clock 8
        EXPECT_EQ(get<QLabel>(d, "Label38")->text(), "3");
        click(d, "CheckBox1");
        click(d, "RadioButton2");
        // Moved forward so that the two writes of Button1 are not counted among those of OK.
        from = dev->wire.size();
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn11");
    EXPECT_EQ(addressesOf(transfersOn(dev->wire, from), 'W'), (std::vector<int>{0xB85E, 0xFFF3, 0xFFF8, 0xB89B}));
    EXPECT_EQ(sim.peek(1, 0xB85E), 1);
    EXPECT_EQ(sim.peek(1, 0xB85F), 16);
    EXPECT_EQ(sim.peek(1, 0xB861), 8);
    // Each clock has four bytes from B85E on: the switch, H offset, V offset and output. For clock
    // 8 the V offset is at B85E + 28 + 2 = B87C.
    EXPECT_EQ(sim.peek(1, 0xB85E + 4 * 7 + 2), 3);
    EXPECT_EQ(sim.peek(1, 0xFFF3), 1);
    // The correction is stored twice. Here bit 0x20 marks plus, so two steps up give 0x22; B89B
    // and B89C hold the amount 2 and the sign 1 separately.
    EXPECT_EQ(sim.peek(1, 0xFFF8), 0x22);
    EXPECT_EQ(sim.peek(1, 0xB89B), 0x02);
    EXPECT_EQ(sim.peek(1, 0xB89C), 0x01);
    EXPECT_FALSE(state.ClockDialogOpen);
    // The status tick hands the clock line to this sink while the dialog is open. It must be empty
    // afterwards, so that later ticks do not reach for a closed dialog.
    EXPECT_FALSE(window->clockLineSink);
}

TEST_F(EditorWindow, ClockOfflineShowsThePcTimeAndWritesTheImages) {
    offline();
    // 0x20 is the plus sign and 5 the number of steps; at 5.4 to a step the label shows 27.
    files().poke(1, mem::Clock, 0x25);
    files().poke(1, ClockCommandAddr, 0x08);
    actions["Uhr_Dlg"] = [this](QDialog& d) {
        auto& dlg = static_cast<TUhr_Dlg&>(d);
        EXPECT_FALSE(get<QPushButton>(d, "Button1")->isEnabled());
        EXPECT_FALSE(get<QLabel>(d, "Label10")->isEnabled());
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().contains(" 27 ")) << "0x25 is +5, shown as 27";
        dlg.pcClock = [] { return QDateTime(QDate(2025, 1, 5), QTime(14, 3, 9)); };
        tick();
        EXPECT_EQ(get<QLabel>(d, "Label8")->text(), line(lang::ClockOfflinePrefix) + " 05.01.2025    14:03:09");
        click(d, "Button2");
        EXPECT_EQ(files().peek(1, ClockCommandAddr), 0x00) << "Stop writes at once";
        // 40 steps down from +5 would give -35, but the range ends at -31. 31 * 5.4 is 167.4,
        // shown as 167, and the stored byte is 0x1F without the plus bit.
        spin(d, "SpinButton1", false, 40);
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().contains(" 167 "));
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().endsWith(line(lang::ClockCorrectionNegative)));
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn11");
    EXPECT_EQ(files().peek(1, 0xFFF8), 0x1F);
    EXPECT_EQ(files().peek(1, 0xB89B), 0x1F);
    EXPECT_EQ(files().peek(1, 0xB89C), 0x00);
}

}  // namespace
