// Byte logic of the video outputs, the camera sequences and the camera head control: the rules
// of the output dialog, the group picker and the diagram layout without windows, and the
// loads and stores against the simulated matrix or the offline images.
#include "editors/cameras/scu.h"
#include "editors/cameras/scu_in.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"
#include "editors/outputs/kx_moni.h"
#include "editors/outputs/moni_dlg.h"
#include "editors/outputs/moni_p_s.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

#include <QFile>
#include <QRegularExpression>

using namespace kx;
using namespace kx::outputs;
using namespace kxtest;

namespace {

// --- output dialog rules --------------------------------------------------------------------

TEST(OutputDialogBits, SequenceStateTogglesKeepTheOtherBits) {
    // Bit 0 means not released and bit 1 means auto start. No result has both set: from 0x03 the
    // first toggle gives 0x01 and the second 0x02. With bit 1 set, toggleReleased only clears that
    // bit, so 0x02 becomes 0x00. The higher bits pass through, as 0xF6 to 0xF4 shows.
    struct Case {
        uint8_t before, released, autoStart;
    } cases[] = {
        {0x00, 0x01, 0x02}, {0x01, 0x00, 0x02}, {0x02, 0x00, 0x00}, {0x03, 0x01, 0x02},
        {0x05, 0x04, 0x06},  // not released, camera text off: the text setting survives
        {0xF6, 0xF4, 0xF4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toggleReleased(c.before), c.released) << int(c.before);
        EXPECT_EQ(toggleAutoStart(c.before), c.autoStart) << int(c.before);
    }
}

TEST(OutputDialogBits, CountNibblesStayWithinTheirBounds) {
    // The low nibble counts monitors from 1 to 8, the high nibble cameras from 1 to 4, and there
    // are never more cameras than monitors. Taking a monitor from 0x44 therefore takes a camera as
    // well and gives 0x33, while 0x24 has room and gives 0x23.
    struct Case {
        const char* what;
        // A pointer to the step function lets one table cover all four directions.
        uint8_t (*step)(uint8_t);
        uint8_t before, after;
    } cases[] = {
        {"monitors down, cameras follow", monitorsDown, 0x44, 0x33},
        {"monitors down, cameras below", monitorsDown, 0x24, 0x23},
        {"monitors down at 1", monitorsDown, 0x11, 0x11},
        {"monitors up", monitorsUp, 0x13, 0x14},
        {"monitors up at 8", monitorsUp, 0x18, 0x18},
        {"cameras up", camerasUp, 0x12, 0x22},
        {"cameras up at the monitors count", camerasUp, 0x22, 0x22},
        {"cameras up at 4", camerasUp, 0x48, 0x48},
        {"cameras down", camerasDown, 0x33, 0x23},
        {"cameras down at 1", camerasDown, 0x13, 0x13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step(c.before), c.after) << c.what;
}

TEST(OutputDialogBits, LabelTexts) {
    // The words come in as parameters and the functions add numbers and spacing. The last monitor
    // is first + count - 1: from 7 with a low nibble of 4 that is 10. With a count of 1 the
    // singular text is used and no range is shown.
    const OutputLabelTexts t{"auf Monitor ", "auf Monitore ", "1 Kamera", "Je ", " Kameras"};
    EXPECT_EQ(manualMonitorsText(t, 7, 0x11), "auf Monitor 7");
    EXPECT_EQ(manualMonitorsText(t, 7, 0x14), "auf Monitore 7 ... 10");
    // The automatic range is written without spaces around the dots, unlike the manual one.
    EXPECT_EQ(autoMonitorsText(t, 7, 0x13), "auf Monitore 7...9");
    // The camera text depends on the high nibble alone, so the 8 monitors in 0x18 do not matter.
    EXPECT_EQ(camerasText(t, 0x18), "1 Kamera");
    EXPECT_EQ(camerasText(t, 0x34), "Je 3 Kameras");
}

// --- group picker ---------------------------------------------------------------------------

TEST(OutputPicker, GroupButtonsByMonitorCount) {
    // Button n shows up once there are more than 16 * (n - 1) monitors. It starts at 16 * (n - 1)
    // + 1, but no later than monitors - 15, so that the last page stays full. With 33 monitors
    // button 3 would start at 33 and is pulled back to 18; with 48 it starts at 33 unchanged.
    // Below 16 monitors the start stays at 1.
    struct Case {
        int monitors, button, first;
        bool visible;
    } cases[] = {
        {12, 1, 1, true},   {12, 2, 1, false}, {16, 2, 1, false},  {20, 2, 5, true},  {20, 3, 5, false},
        {33, 2, 17, true},  {33, 3, 18, true}, {48, 3, 33, true},  {100, 7, 85, true}, {113, 7, 97, true},
        {113, 8, 98, true}, {112, 8, 97, false}, {127, 8, 112, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupButtonVisible(c.button, c.monitors), c.visible) << c.monitors << " " << c.button;
        // The start is compared for visible buttons only; the value in the other rows has no
        // meaning.
        if (c.visible)
            EXPECT_EQ(groupButtonFirst(c.button, c.monitors), c.first) << c.monitors << " " << c.button;
    }
}

TEST(OutputPicker, SpinMovesTheFirstMonitorBetweenOneAndCountMinus15) {
    // Ten steps are more than the range allows, so both loops run into a limit. With 20 monitors
    // the highest start is 20 - 15 = 5, which shows monitors 5 to 20.
    int f = 1;
    for (int i = 0; i < 10; ++i)
        f = stepPageFirst(f, true, 20);
    EXPECT_EQ(f, 5);
    for (int i = 0; i < 10; ++i)
        f = stepPageFirst(f, false, 20);
    EXPECT_EQ(f, 1);
    EXPECT_EQ(stepPageFirst(1, true, 16), 1) << "nothing happens with 16 monitors or fewer";
    EXPECT_EQ(stepPageFirst(1, true, 12), 1);
}

// --- diagram layout -------------------------------------------------------------------------

TEST(OutputDiagramLayout, MonitorsAtTheirPitchAndHitTest) {
    // Positions count from 0 and a row holds eight, so position 8 sits directly below position 0.
    // The pitch is 78 pixels across and 180 down.
    EXPECT_EQ(monitorRect(1).left() - monitorRect(0).left(), 78);
    EXPECT_EQ(monitorRect(8).top() - monitorRect(0).top(), 180);
    EXPECT_EQ(monitorRect(8).left(), monitorRect(0).left());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(monitorAt(monitorRect(i).center()), i);
    // The gaps between monitors belong to none of them, so a click there must give -1 and not the
    // nearest monitor.
    EXPECT_EQ(monitorAt(QPoint(monitorRect(0).right() + 5, monitorRect(0).center().y())), -1) << "between monitors";
    EXPECT_EQ(monitorAt(QPoint(2, 2)), -1);
}

TEST(OutputDiagramLayout, AGroupFrameWrapsAtTheRowEnd) {
    // Four monitors from the seventh of the first row: two in this row, two in the next.
    const std::vector<QRect> f = groupFrame(6, 4, 0);
    // The result has one rectangle per row touched. Here positions 6 and 7 are in the first and 8
    // and 9 in the second.
    ASSERT_EQ(f.size(), 2u);
    // The frame must enclose its monitors on both sides, yet not reach the neighbour that is
    // outside the group, here position 10.
    EXPECT_LT(f[0].left(), monitorRect(6).left());
    EXPECT_GT(f[0].right(), monitorRect(7).right());
    EXPECT_LE(f[0].right(), FrameRightLimit);
    EXPECT_LT(f[1].left(), monitorRect(8).left());
    EXPECT_GT(f[1].right(), monitorRect(9).right());
    EXPECT_LT(f[1].right(), monitorRect(10).left());
    EXPECT_GT(f[1].top(), monitorRect(0).bottom());
    // The yellow frame runs 2 pixels further in.
    const std::vector<QRect> inner = groupFrame(6, 4, 2);
    EXPECT_EQ(inner[0], f[0].adjusted(2, 2, -2, -2));
    // A group in one row is one frame; a group past the page end stops at monitor 16.
    EXPECT_EQ(groupFrame(0, 3, 0).size(), 1u);
    // Eight monitors from position 14 would run to 21, but the page ends at 15. Two remain, both
    // in the second row, hence a single frame.
    const std::vector<QRect> last = groupFrame(14, 8, 0);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_LT(last[0].right(), FrameRightLimit);
}

TEST(OutputDiagramLayout, TerminalListJoinsNumbersUpToTenCharacters) {
    // The index is the terminal number and the value is what the list is searched for. Matches are
    // joined in ascending order, and a value nobody has gives an empty text.
    std::array<uint8_t, TerminalEntries> table{};
    table[1] = 5;
    table[3] = 5;
    table[12] = 6;
    EXPECT_EQ(terminalList(table, 5), "1+3");
    EXPECT_EQ(terminalList(table, 6), "12");
    EXPECT_EQ(terminalList(table, 7), "");
    // Twelve terminals match, far more than fit; the list stops at a whole number and does not cut
    // one in half.
    for (int t = 20; t < 32; ++t)
        table[static_cast<size_t>(t)] = 9;
    EXPECT_EQ(terminalList(table, 9), "20+21+22");  // "+23" would make 11 characters
}

// --- sequences ------------------------------------------------------------------------------

TEST(SequenceBits, MaskAddressesAndBits) {
    // Each mask takes 32 bytes per bank, so number 127 starts 124 * 32 bytes after number 3. Its
    // last byte, 0xD78C, lies directly before the first sequence table at 0xD78D.
    EXPECT_EQ(cameraMaskAddress(3), 0xC7ED);
    EXPECT_EQ(cameraMaskAddress(127) + 31, 0xD78C);
    // Cameras up to 255 count from 0: camera 10 becomes 9, which is byte 1, bit 1. From 256 on the
    // number itself is divided, so 256 opens byte 32 at bit 0 and 510 gives byte 63, bit 6. Using
    // one formula for both ranges would shift one of them by a bit.
    EXPECT_EQ(maskByte(10), 1);
    EXPECT_EQ(maskBit(10), 1);
    EXPECT_EQ(maskByte(256), 32);
    EXPECT_EQ(maskBit(256), 0);
    EXPECT_EQ(maskByte(510), 63);
    EXPECT_EQ(maskBit(510), 6);
    // Tables are 64 bytes apart and numbered from 1.
    EXPECT_EQ(sequenceTableAddress(2), 0xD7CD);
    EXPECT_EQ(sequenceTableAddress(32) + 63, 0xDF8C);
}

TEST(SequenceBits, DwellFactorAndSubCentral) {
    // The upper three bits hold the factor and fill up from below: 000, 001, 011 and 111 are
    // buttons 0 to 3. Other patterns, such as 010 in 0x44, match no button and give -1. The lower
    // five bits hold the sub-central and do not affect the result.
    struct Case {
        uint8_t odd;
        int button;
    } cases[] = {{0x04, 0}, {0x24, 1}, {0x64, 2}, {0xE4, 3}, {0x44, -1}, {0xA0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(dwellFactorButton(c.odd), c.button) << int(c.odd);
    // Setting a factor replaces all three upper bits, so even a pattern without a button becomes a
    // valid one: 0x44 keeps its 4 and gets 0x60.
    EXPECT_EQ(withDwellFactor(0x44, 2), 0x64) << "sub-central kept";
    EXPECT_EQ(withDwellFactor(0xFF, 0), 0x1F);
    EXPECT_EQ(withSubCentral(0x64, 4), 0x64);
    // The number has five bits. Passing 40 through a mask would leave 8, a different sub-central,
    // so it is set to 0 instead.
    EXPECT_EQ(withSubCentral(0x45, 40), 0x40) << "above 31 becomes 0, the factor bits stay";
    EXPECT_EQ(withSubCentral(0xE0, 31), 0xFF);
}

// Runs the sequence loads and stores against image files in a temporary directory, with no device
// behind the link. The tests place bytes with files.poke and check the files after the store.
class SequenceOffline : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        files.create();
        // The device factory returns null, so the link has no serial device to talk to and depends
        // on the offline mode set next.
        link = std::make_unique<MatrixLink>(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, root);
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
        link->setMatrixType(5);  // banks 2 and 3 exist
    }
    // Members are initialised in the order of declaration, and files takes its path from dir, so
    // dir must stay above it. The link comes last and is thus destroyed before the clock and the
    // ui it was built with.
    QTemporaryDir dir;
    QString root;
    ImageFiles files{dir.path() + "/"};
    VirtualClock clock;
    SilentLinkUi ui;
    std::unique_ptr<MatrixLink> link;
};

TEST_F(SequenceOffline, Bank2MaskOnlyFrom256Cameras) {
    const int a = cameraMaskAddress(4);
    // Bit 7 of the first bank 2 byte is camera 256 + 7 = 263. Bit 6 of the last bank 1 byte is
    // camera 255, since that range counts from 0.
    files.poke(2, a, 0x80);
    files.poke(1, a + 31, 0x40);
    {
        MatrixAccess mem(*link);
        CameraMask m = loadCameraMask(mem, 4, 300);
        ASSERT_FALSE(mem.failed()) << qPrintable(link->offlineImages().path(1));
        EXPECT_TRUE(cameraExcluded(m, 263));
        EXPECT_TRUE(cameraExcluded(m, 255));
        toggleCamera(m, 256);
        storeCameraMask(mem, 4, m, 300);
        ASSERT_FALSE(mem.failed());
        // Camera 256 is bit 0 of the same byte, so 0x80 becomes 0x81 and the exclusion of 263
        // survives.
        EXPECT_EQ(files.peek(2, a), 0x81);
    }
    {
        MatrixAccess mem(*link);
        // The file still holds 0x81 from the block above, so a false for camera 263 can only mean
        // that bank 2 was left alone.
        CameraMask m = loadCameraMask(mem, 4, 200);
        EXPECT_FALSE(cameraExcluded(m, 263)) << "bank 2 is not read with 200 cameras";
        // Index 32 is the first byte that belongs to bank 2. Filling it gives the store something
        // it could wrongly write.
        m[32] = 0xFF;
        const QByteArray before = files.all(2);
        storeCameraMask(mem, 4, m, 200);
        EXPECT_EQ(files.all(2), before) << "nor written";
    }
}

TEST_F(SequenceOffline, TableOnTypeFiveSplitsTheCameraAndKeepsBankThreeOddBytes) {
    const int a = sequenceTableAddress(1);
    files.poke(3, a + 1, 0x5A);  // a bank-3 byte this program does not own
    files.poke(1, a + 1, 0x24);
    MatrixAccess mem(*link);
    SequenceTable t = loadSequenceTable(mem, 1, true);
    // 300 is 0x012C: the low byte 0x2C goes to bank 1 and the high byte 0x01 to the same address
    // in bank 3. The odd byte beside the camera holds factor and sub-central in bank 1 and must
    // come back unchanged in both banks.
    t.camera[0] = 300;
    storeSequenceTable(mem, 1, t, true);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(files.peek(1, a), 0x2C);
    EXPECT_EQ(files.peek(1, a + 1), 0x24);
    EXPECT_EQ(files.peek(3, a), 0x01);
    EXPECT_EQ(files.peek(3, a + 1), 0x5A);
    MatrixAccess again(*link);
    EXPECT_EQ(loadSequenceTable(again, 1, true).camera[0], 300);
    // Without the split the high byte is not read, and camera 300 appears as 0x2C, which is 44.
    EXPECT_EQ(loadSequenceTable(again, 1, false).camera[0], 0x2C);
}

// --- camera head control --------------------------------------------------------------------

TEST(CameraScuBits, ControlModeCycleAndTexts) {
    // Modes 1 to 127 name a monitor, n + 127 is its preselection and 255 is the last one used. A
    // step goes from 44 to 171 to 255 and then to 1, so the cycle does not return to the monitor
    // it began with. 0 stays 0.
    EXPECT_EQ(nextControlMode(44), 171);
    EXPECT_EQ(nextControlMode(171), 255);
    EXPECT_EQ(nextControlMode(255), 1);
    EXPECT_EQ(nextControlMode(0), 0);
    EXPECT_EQ(nextControlMode(127), 254);
    const ScuTexts t{"Terminal", " Monitor ", " Vorwahl ", " vor", " letzte", "Keine", "Prio ", "Keine Haltezeit",
                     "Haltezeit", " s", "Nie", "Ruhe nach ", " Sekunden", " Minuten"};
    EXPECT_EQ(controlModeText(t, 2, 44), "Terminal 2 Monitor 44.");
    EXPECT_EQ(controlModeText(t, 3, 171), "Terminal 3 Vorwahl 44 vor");
    EXPECT_EQ(controlModeText(t, 1, 255), "Terminal 1 letzte");
    // Only the low nibble is the priority: 0xF0 reads as none and 0x37 as 7, whatever the high
    // nibble holds.
    EXPECT_EQ(priorityText(t, 4, 0xF0), "T.4: Keine") << "every priority row names its terminal";
    EXPECT_EQ(priorityText(t, 12, 0x37), "T.12: Prio 7.");
    EXPECT_EQ(holdText(t, 0), "Keine Haltezeit");
    // A hold time of 120 is out of range and is shown like 0.
    EXPECT_EQ(holdText(t, 120), "Keine Haltezeit");
    EXPECT_EQ(holdText(t, 30), "Haltezeit 30 s");
    EXPECT_EQ(restText(t, 0), "Nie");
    // Exactly 60 is still given in seconds; 125 is split into 2 * 60 + 5.
    EXPECT_EQ(restText(t, 60), "Ruhe nach 60 Sekunden");
    EXPECT_EQ(restText(t, 125), "Ruhe nach 2 Minuten / 5 Sekunden");
}

TEST(CameraScuBits, PriorityNibbleAndFlags) {
    // The steps stay within 0 to 13 and must not carry into the high nibble, which belongs to
    // something else.
    EXPECT_EQ(priorityUp(0xA0), 0xA1);
    EXPECT_EQ(priorityUp(0xAD), 0xAD) << "13 is the highest";
    EXPECT_EQ(priorityDown(0xA0), 0xA0);
    EXPECT_EQ(priorityDown(0x85), 0x84);
    EXPECT_EQ(scuFlagsRefreshed(0x3D), 0x39) << "no SCU: bits 1 and 2 clear, position, speed, signal test kept";
    EXPECT_EQ(scuFlagsRefreshed(0x3E), 0x3E);
    // Values above 127 denote the second circuit, counted from there: 130 - 127 = 3. At 127 and
    // below the text is empty.
    EXPECT_EQ(secondCircuitText(130), "2.SCU-Kreis:Nr.3");
    EXPECT_EQ(secondCircuitText(127), "");
    EXPECT_EQ(telemetryProtocolName(5), "PELCO-D");
    EXPECT_EQ(telemetryProtocolName(0), "");
    EXPECT_EQ(telemetryProtocolName(9), "");
}

class CameraScuTransfers : public LinkFixture {};

TEST_F(CameraScuTransfers, OkWritesInOrderAndKeepsTheBytesNotOwned) {
    sim.poke(1, ScuRestAddr, 125);
    sim.poke(1, ScuHoldAddr, 150);
    for (int i = 0; i < ScuModeBytes; ++i)
        sim.poke(1, static_cast<uint16_t>(ScuModesAddr + i), static_cast<uint8_t>(0x30 + i));
    // The remainder by 14 keeps each low nibble within the valid 0 to 13; entry 31 gets 31 % 14 =
    // 3 and so holds 0x93.
    for (int i = 0; i < ScuPriorityBytes; ++i)
        sim.poke(1, static_cast<uint16_t>(ScuPrioritiesAddr + i), static_cast<uint8_t>(0x90 + i % 14));
    MatrixAccess mem(*link);
    ScuSettings s = loadScu(mem);
    ASSERT_FALSE(mem.failed());
    EXPECT_EQ(s.priorities[31], 0x90 + 31 % 14);
    s.priorities[0] = priorityUp(s.priorities[0]);
    // Taken after the load, so the list below contains the writes of storeScu alone.
    const size_t before = dev->wire.size();
    storeScu(mem, s);
    ASSERT_FALSE(mem.failed());
    // The exact comparison fixes the order and also the number of writes: one per block, with no
    // extra or repeated one.
    EXPECT_EQ(addressesOf(transfersOn(dev->wire, before), 'W'),
              (std::vector<int>{ScuRestAddr, ScuModesAddr, ScuHoldAddr, ScuPrioritiesAddr}));
    EXPECT_EQ(sim.peek(1, ScuPrioritiesAddr), 0x91);
    EXPECT_EQ(sim.peek(1, ScuPrioritiesAddr + 31), 0x90 + 31 % 14) << "last byte of the block as read";
    EXPECT_EQ(sim.peek(1, ScuModesAddr + 30), 0x30 + 30);
    EXPECT_EQ(sim.peek(1, 0xB8F4), 0) << "nothing between the blocks";
}

TEST_F(CameraScuTransfers, CameraSettingsRereadTheCameraTableBeforeWriting) {
    sim.poke(1, static_cast<uint16_t>(cameraTableAddress(17)), 0x3E);
    MatrixAccess mem(*link);
    ScuCamera c = loadScuCamera(mem, 17, 0);
    EXPECT_EQ(c.address, 17) << "a stored 0 reads as the camera number";
    // Clearing the SCU bit in 0x3E gives 0x3C, and the refresh then also clears bit 2, leaving
    // 0x38.
    c.flags = scuFlagsRefreshed(static_cast<uint8_t>(c.flags & ~ScuHasScu));
    // Meanwhile the signal test bit and a foreign bit changed in the matrix.
    sim.poke(1, static_cast<uint16_t>(cameraTableAddress(17)), 0xFE & ~0x10);
    storeScuCamera(mem, 17, c, 0);
    ASSERT_FALSE(mem.failed());
    // The load replaced the stored 0 by 17, and the store writes that number out.
    EXPECT_EQ(sim.peek(1, ScuAddressBase + 16), 17);
    EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(cameraTableAddress(17))), 0xE8)
        << "SCU and electronic cleared, position and speed kept, the other bits as they are now";
}

}  // namespace

namespace {

// Every help page the output, sequence and camera head dialogs name exists in every language,
// with a title, and its links lead to pages that exist.
TEST(OutputHelpPages, PagesOfTheDialogsExistAndTheirLinksResolve) {
    const char* pages[] = {"parametrierung_bildaufschaltverhalten.html", "parametrierung_alarmaufschaltverhaltens.html",
                           "parametrierung_sub-zentrale.html", "allgemeines.html", "monitorumlauf.html",
                           "tabellenumlauf.html", "kamerakopfsteuerung_scu.html", "zuordnung_kamera.html"};
    // Group 1 is the file name without its fragment. A colon is not allowed in it, so links with a
    // scheme such as mailto do not match and are not looked up on disk.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]*)(#[^\"]*)?\""));
    for (const char* lang : {"de", "eng"}) {
        const QString dir = QStringLiteral(KX_DATA_DIR "/help/") + QLatin1String(lang) + QLatin1Char('/');
        for (const char* page : pages) {
            // Names language and page in a failure message, which the nested loops would otherwise
            // leave open.
            SCOPED_TRACE(std::string(lang) + "/" + page);
            QFile f(dir + QLatin1String(page));
            // A page that cannot be opened ends the whole test, so later pages are not examined in
            // that run.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
            EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<title>[^<]+</title>"))));
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // A link that is only a fragment stays on its own page and has no file to find.
                // The others are resolved in the directory of the same language.
                if (!target.isEmpty())
                    EXPECT_TRUE(QFile::exists(dir + target)) << qPrintable(target);
            }
        }
    }
}

}  // namespace
