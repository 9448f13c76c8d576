// Terminal selection and terminal display settings: their byte logic, the dialogs against the
// simulated matrix and the offline images, opened directly and through the main window, and the
// key and keyboard pictures they show.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "common/language_text.h"
#include "editors/terminals/display.h"
#include "editors/terminals/kx_t_sel.h"
#include "tests/editors/editor_window_fixture.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <map>
#include <set>

using namespace kx;
using namespace kxtest;

namespace {

// The pictures an installation carries for the terminal dialogs, with their sizes.
struct PictureSize {
    const char* file;
    int width;
    int height;
};
// Used twice: the fixture copies these files for the dialogs, and the picture test checks each
// against its size.
const PictureSize kPictures[] = {
    {"0.bmp", 30, 26},      {"10.bmp", 30, 26},     {"11.bmp", 30, 26},   {"12.bmp", 30, 26},
    {"13.bmp", 30, 26},     {"14.bmp", 30, 26},     {"15.bmp", 30, 26},   {"16.bmp", 30, 26},
    {"17.bmp", 30, 26},     {"18.bmp", 30, 26},     {"19.bmp", 30, 26},   {"20.bmp", 30, 26},
    {"21.bmp", 30, 26},     {"kxt32_kl.bmp", 64, 28}, {"brq_smini.bmp", 64, 28},
    {"kxt40.bmp", 560, 250}, {"brq48.bmp", 560, 250}, {"term0.bmp", 300, 130},
};

// Base of the dialog tests. A test pokes bytes into the simulated matrix or the offline images,
// registers under the dialog's name in actions what the user does, opens the dialog, and then
// compares the bytes and the recorded transfers.
class TerminalFixture : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        for (const PictureSize& p : kPictures)
            QFile::copy(QStringLiteral(KX_DATA_DIR "/") + p.file, root + p.file);
    }
    // The transfers recorded from wire position from onwards. Tests take dev->wire.size() just
    // before the step they watch, which keeps the traffic of going online out of the result.
    std::vector<Transfer> since(size_t from) const { return transfersOn(dev->wire, from); }


    // The selection opened directly, with recorders for the key and macro dialogs.
    void runSelection(const std::function<void(TTerm_sel&)>& action) {
        // The recorder stores state.SelectedTerminal as it stands at the moment of the call, so
        // the tests also prove that the selection sets the terminal before it asks for the key
        // dialog.
        TTerm_sel dlg(
            state, *link, prompts, [this](KeyDialogKind k, QWidget*) { opened.emplace_back(state.SelectedTerminal, k); },
            [this](QWidget*) { ++macroOpenings; }, window.get());
        // The action refers to the local dlg and to the caller's action, so it is valid just while
        // runDialog below is running; the next runSelection replaces it.
        actions["Term_sel"] = [&](QDialog&) { action(dlg); };
        prompts.runDialog(dlg);
    }

    // Terminal and kind of each requested key dialog, in the order of the requests. It grows over
    // several runSelection calls in one test unless the test clears it.
    std::vector<std::pair<int, KeyDialogKind>> opened;
    int macroOpenings = 0;
};

// --- terminal selection: byte logic -----------------------------------------------------------

TEST(TerminalSelectionBytes, PortBytesNameOnlyTerminalsOneToThirteen) {
    // A port byte names a terminal when bit 7 is set and the rest is 1 to 13: 0x8D is 0x80 + 13
    // and gives 13, 0x8E would be 14 and gives 0, and 0x01 lacks bit 7 and gives 0.
    const std::pair<uint8_t, int> cases[] = {{0x00, 0}, {0x01, 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1},
                                             {0x87, 7}, {0x8D, 13}, {0x8E, 0}, {0x8F, 0}, {0xFF, 0}};
    for (const auto& [byte, terminal] : cases)
        EXPECT_EQ(portTerminal(byte), terminal) << int(byte);
}

// Flags are indexed by terminal and bytes from zero, so flags[t] decides bit 7 of byte t - 1. A
// set flag turns 0x05 into 0x85, a clear one 0xFF into 0x7F; the lower seven bits pass through
// unchanged.
TEST(TerminalSelectionBytes, ModelBitsChangeBitSevenOnly) {
    BrqFlags flags{};
    flags[1] = true;   // 0x05 -> 0x85
    flags[2] = true;   // 0x8F stays
    flags[13] = true;  // 0x7F -> 0xFF
    // The block read is longer than the 13 model bytes, so the result has to be cut to
    // ModelTerminals bytes before it can be written back.
    QByteArray current(TerminalModelReadBytes, '\0');
    current[0] = char(0x05);
    current[1] = char(0x8F);
    current[2] = char(0xFF);  // flag clear -> 0x7F
    current[3] = char(0x80);  // flag clear -> 0x00
    current[12] = char(0x7F);
    current[13] = char(0x55);  // beyond the 13 model bytes: not part of the result
    const QByteArray r = applyModelBits(current, flags);
    ASSERT_EQ(r.size(), ModelTerminals);
    const std::vector<uint8_t> expected = {0x85, 0x8F, 0x7F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.end()), expected);
}

// Terminals 1 to 13 follow their model flag, whatever the unlock says. Terminal 0 has its own
// dialog unless the unlock is set, and terminals from 14 on have no model flag and get Termshow.
TEST(TerminalSelectionBytes, KeyDialogRouting) {
    BrqFlags brq{};
    brq[1] = brq[11] = brq[13] = true;
    struct Case {
        int terminal;
        bool unlock;
        KeyDialogKind kind;
    };
    const Case cases[] = {
        {0, false, KeyDialogKind::Term0},    {0, true, KeyDialogKind::Termshow},
        {1, false, KeyDialogKind::Brq48},    {1, true, KeyDialogKind::Brq48},
        {2, false, KeyDialogKind::Termshow}, {11, false, KeyDialogKind::Brq48},
        {12, false, KeyDialogKind::Termshow}, {13, false, KeyDialogKind::Brq48},
        {14, false, KeyDialogKind::Termshow}, {19, true, KeyDialogKind::Termshow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyDialogFor(c.terminal, c.unlock, brq), c.kind) << c.terminal << " unlock " << c.unlock;
}

// --- terminal selection: the dialog -----------------------------------------------------------

using TerminalSelectionDialog = TerminalFixture;

// The byte at TerminalModelAddr + n belongs to terminal n + 1; bit 7 is the model and the low bits
// are the priority, so 0x0F at offset 4 must leave the box of terminal 5 unchecked.
TEST_F(TerminalSelectionDialog, ShowingSetsModelsAndPortMarksAndOpensNothing) {
    sim.poke(1, TerminalModelAddr + 2, 0x83);   // terminal 3: BRQ, priority 3
    sim.poke(1, TerminalModelAddr + 10, 0x80);  // terminal 11: BRQ
    sim.poke(1, TerminalModelAddr + 4, 0x0F);   // terminal 5: KXT, priority 15
    // COM2 and COM4 name terminal 3; COM3 a value beyond 13.
    sim.poke(1, PortTerminalAddr, 0x83);
    // 0x8E stands for 14, outside 1 to 13, so no button may carry COM3.
    sim.poke(1, PortTerminalAddr + 1, 0x8E);
    sim.poke(1, PortTerminalAddr + 2, 0x83);
    online();
    // Set beforehand so that the check below proves that showing the dialog clears it.
    state.BrqModelChanged = true;
    runSelection([this](TTerm_sel& d) {
        EXPECT_EQ(d.windowTitle(), line(lang::TermSelTitle));
        for (int t = 1; t <= 13; ++t)
            EXPECT_EQ(d.modelBox(t)->isChecked(), t == 3 || t == 11) << t;
        EXPECT_TRUE(state.BrqModelFlags[3]);
        EXPECT_TRUE(state.BrqModelFlags[11]);
        EXPECT_FALSE(state.BrqModelFlags[5]);
        EXPECT_FALSE(state.BrqModelChanged);
        // Two ports name terminal 3, and their marks are appended in port order.
        EXPECT_EQ(d.terminalButton(3)->text(), QStringLiteral("3 = COM2 = COM4"));
        // A terminal that a port names can't have its model changed here.
        EXPECT_FALSE(d.modelBox(3)->isEnabled());
        for (int t = 0; t <= 13; ++t) {
            if (t != 3)
                EXPECT_EQ(d.terminalButton(t)->text(), QString::number(t)) << t;
        }
        for (int t = 1; t <= 13; ++t) {
            if (t != 3)
                EXPECT_TRUE(d.modelBox(t)->isEnabled()) << t;
        }
        EXPECT_FALSE(d.terminalButton(3)->icon().isNull());
        EXPECT_TRUE(d.terminalButton(14)->isHidden());
        EXPECT_TRUE(d.Button2->isHidden()) << "no macros on type 0";
        EXPECT_FALSE(d.terminalButton(0)->isEnabled());
        d.BitBtn11->click();
    });
    // A toggled model box opens a key dialog, so checking the boxes from the bytes just read must
    // not count as a toggle.
    EXPECT_TRUE(opened.empty());
    // gtest evaluates the streamed text only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(prompts.messages.empty()) << qPrintable(prompts.messages.front());
}

TEST_F(TerminalSelectionDialog, TypeFourReadsNoPortBytesAndShowsMacros) {
    sim.poke(1, mem::MatrixTypeAddr, 4);
    // On a type that reads the port bytes, 0x82 would mark button 2 with COM2 and disable its box;
    // on type 4 neither may happen.
    sim.poke(1, PortTerminalAddr, 0x82);
    online();
    const size_t from = dev->wire.size();
    runSelection([this](TTerm_sel& d) {
        EXPECT_EQ(d.terminalButton(2)->text(), QStringLiteral("2"));
        EXPECT_TRUE(d.modelBox(2)->isEnabled());
        ASSERT_FALSE(d.Button2->isHidden());
        d.Button2->click();
        d.BitBtn11->click();
    });
    EXPECT_EQ(macroOpenings, 1);
    for (int a : addressesOf(since(from), 'R'))
        EXPECT_NE(a, PortTerminalAddr);
}

// Closing must combine the flags of the dialog with the bytes the matrix holds at that moment, not
// with those read on show. Terminal 1 keeps the new 0x87, terminal 2 gets its new 0x05 plus bit 7,
// hence 0x85, and terminal 7 stays at 0x0A.
TEST_F(TerminalSelectionDialog, CloseKeepsTheMatrixBitsOfTheMomentAndWritesBitSeven) {
    sim.poke(1, TerminalModelAddr, 0x81);       // terminal 1: BRQ, priority 1
    sim.poke(1, TerminalModelAddr + 1, 0x02);   // terminal 2: KXT, priority 2
    sim.poke(1, TerminalModelAddr + 13, 0x44);  // a byte behind the 13 model bytes
    online();
    const size_t from = dev->wire.size();
    runSelection([this](TTerm_sel& d) {
        // Another editor changes the priorities while the selection is open.
        sim.poke(1, TerminalModelAddr, 0x87);
        sim.poke(1, TerminalModelAddr + 1, 0x05);
        sim.poke(1, TerminalModelAddr + 6, 0x0A);
        d.modelBox(2)->click();  // terminal 2 becomes BRQ
        d.BitBtn11->click();
    });
    EXPECT_EQ(sim.peek(1, TerminalModelAddr), 0x87);
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 1), 0x85);
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 6), 0x0A);
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 13), 0x44);
    const std::vector<Transfer> writes = writesOf(since(from));
    // One write covers the 13 model bytes together; the byte behind them keeps its 0x44.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].address, TerminalModelAddr);
    EXPECT_EQ(writes[0].data.size(), 13u);
}

TEST_F(TerminalSelectionDialog, CloseWithoutChangeStillWritesButNotUnderThePinLock) {
    sim.poke(1, TerminalModelAddr + 4, 0x83);
    online();
    size_t from = dev->wire.size();
    // reject() stands for leaving without the button and must take the same writing path as
    // BitBtn11.
    runSelection([](TTerm_sel& d) { d.reject(); });  // the window's close box
    EXPECT_EQ(addressesOf(since(from), 'W'), std::vector<int>{TerminalModelAddr});
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 4), 0x83);

    state.PinLockEngaged = true;
    from = dev->wire.size();
    runSelection([this](TTerm_sel& d) {
        EXPECT_TRUE(d.BitBtn11->isEnabled()) << "the dialog can be left under the PIN lock";
        // Terminal 5 is BRQ in the matrix, so a close that wrote this click would clear bit 7 and
        // leave 0x03 instead of 0x83.
        d.modelBox(5)->click();
        d.BitBtn11->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(addressesOf(since(from), 'W').empty());
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 4), 0x83);
}

// Each click opens the key dialog for the model just chosen, so a double toggle asks for Brq48 and
// then Termshow.
TEST_F(TerminalSelectionDialog, TogglingAModelOpensThatTerminalsDialogForTheNewModel) {
    online();
    for (int t : {1, 7, 11, 13}) {
        // The list is shared by the rounds of the loop; without clearing it the second terminal
        // would see the requests of the first.
        opened.clear();
        state.SelectedMacro = 5;
        runSelection([t](TTerm_sel& d) {
            d.modelBox(t)->click();  // to BRQ
            d.modelBox(t)->click();  // back to KXT
            d.BitBtn11->click();
        });
        const std::vector<std::pair<int, KeyDialogKind>> expected = {{t, KeyDialogKind::Brq48},
                                                                     {t, KeyDialogKind::Termshow}};
        EXPECT_EQ(opened, expected) << t;
        // The change mark stays set although the second click restored the old model.
        EXPECT_TRUE(state.BrqModelChanged);
        // The 5 set before the run must be gone: opening another terminal's keys resets the chosen
        // macro.
        EXPECT_EQ(state.SelectedMacro, 0);
    }
}

// The three runs share the list opened: the first adds nothing, the second Termshow, the third
// Term0 and then Termshow. Each close clears the unlock, so the third run starts without it.
TEST_F(TerminalSelectionDialog, TerminalZeroByTypeAndByTheServiceUnlockWhichCloseSpends) {
    online();
    // Type 0 without the unlock: terminal 0 is not offered.
    runSelection([](TTerm_sel& d) {
        EXPECT_FALSE(d.terminalButton(0)->isEnabled());
        d.BitBtn11->click();
    });
    // The unlock offers it as a 40-key terminal; closing spends the unlock.
    state.ServiceMenuUnlocked = true;
    runSelection([](TTerm_sel& d) {
        ASSERT_TRUE(d.terminalButton(0)->isEnabled());
        d.terminalButton(0)->click();
        d.BitBtn11->click();
    });
    EXPECT_FALSE(state.ServiceMenuUnlocked);
    // Type 1: the four function keys, unless the unlock was set meanwhile (key options).
    sim.poke(1, mem::MatrixTypeAddr, 1);
    // The link keeps its own copy of the matrix type, so changing the simulator after online() is
    // not enough.
    link->MatrixType = 1;
    runSelection([this](TTerm_sel& d) {
        ASSERT_TRUE(d.terminalButton(0)->isEnabled());
        d.terminalButton(0)->click();
        // The unlock is looked at on each click and not just when the dialog is shown, so the same
        // button now leads to the other dialog.
        state.ServiceMenuUnlocked = true;
        d.terminalButton(0)->click();
        d.BitBtn11->click();
    });
    const std::vector<std::pair<int, KeyDialogKind>> expected = {
        {0, KeyDialogKind::Termshow}, {0, KeyDialogKind::Term0}, {0, KeyDialogKind::Termshow}};
    EXPECT_EQ(opened, expected);
    EXPECT_FALSE(state.ServiceMenuUnlocked);
    EXPECT_EQ(state.SelectedTerminal, 0);
}

TEST_F(TerminalSelectionDialog, AFailedCloseWriteSaysSoAndAsksBeforeLeaving) {
    sim.poke(1, TerminalModelAddr + 2, 0x03);
    online();
    bool stayedOpen = false;
    runSelection([&](TTerm_sel& d) {
        d.modelBox(3)->click();
        // Frames are counted from the start of the link, so seen + 1 is the next data frame, the
        // one that carries the model bytes of the close.
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 1});
        // The answer no keeps the dialog open after the failed write; yes leaves it with the
        // models unwritten.
        prompts.yesNoAnswers = {false};
        d.BitBtn11->click();
        stayedOpen = d.isVisible();
        // The matrix stays silent: the second try fails too, and the user leaves.
        prompts.yesNoAnswers = {true};
        // Set to prove that the unlock is spent even when the write fails and the user leaves
        // anyway.
        state.ServiceMenuUnlocked = true;
        d.BitBtn11->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[0].contains("B8F5")) << qPrintable(prompts.messages[0]);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_FALSE(state.ServiceMenuUnlocked);
}

// When the read on show fails, the dialog doesn't know the models. Writing its empty flags on
// close would clear bit 7 of terminal 1 and turn 0x81 into 0x01, so close has to leave the matrix
// alone.
TEST_F(TerminalSelectionDialog, AFailedShowReadWritesNoModelsOnClose) {
    sim.poke(1, TerminalModelAddr, 0x81);
    online();
    const size_t from = dev->wire.size();
    // Six refusals exhaust the tries of the first read on show; the matrix answers again after.
    for (int i = 1; i <= 6; ++i)
        sim.addFault({kxsim::FaultKind::Nak, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + i});
    runSelection([](TTerm_sel& d) { d.BitBtn11->click(); });
    EXPECT_TRUE(addressesOf(since(from), 'W').empty());
    EXPECT_EQ(sim.peek(1, TerminalModelAddr), 0x81);
    EXPECT_FALSE(prompts.messages.empty());
}

// --- terminal selection: the main window ------------------------------------------------------

using TerminalSelectionWindow = TerminalFixture;

// CheckBox6 belongs to terminal 6, whose byte is at offset 5: 0x09 becomes 0x89, with the priority
// kept.
TEST_F(TerminalSelectionWindow, BitBtn5OpensTheSelectionOnlineAndCloseWritesTheModels) {
    sim.poke(1, TerminalModelAddr + 5, 0x09);
    online();
    auto* button = window->findChild<QPushButton*>("BitBtn5");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    actions["Term_sel"] = [](QDialog& d) {
        click(d, "CheckBox6");
        click(d, "BitBtn11");
    };
    window->EditorButtonClick("BitBtn5");
    // The toggle opens the key dialog of the new model inside the selection.
    ASSERT_FALSE(prompts.dialogs.empty());
    // Only the first entry is compared, because the toggle adds the key dialog behind it.
    EXPECT_EQ(prompts.dialogs.front(), QStringLiteral("Term_sel"));
    EXPECT_EQ(sim.peek(1, TerminalModelAddr + 5), 0x89);
    EXPECT_TRUE(state.BrqModelFlags[6]);
}

TEST_F(TerminalSelectionWindow, BitBtn5OpensTheSelectionOfflineOnTheImages) {
    offline();
    // The images are poked after offline() and before the selection opens, as it reads the model
    // and port bytes on show.
    files().poke(1, TerminalModelAddr + 12, 0xC1);
    files().poke(1, PortTerminalAddr + 1, 0x8D);
    actions["Term_sel"] = [](QDialog& d) {
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox13")->isChecked());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox13")->isEnabled());
        EXPECT_EQ(get<QPushButton>(d, "BitBtn15")->text(), QStringLiteral("13 = COM3"));
        click(d, "CheckBox1");
        click(d, "BitBtn11");
    };
    window->EditorButtonClick("BitBtn5");
    ASSERT_FALSE(prompts.dialogs.empty());
    EXPECT_EQ(prompts.dialogs.front(), QStringLiteral("Term_sel"));
    EXPECT_EQ(files().peek(1, TerminalModelAddr), 0x80);
    // 0xC1 has bit 6 set as well; it must survive the write, which may touch bit 7 alone.
    EXPECT_EQ(files().peek(1, TerminalModelAddr + 12), 0xC1);
}

// The unlock diverts a single press: the first BitBtn5 opens the service menu and clears the flag,
// the second opens the selection as usual.
TEST_F(TerminalSelectionWindow, ServiceMenuOpensOnceFromBitBtn5AfterItsUnlock) {
    online();
    state.ServiceMenuUnlocked = true;
    actions["Service_Dlg"] = [](QDialog& d) { d.reject(); };
    actions["Term_sel"] = [](QDialog& d) { click(d, "BitBtn11"); };
    window->EditorButtonClick("BitBtn5");
    EXPECT_EQ(prompts.dialogs, std::vector<QString>{"Service_Dlg"});
    EXPECT_FALSE(state.ServiceMenuUnlocked);
    window->EditorButtonClick("BitBtn5");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Service_Dlg", "Term_sel"}));
}

// --- display settings: byte logic -------------------------------------------------------------

TEST(TerminalDisplayBytes, ModeButtons) {
    // Modes 4 and 6 share the third button (index 2). For values without a button the result is
    // -1, so that no button gets checked.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 2}, {6, 2}, {2, -1}, {3, -1}, {5, -1}, {255, -1}};
    for (const auto& [mode, button] : cases)
        EXPECT_EQ(modeButton(static_cast<uint8_t>(mode)), button) << mode;
}

// Numbers above 255 are cut to their low byte: 300 - 256 = 44, and 256 gives 0. For refused text
// the output value is not checked, so callers must look at the result first.
TEST(TerminalDisplayBytes, MonitorTextIsTheLowByteOfANumber) {
    const std::tuple<const char*, bool, int> cases[] = {
        {"300", true, 44}, {"12", true, 12}, {"0", true, 0}, {"255", true, 255}, {"256", true, 0},
        // No monitor has a negative number: "-1" is refused, never stored as 0xFF.
        {"-1", false, 0},  {"-300", false, 0}, {"", false, 0},   {"-", false, 0}, {"1.5", false, 0}, {".", false, 0},
    };
    for (const auto& [text, ok, value] : cases) {
        uint8_t v = 0;
        EXPECT_EQ(monitorFromText(QString::fromLatin1(text), &v), ok) << text;
        if (ok)
            EXPECT_EQ(v, value) << text;
    }
}

// A time of 0 means that the message is never cleared and replaces the whole sentence. The prefix
// gets a space before the number, while the suffix brings its own.
TEST(TerminalDisplayBytes, StartMessage) {
    EXPECT_EQ(startMessageText(5, "Startmeldung nach", " Sekunden löschen .", "nie"),
              QStringLiteral("Startmeldung nach 5 Sekunden löschen ."));
    EXPECT_EQ(startMessageText(0, "Startmeldung nach", " Sekunden löschen .", "nie"), QStringLiteral("nie"));
}

// --- display settings: the dialog through the main window -------------------------------------

using TerminalDisplayDialog = TerminalFixture;

// Covers OK as a whole: untouched settings come back as read, edited ones change, and the writes
// go out in a fixed order.
TEST_F(TerminalDisplayDialog, OkWritesTheEditedSettingsAndOnlySixteenOutputs) {
    sim.poke(1, DisplayOffsetsAddr, 3);
    sim.poke(1, DisplayOffsetsAddr + 1, 40);  // beyond 0..31: kept unless changed
    sim.poke(1, DisplayStartTimeAddr, 1);
    sim.poke(1, DisplayModeAddr, 4);
    for (int t = 0; t < 32; ++t)
        sim.poke(1, mem::TerminalOutputs + t, static_cast<uint8_t>(100 + t));
    sim.poke(1, BuiltInDisplayAddr + 2, 1);
    online();
    const size_t from = dev->wire.size();
    actions["Display_Dlg"] = [this](QDialog& d) {
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton3")->isChecked()) << "mode 4 shows as the third";
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit1")->value(), 3);
        // The numbers in the control names don't follow the terminals: SpinEdit4 is terminal 0,
        // SpinEdit3 terminal 5 and Edit4 terminal 15.
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit4")->value(), 100) << "terminal 0";
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit3")->value(), 105) << "terminal 5";
        EXPECT_EQ(get<QLineEdit>(d, "Edit4")->text(), QStringLiteral("115"));
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox3")->isChecked());
        // CheckBoxN stands for terminal N - 1, and one-digit numbers get an extra space in the
        // caption.
        EXPECT_EQ(get<QCheckBox>(d, "CheckBox32")->text(), line(lang::DisplayCheckBoxPrefix) + QStringLiteral(" 31"));
        EXPECT_EQ(get<QCheckBox>(d, "CheckBox1")->text(), line(lang::DisplayCheckBoxPrefix) + QStringLiteral("  0"));
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox33")->isHidden());
        EXPECT_TRUE(get<QLabel>(d, "Label24")->isHidden());
        auto* spin = get<SpinButton>(d, "SpinButton1");
        // The start time is 1: the first click makes it 0, the second changes nothing, and one
        // click up brings it back to 1, the value expected in the matrix at the end.
        spin->downButton()->click();
        spin->downButton()->click();  // stops at 0
        EXPECT_EQ(get<QLabel>(d, "Label5")->text(), line(lang::DisplayStartKept));
        spin->upButton()->click();
        EXPECT_EQ(get<QLabel>(d, "Label5")->text(),
                  line(lang::DisplayStartPrefix) + " 1" + line(lang::DisplayStartSuffix));
        get<QSpinBox>(d, "SpinEdit1")->setValue(7);
        get<QSpinBox>(d, "SpinEdit14")->setValue(12);  // terminal 11
        // Stored as its low byte, 300 - 256 = 44, as checked below.
        get<QLineEdit>(d, "Edit1")->setText("300");    // terminal 12
        // CheckBox3 is terminal 2 and goes from 1 to 0; CheckBox20 is terminal 19 and goes from 0
        // to 1.
        click(d, "CheckBox3");
        click(d, "CheckBox20");
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(prompts.dialogs, std::vector<QString>{"Display_Dlg"});
    // The third button writes 6 when it is clicked, but here it was left alone, so the 4 that was
    // read has to stay.
    EXPECT_EQ(sim.peek(1, DisplayModeAddr), 4);
    EXPECT_EQ(sim.peek(1, DisplayOffsetsAddr), 7);
    EXPECT_EQ(sim.peek(1, DisplayOffsetsAddr + 1), 40);
    EXPECT_EQ(sim.peek(1, DisplayStartTimeAddr), 1);
    EXPECT_EQ(sim.peek(1, mem::TerminalOutputs + 11), 12);
    EXPECT_EQ(sim.peek(1, mem::TerminalOutputs + 12), 44);
    EXPECT_EQ(sim.peek(1, mem::TerminalOutputs + 10), 110);
    EXPECT_EQ(sim.peek(1, BuiltInDisplayAddr + 2), 0);
    EXPECT_EQ(sim.peek(1, BuiltInDisplayAddr + 19), 1);
    // The link's own copy of the outputs must agree with the matrix; terminal 9 was not edited and
    // so holds 100 + 9.
    EXPECT_EQ(link->TerminalOutputs[9], 109);
    const std::vector<Transfer> t = since(from);
    for (const Transfer& x : t) {
        EXPECT_NE(x.address, mem::TerminalFailureFlags) << "no failure bytes on type 0";
        if (x.kind == 'W' && x.address == mem::TerminalOutputs)
            EXPECT_EQ(x.data.size(), 16u) << "entries 16..31 are never written";
    }
    const std::vector<int> order = addressesOf(t, 'W');
    const std::vector<int> expected = {DisplayModeAddr, DisplayOffsetsAddr, DisplayStartTimeAddr, mem::TerminalOutputs,
                                       BuiltInDisplayAddr};
    // Addresses are compared in the order of writing, so an added, missing or swapped write fails
    // here.
    EXPECT_EQ(order, expected);
}

// Three parts: Cancel drops changes already made in the dialog, each button writes its mode, and a
// mode without a button survives OK.
TEST_F(TerminalDisplayDialog, RadioButtonsWriteTheirModesAndCancelWritesNothing) {
    sim.poke(1, DisplayModeAddr, 4);
    sim.poke(1, DisplayStartTimeAddr, 98);
    online();
    size_t from = dev->wire.size();
    actions["Display_Dlg"] = [](QDialog& d) {
        auto* spin = get<SpinButton>(d, "SpinButton1");
        for (int i = 0; i < 3; ++i)
            spin->upButton()->click();  // stops at 99
        click(d, "RadioButton1");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn8");
    // Both the start time and the mode were changed before Cancel, so a write of either would show
    // up here.
    EXPECT_TRUE(addressesOf(since(from), 'W').empty());
    EXPECT_EQ(sim.peek(1, DisplayModeAddr), 4);

    const std::pair<const char*, int> cases[] = {{"RadioButton1", 0}, {"RadioButton2", 1}, {"RadioButton3", 6}};
    for (const auto& [button, mode] : cases) {
        // Mode 4 already shows as the third button. Clicking that button must still store 6, which
        // tells a click from an untouched setting.
        sim.poke(1, DisplayModeAddr, 4);
        // C++17 doesn't let a lambda capture a structured binding by name, so the init-capture
        // gives the action its own copy of the text.
        actions["Display_Dlg"] = [button = QString::fromLatin1(button)](QDialog& d) {
            auto* spin = get<SpinButton>(d, "SpinButton1");
            for (int i = 0; i < 3; ++i)
                spin->upButton()->click();
            click(d, button);
            click(d, "OKBtn");
        };
        window->EditorButtonClick("BitBtn8");
        EXPECT_EQ(sim.peek(1, DisplayModeAddr), mode) << button;
        EXPECT_EQ(sim.peek(1, DisplayStartTimeAddr), 99);
        // Put back to 98 so that the next button has to reach 99 again by clicks and can't pass on
        // the value left by this round.
        sim.poke(1, DisplayStartTimeAddr, 98);
    }
    // A mode no button stands for checks none and is written back as read.
    sim.poke(1, DisplayModeAddr, 2);
    actions["Display_Dlg"] = [](QDialog& d) {
        for (const char* r : {"RadioButton1", "RadioButton2", "RadioButton3"})
            EXPECT_FALSE(get<QRadioButton>(d, r)->isChecked()) << r;
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(sim.peek(1, DisplayModeAddr), 2);
}

// Edit3 is the monitor of terminal 14. OK must check the texts before its first write; otherwise
// part of the settings would already be in the matrix when the message appears.
TEST_F(TerminalDisplayDialog, AMonitorTextThatIsNoNumberWritesNothingAndKeepsTheDialogOpen) {
    online();
    for (const char* typed : {"-", "-1"}) {
        SCOPED_TRACE(typed);
        // The list keeps growing, so it is cleared to let the count of one message hold in both
        // rounds.
        prompts.messages.clear();
        const size_t from = dev->wire.size();
        bool stayedOpen = false;
        actions["Display_Dlg"] = [&](QDialog& d) {
            get<QLineEdit>(d, "Edit3")->setText(QString::fromLatin1(typed));
            click(d, "OKBtn");
            // Noted before Cancel, which closes the dialog and would hide the difference.
            stayedOpen = d.isVisible();
            // The page with the refused field has been brought to the front.
            EXPECT_EQ(get<QTabWidget>(d, "TabbedNotebook1")->currentIndex(), 1);
            click(d, "CancelBtn");
        };
        window->EditorButtonClick("BitBtn8");
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].contains("Terminal 14")) << qPrintable(prompts.messages[0]);
        EXPECT_TRUE(addressesOf(since(from), 'W').empty());
    }
}

// Bytes 12 and 13 hold 34 and 12, and a byte that isn't zero shows as a checked box. Writing a
// plain 1 for every checked box would destroy the PIN, so a box that wasn't clicked must give back
// the byte as read. Terminal 14's box is clicked and its 7 becomes 0.
TEST_F(TerminalDisplayDialog, PinBytesSharingTheDisplayAddressesStayUnlessTheirBoxIsClicked) {
    // Terminal 0's PIN 1234 sits in the display bytes of terminals 12 and 13.
    sim.poke(1, BuiltInDisplayAddr + 12, 34);
    sim.poke(1, BuiltInDisplayAddr + 13, 12);
    sim.poke(1, BuiltInDisplayAddr + 14, 7);
    online();
    actions["Display_Dlg"] = [this](QDialog& d) {
        // The page says that its bytes 12..31 are PIN codes too.
        auto* note = get<QLabel>(d, "SharedNote");
        EXPECT_EQ(note->text(), state.Texts.line(lang::DisplaySharedNote));
        EXPECT_EQ(note->parentWidget(), get<QCheckBox>(d, "CheckBox13")->parentWidget()) << "on the QEL 48 page";
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox13")->isChecked());
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox14")->isChecked());
        click(d, "CheckBox15");  // terminal 14: off
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(sim.peek(1, BuiltInDisplayAddr + 12), 34);
    EXPECT_EQ(sim.peek(1, BuiltInDisplayAddr + 13), 12);
    EXPECT_EQ(sim.peek(1, BuiltInDisplayAddr + 14), 0);
}

// CheckBox33 to CheckBox44 stand for the 12 failure flags, CheckBox33 + n for flag n: CheckBox35
// clears the flag at offset 2 and CheckBox44 sets the one at offset 11.
TEST_F(TerminalDisplayDialog, SecondGenerationFailureMessagesOfflineInBankThree) {
    offline();
    files().poke(1, mem::MatrixTypeAddr, 5);
    files().poke(3, mem::TerminalFailureFlags + 2, 1);
    files().poke(3, mem::TerminalFailureFlags + 12, 9);  // behind the 12 flags
    actions["Display_Dlg"] = [](QDialog& d) {
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox33")->isHidden());
        EXPECT_FALSE(get<QLabel>(d, "Label25")->isHidden());
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox35")->isChecked());
        click(d, "CheckBox35");
        click(d, "CheckBox44");
        click(d, "OKBtn");
    };
    // The type was poked after offline(), so the link has to read its base parameters again before
    // the dialog opens; otherwise it would still go by the old type and the failure boxes would
    // stay hidden.
    link->ReadBaseParameters();
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(prompts.dialogs, std::vector<QString>{"Display_Dlg"});
    EXPECT_EQ(files().peek(3, mem::TerminalFailureFlags + 2), 0);
    EXPECT_EQ(files().peek(3, mem::TerminalFailureFlags + 11), 1);
    // The 9 lies just behind the last flag and shows that the write ends there.
    EXPECT_EQ(files().peek(3, mem::TerminalFailureFlags + 12), 9);
}

TEST_F(TerminalDisplayDialog, PinLockDisablesOk) {
    online();
    state.PinLockEngaged = true;
    actions["Display_Dlg"] = [](QDialog& d) {
        // Under the lock the settings can still be viewed and left through Cancel, but there is no
        // way to write them.
        EXPECT_FALSE(get<QPushButton>(d, "OKBtn")->isEnabled());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(prompts.dialogs, std::vector<QString>{"Display_Dlg"});
}

// --- pictures -------------------------------------------------------------------------------

TEST(TerminalPictures, EveryPictureLoadsAtItsSizeAndIsNotBlank) {
    for (const PictureSize& p : kPictures) {
        QImage img(QStringLiteral(KX_DATA_DIR "/") + p.file);
        ASSERT_FALSE(img.isNull()) << p.file;
        EXPECT_EQ(img.size(), QSize(p.width, p.height)) << p.file;
        // Every second pixel in both directions is enough to tell a drawing from a plain area;
        // more than three colours must turn up.
        std::set<QRgb> colours;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 3u) << p.file << " has hardly any drawing";
    }
}

// QImage compares size and pixels, so a picture copied under a second name is found. Starting j at
// i + 1 compares each pair once, 78 pairs for 13 pictures.
TEST(TerminalPictures, KeyPicturesDifferFromEachOtherAndFromTheBlankKey) {
    const std::vector<const char*> names = {"0.bmp",  "10.bmp", "11.bmp", "12.bmp", "13.bmp", "14.bmp", "15.bmp",
                                            "16.bmp", "17.bmp", "18.bmp", "19.bmp", "20.bmp", "21.bmp"};
    std::vector<QImage> keys;
    for (const char* f : names) {
        keys.emplace_back(QStringLiteral(KX_DATA_DIR "/") + f);
        ASSERT_FALSE(keys.back().isNull()) << f;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_NE(keys[i], keys[j]) << names[i] << " and " << names[j] << " are the same";
}

}  // namespace

namespace {

TEST(TerminalHelpPages, BothDialogPagesExistInEveryLanguage) {
    for (const char* language : {"de", "eng"})
        for (const char* page : {"programmierung_bediengeraete.html", "darstellung_bedienereingaben.html"}) {
            QFile f(QStringLiteral(KX_DATA_DIR "/help/%1/%2").arg(QLatin1String(language), QLatin1String(page)));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << language << "/" << page;
            const QString html = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(html.contains(QLatin1String("<meta charset=\"utf-8\">"))) << language << "/" << page;
            // The title needs at least one character; an empty title element doesn't match.
            EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>")))) << language << "/" << page;
        }
}

// --- captions in the chosen language ------------------------------------------------------------

// With the French file chosen, the monitor rows of terminals 14 and 15 show their French lines.
TEST_F(TerminalFixture, DisplayRowsOfTerminalsFourteenAndFifteenFollowTheFrenchFile) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    // The language is set before online(), and the assertion on LanguageFilePath confirms that the
    // French file is in use before captions are compared.
    settings({{rec::Language, "franzoes"}});
    online();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    const std::pair<const char*, int> rows[] = {{"Label21", lang::DisplayTerminal14},
                                                {"Label22", lang::DisplayTerminal14 + 1}};
    // The checks run inside the action, so they would pass unnoticed if the dialog never opened;
    // the count rules that out.
    int shown = 0;
    actions["Display_Dlg"] = [&](QDialog& d) {
        ++shown;
        for (const auto& [name, n] : rows) {
            EXPECT_EQ(get<QLabel>(d, name)->text(), line(n)) << name;
            // Matching the chosen file is not enough: if its line were still the German one, the
            // label would match and yet stay German.
            EXPECT_NE(line(n), german.line(n)) << name << " stays German";
        }
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn8");
    EXPECT_EQ(shown, 1);
}

}  // namespace
