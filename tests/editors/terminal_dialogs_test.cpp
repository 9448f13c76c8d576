// The terminal key dialogs against the simulated matrix and the offline images: controls set by
// name, OK / Cancel pressed, bytes checked in matrix memory.
#include "common/language_lines.h"
#include "common/language_text.h"
#include "editors/terminals/brq48.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/key_dialogs.h"
#include "editors/terminals/macro_select.h"
#include "editors/terminals/macro_show.h"
#include "editors/terminals/term0.h"
#include "editors/terminals/termopt.h"
#include "editors/terminals/termshow.h"
#include "tests/app/app_fixture.h"
#include "tests/editors/editor_test_support.h"
#include "tests/support/pdf_pages.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <map>
#include <set>

using namespace kx;
using namespace kxtest;

namespace {

// Drives the terminal key, key options, BRQ keyboard and macro dialogs, then compares the key
// tables and macros in memory byte by byte. open() selects a terminal and shows its dialog; the
// callback stored in actions under the dialog's object name works the controls. A click on a key
// opens the nested options dialog, which has its own entry. Its OK writes that key at once, while
// the outer dialogs write tables, the PIN or the macro selection. Later tests also cover printing,
// the captions in other languages, and CSV export and import. A key table has 80 bytes: codes
// first, options from byte 48 on.
class TerminalDialogs : public AppFixture {
protected:
    // Hides the base version, so that tests which go online also get the dialog callback and an
    // open PIN lock from ready().
    void online() {
        AppFixture::online();
        ready();
    }
    // Offline images of a second-generation matrix (type 4), so that bank 3 is there.
    // The images must exist (files().create()) before.
    void offlineType4() {
        // The type has to be in the image before ReadBaseParameters runs, since that call takes
        // MatrixType from there. The assertion below stops the test if bank 3 would not be used.
        files().poke(1, 0xBC12, 4);
        ASSERT_TRUE(create());
        link->OfflineImageLoaded = true;
        link->ReadBaseParameters();
        ASSERT_EQ(link->MatrixType, 4);
        ready();
    }
    // Common last step of going online or offline. The lock is opened after the tick, so a test
    // that wants it closed must set it after online().
    void ready() {
        tick();  // loads the captions
        state.PinLockEngaged = false;
        // The entry is looked up each time a dialog opens, so a test can replace an action between
        // two openings. A dialog without an entry is shown and gets no input.
        prompts.onDialog = [this](QDialog& d) {
            auto it = actions.find(d.objectName());
            if (it != actions.end())
                it->second(d);
        };
    }
    ImageFiles files() const { return ImageFiles(root); }
    QString line(int n) const { return state.Texts.line(n); }
    // Writes bank 1 of the simulated matrix directly. Nothing appears in dev->wire, so a prepared
    // table never counts as a write of the program.
    void pokeTable(int address, const QByteArray& bytes) {
        for (int i = 0; i < bytes.size(); ++i)
            sim.poke(1, static_cast<uint16_t>(address + i), static_cast<uint8_t>(bytes[i]));
    }
    QByteArray peekTable(int address, int n = KeyTableSize, int bank = 1) const {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r.append(static_cast<char>(sim.peek(bank, static_cast<uint16_t>(address + i))));
        return r;
    }
    // SelectedTerminal must be set before the call, because the terminal is passed on in state and
    // not as an argument.
    void open(KeyDialogKind kind, int terminal) {
        state.SelectedTerminal = terminal;
        openKeyDialog(kind, state, *link, prompts, window.get());
    }
    std::vector<Transfer> writesSince(size_t from) const { return writesOf(transfersOn(dev->wire, from)); }

    template <class T>
    static T* get(QDialog& d, const QString& name) {
        // The check prints the name that was not found; without it a mistyped name would show up
        // only as a null pointer.
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << qPrintable(name);
        return w;
    }
    static void click(QDialog& d, const QString& name) { get<QAbstractButton>(d, name)->click(); }
    static QString keyText(QDialog& d, const QString& name) { return get<QToolButton>(d, name)->text(); }

    // Callbacks by dialog object name. They stay in place for later openings in the same test
    // until they are replaced.
    std::map<QString, std::function<void(QDialog&)>> actions;
};

// --- the 40-key dialog ---------------------------------------------------------------------------

TEST_F(TerminalDialogs, ShowRepairsTheFixedKeysOnlyWhenOneIsWrong) {
    pokeTable(keyTableAddress(3), standardKeyTable());
    QByteArray broken = standardKeyTable();
    broken[40] = 0x00;  // one fixed pan/tilt byte
    broken[37] = 0x5A;  // key 34's code, between the fixed bytes
    // The table goes in with two bytes changed: byte 40 must be repaired, byte 37 must survive.
    // Both lie in the block the repair writes.
    pokeTable(keyTableAddress(4), broken);
    online();
    QStringList captions;
    actions["Termshow"] = [&](QDialog& d) {
        captions << keyText(d, "BitBtn1") << keyText(d, "BitBtn23") << keyText(d, "BitBtn34");
        click(d, "OKBtn");
    };
    // Noted before the dialog opens, because the repair takes place while it is being shown.
    size_t from = dev->wire.size();
    open(KeyDialogKind::Termshow, 3);
    for (const Transfer& w : writesSince(from))
        EXPECT_NE(w.address, keyTableAddress(3) + 32) << "a right table is not repaired";

    from = dev->wire.size();
    open(KeyDialogKind::Termshow, 4);
    std::vector<Transfer> repair;
    // Only writes that start at table byte 32 are collected, since that is where the repair block
    // begins.
    for (const Transfer& w : writesSince(from))
        if (w.address == keyTableAddress(4) + 32)
            repair.push_back(w);
    ASSERT_EQ(repair.size(), 1u);
    // Bytes 32 to 44 go out as one block, in which fixed bytes and the codes of keys lie side by
    // side. The codes therefore have to be taken from the table that was read.
    EXPECT_EQ(repair[0].count, 13);
    QByteArray expected = standardKeyTable().mid(32, 13);
    // Byte 37 of the table is byte 5 of the block, as the block starts at 32.
    expected[5] = 0x5A;  // the key code at byte 37 goes out unchanged
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(repair[0].data.data()), 13), expected);
    EXPECT_EQ(peekTable(keyTableAddress(4)).at(40), 0x3D);
    EXPECT_EQ(captions.mid(0, 2), (QStringList{"0", "MON1"}));
    // Each opening adds three captions, so index 5 is key 34 of the second opening. 0x5A is 90.
    EXPECT_EQ(captions[5], "90");  // key 34 of terminal 4: code 90 has no function
}

TEST_F(TerminalDialogs, KeyClickEditsTheKeyThroughTheOptionsDialogAndRelabelsIt) {
    pokeTable(keyTableAddress(2), standardKeyTable());
    online();
    QString before, after;
    actions["Termshow"] = [&](QDialog& d) {
        before = keyText(d, "BitBtn23");
        // The click returns when the options dialog has closed, so the caption read next is
        // already the new one.
        click(d, "BitBtn23");
        after = keyText(d, "BitBtn23");
        click(d, "OKBtn");
    };
    actions["Termopt"] = [&](QDialog& d) {
        auto* spin2 = get<QScrollBar>(d, "Spin2");
        EXPECT_EQ(spin2->value(), 1);
        // The monitor numbers map to two ranges of codes. Up to 40 the code is the number plus 10,
        // so 40 gives 50; from 41 on it is the number plus 59, so 41 gives 100.
        spin2->setValue(40);
        EXPECT_EQ(static_cast<TTermopt&>(d).edit().code, 50);
        spin2->setValue(41);
        EXPECT_EQ(static_cast<TTermopt&>(d).edit().code, 100);
        get<QScrollBar>(d, "Spin1")->setValue(7);
        click(d, "OKBtn");
    };
    open(KeyDialogKind::Termshow, 2);
    EXPECT_EQ(before, "MON1");
    EXPECT_EQ(after, "7->41");
    const QByteArray t = peekTable(keyTableAddress(2));
    // Key k has its code at byte k - 1 and its option at 47 + k. For key 23 these are bytes 22 and
    // 70.
    EXPECT_EQ(static_cast<uint8_t>(t[22]), 100);
    EXPECT_EQ(static_cast<uint8_t>(t[47 + 23]), 7);
}

TEST_F(TerminalDialogs, CancelInTheOptionsDialogWritesNothing) {
    pokeTable(keyTableAddress(2), standardKeyTable());
    online();
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "BitBtn5");
        EXPECT_EQ(keyText(d, "BitBtn5"), "4");
        click(d, "OKBtn");
    };
    actions["Termopt"] = [&](QDialog& d) {
        // The kind is changed first, so that Cancel has an edit to throw away.
        click(d, "RadioButton10");
        click(d, "CancelBtn");
    };
    open(KeyDialogKind::Termshow, 2);
    EXPECT_EQ(peekTable(keyTableAddress(2)), standardKeyTable());
}

TEST_F(TerminalDialogs, KeysAbove32OfferOptionFreeKindsAndGetNoOptionByte) {
    pokeTable(keyTableAddress(5), standardKeyTable());
    // The last byte of the table. By the rule 47 + k, key 35 would need byte 82, outside the 80
    // bytes, so keys above 32 have no option byte.
    sim.poke(1, static_cast<uint16_t>(keyTableAddress(5) + 79), 0xAA);  // option byte of key 32
    online();
    std::map<int, bool> enabled;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "BitBtn35");
        click(d, "OKBtn");
    };
    actions["Termopt"] = [&](QDialog& d) {
        // The first eleven numbers are kinds that need an option and must be locked for key 35;
        // the last six work without one.
        for (int n : {1, 3, 10, 15, 17, 19, 21, 27, 36, 38, 39, 11, 12, 13, 14, 18, 20})
            enabled[n] = get<QRadioButton>(d, QStringLiteral("RadioButton%1").arg(n))->isEnabled();
        EXPECT_TRUE(get<QPushButton>(d, "Button5")->isEnabled());
        click(d, "RadioButton18");  // relay family, code 73
        click(d, "OKBtn");
    };
    size_t from = dev->wire.size();
    open(KeyDialogKind::Termshow, 5);
    for (int n : {1, 3, 10, 15, 17, 19, 21, 27, 36, 38, 39})
        EXPECT_FALSE(enabled[n]) << "RadioButton" << n;
    for (int n : {11, 12, 13, 14, 18, 20})
        EXPECT_TRUE(enabled[n]) << "RadioButton" << n;
    // Key 35's code is table byte 39; no option byte is written for it (OK of the key dialog
    // writes the PIN code).
    std::vector<int> written;
    for (const Transfer& w : writesSince(from))
        if (w.address != terminalPinAddress(5))
            written.push_back(w.address);
    // The list must contain the code alone. A second entry would mean that an option had been
    // written for key 35.
    EXPECT_EQ(written, (std::vector<int>{keyTableAddress(5) + 39}));
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(keyTableAddress(5) + 39)), 73);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(keyTableAddress(5) + 79)), 0xAA);

    // With the service unlock every kind is there.
    state.ServiceMenuUnlocked = true;
    // Only the options callback is replaced. The one for Termshow still clicks key 35, so the same
    // key is opened with the lock lifted.
    actions["Termopt"] = [&](QDialog& d) {
        for (int n : {1, 3, 10, 15, 38})
            EXPECT_TRUE(get<QRadioButton>(d, QStringLiteral("RadioButton%1").arg(n))->isEnabled());
        click(d, "CancelBtn");
    };
    open(KeyDialogKind::Termshow, 5);
}

TEST_F(TerminalDialogs, ImageDoubleClickSetsTheServiceUnlock) {
    online();
    KeyEdit edit;
    edit.key = 36;
    edit.code = 60;
    edit.tableAddress = keyTableAddress(1);
    TTermopt d(state, *link, prompts, edit, window.get());
    d.show();
    EXPECT_FALSE(state.ServiceMenuUnlocked);
    // Calls the double-click handler directly. The unlock lands in the shared state, so dialogs
    // opened later see it too.
    d.Image5DblClick();
    EXPECT_TRUE(state.ServiceMenuUnlocked);
}

// The options dialog's own logic, opened directly on a key.
class TerminalKeyOptionsDialog : public TerminalDialogs {
protected:
    // Opens the options dialog without a key dialog around it, on a key of terminal 6. Each call
    // resets edit, so a second dialog starts from its own values even if the first one still
    // exists.
    std::unique_ptr<TTermopt> openOptions(int key, int code, int option) {
        edit = KeyEdit{};
        edit.key = key;
        edit.code = code;
        edit.option = option;
        edit.tableAddress = keyTableAddress(6);
        auto d = std::make_unique<TTermopt>(state, *link, prompts, edit, window.get());
        d->show();
        return d;
    }
    // The dialog works on this object, so tests can read the effect of a click here without
    // pressing OK. As a member it outlives the dialogs that refer to it.
    KeyEdit edit;
};

TEST_F(TerminalKeyOptionsDialog, RelayModeButtonsMoveTheOption) {
    online();
    auto d = openOptions(4, 0, 0);
    const struct {
        const char* button;
        int option;
    } steps[] = {{"RadioButton23", 150}, {"RadioButton43", 160}, {"RadioButton42", 170}, {"RadioButton41", 150},
                 {"RadioButton42", 170}, {"RadioButton43", 160}, {"RadioButton25", 129}, {"RadioButton43", 130},
                 {"RadioButton41", 129}, {"RadioButton24", 140}, {"RadioButton21", 64}};
    // The steps build on each other: what a mode button such as RadioButton43 gives depends on the
    // relay kind chosen before. It leads to 160 after RadioButton23, but to 130 after
    // RadioButton25.
    for (const auto& s : steps) {
        click(*d, s.button);
        EXPECT_EQ(edit.code, 93) << s.button;
        EXPECT_EQ(edit.option, s.option) << s.button;
    }
    click(*d, "RadioButton25");
    EXPECT_TRUE(get<QFrame>(*d, "Panel1")->isVisible());
    EXPECT_FALSE(get<QRadioButton>(*d, "RadioButton42")->isVisible()) << "no pulse for the collective relay";
    click(*d, "RadioButton23");
    EXPECT_TRUE(get<QRadioButton>(*d, "RadioButton42")->isVisible());
    // The port number moves inside the mode's range.
    get<QScrollBar>(*d, "Spin1")->setValue(153);
    EXPECT_EQ(edit.option, 153);
    // Changing the mode keeps the port. 153 is port 3 in the range from 150, and it becomes port 3
    // in the range from 160.
    click(*d, "RadioButton43");
    EXPECT_EQ(edit.option, 163);
}

TEST_F(TerminalKeyOptionsDialog, MacroNumberIsCutToTheMatrixTypesMaximum) {
    // Has to be set before going online, because the matrix type is read then.
    sim.poke(1, 0xBC12, 0);
    online();
    // The returned dialog is dropped at once. Opening it is enough to cut the number: type 0
    // allows 8 macros, so 20 becomes 8.
    openOptions(3, 94, 20);
    EXPECT_EQ(edit.option, 8);
    link->MatrixType = 4;
    openOptions(3, 94, 20);
    EXPECT_EQ(edit.option, 20);
    // Type 4 allows 32 macros: the 20 above passes unchanged and 40 is cut to 32.
    openOptions(3, 94, 40);
    EXPECT_EQ(edit.option, 32);
}

TEST_F(TerminalKeyOptionsDialog, KindsKeypadAndSpinButtonSetCodeAndOption) {
    online();
    // Starts with option 9, so that a click which forgot to set the option would be noticed.
    auto d = openOptions(7, 11, 9);
    const struct {
        const char* control;
        int code, option;
    } steps[] = {{"RadioButton4", 51, 128}, {"RadioButton5", 51, 1},   {"RadioButton33", 52, 6},
                 {"RadioButton36", 52, 0},  {"Button7", 7, 0},         {"Button10", 0, 0},
                 {"Button11", 99, 0},       {"RadioButton39", 86, 1},  {"RadioButton17", 81, 0},
                 {"RadioButton2", 10, 0},   {"Button12", 10, 255},     {"Button12", 10, 0}};
    // Some kinds share a code and differ only in the option: RadioButton4 and RadioButton5 both
    // give 51, with 128 and 1. The last two clicks on Button12 switch the option between 255 and
    // 0.
    for (const auto& s : steps) {
        click(*d, s.control);
        EXPECT_EQ(edit.code, s.code) << s.control;
        EXPECT_EQ(edit.option, s.option) << s.control;
    }
    click(*d, "RadioButton14");
    EXPECT_EQ(edit.code, 68);
    auto* spin = get<SpinButton>(*d, "SpinButton1");
    // The button walks through the codes of this kind only. It jumps from 71 to 76, because codes
    // between them belong to other kinds (73 is a relay code), and stops at 77.
    for (int expected : {69, 70, 71, 76, 77, 77}) {
        spin->upButton()->click();
        EXPECT_EQ(edit.code, expected);
    }
    // The description follows the code.
    EXPECT_FALSE(get<QLabel>(*d, "Label4")->text().isEmpty());
}

TEST_F(TerminalKeyOptionsDialog, ExactlyOneKindIsCheckedWhateverWasChosenBefore) {
    online();
    auto d = openOptions(7, 52, 3);  // area 3
    // Collects the checked kinds over the whole dialog. The kinds sit in more than one place, so a
    // button left checked from the previous choice would show up as a second name.
    auto checkedKinds = [&] {
        std::vector<QString> on;
        for (QRadioButton* r : d->findChildren<QRadioButton*>()) {
            const int n = r->objectName().mid(QStringLiteral("RadioButton").size()).toInt();
            // Only numbers 1 to 40 are kinds. RadioButton41 to 43 choose the relay mode and may be
            // checked beside a kind.
            if (n >= 1 && n <= 40 && r->isChecked())
                on.push_back(r->objectName());
        }
        return on;
    };
    EXPECT_EQ(checkedKinds(), std::vector<QString>{"RadioButton29"});
    // From an area to another kind, from a kind to an area, and to the keypad.
    const struct {
        // control is what gets clicked, checked the one kind that must be on afterwards. They
        // differ for Button7, a keypad digit, which belongs to RadioButton31.
        const char* control;
        const char* checked;
    } steps[] = {{"RadioButton2", "RadioButton2"},   {"RadioButton34", "RadioButton34"},
                 {"RadioButton13", "RadioButton13"}, {"RadioButton36", "RadioButton36"},
                 {"Button7", "RadioButton31"},       {"RadioButton27", "RadioButton27"}};
    for (const auto& s : steps) {
        click(*d, s.control);
        EXPECT_EQ(checkedKinds(), std::vector<QString>{s.checked}) << s.control;
    }
}

TEST_F(TerminalKeyOptionsDialog, ANewCodeFromTheSpinButtonStartsAtOptionZero) {
    online();
    // Go to position 9 stepped up to a position sequence: no option 9 (which labels nothing).
    auto d = openOptions(7, 82, 9);
    auto* spin = get<SpinButton>(*d, "SpinButton1");
    // The step skips 83 and goes from 82 to 84. The position 9 would have no meaning for a
    // sequence, so the option starts again at 0.
    spin->upButton()->click();
    EXPECT_EQ(edit.code, 84);
    EXPECT_EQ(edit.option, 0);
    spin->upButton()->click();
    spin->upButton()->click();
    EXPECT_EQ(edit.code, 88);
    EXPECT_EQ(edit.option, 0);
    EXPECT_FALSE(get<QLabel>(*d, "Label2")->text().isEmpty()) << "position sequence 0 has its text";
    spin->upButton()->click();  // 88 stays 88: the option stays too
    // Gives the option a value other than 0; otherwise the step that stays on 88 could not show
    // that it leaves the option alone.
    get<QScrollBar>(*d, "Spin2")->setValue(2);
    spin->upButton()->click();
    EXPECT_EQ(edit.option, 2);
    // Storing and going to a position share the position number.
    auto d2 = openOptions(7, 82, 9);
    // From 82 down to 81 the number means the same position, so 9 is kept. The option is reset
    // only when its meaning changes.
    get<SpinButton>(*d2, "SpinButton1")->downButton()->click();
    EXPECT_EQ(edit.code, 81);
    EXPECT_EQ(edit.option, 9);
}

TEST_F(TerminalKeyOptionsDialog, SaysWhichKeyItEditsAndWhatItShowsNow) {
    online();
    state.SelectedTerminal = 6;
    // Code 105 lies in the upper monitor range: 105 - 59 = 46. Together with option 7 this gives
    // the key text 7->46.
    auto d = openOptions(12, 105, 7);
    EXPECT_EQ(get<QLabel>(*d, "KeyLabel")->text(), line(lang::KeyOptEditsKey).arg(12).arg(6).arg("\"7->46\""));
    // A picture key is named by its hint.
    auto p = openOptions(3, 63, 0);
    // Code 63 is shown on the key as a picture, so there is no text to quote and the hint of the
    // function takes its place.
    EXPECT_EQ(get<QLabel>(*p, "KeyLabel")->text(), line(lang::KeyOptEditsKey).arg(3).arg(6).arg(line(492)));
    EXPECT_FALSE(get<QLabel>(*p, "ProtectedNote")->isVisible());
}

TEST_F(TerminalKeyOptionsDialog, Terminal0Key14WritesNothing) {
    online();
    edit = KeyEdit{};
    edit.key = 14;
    edit.code = 16;
    // The protection needs both the address of terminal 0's table and key 14. A key 14 in another
    // table is written normally.
    edit.tableAddress = Terminal0KeyTable;
    TTermopt d(state, *link, prompts, edit, window.get());
    d.show();
    EXPECT_TRUE(get<QLabel>(d, "ProtectedNote")->isVisible()) << "the dialog says why OK writes nothing";
    click(d, "RadioButton11");
    const size_t from = dev->wire.size();
    click(d, "OKBtn");
    EXPECT_TRUE(writesSince(from).empty());
    // written tells the caller whether the table changed. The dialog is accepted all the same, so
    // the result alone would be misleading.
    EXPECT_FALSE(edit.written);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(TerminalDialogs, AFailedKeyWriteKeepsTheOptionsDialogOpen) {
    pokeTable(keyTableAddress(2), standardKeyTable());
    online();
    bool stayedOpen = false;
    QString caption;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "BitBtn9");
        caption = keyText(d, "BitBtn9");
        d.reject();
    };
    actions["Termopt"] = [&](QDialog& d) {
        click(d, "RadioButton8");
        get<QScrollBar>(d, "Spin1")->setValue(5);
        // The silence lasts only for the OK click. The table was read before it, so the write is
        // what fails.
        sim.setSilent(true);
        click(d, "OKBtn");
        sim.setSilent(false);
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
    };
    open(KeyDialogKind::Termshow, 2);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The code of key 9 failed, its option was not written.
    EXPECT_TRUE(prompts.messages[0].contains("BD06")) << qPrintable(prompts.messages[0]);
    // Key 9 has its code at byte 8 and its option at byte 56 of the table, which is 0x30 further
    // on: BD06 and BD36. The report has to name the unwritten option too.
    EXPECT_TRUE(prompts.messages[0].contains("BD36")) << qPrintable(prompts.messages[0]);
    EXPECT_EQ(caption, "8") << "the key keeps its label until a write went through";
}

// A failure report advises the buttons the user has: a button that writes at once is pressed
// again (OK does not repeat its write); an options dialog names Cancel only when it shows one.
TEST_F(TerminalDialogs, AFailureReportNamesTheButtonsTheDialogHas) {
    pokeTable(keyTableAddress(2), QByteArray(KeyTableSize, '\x11'));
    online();
    prompts.yesNoAnswers = {true};
    actions["Termshow"] = [&](QDialog& d) {
        // 0 selects the standard table as source, so Button1 below asks the question and then
        // writes at once.
        get<QSpinBox>(d, "SpinEdit2")->setValue(0);
        sim.setSilent(true);
        click(d, "Button1");  // "Standard !"
        sim.setSilent(false);
        d.reject();
    };
    open(KeyDialogKind::Termshow, 2);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].endsWith(line(lang::MsgCheckAndRetryButton))) << qPrintable(prompts.messages[0]);
    EXPECT_FALSE(prompts.messages[0].contains(QStringLiteral("Abbruch")));

    prompts.messages.clear();
    bool cancelShown = false;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "BitBtn9");
        d.reject();
    };
    actions["Termopt"] = [&](QDialog& d) {
        // Uses findChild and not get, because a dialog without this button is a valid outcome here
        // and must not fail the test. The expected text is chosen by the result.
        auto* cancel = d.findChild<QPushButton*>("CancelBtn");
        cancelShown = cancel && cancel->isVisible();
        click(d, "RadioButton8");
        sim.setSilent(true);
        click(d, "OKBtn");
        sim.setSilent(false);
        // After the failed write the dialog is still open, so the test has to close it.
        d.reject();
    };
    open(KeyDialogKind::Termshow, 2);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].endsWith(line(cancelShown ? lang::MsgCheckAndRetry : lang::MsgCheckAndRetryOk)))
        << qPrintable(prompts.messages[0]);
}

TEST_F(TerminalDialogs, StandardAndCopyRewriteTheTable) {
    QByteArray three(KeyTableSize, '\0');
    // The values run from 200 down to 121, so no two bytes are equal and a shifted or shortened
    // copy would be noticed.
    for (int i = 0; i < KeyTableSize; ++i)
        three[i] = static_cast<char>(200 - i);
    pokeTable(keyTableAddress(3), three);
    pokeTable(keyTableAddress(7), QByteArray(KeyTableSize, '\x11'));
    online();
    // One answer for each press of Button1: the copy in the first opening, the standard table in
    // the second.
    prompts.yesNoAnswers = {true, true};
    QString captionAfterCopy;
    actions["Termshow"] = [&](QDialog& d) {
        auto* source = get<QSpinBox>(d, "SpinEdit2");
        source->setValue(3);
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), "Copy #3");
        click(d, "Button1");
        // Byte 0 of the source is 200, a code without a function, so the key shows the bare
        // number. It proves that the keys were labelled again after the copy.
        captionAfterCopy = keyText(d, "BitBtn1");
        source->setValue(0);
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), "Standard !");
        d.reject();
    };
    open(KeyDialogKind::Termshow, 7);
    // The source has no valid fixed bytes, and still all 80 bytes arrive as they are: the copy
    // itself corrects nothing.
    EXPECT_EQ(peekTable(keyTableAddress(7)), three);
    EXPECT_EQ(captionAfterCopy, "200");

    // The source field starts at 0 in a new dialog, so Button1 writes the standard table without a
    // further setting.
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "Button1");
        EXPECT_EQ(keyText(d, "BitBtn23"), "MON1");
        d.reject();
    };
    open(KeyDialogKind::Termshow, 7);
    EXPECT_EQ(peekTable(keyTableAddress(7)), standardKeyTable());
}

TEST_F(TerminalDialogs, StandardAndCopyAskOnceAndANoWritesNothing) {
    pokeTable(keyTableAddress(2), QByteArray(KeyTableSize, '\x11'));
    online();
    const struct {
        int source;
        bool answer;
        QString question;
    } cases[] = {{0, false, line(lang::KeyBulkStandardQuestion).arg(2)},
                 {4, false, line(lang::KeyBulkCopyQuestion).arg(2).arg(4)},
                 {0, true, line(lang::KeyBulkStandardQuestion).arg(2)}};
    // Compares one question with its literal text. The cases build their texts from the same
    // language lines as the dialog, so they alone would not notice a wrong line.
    EXPECT_EQ(cases[0].question.toStdString(), "Tabelle von Terminal 2 mit der Standardbelegung überschreiben?");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " answer " << c.answer);
        prompts.questions.clear();
        prompts.yesNoAnswers = {c.answer};
        size_t from = 0;
        actions["Termshow"] = [&](QDialog& d) {
            get<QSpinBox>(d, "SpinEdit2")->setValue(c.source);
            // Noted inside the callback, because a table full of 0x11 has wrong fixed bytes and is
            // repaired on opening. That write must not count as one of Button1.
            from = dev->wire.size();
            click(d, "Button1");
            d.reject();
        };
        open(KeyDialogKind::Termshow, 2);
        EXPECT_EQ(prompts.questions, std::vector<QString>{c.question});
        // Something is written exactly when the answer was yes.
        EXPECT_EQ(writesSince(from).empty(), !c.answer);
    }
    // The last case answered yes with source 0, so the table must now be the standard one.
    EXPECT_EQ(peekTable(keyTableAddress(2)), standardKeyTable());
}

// The key buttons follow the keyboard picture: 1..32 in four rows of eight, 33..40 row by row in
// the block of two columns to the right; a text key shows its label alone (no blank-key icon).
TEST_F(TerminalDialogs, KeyGridFollowsTheKeyboardPicture) {
    pokeTable(keyTableAddress(3), standardKeyTable());
    online();
    actions["Termshow"] = [&](QDialog& d) {
        auto& t = static_cast<TTermshow&>(d);
        auto pos = [&](int k) { return t.key(k)->geometry().topLeft(); };
        for (int k = 33; k <= 40; ++k) {
            SCOPED_TRACE(k);
            // Two keys to a row: 33 and 34 give row 0, 39 and 40 give row 3. Key 1 + 8 * row is
            // the first key of the matching main row, here 1 and 25.
            const int row = (k - 33) / 2;
            EXPECT_EQ(pos(k).y(), pos(1 + 8 * row).y()) << "in the row of key " << 1 + 8 * row;
            // Key 8 ends the first main row, so the block has to start to the right of it.
            EXPECT_GT(pos(k).x(), pos(8).x());
        }
        EXPECT_GT(pos(34).x(), pos(33).x());
        EXPECT_EQ(pos(35).x(), pos(33).x());
        EXPECT_TRUE(t.key(1)->icon().isNull()) << "a text key";
        EXPECT_EQ(t.key(1)->text(), "0");
        EXPECT_EQ(t.SourceLabel->buddy(), t.SpinEdit2) << "the copy source has its caption";
        d.reject();
    };
    open(KeyDialogKind::Termshow, 3);
}

TEST_F(TerminalDialogs, Terminal0TableIsWrittenAroundTheBytesOfOtherEditors) {
    pokeTable(Terminal0KeyTable, QByteArray(KeyTableSize, '\x22'));
    online();
    state.ServiceMenuUnlocked = true;  // terminal 0 as a 40-key terminal
    prompts.yesNoAnswers = {true};
    size_t from = 0;
    actions["Termshow"] = [&](QDialog& d) {
        // Taken after the dialog has opened, so that the repair of the fixed bytes is left out of
        // the blocks.
        from = dev->wire.size();
        click(d, "Button1");
        d.reject();
    };
    open(KeyDialogKind::Termshow, 0);
    std::vector<std::pair<int, int>> blocks;
    for (const Transfer& w : writesSince(from))
        blocks.emplace_back(w.address, w.count);
    // Two holes split the table: byte 13 and byte 61, the code and the option of key 14. That
    // leaves 0..12, 14..60 and 62..79, or 13 + 47 + 18 = 78 bytes.
    EXPECT_EQ(blocks, (std::vector<std::pair<int, int>>{{0xBC5E, 13}, {0xBC6C, 47}, {0xBC9C, 18}}));
    QByteArray expected = standardKeyTable();
    expected[13] = 0x22;
    expected[61] = 0x22;
    EXPECT_EQ(peekTable(Terminal0KeyTable), expected);
}

TEST_F(TerminalDialogs, PinCodeIsWrittenOnOkAsTwoBinaryBytes) {
    online();
    state.TerminalPinOption = true;
    // The first byte holds the last two decimal digits and the second the hundreds: 5 and 2 are
    // read as 205. When writing, 1234 is split into 34 and 12.
    sim.poke(1, static_cast<uint16_t>(terminalPinAddress(6)), 5);
    sim.poke(1, static_cast<uint16_t>(terminalPinAddress(6) + 1), 2);
    int shown = -1;
    actions["Termshow"] = [&](QDialog& d) {
        auto* pin = get<QSpinBox>(d, "SpinEdit1");
        shown = pin->value();
        EXPECT_TRUE(pin->isVisible());
        pin->setValue(1234);
        click(d, "OKBtn");
    };
    open(KeyDialogKind::Termshow, 6);
    EXPECT_EQ(shown, 205);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(terminalPinAddress(6))), 34);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(terminalPinAddress(6) + 1)), 12);

    // Without the option the field is hidden and OK writes the stored code back unchanged.
    state.TerminalPinOption = false;
    actions["Termshow"] = [&](QDialog& d) {
        EXPECT_FALSE(get<QSpinBox>(d, "SpinEdit1")->isVisible());
        click(d, "OKBtn");
    };
    open(KeyDialogKind::Termshow, 6);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(terminalPinAddress(6))), 34);
}

TEST_F(TerminalDialogs, PinLockWritesNothing) {
    QByteArray broken = standardKeyTable();
    // A wrong fixed byte would normally be repaired on opening, so this also shows that the lock
    // holds back the repair.
    broken[33] = 0;
    pokeTable(keyTableAddress(8), broken);
    online();
    state.PinLockEngaged = true;
    // Noted before the dialog opens, in contrast to tests that want to ignore the repair.
    const size_t from = dev->wire.size();
    bool closed = false;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "Button1");
        // OK is the dialog's only way to close: under the lock it closes and writes nothing.
        ASSERT_TRUE(get<QPushButton>(d, "OKBtn")->isEnabled());
        click(d, "OKBtn");
        closed = !d.isVisible();
    };
    open(KeyDialogKind::Termshow, 8);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(writesSince(from).empty());
    // Still the table with the wrong byte: neither the repair, Button1 nor OK changed it.
    EXPECT_EQ(peekTable(keyTableAddress(8)), broken);
}

// OK writes the PIN bytes only when the PIN field was changed: the same bytes are display bytes
// of terminals 16..19, and a stored 96 00 would come back as 32 01 (150 as PIN).
TEST_F(TerminalDialogs, OkWritesThePinBytesOnlyWhenThePinWasChanged) {
    struct Case {
        const char* name;
        bool pinOption;
        // -1 lets the callback skip the field completely. Setting the old value again would not be
        // the same test, since leaving the field alone is the case in question.
        int typed;  // -1: untouched
        uint8_t low, high;
    };
    const Case cases[] = {
        {"field hidden and untouched", false, -1, 0x96, 0x00},
        {"field shown and untouched", true, -1, 0x96, 0x00},
        {"PIN changed to 1234", true, 1234, 34, 12},
    };
    pokeTable(keyTableAddress(8), standardKeyTable());
    online();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two bytes belong to each terminal from BA0E on, so terminal 8 has offsets 16 and 17.
        // 0x96 is 150, more than two decimal digits, so taking it apart and writing it again would
        // change it.
        sim.poke(1, static_cast<uint16_t>(0xBA0E + 16), 0x96);
        sim.poke(1, static_cast<uint16_t>(0xBA0E + 17), 0x00);
        state.TerminalPinOption = c.pinOption;
        const size_t from = dev->wire.size();
        actions["Termshow"] = [&](QDialog& d) {
            if (c.typed >= 0)
                get<QSpinBox>(d, "SpinEdit1")->setValue(c.typed);
            click(d, "OKBtn");
        };
        open(KeyDialogKind::Termshow, 8);
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(0xBA0E + 16)), c.low);
        EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(0xBA0E + 17)), c.high);
        // Checked besides the bytes, because a write of the same values would leave memory
        // unchanged and go unnoticed. The table is the standard one, so no repair adds a write.
        EXPECT_EQ(writesSince(from).empty(), c.typed < 0);
    }
}

TEST_F(TerminalDialogs, PrintGivesOneNonBlankPage) {
    pokeTable(keyTableAddress(1), standardKeyTable());
    online();
    const QString pdf = root + "keys.pdf";
    // Sends the print job to a file that the test can open, so no real printer is involved.
    state.Printer->printToFile(pdf);
    bool buttonsBack = false;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "BitBtn41");
        // The buttons are hidden and Label1 is shown for the printout only. The dialog has to look
        // as before when the click returns.
        buttonsBack = get<QPushButton>(d, "BitBtn41")->isVisible() && get<QPushButton>(d, "OKBtn")->isVisible() &&
                      !get<QLabel>(d, "Label1")->isVisible();
        d.reject();
    };
    open(KeyDialogKind::Termshow, 1);
    EXPECT_TRUE(buttonsBack);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
    // A page count of 1 would also fit an empty page, so the dark pixels are counted as well.
    EXPECT_GT(inkOf(pdfPageImage(pdf, 1)).pixels, 1000);
}

TEST_F(TerminalDialogs, OfflineTheKeysComeFromTheImage) {
    files().create();
    for (int i = 0; i < KeyTableSize; ++i)
        files().poke(1, keyTableAddress(9) + i, static_cast<uint8_t>(standardKeyTable()[i]));
    ASSERT_TRUE(create());
    // The flag makes the dialogs take their data from the image files. The key tables lie in bank
    // 1, so no second-generation type is needed here.
    link->OfflineImageLoaded = true;
    ready();
    actions["Termshow"] = [&](QDialog& d) {
        EXPECT_EQ(keyText(d, "BitBtn18"), "Start 1");
        click(d, "BitBtn18");
        click(d, "OKBtn");
    };
    actions["Termopt"] = [&](QDialog& d) {
        get<QScrollBar>(d, "Spin1")->setValue(9);
        click(d, "OKBtn");
    };
    open(KeyDialogKind::Termshow, 9);
    // Option byte of key 18: 47 + 18 = 65. Only Spin1 was changed, so the option is what shows
    // that the edit reached the image.
    EXPECT_EQ(files().peek(1, keyTableAddress(9) + 47 + 18), 9);
}

// --- terminal 0 and the BRQ keyboard --------------------------------------------------------------

TEST_F(TerminalDialogs, Terminal0ShowsFourFunctionKeys) {
    // Only keys 5 and 8 are given functions: code 57 with option 3 at bytes 4 and 52, code 93 with
    // option 150 at bytes 7 and 55. The two keys between them stay at code 0.
    QByteArray t0(KeyTableSize, '\0');
    t0[4] = 57;
    t0[52] = 3;
    t0[7] = 93;
    t0[55] = 150;
    pokeTable(Terminal0KeyTable, t0);
    online();
    QStringList captions;
    actions["Term0_show"] = [&](QDialog& d) {
        // BitBtn2 comes before BitBtn1 because the names do not follow the order of the keys:
        // BitBtn2 shows key 5.
        for (const char* n : {"BitBtn2", "BitBtn1", "BitBtn3", "BitBtn4"})
            captions << keyText(d, n);
        EXPECT_FALSE(get<QPushButton>(d, "CancelBtn")->isVisible());
        click(d, "BitBtn4");  // F 4 = key 8
        click(d, "OKBtn");
    };
    actions["Termopt"] = [&](QDialog& d) {
        click(d, "RadioButton24");
        click(d, "OKBtn");
    };
    const size_t from = dev->wire.size();
    open(KeyDialogKind::Term0, 0);
    EXPECT_EQ(captions, (QStringList{"Stop 3", "0", "0", "D.0+"}));
    // The fixed bytes were wrong: bytes 32..44 repaired; key 8 written; nothing else.
    std::vector<int> written;
    for (const Transfer& w : writesSince(from))
        written.push_back(w.address);
    // The order matters: the repair on opening comes first, then the code and the option of key 8.
    // from was taken before the dialog opened for this reason.
    EXPECT_EQ(written, (std::vector<int>{Terminal0KeyTable + 32, Terminal0KeyTable + 7, Terminal0KeyTable + 55}));
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(Terminal0KeyTable + 55)), 140);
}

class TerminalBrq : public TerminalDialogs {
protected:
    // A valid BRQ table: the fixed layout with ten functions at bytes 17 to 26 for F1 to F10. Each
    // option byte holds its own index, so a caption tells which byte it came from.
    QByteArray brqTable() const {
        QByteArray t = brqLayout() + QByteArray(32, '\0');
        const int fkeys[] = {11, 12, 13, 14, 56, 58, 57, 81, 82, 98};
        for (int f = 0; f < 10; ++f)
            t[17 + f] = static_cast<char>(fkeys[f]);
        // Example: F1 is key 18 with its option at byte 65, so its caption is 65->1. F10 is key 27
        // with byte 74 and shows RES.74.
        for (int i = 48; i < 80; ++i)
            t[i] = static_cast<char>(i);
        return t;
    }
};

TEST_F(TerminalBrq, OkLeavesARightLayoutAloneAndRepairsAWrongOne) {
    QByteArray t = brqTable();
    // Bytes 16 and 28 are altered on purpose. They do not count as a wrong layout, so the first OK
    // must write nothing.
    t[16] = 0x01;
    t[28] = 0x02;
    pokeTable(keyTableAddress(4), t);
    online();
    QStringList captions;
    actions["brq48_show"] = [&](QDialog& d) {
        captions << keyText(d, "BitBtn3") << keyText(d, "BitBtn12");
        EXPECT_TRUE(get<QToolButton>(d, "BitBtn3")->toolTip().startsWith("F1:"));
        click(d, "BitBtn1");
    };
    size_t from = dev->wire.size();
    open(KeyDialogKind::Brq48, 4);
    EXPECT_TRUE(writesSince(from).empty());
    EXPECT_EQ(captions, (QStringList{"65->1", "RES.74"}));

    // Byte 3 does belong to the layout that is checked, so from here on OK has something to
    // repair.
    sim.poke(1, static_cast<uint16_t>(keyTableAddress(4) + 3), 0x30);
    // A wrong layout is rewritten only after the question; No leaves the table.
    prompts.yesNoAnswers = {false};
    from = dev->wire.size();
    open(KeyDialogKind::Brq48, 4);
    EXPECT_EQ(prompts.questions, std::vector<QString>{line(lang::KeyBulkBrqQuestion).arg(4)});
    EXPECT_TRUE(writesSince(from).empty());
    // The question was answered with no before, so the wrong byte is still there and the same
    // dialog asks again.
    prompts.yesNoAnswers = {true};
    from = dev->wire.size();
    open(KeyDialogKind::Brq48, 4);
    const std::vector<Transfer> w = writesSince(from);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].address, keyTableAddress(4));
    // Only the first 48 bytes go out. The options start at byte 48 and are not part of the layout.
    EXPECT_EQ(w[0].count, 48);
    const QByteArray now = peekTable(keyTableAddress(4));
    // The expected bytes come from a table without the 01 and 02 at bytes 16 and 28, so the
    // rewrite covers these two although they do not trigger it.
    EXPECT_EQ(now.left(48), brqRepaired(brqTable()));
    EXPECT_EQ(now.mid(17, 10), brqTable().mid(17, 10)) << "F1..F10 kept";
    EXPECT_EQ(now.mid(48), brqTable().mid(48)) << "options untouched";
}

TEST_F(TerminalBrq, StandardClearsTheFunctionKeysAndKeepsTheOptions) {
    QByteArray t = brqTable();
    // Byte 16 must survive while byte 0 is set back to the layout. The pair shows that the
    // standard is not a plain overwrite of 48 bytes.
    t[16] = 0x01;
    t[0] = 0x09;
    pokeTable(keyTableAddress(5), t);
    online();
    prompts.yesNoAnswers = {true};
    actions["brq48_show"] = [&](QDialog& d) {
        click(d, "Button1");
        EXPECT_EQ(keyText(d, "BitBtn3"), "");
        d.reject();
    };
    open(KeyDialogKind::Brq48, 5);
    const QByteArray now = peekTable(keyTableAddress(5));
    // Bytes 17 to 26 are F1 to F10. 0x63 is 99, the code for a key without a function, which is
    // why its caption is empty.
    for (int i = 17; i <= 26; ++i)
        EXPECT_EQ(static_cast<uint8_t>(now[i]), 0x63);
    EXPECT_EQ(now[0], 0x00);
    EXPECT_EQ(now[16], 0x01) << "byte 16 keeps its value";
    EXPECT_EQ(now.mid(48), t.mid(48));
}

TEST_F(TerminalBrq, TheOptionsDialogNamesTheFunctionKey) {
    pokeTable(keyTableAddress(3), brqTable());
    online();
    QString header;
    actions["Termopt"] = [&](QDialog& d) {
        header = get<QLabel>(d, "KeyLabel")->text();
        click(d, "CancelBtn");
    };
    actions["brq48_show"] = [&](QDialog& d) {
        // Key 19 has its code at byte 18 and its option at byte 66. The header has to say F2,
        // because the number 19 appears nowhere on this keyboard.
        click(d, "BitBtn4");  // F2 = key 19
        d.reject();
    };
    open(KeyDialogKind::Brq48, 3);
    EXPECT_EQ(header, line(lang::KeyOptEditsKey).arg("F2").arg(3).arg("\"66->2\"")) << "code 12, option 66";
}

TEST_F(TerminalBrq, CancelAfterAModelChangeSaysSoOnce) {
    pokeTable(keyTableAddress(6), brqTable());
    online();
    state.BrqModelChanged = true;
    // BitBtn2 is this dialog's Cancel. The action stays set, so the second opening below is
    // cancelled in the same way.
    actions["brq48_show"] = [&](QDialog& d) { click(d, "BitBtn2"); };
    open(KeyDialogKind::Brq48, 6);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], state.Texts.line(558));
    EXPECT_FALSE(state.BrqModelChanged);
    // The flag was cleared together with the message, so a second Cancel has nothing more to
    // report and the count stays at 1.
    open(KeyDialogKind::Brq48, 6);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(TerminalBrq, CopyTakesAllEightyBytesOfTheSource) {
    pokeTable(keyTableAddress(2), brqTable());
    pokeTable(keyTableAddress(11), standardKeyTable());
    online();
    prompts.yesNoAnswers = {true};
    actions["brq48_show"] = [&](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(11);
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), "Copy #11");
        click(d, "Button1");
        d.reject();
    };
    open(KeyDialogKind::Brq48, 2);
    // The source is a 40-key table and arrives unchanged with codes and options. The copy does not
    // force the BRQ layout onto it.
    EXPECT_EQ(peekTable(keyTableAddress(2)), standardKeyTable());
}

// --- macros -----------------------------------------------------------------------------------

TEST_F(TerminalDialogs, MacroSelectionStoresContactsAndTheStartFlag) {
    files().create();
    // Field n belongs to byte n - 1, so offset 4 appears in SpinEdit5 and the last field,
    // SpinEdit32, is stored at offset 31.
    files().poke(3, mem::MacroSelection + 4, 77);
    // A value other than 0 or 1, to show that the box is ticked for more than just 1 and that OK
    // brings the byte to exactly 1.
    files().poke(3, mem::MacroSelectionFlag, 0x05);
    offlineType4();
    actions["macro_select"] = [&](QDialog& d) {
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit5")->value(), 77);
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox1")->isChecked());
        get<QSpinBox>(d, "SpinEdit32")->setValue(255);
        get<QSpinBox>(d, "SpinEdit1")->setValue(3);
        click(d, "OKBtn");
    };
    openMacroSelection(state, *link, prompts, window.get());
    EXPECT_EQ(files().peek(3, mem::MacroSelection), 3);
    EXPECT_EQ(files().peek(3, mem::MacroSelection + 4), 77);
    EXPECT_EQ(files().peek(3, mem::MacroSelection + 31), 255);
    EXPECT_EQ(files().peek(3, mem::MacroSelectionFlag), 0x01) << "written as exactly 1";

    // Changes the flag and a contact and then leaves through BitBtn42, the Cancel of this dialog.
    actions["macro_select"] = [&](QDialog& d) {
        get<QCheckBox>(d, "CheckBox1")->setChecked(false);
        get<QSpinBox>(d, "SpinEdit1")->setValue(9);
        click(d, "BitBtn42");
    };
    openMacroSelection(state, *link, prompts, window.get());
    EXPECT_EQ(files().peek(3, mem::MacroSelectionFlag), 0x01) << "cancel writes nothing";
    EXPECT_EQ(files().peek(3, mem::MacroSelection), 3);
    EXPECT_EQ(state.SelectedMacro, 0);

    actions["macro_select"] = [&](QDialog& d) {
        get<QCheckBox>(d, "CheckBox1")->setChecked(false);
        click(d, "OKBtn");
    };
    openMacroSelection(state, *link, prompts, window.get());
    // Unticking and OK clear the byte. The earlier Cancel pass made the same change without any
    // effect.
    EXPECT_EQ(files().peek(3, mem::MacroSelectionFlag), 0x00);
}

// Unused steps (behind the last step that is not 00 00) show no function; the first carries the
// end mark. The step tools write the whole macro once (bank 3, step s: code at s - 1, option at
// 47 + s), after a question.
TEST_F(TerminalDialogs, MacroStepsShowTheEndAndTheToolsClearInsertAndDelete) {
    files().create();
    const int a = macroAddress(2);
    // The first step is 0 0 just like an unused one. It still counts as the digit 0, because steps
    // that are not 0 0 follow it.
    const int steps[][2] = {{0, 0}, {56, 12}, {98, 5}};  // the digit 0, input 12, reset 5
    for (int s = 1; s <= 3; ++s) {
        files().poke(3, a + s - 1, static_cast<uint8_t>(steps[s - 1][0]));
        files().poke(3, a + 47 + s, static_cast<uint8_t>(steps[s - 1][1]));
    }
    offlineType4();
    // Reads a step straight from the image as code and option, so the result does not depend on
    // what the dialog displays.
    auto stepBytes = [&](int s) { return std::pair<int, int>{files().peek(3, a + s - 1), files().peek(3, a + 47 + s)}; };
    struct Case {
        const char* tool;
        int step;
        bool answer;
        std::vector<std::pair<int, int>> after;  // steps 1..5
        std::vector<QString> captions;           // steps 1..5
    };
    // The cases run in order on the same macro, each starting with the bytes the one before left.
    // Insert at 2 doubles that step and moves the rest back, delete at 1 moves the rest forward,
    // and clear at 2 empties everything from step 2 on.
    const Case cases[] = {
        {nullptr, 0, false, {{0, 0}, {56, 12}, {98, 5}, {0, 0}, {0, 0}}, {"0", "12 ->", "RESET 5", "Ende", ""}},
        {"ToolInsert", 2, false, {{0, 0}, {56, 12}, {98, 5}, {0, 0}, {0, 0}}, {"0", "12 ->", "RESET 5", "Ende", ""}},
        {"ToolInsert", 2, true, {{0, 0}, {56, 12}, {56, 12}, {98, 5}, {0, 0}}, {"0", "12 ->", "12 ->", "RESET 5", "Ende"}},
        {"ToolDelete", 1, true, {{56, 12}, {56, 12}, {98, 5}, {0, 0}, {0, 0}}, {"12 ->", "12 ->", "RESET 5", "Ende", ""}},
        {"ToolClear", 2, true, {{56, 12}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {"12 ->", "Ende", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.tool ? c.tool : "show") << " " << c.step << " " << c.answer);
        prompts.questions.clear();
        prompts.yesNoAnswers = {c.answer};
        std::vector<QString> captions;
        actions["macro_select"] = [&](QDialog& d) {
            click(d, "BitBtn2");
            click(d, "BitBtn42");
        };
        actions["MacroShow"] = [&](QDialog& d) {
            // The first case has no tool and only looks at the captions. The others choose a tool
            // and then the step it applies to, in that order.
            if (c.tool) {
                click(d, c.tool);
                click(d, QStringLiteral("BitBtn%1").arg(c.step));
                EXPECT_TRUE(get<QRadioButton>(d, "ToolEdit")->isChecked()) << "back to editing";
            }
            for (int s = 1; s <= 5; ++s)
                captions.push_back(keyText(d, QStringLiteral("BitBtn%1").arg(s)));
            // Step 5 is unused in each of these cases. In one of them it carries the end mark, and
            // the hint is the same.
            EXPECT_EQ(get<QToolButton>(d, "BitBtn5")->toolTip(), line(lang::MacroUnusedStep));
            click(d, "BitBtn49");
        };
        openMacroSelection(state, *link, prompts, window.get());
        // One question for each use of a tool, including the one answered with no, and none for
        // just showing the macro.
        EXPECT_EQ(prompts.questions.size(), c.tool ? 1u : 0u);
        for (int s = 1; s <= 5; ++s)
            EXPECT_EQ(stepBytes(s), c.after[static_cast<size_t>(s - 1)]) << "step " << s;
        std::vector<QString> expected;
        // Ende in the table above is only a placeholder here; it is replaced by the text of the
        // language line before the comparison.
        for (const QString& e : c.captions)
            expected.push_back(e == "Ende" ? line(lang::MacroEndMark) : e);
        EXPECT_EQ(captions, expected);
    }
    EXPECT_EQ(files().peek(3, a + 47), 0) << "step 48's code: the macro ends there";
}

TEST_F(TerminalDialogs, MacroStepsAreWrittenInBank3AndStayAfterCancel) {
    files().create();
    files().poke(3, macroAddress(32), 56);
    // A macro has 48 codes followed by 48 options, so the option of step 1 is at offset 48 and
    // that of step 40 at 87.
    files().poke(3, macroAddress(32) + 48, 12);
    offlineType4();
    EXPECT_EQ(macroAddress(32), 0xEB2D);
    QString step1;
    actions["macro_select"] = [&](QDialog& d) {
        click(d, "BitBtn32");
        click(d, "BitBtn42");
    };
    actions["MacroShow"] = [&](QDialog& d) {
        // The macro number is held in state while its steps are shown. It goes back to 0 when the
        // dialogs are closed, as checked at the end.
        EXPECT_EQ(state.SelectedMacro, 32);
        step1 = keyText(d, "BitBtn1");
        // Step 40 is above 32, the limit for options in a key table. A macro has an option byte
        // for each of its steps, so the limit does not apply.
        click(d, "BitBtn40");
        EXPECT_EQ(keyText(d, "BitBtn40"), "RES.12");
        click(d, "BitBtn49");
    };
    actions["Termopt"] = [&](QDialog& d) {
        // Every kind is available for a step above 32.
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton10")->isEnabled());
        click(d, "RadioButton10");
        get<QScrollBar>(d, "Spin1")->setValue(12);
        click(d, "OKBtn");
    };
    openMacroSelection(state, *link, prompts, window.get());
    EXPECT_EQ(step1, "12 ->");
    EXPECT_EQ(files().peek(3, macroAddress(32) + 39), 98);
    EXPECT_EQ(files().peek(3, macroAddress(32) + 47 + 40), 12) << "steps above 32 keep their option";
    // The same address exists in both banks. A write without the right bank would land here.
    EXPECT_EQ(files().peek(1, macroAddress(32) + 39), 0) << "bank 1 untouched";
    EXPECT_EQ(state.SelectedMacro, 0);
}

// --- captions in the chosen language -------------------------------------------------------------

// With the French file chosen, the captions that have lines of their own show the French lines,
// and no text of the dialog is left as the German line of one of them.
class TerminalDialogsInFrench : public TerminalDialogs {
protected:
    void SetUp() override {
        TerminalDialogs::SetUp();
        // The file and the setting have to be in place before the test creates the window, as the
        // captions are loaded from there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
        settings({{rec::Language, "franzoes"}});
        // Both languages are loaded a second time on their own, so that the dialogs are compared
        // with the files and not with the texts the program holds.
        ASSERT_TRUE(french.load(root + "dm_fr.txt"));
        ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    }
    // What d shows: its title, button and label texts, group and tab titles.
    static QStringList shownTexts(QDialog& d) {
        // Includes children that are hidden at the moment, since findChildren does not ask about
        // visibility. A German text on a hidden button is found as well.
        QStringList r{d.windowTitle()};
        for (auto* b : d.findChildren<QAbstractButton*>())
            r << b->text();
        for (auto* l : d.findChildren<QLabel*>())
            r << l->text();
        for (auto* g : d.findChildren<QGroupBox*>())
            r << g->title();
        for (auto* t : d.findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                r << t->tabText(i);
        return r;
    }
    // Object name ("" = the window title) and the line it must show.
    using Expected = std::vector<std::pair<QString, int>>;
    void expectFrench(QDialog& d, const Expected& expected) {
        SCOPED_TRACE(qPrintable(d.objectName()));
        // Within this loop line is the number from the pair and hides the fixture's function of
        // the same name, so the text has to come from french.line.
        for (const auto& [name, line] : expected) {
            // Reads the text through its property, so one check serves buttons, labels and check
            // boxes without knowing the class.
            const QString shown = name.isEmpty() ? d.windowTitle() : get<QWidget>(d, name)->property("text").toString();
            EXPECT_EQ(shown, french.line(line)) << qPrintable(name);
        }
        const QStringList shown = shownTexts(d);
        // Walks through the consecutive numbers of the caption lines. The end must be moved when
        // lines are added after SequenceTableSub, or they go unchecked.
        for (int n = lang::KeyStandardButton; n <= lang::SequenceTableSub; ++n) {
            // Lines that read the same in both languages are skipped, as they could not show
            // whether the German text was left.
            if (german.line(n) != french.line(n)) {
                EXPECT_FALSE(shown.contains(german.line(n))) << "line " << n << " stays German: " << qPrintable(german.line(n));
            }
        }
    }
    LanguageText french;
    LanguageText german;
};

TEST_F(TerminalDialogsInFrench, KeyAndMacroDialogsShowTheFrenchLines) {
    files().create();
    for (int i = 0; i < KeyTableSize; ++i)
        files().poke(1, keyTableAddress(9) + i, static_cast<uint8_t>(standardKeyTable()[i]));
    offlineType4();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    // Notes each dialog that ran its checks. A dialog that failed to open would otherwise pass
    // unnoticed, since the expectations are inside the callbacks.
    std::set<QString> seen;
    auto record = [&](QDialog& d) { seen.insert(d.objectName()); };
    actions["Termopt"] = [&](QDialog& d) {
        record(d);
        expectFrench(d, {{"", lang::KeyOptTitle}});
        click(d, "CancelBtn");
    };
    actions["Termshow"] = [&](QDialog& d) {
        record(d);
        expectFrench(d, {{"Button1", lang::KeyStandardButton}, {"BitBtn41", lang::KeyPrintButton}});
        get<QSpinBox>(d, "SpinEdit2")->setValue(3);
        // The caption is put together from the prefix and the number, so it is compared separately
        // from the fixed lines above.
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), french.line(lang::KeyCopyPrefix) + "3");
        click(d, "BitBtn1");  // the key options dialog
        d.reject();
    };
    actions["brq48_show"] = [&](QDialog& d) {
        record(d);
        expectFrench(d, {{"BitBtn41", lang::KeyPrintButton}});
        get<QSpinBox>(d, "SpinEdit1")->setValue(5);
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), french.line(lang::KeyCopyPrefix) + "5");
        get<QSpinBox>(d, "SpinEdit1")->setValue(0);
        EXPECT_EQ(get<QPushButton>(d, "Button1")->text(), french.line(lang::KeyStandardButton));
        d.reject();
    };
    actions["macro_select"] = [&](QDialog& d) {
        record(d);
        expectFrench(d, {{"", lang::MacroSelectTitle}, {"CheckBox1", lang::MacroSelectStart}});
        const QStringList shown = shownTexts(d);
        EXPECT_TRUE(shown.contains(french.line(lang::MacroSelectContact)));
        click(d, "BitBtn42");
    };
    open(KeyDialogKind::Termshow, 9);
    open(KeyDialogKind::Brq48, 3);
    openMacroSelection(state, *link, prompts, window.get());
    EXPECT_EQ(seen, (std::set<QString>{"Termopt", "Termshow", "brq48_show", "macro_select"}));
}

// The hint of a transmission key names the key in the chosen language, and in the design language
// when the file lacks the line.
TEST(TerminalKeyTexts, TransmissionKeyHintTakesTheKeyFromTheLanguageFile) {
    LanguageText french;
    ASSERT_TRUE(french.load(QStringLiteral(KX_DATA_DIR "/dm_fr.txt")));
    const KeyTexts fromFile = Beschriften(french);
    // The option holds two numbers: the upper four bits select the device, the lower four the key.
    // 0x13 is number 1 with key 3, 0x2F number 2 with key 15; with 0 in the upper part no number
    // is shown.
    const struct {
        int option;
        const char* start;
        int key;
    } cases[] = {{0x00, "QUORBIT", 0}, {0x13, "QUORBIT-Nr. 1", 3}, {0x2F, "QUORBIT-Nr. 2", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(hint_gen(92, c.option, fromFile), QString::fromLatin1(c.start) + french.line(lang::KeyTransmitHintFirst + c.key));
    }
    // Texts that were never loaded from a file stand for a file without the line, so the hint
    // falls back to the built-in German name of key 3.
    EXPECT_EQ(hint_gen(92, 0x13, KeyTexts()), QString::fromUtf8("QUORBIT-Nr. 1  Taste \"hoch\""));
}

}  // namespace

// Every shipped language names the pan/tilt direction and the lens function of each picture key
// (codes 60..67: down, right, left, up, up-right, up-left, down-left, down-right; 68..71: zoom
// in, zoom out, focus near, focus far), never a bare number, and keeps the port number apart
// from the word after it.
TEST(TerminalKeyTexts, PictureKeyHintsNameTheirFunctionInEveryLanguage) {
    // One direction, one diagonal, one zoom and one focus word for each language. They are looked
    // up below under codes 60, 64, 68 and 71.
    const struct {
        const char* file;
        const char* down;
        const char* upRight;
        const char* zoomIn;
        const char* focusFar;
    } languages[] = {{"dm_dt.txt", "unten", "rechts oben", "Zoom hinein", "Fokus fern"},
                     {"dm_eng.txt", "down", "up right", "zoom in", "focus far"},
                     {"dm_fr.txt", "bas", "haut à droite", "zoom avant", "lointaine"},
                     {"dm_sp.txt", "abajo", "arriba derecha", "acercar zoom", "enfoque lejano"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        LanguageText file;
        ASSERT_TRUE(file.load(QStringLiteral(KX_DATA_DIR "/") + QLatin1String(l.file)));
        const KeyTexts t = Beschriften(file);
        // A set drops equal texts, so twelve entries prove that no two of the twelve codes share a
        // hint.
        std::set<QString> hints;
        for (int code = 60; code <= 71; ++code) {
            const QString h = hint_gen(code, 0, t);
            EXPECT_FALSE(h.contains(QRegularExpression(QStringLiteral("[0-9]")))) << code << " " << qPrintable(h);
            hints.insert(h);
        }
        EXPECT_EQ(hints.size(), 12u) << "each key its own hint";
        EXPECT_TRUE(hint_gen(60, 0, t).contains(QString::fromUtf8(l.down)));
        EXPECT_TRUE(hint_gen(64, 0, t).contains(QString::fromUtf8(l.upRight)));
        EXPECT_TRUE(hint_gen(68, 0, t).contains(QString::fromUtf8(l.zoomIn)));
        EXPECT_TRUE(hint_gen(71, 0, t).contains(QString::fromUtf8(l.focusFar)));
        // The options dialog's Label4 lines say the same.
        EXPECT_TRUE(file.line(366).contains(QString::fromUtf8(l.down), Qt::CaseInsensitive));
        // Compared without regard to case, because a line of its own may begin with a capital
        // where the hint has the word in the middle.
        EXPECT_TRUE(file.line(375).contains(QString::fromUtf8(l.zoomIn), Qt::CaseInsensitive));
        // Port 0 and port 7 in two relay modes, the ranges from 160 and from 170.
        for (int option : {160, 167, 170, 177}) {
            const QString h = hint_gen(93, option, t);
            const QString port = QString::number(option % 10);
            // The port must be followed by one blank and then by a word. Without the blank the
            // number would run into the text, and with two of them the pattern would not match
            // either.
            EXPECT_TRUE(h.contains(QRegularExpression(QStringLiteral("D") + port + QStringLiteral(" \\S"))))
                << qPrintable(h);
        }
    }
}

// --- a technician's extras: CSV, copy to several terminals, keys that differ -------------------

namespace {
QByteArray keyCsv(std::initializer_list<const char*> rows) {
    QByteArray r = "key,code,option,label,picture,hint\r\n";
    for (const char* row : rows)
        r += QByteArray(row) + "\r\n";
    return r;
}
}  // namespace

TEST(TerminalKeyImport, PlanFollowsTheKeyOptionsDialogsRules) {
    // The keys as the dialog holds them. The plan contains only differences from this copy, so a
    // row that repeats the standard leads to no change.
    const QByteArray working = keyWorkingCopy(standardKeyTable());
    struct Case {
        const char* what;
        QByteArray csv;
        int terminal;
        bool unlocked;
        bool ok;
        int errorLine;
        int reason;
        // Expected changes in file order. Label, picture and hint of a row have no influence: the
        // first case carries an arbitrary hint and still gives none.
        std::vector<std::tuple<int, int, int>> changes;  // key, code, option
        bool skipped14;
    };
    const Case cases[] = {
        {"unchanged keys write nothing", keyCsv({"1,0,0,0,0,x", "23,11,0,MON1,0,"}), 3, false, true, 0, 0, {}, false},
        {"a changed key", keyCsv({"5,56,12,,0,", "6,5,0,5,0,"}), 3, false, true, 0, 0, {{5, 56, 12}}, false},
        {"keys 33..40 take option 0", keyCsv({"33,59,7,,0,"}), 3, false, true, 0, 0, {{33, 59, 0}}, false},
        {"service-only kind on key 35", keyCsv({"35,56,0,,0,"}), 3, false, false, 2, lang::KeyImportServiceOnly, {}, false},
        {"with the service unlock", keyCsv({"35,56,0,,0,"}), 3, true, true, 0, 0, {{35, 56, 0}}, false},
        {"terminal 0 key 14 is skipped", keyCsv({"14,16,0,,0,", "2,9,0,,0,"}), 0, true, true, 0, 0, {{2, 9, 0}}, true},
        {"key 14 elsewhere is written", keyCsv({"14,16,0,,0,"}), 5, false, true, 0, 0, {{14, 16, 0}}, false},
        {"wrong header", QByteArray("k,code,option,label,picture,hint\r\n1,2,0,,0,\r\n"), 3, false, false, 1, lang::KeyImportBadRow, {}, false},
        {"missing column", keyCsv({"1,2,0,,0"}), 3, false, false, 2, lang::KeyImportBadRow, {}, false},
        {"key 41", keyCsv({"41,2,0,,0,"}), 3, false, false, 2, lang::KeyImportBadNumber, {}, false},
        {"code 256", keyCsv({"4,256,0,,0,"}), 3, false, false, 2, lang::KeyImportBadNumber, {}, false},
        {"a key twice", keyCsv({"4,5,0,,0,", "4,6,0,,0,"}), 3, false, false, 3, lang::KeyImportBadNumber, {}, false},
        {"no number", keyCsv({"4,x,0,,0,"}), 3, false, false, 2, lang::KeyImportBadNumber, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyImportPlan plan;
        EXPECT_EQ(planKeyImport(c.csv, working, c.terminal, c.unlocked, &plan), c.ok);
        std::vector<std::tuple<int, int, int>> changes;
        for (const KeyChange& k : plan.changes)
            changes.emplace_back(k.key, k.code, k.option);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(plan.skippedKey14, c.skipped14);
        // Line and reason are compared only for a refused file. When refused, the list of changes
        // has to be empty as well, so no part of the file is taken over.
        if (!c.ok) {
            EXPECT_EQ(plan.errorLine, c.errorLine);
            EXPECT_EQ(plan.errorLineKind, c.reason);
        }
    }
}

// Export a terminal's keys from the dialog, change two rows, import them into another terminal:
// the file has the columns of kxctl keys export, and the import lands at the table's bytes
// (key k's code at byte k - 1, keys 33..40 at bytes 32, 37, ...; key k's option at 47 + k).
TEST_F(TerminalDialogs, KeyTableCsvRoundTripThroughTheDialog) {
    QByteArray three = standardKeyTable();
    three[4] = 56;   // key 5: input preselection
    three[52] = 12;  //   camera 12
    pokeTable(keyTableAddress(3), three);
    pokeTable(keyTableAddress(4), standardKeyTable());
    online();
    const QString file = root + "keys3.csv";
    // The answer to the dialog's question for a file name, so that no file dialog opens.
    prompts.csvAnswers = {file};
    actions["Termshow"] = [&](QDialog& d) {
        // Noted after the dialog has opened, so that only the export itself is watched.
        const size_t from = dev->wire.size();
        click(d, "ExportCsv");
        EXPECT_TRUE(writesSince(from).empty()) << "exporting writes nothing";
        d.reject();
    };
    open(KeyDialogKind::Termshow, 3);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray csv = f.readAll();
    f.close();
    const QList<QByteArray> rows = csv.split('\n');
    // One header line and 40 keys. The assertion guards the access to the rows below.
    ASSERT_GE(rows.size(), 41);
    EXPECT_EQ(rows[0], "key,code,option,label,picture,hint\r");
    EXPECT_TRUE(rows[5].startsWith("5,56,12,In->12,0,")) << rows[5].toStdString();
    EXPECT_EQ(csv, keyTableCsv(three, Beschriften(state.Texts))) << "the same file as kxctl keys export";

    // Key 33 to the terminal code (59), key 6 to monitor 3 with camera 4.
    csv.replace("\r\n33,73,0,", "\r\n33,59,0,");
    // The pattern starts with the line end so that it matches key 6 only. Without it, the row of
    // another key ending in 6 could match too.
    csv.replace("\r\n6,5,0,", "\r\n6,13,4,");
    // Opening for writing empties the file, so nothing of the longer or older text stays behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    prompts.csvAnswers = {file};
    prompts.yesNoAnswers = {true};
    QString key6;
    actions["Termshow"] = [&](QDialog& d) {
        click(d, "ImportCsv");
        key6 = keyText(d, "BitBtn6");
        d.reject();
    };
    open(KeyDialogKind::Termshow, 4);
    // Three changes, not two: terminal 4 has the standard table, so key 5 from terminal 3 differs
    // as well as the edited keys 6 and 33.
    EXPECT_EQ(prompts.questions, std::vector<QString>{line(lang::KeyImportQuestion).arg(3).arg(4)});
    QByteArray expected = three;
    expected[32] = 59;
    // Key 6 has its code at byte 5 and its option at byte 53. Code 13 is monitor 3, and option 4
    // is the camera.
    expected[5] = 13;
    expected[53] = 4;
    EXPECT_EQ(peekTable(keyTableAddress(4)), expected);
    EXPECT_EQ(key6, "4->3") << "relabelled after the import";
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), line(lang::KeyImportDone).arg(3));

    // A refused file writes nothing and says which line.
    csv.replace("\r\n7,6,0,", "\r\n7,x,0,");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    f.close();
    prompts.csvAnswers = {file};
    prompts.messages.clear();
    size_t from = 0;
    actions["Termshow"] = [&](QDialog& d) {
        // Terminal 5 was given no table, so opening it may repair the fixed bytes. Only writes
        // after this point belong to the import.
        from = dev->wire.size();
        click(d, "ImportCsv");
        d.reject();
    };
    open(KeyDialogKind::Termshow, 5);
    EXPECT_TRUE(writesSince(from).empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].startsWith(line(lang::KeyImportRefused).section('%', 0, 0) + "8")) << qPrintable(prompts.messages[0]);
}

TEST_F(TerminalDialogs, CopyATableToSeveralTerminalsAfterOneQuestion) {
    QByteArray two(KeyTableSize, '\0');
    // Mostly different values in each position, so that a copy to the wrong offset is noticed.
    for (int i = 0; i < KeyTableSize; ++i)
        two[i] = static_cast<char>(i + 1);
    putFixedKeys(two);  // no repair on show
    pokeTable(keyTableAddress(2), two);
    // Three tables with the same filling: 3 and 9 will be chosen as targets, 5 shows that a
    // terminal not chosen is left alone.
    for (int t : {3, 5, 9})
        pokeTable(keyTableAddress(t), QByteArray(KeyTableSize, '\x22'));
    online();
    // No comes first, so the targets are still untouched when the second pass answers yes.
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        prompts.questions.clear();
        prompts.yesNoAnswers = {answer};
        actions["KeyCopyTargets"] = [](QDialog& d) {
            auto& t = static_cast<KeyCopyTargets&>(d);
            EXPECT_FALSE(t.target(2)->isEnabled()) << "not onto itself";
            t.target(3)->setChecked(true);
            t.target(9)->setChecked(true);
            // Confirms the choice of targets only. Whether anything is written is decided by the
            // question that follows.
            t.accept();
        };
        actions["Termshow"] = [](QDialog& d) {
            click(d, "CopyToMany");
            d.reject();
        };
        open(KeyDialogKind::Termshow, 2);
        // A single question names the source and the whole list of targets, so one answer counts
        // for both.
        EXPECT_EQ(prompts.questions, std::vector<QString>{line(lang::KeyCopyToManyQuestion).arg(2).arg("3, 9")});
        EXPECT_EQ(peekTable(keyTableAddress(3)) == two, answer);
        EXPECT_EQ(peekTable(keyTableAddress(9)) == two, answer);
        EXPECT_EQ(peekTable(keyTableAddress(5)), QByteArray(KeyTableSize, '\x22')) << "not chosen";
    }
    EXPECT_EQ(peekTable(keyTableAddress(2)), two);
}

TEST_F(TerminalDialogs, KeysThatDifferFromTheStandardAreMarked) {
    QByteArray t = standardKeyTable();
    t[2] = 57;   // key 3
    t[45] = 60;  // key 38 (table byte 45)
    // Above key 32 the codes are no longer at k - 1. Key 38 is used to show that the comparison
    // follows the real position.
    pokeTable(keyTableAddress(6), t);
    online();
    actions["Termshow"] = [&](QDialog& d) {
        auto& s = static_cast<TTermshow&>(d);
        EXPECT_TRUE(s.key(3)->styleSheet().isEmpty()) << "nothing marked before the box is ticked";
        click(d, "MarkDiffering");
        // Goes through all keys, so that a mark on a key with the standard function would fail
        // too. Colour and hint must agree for each key.
        for (int k = 1; k <= TerminalKeyCount; ++k) {
            const bool differs = k == 3 || k == 38;
            EXPECT_EQ(!s.key(k)->styleSheet().isEmpty(), differs) << k;
            EXPECT_EQ(s.key(k)->toolTip().startsWith(line(lang::KeyDiffersHint)), differs) << k;
        }
        // The second click unticks the box, and the marks have to disappear without the dialog
        // being opened again.
        click(d, "MarkDiffering");
        EXPECT_TRUE(s.key(3)->styleSheet().isEmpty());
        d.reject();
    };
    open(KeyDialogKind::Termshow, 6);
}
