// The interface dialog: its codes and steps, its bytes against the simulated matrix and the
// offline images, and the dialog opened by BitBtn18 online and offline.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "editors/system/schnitt.h"
#include "tests/editors/editor_window_fixture.h"
#include "tests/link/link_fixture.h"
#include "tests/support/captions.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

using namespace kx;
using namespace kxtest;

namespace {

// --- codes ------------------------------------------------------------------------------------

TEST(InterfaceCodes, BaudAndFormatCodesBothWays) {
    // One row works for both directions: the button must give the code and the code must give the
    // button back. The same struct serves COM2..COM4 and COM1, whose codes differ.
    struct BaudCase {
        bool type4;
        int button;
        uint8_t code;
    };
    // COM2..COM4: the first button is 1200 except on type 4, where it is 2400.
    const BaudCase port[] = {{false, 0, 0x33}, {false, 1, 0x44}, {false, 2, 0x55}, {false, 3, 0x66}, {false, 4, 0x88},
                             {true, 0, 0x44},  {true, 1, 0x55},  {true, 2, 0x66},  {true, 3, 0x88},  {true, 4, 0x99}};
    // On type 4 the whole row shifts by one button: 0x44 is button 1 on the other types but button
    // 0 there. A code therefore means nothing without the type4 flag, and both functions take it.
    for (const BaudCase& c : port) {
        SCOPED_TRACE(testing::Message() << "type4 " << c.type4 << " button " << c.button);
        EXPECT_EQ(portBaudCode(c.button, c.type4), c.code);
        EXPECT_EQ(portBaudButton(c.code, c.type4), c.button);
    }
    EXPECT_EQ(portBaudButton(0x99, false), std::nullopt) << "38400 has no button before type 4";
    EXPECT_EQ(portBaudButton(0x33, true), std::nullopt) << "1200 has no button on type 4";
    // 0x77 lies between the codes of buttons 3 and 4 (0x66 and 0x88), so decoding has to match
    // exact codes and not pick the nearest one.
    EXPECT_EQ(portBaudButton(0x77, false), std::nullopt);

    // COM1: codes 3..6, on type 4 4..7.
    const BaudCase com1[] = {{false, 0, 3}, {false, 3, 6}, {true, 0, 4}, {true, 3, 7}};
    // In these rows the code is the button plus 3, or plus 4 on type 4: button 3 gives 6 or 7.
    // Only the first and last buttons are tried.
    for (const BaudCase& c : com1) {
        SCOPED_TRACE(testing::Message() << "COM1 type4 " << c.type4 << " button " << c.button);
        EXPECT_EQ(com1BaudCode(c.button, c.type4), c.code);
        EXPECT_EQ(com1BaudButton(c.code, c.type4), c.button);
    }
    // 7 is the top code of type 4 and 3 the bottom code of the other types; each must decode to no
    // button on the wrong side.
    EXPECT_EQ(com1BaudButton(7, false), std::nullopt);
    EXPECT_EQ(com1BaudButton(3, true), std::nullopt);

    // A format is a pair of bytes, and neither is enough alone: 0x23 is the first byte of buttons
    // 0 and 3, and 0x27 is the second byte of buttons 1, 2 and 3. The same bytes swapped, 0x2F
    // then 0x23, match no button.
    struct FormatCase {
        uint8_t a, b;
        std::optional<int> button;
    };
    const FormatCase formats[] = {{0x23, 0x2F, 0}, {0x33, 0x27, 1}, {0x22, 0x27, 2}, {0x23, 0x27, 3},
                                  {0x2F, 0x23, std::nullopt}, {0x00, 0x00, std::nullopt}};
    for (const FormatCase& c : formats)
        EXPECT_EQ(portFormatButton(c.a, c.b), c.button) << std::hex << int(c.a) << " " << int(c.b);

    // The port also comes from two bytes together. Three of the four combinations name a port; the
    // fourth, 0x15 with 0x30, must stay unrecognised and not fall back to a neighbour.
    EXPECT_EQ(subCentralPort(0x05, 0x03), 0);
    EXPECT_EQ(subCentralPort(0x05, 0x30), 1);
    EXPECT_EQ(subCentralPort(0x15, 0x03), 2);
    EXPECT_EQ(subCentralPort(0x15, 0x30), std::nullopt);
}

TEST(InterfaceCodes, TerminalAddressAndTimeoutSteps) {
    // The byte is 0 for no terminal, or 128 plus the address: 129 is address 1 and 160 is address
    // 32.
    struct Case {
        uint8_t from;
        bool up;
        uint8_t to;
    };
    // Values outside the two legal forms are brought back by one step: 100 goes up to 129 or down
    // to 0, and 200 goes up to 0. At 160 a further step up stays put and does not wrap.
    const Case terminal[] = {{0, true, 129},     {129, true, 130}, {159, true, 160}, {160, true, 160},  // 32 stays 32
                             {200, true, 0},     {129, false, 0},  {130, false, 129}, {0, false, 0},
                             {100, true, 129},   {100, false, 0}};
    for (const Case& c : terminal)
        EXPECT_EQ(stepDirectTerminal(c.from, c.up), c.to) << int(c.from) << (c.up ? " up" : " down");
    // Legal values are 0 and 20..255, so a step jumps the gap in both directions: 0 up gives 20,
    // and 20 down gives 0. A stray 5 goes up to 20, and 255 does not overflow to 0.
    const Case timeout[] = {{0, true, 20}, {20, true, 21}, {254, true, 255}, {255, true, 255},
                            {20, false, 0}, {21, false, 20}, {0, false, 0},  {5, true, 20}};
    for (const Case& c : timeout)
        EXPECT_EQ(stepTimeout(c.from, c.up), c.to) << int(c.from) << (c.up ? " up" : " down");
}

TEST(InterfaceRoles, OnePrinterPortAndOnePeripheralOnCom3) {
    InterfaceSettings s;
    // The first three bytes belong to COM2..COM4 in that order: bit 0 says the port sends
    // messages, bit 7 marks the printer. 0x81 at index 2 therefore puts the printer on COM4. Index
    // 4 is COM3's time-out.
    s.messages = {0x01, 0x00, 0x81, 30, 40, 50};
    EXPECT_EQ(s.printerPort(), 2);
    EXPECT_FALSE(s.choosePrinterPort(1)) << "COM3 sends no messages";
    EXPECT_EQ(s.messages[1], 0x00);
    EXPECT_EQ(s.messages[2], 0x81) << "a refused choice leaves the printer where it was";
    // Moving the printer shifts only bit 7: COM2 goes from 0x01 to 0x81 and COM4 drops from 0x81
    // to 0x01, so both still send messages.
    EXPECT_TRUE(s.choosePrinterPort(0));
    EXPECT_EQ(s.messages[0], 0x81);
    EXPECT_EQ(s.messages[2], 0x01);
    // Clearing takes bit 7 away but leaves bit 0, so the port stays a message port without a
    // printer.
    s.clearPrinterPort();
    EXPECT_EQ(s.printerPort(), std::nullopt);
    EXPECT_EQ(s.messages[0], 0x01);

    // One byte names COM3's peripheral: unticking a box that is not the current one clears nothing.
    s.setCom3Peripheral(Com3Galmor, true);
    EXPECT_EQ(s.peripheral[0], Com3Galmor);
    EXPECT_EQ(s.messages[4], 0) << "GALMOR on COM3 runs without time-out";
    s.setCom3Peripheral(Com3Belvas, false);
    EXPECT_EQ(s.peripheral[0], Com3Galmor);
    // Choosing another peripheral replaces the current one directly, with no need to untick GALMOR
    // first.
    s.setCom3Peripheral(Com3Wqx, true);
    EXPECT_EQ(s.peripheral[0], Com3Wqx);
    s.setCom3Peripheral(Com3Wqx, false);
    EXPECT_EQ(s.peripheral[0], 0);

    // Control through a port: default addresses 11..13, kept when already set.
    s.portControl = {0, 0x85, 0, 0, 0, 0};
    s.setPortControl(0, true);
    s.setPortControl(1, true);
    s.setPortControl(2, true);
    EXPECT_EQ(s.portControl[0], 0x8B);
    EXPECT_EQ(s.portControl[1], 0x85);
    EXPECT_EQ(s.portControl[2], 0x8D);
    // Switching control off zeroes the whole byte, so the address 5 is gone; it is not kept behind
    // a cleared bit 7.
    s.setPortControl(1, false);
    EXPECT_EQ(s.portControl[1], 0);

    // The pair is port, then number, and the two are zero together: choosing port 2 with no number
    // supplies number 1, and setting the number to 0 clears the port as well.
    s.quorbit = {0, 0};
    s.chooseQuorbitPort(2);
    EXPECT_EQ(s.quorbit, (std::array<uint8_t, 2>{2, 1}));
    s.setQuorbitNumber(7);
    EXPECT_EQ(s.quorbit, (std::array<uint8_t, 2>{2, 7}));
    s.setQuorbitNumber(0);
    EXPECT_EQ(s.quorbit, (std::array<uint8_t, 2>{0, 0}));
}

// --- bytes against the simulated matrix ---------------------------------------------------------

class InterfaceBytes : public LinkFixture {
protected:
    // Pass the wire length noted before the step under test; earlier traffic, such as the load,
    // then stays out of the result.
    std::vector<Transfer> since(size_t from) const { return transfersOn(dev->wire, from); }
};

TEST_F(InterfaceBytes, Type0StoresThePortsAndKeepsWhatItDoesNotOwn) {
    // Kept bytes and a lock value above 20 inside the 44-byte block.
    sim.poke(1, 0xB898, 33);           // SystemBlock+58
    // The block runs from 0xB882 for 44 bytes, up to 0xB8AD. It is written back as a whole, so a
    // foreign byte in it survives only if the store returns what the load read.
    sim.poke(1, 0xB890, 0x5A);         // another dialog's byte inside the block
    sim.poke(1, 0xB970, 0xA7);         // SystemBlock+274
    for (int k = 0; k < 5; ++k)
        sim.poke(1, 0xBA99 + k, 0x10 + k);  // scanner link
    sim.poke(1, 0xBC9B, 0x05);         // COM1 4800
    sim.poke(1, 0xBC9C, 0xEE);         // byte 62 of terminal 0's key table: not ours
    // 0x77 and the pair 0x12, 0x34 decode to no button. They test that a port nobody changed is
    // stored from its raw bytes and not from a missing button.
    sim.poke(1, 0xB8BA, 0x77);         // COM2 baud code without a button
    sim.poke(1, 0xB8B2, 0x12);         // COM2 format without a button
    sim.poke(1, 0xB8B3, 0x34);
    // 0x07 with 0x07 matches none of the known pairs, so the later store must leave these three
    // bytes out altogether.
    sim.poke(1, 0xB961, 0x07);         // no recognised sub-central port
    sim.poke(1, 0xB962, 0x07);
    sim.poke(1, 0xB963, 0x07);
    sim.poke(1, 0xBA6E, 1);
    MatrixAccess access(*link);
    InterfaceSettings s = loadInterfaceSettings(access);
    ASSERT_FALSE(access.failed());
    EXPECT_EQ(s.matrixType, 0);
    EXPECT_EQ(s.block.size(), SchnittBlockSize);
    EXPECT_EQ(s.modem, 1);

    // COM3 "7,E,1" at 19200; the station number 12; a KXT 48 with address 32 on COM4.
    s.choosePortFormat(1, 2);
    // Port indexes count from COM2, so 1 is COM3. Button 4 is 0x88 on type 0 and lands at 0xB8BA +
    // 1; the format pair lands at 0xB8B2 + 2 and the byte after it.
    s.choosePortBaud(1, 4);
    s.station = 12;
    // 160 is 128 + 32. Index 2 is COM4, so the byte is expected as 0xA0 at 0xB918 + 2.
    s.directTerminal[2] = 160;
    // Noted after the load, so the address list further down holds the transfers of the store
    // alone.
    const size_t from = dev->wire.size();
    storeInterfaceSettings(access, s);
    ASSERT_FALSE(access.failed());

    EXPECT_EQ(sim.peek(1, 0xB8B4), 0x22);
    EXPECT_EQ(sim.peek(1, 0xB8B5), 0x27);
    EXPECT_EQ(sim.peek(1, 0xB8BB), 0x88);
    // The station is stored as BCD: 12 becomes 0x12, not 0x0C. The link's own StationNumber keeps
    // the plain number and has to be updated by the same store.
    EXPECT_EQ(sim.peek(1, 0xB8AD), 0x12);
    EXPECT_EQ(link->StationNumber, 12);
    EXPECT_EQ(sim.peek(1, 0xB91A), 0xA0);
    EXPECT_EQ(sim.peek(1, 0xB898), 0) << "a lock value above 20 goes back as 0";
    EXPECT_EQ(sim.peek(1, 0xB890), 0x5A);
    EXPECT_EQ(sim.peek(1, 0xB970), 0xA7);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(sim.peek(1, 0xBA99 + k), 0x10 + k);
    EXPECT_EQ(sim.peek(1, 0xBC9B), 0x05);
    EXPECT_EQ(sim.peek(1, 0xBC9C), 0xEE);
    EXPECT_EQ(sim.peek(1, 0xB8BA), 0x77) << "a code without a button goes back as read";
    EXPECT_EQ(sim.peek(1, 0xB8B2), 0x12);
    EXPECT_EQ(sim.peek(1, 0xB8B3), 0x34);
    EXPECT_EQ(sim.peek(1, 0xBA6E), 1);

    const std::vector<Transfer> t = since(from);
    const std::vector<int> writes = addressesOf(t, 'W');
    // OK order; no sub-central port without a recognised port, and nothing in bank 3.
    const std::vector<int> expected = {0xB882, 0xBC9B, 0xB8B2, 0xB8BA, 0xB96C, 0xB918, 0xB964, 0xB976, 0xB980,
                                       0xB8AD, 0xB95E, 0xB882, 0xBA6E, 0xBA99, 0xBAA2};
    // Comparing the full list fixes the order and also catches an extra or a missing write, which
    // checking single bytes would not show.
    EXPECT_EQ(writes, expected);
    for (const Transfer& w : writesOf(t)) {
        // A longer write here would run into 0xBC9C, which holds 0xEE and belongs to the key
        // table.
        if (w.address == 0xBC9B) {
            EXPECT_EQ(w.count, 1) << "only byte 61 of terminal 0's key table";
        }
    }
}

TEST_F(InterfaceBytes, SubCentralPortWqxAndTheKorvantFlags) {
    sim.poke(1, 0xB977, 0xFE);  // bit 0 clear, other bits set: only bit 0 is written
    sim.poke(1, 0xB978, 0x03);
    // The WQX station is a 16-bit number with the low byte first, so these two bytes hold 0x1234.
    // The load must still report 0, because COM3 does not carry WQX yet.
    sim.poke(1, 0xA580, 0x34);
    sim.poke(1, 0xA581, 0x12);
    // The low digit C is not decimal, so the byte cannot be turned into a number and back. It
    // survives only if an unchanged station is stored from its raw byte.
    sim.poke(1, 0xB8AD, 0x9C);  // a station byte that is no BCD number
    MatrixAccess access(*link);
    InterfaceSettings s = loadInterfaceSettings(access);
    EXPECT_EQ(s.wqxStation, 0) << "0xA580 is read only while COM3 carries WQX";
    s.chooseSubCentralPort(2);
    s.messages[4] = 50;
    s.setCom3Peripheral(Com3Wqx, true);
    s.wqxStation = 0x4321;
    storeInterfaceSettings(access, s);
    // Port 2 is stored as its index at 0xB961, followed by the pair 0x15, 0x03 that
    // subCentralPort() decodes to 2.
    EXPECT_EQ(sim.peek(1, 0xB961), 0x02);
    EXPECT_EQ(sim.peek(1, 0xB962), 0x15);
    EXPECT_EQ(sim.peek(1, 0xB963), 0x03);
    EXPECT_EQ(sim.peek(1, 0xB976), 0x81);
    EXPECT_EQ(sim.peek(1, 0xB969), 0) << "WQX on COM3 forces its time-out to 0";
    EXPECT_EQ(sim.peek(1, 0xA580), 0x21);
    EXPECT_EQ(sim.peek(1, 0xA581), 0x43);
    // The upper bits are not preserved: 0xFE ends as 0x00 and 0x03 as 0x01, since the store writes
    // a byte holding nothing but bit 0.
    EXPECT_EQ(sim.peek(1, 0xB977), 0x00);
    EXPECT_EQ(sim.peek(1, 0xB978), 0x01);
    EXPECT_EQ(sim.peek(1, 0xB8AD), 0x9C) << "an untouched station byte goes back as read";

    // Shown again: the station number is read back while COM3 carries WQX.
    EXPECT_EQ(loadInterfaceSettings(access).wqxStation, 0x4321);
}

// --- bytes against the offline images (type 4 uses bank 3) --------------------------------------

class InterfaceImages : public ::testing::Test {
protected:
    // The root needs its trailing slash because ImageFiles joins directory and file name without
    // one. The device factory returns a null pointer, so there is no serial line and the link has
    // to work from the images just created.
    void SetUp() override {
        root = dir.path() + "/";
        files = std::make_unique<ImageFiles>(root);
        files->create();
        link = std::make_unique<MatrixLink>(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, root);
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
    }
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<ImageFiles> files;
    VirtualClock clock;
    SilentLinkUi ui;
    // Declared last and so destroyed first, before the clock, the UI and the temporary directory
    // it was built with.
    std::unique_ptr<MatrixLink> link;
};

TEST_F(InterfaceImages, TelemetryOnType4OnlyAndTheModemFlagNotOnSecondGeneration) {
    // The two flags are independent: types 0 and 1 store the modem flag, type 4 stores telemetry,
    // and type 5 stores neither.
    struct Case {
        int type;
        bool telemetry;
        bool modem;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, true}, Case{4, true, false}, Case{5, false, false}}) {
        SCOPED_TRACE(c.type);
        // Writes all four banks as zeros again, so nothing stored for the previous type can
        // satisfy the checks of the next one.
        files->create();
        files->poke(1, mem::MatrixTypeAddr, static_cast<uint8_t>(c.type));
        files->poke(1, 0xBA6E, 0x00);
        for (int k = 0; k < 8; ++k)
            files->poke(3, 0x9830 + k, static_cast<uint8_t>(0x40 + k));  // kept values
        files->poke(3, 0x9810, 5);  // port 1: Pelco-D
        files->poke(3, 0x9804, 3);  // TTY 9600
        MatrixAccess access(*link);
        InterfaceSettings s = loadInterfaceSettings(access);
        ASSERT_FALSE(access.failed());
        // The image holds 5 for each type in the loop, so the 0 expected off type 4 shows that the
        // load did not read bank 3 there.
        EXPECT_EQ(s.telemetryProtocol[0], c.telemetry ? 5 : 0);
        s.telemetryProtocol[1] = 8;
        s.telemetryBaud = {1, 2, 3, 4, 4};
        s.telemetryFormat = {1, 2, 2, 1};
        s.modem = 1;
        // Taken after the pokes and before the store. The settings hold changed telemetry values
        // by then, so a stray write to bank 3 would show up in the comparison.
        const QByteArray bank3Before = files->all(3);
        storeInterfaceSettings(access, s);
        ASSERT_FALSE(access.failed());
        EXPECT_EQ(files->peek(1, 0xBA6E), c.modem ? 1 : 0);
        if (!c.telemetry) {
            EXPECT_EQ(files->all(3), bank3Before) << "bank 3 is touched on type 4 only";
            continue;
        }
        EXPECT_EQ(files->peek(3, 0x9810), 5);
        EXPECT_EQ(files->peek(3, 0x9811), 8);
        // Five baud bytes start at 0x9800: four for the ports and the last, at 0x9804, for TTY.
        // The TTY value 3 from the image must become 4.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(files->peek(3, 0x9800 + k), s.telemetryBaud[static_cast<size_t>(k)]) << k;
        // Format bytes start at 0x9820, one for each port, so 0x9821 is port 2 with its value 2.
        EXPECT_EQ(files->peek(3, 0x9821), 2);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(files->peek(3, 0x9830 + k), 0x40 + k) << "kept value " << k;
    }
}

// --- the dialog through the main window -------------------------------------------------------

class InterfaceDialog : public EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        // The stored handler looks at action when the dialog opens, not now. A test can therefore
        // set it after SetUp and replace it between two openings; with none set, the handler does
        // nothing.
        actions["Schnitt_Dlg"] = [this](QDialog& d) {
            if (action)
                action(d);
        };
    }
    std::function<void(QDialog&)> action;
};

TEST_F(InterfaceDialog, OnlineType0ButtonsStoreTheirCodes) {
    sim.poke(1, 0xB8AD, 0x05);  // station 5
    sim.poke(1, 0xB964, 0x01);  // COM2 sends messages
    online();
    action = [this](QDialog& d) {
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton22")->text(), "1200");
        EXPECT_FALSE(get<QTabWidget>(d, "TabbedNotebook1")->isTabVisible(2)) << "no telemetry page on type 0";
        // Station 5: COM2 control shown checked and disabled.
        auto* com2Control = get<QCheckBox>(d, "CheckBox8");
        EXPECT_TRUE(com2Control->isChecked());
        EXPECT_FALSE(com2Control->isEnabled());
        EXPECT_TRUE(get<QLabel>(d, "Label24")->text().contains("5"));
        click(d, "RadioButton22");  // COM2 1200
        click(d, "RadioButton45");  // COM3 7,E,1
        click(d, "RadioButton13");  // COM3 19200
        click(d, "RadioButton4");   // sub-centrals on COM4
        // From 0 the first click gives 129 and the 32nd gives 160, address 32. The remaining eight
        // clicks must change nothing.
        spin(d, "SpinButton7", true, 40);   // KXT 48 on COM4: up to address 32, and no further
        EXPECT_TRUE(get<QLabel>(d, "Label16")->text().contains("32"));
        // One click jumps from 0 to 20, shown as 400 ms, so one unit is 20 ms.
        spin(d, "SpinButton11", true);      // COM2 time-out 0 -> 20
        EXPECT_TRUE(get<QLabel>(d, "Label18")->text().contains("400ms. ( NAK/ACK )")) << qPrintable(get<QLabel>(d, "Label18")->text());
        // The printer on COM3, which sends no messages, changes nothing.
        click(d, "RadioButton38");
        EXPECT_FALSE(get<QRadioButton>(d, "RadioButton38")->isChecked());
        click(d, "RadioButton37");  // printer on COM2
        // Seven steps from station 5 give 12, expected below as the BCD byte 0x12. The lamp
        // panel's 13 is stored as a plain number.
        spin(d, "SpinButton1", true, 7);    // station 12
        spin(d, "SpinButton2", true, 20);   // lamp panel 1: at most 13
        EXPECT_TRUE(get<QLabel>(d, "Label17")->text().endsWith("13"));
        click(d, "OKBtn");
    };
    // The action runs inside this call while the dialog is open. The byte checks below therefore
    // see the state after OK.
    window->EditorButtonClick("BitBtn18");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"Schnitt_Dlg"});
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(sim.peek(1, 0xB8BA), 0x33);
    EXPECT_EQ(sim.peek(1, 0xB8B4), 0x22);
    EXPECT_EQ(sim.peek(1, 0xB8B5), 0x27);
    EXPECT_EQ(sim.peek(1, 0xB8BB), 0x88);
    EXPECT_EQ(sim.peek(1, 0xB961), 0x02);
    EXPECT_EQ(sim.peek(1, 0xB962), 0x15);
    EXPECT_EQ(sim.peek(1, 0xB963), 0x03);
    EXPECT_EQ(sim.peek(1, 0xB91A), 0xA0);
    EXPECT_EQ(sim.peek(1, 0xB967), 20);
    // 0x81 is the message bit that was already set plus the printer bit from the click; COM3's
    // byte next to it stays 0 after the refused choice.
    EXPECT_EQ(sim.peek(1, 0xB964), 0x81);
    EXPECT_EQ(sim.peek(1, 0xB965), 0x00);
    EXPECT_EQ(sim.peek(1, 0xB8AD), 0x12);
    EXPECT_EQ(sim.peek(1, 0xB882), 13);
}

TEST_F(InterfaceDialog, OfflineType4ShowsTelemetryAndStoresItInBank3) {
    offline();
    // The pokes have to follow offline(), which creates the image files zero-filled and would wipe
    // anything written earlier.
    ImageFiles img(root);
    img.poke(1, mem::MatrixTypeAddr, 4);
    img.poke(1, 0xBC9B, 7);  // COM1 19200 on type 4
    img.poke(3, 0x9812, 4);  // port 3: NARDO 3
    action = [](QDialog& d) {
        EXPECT_TRUE(get<QTabWidget>(d, "TabbedNotebook1")->isTabVisible(2));
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton22")->text(), "2400");
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton21")->text(), "38K4");
        EXPECT_EQ(get<QRadioButton>(d, "RadioButton9")->text(), "19200");
        EXPECT_TRUE(get<QRadioButton>(d, "RadioButton9")->isChecked());
        EXPECT_TRUE(get<QRadioButton>(d, "Port3Protocol4")->isChecked());
        EXPECT_EQ(get<QRadioButton>(d, "Port3Protocol4")->text(), "NARDO 3");
        EXPECT_FALSE(get<QFrame>(d, "Panel34")->isHidden());
        EXPECT_TRUE(get<QGroupBox>(d, "GroupBox1")->isHidden()) << "no protocol printer on type 4";
        click(d, "RadioButton22");    // COM2 2400
        // The last digit of these button names is the value expected in bank 3: protocol 5 at
        // 0x9810, baud 5 at 0x9800 and format 2 at 0x9820.
        click(d, "Port1Protocol5");   // Pelco-D
        click(d, "Port1Baud5");       // 38K4
        click(d, "Port1Format2");     // 8,E,1
        click(d, "RadioButton101");   // TTY 9600
        click(d, "OKBtn");
    };
    window->EditorButtonClick("BitBtn18");
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"Schnitt_Dlg"});
    EXPECT_EQ(img.peek(1, 0xB8BA), 0x44);
    // COM1 was not touched in the dialog, so its 7, which is 19200 only on type 4, must come back
    // unchanged.
    EXPECT_EQ(img.peek(1, 0xBC9B), 7);
    EXPECT_EQ(img.peek(3, 0x9810), 5);
    EXPECT_EQ(img.peek(3, 0x9800), 5);
    EXPECT_EQ(img.peek(3, 0x9820), 2);
    EXPECT_EQ(img.peek(3, 0x9812), 4);
    EXPECT_EQ(img.peek(3, 0x9804), 3);
}

// With French chosen, the panel headings and the telemetry page show the French lines, not the
// German design texts.
TEST_F(InterfaceDialog, CaptionsFollowTheFrenchFile) {
    // The file must be in place before offline() creates the window, and the path check after it
    // confirms that the French file was the one chosen.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_fr.txt"), root + "dm_fr.txt"));
    settings({{rec::Language, "franzoes"}});
    offline();
    ASSERT_EQ(state.LanguageFilePath, root + "dm_fr.txt");
    ImageFiles(root).poke(1, mem::MatrixTypeAddr, 4);  // type 4 shows the telemetry page
    LanguageText german, french;
    ASSERT_TRUE(german.load(root + "dm_dt.txt"));
    ASSERT_TRUE(french.load(root + "dm_fr.txt"));
    const struct {
        int line;
        const char* arg;  // for a line with "%1"
    } cases[] = {
        {lang::SchnittMessagesVia, nullptr},   {lang::SchnittCom1Terminals, nullptr},
        {lang::SchnittSubCentralsVia, nullptr}, {lang::SchnittPageTelemetry, nullptr},
        {lang::SchnittTelemetryPort, "1"},      {lang::SchnittTelemetryPort, "4"},
        {lang::SchnittPellaroSwitching, nullptr}, {lang::SchnittPellaroAlarm, nullptr},
        {lang::SchnittAlarmImagesVia, nullptr},
    };
    // The caption checks sit inside the action; without this flag the test would pass if the
    // dialog never opened.
    bool shown = false;
    action = [&](QDialog& d) {
        shown = true;
        const QStringList captions = captionsOf(d);
        for (const auto& c : cases) {
            QString fr = french.line(c.line), de = german.line(c.line);
            if (c.arg) {
                fr = fr.arg(QLatin1String(c.arg));
                de = de.arg(QLatin1String(c.arg));
            }
            SCOPED_TRACE(testing::Message() << "line " << c.line << " " << fr.toStdString());
            ASSERT_FALSE(fr.isEmpty());
            // If both languages had the same text, finding the French caption and missing the
            // German one could not both hold, so such a line is rejected as a test case first.
            ASSERT_NE(fr, de);
            EXPECT_TRUE(captions.contains(fr));
            EXPECT_FALSE(captions.contains(de)) << "stays German";
        }
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn18");
    EXPECT_TRUE(shown);
}

TEST_F(InterfaceDialog, CancelWritesNothingAndTheKorvantChannelIsWrittenAtOnce) {
    online();
    sim.poke(1, 0xB98A + 4, 77);  // channel 5
    // Copies 0xB800..0xBCFF, which covers the ports, the system block and the channel groups. The
    // first action only selects channel 5 and reads its group, so not one of these bytes may
    // differ after Cancel.
    const QByteArray before = [this] {
        QByteArray b;
        for (int a = 0xB800; a < 0xBD00; ++a)
            b.append(static_cast<char>(sim.peek(1, a)));
        return b;
    }();
    action = [](QDialog& d) {
        click(d, "RadioButton13");
        get<QSpinBox>(d, "SpinEdit1")->setValue(5);
        EXPECT_EQ(get<QSpinBox>(d, "SpinEdit2")->value(), 77);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn18");
    for (int a = 0xB800; a < 0xBD00; ++a)
        ASSERT_EQ(sim.peek(1, a), static_cast<uint8_t>(before[a - 0xB800])) << std::hex << a;

    action = [](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(120);
        // Changing the group is what writes, without waiting for OK. Channel n lies at 0xB85E +
        // 299 + n: channel 5 is the 0xB98A + 4 poked above, and channel 120 is 0xBA01.
        get<QSpinBox>(d, "SpinEdit2")->setValue(200);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn18");
    EXPECT_EQ(sim.peek(1, 0xB85E + 299 + 120), 200) << "the detector group of a channel is written at once";

    // Not while the PIN lock is engaged.
    state.PinLockEngaged = true;
    action = [](QDialog& d) {
        get<QSpinBox>(d, "SpinEdit1")->setValue(120);
        get<QSpinBox>(d, "SpinEdit2")->setValue(9);
        click(d, "CancelBtn");
    };
    window->EditorButtonClick("BitBtn18");
    EXPECT_EQ(sim.peek(1, 0xB85E + 299 + 120), 200);
}

}  // namespace
