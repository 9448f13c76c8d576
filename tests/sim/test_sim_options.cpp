// Command line of kx_matrix_sim and the line timing it sets up.
#include "link/memory_map.h"
#include "sim/line_pacer.h"
#include "sim/sim_options.h"

#include <QFile>
#include <algorithm>
#include <set>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kxsim::FaultEvent;
using kxsim::FaultKind;

// Checks the way from command-line text to a configured simulator, then the timing arithmetic
// behind the line, all inside the test process. parseSimOptions turns arguments into a SimOptions
// and refuses bad syntax and ranges; applySimOptions then writes the result to a MatrixSimEngine
// and refuses combinations that cannot work together, and peek shows what reached memory. The
// pacer and adapter tests pass made-up nanosecond times to LinePacer and AdapterHold, so no test
// waits for a real clock. Most cases sit in tables, with SCOPED_TRACE naming the failing row.
TEST(SimOptions, FaultSpecs)
{
    const struct {
        const char* spec;
        bool ok;
        FaultKind kind;
        FaultEvent event;
        int n;
    } cases[] = {
        {"drop@cmd:1", true, FaultKind::Drop, FaultEvent::CommandFrame, 1},
        {"corrupt@chunk:3", true, FaultKind::Corrupt, FaultEvent::ReadChunk, 3},
        {"nak@data:12", true, FaultKind::Nak, FaultEvent::DataFrame, 12},
        {"silent@cmd:2", true, FaultKind::Silent, FaultEvent::CommandFrame, 2},
        {"nak@data:0", false, {}, {}, 0},
        {"nak@data:-1", false, {}, {}, 0},
        {"nak@data:", false, {}, {}, 0},
        {"nak@data:x", false, {}, {}, 0},
        {"nak@frame:1", false, {}, {}, 0},
        {"lose@cmd:1", false, {}, {}, 0},
        {"nak:cmd@1", false, {}, {}, 0},
        {"@cmd:1", false, {}, {}, 0},
        {"", false, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        // Preset to values that match no accepted row in full: 99 occurs in no spec, so a parser
        // that returned true without filling f would still fail.
        kxsim::ScriptedFault f{FaultKind::Silent, FaultEvent::DataFrame, 99};
        EXPECT_EQ(kxsim::parseFaultSpec(QString::fromLatin1(c.spec), &f), c.ok);
        // For a refused spec only the return value is checked; the empty values in those rows are
        // fillers, and nothing is required of f.
        if (c.ok) {
            EXPECT_EQ(f.kind, c.kind);
            EXPECT_EQ(f.event, c.event);
            EXPECT_EQ(f.occurrence, c.n);
        }
    }
}

TEST(SimOptions, CommandLine)
{
    kxsim::SimOptions o;
    QString error;
    // Covers both spellings of a value, "--baud=9600" and "--link" followed by its path, and a
    // switch without a value at the end. It is an ASSERT because the checks below read o.
    ASSERT_TRUE(kxsim::parseSimOptions({"--link", "/tmp/COM3", "--baud=9600", "--format", ",n,8,1", "--station",
                                        "12", "--fault", "nak@cmd:2", "--fault", "drop@chunk:1", "--seed", "5",
                                        "--fault-rate", "0.25", "--log"},
                                       &o, &error))
        << error.toStdString();
    EXPECT_EQ(o.linkPath, QStringLiteral("/tmp/COM3"));
    EXPECT_EQ(o.baud, 9600);
    EXPECT_EQ(o.format, QStringLiteral(",n,8,1"));
    EXPECT_EQ(o.station, 12);
    // A repeated --fault adds to the list instead of replacing the earlier one.
    EXPECT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.seed, 5u);
    // 0.25 has an exact binary form, so comparing for equality is sound here; a rate such as 0.1
    // could need a tolerance.
    EXPECT_EQ(o.faultRate, 0.25);
    EXPECT_TRUE(o.log);

    // From the third row on, each list has a valid --link, so the refusal must come from what
    // follows it. The 1.5 row gives both seed and rate, which leaves the rate above 1 as the only
    // reason.
    const QStringList bad[] = {
        {},                                        // no --link
        {"--link"},                                // no value
        {"--link", "/tmp/x", "--fault", "nak@cmd"},
        {"--link", "/tmp/x", "--format", ",o,7,1"},
        {"--link", "/tmp/x", "--baud", "fast"},
        {"--link", "/tmp/x", "--station", "100"},
        {"--link", "/tmp/x", "--monitors", "256"},
        {"--link", "/tmp/x", "--seed", "3"},       // seed without rate
        {"--link", "/tmp/x", "--seed", "3", "--fault-rate", "1.5"},
        {"--link", "/tmp/x", "--verbose"},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        kxsim::SimOptions ignored;
        // The string is shared by all rows; without clearing it, a message left by an earlier row
        // would satisfy the check that this one reports something.
        error.clear();
        EXPECT_FALSE(kxsim::parseSimOptions(args, &ignored, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimOptions, MemorySettings)
{
    // Here ok is the result of applying, since every row has to parse. The station is stored as
    // BCD, so 12 becomes 0x12. Options left out show the defaults: type 0, station 1, 32 cameras,
    // 8 monitors. The refused rows expect these same defaults, even for the type given as 5,
    // because a refused set-up must leave the memory untouched.
    const struct {
        QStringList args;
        bool ok;
        uint8_t type, station, camerasLow, camerasHigh, monitors;
    } cases[] = {
        {{"--type", "5", "--cameras", "255"}, true, 5, 0x01, 0xFF, 0x00, 8},
        {{"--type", "4", "--station", "12", "--monitors", "16", "--cameras", "200"}, true, 4, 0x12, 200, 0, 16},
        {{"--station", "7"}, true, 0, 0x07, 32, 0, 8},
        {{"--cameras", "300"}, false, 0, 0x01, 32, 0, 8},  // type 0 has no high byte
        {{"--type", "5", "--cameras", "300"}, false, 0, 0x01, 32, 0, 8},  // no read reaches it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        kxsim::SimOptions o;
        QString error;
        ASSERT_TRUE(kxsim::parseSimOptions(QStringList{"--link", "/tmp/x"} + c.args, &o, &error));
        kxsim::MatrixSimEngine sim;
        EXPECT_EQ(kxsim::applySimOptions(o, sim, &error), c.ok) << error.toStdString();
        EXPECT_EQ(sim.peek(1, kx::mem::MatrixTypeAddr), c.type);
        EXPECT_EQ(sim.peek(1, kx::mem::StationAddr), c.station);
        EXPECT_EQ(sim.peek(1, kx::mem::CameraCountAddr), c.camerasLow);
        // The high byte of the camera count has the same address as the low byte, but in bank 3.
        EXPECT_EQ(sim.peek(3, kx::mem::CameraCountAddr), c.camerasHigh);
        EXPECT_EQ(sim.peek(1, kx::mem::MonitorCountAddr), c.monitors);
    }
}

TEST(SimOptions, ManagedTextsSetTheIdentificationBytes)
{
    // Running without the switch as well pins the default pair of bytes, not only the changed one.
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed);
        kxsim::SimOptions o;
        QString error;
        QStringList args{"--link", "/tmp/x"};
        if (managed)
            args << "--managed-texts";
        ASSERT_TRUE(kxsim::parseSimOptions(args, &o, &error));
        kxsim::MatrixSimEngine sim;
        ASSERT_TRUE(kxsim::applySimOptions(o, sim, &error)) << error.toStdString();
        EXPECT_EQ(sim.managedTexts(), managed);
        EXPECT_EQ(sim.peek(1, kx::mem::IdentBytes), managed ? 0x8A : 0x89);
        EXPECT_EQ(sim.peek(1, kx::mem::IdentBytes + 1), managed ? 0x9B : 0x99);
    }
}

// Set-ups the simulator cannot serve are refused with one line; the rest are taken.
TEST(SimOptions, SetUpsThatCannotBeServed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A type-5 parameter set with 300 cameras: 0x2C in bank 1, the high byte 1 in bank 3.
    QByteArray bank1(0x6800, '\0'), bank3(0x6800, '\0');
    // The images start at address 0x9800, so an index is the address minus 0x9800; 0x6800 bytes
    // reach up to 0xFFFF.
    bank1[kx::mem::MatrixTypeAddr - 0x9800] = 5;
    bank1[kx::mem::CameraCountAddr - 0x9800] = 0x2C;
    bank3[kx::mem::CameraCountAddr - 0x9800] = 0x01;
    // Only set.dat is named to --load below. Its refusal over bank 3 depends on set.da3 beside it
    // being loaded too, since bank 1 alone says 0x2C, or 44 cameras.
    for (const auto& [name, bytes] : {std::pair{"set.dat", bank1}, std::pair{"set.da3", bank3}}) {
        // Leaving the loop body destroys f, which closes the file and flushes it before any row
        // loads it.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString load = dir.filePath("set.dat");

    // The limit is tried from both sides: 255 cameras fit in the low byte, while 256 is 0x100 and
    // needs bank 3. The serial-only options are refused with --udp alone but served once --link is
    // given as well.
    const struct {
        QStringList args;
        const char* why;  // a word of the refusal, or nullptr when the set-up is served
    } cases[] = {
        {{"--link", "/tmp/x", "--type", "5", "--cameras", "300"}, "bank 3"},
        {{"--udp", "127.0.0.2", "--type", "5", "--cameras", "256"}, "bank 3"},
        {{"--link", "/tmp/x", "--load", load}, "bank 3"},
        {{"--link", "/tmp/x", "--load", load, "--cameras", "44"}, nullptr},  // the high byte becomes 0
        {{"--link", "/tmp/x", "--load", load, "--type", "0"}, nullptr},      // type 0 has no high byte
        {{"--link", "/tmp/x", "--type", "5", "--cameras", "255"}, nullptr},
        {{"--link", "/tmp/x", "--type", "3", "--cameras", "300"}, "at most 255"},
        {{"--udp", "127.0.0.2", "--fault", "nak@cmd:1"}, "serial"},
        {{"--udp", "127.0.0.2", "--seed", "1", "--fault-rate", "0.1"}, "serial"},
        {{"--udp", "127.0.0.2", "--baud", "19200"}, "serial"},
        {{"--udp", "127.0.0.2", "--link", "/tmp/x", "--fault", "nak@cmd:1", "--baud", "19200"}, nullptr},
        {{"--udp", "127.0.0.2", "--type", "5"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        kxsim::SimOptions o;
        QString error;
        // Every row must parse, so a refusal can only come from applySimOptions, which sees the
        // options together.
        ASSERT_TRUE(kxsim::parseSimOptions(c.args, &o, &error)) << error.toStdString();
        kxsim::MatrixSimEngine sim;
        EXPECT_EQ(kxsim::applySimOptions(o, sim, &error), c.why == nullptr) << error.toStdString();
        if (c.why) {
            EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
            EXPECT_FALSE(error.contains(u'\n'));
        }
    }
}

// A byte on the line is one start bit, the data bits, a parity bit if there is one, and the stop
// bits: ",e,8,2" gives 1 + 8 + 1 + 2 = 12. The result 0 marks a format that is not supported, here
// one with 7 data bits.
TEST(SimLinePacer, BitsPerByteOfTheLineFormats)
{
    EXPECT_EQ(kxsim::bitsPerByte(",e,8,2"), 12);
    EXPECT_EQ(kxsim::bitsPerByte(",n,8,1"), 10);
    EXPECT_EQ(kxsim::bitsPerByte(",e,8,1"), 11);
    EXPECT_EQ(kxsim::bitsPerByte(",n,7,1"), 0);
}

TEST(SimLinePacer, BackToBackBytesFollowTheByteTime)
{
    // 9600 baud, 10 bits: 1041666.67 ns per byte, not a whole number of nanoseconds.
    kxsim::LinePacer line(9600, 10);
    // The expected times divide the whole run once, so rounding does not add up: byte 3 ends
    // 3'125'000 ns after t0, where three steps cut to 1'041'666 ns would give 3'124'998.
    const int64_t t0 = 5'000'000'000;
    // Seven bytes written at once arrive at t+1T .. t+7T.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(line.schedule(t0), t0 + k * 10'000'000'000LL / 9600);
    // 30 000 bytes in one run end where bytes x bits / baud says, to the nanosecond.
    kxsim::LinePacer longRun(9600, 10);
    // Cutting each byte time to whole nanoseconds would lose about 0.67 ns per byte, some 20 000
    // ns over this run of 31.25 s; the tolerance of 1 ns rules that out.
    int64_t last = 0;
    for (int k = 0; k < 30000; ++k)
        last = longRun.schedule(t0 + k);  // each ready while the line is still busy
    EXPECT_NEAR(static_cast<double>(last - t0), 30000.0 * 10 / 9600 * 1e9, 1.0);
}

TEST(SimLinePacer, AByteAfterAPauseStartsWhenReady)
{
    // The second byte is ready at 1'100'000 while the first is on the line until 1'625'000, so it
    // ends at 1'625'000 + 625'000. The third is ready long after that and counts from its own
    // ready time.
    kxsim::LinePacer line(19200, 12);  // 625 us per byte
    EXPECT_EQ(line.schedule(1'000'000), 1'625'000);
    EXPECT_EQ(line.schedule(1'100'000), 2'250'000) << "waits for the byte before";
    EXPECT_EQ(line.schedule(9'000'000), 9'625'000) << "line idle: starts at once";
    kxsim::LinePacer none;
    EXPECT_EQ(none.schedule(42), 42) << "no pacing";
}

// The adapter's hold in virtual time: a batch goes MS after its first byte arrived, or at
// the arrival of its 62nd byte, whichever is first.
TEST(LinkLatencyHold, BatchesGoAfterTheLatencyOrWhenAPacketIsFull)
{
    constexpr int64_t ms = 1'000'000;
    // The first byte of a batch fixes its deadline and later bytes do not extend it. The deadline
    // itself is outside the batch: a byte arriving at exactly 16 ms opens a new one, due at 32 ms.
    const struct {
        const char* what;
        std::vector<int64_t> arrivals;  // ns, one per byte
        std::vector<int64_t> releases;  // expected hand-on time of each byte
    } cases[] = {
        {"one byte waits the whole latency", {5 * ms}, {21 * ms}},
        {"bytes within the latency go with the first", {0, 3 * ms, 15 * ms}, {16 * ms, 16 * ms, 16 * ms}},
        {"a byte at the deadline starts the next batch", {0, 16 * ms, 20 * ms}, {16 * ms, 32 * ms, 32 * ms}},
        {"a byte after a pause waits again", {0, 100 * ms}, {16 * ms, 116 * ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kxsim::AdapterHold hold(16);
        // Every byte is put in ahead of time, since the hold goes by the times it is given. The
        // value of a byte is its index, which lets the order be checked at the end.
        for (size_t i = 0; i < c.arrivals.size(); ++i)
            hold.put(static_cast<uint8_t>(i), c.arrivals[i]);
        std::vector<uint8_t> out;
        // The set holds each distinct release time once, in ascending order, so each batch is
        // visited once.
        for (const int64_t t : std::set<int64_t>(c.releases.begin(), c.releases.end())) {
            SCOPED_TRACE(t);
            // With releases at 16, 32 and 32 ms, the step at 32 ms has before = 1 and until = 3.
            // Both are running totals because take appends to out.
            const auto before = std::count_if(c.releases.begin(), c.releases.end(), [t](int64_t r) { return r < t; });
            const auto until = std::count_if(c.releases.begin(), c.releases.end(), [t](int64_t r) { return r <= t; });
            // One nanosecond early must hand on nothing new.
            hold.take(t - 1, out);
            EXPECT_EQ(static_cast<long>(out.size()), before) << "nothing before its time";
            EXPECT_EQ(hold.nextReleaseNs(), t);
            hold.take(t, out);
            EXPECT_EQ(static_cast<long>(out.size()), until);
        }
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], static_cast<uint8_t>(i)) << "order kept";
        // INT64_MAX means that nothing is held any more.
        EXPECT_EQ(hold.nextReleaseNs(), INT64_MAX);
    }

    // 66 bytes back to back at 115200 baud ",n,8,1" (86.8 us apart): the first 62 go as the
    // 62nd arrives, 5.3 ms after the first, long before the 16 ms; the last four 16 ms after
    // the 63rd.
    kxsim::AdapterHold hold(16);
    kxsim::LinePacer line(115200, 10);
    std::vector<int64_t> arrived;
    for (int i = 0; i < 66; ++i) {
        // Each byte is ready at 0, so the pacer alone spaces them, back to back.
        arrived.push_back(line.schedule(0));
        hold.put(static_cast<uint8_t>(i), arrived.back());
    }
    std::vector<uint8_t> out;
    EXPECT_EQ(hold.nextReleaseNs(), arrived[61]);
    hold.take(arrived[61], out);
    EXPECT_EQ(out.size(), 62u);
    EXPECT_EQ(hold.nextReleaseNs(), arrived[62] + 16 * ms);
    // The 66th byte arrives about 0.26 ms after the 63rd, so this is some 15.26 ms into the second
    // batch, just short of its deadline.
    hold.take(arrived[65] + 15 * ms, out);
    EXPECT_EQ(out.size(), 62u) << "the rest waits for the latency";
    hold.take(arrived[62] + 16 * ms, out);
    // An ASSERT, because the loop below indexes all 66 bytes.
    ASSERT_EQ(out.size(), 66u);
    for (int i = 0; i < 66; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], i);
}

// A default-constructed hold is off, yet bytes still pass through it: each is due at its own
// arrival time, not earlier, and bytes with equal times keep the order they were put in.
TEST(LinkLatencyHold, WithoutLatencyEveryByteGoesAsItArrives)
{
    kxsim::AdapterHold none;
    EXPECT_FALSE(none.enabled());
    none.put(1, 10);
    none.put(2, 10);
    none.put(3, 25);
    std::vector<uint8_t> out;
    none.take(9, out);
    EXPECT_TRUE(out.empty());
    none.take(10, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(none.nextReleaseNs(), 25);
    none.take(25, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(LinkLatencyOptions, LatencyNeedsTheSerialLinkAndAValidTime)
{
    // The accepted range is 1 to 255 ms, tried at both ends and one step outside. Leaving the
    // option out gives 0, which cannot be asked for explicitly. With --udp alone the value parses
    // but applying refuses it; adding --link makes it served.
    const struct {
        QStringList args;
        bool parses;
        bool served;
        int latencyMs;
    } cases[] = {
        {{"--link", "/tmp/x", "--latency", "16"}, true, true, 16},
        {{"--link", "/tmp/x", "--latency=1", "--baud", "19200"}, true, true, 1},
        {{"--link", "/tmp/x", "--latency", "255", "--udp", "127.0.0.2"}, true, true, 255},
        {{"--link", "/tmp/x"}, true, true, 0},
        {{"--udp", "127.0.0.2", "--latency", "16"}, true, false, 16},  // serial only
        {{"--link", "/tmp/x", "--latency", "0"}, false, false, 0},
        {{"--link", "/tmp/x", "--latency", "256"}, false, false, 0},
        {{"--link", "/tmp/x", "--latency", "16ms"}, false, false, 0},
        {{"--link", "/tmp/x", "--latency", "-5"}, false, false, 0},
        {{"--link", "/tmp/x", "--latency"}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        kxsim::SimOptions o;
        QString error;
        ASSERT_EQ(kxsim::parseSimOptions(c.args, &o, &error), c.parses) << error.toStdString();
        if (!c.parses) {
            EXPECT_FALSE(error.isEmpty());
            // After a failed parse the options are not applied, so served and latencyMs in those
            // rows are fillers.
            continue;
        }
        // Checked before applying, so the row that is refused later still has to carry its 16.
        EXPECT_EQ(o.latencyMs, c.latencyMs);
        kxsim::MatrixSimEngine sim;
        EXPECT_EQ(kxsim::applySimOptions(o, sim, &error), c.served) << error.toStdString();
        if (!c.served) {
            EXPECT_TRUE(error.contains(QLatin1String("--latency"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String("serial"))) << error.toStdString();
            EXPECT_FALSE(error.contains(u'\n'));
        }
    }
}
