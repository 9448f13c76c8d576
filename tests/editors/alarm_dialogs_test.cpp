// The alarm dialogs opened by their main-window buttons against the simulated matrix or the
// offline images: controls changed by name, OK / Cancel pressed, bytes checked in memory.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "common/language_text.h"
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/alaus.h"
#include "editors/alarms/meld.h"
#include "editors/alarms/meld_sel.h"
#include "editors/alarms/reset1.h"
#include "tests/editors/editor_window_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include "tests/support/pdf_pages.h"

#include <QImage>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <map>

using namespace kx;
using namespace kxtest;

namespace {

// Fixture for the alarm dialogs. A test fills memory, opens a session with online() or offline(),
// stores handlers in `actions` under the dialog's name, then presses a main-window button. The
// handler runs while its dialog is open, so checks inside it see memory before OK or Cancel, and
// checks after EditorButtonClick() see the final bytes.
class AlarmWindow : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        readBaseParametersOffline = true;
    }
    // The type byte is poked here just before the base class connects, so a value a test poked at
    // that address earlier is overwritten. A test that needs another matrix type passes it as the
    // argument.
    void online(int type = 0) {
        sim.poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(type));
        EditorWindowFixture::online();
    }
    // Only remembers the type; prepareImages() puts it into the image files. Tests therefore fill
    // offlinePokes before calling this.
    void offline(int type = 0) {
        offlineType = type;
        EditorWindowFixture::offline();
    }
    // The type byte goes in first, so an entry in offlinePokes for the same address would win over
    // it.
    void prepareImages() override {
        files().poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(offlineType));
        for (auto [a, v] : offlinePokes)
            files().poke(a.first, a.second, v);
    }
    // Stand-ins for the diagram's pictures in the installation directory.
    void pictures() {
        // Without these files the diagram reports missing resources, which would upset the tests
        // that expect no messages. A failed ASSERT here leaves only this helper; the calling test
        // carries on.
        for (const char* f : {"s_pfeil.bmp", "kxt32_kl.bmp", "moni_sl.bmp", "moni_mas.bmp", "moni_al.bmp", "al_zykl.bmp", "vtr_al.bmp"}) {
            QImage img(20, 16, QImage::Format_RGB32);
            img.fill(Qt::darkGray);
            ASSERT_TRUE(img.save(root + f, "BMP"));
        }
    }

    // Centre of an output's field in the diagram, for simulated mouse clicks. Outputs count from
    // 1, eight to a row: output 11 gives column 2, row 1, so the point (200, 290). The two y
    // values cover positions 1 to 16 only.
    static QPoint centre(int position) {
        const int column = (position - 1) % 8, row = (position - 1) / 8;
        return {column * 80 + 40, row == 0 ? 90 : 290};
    }

    // Extra bytes for the offline images as {{bank, address}, value}, applied by prepareImages().
    std::vector<std::pair<std::pair<int, int>, uint8_t>> offlinePokes;
    int offlineType = 0;
};

// --- alarm base parameters (BitBtn13) ---------------------------------------------------------

TEST_F(AlarmWindow, AlarmBaseOkWritesAreasAndSettingsAndSendsTheWindowOffByteAtOnce) {
    // Record of one area: bit 0 of the first byte is on/off and bits 1 to 7 are Monday to Sunday,
    // so 0x8E is 1000 1110: off, with Monday to Wednesday and Sunday set. Start hour, start
    // minute, end hour and end minute follow as two decimal digits per byte.
    const uint8_t area1[5] = {0x8E, 0x07, 0x30, 0x18, 0x00};  // off; Mon, Tue, Wed, Sun
    for (int i = 0; i < 5; ++i)
        sim.poke(1, 0xB819 + i, area1[i]);
    // Areas lie 8 bytes apart. Area 3 is left out and area 1 is stored as off, so exactly these
    // two are off when the dialog opens.
    for (int a : {2, 4, 5, 6, 7, 8})
        sim.poke(1, 0xB819 + 8 * (a - 1), 0x01);
    sim.poke(1, 0xB886, 21);
    sim.poke(1, 0xB888, 0x5A);             // not the dialog's: written as read
    sim.poke(1, 0xB889, 0xF6);             // relay mode 2, other bits set
    // Read as 20, the upper limit; the label then shows 400 ms, so one unit is 20 ms.
    sim.poke(1, 0xB891, 25);               // pulse above 20
    sim.poke(1, TimerResetBaseAddr, 20);   // base time above 15
    // A marker value: if it is gone when the handler runs, the dialog itself sent the window-off
    // byte while opening.
    sim.poke(1, 0xFFF1, 0xEE);
    online(0);
    actions["ALARM_DLG"] = [this](QDialog& d) {
        // Areas 1 and 3 are off: 05 went out on show, before OK.
        EXPECT_EQ(sim.peek(1, 0xFFF1), 0x05);
        EXPECT_EQ(get<QLabel>(d, "Label4")->text(), "21" + line(lang::AlarmLinesSuffix));
        EXPECT_EQ(get<QLabel>(d, "Label3")->text(), line(lang::AlarmRelay0 + 2));
        EXPECT_EQ(get<QLabel>(d, "Label25")->text(), line(lang::AlarmPulsePrefix) + " 400 ms.");
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit17")->value(), 15);
        EXPECT_EQ(get<QLabel>(d, "Label26")->text(), line(lang::AlarmReleaseOff));
        EXPECT_FALSE(get<QLineEdit>(d, "Edit1")->isEnabled());
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox7")->isChecked());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox4")->isChecked());
        // Area 1 on: the window-off byte follows at once.
        click(d, "Button2");
        // The byte holds one bit per area that is off. Areas 1 and 3 gave bits 0 and 2, 0x05; with
        // area 1 switched on only bit 2 is left, 0x04.
        EXPECT_EQ(sim.peek(1, 0xFFF1), 0x04);
        EXPECT_EQ(get<QLabel>(d, "Label26")->text(), line(lang::AlarmReleaseOn));
        EXPECT_TRUE(get<QLineEdit>(d, "Edit1")->isEnabled());
        // Start minute 45; a value without two decimal digits is refused at the field.
        get<QLineEdit>(d, "Edit2")->setText("45");
        // Three digits are turned down and the field goes back to its former 18, while a letter
        // leaves the next field empty. The stored end time is still 18:00 after OK.
        get<QLineEdit>(d, "Edit3")->setText("123");
        EXPECT_EQ(get<QLineEdit>(d, "Edit3")->text(), "18");
        get<QLineEdit>(d, "Edit4")->setText("x");
        EXPECT_EQ(get<QLineEdit>(d, "Edit4")->text(), "");
        // Day boxes are numbered through, seven per area, so box 5 is Friday of area 1 and sets
        // bit 5 (0x20).
        click(d, "CheckBox5");  // Friday
        spin(d, "SpinButton2", true, 2);
        // One press moves the relay mode on from 2, the last one, round to 0.
        click(d, "Button1");  // relay 2 -> 0
        spin(d, "SpinButton3", true);
        // Nothing but the window-off byte before OK.
        EXPECT_EQ(sim.peek(1, 0xB819), 0x8E);
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn13");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"ALARM_DLG"});
    // The first byte is 0x8E with bit 0 from switching on (0x8F) and bit 5 for Friday, so 0xAF.
    // Only the start minute differs in the rest, and the three bytes behind the times stay 0.
    const uint8_t written[8] = {0x8F | 0x20, 0x07, 0x45, 0x18, 0x00, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sim.peek(1, 0xB819 + i), written[i]) << i;
    EXPECT_EQ(sim.peek(1, 0xB886), 23);
    EXPECT_EQ(sim.peek(1, 0xB888), 0x5A);
    // 0xF6 ends in binary 0110, so the lowest two bits hold mode 2. Mode 0 clears them and leaves
    // 0xF4.
    EXPECT_EQ(sim.peek(1, 0xB889), 0xF4) << "relay bits 0..1 to 0, the rest kept";
    // Values that were out of range when read are stored at their limits: 25 becomes 20 here, and
    // the base time of 20 becomes 15 below.
    EXPECT_EQ(sim.peek(1, 0xB891), 20);
    EXPECT_EQ(sim.peek(1, TimerResetBaseAddr), 15);
    EXPECT_EQ(sim.peek(1, 0xB8AF), 1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(AlarmWindow, AlarmBaseCancelWritesNothingButTheWindowOffByte) {
    sim.poke(1, 0xB819, 0x01);
    sim.poke(1, 0xB886, 10);
    online(3);
    actions["ALARM_DLG"] = [](QDialog& d) {
        click(d, "Button2");  // area 1 off
        // 10 plus 300 steps would be 310; the count stops at 255 because types below the second
        // generation keep it in a single byte.
        spin(d, "SpinButton2", true, 300);
        EXPECT_TRUE(get<QLabel>(d, "Label4")->text().startsWith("255")) << "one byte on type 3";
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn13");
    EXPECT_EQ(sim.peek(1, 0xB819), 0x01);
    EXPECT_EQ(sim.peek(1, 0xB886), 10);
    EXPECT_EQ(sim.peek(1, 0x87FA), 0);
    // Area 1 was the only one on, so switching it off sets all eight bits. The byte went out at
    // the click, and Cancel does not take it back.
    EXPECT_EQ(sim.peek(1, 0xFFF1), 0xFF) << "the window-off byte stays as last sent";
}

TEST_F(AlarmWindow, AlarmBaseOfflineOnTypeFiveEditsAreasNineToSixteenInBankTwo) {
    // Area 16 is the eighth record of bank 2. The line count is split over two banks, low byte in
    // bank 1 and high byte in bank 3: 0x012C is 300.
    offlinePokes = {{{2, 0xB819 + 8 * 7}, 0x01}, {{1, 0xB886}, 0x2C}, {{3, 0xB886}, 0x01}};
    offline(5);
    actions["ALARM_DLG"] = [this](QDialog& d) {
        EXPECT_EQ(get<QLabel>(d, "Label4")->text(), "300" + line(lang::AlarmLinesSuffix));
        // Each area has four time fields, numbered through: area 9 starts at Edit33 (4 * 8 + 1)
        // and area 16 at Edit61 (4 * 15 + 1).
        EXPECT_TRUE(get<QLineEdit>(d, "Edit61")->isEnabled());   // area 16
        EXPECT_FALSE(get<QLineEdit>(d, "Edit33")->isEnabled());  // area 9 is off
        // Areas 9 to 16 have a window-off byte of their own in bank 3. Only area 16, bit 7, is on,
        // which leaves 0x7F.
        EXPECT_EQ(files().peek(3, 0xFFF1), 0x7F);
        // A single digit is accepted and stored as 0x06.
        get<QLineEdit>(d, "Edit61")->setText("6");
        click(d, "CheckBox112");  // area 16, Sunday
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn13");
    // Bit 0 was set already, and Sunday adds bit 7: 0x01 becomes 0x81.
    EXPECT_EQ(files().peek(2, 0xB819 + 8 * 7), 0x81);
    EXPECT_EQ(files().peek(2, 0xB819 + 8 * 7 + 1), 0x06);
    EXPECT_EQ(files().peek(1, 0xB886), 0x2C);
    EXPECT_EQ(files().peek(3, 0xB886), 0x01);
    EXPECT_TRUE(prompts.messages.empty());
}

// Adds no behaviour to AlarmWindow, but gives its tests a suite name of their own.
class LinkBanksAlarmWindow : public AlarmWindow {};

// A type 5 over the line: areas 9..16 (bank 2) and the line count's high byte (bank 3) are out of
// reach. Their pages are shown disabled with the hint, and OK writes the rest.
TEST_F(LinkBanksAlarmWindow, AreasNineToSixteenAreShownOutOfReachAndOkWritesTheRest) {
    // Banks 2 and 3 get known values too. They are not expected in the dialog; they show
    // afterwards that OK left both banks untouched.
    sim.poke(1, 0xB819, 0x01);
    sim.poke(1, 0xB886, 0x2C);
    sim.poke(2, 0xB819 + 8 * 7, 0x55);
    sim.poke(3, 0xB886, 0x01);
    online(5);
    actions["ALARM_DLG"] = [this](QDialog& d) {
        auto* pages = get<QTabWidget>(d, "TabbedNotebook1");
        // Page indexes count from 0; the last two of the five pages hold areas 9 to 16.
        for (int page : {3, 4}) {
            EXPECT_FALSE(pages->widget(page)->isEnabled()) << page;
            EXPECT_EQ(pages->tabToolTip(page), "not reachable over this connection");
            EXPECT_EQ(pages->widget(page)->toolTip(), "not reachable over this connection");
        }
        EXPECT_FALSE(get<QLineEdit>(d, "Edit61")->isEnabled());  // area 16
        // Without the high byte 0x01 from bank 3, the count 0x012C shows as its low byte alone,
        // 0x2C or 44.
        EXPECT_EQ(get<QLabel>(d, "Label4")->text(), "44" + line(lang::AlarmLinesSuffix));
        click(d, "Button2");  // area 1 off
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn13");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"ALARM_DLG"});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(sim.peek(1, 0xB819), 0x00) << "area 1 was written";
    // OK writes this byte back as read. Together with the untouched 0x01 in bank 3 the matrix
    // still holds 300 lines, although the dialog showed 44.
    EXPECT_EQ(sim.peek(1, 0xB886), 0x2C) << "the line count keeps its low byte";
    EXPECT_EQ(sim.peek(2, 0xB819 + 8 * 7), 0x55);
    EXPECT_EQ(sim.peek(3, 0xB886), 0x01);
}

// Areas 9..16 exist on the second generation only: on types 0..3 their pages are not offered; on
// types 4 and 5 the five tab captions show in full.
TEST_F(AlarmWindow, AlarmBaseOffersThePagesOfTheTypeAndTheirCaptionsFit) {
    for (int type : {0, 3, 4, 5}) {
        SCOPED_TRACE(type);
        sim.poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(type));
        // Only the first pass connects, so type 0 has to stay first in the list. The later passes
        // change the type byte on the open connection and read it again with ReadBaseParameters().
        if (type == 0)
            online(0);
        link->ReadBaseParameters();
        // Replaced on each pass, since the handler captures the type by value.
        actions["ALARM_DLG"] = [type](QDialog& d) {
            auto* tabs = get<QTabWidget>(d, "TabbedNotebook1");
            const bool second = type >= 4;
            EXPECT_EQ(tabs->isTabVisible(3), second);
            EXPECT_EQ(tabs->isTabVisible(4), second);
            EXPECT_TRUE(tabs->isTabVisible(2));
            // The size hint is the width that all visible tabs need for their full text. If it
            // were larger than the notebook, the tab bar would have to scroll or shorten captions.
            EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->width()) << "every caption in full";
            click(d, "CancelBtn");
        };
        window->EditorButtonClick("BitBtn13");
    }
}

TEST_F(AlarmWindow, AlarmBaseUnderThePinLockSendsNothing) {
    sim.poke(1, 0xB819, 0x01);
    // Without the lock the dialog would overwrite this marker on opening, because areas 2 to 8 are
    // off.
    sim.poke(1, 0xFFF1, 0xEE);
    online(0);
    state.PinLockEngaged = true;
    actions["ALARM_DLG"] = [](QDialog& d) {
        EXPECT_FALSE(get<QPushButton>(d, "OKBtn")->isEnabled());
        click(d, "Button2");
        // OK is pressed although it is disabled, to check that area 1 still stays as it was;
        // Cancel then ends the dialog.
        click(d, "OKBtn");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn13");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"ALARM_DLG"});
    EXPECT_EQ(sim.peek(1, 0xFFF1), 0xEE);
    EXPECT_EQ(sim.peek(1, 0xB819), 0x01);
}

// --- reset and stack (BitBtn15) ---------------------------------------------------------------

TEST_F(AlarmWindow, ResetDialogOkWritesStatesCycleDwellAndCode) {
    sim.poke(1, mem::MonitorCountAddr, 4);
    // The stored value already equals the monitor count, so the upward step in the handler tests
    // the upper limit: it must stay at 4.
    sim.poke(1, 0xB885, 4);
    sim.poke(1, 0xB896, 0xA5);  // carried
    sim.poke(1, 0xB8A0, 0x5A);  // carried
    online();
    actions["Reset_Dlg"] = [this](QDialog& d) {
        EXPECT_EQ(get<QLabel>(d, "Label9")->text(), line(lang::ResetCodeNone));
        EXPECT_EQ(get<QLabel>(d, "Label4")->text(), line(lang::ResetThird1 + 2));
        // Two presses take the third entry from its ResetThird text to its ResetFirst text. Entry
        // 3 is bit 2, which is why 0x04 is expected at both 0xB88A and 0xB897 after OK.
        click(d, "Button3");
        click(d, "Button3");
        EXPECT_EQ(get<QLabel>(d, "Label4")->text(), line(lang::ResetFirst1 + 2));
        spin(d, "SpinButton1", true);  // 4 is MonitorCount: stays
        spin(d, "SpinButton2", true, 3);
        // From "no code" a single step goes straight to 10, so the first half of the code has two
        // digits from the start.
        spin(d, "SpinButton3", true);
        spin(d, "SpinButton6", true, 7);
        // The code is shown as two halves of two digits each, 10 and 07. They are stored as plain
        // numbers in separate bytes, the first half at 0xB8AC and the second at 0xB8AB.
        EXPECT_EQ(get<QLabel>(d, "Label9")->text(), line(lang::ResetCodePrefix) + "1007" + line(lang::ResetCodeSuffix));
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn15");
    EXPECT_EQ(sim.peek(1, 0xB885), 4);
    EXPECT_EQ(sim.peek(1, 0xB88A), 0x04);
    EXPECT_EQ(sim.peek(1, 0xB897), 0x04);
    EXPECT_EQ(sim.peek(1, 0xB8A1), 3);
    EXPECT_EQ(sim.peek(1, 0xB896), 0xA5);
    EXPECT_EQ(sim.peek(1, 0xB8A0), 0x5A);
    EXPECT_EQ(sim.peek(1, 0xB8AC), 10);
    EXPECT_EQ(sim.peek(1, 0xB8AB), 7);
}

TEST_F(AlarmWindow, ResetDialogCancelWritesNothing) {
    // Starts from a code that is set, so the step in the handler would change this byte if Cancel
    // let it through.
    sim.poke(1, 0xB8AC, 12);
    online();
    actions["Reset_Dlg"] = [](QDialog& d) {
        click(d, "Button1");
        spin(d, "SpinButton3", true);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn15");
    EXPECT_EQ(sim.peek(1, 0xB8AC), 12);
    EXPECT_EQ(sim.peek(1, 0xB88A), 0);
}

// The arming access code appears in its field only: not in the failure message of a write that
// stops at it, not in anything the program logs.
QStringList* capturedLog = nullptr;
// Qt takes a plain function as message handler, which cannot capture a test's local list, so the
// list is reached through capturedLog. Messages are collected there and not passed on to the
// previous handler; while the pointer is null they are dropped.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg) {
    if (capturedLog)
        capturedLog->append(msg);
}

TEST_F(AlarmWindow, TheAccessCodeAppearsInNoMessageOrLog) {
    // The halves are plain numbers, decimal 47 and 86, which the dialog joins to 4786.
    sim.poke(1, 0xB8AC, 47);
    sim.poke(1, 0xB8AB, 86);
    online();
    QStringList log;
    capturedLog = &log;
    // Installed after online(), so the log holds only what is reported from here on. The old
    // handler is kept to be put back at the end.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    bool stayedOpen = false;
    actions["Reset_Dlg"] = [&](QDialog& d) {
        EXPECT_TRUE(get<QLabel>(d, "Label9")->text().contains("4786"));
        // The matrix falls silent at the fourth write: the access code.
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 4});
        click(d, "OKBtn");
        // Noted before Cancel closes the dialog: after the failed write, OK must not have accepted
        // it.
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn15");
    // Runs before the handler is put back, so that a message produced during this call is still
    // collected.
    tick();
    qInstallMessageHandler(previous);
    // The list is a local of this test, so the pointer is cleared before it goes out of scope. The
    // ASSERT comes only after this, as its early return would otherwise skip the clean-up.
    capturedLog = nullptr;
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(prompts.messages.empty());
    // The message may name the address that failed, but not the value that was to be written
    // there.
    EXPECT_TRUE(prompts.messages[0].contains("B8AB")) << qPrintable(prompts.messages[0]);
    for (const std::vector<QString>* list : {&prompts.messages, &prompts.retries, &prompts.questions})
        for (const QString& m : *list) {
            EXPECT_FALSE(m.contains("4786")) << qPrintable(m);
            // Also catches a message that gives the two halves apart, for example as two byte
            // values.
            EXPECT_FALSE(m.contains("47") && m.contains("86")) << qPrintable(m);
        }
    for (const QString& m : log)
        EXPECT_FALSE(m.contains("4786")) << qPrintable(m);
}

// --- alarm output diagram (BitBtn14) ------------------------------------------------------------

TEST_F(AlarmWindow, DiagramClickOpensTheOutputAndInKxLadenWritesThePage) {
    pictures();
    sim.poke(1, mem::MonitorCountAddr, 10);
    // Records are 16 bytes long, so output 3 starts at 0xB020 and this byte is 0xB027. It has to
    // survive when the page is written.
    sim.poke(1, 0xB000 + 16 * 2 + 7, 0x3C);  // output 3, byte 7: not an alarm byte
    online();
    // The diagram is already a child of the main window before its button is pressed.
    auto* diagram = window->findChild<TAl_Monitore*>("Al_monitore");
    ASSERT_NE(diagram, nullptr);
    std::vector<int> opened;
    actions["Al_Aus_Dlg"] = [&](QDialog& d) {
        // The output number is the last word of the window title. FormMouseDown() returns only
        // after this dialog has closed, so the list can be checked right after the click.
        opened.push_back(d.windowTitle().section(' ', -1).toInt());
        click(d, "CheckBox1");
        spin(d, "SpinButton1", true, 3);  // chain 0 -> 3
        click(d, "CheckBox6");            // area 3
        click(d, "OKBtn");
    };
    actions["Al_monitore"] = [&](QDialog& d) {
        auto& m = static_cast<TAl_Monitore&>(d);
        auto* load = get<QPushButton>(d, "BitBtn2");
        EXPECT_FALSE(load->isVisible());
        m.FormMouseDown(centre(11).x(), centre(11).y());  // beyond MonitorCount
        EXPECT_TRUE(opened.empty());
        m.FormMouseDown(centre(3).x(), centre(3).y());
        ASSERT_EQ(opened, std::vector<int>{3});
        EXPECT_TRUE(load->isVisible());
        EXPECT_EQ(sim.peek(1, 0xB020), 0) << "nothing written before the button";
        // This button writes the changed page at once, while the diagram stays open; it hides
        // again when the write has succeeded.
        load->click();
        EXPECT_FALSE(load->isVisible());
        EXPECT_TRUE(d.isVisible()) << "the diagram stays open";
        // Bit 7 of byte 0 switches the output's alarm on. Byte 1 has one bit per area, so area 3
        // is 0x04, and the low half of byte 12 is the chain length, 3.
        EXPECT_EQ(sim.peek(1, 0xB020), 0x80);
        EXPECT_EQ(sim.peek(1, 0xB021), 0x04);
        EXPECT_EQ(sim.peek(1, 0xB02C), 0x03);
        EXPECT_EQ(sim.peek(1, 0xB027), 0x3C);
        // Grabbing the dialog forces a paint, so the marks read next belong to the current page.
        d.grab();
        const auto marks = m.marks();
        // A chain of 3 that starts at output 3 covers outputs 3, 4 and 5, which are indexes 2 to
        // 4; output 6 stays unmarked.
        EXPECT_TRUE(marks[2] && marks[3] && marks[4]);
        EXPECT_FALSE(marks[5]);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Al_monitore", "Al_Aus_Dlg"}));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(AlarmWindow, SwitchingDialogChainOfOneAndTheDoubleClickThatAllowsFifteen) {
    pictures();
    sim.poke(1, mem::MonitorCountAddr, 16);
    sim.poke(1, 0xB000 + 16 * 8, 0x80);       // output 9: enabled
    // The low half is the chain length, 0xB or 11, and the high half the number of cameras, 1.
    sim.poke(1, 0xB000 + 16 * 8 + 12, 0x1B);  // chain 11, one camera
    sim.poke(1, 0xB000 + 16 * 8 + 13, 0x85);  // terminal 5, continuous pulse
    online();
    actions["Al_Aus_Dlg"] = [this](QDialog& d) {
        auto& dlg = static_cast<TAl_Aus_Dlg&>(d);
        EXPECT_EQ(d.windowTitle(), line(lang::AlAusTitle) + " 9");
        EXPECT_EQ(get<QLabel>(d, "Label9")->text(), line(lang::AlAusTerminal) + "5.");
        // Five steps up from 11 would give 16, but the ordinary limit is 12. The double click
        // raises it to 15, where the same five steps stop again.
        spin(d, "SpinButton1", true, 5);
        EXPECT_EQ(dlg.working().chain(), 12) << "12 until the double click";
        dlg.FormDblClick();
        spin(d, "SpinButton1", true, 5);
        EXPECT_EQ(dlg.working().chain(), 15);
        // More steps down than the chain is long, to show that it stops at 1 and not at 0.
        spin(d, "SpinButton1", false, 20);
        EXPECT_EQ(dlg.working().chain(), 1);
        EXPECT_FALSE(get<QRadioButton>(d, "RadioButton1")->isEnabled()) << "no chain to push along";
        EXPECT_EQ(get<QLabel>(d, "Label2")->text(), line(lang::AlAusChainOne) + "9");
        // Switching off: chain, cameras and control output still step, terminal and reset not.
        click(d, "CheckBox1");
        EXPECT_TRUE(get<SpinButton>(d, "SpinButton1")->isEnabled());
        EXPECT_TRUE(get<SpinButton>(d, "SpinButton3")->isEnabled());
        EXPECT_FALSE(get<SpinButton>(d, "SpinButton4")->isEnabled());
        EXPECT_FALSE(get<SpinButton>(d, "SpinButton5")->isEnabled());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox11")->isEnabled()) << "areas 9..16 only on the second generation";
        click(d, "CancelBtn");
    };
    actions["Al_monitore"] = [&](QDialog& d) {
        static_cast<TAl_Monitore&>(d).FormMouseDown(centre(9).x(), centre(9).y());
        // The switching dialog edits a working copy, so its chain of 1 and the switched-off box
        // are gone after Cancel.
        EXPECT_FALSE(state.OutputPage.Changed) << "Cancel leaves the page as it was";
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn2")->isVisible());
        // Records count from 0: index 8 is output 9.
        EXPECT_EQ(state.OutputPage.Records[8][12], 0x1B);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Al_monitore", "Al_Aus_Dlg"}));
    EXPECT_EQ(sim.peek(1, 0xB000 + 16 * 8 + 12), 0x1B);
}

TEST_F(AlarmWindow, DiagramLoadThatFailsSaysSoAndKeepsTheButton) {
    pictures();
    sim.poke(1, mem::MonitorCountAddr, 4);
    online();
    actions["Al_Aus_Dlg"] = [](QDialog& d) {
        click(d, "CheckBox1");
        click(d, "OKBtn");
    };
    actions["Al_monitore"] = [&](QDialog& d) {
        auto& m = static_cast<TAl_Monitore&>(d);
        m.FormMouseDown(centre(2).x(), centre(2).y());
        auto* load = get<QPushButton>(d, "BitBtn2");
        ASSERT_TRUE(load->isVisible());
        // The matrix stops answering at the very next data frame, which is the first one of the
        // load.
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::DataFrame, sim.dataFramesSeen() + 1});
        load->click();
        // A failed write keeps both the button and the Changed flag, so the user can press it
        // again without editing anything.
        EXPECT_TRUE(load->isVisible()) << "still modified";
        EXPECT_TRUE(state.OutputPage.Changed);
        EXPECT_TRUE(d.isVisible());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    ASSERT_FALSE(prompts.messages.empty());
    // The message names the block that failed, here the first one at 0xB000.
    EXPECT_TRUE(prompts.messages[0].contains("B000")) << qPrintable(prompts.messages[0]);
}

TEST_F(AlarmWindow, DiagramOkOfflineWritesTheFourBlocksAndAreaOneForAnOutputWithoutArea) {
    pictures();
    // Output 5 starts at 0xB040 with its alarm on and its area byte 0. The third poke is byte 9 of
    // output 16, near the end of the 256-byte page.
    offlinePokes = {{{1, mem::MonitorCountAddr}, 16}, {{1, 0xB000 + 16 * 4}, 0x80}, {{1, 0xB000 + 16 * 15 + 9}, 0x77}};
    offline(2);
    actions["Al_monitore"] = [this](QDialog& d) {
        d.grab();  // a paint: output 5 has alarm switching and no area
        // Offline the separate load button does not appear; the page is written by OK.
        EXPECT_FALSE(get<QPushButton>(d, "BitBtn2")->isVisible());
        EXPECT_EQ(files().peek(1, 0xB041), 0) << "nothing written before OK";
        click(d, "OK");
    };
    window->EditorButtonClick("BitBtn14");
    // Area 1 is bit 0. The output had no area in the images and gets this one when the page is
    // written.
    EXPECT_EQ(files().peek(1, 0xB041), 0x01);
    EXPECT_EQ(files().peek(1, 0xB040), 0x80);
    // A byte from the last record shows that the end of the page is written back as read.
    EXPECT_EQ(files().peek(1, 0xB0F9), 0x77);
}

TEST_F(AlarmWindow, DiagramWithoutItsPicturesSaysSoAndStillOpens) {
    // pictures() is left out on purpose. Several files are missing, yet only one message is
    // expected, and the paint forced in the handler has to manage without them.
    online();
    actions["Al_monitore"] = [](QDialog& d) {
        d.grab();
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "Not enough resources, please end other applications ");
}

TEST_F(AlarmWindow, DiagramPrintsOnePageThatIsNotBlank) {
    pictures();
    sim.poke(1, mem::MonitorCountAddr, 16);
    // Output 1 gets its alarm on, and its byte 12 below means a chain of 5 with two cameras, so
    // the printed diagram has something to show.
    sim.poke(1, 0xB000, 0x83);
    sim.poke(1, 0xB00C, 0x25);
    online();
    const QString pdf = root + "diagram.pdf";
    // Sends the print job to a file, which the checks at the end open again to count pages and
    // ink.
    state.Printer->printToFile(pdf);
    actions["Al_monitore"] = [](QDialog& d) {
        click(d, "BitBtn1");
        // The buttons are hidden while the page is printed, so that they do not appear on it.
        EXPECT_TRUE(get<QPushButton>(d, "BitBtn1")->isVisible()) << "the buttons come back";
        EXPECT_FALSE(get<QLabel>(d, "Label1")->isVisible());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
    const Ink ink = inkOf(pdfPageImage(pdf, 1, 50));
    // Any printed diagram is far above this number of inked pixels, while an empty page has none.
    EXPECT_GT(ink.pixels, 500);
}

// --- detector lines (BitBtn12) and the alarm-system mapping ----------------------------------------

TEST_F(AlarmWindow, DetectorLineOkWritesTheRecordAndRefusesCamerasAboveOneByte) {
    const int a = 0xA800 + 8 * 4;  // line 5
    sim.poke(1, a, 0x0C);           // inactive, bits 2..3 set
    // The last byte of the record does not belong to the dialog and has to come back unchanged.
    sim.poke(1, a + 7, 0x99);
    // Area 1 is on and starts at hour 07, so its check box in the detector dialog can show 07:00.
    sim.poke(1, 0xB819, 0x01);
    sim.poke(1, 0xB81A, 0x07);
    online(0);
    actions["Meld_sel_f"] = [](QDialog& d) {
        auto& grid = static_cast<TMeld_sel_f&>(d);
        // isHidden() is used because a button on a page that is not in front counts as not visible
        // without being hidden itself. Type 0 has 255 lines, so button 256 is hidden and the last
        // tab ends at 255.
        EXPECT_TRUE(grid.lineButton(256)->isHidden());
        EXPECT_FALSE(grid.lineButton(255)->isHidden());
        EXPECT_TRUE(grid.BitBtn1->isHidden());
        EXPECT_EQ(grid.TabbedNotebook1->tabText(2), "201..255");
        grid.lineButton(5)->click();
        click(d, "OK");
    };
    actions["Meld_Dlg"] = [this](QDialog& d) {
        EXPECT_TRUE(d.windowTitle().endsWith(" 5"));
        auto* camera = get<QSpinBox>(d, "SpinEdit1");
        EXPECT_EQ(camera->maximum(), 255);
        EXPECT_TRUE(camera->isEnabled()) << "inactive lines keep the camera fields";
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox13")->text().contains("07:00")) << qPrintable(get<QCheckBox>(d, "CheckBox13")->text());
        // The spin box cuts 300 down to its maximum, so the camera number fits into the single
        // byte that this type stores.
        camera->setValue(300);
        EXPECT_EQ(camera->value(), 255);
        camera->setValue(42);
        click(d, "CheckBox1");
        click(d, "RadioButton1");
        spin(d, "SpinButton1", true, 2);
        click(d, "CheckBox14");  // area 2
        get<QSpinBox>(d, "SpinEdit5")->setValue(79);
        EXPECT_EQ(get<QLabel>(d, "Label1")->text(), line(lang::MeldTimerPrefix) + " 0" + line(lang::MeldTimerSuffix));
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn12");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Meld_sel_f", "Meld_Dlg"}));
    // 0x2F is made up of bit 0 for the active line, bit 1 for the break contact, bits 2 and 3 as
    // read (0x0C), and the two spin steps as 2 in the high half. Then come camera 42, area 2 as
    // bit 1 in byte 5, and alarm position 79.
    const uint8_t written[8] = {0x2F, 42, 0, 0, 0, 0x02, 79, 0x99};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sim.peek(1, a + i), written[i]) << i;
}

// The caption line 803 is the detector dialog's ("Alarmeldelinie Nummer: " + n) in every shipped
// language, no longer the interface dialog's KORVANT label (line 1713); the alarm position of
// camera 1 belongs to an active line.
TEST_F(AlarmWindow, DetectorLineCaptionAndTheFirstAlarmPositionOfAnInactiveLine) {
    for (const char* file : {"dm_dt.txt", "dm_eng.txt", "dm_fr.txt", "dm_sp.txt"}) {
        LanguageText t;
        ASSERT_TRUE(t.load(QStringLiteral(KX_DATA_DIR "/") + QLatin1String(file)));
        EXPECT_NE(t.line(lang::MeldTitle), t.line(lang::SchnittLabel4)) << file;
        EXPECT_FALSE(t.line(lang::MeldTitle).contains(QStringLiteral("KORVANT"), Qt::CaseInsensitive)) << file;
    }
    offlinePokes = {{{1, 0xA800 + 8 * 6}, 0x00}};
    offline(0);
    ASSERT_EQ(line(lang::MeldTitle).toStdString(), "Alarmeldelinie Nummer:");
    actions["Meld_sel_f"] = [](QDialog& d) {
        static_cast<TMeld_sel_f&>(d).lineButton(7)->click();
        click(d, "OK");
    };
    actions["Meld_Dlg"] = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Alarmeldelinie Nummer: 7");
        auto* position = get<QSpinBox>(d, "SpinEdit5");
        EXPECT_FALSE(position->isEnabled()) << "inactive line";
        EXPECT_TRUE(get<QSpinBox>(d, "SpinEdit1")->isEnabled()) << "the cameras stay usable";
        click(d, "CheckBox1");
        EXPECT_TRUE(position->isEnabled());
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
}

// The grid's and the mapping dialog's CSV exports read, write the file and send no write.
TEST_F(AlarmWindow, DetectorAndMappingExportsWriteTheFileAndNothingToTheMatrix) {
    // Two lines give two data rows in the export.
    sim.poke(1, 0xB886, 2);
    // 0x53 has bit 0 for active, bit 1 for a break contact and 5 in the high half, which are the
    // fields "1,break,5" of the first row.
    sim.poke(1, 0xA800, 0x53);
    sim.poke(1, 0xA801, 12);
    sim.poke(1, 0xC1FE + 1, 0x07);
    sim.poke(1, 0xC1FE + 5, 0x19);
    online(0);
    const QString lines = root + "lines.csv", mapping = root + "mapping.csv";
    // One file name for each export, in the order in which the handlers ask for them.
    prompts.csvAnswers = {lines, mapping};
    size_t from = 0;
    actions["Meld_sel_f"] = [&](QDialog& d) {
        // Marks the place on the wire from which transfers count, so traffic from connecting and
        // from opening the grid is left out.
        from = dev->wire.size();
        click(d, "ExportCsv");
        // Called directly, since the button itself is hidden in this set-up.
        static_cast<TMeld_sel_f&>(d).BitBtn1Click();  // the mapping dialog
        click(d, "OK");
    };
    actions["AL_SEL_DLG"] = [](QDialog& d) {
        click(d, "ExportCsv");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
    EXPECT_TRUE(addressesOf(transfersOn(dev->wire, from), 'W').empty());
    QFile a(lines), b(mapping);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = a.readAll().split('\n');
    // The text ends with a line break, so splitting it gives one empty piece after the header and
    // the two lines.
    ASSERT_EQ(rows.size(), 4) << "header, two lines, the end";
    EXPECT_TRUE(rows[1].startsWith("1,1,break,5,,12,0,0,0,")) << rows[1].toStdString();
    // The second column is the first five bytes of the entry written as ten digits. The core line
    // is read from decimal digits, 0007, but the group is a plain binary byte: 0x19 is 25. Empty
    // entries get no row.
    EXPECT_EQ(b.readAll().toStdString(), "entry,number,core_line,slot,detector_line,group\r\n1,0007000000,7,0,0,25\r\n");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(AlarmWindow, DetectorLineCancelWritesNothing) {
    offlinePokes = {{{1, 0xA800}, 0x01}};
    offline(1);
    actions["Meld_sel_f"] = [](QDialog& d) {
        static_cast<TMeld_sel_f&>(d).lineButton(1)->click();
        click(d, "OK");
    };
    actions["Meld_Dlg"] = [](QDialog& d) {
        click(d, "CheckBox1");
        // The second camera is byte 2 of the record, at 0xA802, which must still be 0 at the end.
        get<QSpinBox>(d, "SpinEdit2")->setValue(9);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
    EXPECT_EQ(files().peek(1, 0xA800), 0x01);
    EXPECT_EQ(files().peek(1, 0xA802), 0);
}

TEST_F(AlarmWindow, MappingListAddChangeAndRemoveOneEntryAtATime) {
    // These two bytes in front of the entries hold the display check box and the display number.
    sim.poke(1, 0xC1FC, 0x01);
    sim.poke(1, 0xC1FD, 5);
    // Entry 3 exists and is changed, entry 4 is removed (its fields written as "no group").
    const uint8_t entry3[6] = {0x01, 0x23, 0x04, 0x00, 0x07, 0x10};
    // Entries are 6 bytes long, so entry 3 starts 12 bytes in. Core line, slot and detector line
    // are decimal digits (0123, 04, 0007), while the group is binary: 0x10 is 16.
    for (int i = 0; i < 6; ++i)
        sim.poke(1, 0xC1FE + 12 + i, entry3[i]);
    online(5);
    // Makes the grid show the button to the mapping dialog, so it has to be set before the grid
    // opens.
    state.Lp44Panel = true;
    actions["Meld_sel_f"] = [](QDialog& d) {
        auto& grid = static_cast<TMeld_sel_f&>(d);
        EXPECT_FALSE(grid.lineButton(510)->isHidden());
        ASSERT_FALSE(grid.BitBtn1->isHidden());
        grid.BitBtn1->click();
        click(d, "OK");
    };
    actions["AL_SEL_DLG"] = [this](QDialog& d) {
        auto* n = get<QSpinBox>(d, "SpinEdit1");
        EXPECT_EQ(n->value(), 1);
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit6")->value(), 5);
        EXPECT_TRUE(get<QCheckBox>(d, "CheckBox1")->isChecked());
        // Add entry 1.
        get<QSpinBox>(d, "SpinEdit2")->setValue(25);
        get<QSpinBox>(d, "SpinEdit3")->setValue(7);
        get<QSpinBox>(d, "SpinEdit4")->setValue(3);
        get<QSpinBox>(d, "SpinEdit5")->setValue(12);
        click(d, "OKBtn");
        EXPECT_TRUE(d.isVisible()) << "OK stores and stays";
        // After storing, OK moves on to the next entry, which lets the user fill in a row of
        // entries quickly.
        EXPECT_EQ(n->value(), 2);
        // Entry 2 is empty: same group, core line and slot, the next detector line.
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit2")->value(), 25);
        // These values are only a suggestion on screen: moving to another entry without OK leaves
        // entry 2 empty in the matrix.
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit5")->value(), 13);
        EXPECT_EQ(sim.peek(1, 0xC1FC), 0x01) << "display bytes unwritten";
        // Change entry 3.
        n->setValue(3);
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit3")->value(), 123);
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit2")->value(), 16);
        get<QSpinBox>(d, "SpinEdit2")->setValue(0);  // no group any more
        // Display number 0 means no display, so the check box is cleared and locked, and the next
        // OK writes both display bytes as 0.
        get<QSpinBox>(d, "SpinEdit6")->setValue(0);
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox1")->isEnabled());
        EXPECT_FALSE(get<QCheckBox>(d, "CheckBox1")->isChecked());
        click(d, "OKBtn");
        EXPECT_EQ(n->value(), 4);
        // Cancel only closes here; the entries stored by the two earlier presses of OK remain.
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Meld_sel_f", "AL_SEL_DLG"}));
    const uint8_t first[6] = {0x00, 0x07, 0x03, 0x00, 0x12, 0x19};
    // Only the group byte becomes 0; the other fields of the entry stay as they were.
    const uint8_t third[6] = {0x01, 0x23, 0x04, 0x00, 0x07, 0x00};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sim.peek(1, 0xC1FE + i), first[i]) << i;
        EXPECT_EQ(sim.peek(1, 0xC1FE + 6 + i), 0) << "entry 2 untouched";
        EXPECT_EQ(sim.peek(1, 0xC1FE + 12 + i), third[i]) << i;
    }
    EXPECT_EQ(sim.peek(1, 0xC1FC), 0);
    EXPECT_EQ(sim.peek(1, 0xC1FD), 0);
    EXPECT_TRUE(prompts.messages.empty());
}

// Enter in the list-number field moves to the entry typed and writes nothing (it used to press
// the default OK and create an entry); the delete button writes the shown entry empty.
TEST_F(AlarmWindow, MappingEnterInTheListNumberMovesAndDeleteEmptiesTheEntry) {
    const uint8_t entry7[6] = {0x01, 0x23, 0x04, 0x00, 0x07, 0x10};
    // Entry 7 starts 6 * 6 = 36 bytes into the list.
    for (int i = 0; i < 6; ++i)
        sim.poke(1, 0xC1FE + 36 + i, entry7[i]);
    online(5);
    state.Lp44Panel = true;
    actions["Meld_sel_f"] = [](QDialog& d) {
        static_cast<TMeld_sel_f&>(d).BitBtn1->click();
        click(d, "OK");
    };
    size_t from = 0;
    actions["AL_SEL_DLG"] = [&](QDialog& d) {
        auto* n = get<QSpinBox>(d, "SpinEdit1");
        // Taken once the dialog is open, so only commands caused by the keys and buttons below are
        // counted.
        from = dev->wire.size();
        auto key = [n](int k, const QString& text) {
            // The key event goes straight to the spin box and is handled before sendEvent()
            // returns, so its effect can be checked at once.
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
            QCoreApplication::sendEvent(n, &press);
        };
        // With the old number selected, the typed 7 replaces it; otherwise the digit would be
        // added to the 1 already shown.
        n->selectAll();
        key(Qt::Key_7, QStringLiteral("7"));
        key(Qt::Key_Return, QStringLiteral("\r"));
        EXPECT_EQ(n->value(), 7);
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit3")->value(), 123) << "entry 7 shown";
        EXPECT_TRUE(dev->commandAddresses('!', from).empty()) << "Enter wrote nothing";
        EXPECT_TRUE(d.isVisible());
        click(d, "DeleteBtn");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
    // Exactly one write command, at the start of entry 7: the six bytes go out together and no
    // other entry or display byte is sent.
    EXPECT_EQ(dev->commandAddresses('!', from), std::vector<int>{0xC1FE + 36});
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sim.peek(1, 0xC1FE + 36 + i), 0) << i;
    EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace

// --- captions in French -----------------------------------------------------------------------

TEST_F(AlarmWindow, FrenchFileCaptionsTheMappingDialogAndTheDayHintsOfAreasNineToSixteen) {
    // The file has to be in the installation directory before the session starts, because the
    // language set below is loaded from there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    settings({{rec::Language, "franzoes"}});
    pictures();
    sim.poke(1, mem::MonitorCountAddr, 10);
    online(5);
    state.Lp44Panel = true;
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    LanguageText german;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    // Which caption of a control shows a line: its text or its hover hint.
    enum class Shows { Text, Hint };
    // One row of the table: the control's name, where it shows its caption, and the language line
    // expected there.
    struct Caption {
        const char* name;
        Shows what;
        int line;
    };
    const Caption mapping[] = {
        {"Label1", Shows::Text, lang::AlSelLabel1},          {"Label3", Shows::Text, lang::AlSelLabel3},
        {"Label4", Shows::Text, lang::AlSelLabel4},          {"Label5", Shows::Text, lang::AlSelLabel5},
        {"Label6", Shows::Text, lang::AlSelLabel6},          {"Label7", Shows::Text, lang::AlSelLabel7},
        {"CheckBox1", Shows::Text, lang::AlSelCheckBox1},    {"OKBtn", Shows::Hint, lang::AlSelOkHint},
        {"CancelBtn", Shows::Hint, lang::AlSelCancelHint},   {"SpinEdit1", Shows::Hint, lang::AlSelEntryHint},
        {"SpinEdit2", Shows::Hint, lang::AlSelGroupHint},    {"SpinEdit3", Shows::Hint, lang::AlSelCoreLineHint},
        {"SpinEdit4", Shows::Hint, lang::AlSelSlotHint},     {"SpinEdit5", Shows::Hint, lang::AlSelLineHint},
        {"SpinEdit6", Shows::Hint, lang::AlSelDisplayHint},
    };
    // Checks one caption against the French text. An ASSERT returns only from this lambda, so a
    // missing control does not stop the remaining ones from being checked.
    auto expectFrench = [&](QWidget* w, const QString& shown, int n, const QString& what) {
        ASSERT_NE(w, nullptr) << qPrintable(what);
        // An empty line would match an empty caption, so it is ruled out first. The comparison
        // with the German line then shows that the caption was really translated.
        EXPECT_FALSE(line(n).isEmpty()) << qPrintable(what);
        EXPECT_EQ(shown, line(n)) << qPrintable(what);
        EXPECT_NE(shown, german.line(n)) << qPrintable(what) << " stays German";
    };
    actions["Meld_sel_f"] = [](QDialog& d) {
        static_cast<TMeld_sel_f&>(d).BitBtn1->click();
        click(d, "OK");
    };
    actions["AL_SEL_DLG"] = [&](QDialog& d) {
        expectFrench(&d, d.windowTitle(), lang::AlSelTitle, "title");
        for (const Caption& c : mapping) {
            auto* w = d.findChild<QWidget*>(c.name);
            QString shown;
            // A missing control leaves the text empty and is reported by expectFrench(). A Text
            // row that is not a label is cast to a button without a check, so new rows of that
            // kind must name a label or a button.
            if (w)
                shown = c.what == Shows::Hint        ? w->toolTip()
                        : qobject_cast<QLabel*>(w)   ? static_cast<QLabel*>(w)->text()
                                                     : static_cast<QAbstractButton*>(w)->text();
            expectFrench(w, shown, c.line, c.name);
        }
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn12");
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Meld_sel_f", "AL_SEL_DLG"}));

    // The weekday boxes of areas 9..16 carry the same hints as those of areas 1..8.
    actions["ALARM_DLG"] = [&](QDialog& d) {
        // Area 1 is the reference, and areas 9 and 16 are the first and last of the second group.
        for (int area : {1, 9, 16})
            for (int day = 1; day <= 7; ++day) {
                // Seven boxes per area: Monday of area 9 is CheckBox57 and Sunday of area 16 is
                // CheckBox112.
                const QString name = QStringLiteral("CheckBox%1").arg(7 * (area - 1) + day);
                auto* box = d.findChild<QCheckBox*>(name);
                // Monday to Saturday are consecutive language lines, while Sunday has a constant
                // of its own.
                expectFrench(box, box ? box->toolTip() : QString(),
                             day == 7 ? lang::WeekdayHintSunday : lang::WeekdayHintMonday + day - 1, name);
            }
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn13");
    EXPECT_EQ(prompts.dialogs.back(), "ALARM_DLG");

    // The alarm diagram's load button (shown once an output changed) has its hint.
    actions["Al_monitore"] = [&](QDialog& d) {
        // No output has been changed, so the button is still hidden, but its hint can be read all
        // the same.
        auto* load = get<QPushButton>(d, "BitBtn2");
        expectFrench(load, load ? load->toolTip() : QString(), lang::AlMoniBitBtn2Hint, "BitBtn2");
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn14");
    EXPECT_EQ(prompts.dialogs.back(), "Al_monitore");
}
