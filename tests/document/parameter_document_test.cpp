// The parameter document: a set exported and imported again, fields changed through a document,
// the named comparison and its refusals.
#include "document/document_commands.h"
#include "document/parameter_document.h"
#include "editors/terminals/key_codes.h"
#include "link/memory_map.h"
#include "tests/editors/editor_test_support.h"
#include "tests/link/link_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <tuple>
#include <gtest/gtest.h>

namespace {

using kx::ParameterSet;

constexpr int Base = kx::mem::ImageBase;

// A set of random bytes of a matrix type: bank 1 alone for the first generation, banks 1..4 for
// types 4 and 5.
ParameterSet randomSet(int type, quint32 seed) {
    QRandomGenerator rng(seed);
    ParameterSet s;
    const int banks = type >= 4 ? 4 : 1;
    for (int b = 1; b <= banks; ++b) {
        s.bank[b].resize(kx::mem::ImageSize);
        for (char& c : s.bank[b])
            c = static_cast<char>(rng.bounded(256));
    }
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    return s;
}

// A set of zero bytes with the type, camera and monitor counts set.
ParameterSet plainSet(int type, int cameras = 16, int monitors = 8) {
    ParameterSet s;
    const int banks = type >= 4 ? 4 : 1;
    for (int b = 1; b <= banks; ++b)
        s.bank[b] = QByteArray(kx::mem::ImageSize, '\0');
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    s.bank[1][kx::mem::CameraCountAddr - Base] = static_cast<char>(cameras);
    s.bank[1][kx::mem::MonitorCountAddr - Base] = static_cast<char>(monitors);
    return s;
}

const kx::OemCodePage& oem() {
    static const kx::OemCodePage page(850);
    return page;
}

QJsonObject jsonOf(const kx::DocNode& doc) { return QJsonDocument::fromJson(kx::writeDocument(doc)).object(); }

// The addresses (bank, address) below 0xFF00 where a and b differ.
std::vector<std::pair<int, int>> differences(const ParameterSet& a, const ParameterSet& b) {
    std::vector<std::pair<int, int>> r;
    for (int bank = 1; bank <= 4; ++bank) {
        if (!a.holds(bank) || !b.holds(bank))
            continue;
        for (int i = 0; i < kx::DocumentEnd - Base; ++i)
            if (a.bank[bank][i] != b.bank[bank][i])
                r.push_back({bank, Base + i});
    }
    return r;
}

QString describe(const std::vector<std::pair<int, int>>& d) {
    QStringList parts;
    for (size_t i = 0; i < d.size() && i < 12; ++i)
        parts << QStringLiteral("%1:%2").arg(d[i].first).arg(d[i].second, 4, 16, QLatin1Char('0'));
    return QStringLiteral("%1 bytes differ: %2").arg(d.size()).arg(parts.join(' '));
}

ParameterSet textSet();
QJsonObject documentWith(const char* area, const QByteArray& json);

// Where a round trip's sets come from: random bytes (most bytes in no form a dialog stores),
// zero bytes with counts (every byte in the dialogs' form), or the source itself.
enum class Fill { Random, Zero, Source };

struct RoundTrip {
    int type;
    Fill source;
    Fill target;
};

class ParameterDocumentRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// An export imported into another set of the same type gives back every byte below 0xFF00,
// whatever form the target's bytes were in; imported into its own set it changes nothing.
TEST_P(ParameterDocumentRoundTrip, ExportImportIsByteIdentical) {
    const RoundTrip& c = GetParam();
    const auto make = [&](Fill f, quint32 seed) { return f == Fill::Zero ? plainSet(c.type) : randomSet(c.type, seed); };
    for (quint32 seed = 0; seed < 3; ++seed) {
        SCOPED_TRACE(seed);
        const ParameterSet source = make(c.source, 1000 + 10 * seed + static_cast<quint32>(c.type));
        const ParameterSet target =
            c.target == Fill::Source ? source : make(c.target, 2000 + 10 * seed + static_cast<quint32>(c.type));
        const kx::DocumentResult exported = kx::exportDocument(source, oem());
        ASSERT_TRUE(exported.ok) << exported.error.toStdString();
        const kx::ImportResult imported = kx::importDocument(target, jsonOf(exported.doc), oem());
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        const auto d = differences(imported.set, source);
        EXPECT_TRUE(d.empty()) << describe(d).toStdString();
        // The clock bytes and everything from 0xFF00 stay the target's.
        for (int b = 1; b <= 4; ++b)
            if (target.holds(b))
                EXPECT_EQ(imported.set.bank[b].mid(kx::DocumentEnd - Base), target.bank[b].mid(kx::DocumentEnd - Base));
        if (c.source == Fill::Zero)
            break;  // one zero set per type
    }
}

// A set in good order (a sound text memory, texts written through the document) comes back from
// its export the same way, into a set of zero bytes of its type.
TEST(ParameterDocumentRoundTripTexts, SetWithTextsComesBackIntoAnotherSet) {
    for (const int cameras : {16, 255}) {
        SCOPED_TRACE(cameras);
        ParameterSet texts = textSet();
        texts.bank[1][kx::mem::CameraCountAddr - Base] = static_cast<char>(cameras);
        const kx::ImportResult written = kx::importDocument(
            texts, documentWith("cameras", R"([{"number": 1, "text": {"lines": ["Tor Nord", "", "Einfahrt"]}},
                                                   {"number": 5, "text": {"h": 3, "v": 9, "lines": ["Halle 5"]}}])"),
            oem());
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        const kx::DocumentResult exported = kx::exportDocument(written.set, oem());
        ASSERT_TRUE(exported.ok);
        const QByteArray json = kx::writeDocument(exported.doc);
        EXPECT_TRUE(json.contains(R"("lines": ["Tor Nord", "", "Einfahrt", "", "", "", "", "", "", "", "", ""])")) << json.left(2000).toStdString();
        const kx::ImportResult back = kx::importDocument(plainSet(5), jsonOf(exported.doc), oem());
        ASSERT_TRUE(back.ok) << back.error.toStdString();
        const auto d = differences(back.set, written.set);
        EXPECT_TRUE(d.empty()) << describe(d).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ParameterDocumentRoundTrip,
                         ::testing::Values(RoundTrip{0, Fill::Random, Fill::Random}, RoundTrip{4, Fill::Random, Fill::Random},
                                           RoundTrip{5, Fill::Random, Fill::Random}, RoundTrip{0, Fill::Zero, Fill::Random},
                                           RoundTrip{4, Fill::Zero, Fill::Random}, RoundTrip{5, Fill::Zero, Fill::Random},
                                           RoundTrip{0, Fill::Random, Fill::Zero}, RoundTrip{5, Fill::Random, Fill::Zero},
                                           RoundTrip{4, Fill::Random, Fill::Source}));

// A flag the set holds in another form than its dialog stores (5 for "on") is carried as an
// unassigned byte beside its field; turned off in the document it still lands as the dialog
// writes "off", into its own set and into another.
TEST(ParameterDocumentRoundTrip, FlagHeldInAnotherFormTakesTheDocumentsNewValue) {
    struct Flag {
        const char* key;
        int address;
    };
    for (const Flag& f : {Flag{"lan_router", 0xB8A0}, Flag{"ntsc", 0xB8B1}, Flag{"lock_failed_cameras", 0xB898}}) {
        SCOPED_TRACE(f.key);
        ParameterSet held = plainSet(4);
        held.bank[1][f.address - Base] = 5;
        const kx::DocumentResult exported = kx::exportDocument(held, oem());
        ASSERT_TRUE(exported.ok);
        QJsonObject doc = jsonOf(exported.doc);
        QJsonObject base = doc.value("base").toObject();
        EXPECT_TRUE(base.value(f.key).toBool());
        base.insert(f.key, false);
        doc.insert("base", base);
        for (const ParameterSet& into : {held, randomSet(4, 7)}) {
            const kx::ImportResult r = kx::importDocument(into, doc, oem());
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            EXPECT_EQ(static_cast<uint8_t>(r.set.bank[1][f.address - Base]), 0);
            held.bank[1][f.address - Base] = 0;
            const auto d = differences(r.set, held);
            held.bank[1][f.address - Base] = 5;
            EXPECT_TRUE(d.empty()) << describe(d).toStdString();
        }
    }
}

// The clock from 0xFF00 is no part of a document, and no byte a document carries follows it:
// a set whose clock correction copy at 0xB89B disagrees with its clock at 0xFFF8 comes back
// into a set with another clock, which keeps that clock.
TEST(ParameterDocumentRoundTrip, TheClockDecidesNoByteOfTheDocument) {
    for (const int type : {0, 4}) {
        SCOPED_TRACE(type);
        ParameterSet source = plainSet(type);
        source.bank[1][0xFFF8 - Base] = 0x25;  // +5
        ParameterSet target = randomSet(type, 5);
        target.bank[1][0xFFF8 - Base] = 0x23;  // +3
        const kx::DocumentResult exported = kx::exportDocument(source, oem());
        ASSERT_TRUE(exported.ok);
        for (const ParameterSet& into : {target, source}) {
            const kx::ImportResult r = kx::importDocument(into, jsonOf(exported.doc), oem());
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            const auto d = differences(r.set, source);
            EXPECT_TRUE(d.empty()) << describe(d).toStdString();
            EXPECT_EQ(r.set.bank[1].mid(kx::DocumentEnd - Base), into.bank[1].mid(kx::DocumentEnd - Base));
        }
    }
}

// A selection of fields (the comparison's ticks) and a hand-written document without an
// unassigned list change the bytes of their fields only, also in a set whose other bytes are in
// no form the dialogs store; an export's named bytes, by contrast, all come out in that form.
TEST(ParameterDocumentRoundTrip, ASelectionOfFieldsChangesOnlyTheirBytes) {
    ParameterSet target = randomSet(4, 11);
    target.bank[1][0xB8A0 - Base] = 0;  // LAN router off
    const auto landed = [&](const kx::ImportResult& r) {
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(static_cast<uint8_t>(r.set.bank[1][0xB8A0 - Base]), 1);
        return differences(target, r.set);
    };
    const std::vector<std::pair<int, int>> onlyTheFlag = {{1, 0xB8A0}};

    const kx::ImportResult written = kx::importDocument(target, documentWith("base", R"({"lan_router": true})"), oem());
    EXPECT_EQ(landed(written), onlyTheFlag);

    ParameterSet file = plainSet(4);
    file.bank[1][0xB8A0 - Base] = 1;
    file.bank[1][0xB8B1 - Base] = 7;  // held in another form: an unassigned byte of the file's export
    const kx::DocumentResult exported = kx::exportDocument(file, oem());
    ASSERT_TRUE(exported.ok);
    const QJsonObject ticked = kx::selectFields(exported.doc, {"base.lan_router", "unassigned[1:B8B1]"});
    ASSERT_TRUE(ticked.contains("unassigned"));
    const kx::ImportResult sent = kx::importDocument(target, ticked, oem(), kx::ImportScope::Fields);
    const std::vector<std::pair<int, int>> flagAndByte = {{1, 0xB8A0}, {1, 0xB8B1}};
    EXPECT_EQ(landed(sent), flagAndByte);
    EXPECT_EQ(static_cast<uint8_t>(sent.set.bank[1][0xB8B1 - Base]), 7);

    // The whole export writes the named bytes of every area in the dialogs' form.
    const kx::ImportResult whole = kx::importDocument(target, jsonOf(exported.doc), oem());
    const auto d = differences(whole.set, file);
    EXPECT_TRUE(d.empty()) << describe(d).toStdString();
}

// A type-5 set of zero bytes whose text memory holds an empty text (the single byte FF) for each
// of its 16 cameras: pointer n at 0x9A00 + 2(n-1), camera 1's text at 0xDF8D.
ParameterSet textSet() {
    ParameterSet s = plainSet(5);
    s.bank[1][0xB886 - Base] = 4;  // detector lines
    for (int n = 1; n <= 255; ++n) {
        const int start = 0xDF8D + n - 1;
        s.bank[1][0x9A00 + 2 * (n - 1) - Base] = static_cast<char>(start >> 8);
        s.bank[1][0x9A00 + 2 * (n - 1) + 1 - Base] = static_cast<char>(start & 0xFF);
        s.bank[1][start - Base] = static_cast<char>(0xFF);
    }
    return s;
}

// A document with the header and one area's JSON.
QJsonObject documentWith(const char* area, const QByteArray& json) {
    QJsonObject doc{{"format", "kx-parameter-set"}, {"version", 1}};
    const QJsonDocument d = QJsonDocument::fromJson("{\"x\": " + json + "}");
    doc.insert(QLatin1String(area), d.object().value("x"));
    return doc;
}

struct Landing {
    const char* area;
    const char* json;  // the area's value in the document
    std::vector<std::tuple<int, int, int>> bytes;  // bank, address, value: every byte that changes
};

class ParameterDocumentLanding : public ::testing::TestWithParam<Landing> {};

// A field changed through the document changes exactly the bytes its dialog writes for it.
TEST_P(ParameterDocumentLanding, FieldLandsWhereTheDialogWritesIt) {
    const Landing& c = GetParam();
    const ParameterSet before = textSet();
    const kx::ImportResult r = kx::importDocument(before, documentWith(c.area, c.json), oem());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    std::vector<std::pair<int, int>> expected;
    for (const auto& [bank, address, value] : c.bytes) {
        expected.push_back({bank, address});
        EXPECT_EQ(static_cast<uint8_t>(r.set.bank[bank][address - Base]), value)
            << "bank " << bank << " address " << std::hex << address;
    }
    std::sort(expected.begin(), expected.end());
    const auto changed = differences(before, r.set);
    EXPECT_EQ(changed, expected) << describe(changed).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ParameterDocumentLanding,
    ::testing::Values(
        Landing{"base", R"({"cameras": 300})", {{1, 0xB7F0, 300 & 0xFF}, {3, 0xB7F0, 1}}},
        Landing{"base", R"({"monitors": 9})", {{1, 0xB7F1, 9}, {3, 0xB7F1, 9}}},
        Landing{"base", R"({"top_terminal": 5})", {{1, 0xBC6B, 5}}},
        Landing{"base", R"({"fixed_terminals": 3})", {{1, 0xB89F, 3}}},
        Landing{"base", R"({"lan_router": true})", {{1, 0xB8A0, 1}}},
        Landing{"base", R"({"ignore_signal_test": true})", {{1, 0xB893, 1}}},
        Landing{"base", R"({"lock_failed_cameras": true})", {{1, 0xB898, 1}}},
        Landing{"base", R"({"store_switching_state": true})", {{1, 0xB8A9, 1}}},
        Landing{"base", R"({"ntsc": true})", {{1, 0xB8B1, 1}}},
        Landing{"base", R"({"osd_chip": true})", {{1, 0xBC4B, 1}}},
        Landing{"base", R"({"relay_mode": 4})", {{1, 0xB889, 0x04}}},
        Landing{"sub_stations", R"({"count": 3})", {{1, 0xB91B, 3}}},
        Landing{"sub_stations", R"({"stations": [{"number": 2, "lowest": 10, "highest": 20}]})",
                {{1, 0xB91E, 10}, {1, 0xB91F, 20}}},
        Landing{"clock", R"({"permanent_clocks": [{"number": 3, "date_shown": 1, "output": 4}]})",
                {{1, 0xB866, 1}, {1, 0xB869, 4}}},
        Landing{"clock", R"({"permanent_clocks": [{"number": 8, "h": 16, "v": 10}]})",
                {{1, 0xB87B, 16}, {1, 0xB87C, 10}}},
        Landing{"alarm_areas", R"([{"number": 1, "released": true, "weekdays": [false, false, true]}])",
                {{1, 0xB819, 0x09}}},
        Landing{"alarm_areas", R"([{"number": 2, "start": "08:30"}])", {{1, 0xB822, 0x08}, {1, 0xB823, 0x30}}},
        Landing{"alarm_areas", R"([{"number": 10, "stop": "17:45"}])", {{2, 0xB824, 0x17}, {2, 0xB825, 0x45}}},
        Landing{"terminals", R"([{"number": 2, "keys": [{"number": 7, "code": 12, "option": 3}]}])",
                {{1, 0xBD04, 12}, {1, 0xBD34, 3}}},
        Landing{"terminals", R"([{"number": 1, "keys": [{"number": 33, "code": 9}, {"number": 40, "code": 7}]}])",
                {{1, 0xBCCE, 9}, {1, 0xBCDD, 7}}},
        Landing{"terminals", R"([{"number": 0, "keys": [{"number": 1, "code": 5}]}])", {{1, 0xBC5E, 5}}},
        Landing{"terminals", R"([{"number": 3, "brq_keyboard": true}])", {{1, 0xB8F7, 0x80}}},
        Landing{"cameras", R"([{"number": 2, "signal_evaluated": false}])", {{1, 0x9802, 0x10}}},
        Landing{"scu", R"({"hold": 5, "rest": 6})", {{1, 0xB8A4, 5}, {1, 0xB8A5, 6}}},
        Landing{"scu", R"({"terminals": [{"number": 2, "mode": 9}, {"number": 3, "priority": 2}]})",
                {{1, 0xB8CE, 9}, {1, 0xB8F7, 0x02}}},
        Landing{"alarm_reset", R"({"cycle_output": 3, "mask1": 4, "mask2": 2, "dwell": 12})",
                {{1, 0xB885, 3}, {1, 0xB897, 4}, {1, 0xB88A, 2}, {1, 0xB8A1, 12}}},
        Landing{"alarm_reset", R"({"access_code_12": 12, "access_code_34": 34})", {{1, 0xB8AC, 12}, {1, 0xB8AB, 34}}},
        Landing{"alarm_base", R"({"detector_lines": 300, "first_alarm": 5})", {{1, 0xB886, 300 & 0xFF}, {3, 0xB886, 1}, {1, 0xB887, 5}}},
        Landing{"alarm_base", R"({"relay": 2, "memory_count": 4, "external_alarm": 9})",
                {{1, 0xB889, 0x02}, {1, 0xB88E, 4}, {1, 0xB8AF, 9}}},
        Landing{"outputs", R"([{"number": 3, "first_camera": 7, "dwell": 15}])", {{1, 0xB022, 7}, {1, 0xB026, 15}}},
        Landing{"outputs", R"([{"number": 1, "alarm_switching": true}, {"number": 2, "sequence_released": false, "camera_text_off": true}])",
                {{1, 0xB000, 0x80}, {1, 0xB014, 0x05}}},
        Landing{"outputs", R"([{"number": 4, "camera_limit": 300}])", {{1, 0xB033, 300 & 0xFF}, {3, 0xB033, 1}}},
        Landing{"outputs", R"([{"number": 5, "auto_cameras": 2, "auto_monitors": 3, "inputs_with_signal": true, "manual_mode": 1}])",
                {{1, 0xB048, 0x23}, {1, 0xB047, 0x80}, {1, 0xB049, 0x01}}},
        Landing{"sequences", R"([{"number": 2, "positions": [{"number": 3, "camera": 300, "dwell_factor": 4, "sub_central": 5}]}])",
                {{1, 0xD7CD + 4, 300 & 0xFF}, {3, 0xD7CD + 4, 1}, {1, 0xD7CD + 5, 0x65}}},
        Landing{"macros", R"({"start_macro": true, "contacts": [0, 7]})", {{3, 0xEB8E, 7}, {3, 0xEBAE, 1}}},
        Landing{"terminals", R"([{"number": 3, "pin": 1234}])", {{1, 0xBA14, 34}, {1, 0xBA15, 12}}},
        Landing{"detector_lines", R"([{"number": 3, "active": true, "timer_factor": 2, "cameras": [0, 7], "areas": 5, "first_position": 9}])",
                {{1, 0xA810, 0x21}, {1, 0xA812, 7}, {1, 0xA815, 5}, {1, 0xA816, 9}, {3, 0xA810, 0x21}, {3, 0xA816, 9}}},
        Landing{"detector_lines", R"([{"number": 2, "cameras": [300], "areas_9_16": 3}])",
                {{1, 0xA809, 300 & 0xFF}, {3, 0xA809, 1}, {3, 0xA80D, 3}}},
        Landing{"display", R"({"mode": 1, "h": 4, "v": 5, "start_time": 30})",
                {{1, 0xB89D, 1}, {1, 0xB88F, 4}, {1, 0xB890, 5}, {1, 0xB896, 30}}},
        Landing{"display", R"({"terminals": [{"number": 2, "monitor": 7, "built_in_display": true, "failure_message": true}]})",
                {{1, 0xB7F4, 7}, {1, 0xBA04, 1}, {3, 0xEBB1, 1}}},
        // Output k's record at 0xB000 + 16(k-1): bytes 0, 5, 11, 12, 13 and byte 1 of the bank-3 record.
        Landing{"outputs", R"([{"number": 3, "alarm": {"overwritable": true, "series": true, "cameras_per_alarm": 2, "reset_reach": 4}}])",
                {{1, 0xB020, 0x40}, {1, 0xB025, 4}, {1, 0xB02B, 0x04}, {1, 0xB02C, 0x20}}},
        Landing{"outputs", R"([{"number": 1, "alarm": {"stack_current_alarm": true, "pre_alarm_picture": true, "terminal": 9, "continuous_pulse": true}}])",
                {{1, 0xB00B, 0x88}, {1, 0xB00D, 0x89}}},
        Landing{"outputs", R"([{"number": 2, "alarm": {"areas_9_16": 5}}])", {{3, 0xB011, 5}}},
        // A file's values are taken as given: the dialog fits the cameras per alarm of a series
        // chain on its OK (8 and 3 would give 2), a document does not.
        Landing{"outputs", R"([{"number": 3, "alarm_chain": 8, "alarm": {"series": true, "cameras_per_alarm": 3}}])",
                {{1, 0xB02B, 0x04}, {1, 0xB02C, 0x38}}},
        // The interfaces: lamp panels and station in the system block, the ports' bytes, COM1's baud rate.
        Landing{"interfaces", R"({"lamp_panels": [3, 0, 5], "station": 12})", {{1, 0xB882, 3}, {1, 0xB884, 5}, {1, 0xB8AD, 0x12}}},
        Landing{"interfaces", R"({"ports": [{"number": 3, "baud": 9600, "format": "8,E,1"}], "com1_baud": 9600})",
                {{1, 0xB8BB, 0x66}, {1, 0xB8B4, 0x23}, {1, 0xB8B5, 0x27}, {1, 0xBC9B, 6}}},
        Landing{"interfaces", R"({"ports": [{"number": 2, "direct_terminal": 5, "messages": true, "protocol_printer": true, "timeout": 40, "control": true, "control_address": 11}]})",
                {{1, 0xB918, 133}, {1, 0xB964, 0x81}, {1, 0xB967, 40}, {1, 0xB96C, 0x8B}}},
        Landing{"interfaces", R"({"sub_central_port": 3, "sub_central_sys_832": true, "picture_storage_port": 4})",
                {{1, 0xB961, 0x01}, {1, 0xB962, 0x05}, {1, 0xB963, 0x30}, {1, 0xB95E, 1}, {1, 0xB980, 2}}},
        Landing{"interfaces", R"({"com3_peripheral": "WQX", "wqx_station": 300, "korvant_com4": true, "pc_output": 9})",
                {{1, 0xB976, 0x81}, {1, 0xA580, 0x2C}, {1, 0xA581, 0x01}, {1, 0xB978, 1}, {1, 0xB97A, 9}}},
        Landing{"interfaces", R"({"korvant_channels": [0, 7], "pellaro_alarm_port": 2, "pellaro_first_output": 4, "quorbit_port": 1, "quorbit_number": 3})",
                {{1, 0xB98B, 7}, {1, 0xB971, 2}, {1, 0xBC13, 4}, {1, 0xBAA2, 1}, {1, 0xBAA3, 3}}},
        // Camera n's SCU bits in its camera-table byte at 0x9800 + 2(n-1) (bits 1, 2, 3, 5), its
        // SCU address at 0xC6AE + (n-1).
        Landing{"cameras", R"([{"number": 2, "scu": {"has_scu": true, "variable_speed": true, "address": 130}}])",
                {{1, 0x9802, 0x22}, {1, 0xC6AF, 130}}},
        Landing{"cameras", R"([{"number": 1, "scu": {"electronic_only": true, "position": true}}, {"number": 16, "signal_evaluated": false, "scu": {"has_scu": true}}])",
                {{1, 0x9800, 0x0C}, {1, 0x981E, 0x12}}},
        // Monitor m's camera mask at 0xC7AD + 32(m-1), camera c at bit (c-1) mod 8 of byte (c-1) div 8;
        // the lock for manual selection at 0xB8AE.
        Landing{"sequence_masks", R"({"monitors": [{"number": 3, "excluded": "10"}]})", {{1, 0xC7EE, 0x02}}},
        Landing{"sequence_masks", R"({"lock_manual": true, "monitors": [{"number": 1, "excluded": "1-3, 9"}]})",
                {{1, 0xB8AE, 1}, {1, 0xC7AD, 0x07}, {1, 0xC7AE, 0x01}}},
        // Macro m's 96 bytes in bank 3 at 0xDF8D + 96(m-1): step s's code at s - 1, its option at 47 + s.
        Landing{"macros", R"({"list": [{"number": 2, "steps": [{"number": 3, "code": 12, "option": 4}]}]})",
                {{3, 0xDFEF, 12}, {3, 0xE01F, 4}}},
        Landing{"macros", R"({"list": [{"number": 32, "steps": [{"number": 48, "code": 94, "option": 7}]}]})",
                {{3, 0xEB5C, 94}, {3, 0xEB8C, 7}}},
        // Entry n at 0xC1F8 + 6n: the digits of "0KKKEB00ML" two per byte, then the group.
        Landing{"alarm_mapping", R"({"entries": [{"number": 1, "core_line": 7, "slot": 3, "detector_line": 12, "group": 25}]})",
                {{1, 0xC1FF, 0x07}, {1, 0xC200, 0x03}, {1, 0xC202, 0x12}, {1, 0xC203, 25}}},
        Landing{"alarm_mapping", R"({"entries": [{"number": 200, "core_line": 123}]})", {{1, 0xC6A8, 0x01}, {1, 0xC6A9, 0x23}}},
        Landing{"alarm_mapping", R"({"display_monitor": 5, "alarm_master": true})", {{1, 0xC1FC, 0x01}, {1, 0xC1FD, 5}}}));

// With 256 cameras or more, cameras 256..510 of a mask lie in bank 2 at the same address.
TEST(ParameterDocumentSequenceMasks, CamerasFrom256LandInBank2) {
    ParameterSet before = plainSet(5, 300 & 0xFF, 8);
    before.bank[3][0xB7F0 - Base] = 1;  // the camera count's high byte
    const kx::ImportResult r = kx::importDocument(
        before, documentWith("sequence_masks", R"({"monitors": [{"number": 1, "excluded": "256, 1-2"}]})"), oem());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::vector<std::pair<int, int>> expected = {{1, 0xC7AD}, {2, 0xC7AD}};
    EXPECT_EQ(differences(before, r.set), expected) << describe(differences(before, r.set)).toStdString();
    EXPECT_EQ(r.set.bank[1][0xC7AD - Base], 0x03);
    EXPECT_EQ(r.set.bank[2][0xC7AD - Base], 0x01);
    const kx::DocumentResult exported = kx::exportDocument(r.set, oem());
    ASSERT_TRUE(exported.ok);
    EXPECT_TRUE(kx::writeDocument(exported.doc).contains(R"({"number": 1, "excluded": "1-2, 256"})"));
    // The same cameras spelled otherwise change nothing.
    const kx::ImportResult same = kx::importDocument(
        r.set, documentWith("sequence_masks", R"({"monitors": [{"number": 1, "excluded": "1,2, 256-256"}]})"), oem());
    ASSERT_TRUE(same.ok) << same.error.toStdString();
    EXPECT_TRUE(differences(r.set, same.set).empty());
}

// With the language file's key texts, the export says what each key and macro step shows (a
// macro step labels code 53 otherwise than a key); an import passes over those faces.
TEST(ParameterDocumentLabels, KeysAndMacroStepsShowTheirFaceAndImportPassesOverIt) {
    const kx::ImportResult set = kx::importDocument(
        textSet(),
        QJsonDocument::fromJson(R"({"format": "kx-parameter-set", "version": 1,
            "terminals": [{"number": 2, "keys": [{"number": 7, "code": 96}, {"number": 8, "code": 53, "option": 4}]}],
            "macros": {"list": [{"number": 1, "steps": [{"number": 1, "code": 53, "option": 4}]}]}})")
            .object(),
        oem());
    ASSERT_TRUE(set.ok) << set.error.toStdString();
    const kx::KeyTexts texts;
    const kx::DocumentResult labelled = kx::exportDocument(set.set, oem(), &texts);
    ASSERT_TRUE(labelled.ok);
    const QByteArray json = kx::writeDocument(labelled.doc);
    EXPECT_TRUE(json.contains(R"({"number": 7, "code": 96, "option": 0, "label": "Alarm +", "picture": 0})"));
    EXPECT_TRUE(json.contains(R"({"number": 8, "code": 53, "option": 4, "label": "Zyk.K- 4", "picture": 0})"));
    EXPECT_TRUE(json.contains(R"({"number": 1, "code": 53, "option": 4, "label": "ZyK.- 4", "picture": 0})"));
    // Without texts the same export has no faces and otherwise the same fields.
    const kx::DocumentResult plain = kx::exportDocument(set.set, oem());
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(kx::writeDocument(plain.doc).contains("\"label\""));
    // A label is no field to write: the labelled export, a label edited, writes into another set
    // exactly what the export without labels writes.
    QByteArray edited = json;
    edited.replace(R"("label": "Alarm +")", R"("label": "Tor auf")");
    const ParameterSet target = randomSet(5, 77);
    const kx::ImportResult withLabels = kx::importDocument(target, QJsonDocument::fromJson(edited).object(), oem());
    const kx::ImportResult withoutLabels = kx::importDocument(target, jsonOf(plain.doc), oem());
    ASSERT_TRUE(withLabels.ok && withoutLabels.ok) << withLabels.error.toStdString();
    const auto d = differences(withLabels.set, withoutLabels.set);
    EXPECT_TRUE(d.empty()) << describe(d).toStdString();
    EXPECT_EQ(static_cast<uint8_t>(withLabels.set.bank[1][0xBD04 - Base]), 96);  // terminal 2's key 7
}

// Type 4: a camera's telemetry port in bank 3 at 0x9850 + (n-1).
TEST(ParameterDocumentCameras, TelemetryPortOfType4LandsInBank3) {
    const ParameterSet before = plainSet(4);
    const kx::ImportResult r =
        kx::importDocument(before, documentWith("cameras", R"([{"number": 3, "scu": {"port": 4}}])"), oem());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::vector<std::pair<int, int>> expected = {{3, 0x9852}};
    EXPECT_EQ(differences(before, r.set), expected) << describe(differences(before, r.set)).toStdString();
    EXPECT_EQ(r.set.bank[3][0x9852 - Base], 4);
}

// Type 4's telemetry ports in bank 3: protocol at 0x9810, baud rate at 0x9800 (the TTY output at
// 0x9804), character format at 0x9820, one byte per port.
TEST(ParameterDocumentInterfaces, TelemetryPortsOfType4LandInBank3) {
    const ParameterSet before = plainSet(4);
    const kx::ImportResult r = kx::importDocument(
        before,
        documentWith("interfaces", R"({"tty_baud": 19200, "telemetry": [{"number": 2, "protocol": 5, "baud": 9600, "format": "8,E,1"}]})"),
        oem());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const std::vector<std::pair<int, int>> expected = {{3, 0x9801}, {3, 0x9804}, {3, 0x9811}, {3, 0x9821}};
    EXPECT_EQ(differences(before, r.set), expected) << describe(differences(before, r.set)).toStdString();
    EXPECT_EQ(r.set.bank[3][0x9801 - Base], 3);
    EXPECT_EQ(r.set.bank[3][0x9804 - Base], 4);
    EXPECT_EQ(r.set.bank[3][0x9811 - Base], 5);
    EXPECT_EQ(r.set.bank[3][0x9821 - Base], 2);
    // COM1 at 2400 on type 4 (its buttons start there): code 4.
    const kx::ImportResult com1 = kx::importDocument(before, documentWith("interfaces", R"({"com1_baud": 2400})"), oem());
    ASSERT_TRUE(com1.ok) << com1.error.toStdString();
    EXPECT_EQ(com1.set.bank[1][0xBC9B - Base], 4);
}

// A camera text changed through the document: its record at its pointer, the texts behind it
// moved by the growth, and their pointers with them.
TEST(ParameterDocumentText, ChangedTextIsWrittenAtItsPointerAndTheFollowingTextsMove) {
    const ParameterSet before = textSet();
    const kx::ImportResult r = kx::importDocument(
        before, documentWith("cameras", R"([{"number": 3, "text": {"lines": ["Tor"]}}])"), oem());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray& b1 = r.set.bank[1];
    // [H][V][indent, first line][flags] "Tor" FF, at camera 3's start 0xDF8F.
    EXPECT_EQ(b1.mid(0xDF8F + 4 - Base, 4), QByteArray("Tor\xFF"));
    EXPECT_EQ(static_cast<uint8_t>(b1[0xDF8F - Base]), 8);   // H as the new text's default
    EXPECT_EQ(static_cast<uint8_t>(b1[0xDF90 - Base]), 14);  // V
    // Camera 4's pointer (0x9A06) moved from 0xDF90 by the 7 bytes the text grew.
    EXPECT_EQ(static_cast<uint8_t>(b1[0x9A06 - Base]), 0xDF);
    EXPECT_EQ(static_cast<uint8_t>(b1[0x9A07 - Base]), 0x97);
    EXPECT_EQ(static_cast<uint8_t>(b1[0xDF97 - Base]), 0xFF);  // camera 4's empty text
    // Cameras 1 and 2 and everything before the text area keep their bytes.
    EXPECT_EQ(b1.left(0x9A06 - Base), before.bank[1].left(0x9A06 - Base));
}

// The named comparison of a set with the same set after a handful of changes.
TEST(ParameterDocumentDiff, NamesEachChangedFieldWithOldAndNewValue) {
    const ParameterSet a = textSet();
    QJsonObject doc = documentWith("cameras", R"([{"number": 3, "text": {"lines": ["Tor Nord"]}}])");
    doc.insert("terminals", documentWith("t", R"([{"number": 2, "keys": [{"number": 7, "code": 12}]}])").value("t"));
    doc.insert("alarm_areas", documentWith("a", R"([{"number": 9, "start": "08:00"}])").value("a"));
    doc.insert("base", documentWith("b", R"({"fixed_terminals": 3})").value("b"));
    const kx::ImportResult b = kx::importDocument(a, doc, oem());
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    const kx::DocumentResult da = kx::exportDocument(a, oem());
    const kx::DocumentResult db = kx::exportDocument(b.set, oem());
    ASSERT_TRUE(da.ok && db.ok);
    QStringList lines;
    for (const kx::FieldChange& c : kx::namedDiff(da.doc, db.doc))
        if (c.area != "unassigned")
            lines << kx::changeLine(c);
    EXPECT_EQ(lines.join('\n').toStdString(),
              QStringList({"base.fixed_terminals: 0 -> 3", "cameras[3].text.lines[1]: \"\" -> \"Tor Nord\"",
                           "alarm_areas[9].start: \"00:00\" -> \"08:00\"", "terminals[2].keys[7].code: 0 -> 12"})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(kx::changeSummaryLine(4), "4 fields differ");
    EXPECT_TRUE(kx::namedDiff(da.doc, da.doc).empty());
}

// The areas named beside the dialogs' main tables: one change each, named by its path.
struct NamedChange {
    const char* area;
    const char* json;
    const char* line;  // the one named line it makes
};

class ParameterDocumentDiffAreas : public ::testing::TestWithParam<NamedChange> {};

TEST_P(ParameterDocumentDiffAreas, NamesTheChangedField) {
    const NamedChange& c = GetParam();
    const ParameterSet a = textSet();
    const kx::ImportResult b = kx::importDocument(a, documentWith(c.area, c.json), oem());
    ASSERT_TRUE(b.ok) << b.error.toStdString();
    const kx::DocumentResult da = kx::exportDocument(a, oem());
    const kx::DocumentResult db = kx::exportDocument(b.set, oem());
    ASSERT_TRUE(da.ok && db.ok);
    QStringList lines;
    for (const kx::FieldChange& ch : kx::namedDiff(da.doc, db.doc))
        if (ch.area != "unassigned")
            lines << kx::changeLine(ch);
    EXPECT_EQ(lines.join('\n').toStdString(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ParameterDocumentDiffAreas,
    ::testing::Values(
        NamedChange{"outputs", R"([{"number": 2, "alarm": {"terminal": 3}}])", "outputs[2].alarm.terminal: 0 -> 3"},
        NamedChange{"interfaces", R"({"ports": [{"number": 4, "format": "7,E,1"}]})", "interfaces.ports[4].format: (none) -> \"7,E,1\""},
        NamedChange{"interfaces", R"({"lamp_panels": [0, 2]})", "interfaces.lamp_panels[2]: 0 -> 2"},
        NamedChange{"cameras", R"([{"number": 7, "scu": {"address": 9}}])", "cameras[7].scu.address: 7 -> 9"},
        NamedChange{"sequence_masks", R"({"monitors": [{"number": 2, "excluded": "7, 1-3"}]})",
                    "sequence_masks.monitors[2].excluded: \"\" -> \"1-3, 7\""},
        NamedChange{"macros", R"({"list": [{"number": 5, "steps": [{"number": 1, "code": 30}]}]})", "macros.list[5].steps[1].code: 0 -> 30"},
        NamedChange{"alarm_mapping", R"({"entries": [{"number": 4, "slot": 12}]})", "alarm_mapping.entries[4].slot: 0 -> 12"},
        // The display bytes at 0xC1FC are also the last option bytes of terminal 17's key table.
        NamedChange{"alarm_mapping", R"({"alarm_master": true})",
                    "alarm_mapping.alarm_master: false -> true\nterminals[17].keys[31].option: 0 -> 1"}));

struct Refusal {
    const char* area;
    const char* json;
    const char* path;  // the refusal begins with it
};

class ParameterDocumentRefusal : public ::testing::TestWithParam<Refusal> {};

// A value the dialogs could not store is refused with the field's path, and nothing is taken.
TEST_P(ParameterDocumentRefusal, NamesTheFieldAndChangesNothing) {
    const Refusal& c = GetParam();
    const ParameterSet before = textSet();
    QJsonObject doc = documentWith(c.area, c.json);
    // A valid change in another area must not be taken either.
    doc.insert("clock", documentWith("c", R"({"permanent_clocks": [{"number": 1, "output": 2}]})").value("c"));
    const kx::ImportResult r = kx::importDocument(before, doc, oem());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QLatin1String(c.path) + ": ")) << r.error.toStdString();
    EXPECT_FALSE(r.set.holds(1));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ParameterDocumentRefusal,
    ::testing::Values(
        Refusal{"cameras", R"([{"number": 3, "text": {"lines": ["", "a line of twenty-five ch."]}}])", "cameras[3].text.lines[2]"},
        Refusal{"cameras", R"([{"number": 3, "text": {"h": 32}}])", "cameras[3].text.h"},
        Refusal{"alarm_areas", R"([{"number": 2, "start": "8:00"}])", "alarm_areas[2].start"},
        Refusal{"alarm_areas", R"([{"number": 2, "stop": "1A:00"}])", "alarm_areas[2].stop"},
        Refusal{"alarm_areas", R"([{"number": 4, "weekdays": [true, 1]}])", "alarm_areas[4].weekdays[2]"},
        Refusal{"terminals", R"([{"number": 2, "keys": [{"number": 7, "code": 256}]}])", "terminals[2].keys[7].code"},
        Refusal{"base", R"({"relay_mode": 8})", "base.relay_mode"},
        Refusal{"sequences", R"([{"number": 1, "positions": [{"number": 2, "dwell_factor": 3}]}])", "sequences[1].positions[2].dwell_factor"},
        Refusal{"outputs", R"([{"number": 2, "alarm": {"cameras_per_alarm": 16}}])", "outputs[2].alarm.cameras_per_alarm"},
        Refusal{"interfaces", R"({"ports": [{"number": 2, "baud": 1234}]})", "interfaces.ports[2].baud"},
        Refusal{"interfaces", R"({"com3_peripheral": "MODEM"})", "interfaces.com3_peripheral"},
        Refusal{"interfaces", R"({"station": 100})", "interfaces.station"},
        Refusal{"cameras", R"([{"number": 4, "scu": {"has_scu": 1}}])", "cameras[4].scu.has_scu"},
        Refusal{"sequence_masks", R"({"monitors": [{"number": 2, "excluded": "300"}]})", "sequence_masks.monitors[2].excluded"},
        Refusal{"sequence_masks", R"({"monitors": [{"number": 2, "excluded": "3-"}]})", "sequence_masks.monitors[2].excluded"},
        Refusal{"macros", R"({"list": [{"number": 1, "steps": [{"number": 2, "option": -1}]}]})", "macros.list[1].steps[2].option"},
        Refusal{"alarm_mapping", R"({"entries": [{"number": 3, "slot": 100}]})", "alarm_mapping.entries[3].slot"},
        Refusal{"alarm_mapping", R"({"display_monitor": 256})", "alarm_mapping.display_monitor"},
        Refusal{"unassigned", R"([{"bank": 1, "address": "FEFF", "hex": "0000"}])", "unassigned[1]"}));

// Online: export and the named comparison read the matrix and write nothing; import writes only
// the blocks of the fields it changes.
TEST(ParameterDocumentCommands, ExportAndDiffWriteNothingImportWritesTheChangedBlock) {
    kxtest::LinkRig rig;
    rig.sim.poke(1, kx::mem::CameraCountAddr, 16);
    rig.sim.poke(1, kx::mem::MonitorCountAddr, 8);
    const size_t start = rig.dev->wire.size();
    kx::DocumentCommand exportCmd{"export", {}, false, {}};
    const kx::DocumentCommandResult exported = kx::runDocumentCommand(*rig.link, exportCmd, oem());
    ASSERT_EQ(exported.exitCode, 0) << exported.error.toStdString();
    const QByteArray json = exported.output;
    EXPECT_TRUE(json.startsWith("{\n  \"format\": \"kx-parameter-set\",\n  \"version\": 1,\n  \"matrix\": {"));

    // The same document with terminal 2's key 7 changed, as a file.
    QJsonObject doc = QJsonDocument::fromJson(json).object();
    QJsonArray terminals = doc.value("terminals").toArray();
    QJsonObject t2 = terminals[2].toObject();
    QJsonArray keys = t2.value("keys").toArray();
    QJsonObject k7 = keys[6].toObject();
    k7.insert("code", 12);
    keys[6] = k7;
    t2.insert("keys", keys);
    terminals[2] = t2;
    doc.insert("terminals", terminals);
    const QString file = rig.dir.path() + "/changed.json";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(doc).toJson());
    }
    kx::DocumentCommand diffCmd{"diff", file, false, {}};
    const kx::DocumentCommandResult diff = kx::runDocumentCommand(*rig.link, diffCmd, oem());
    EXPECT_EQ(diff.exitCode, 3) << diff.error.toStdString();
    EXPECT_EQ(diff.output, "terminals[2].keys[7].code: 0 -> 12\n1 fields differ\n");
    EXPECT_TRUE(kxtest::writesOf(kxtest::transfersOn(rig.dev->wire, start)).empty());

    const size_t beforeImport = rig.dev->wire.size();
    kx::DocumentCommand importCmd{"import", file, false, {}};
    const kx::DocumentCommandResult imported = kx::runDocumentCommand(*rig.link, importCmd, oem());
    ASSERT_EQ(imported.exitCode, 0) << imported.error.toStdString();
    const auto writes = kxtest::writesOf(kxtest::transfersOn(rig.dev->wire, beforeImport));
    ASSERT_EQ(writes.size(), 1u);
    // The 64-byte upload block that holds 0xBD04.
    EXPECT_LE(writes[0].address, 0xBD04);
    EXPECT_GT(writes[0].address + writes[0].count, 0xBD04);
    EXPECT_EQ(writes[0].count, 64);
    EXPECT_EQ(rig.sim.peek(1, 0xBD04), 12);
    const kx::DocumentCommandResult again = kx::runDocumentCommand(*rig.link, diffCmd, oem());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.output, "0 fields differ\n");
}

}  // namespace
