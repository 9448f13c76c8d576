// Camera texts without windows: the record codec, the code page, the text memory (pointer
// repair, the three ways of writing) against the simulated matrix and on offline images, and
// the CSV of kxctl texts.
#include "editors/cameras/camera_texts_csv.h"
#include "editors/cameras/text_memory_image.h"
#include "tests/editors/camera_text_fixture.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

using namespace kx;
using namespace kxtest;

namespace {

// Shared by the codec and memory tests. It is const and built before main runs, so no test can
// alter the conversion another one sees; UmlautsAndSharpSRoundTrip checks that the code page is
// usable at all.
const OemCodePage cp850(850);

CameraText textOf(std::initializer_list<std::pair<int, const char*>> lines) {
    CameraText t;
    // A default CameraText has the alarm display off, which sets bit 0x02 in the fourth record
    // byte. Switching it on here gives the plain 0x04 that most expected records carry; without it
    // they would read 0x06.
    t.alarmDisplay = true;
    for (const auto& [n, s] : lines)
        t.lines[static_cast<size_t>(n - 1)] = QString::fromUtf8(s);
    return t;
}

// --- codec -----------------------------------------------------------------------------------

TEST(CameraTextCodec, EncodesTheRecordFormat) {
    CameraText hangul = textOf({{1, "AB"}, {2, "Hangul "}});
    hangul.hangulLine = 2;
    hangul.hangulPairs = {hangulPair(300)};
    hangul.hangulAscii = "X";
    CameraText flags = textOf({{1, "A"}});
    flags.alarmDisplay = false;
    // The alarm line goes into the high nibble of the fourth byte: 12 gives 0xC0. The low nibble
    // 0xB has 0x02 set for the alarm display that is off, 0x04 clear for attrB, and 0x01 and 0x08
    // set for attrA and attrC. Together that is 0xCB.
    flags.alarmLine = 12;
    flags.attrA = true;
    flags.attrB = false;
    flags.attrC = true;
    flags.h = 31;
    flags.v = 0;
    const struct {
        const char* name;
        CameraText text;
        QByteArray record;
    } cases[] = {
        {"one line", textOf({{1, "CAM 1"}}), rec({8, 14, 0x00, 0x04, 'C', 'A', 'M', ' ', '1', 0xFF})},
        {"indent and empty lines above", textOf({{3, "  AB"}, {4, "  C"}}), rec({8, 14, 0x22, 0x04, 'A', 'B', 0, 'C', 0xFF})},
        {"a full line has no 0x00", textOf({{1, "ABCDEFGHIJKLMNOPQRSTUVWX"}, {2, "Y"}}),
         rec({8, 14, 0, 4}) + "ABCDEFGHIJKLMNOPQRSTUVWX" + "Y" + rec({0xFF})},
        {"a line filled by the indent has no 0x00", textOf({{1, "  ABCDEFGHIJKLMNOPQRSTUV"}, {2, "  Y"}}),
         rec({8, 14, 0x20, 4}) + "ABCDEFGHIJKLMNOPQRSTUV" + "Y" + rec({0xFF})},
        {"a blank line between is one 0x00", textOf({{1, "A"}, {3, "B"}}), rec({8, 14, 0, 4, 'A', 0, 0, 'B', 0xFF})},
        {"trailing blanks are cut", textOf({{1, "A   "}, {2, "B  "}}), rec({8, 14, 0, 4, 'A', 0, 'B', 0xFF})},
        {"all blank is the empty text", textOf({{2, "   "}, {7, ""}}), rec({0xFF})},
        {"flags", flags, rec({31, 0, 0, 0xCB, 'A', 0xFF})},
        {"umlauts in the OEM code page", textOf({{1, "Ä ß"}}), rec({8, 14, 0, 4, 0x8E, ' ', 0xE1, 0xFF})},
        {"the Hangul line: pairs, ASCII, 0x00 even last", hangul,
         rec({8, 14, 0, 4, 'A', 'B', 0, 0x04, 0x2D, 'X', 0, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedText e = encodeCameraText(c.text, cp850);
        ASSERT_TRUE(e.ok()) << qPrintable(e.error);
        // Compared as hex text, so that a failure prints the bytes of both records and the
        // differing one can be found.
        EXPECT_EQ(e.record.toHex(' '), c.record.toHex(' '));
    }
}

TEST(CameraTextCodec, DecodesAsTheDialogShows) {
    const struct {
        const char* name;
        QByteArray record;
        std::array<const char*, 3> firstLines;
        int h, v;
        bool alarmDisplay;
        int alarmLine;
    } cases[] = {
        {"one line", rec({8, 14, 0, 4, 'C', 'A', 'M', ' ', '1', 0xFF}), {"CAM 1", "", ""}, 8, 14, true, 0},
        {"indent kept as leading blanks", rec({8, 14, 0x21, 0x04, 'A', 'B', 0, 'C', 0xFF}), {"", "  AB", "  C"}, 8, 14, true, 0},
        {"24 columns without 0x00", rec({1, 2, 0, 0x32}) + "ABCDEFGHIJKLMNOPQRSTUVWX" + "YZ" + rec({0xFF}),
         {"ABCDEFGHIJKLMNOPQRSTUVWX", "YZ", ""}, 1, 2, false, 3},
        {"the empty text", rec({0xFF}), {"", "", ""}, 8, 14, false, 0},
        {"offsets and lines capped", rec({40, 99, 0x0F, 0xF0, 'A', 0xFF}), {"", "", ""}, 31, 31, true, 12},
        {"OEM umlauts", rec({8, 14, 0, 4, 0x84, 0x94, 0x81, 0xE1, 0xFF}), {"äöüß", "", ""}, 8, 14, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraText t = decodeCameraText(c.record, static_cast<int>(c.record.size()), cp850);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t.lines[static_cast<size_t>(k)], QString::fromUtf8(c.firstLines[static_cast<size_t>(k)])) << k;
        EXPECT_EQ(t.h, c.h);
        EXPECT_EQ(t.v, c.v);
        EXPECT_EQ(t.alarmDisplay, c.alarmDisplay);
        EXPECT_EQ(t.alarmLine, c.alarmLine);
    }
    // First line 15 is capped at 11: the text starts on line 12.
    const CameraText capped = decodeCameraText(rec({8, 14, 0x0F, 4, 'Z', 0xFF}), 6, cp850);
    EXPECT_EQ(capped.lines[11], "Z");
}

TEST(CameraTextCodec, HangulCharacter300) {
    const QByteArray r = rec({8, 14, 0, 4, 'A', 0, 0x04, 0x2D, 0x01, 'K', 0, 'Z', 0xFF});
    const CameraText t = decodeCameraText(r, static_cast<int>(r.size()), cp850);
    EXPECT_EQ(t.hangulLine, 2);
    ASSERT_EQ(t.hangulPairs.size(), 1u);
    // Both pairs used in this test fit (lead - 2) * 128 + trail - 1: 0x04 0x2D gives 2 * 128 + 45
    // - 1 = 300, and 0x02 0x20 gives 0 + 32 - 1 = 31.
    EXPECT_EQ(hangulCode(t.hangulPairs[0].first, t.hangulPairs[0].second), 300);
    EXPECT_EQ(t.hangulAscii, "K");
    EXPECT_EQ(t.lines[1], HangulCaption);
    EXPECT_EQ(t.lines[2], "Z");
    // Unchanged, it is written back as read (the byte 1 was skipped); changed, it is a line.
    EXPECT_EQ(encodeCameraText(t, cp850).record.toHex(' '), rec({8, 14, 0, 4, 'A', 0, 0x04, 0x2D, 'K', 0, 'Z', 0xFF}).toHex(' '));
    CameraText edited = t;
    // Only the line text changes; hangulLine and hangulPairs keep their old values. The encoder
    // therefore has to go by the caption: once it is gone, the stale pairs must not be written
    // over what the user typed.
    edited.lines[1] = "NEU";
    EXPECT_EQ(encodeCameraText(edited, cp850).record.toHex(' '), rec({8, 14, 0, 4, 'A', 0, 'N', 'E', 'U', 0, 'Z', 0xFF}).toHex(' '));
    // A trail byte of 0x20 is no trailing blank.
    CameraText blankTrail = t;
    // Character 31 has the trail byte 0x20, the same value as a blank. With the ASCII part empty
    // it is the last byte of the line, so cutting blanks from the finished bytes would tear the
    // pair apart.
    blankTrail.hangulPairs = {hangulPair(31)};
    blankTrail.hangulAscii.clear();
    EXPECT_EQ(encodeCameraText(blankTrail, cp850).record.toHex(' '), rec({8, 14, 0, 4, 'A', 0, 0x02, 0x20, 0, 'Z', 0xFF}).toHex(' '));
}

// Characters that stand before the first pair on the Hangul line stay in the text: written
// back after the pairs, never dropped when the dialog writes the text unchanged.
TEST(CameraTextCodec, CharactersBeforeTheFirstPairStayOnTheHangulLine) {
    const QByteArray r = rec({8, 14, 0, 4, 'K', 'A', 0x04, 0x2D, '1', 0, 'Z', 0xFF});
    const CameraText t = decodeCameraText(r, static_cast<int>(r.size()), cp850);
    EXPECT_EQ(t.hangulLine, 1);
    // The characters on both sides of the pair are joined in their order: "KA" before it and "1"
    // after it.
    EXPECT_EQ(t.hangulAscii, "KA1");
    const QByteArray written = encodeCameraText(t, cp850).record;
    // The first rewrite is not byte-identical, since the pair moves to the front. From then on the
    // form is stable, which the second decode and encode below confirm.
    EXPECT_EQ(written.toHex(' '), rec({8, 14, 0, 4, 0x04, 0x2D, 'K', 'A', '1', 0, 'Z', 0xFF}).toHex(' '));
    const CameraText again = decodeCameraText(written, static_cast<int>(written.size()), cp850);
    EXPECT_EQ(again.hangulAscii, "KA1");
    EXPECT_EQ(encodeCameraText(again, cp850).record, written);

    // A lead byte whose trail byte never came makes no Hangul character: the line is an
    // ordinary line of its characters, shown and written back as such.
    const QByteArray lone = rec({0, 31, 0, 4, 0, 'T', 'e', 0x10, 0, 'x', 0, 0xFF});
    // The 0x00 after the lead 0x10 ends the line instead of serving as a trail byte, so the lead
    // is dropped and the next line still starts at "x".
    const CameraText plain = decodeCameraText(lone, static_cast<int>(lone.size()), cp850);
    EXPECT_EQ(plain.hangulLine, 0);
    EXPECT_EQ(plain.lines[1], "Te");
    EXPECT_EQ(plain.lines[2], "x");
    // The empty first line moves into the position byte, which becomes 1, and the 0x00 after the
    // last line goes away. The text is the same, the record two bytes shorter even before the
    // dropped lead byte.
    EXPECT_EQ(encodeCameraText(plain, cp850).record.toHex(' '), rec({0, 31, 1, 4, 'T', 'e', 0, 'x', 0xFF}).toHex(' '));
}

TEST(CameraTextCodec, RecordsSurviveDecodeAndEncode) {
    // These records are already in the form the encoder produces: no leading empty lines in the
    // body, no trailing blanks and no 0x00 after a last ordinary line. Only such records come back
    // byte for byte; others are normalised, as the tests above show.
    const QByteArray records[] = {
        rec({8, 14, 0, 4, 'C', 'A', 'M', ' ', '1', 0xFF}),
        rec({3, 4, 0x32, 0x25, 'A', 'B', 0, 0, 'C', 0xFF}),
        rec({0, 0, 0, 0x0F}) + "ABCDEFGHIJKLMNOPQRSTUVWX" + "YZ" + rec({0, 0x8E, 0x99, 0xFF}),
        rec({8, 14, 0, 4, 0x05, 0x11, 0x06, 0x22, 'O', 'K', 0, 'Z', 0xFF}),
    };
    for (const QByteArray& r : records) {
        SCOPED_TRACE(r.toHex(' ').toStdString());
        const CameraText t = decodeCameraText(r, static_cast<int>(r.size()), cp850);
        EXPECT_EQ(encodeCameraText(t, cp850).record.toHex(' '), r.toHex(' '));
    }
}

TEST(CameraTextCodec, RefusesWhatTheRecordCannotHold) {
    // The no-break space is 0xFF in code page 850, and a tab is 0x09, which lies in the lead byte
    // range 2..23. The last line has 25 characters.
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"a character the code page lacks", "Preis 5 €"},
        {"a no-break space would be the terminator 0xFF", "A\u00A0B"},
        {"a control code would start a Hangul line", "A\tB"},
        {"wider than 24 columns", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedText e = encodeCameraText(textOf({{2, c.line}}), cp850, false);
        EXPECT_FALSE(e.ok());
        // A refused text yields no partial record, so there are no bytes that a caller could send
        // by mistake.
        EXPECT_TRUE(e.record.isEmpty());
        EXPECT_TRUE(e.error.startsWith("Line 2")) << qPrintable(e.error);
    }
}

TEST(CameraTextCodePage, UmlautsAndSharpSRoundTrip) {
    ASSERT_TRUE(cp850.usable());
    const QString text = QStringLiteral("ÄÖÜäöüß é");
    const QByteArray oem = cp850.fromUnicode(text);
    EXPECT_EQ(oem.toHex(' '), "8e 99 9a 84 94 81 e1 20 82");
    EXPECT_EQ(cp850.toUnicode(oem), text);
    QString unmapped;
    // A character without a counterpart becomes "?" and is also collected in unmapped. The
    // replacement alone could not be told from a question mark that was typed.
    EXPECT_EQ(cp850.fromUnicode(QStringLiteral("a€"), &unmapped), "a?");
    EXPECT_EQ(unmapped, QStringLiteral("€"));
    // Another code page from the site settings converts differently.
    EXPECT_EQ(OemCodePage(437).fromUnicode(QStringLiteral("Ä")).toHex(), "8e");
    EXPECT_EQ(OemCodePage(437).toUnicode(QByteArray(1, '\xE1')), QStringLiteral("ß"));
}

// The byte is V * 24 + H: 9 * 24 + 17 = 233. For V 10 the sum would be 257, which does not fit;
// the expected 245 shows that it is brought back into range, where a plain cast would wrap to 1.
TEST(CameraTextCodec, ScuPositionByte) {
    EXPECT_EQ(scuPositionByte(17, 10), 245);
    EXPECT_EQ(scuPositionByte(17, 9), 233);
    EXPECT_EQ(scuPositionByte(0, 0), 0);
}

// --- text memory against the simulated matrix -------------------------------------------

class CameraTextMemoryTest : public LinkFixture {
protected:
    // Writes the records and their pointers straight into the simulator, past the link, so that
    // preparing a test leaves no traffic on the wire. packTexts returns the address after the last
    // record, from which the free space follows.
    void layout(const std::map<int, QByteArray>& records, int bank = 1) {
        endOfTexts = packTexts(records, [this, bank](int a, uint8_t v) { sim.poke(bank, static_cast<uint16_t>(a), v); });
    }
    // Snapshot of the bank for comparing before and after. The byte for address a is at index a -
    // mem::ImageBase, which is how the tests patch the expected changes into it.
    QByteArray bank1() const {
        QByteArray b;
        for (int a = mem::ImageBase; a <= 0xFFF7; ++a)  // the clock bytes run on their own
            b.append(static_cast<char>(sim.peek(1, static_cast<uint16_t>(a))));
        return b;
    }
    // A pointer takes two bytes, high byte first, and camera 1 is at the start of the table.
    // Camera 2 is therefore at TextPointerTable + 2 and + 3.
    int pointer(int camera) const {
        const int a = TextPointerTable + 2 * (camera - 1);
        return sim.peek(1, static_cast<uint16_t>(a)) << 8 | sim.peek(1, static_cast<uint16_t>(a + 1));
    }
    // Writes camera n's text as the dialog's OK does.
    TextWriteOutcome writeText(int n, const CameraText& t, bool managed) {
        CameraTextMemory m(*link, 1);
        // The store needs the length and free space of the text that is there now: they decide
        // whether the new one fits and how far the texts behind it move. They must be read afresh
        // before each write.
        const LoadedCameraText old = loadCameraText(m, n, cp850);
        const EncodedText e = encodeCameraText(t, cp850);
        EXPECT_TRUE(e.ok());
        // Set after loading, so that writes() returns just what the store itself sends and none of
        // the traffic of the load.
        from = dev->wire.size();
        return storeCameraText(m, n, t, e.record, old.oldLength, old.freeSpace, managed, scuPositionByte(3, 9));
    }
    std::vector<Transfer> writes() const { return writesOf(transfersOn(dev->wire, from)); }

    int endOfTexts = 0;
    // Index into the wire log from which transfers are counted. A test that looks at reads sets it
    // itself; writeText sets it for writes.
    size_t from = 0;
};

TEST_F(CameraTextMemoryTest, ReadsRecordsAndTheFreeSpace) {
    layout({{1, textRecord(8, 14, 0, 4, "CAM 1")}, {255, textRecord(1, 2, 0, 4, "LAST")}});
    CameraTextMemory m(*link, 1);
    const CameraTextMemory::Record r1 = m.ReadCameraText(1);
    // Four header bytes, five characters and the 0xFF. The length includes the terminator.
    EXPECT_EQ(r1.length, 10);
    EXPECT_EQ(r1.bytes, textRecord(8, 14, 0, 4, "CAM 1"));
    // No camera follows 255 whose start would mark the end of its text, so the end has to come
    // from the record itself.
    const CameraTextMemory::Record r255 = m.ReadCameraText(255);
    EXPECT_EQ(r255.length, 9) << "up to its 0xFF";
    EXPECT_EQ(m.FreeTextSpace(), TextAreaEnd - endOfTexts);
    EXPECT_FALSE(m.failed());
}

TEST_F(CameraTextMemoryTest, ZeroPointerIsRebuiltFromTheTerminators) {
    layout({{1, textRecord(8, 14, 0, 4, "CAM 1")}, {2, textRecord(8, 14, 0, 4, "ZWEI")}, {3, textRecord(8, 14, 0, 4, "DREI")}});
    const int second = pointer(2);
    sim.poke(1, TextPointerTable + 2, 0);
    sim.poke(1, TextPointerTable + 3, 0);
    const QByteArray before = bank1();
    std::vector<int> rebuilt;
    CameraTextMemory m(*link, 1);
    // The callback is how a caller learns of a repair, which this class also writes to the matrix.
    // TextMemoryImage, tested further down, repairs only its own copy.
    m.onPointersRebuilt = [&rebuilt](int n) { rebuilt.push_back(n); };
    const CameraTextMemory::Record r = m.ReadCameraText(2);
    EXPECT_EQ(r.bytes, textRecord(8, 14, 0, 4, "ZWEI"));
    EXPECT_EQ(pointer(1), TextAreaStart) << "camera 1 keeps 0xDF8D";
    EXPECT_EQ(pointer(2), TextAreaStart + 10) << "the address after camera 1's 0xFF";
    EXPECT_EQ(pointer(2), second);
    EXPECT_EQ(rebuilt, std::vector<int>{2}) << "cameras 2 and 3 (up to the next valid slot)";
    // Only the two zeroed bytes may differ from the damaged state. Comparing the whole bank also
    // catches a repair that would touch a text or another pointer.
    QByteArray expected = before;
    expected[TextPointerTable + 2 - mem::ImageBase] = static_cast<char>(second >> 8);
    expected[TextPointerTable + 3 - mem::ImageBase] = static_cast<char>(second & 0xFF);
    EXPECT_EQ(bank1(), expected) << "nothing else changes";
}

TEST_F(CameraTextMemoryTest, ManagedUpdateLetsTheMatrixMoveTheTexts) {
    // Makes the simulator move the texts itself on the update command. The probe below makes sure
    // the setting is visible over the link, since the tested path depends on it.
    sim.setManagedTexts(true);
    layout({{5, textRecord(8, 14, 0, 4, "ABC")}, {6, textRecord(8, 14, 0, 4, "SECHS")}, {200, textRecord(1, 1, 0, 4, "X")}});
    const QByteArray before = bank1();
    CameraTextMemory probe(*link, 1);
    ASSERT_TRUE(probe.readManagedTextUpdate());
    // The second command byte is the change in length, with bit 0x80 for a shorter text. "ABC" to
    // "ABCDEF" is +3, so 0x03; from there to "A" is -5, so 0x80 + 5 = 0x85. Each round starts from
    // the text the previous one left.
    for (const auto& [text, delta, command] : {std::tuple{"ABCDEF", 3, 0x03}, std::tuple{"A", -5, 0x85}}) {
        SCOPED_TRACE(text);
        const int p6 = pointer(6);
        const TextWriteOutcome o = writeText(5, textOf({{1, text}}), true);
        ASSERT_EQ(o.result, TextWrite::Written);
        const std::vector<Transfer> w = writes();
        // The order matters: the new record must lie in the staging buffer before the command
        // tells the matrix to take it. No pointer is among the writes, because moving those is the
        // matrix's part.
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(w[0].address, mem::TextStaging);
        EXPECT_EQ(w[1].address, mem::TextUpdateCommand);
        EXPECT_EQ(w[1].data, bytesOf({5, command}));
        EXPECT_EQ(w[2].address, 0x9D09) << "camera 5's SCU text position: 0x9D01 + 2 * 4";
        EXPECT_EQ(pointer(6), p6 + delta);
        // text[1] is the 0 terminator for "A" and a letter for "ABCDEF", which tells the second
        // round from the first: the counter must rise by one per write.
        EXPECT_EQ(sim.textUpdatesDone(), text[1] ? 1 : 2);
    }
    // Back to the old length: every byte outside the staging buffer, the command and the SCU
    // byte is as before, the other cameras' texts included.
    writeText(5, textOf({{1, "ABC"}}), true);
    QByteArray after = bank1();
    // The writes above left the position byte 219 here, where the layout had 0. It is reset so
    // that the comparison below sees only the texts and pointers.
    after[0x9D09 - mem::ImageBase] = 0;
    EXPECT_EQ(recordIn(after, 6), textRecord(8, 14, 0, 4, "SECHS"));
    EXPECT_EQ(recordIn(after, 200), textRecord(1, 1, 0, 4, "X"));
    // Up to the end of the texts; behind it the moves leave bytes of no camera.
    const int end = endOfTexts - mem::ImageBase;
    EXPECT_EQ(after.left(end), before.left(end));
}

// The update command goes out once. Its lost ACK is settled by reading back the record and the
// pointer behind it: the matrix moved the texts once, and that counts as written; a command the
// matrix refused is reported as not run. Never a second copy that would move them again.
TEST_F(CameraTextMemoryTest, TheUpdateCommandIsSentOnceAndALostAckIsSettledByReadingBack) {
    struct Case {
        const char* name;
        kxsim::FaultKind fault;
        TextWrite result;
        int updates;
    };
    const Case cases[] = {
        {"lost ACK", kxsim::FaultKind::Drop, TextWrite::Written, 1},
        {"NAK", kxsim::FaultKind::Nak, TextWrite::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rig of its own for each case: the update counter, the frame count and the fault must
        // not carry over from the one before.
        LinkRig rig;
        rig.sim.setManagedTexts(true);
        packTexts({{5, textRecord(8, 14, 0, 4, "ABC")}, {6, textRecord(8, 14, 0, 4, "SECHS")}},
                  [&rig](int a, uint8_t v) { rig.sim.poke(1, static_cast<uint16_t>(a), v); });
        // Camera 6's pointer is at 2 * (6 - 1) = 10. It shows how often the texts moved: a gain of
        // 3 means one update, 6 would mean the command ran twice.
        auto ptr6 = [&rig] {
            return rig.sim.peek(1, TextPointerTable + 10) << 8 | rig.sim.peek(1, TextPointerTable + 11);
        };
        const int p6 = ptr6();
        CameraTextMemory m(*rig.link, 1);
        // Has to come before the fault is set. The fault is placed by counting data frames from
        // the number already seen, and frames sent while loading would shift it onto the wrong
        // one.
        const LoadedCameraText old = loadCameraText(m, 5, cp850);
        const CameraText t = textOf({{1, "ABCDEF"}});
        const EncodedText e = encodeCameraText(t, cp850);
        // The staging buffer is one data frame; the command is the next one.
        rig.sim.addFault({c.fault, kxsim::FaultEvent::DataFrame, rig.sim.dataFramesSeen() + 2});
        const size_t from = rig.dev->wire.size();
        const TextWriteOutcome o =
            storeCameraText(m, 5, t, e.record, old.oldLength, old.freeSpace, true, scuPositionByte(3, 9));
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(rig.sim.textUpdatesDone(), c.updates);
        EXPECT_EQ(ptr6(), p6 + 3 * c.updates);
        const auto commands = rig.dev->commandAddresses('!', from);
        // Counts attempts on the wire, not updates that ran. The link's usual repetition after a
        // missing answer must not apply to this command, as a second copy would move the texts by
        // another 3 bytes.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), mem::TextUpdateCommand), 1) << "sent once";
        if (c.result == TextWrite::Failed)
            EXPECT_TRUE(m.failure().contains(QString::fromUtf8("nicht ausgeführt"))) << qPrintable(m.failure());
    }
}

// Without the managed update the pointers stay as they are, so a text may use just the bytes its
// predecessor had. A shorter one is filled with blanks up to the 0xFF, which keeps the start of
// the next camera's text in place.
TEST_F(CameraTextMemoryTest, InPlaceWithoutTheManagedUpdate) {
    // A record of 20 bytes, the terminator included.
    const QByteArray old = textRecord(8, 14, 0, 4, "ABCDEFGHIJKLMNO");
    ASSERT_EQ(old.size(), 20);
    layout({{7, old}, {8, textRecord(8, 14, 0, 4, "ACHT")}});
    CameraTextMemory probe(*link, 1);
    ASSERT_FALSE(probe.readManagedTextUpdate()) << "0x89 0x99 without --managed-texts";
    const QByteArray before = bank1();
    const int at = pointer(7);

    // 19 bytes: its 18 bytes before the 0xFF, one blank, the 0xFF; exactly 20 bytes in place.
    TextWriteOutcome o = writeText(7, textOf({{1, "ABCDEFGHIJKLMN"}}), false);
    ASSERT_EQ(o.result, TextWrite::Written);
    // The length stored, blanks included, not the 19 bytes that were encoded.
    EXPECT_EQ(o.newLength, 20);
    std::vector<Transfer> w = writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].address, at);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(w[0].data.data()), 20), textRecord(8, 14, 0, 4, "ABCDEFGHIJKLMN "));
    EXPECT_EQ(w[1].address, 0x9D0D) << "camera 7's SCU text position: 0x9D01 + 2 * 6";
    EXPECT_EQ(w[1].data, bytesOf({9 * 24 + 3}));
    QByteArray expected = before;
    expected.replace(at - mem::ImageBase, 20, textRecord(8, 14, 0, 4, "ABCDEFGHIJKLMN "));
    expected[0x9D0D - mem::ImageBase] = static_cast<char>(9 * 24 + 3);
    EXPECT_EQ(bank1(), expected) << "pointers and the other texts unchanged";

    // A longer text is refused and nothing is written.
    o = writeText(7, textOf({{1, "ABCDEFGHIJKLMNOPQ"}}), false);
    EXPECT_EQ(o.result, TextWrite::LongerInPlace);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(bank1(), expected);

    // Cleared in place, the header stays so that the blanks are no offsets.
    o = writeText(7, CameraText{}, false);
    ASSERT_EQ(o.result, TextWrite::Written);
    CameraTextMemory m(*link, 1);
    const CameraTextMemory::Record r = m.ReadCameraText(7);
    EXPECT_EQ(r.length, 20);
    EXPECT_EQ(r.bytes.left(4), rec({8, 14, 0, 0x06}));
    const CameraText t = decodeCameraText(r.bytes, r.length, cp850);
    EXPECT_EQ(t.h, 8);
    EXPECT_EQ(t.v, 14);
    for (const QString& l : t.lines)
        EXPECT_TRUE(l.isEmpty());
    // Camera 8 begins directly behind the 20 bytes, so it would show a write that is one byte too
    // long.
    EXPECT_EQ(recordIn(bank1(), 8), textRecord(8, 14, 0, 4, "ACHT"));
}

TEST_F(CameraTextMemoryTest, TooLongForTheTextMemoryIsRefused) {
    // Camera 255 ends right at 0xFF00: no free space.
    std::map<int, QByteArray> records{{9, textRecord(8, 14, 0, 4, "ABCDEFGHIJKLMNO")}};
    // packTexts with a function that does nothing only works out the size. The loop adds records
    // of 4 + 95 + 1 = 100 bytes until at most 100 bytes are left, a rest that camera 255 can fill
    // alone.
    for (int camera = 100; TextAreaEnd - packTexts(records, [](int, uint8_t) {}) > 100; ++camera)
        records[camera] = textRecord(1, 1, 0, 4, QByteArray(95, 'Y'));
    const int end = packTexts(records, [](int, uint8_t) {});
    // The computed end already counts one byte for camera 255's empty record, hence + 1; the 5 are
    // the header and the 0xFF around the characters. The record then closes exactly at
    // TextAreaEnd, which the ASSERT below confirms.
    records[255] = textRecord(8, 14, 0, 4, QByteArray(TextAreaEnd - end + 1 - 5, 'Z'));
    layout(records);
    ASSERT_EQ(endOfTexts, TextAreaEnd);
    sim.setManagedTexts(true);
    const QByteArray before = bank1();
    // 16 characters instead of 15: one byte more than the old record with no free space, so the
    // excess is 1. The refusal has to come before the staging buffer is written, or the wire would
    // show it.
    const TextWriteOutcome o = writeText(9, textOf({{1, "ABCDEFGHIJKLMNOP"}}), true);
    EXPECT_EQ(o.result, TextWrite::TooLong);
    EXPECT_EQ(o.excess, 1);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(bank1(), before);
}

// --- offline images ---------------------------------------------------------------------

class CameraTextOffline : public LinkFixture {
protected:
    // Closes the port and switches the same link object to image files in the test's temporary
    // directory. The code under test is the same as online; only the link state leads it to the
    // files.
    void SetUp() override {
        images = std::make_unique<ImageFiles>(dir.path() + "/");
        images->create();
        link->ClosePort();
        link->CurrentPort = 0;
        link->OfflineMode = true;
        link->OfflineImageLoaded = true;
    }
    // Opening with WriteOnly truncates, so the image replaces the bank file as a whole. The file
    // is closed when f goes out of scope, which brings the bytes to disk before the code under
    // test reads them.
    void put(const QByteArray& img, int bank = 1) {
        QFile f(images->path(bank));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(img);
    }
    std::unique_ptr<ImageFiles> images;
};

TEST_F(CameraTextOffline, ShiftsEveryFollowingTextAndItsPointer) {
    const std::map<int, QByteArray> records{{4, textRecord(8, 14, 0, 4, "VIER")},
                                            {5, textRecord(8, 14, 0, 4, "ABC")},
                                            {6, textRecord(8, 14, 0, 4, "SECHS")},
                                            {255, textRecord(2, 2, 0, 4, "ENDE")}};
    const QByteArray before = imageWithTexts(records);
    put(before);
    // The second round starts from "ABCDEFG", so "AB" is 7 - 2 = 5 bytes shorter. One round grows
    // the text and the other shrinks it, since moving overlapping bytes goes wrong in a different
    // direction for each.
    for (const auto& [text, delta] : {std::pair{"ABCDEFG", 4}, std::pair{"AB", -5}}) {
        SCOPED_TRACE(text);
        const QByteArray was = images->all(1);
        CameraTextMemory m(*link, 1);
        const LoadedCameraText old = loadCameraText(m, 5, cp850);
        const CameraText t = textOf({{1, text}});
        const EncodedText e = encodeCameraText(t, cp850);
        // The managed flag is false, as in the in-place test, yet a longer text is accepted:
        // offline the texts and pointers are moved in the image file itself, with no matrix
        // involved.
        const TextWriteOutcome o = storeCameraText(m, 5, t, e.record, old.oldLength, old.freeSpace, false, 0);
        ASSERT_EQ(o.result, TextWrite::Written);
        const QByteArray now = images->all(1);
        EXPECT_EQ(recordIn(now, 5), e.record);
        for (int camera = 1; camera <= 255; ++camera) {
            // Camera 5 keeps its start, because its text grows or shrinks at the end. Only the
            // pointers behind it move, by the full delta each.
            EXPECT_EQ(pointerIn(now, camera), pointerIn(was, camera) + (camera > 5 ? delta : 0)) << camera;
            if (camera != 5)
                EXPECT_EQ(recordIn(now, camera), recordIn(was, camera)) << camera;
        }
    }
    // Back to the original text: the image is byte-identical but for the SCU byte and the bytes
    // the shorter area left behind at its end.
    CameraTextMemory m(*link, 1);
    const LoadedCameraText old = loadCameraText(m, 5, cp850);
    const CameraText t = textOf({{1, "ABC"}});
    storeCameraText(m, 5, t, encodeCameraText(t, cp850).record, old.oldLength, old.freeSpace, false, 0);
    const QByteArray now = images->all(1);
    const int end = pointerIn(now, 255) + 9;  // "ENDE": 9 bytes
    EXPECT_EQ(now.left(end - mem::ImageBase), before.left(end - mem::ImageBase));
}

TEST_F(CameraTextOffline, TextPointersOutOfOrderLeaveTheImageAsItWas) {
    QByteArray img = imageWithTexts({{5, textRecord(8, 14, 0, 4, "ABC")}});
    // Camera 100 points before camera 99.
    const int a = TextPointerTable + 2 * 99 - mem::ImageBase;
    // Pointers are stored high byte first, so + 1 is the low byte. Camera 100 lies inside the
    // range 6..255 that the shift covers, though not at its start: the order must be checked over
    // the whole range before anything is written.
    img[a + 1] = static_cast<char>(static_cast<uint8_t>(img[a + 1]) - 2);
    put(img);
    CameraTextMemory m(*link, 1);
    EXPECT_FALSE(m.ShiftOfflineTexts(6, 3));
    EXPECT_TRUE(m.failed());
    EXPECT_TRUE(m.failure().contains("out of order")) << qPrintable(m.failure());
    EXPECT_EQ(images->all(1), img);
    // The dialog's memory says why in the chosen language.
    const LanguageText french = shippedTexts("dm_fr.txt");
    CameraTextMemory fr(*link, 1);
    // Without a table the failure text is the built-in one checked above. The second object
    // repeats the same refused shift, which also shows that the first attempt left the image
    // usable for the same check.
    fr.setTexts(&french);
    EXPECT_FALSE(fr.ShiftOfflineTexts(6, 3));
    EXPECT_EQ(fr.failure(), QString::fromUtf8("les pointeurs de texte des caméras 6..255 ne sont pas dans l'ordre ; "
                                              "l'image hors ligne reste inchangée"));
    EXPECT_EQ(images->all(1), img);
}

TEST_F(CameraTextOffline, Camera300ReadsItsPointerInBankTwo) {
    // Both banks hold a text at local number 45, so reading the wrong bank gives "BANK EINS" and
    // not an empty line that could have other causes.
    put(imageWithTexts({{45, textRecord(8, 14, 0, 4, "BANK ZWEI")}}), 2);
    put(imageWithTexts({{45, textRecord(8, 14, 0, 4, "BANK EINS")}}), 1);
    // Bank 1 ends at camera 255, so 300 is number 300 - 255 = 45 in bank 2. CameraTextMemory takes
    // the bank in its constructor and the local number in its calls.
    const TextCamera tc = textCamera(300);
    EXPECT_EQ(tc.bank, 2);
    EXPECT_EQ(tc.local, 45);
    link->setMatrixType(5);
    CameraTextMemory m(*link, tc.bank);
    EXPECT_EQ(loadCameraText(m, tc.local, cp850).text.lines[0], "BANK ZWEI");
}

// --- CSV ----------------------------------------------------------------------------------

TEST(CameraTextsCsv, ParsesRfc4180) {
    std::vector<QStringList> records;
    QString error;
    // Covers a comma and a line break inside quotes, doubled quotes, an empty field at the start
    // and after a last comma, and a final record without a line end. That last one must neither be
    // lost nor be followed by an empty record.
    ASSERT_TRUE(parseCsv("a,\"b,c\",\"say \"\"hi\"\"\"\r\n,\"two\nlines\",\r\nlast", &records, &error));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (QStringList{"a", "b,c", "say \"hi\""}));
    EXPECT_EQ(records[1], (QStringList{"", "two\nlines", ""}));
    EXPECT_EQ(records[2], (QStringList{"last"}));
    // In turn: a quote that is never closed, a quote inside an unquoted field, and text after the
    // closing quote.
    for (const char* bad : {"a,\"open", "a,b\"c", "\"x\"y"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseCsv(bad, &records, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(CameraTextsCsv, RowShowsTheLinesAsTheDialog) {
    LoadedCameraText t;
    t.text = textOf({{1, "  CAM, \"1\""}, {3, "Ä"}});
    t.text.h = 3;
    t.scuH = 5;
    t.scuV = 10;
    t.text.alarmLine = 2;
    EXPECT_EQ(cameraTextCsvRow(7, t), "7,3,14,1,2,5,10,\"  CAM, \"\"1\"\"\",,Ä,,,,,,,,,\r\n");
    EXPECT_EQ(cameraTextsCsvHeader(),
              "camera,h,v,alarm_display,alarm_line,scu_h,scu_v,line1,line2,line3,line4,line5,line6,line7,line8,"
              "line9,line10,line11,line12\r\n");
}


// --- the SCU text position, reading without writing, a new text memory -------------------

TEST_F(CameraTextMemoryTest, ScuTextPositionOfEveryCameraHasItsOwnByte) {
    // Camera n's position byte is at 0x9D01 + 2·(n−1); the bytes between belong to no camera.
    const struct {
        int camera;
        int address;
    } cases[] = {{1, 0x9D01}, {2, 0x9D03}, {128, 0x9DFF}, {129, 0x9E01}, {255, 0x9EFD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        const QByteArray before = bank1();
        CameraTextMemory m(*link, 1);
        m.writeScuPosition(c.camera, 233);
        ASSERT_FALSE(m.failed());
        QByteArray expected = before;
        expected[c.address - mem::ImageBase] = static_cast<char>(233);
        EXPECT_EQ(bank1(), expected);
        // Read through a new object, so the value comes from the matrix and not from anything the
        // writing object may hold.
        EXPECT_EQ(CameraTextMemory(*link, 1).readScuPosition(c.camera), 233);
    }
}

TEST_F(CameraTextMemoryTest, ImageReadsInLargeBlocksAndRepairsWithoutWriting) {
    layout({{1, textRecord(8, 14, 0, 4, "CAM 1")}, {2, textRecord(8, 14, 0, 4, "ZWEI")}, {3, textRecord(8, 14, 0, 4, "DREI")}});
    const int second = pointer(2);
    sim.poke(1, TextPointerTable + 2, 0);  // camera 2's pointer lost
    sim.poke(1, TextPointerTable + 3, 0);
    // 5 * 24 + 7 = 127, a value other than 0, so that a position missing from the image would be
    // noticed.
    sim.poke(1, 0x9D03, 5 * 24 + 7);       // camera 2's SCU text position
    const QByteArray before = bank1();
    from = dev->wire.size();
    TextMemoryImage image;
    QString why;
    ASSERT_TRUE(readTextMemoryImage(*link, 1, true, &image, &why)) << qPrintable(why);
    const std::vector<Transfer> t = transfersOn(dev->wire, from);
    EXPECT_TRUE(writesOf(t).empty());
    // 8051 text bytes need nine blocks of 992; with the table and the positions that makes about
    // eleven reads. The bound leaves some room but fails if the texts are fetched camera by
    // camera.
    EXPECT_LE(addressesOf(t, 'R').size(), 14u) << "the table, the positions and 8051 text bytes in blocks of up to 992";
    // The slot stays marked as invalid although the image goes on to return the right record and
    // pointer for it, so a caller can still tell that the matrix holds a damaged pointer.
    EXPECT_TRUE(image.slot(2).invalid);
    const CameraTextMemory::Record r = image.record(2);
    EXPECT_EQ(r.bytes, textRecord(8, 14, 0, 4, "ZWEI"));
    EXPECT_EQ(image.pointer(2), second) << "rebuilt from the terminators, in memory";
    EXPECT_EQ(image.scuPosition(2), 5 * 24 + 7);
    EXPECT_EQ(bank1(), before) << "reading the text memory never writes it";
}

TEST_F(CameraTextMemoryTest, AGridOfAFewCamerasReadsOnlyTheirTexts) {
    layout({{1, textRecord(8, 14, 0, 4, "CAM 1")}, {2, textRecord(8, 14, 0, 4, "ZWEI")}, {3, textRecord(8, 14, 0, 4, "DREI")}});
    from = dev->wire.size();
    TextMemoryImage image;
    QString why;
    ASSERT_TRUE(readTextMemoryImage(*link, 1, 3, &image, &why)) << qPrintable(why);
    int areaBytes = 0;
    for (const Transfer& t : transfersOn(dev->wire, from))
        if (t.kind == 'R' && t.address >= TextAreaStart)
            areaBytes += t.count;
    // The three records end at 0xDF8D + 10 + 9 + 9: only those bytes of the area are read.
    EXPECT_EQ(areaBytes, 28);
    EXPECT_EQ(image.record(2).bytes, textRecord(8, 14, 0, 4, "ZWEI"));
    EXPECT_EQ(image.record(3).bytes, textRecord(8, 14, 0, 4, "DREI"));
    // The area was read only up to camera 3, and terminators may well lie behind that. The answer
    // has to be false, because a true would suggest setting up the memory anew.
    EXPECT_FALSE(image.neverWritten()) << "a part read says nothing of the rest";

    // A slot that is not valid makes it read the whole area, to rebuild in memory.
    sim.poke(1, TextPointerTable + 2, 0);
    // Only the high byte of camera 2's pointer was cleared, which turns 0xDF97 into 0x0097, an
    // address outside the text area. The start index is set again so that the first read is not
    // counted in the second sum.
    from = dev->wire.size();
    ASSERT_TRUE(readTextMemoryImage(*link, 1, 3, &image, &why));
    areaBytes = 0;
    for (const Transfer& t : transfersOn(dev->wire, from))
        if (t.kind == 'R' && t.address >= TextAreaStart)
            areaBytes += t.count;
    EXPECT_EQ(areaBytes, TextAreaBytes);
    EXPECT_EQ(image.record(2).bytes, textRecord(8, 14, 0, 4, "ZWEI"));
}

TEST_F(CameraTextMemoryTest, MemoryThatWasNeverWrittenIsRecognisedAndSetUp) {
    // No 0xFF anywhere in the text area: a cleared controller.
    for (int a = TextAreaStart; a < TextAreaEnd; ++a)
        sim.poke(1, static_cast<uint16_t>(a), 0x20);
    TextMemoryImage image;
    QString why;
    ASSERT_TRUE(readTextMemoryImage(*link, 1, false, &image, &why));
    EXPECT_TRUE(image.neverWritten());
    // A rebuild that finds no terminator gives a slot the whole read of 105 bytes, which the
    // validity rule accepts (106 would be rejected again at every opening).
    QByteArray table(2 * 255, '\0');
    table.append(2, '\0');
    repairPointerTable(table, 2, [](int, int count) { return QByteArray(count, ' '); });
    const CameraTextMemory::Slot first = slotOf(table, 1);
    EXPECT_FALSE(first.invalid);
    EXPECT_EQ(first.end - first.start, 105);

    ASSERT_TRUE(writeInitialTextMemory(*link, 1, &why)) << qPrintable(why);
    for (int n = 1; n <= 255; ++n) {
        // Each camera gets an empty text of one byte, so the pointers rise by 1 from 0xDF8D to
        // 0xE08B. ASSERT stops at the first wrong one instead of reporting up to 255.
        ASSERT_EQ(pointer(n), 0xDF8D + n - 1) << n;
        ASSERT_EQ(sim.peek(1, static_cast<uint16_t>(0xDF8D + n - 1)), 0xFF) << n;
    }
    CameraTextMemory m(*link, 1);
    EXPECT_EQ(m.ReadCameraText(7).length, 1) << "the empty text";
    // 8051 - 255 = 7796 bytes: everything behind the 255 terminators.
    EXPECT_EQ(m.FreeTextSpace(), 0xFF00 - (0xDF8D + 255));
    // The image is a copy taken at the time of reading, so it has to be read again to see the new
    // memory.
    ASSERT_TRUE(readTextMemoryImage(*link, 1, false, &image, &why));
    EXPECT_FALSE(image.neverWritten());
}

TEST(CameraTextCodec, ControlBytesAreStoredWhereTheRecordAllowsThem) {
    // A control byte is stored as read unless it would end the line (0x00), end the record
    // (0xFF) or make its line the Hangul line (2..23 with no Hangul line before it).
    CameraText after = textOf({{1, "Hangul "}, {2, "A\x05" "B"}});
    after.hangulLine = 1;
    after.hangulPairs = {hangulPair(300)};
    const EncodedText ok = encodeCameraText(after, cp850, false);
    ASSERT_TRUE(ok.ok()) << qPrintable(ok.error);
    EXPECT_EQ(ok.record.toHex(' '), rec({8, 14, 0, 4, 0x04, 0x2D, 0, 'A', 0x05, 'B', 0xFF}).toHex(' '));
    const CameraText back = decodeCameraText(ok.record, static_cast<int>(ok.record.size()), cp850);
    EXPECT_EQ(back.lines[1], after.lines[1]);

    // Columns count from 1: after "xy" the byte is in column 3. 0x17 is 23, the upper end of the
    // lead byte range, so the second case holds the limit itself.
    const struct {
        const char* name;
        CameraText text;
        const char* message;
    } refused[] = {
        {"no Hangul line before it", textOf({{1, "AB"}, {2, "xy\x05"}}), "Line 2, column 3: the character 0x05"},
        {"byte 0x17 on line 1", textOf({{1, "\x17"}}), "Line 1, column 1: the character 0x17"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const EncodedText e = encodeCameraText(c.text, cp850, false);
        EXPECT_FALSE(e.ok());
        EXPECT_TRUE(e.error.startsWith(c.message)) << qPrintable(e.error);
    }
    // Byte 1 and bytes 24..31 are never a Hangul lead: stored anywhere.
    EXPECT_TRUE(encodeCameraText(textOf({{1, "a\x01" "b\x1F"}}), cp850, false).ok());
}

TEST(CameraTextsCsv, ScuPositionsComeBackAsStored) {
    // Every stored byte is a column pair V·24 + H, also those the dialog cannot produce.
    for (int stored : {0, 20, 3 * 24 + 20, 245, 250, 255}) {
        SCOPED_TRACE(stored);
        QStringList fields = {QString::number(1), "8", "14", "1", "0", QString::number(stored % 24), QString::number(stored / 24)};
        for (int k = 0; k < TextLines; ++k)
            fields << QString();
        CameraTextRow row;
        QString error;
        ASSERT_TRUE(parseCameraTextRow(fields, 255, &row, &error)) << qPrintable(error);
        EXPECT_EQ(row.scuV * 24 + row.scuH, stored);
    }
    // 10 * 24 + 16 = 256, the first pair past a byte, though H 16 and V 10 both occur in valid
    // rows. Accepted, it would wrap to 0 and move the text to the top left position.
    QStringList past = {"1", "8", "14", "1", "0", "16", "10"};
    for (int k = 0; k < TextLines; ++k)
        past << QString();
    CameraTextRow row;
    QString error;
    EXPECT_FALSE(parseCameraTextRow(past, 255, &row, &error));
    EXPECT_TRUE(error.contains("256")) << qPrintable(error);
}

}  // namespace
