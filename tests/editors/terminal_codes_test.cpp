// The key function codes without a window: labels, pictures and hints of every code family, the
// table layout, the standard table, the BRQ layout and the key options' code steps.
#include "editors/terminals/brq48.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/termopt.h"

#include <gtest/gtest.h>

using namespace kx;

namespace {

// Every text slot holds "<n>" so that a hint shows which lines it is built from.
KeyTexts markerTexts() {
    // Slots outside 440..560 and 1523 stay unset, so a hint that used another line would lack its
    // marker and fail the comparison.
    KeyTexts t;
    for (int n = 440; n <= 560; ++n)
        t.set(n, QStringLiteral("<%1>").arg(n));
    t.set(1523, QStringLiteral("<pin>"));
    return t;
}

// One expected result per code and option pair. A picture of 0 means the key is captioned by its
// label; a nonzero picture goes with an empty label in the table below.
struct CodeCase {
    int code;
    int option;
    const char* label;
    int picture;
    const char* hint;
};

// Both sides of each range limit are listed, because the option changes meaning there. Monitor
// codes come in two runs: 11..50 give code - 10, and from 100 on code - 59, so 50 is monitor 40
// and 100 is monitor 41. For code 51, options up to 127 are the number itself and 128 starts again
// at 1 with a plus. For code 93, 63 is relay 64 minus and 64 is relay 1 plus, while 143, 150, 167
// and 172 carry their digit in the last place.
const CodeCase kCodeCases[] = {
    {0, 0, "0", 0, "<450> 0."},
    {7, 0, "7", 0, "<450> 7."},
    {10, 0, "MON", 0, "<451>"},
    {10, 12, "MON12", 0, "<452>  12"},
    {10, 255, "M-Rep.", 0, "<453>"},
    {10, 41, "", 0, ""},
    {11, 0, "MON1", 0, "<454>1<455>"},
    {50, 9, "9->40", 0, "<456> 9<457> 40."},
    {100, 0, "MON41", 0, "<454>41<455>"},
    {105, 0, "MON46", 0, "<454>46<455>"},
    {105, 7, "7->46", 0, "<456> 7<457> 46."},
    {187, 200, "200->128", 0, "<456> 200<457> 128."},
    {51, 0, "Tim.", 0, "<458>"},
    {51, 127, "Tim.127 -", 0, "<459> 127<460>"},
    {51, 128, "Tim.1 +", 0, "<459> 1<462>"},
    {52, 0, "A-Z.+/-", 0, "<471>"},
    {52, 3, "A-Z.3.+/-", 0, "<465>"},
    {52, 9, "", 0, ""},
    {53, 0, "Zyk.K -", 0, "<472>"},
    {53, 5, "Zyk.K- 5", 0, "<473>5<474>"},
    {54, 0, "Zyk.K +", 0, "<475>"},
    {54, 17, "Zyk.K+ 17", 0, "<476>17<477>"},
    {55, 0, "UZ", 0, "<478>"},
    {55, 32, "UZ-32", 0, "<479> 32<480>"},
    {55, 33, "", 0, ""},
    {56, 0, "In->", 0, "<481>"},
    {56, 12, "In->12", 0, "<482>12."},
    {57, 0, "Stop ", 0, "<483>"},
    {57, 3, "Stop 3", 0, "<484> 3<485>"},
    {58, 4, "Start 4", 0, "<484> 4<487>"},
    {59, 0, "L-Test", 0, "<488>"},
    {60, 0, "", 11, "<489>"},
    {63, 0, "", 10, "<492>"},
    {67, 0, "", 17, "<496>"},
    {68, 0, "", 18, "<497>"},
    {70, 0, "", 21, "<499>"},
    {71, 0, "", 20, "<500>"},
    {72, 0, "Cam.On", 0, "<501>"},
    {73, 0, "Rel.1", 0, "<502>"},
    {74, 0, "Std By", 0, "<503>"},
    {75, 0, "Rel.2", 0, "<504>"},
    {76, 0, "Iris +", 0, "<506>"},
    {77, 0, "Iris -", 0, "<507>"},
    {79, 0, "Rel.3", 0, "<505>"},
    {80, 0, "OSD", 0, "<508><509>"},
    {80, 6, "Col", 0, "<508>Color ( NTSC )"},
    {80, 7, "B/W", 0, "<508>B/W ( NTSC )"},
    {80, 8, "M/E", 0, "<508><515>"},
    {80, 9, "", 0, "<508>"},
    {81, 0, "MEM.", 0, "<516>"},
    {81, 7, "MEM.7", 0, "<517>7<518>"},
    {82, 0, "POS.", 0, "<519>"},
    {82, 99, "POS.99", 0, "<520>99<521>"},
    {84, 0, "INIT", 0, "<522>"},
    {85, 0, "HLX-ST.", 0, "<523>"},
    {86, 1, "PEL.:STP.", 0, "PELLARO: DS"},
    {86, 23, "PEL.:Quit", 0, "PELLARO: Quit"},
    {86, 0, "PEL.:", 0, "PELLARO: "},
    {87, 0, "PIN", 0, "<pin>"},
    {88, 0, "Pos.Sq.", 0, "<524>"},
    {88, 0x12, "P.S.E.", 0, "<550>"},
    {88, 3, "P.S.T.", 0, "<551>"},
    {88, 4, "", 0, ""},
    {92, 0, "QU.-Cl.", 0, "QUORBIT  Taste \"Clear\" ( löschen )"},
    {92, 0x39, "QU.3-T", 0, "QUORBIT-Nr. 3  Taste \"Telefon\" "},
    {92, 0x0F, "QU.-#ID", 0, "QUORBIT  Taste \"ID auswählen.\""},
    {93, 0, "Rel.01-", 0, "<527> 1<528>"},
    {93, 63, "Rel.64-", 0, "<527> 64<528>"},
    {93, 64, "Rel.01+", 0, "<525> 1<526>"},
    {93, 128, "Rel.-", 0, "<532>"},
    {93, 129, "Rel.+", 0, "<531>"},
    {93, 130, "Rel.+/-", 0, "<544>"},
    {93, 135, "", 0, ""},
    {93, 143, "D.3-", 0, "<530>3<528>"},
    {93, 150, "D.0+", 0, "<529>0<526>"},
    {93, 167, "D.7+/-", 0, "<530>7<545>"},
    {93, 172, "D.2*", 0, "<530>2<546>"},
    {93, 178, "", 0, ""},
    {94, 0, "<553>", 0, "<552>"},
    {94, 21, "Mac.:21", 0, "<552>"},
    {95, 0, "Reservg.", 0, "<533>"},
    {96, 0, "Alarm +", 0, "<534>"},
    {97, 0, "Alarm -", 0, "<535>"},
    {98, 0, "RESET ", 0, "<536>"},
    {98, 9, "RESET 9", 0, "<537>  9 ."},
    {98, 10, "RES.10", 0, "<537>  10 ."},
    {99, 0, "", 0, "<538>"},
    {78, 5, "78", 0, ""},
    {83, 0, "83", 0, ""},
    {89, 0, "89", 0, ""},
    {91, 0, "91", 0, ""},
    {188, 0, "188", 0, ""},
    {255, 9, "255", 0, ""},
};

// The last rows of the table are codes without a function: they show their own number as label,
// ignore the option and have an empty hint.
TEST(TerminalKeyCodes, LabelPictureAndHintOfEveryFamily) {
    const KeyTexts t = markerTexts();
    for (const CodeCase& c : kCodeCases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " option " << c.option);
        // Starting at -1 proves that the function stores a picture number even when it is 0.
        int picture = -1;
        EXPECT_EQ(H_taste_fkt(c.code, c.option, t, &picture).toStdString(), c.label);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(hint_gen(c.code, c.option, t).toStdString(), std::string(c.hint));
        // A key with a picture shows no caption.
        const KeyFace f = keyFace(c.code, c.option, t);
        EXPECT_EQ(f.picture, c.picture);
        if (c.picture)
            EXPECT_TRUE(f.label.isEmpty());
    }
}

TEST(TerminalKeyCodes, LabelsAndHintsAreCutToTheirLengths) {
    KeyTexts t;
    t.set(553, QStringLiteral("Makro ohne Nummer"));
    t.set(456, QString(100, QLatin1Char('x')));
    EXPECT_EQ(H_taste_fkt(94, 0, t), QStringLiteral("Makro ohne"));
    EXPECT_EQ(H_taste_fkt(187, 255, t), QStringLiteral("255->128"));
    EXPECT_EQ(hint_gen(12, 5, t).size(), MaxHintLength);
}

// The two styles differ for codes 53, 54 and 56, and only when the option is not 0. The rows with
// option 0 and the monitor code 11 guard against the macro style spreading to other labels.
TEST(TerminalKeyCodes, MacroStepsLabelThreeCodesDifferently) {
    const KeyTexts t = markerTexts();
    const struct {
        int code, option;
        const char* key;
        const char* step;
    } cases[] = {{53, 4, "Zyk.K- 4", "ZyK.- 4"},
                 {54, 4, "Zyk.K+ 4", "ZyK.+ 4"},
                 {56, 12, "In->12", "12 ->"},
                 {56, 0, "In->", "In->"},
                 {53, 0, "Zyk.K -", "Zyk.K -"},
                 {11, 3, "3->1", "3->1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(H_taste_fkt(c.code, c.option, t).toStdString(), c.key);
        EXPECT_EQ(H_taste_fkt(c.code, c.option, t, nullptr, LabelStyle::MacroStep).toStdString(), c.step);
    }
}

// In the table, key k of 1..32 has its code at byte k - 1 and its option at byte 47 + k. Key 18
// therefore has its code at byte 17 and its option at byte 65.
TEST(TerminalKeyTable, StandardTableBytes) {
    const QByteArray s = standardKeyTable();
    ASSERT_EQ(s.size(), KeyTableSize);
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(s[k - 1], k - 1) << "digit key " << k;
    for (int k = 18; k <= 21; ++k) {
        EXPECT_EQ(s[k - 1], 0x3A);
        EXPECT_EQ(s[47 + k], k - 17) << "cycle start " << k - 17;
    }
    for (int k = 23; k <= 26; ++k)
        EXPECT_EQ(s[k - 1], 11 + k - 23) << "monitor " << k - 22;
    EXPECT_TRUE(fixedKeysRight(s));
    // This range mixes the fixed bytes with the codes of keys 33..40, so the whole run is compared
    // in one piece.
    EXPECT_EQ(QByteArray(s.mid(32, 16)).toHex().toUpper(), "493F3C413E4B404C3D434D4442454746");
    // The four options are the cycle numbers of keys 18..21; another nonzero option would give
    // some other key an unwanted number.
    int nonZeroOptions = 0;
    for (int i = 48; i < 80; ++i)
        nonZeroOptions += s[i] != 0;
    EXPECT_EQ(nonZeroOptions, 4);
}

// Each byte holds its own index plus 100, so a value read back tells which table byte it came
// from: 139 can only be byte 39.
TEST(TerminalKeyTable, WorkingCopyPutsKeys33To40AtPositions32To39) {
    QByteArray table(KeyTableSize, '\0');
    for (int i = 0; i < KeyTableSize; ++i)
        table[i] = static_cast<char>(i + 100);
    const QByteArray w = keyWorkingCopy(table);
    const int bytes[] = {32, 37, 39, 42, 43, 45, 46, 47};
    for (int k = 33; k <= 40; ++k) {
        EXPECT_EQ(workingCode(w, k), bytes[k - 33] + 100) << "key " << k;
        EXPECT_EQ(keyCodeByte(k), bytes[k - 33]);
        EXPECT_EQ(workingOption(w, k), 0) << "keys 33..40 have no option";
    }
    // Keys up to 32 keep their places: key 1 has its code in byte 0 and its option in byte 48
    // (148), key 32 has its option in byte 79 (179).
    EXPECT_EQ(workingCode(w, 1), 100);
    EXPECT_EQ(workingOption(w, 32), 179);
    EXPECT_EQ(workingOption(w, 1), 148);
}

TEST(TerminalKeyTable, FixedKeysAndAddresses) {
    QByteArray table = standardKeyTable();
    // Byte 38 lies between key 34 at byte 37 and key 35 at byte 39, so it belongs to no key and
    // counts as fixed.
    table[38] = 0x00;
    EXPECT_FALSE(fixedKeysRight(table));
    putFixedKeys(table);
    EXPECT_EQ(table, standardKeyTable());
    // Tables follow each other every 80 bytes: 0xBC5E + 0x50 = 0xBCAE. Table 17 starts 16 * 80 =
    // 0x500 further on, at 0xC1AE, and ends at 0xC1FD.
    EXPECT_EQ(keyTableAddress(1), 0xBCAE);
    EXPECT_EQ(keyTableAddress(0), 0xBC5E);
    EXPECT_EQ(keyTableAddress(17) + KeyTableSize - 1, 0xC1FD);
    EXPECT_EQ(terminalPinAddress(19) + 1, 0xBA35);
}

// The low byte is pin % 100 and the high byte is pin / 100, stored as plain binary: 1234 gives 34
// and 12, not 0x34 and 0x12. The case 100 shows that the bytes carry at a hundred and not at 256.
TEST(TerminalKeyTable, PinCodeIsTwoBinaryBytesLowDigitsFirst) {
    const struct {
        int pin;
        int low, high;
    } cases[] = {{0, 0, 0}, {1234, 34, 12}, {9999, 99, 99}, {100, 0, 1}, {7, 7, 0}};
    for (const auto& c : cases) {
        const QByteArray b = encodeTerminalPin(c.pin);
        EXPECT_EQ(static_cast<uint8_t>(b[0]), c.low) << c.pin;
        EXPECT_EQ(static_cast<uint8_t>(b[1]), c.high) << c.pin;
        EXPECT_EQ(decodeTerminalPin(c.low, c.high), c.pin);
    }
}

// A family need not be contiguous: 71 steps up to 76 and 76 back down to 71, and the relays run
// 73, 75, 79. At the ends the code stays put, as with 77 up and 68 down. Codes such as 72 and 150
// do not move at all.
TEST(TerminalKeyOptions, SpinButtonStepsInsideTheFamily) {
    const struct {
        int code, up, down;
    } cases[] = {{68, 69, 68}, {71, 76, 70}, {76, 77, 71}, {77, 77, 76}, {73, 75, 73}, {75, 79, 73},
                 {79, 79, 75}, {80, 82, 81}, {81, 82, 81}, {82, 84, 81}, {85, 88, 84}, {86, 88, 86},
                 {87, 88, 87}, {88, 88, 85}, {0, 68, 0}, {5, 68, 68}, {67, 68, 68}, {89, 88, 88},
                 {99, 88, 98}, {72, 72, 72}, {150, 150, 150}};
    for (const auto& c : cases) {
        EXPECT_EQ(keyCodeStepUp(c.code), c.up) << "up from " << c.code;
        EXPECT_EQ(keyCodeStepDown(c.code), c.down) << "down from " << c.code;
    }
}

TEST(TerminalBrqLayout, CheckRepairAndStandard) {
    // The layout covers the 48 code bytes; the 32 option bytes are appended to give a full table.
    QByteArray table = brqLayout() + QByteArray(32, '\x07');
    for (int i = 17; i <= 26; ++i)
        table[i] = static_cast<char>(i);
    // Bytes 16 and 27..31 are not compared.
    table[16] = 0x11;
    table[29] = 0x22;
    EXPECT_TRUE(brqLayoutRight(table));
    table[3] = 0x30;
    EXPECT_FALSE(brqLayoutRight(table));
    // The input still has the wrong byte 3 and the altered bytes 16 and 29. Repair puts layout
    // values into all three, although a difference in 16 or 29 alone does not call for a repair.
    const QByteArray repaired = brqRepaired(table);
    ASSERT_EQ(repaired.size(), 48);
    EXPECT_EQ(repaired[3], 0x03);
    EXPECT_EQ(repaired[16], 0x63);
    EXPECT_EQ(repaired[29], 0x63);
    for (int i = 17; i <= 26; ++i)
        EXPECT_EQ(repaired[i], i) << "F-keys keep their codes";

    // Standard treats the table differently from repair: it clears the F-keys and leaves the ten
    // listed bytes alone. Each of these gets a value derived from its index, so a swapped or
    // overwritten byte shows up.
    QByteArray odd = table;
    for (int i : {16, 27, 28, 29, 30, 31, 32, 37, 39, 42})
        odd[i] = static_cast<char>(0x50 + i);
    // Byte 33 is not among the kept bytes, so standard must restore its layout value 0x3F.
    odd[33] = 0;
    const QByteArray standard = brqStandard(odd);
    ASSERT_EQ(standard.size(), 48);
    for (int i : {16, 27, 28, 29, 30, 31, 32, 37, 39, 42})
        EXPECT_EQ(standard[i], static_cast<char>(0x50 + i)) << "byte " << i << " keeps its value";
    for (int i = 17; i <= 26; ++i)
        EXPECT_EQ(static_cast<uint8_t>(standard[i]), BrqClear);
    EXPECT_EQ(standard[33], 0x3F);
    EXPECT_EQ(standard[3], 0x03);
}

}  // namespace
