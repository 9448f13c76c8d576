// Command line of kx_matrix_sim and the line timing it sets up.
#include "link/memory_map.h"
#include "sim/line_pacer.h"
#include "sim/sim_options.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kxsim::FaultEvent;
using kxsim::FaultKind;

// Takes the simulator's options through two stages: parsing, which judges the argument list alone,
// and applying, which writes the settings into a fresh engine or refuses them. Applied settings
// are read back with peek by bank and address, so the tests check the bytes in the engine's
// memory. Whether a camera count suits the matrix type is settled on applying, not in the parser.
// The pacer tests pass explicit nanosecond times, so they involve no real waiting.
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
        // The preset matches no accepted row as a whole, and none uses 99, so a parser that
        // returned true without filling the result would fail below.
        kxsim::ScriptedFault f{FaultKind::Silent, FaultEvent::DataFrame, 99};
        EXPECT_EQ(kxsim::parseFaultSpec(QString::fromLatin1(c.spec), &f), c.ok);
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
    // Values come both as the next argument and after an equals sign, and --log has none. A
    // repeated --fault adds to the list, hence two faults below.
    ASSERT_TRUE(kxsim::parseSimOptions({"--link", "/tmp/COM3", "--baud=9600", "--format", ",n,8,1", "--station",
                                        "12", "--fault", "nak@cmd:2", "--fault", "drop@chunk:1", "--seed", "5",
                                        "--fault-rate", "0.25", "--log"},
                                       &o, &error))
        << error.toStdString();
    EXPECT_EQ(o.linkPath, QStringLiteral("/tmp/COM3"));
    EXPECT_EQ(o.baud, 9600);
    EXPECT_EQ(o.format, QStringLiteral(",n,8,1"));
    EXPECT_EQ(o.station, 12);
    EXPECT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.seed, 5u);
    EXPECT_EQ(o.faultRate, 0.25);
    EXPECT_TRUE(o.log);

    // The parser alone has to refuse these rows. Station 100 needs three decimal digits where the
    // station byte holds two, and 256 monitors is one more than a byte can hold.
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
        // The string is shared by all rows; a message left by the previous row would otherwise
        // satisfy the check for this one.
        error.clear();
        EXPECT_FALSE(kxsim::parseSimOptions(args, &ignored, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimOptions, MemorySettings)
{
    const struct {
        QStringList args;
        bool ok;
        // The station is held as two decimal digits in one byte, so 12 reads back as 0x12, not
        // 0x0C. The camera count has its low byte in bank 1 and its high byte at the same address
        // in bank 3. Settings a row leaves out show the defaults.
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
        // Checked for refused rows too: type 5 with 300 cameras must still show type 0 and 32
        // cameras, so a refusal may not leave part of the settings applied.
        EXPECT_EQ(sim.peek(1, kx::mem::MatrixTypeAddr), c.type);
        EXPECT_EQ(sim.peek(1, kx::mem::StationAddr), c.station);
        EXPECT_EQ(sim.peek(1, kx::mem::CameraCountAddr), c.camerasLow);
        EXPECT_EQ(sim.peek(3, kx::mem::CameraCountAddr), c.camerasHigh);
        EXPECT_EQ(sim.peek(1, kx::mem::MonitorCountAddr), c.monitors);
    }
}

TEST(SimOptions, ManagedTextsSetTheIdentificationBytes)
{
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
    // The image starts at address 0x9800, so an index is the address less 0x9800, and 0x6800 bytes
    // reach up to 0xFFFF. The count is 1 x 256 + 44 = 300.
    bank1[kx::mem::MatrixTypeAddr - 0x9800] = 5;
    bank1[kx::mem::CameraCountAddr - 0x9800] = 0x2C;
    bank3[kx::mem::CameraCountAddr - 0x9800] = 0x01;
    for (const auto& [name, bytes] : {std::pair{"set.dat", bank1}, std::pair{"set.da3", bank3}}) {
        // Leaving the scope flushes and closes each file before it is loaded. Only set.dat is
        // named in the options; the refusal of the plain --load row relies on set.da3 being read
        // too, since bank 1 alone says 44 cameras.
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString load = dir.filePath("set.dat");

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
        // All rows parse; the refusal under test comes from applySimOptions. Serial-only options
        // are refused with --udp alone and taken once --link is given as well.
        ASSERT_TRUE(kxsim::parseSimOptions(c.args, &o, &error)) << error.toStdString();
        kxsim::MatrixSimEngine sim;
        EXPECT_EQ(kxsim::applySimOptions(o, sim, &error), c.why == nullptr) << error.toStdString();
        if (c.why) {
            EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
            EXPECT_FALSE(error.contains(u'\n'));
        }
    }
}

TEST(SimLinePacer, BitsPerByteOfTheLineFormats)
{
    // One start bit, eight data bits, a parity bit unless the letter is n, then the stop bits: 1 +
    // 8 + 1 + 2 = 12. Seven data bits yield 0 instead of a count.
    EXPECT_EQ(kxsim::bitsPerByte(",e,8,2"), 12);
    EXPECT_EQ(kxsim::bitsPerByte(",n,8,1"), 10);
    EXPECT_EQ(kxsim::bitsPerByte(",e,8,1"), 11);
    EXPECT_EQ(kxsim::bitsPerByte(",n,7,1"), 0);
}

TEST(SimLinePacer, BackToBackBytesFollowTheByteTime)
{
    // 9600 baud, 10 bits: 1041666.67 ns per byte, not a whole number of nanoseconds.
    kxsim::LinePacer line(9600, 10);
    // Each end time is worked out from the start of the run and rounded down: 1041666, 2083333,
    // 3125000 ns after t0. Adding up a byte time already cut to 1041666 would give 3124998 for the
    // third byte.
    const int64_t t0 = 5'000'000'000;
    // Seven bytes written at once arrive at t+1T .. t+7T.
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(line.schedule(t0), t0 + k * 10'000'000'000LL / 9600);
    // 30 000 bytes in one run end where bytes x bits / baud says, to the nanosecond.
    kxsim::LinePacer longRun(9600, 10);
    // Losing two thirds of a nanosecond per byte would add up to 20000 ns over this run, against
    // the 1 ns allowed at the end.
    int64_t last = 0;
    for (int k = 0; k < 30000; ++k)
        last = longRun.schedule(t0 + k);  // each ready while the line is still busy
    EXPECT_NEAR(static_cast<double>(last - t0), 30000.0 * 10 / 9600 * 1e9, 1.0);
}

TEST(SimLinePacer, AByteAfterAPauseStartsWhenReady)
{
    kxsim::LinePacer line(19200, 12);  // 625 us per byte
    EXPECT_EQ(line.schedule(1'000'000), 1'625'000);
    // Ready at 1'100'000, but the line is taken until 1'625'000, so the byte ends one byte time
    // after that.
    EXPECT_EQ(line.schedule(1'100'000), 2'250'000) << "waits for the byte before";
    EXPECT_EQ(line.schedule(9'000'000), 9'625'000) << "line idle: starts at once";
    kxsim::LinePacer none;
    EXPECT_EQ(none.schedule(42), 42) << "no pacing";
}
