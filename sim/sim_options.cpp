/*
 * Turns the simulator's command line into a SimOptions value and then imposes that value on an
 * engine. The work is split in two: parseSimOptions judges the arguments alone and never sees an
 * engine, while applySimOptions makes the checks that need the matrix memory, then writes type,
 * station and counts into it and arms the faults. It must therefore run after a successful parse
 * and before traffic starts. Settings such as the modem, password, log, line format and alarm
 * interval are only carried in SimOptions; nothing here puts them into effect.
 */
#include "sim/sim_options.h"

#include "link/memory_map.h"
#include "sim/line_pacer.h"

namespace kxsim {

namespace {

// Decimal only, limits inclusive. The range test is made on the 64-bit value, so a number too
// large for int is refused rather than wrapped. *value is left as it was on failure, and an empty
// string fails because the conversion does.
bool parseInt(const QString& text, int lo, int hi, int* value)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Packs two decimal digits into one byte, tens in the high nibble: 42 gives 4 << 4 | 2 = 0x42. It
// holds for 0..99 only, which the limits of --station guarantee.
uint8_t toBcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

}  // namespace

// The text is written by hand, not derived from the parser. A new option or a changed limit has to
// be entered both here and in parseSimOptions.
QString simUsage()
{
    return QStringLiteral(
        "usage: kx_matrix_sim [--link PATH] [--udp ADDR] [--load FILE] [--baud N] [--format F]\n"
        "                     [--type N] [--station N] [--cameras N] [--monitors N]\n"
        "                     [--fault KIND@EVENT:N]... [--seed S --fault-rate P]\n"
        "                     [--alarm-every MS] [--modem [--password XXXXXX]] [--managed-texts]\n"
        "                     [--latency MS] [--blank] [--log] [--help]\n"
        "\n"
        "Simulated matrix controller on a pseudo-terminal and/or on UDP. PATH becomes a\n"
        "symbolic link to the terminal; ADDR is the local IPv4 address of the network\n"
        "matrix's ports 9000 (parameters) and 9001 (remote control and messages). One line\n"
        "\"ready [PATH] [udp ADDR]\" is printed once both can be reached. The memory starts\n"
        "with the demo set (named cameras, monitors, keyboards, alarms, a sequence).\n"
        "\n"
        "  --link PATH        where to put the link (an existing link is replaced)\n"
        "  --udp ADDR         answer UDP on ADDR ports 9000 and 9001 (for example 127.0.0.2);\n"
        "                     without --type the matrix is type 4\n"
        "  --load FILE        parameter data file (26624 bytes) with its .da2..da4 companions,\n"
        "                     loaded into the empty memory instead of the demo set\n"
        "  --blank            start with the empty memory instead of the demo set\n"
        "  --baud N           pace both directions like a line at N baud (default: no pacing)\n"
        "  --format F         ,e,8,2 (default)  ,n,8,1  ,e,8,1\n"
        "  --latency MS       hold the bytes sent as a USB serial adapter does (1..255 ms):\n"
        "                     they are handed on together MS ms after the first one arrived,\n"
        "                     or at once when 62 bytes (one USB packet) are held\n"
        "  --type N           matrix type code 0..255 at 0xBC12\n"
        "  --station N        station number 0..99\n"
        "  --cameras N        camera count 0..255\n"
        "  --monitors N       monitor count 0..255\n"
        "  --fault K@E:N      fault K (drop, corrupt, nak, silent) on the N-th event E\n"
        "                     (cmd = command frame, chunk = read chunk, data = data frame)\n"
        "  --seed S           seed of the random faults\n"
        "  --fault-rate P     probability 0..1 of a random fault per frame\n"
        "  --alarm-every MS   send an alarm message (\"ALARM nnn AKTIV\" CR) every MS ms\n"
        "  --modem            a Hayes-style modem in front of the matrix on the serial link:\n"
        "                     AT commands, dialling (CONNECT 9600), \"+++\", the login\n"
        "                     \"I0O1\", \"TARVOLEN\", password (each with CR), callback\n"
        "  --password P       the login password (6 characters); default: the bytes at 0xBA8F\n"
        "  --managed-texts    the matrix moves its camera texts itself: 0x8A 0x9B at 0x52FE\n"
        "                     (else 0x89 0x99), and a command at 0x8BFE takes the text\n"
        "                     staged at 0x8B00\n"
        "  --log              hex traffic log on stderr\n"
        "\n"
        "Remote control (serial and UDP 9001): \"I\" camera \"O\" monitor CR, \"A\" n CR,\n"
        "\"#V\" CR (camera status), \"#G\" CR (detector status), \"#X\" CR (monitor status),\n"
        "0x11 / 0x13 (messages on / off).\n");
}

// Splits KIND@EVENT:N at the first '@' and the first ':' behind it. "nak@chunk:3" has them at 3
// and 9, so the kind is left(3), the event is the 5 characters from 4, and the count is "3".
// *fault is written only when all three parts are valid.
bool parseFaultSpec(const QString& spec, ScriptedFault* fault)
{
    const int at = spec.indexOf(u'@');
    const int colon = spec.indexOf(u':', at + 1);
    // A missing '@' gives -1 and an empty kind gives 0; a missing ':' gives -1 and an empty event
    // gives at + 1. The two comparisons cover all four cases.
    if (at <= 0 || colon <= at + 1)
        return false;
    const QString kind = spec.left(at);
    const QString event = spec.mid(at + 1, colon - at - 1);
    ScriptedFault f{};
    if (kind == QLatin1String("drop"))
        f.kind = FaultKind::Drop;
    else if (kind == QLatin1String("corrupt"))
        f.kind = FaultKind::Corrupt;
    else if (kind == QLatin1String("nak"))
        f.kind = FaultKind::Nak;
    else if (kind == QLatin1String("silent"))
        f.kind = FaultKind::Silent;
    else
        return false;
    if (event == QLatin1String("cmd"))
        f.event = FaultEvent::CommandFrame;
    else if (event == QLatin1String("chunk"))
        f.event = FaultEvent::ReadChunk;
    else if (event == QLatin1String("data"))
        f.event = FaultEvent::DataFrame;
    else
        return false;
    // The count starts at 1 because occurrences are 1-based. A second ':' ends up in this part and
    // makes the number invalid.
    if (!parseInt(spec.mid(colon + 1), 1, 1000000000, &f.occurrence))
        return false;
    *fault = f;
    return true;
}

// Works on a local copy, so *opts changes only when true is returned. args must not include the
// program name, which would be refused as an unknown option. error must point to a string, since
// fail() writes through it untested.
bool parseSimOptions(const QStringList& args, SimOptions* opts, QString* error)
{
    SimOptions o;
    auto fail = [error](const QString& msg) {
        *error = msg;
        return false;
    };
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool hasInlineValue = false;
        const int eq = name.indexOf(u'=');
        // Splits "--baud=9600" at the first '=' into "--baud" and "9600"; later '=' signs stay in
        // the value, so a path may contain them. eq > 2 demands at least one character of name
        // after the dashes.
        if (name.startsWith(QLatin1String("--")) && eq > 2) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasInlineValue = true;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            o.help = true;
            continue;
        }
        if (name == QLatin1String("--log")) {
            o.log = true;
            continue;
        }
        if (name == QLatin1String("--modem")) {
            o.modem = true;
            continue;
        }
        if (name == QLatin1String("--managed-texts")) {
            o.managedTexts = true;
            continue;
        }
        if (name == QLatin1String("--blank")) {
            o.blank = true;
            continue;
        }
        // An option must be listed here before a value is consumed for it, and must also have a
        // branch in the chain below. The chain has no final else, so a name that is only listed
        // would be accepted with its value and have no effect.
        static const QStringList withValue = {"--link", "--load", "--baud", "--format", "--type",
                                              "--station", "--cameras", "--monitors", "--fault",
                                              "--seed", "--fault-rate", "--udp", "--alarm-every",
                                              "--password", "--latency"};
        if (!withValue.contains(name))
            return fail(QStringLiteral("unknown option %1").arg(args[i]));
        if (!hasInlineValue) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("%1 needs a value").arg(name));
            // Advancing i here keeps the value from being read as an option on the next turn. The
            // next argument is taken whatever it looks like, even with leading dashes.
            value = args[++i];
        }

        int n = 0;
        if (name == QLatin1String("--link")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--link needs a path"));
            o.linkPath = value;
        } else if (name == QLatin1String("--udp")) {
            // Only a dotted address with four parts of 0..255 passes, so host names are refused.
            // The length limit also turns away zero-padded parts such as "0001". n is just scratch
            // space here.
            const QStringList parts = value.split(u'.');
            bool valid = parts.size() == 4;
            for (const QString& part : parts)
                valid = valid && parseInt(part, 0, 255, &n) && !part.isEmpty() && part.size() <= 3;
            if (!valid)
                return fail(QStringLiteral("--udp takes an IPv4 address such as 127.0.0.2, not %1").arg(value));
            o.udpAddress = value;
        } else if (name == QLatin1String("--alarm-every")) {
            if (!parseInt(value, 100, 86400000, &o.alarmEveryMs))
                return fail(QStringLiteral("bad alarm interval %1 (100..86400000 ms)").arg(value));
        } else if (name == QLatin1String("--password")) {
            // Spaces, control characters and 0x7F are refused. Latin-1 bytes from 0x80 up fail
            // whether char is signed (negative) or unsigned (above 0x7F).
            const QByteArray pw = value.toLatin1();
            bool printable = value.size() == 6;
            for (char c : pw)
                printable = printable && c > ' ' && c < 0x7F;
            if (!printable)
                return fail(QStringLiteral("--password needs exactly 6 printable characters"));
            o.password = pw;
        } else if (name == QLatin1String("--load")) {
            if (value.isEmpty())
                return fail(QStringLiteral("--load needs a file"));
            o.loadFile = value;
        } else if (name == QLatin1String("--baud")) {
            // 0, which means no pacing to the loop, cannot be typed; leaving the option out is the
            // way to get it.
            if (!parseInt(value, 50, 4000000, &o.baud))
                return fail(QStringLiteral("bad baud rate %1").arg(value));
        } else if (name == QLatin1String("--latency")) {
            if (!parseInt(value, 1, 255, &o.latencyMs))
                return fail(QStringLiteral("bad latency %1 (1..255 ms)").arg(value));
        } else if (name == QLatin1String("--format")) {
            // A result of 0 bits marks a format the pacer does not know. Only the text is kept, so
            // whoever sets up the loop has to convert it again.
            if (bitsPerByte(value) == 0)
                return fail(QStringLiteral("bad line format %1 (use ,e,8,2  ,n,8,1  or ,e,8,1)").arg(value));
            o.format = value;
        } else if (name == QLatin1String("--type")) {
            if (!parseInt(value, 0, 255, &n))
                return fail(QStringLiteral("bad matrix type %1").arg(value));
            // Kept as an optional, because 0 is a valid code and must stay distinct from "not
            // given".
            o.type = n;
        } else if (name == QLatin1String("--station")) {
            if (!parseInt(value, 0, 99, &n))
                return fail(QStringLiteral("bad station number %1 (0..99)").arg(value));
            o.station = n;
        } else if (name == QLatin1String("--cameras")) {
            // The limit is wider than the usage text's because the matrix type may still follow on
            // the command line or come from memory. A count of 300 passes here and is refused by
            // applySimOptions, with a message that depends on the type.
            if (!parseInt(value, 0, 65535, &n))
                return fail(QStringLiteral("bad camera count %1").arg(value));
            o.cameras = n;
        } else if (name == QLatin1String("--monitors")) {
            if (!parseInt(value, 0, 255, &n))
                return fail(QStringLiteral("bad monitor count %1 (0..255)").arg(value));
            o.monitors = n;
        } else if (name == QLatin1String("--fault")) {
            ScriptedFault f{};
            if (!parseFaultSpec(value, &f))
                return fail(QStringLiteral("bad fault %1 (KIND@EVENT:N)").arg(value));
            // Repeated --fault options add up; for the other options with a value the last one
            // wins.
            o.faults.push_back(f);
        } else if (name == QLatin1String("--seed")) {
            bool ok = false;
            const qulonglong s = value.toULongLong(&ok, 10);
            // Parsed as 64 bits first so that 4294967296 is refused instead of being cut down to
            // seed 0.
            if (!ok || s > 0xFFFFFFFFull)
                return fail(QStringLiteral("bad seed %1").arg(value));
            o.seed = static_cast<uint32_t>(s);
        } else if (name == QLatin1String("--fault-rate")) {
            bool ok = false;
            const double p = value.toDouble(&ok);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
            if (!ok || !(p >= 0.0 && p <= 1.0))
                return fail(QStringLiteral("bad fault rate %1 (0..1)").arg(value));
            o.faultRate = p;
        }
    }
    // Help skips the checks on combinations below, so "--help" works without a link or address. A
    // bad argument anywhere on the line has already failed by now.
    if (o.help) {
        *opts = o;
        return true;
    }
    if (o.linkPath.isEmpty() && o.udpAddress.isEmpty())
        return fail(QStringLiteral("--link PATH or --udp ADDR is required"));
    if (o.seed.has_value() != o.faultRate.has_value())
        return fail(QStringLiteral("--seed and --fault-rate go together"));
    if (o.modem && o.linkPath.isEmpty())
        return fail(QStringLiteral("--modem stands on the serial link: give --link with it"));
    if (o.password && !o.modem)
        return fail(QStringLiteral("--password belongs to --modem"));
    *opts = o;
    return true;
}

// The link checks come before the engine is touched. A refusal for the camera count comes after
// the load, so the engine then already holds the file's memory.
bool applySimOptions(const SimOptions& o, MatrixSimEngine& engine, QString* error)
{
    // Faults, pacing and the adapter's hold belong to the serial line; the UDP side has none.
    if (o.linkPath.isEmpty()) {
        if (!o.faults.empty() || o.faultRate) {
            *error = QStringLiteral("faults act on the serial link only: give --link with --fault or --fault-rate");
            return false;
        }
        if (o.baud > 0) {
            *error = QStringLiteral("--baud paces the serial link only: give --link with it");
            return false;
        }
        if (o.latencyMs > 0) {
            *error = QStringLiteral("--latency holds the serial link's bytes only: give --link with it");
            return false;
        }
    }
    // Has to come before the reads and writes below: type and camera count may be taken from the
    // loaded memory, and a later load would overwrite the values given as options.
    if (!o.loadFile.isEmpty() && !engine.loadParameterFile(o.loadFile, error))
        return false;

    // An explicit --type wins, then type 4 when UDP is used, then whatever memory holds. With
    // --udp alone a loaded file's own type is therefore replaced.
    const int type = o.type.value_or(o.udpAddress.isEmpty() ? engine.peek(1, kx::mem::MatrixTypeAddr) : 4);
    // Above 255 cameras the count needs a high byte, and only type 5 has one: at 0xB7F0 of
    // bank 3. Only type 4 maps bank 3 into the addresses a frame can carry; on type 5 a serial
    // read frame and a UDP read name the same address for banks 1 and 3, so no link could ever
    // read that byte.
    const int cameras = o.cameras ? *o.cameras
                                  : engine.peek(1, kx::mem::CameraCountAddr) +
                                        (type == 5 ? 256 * engine.peek(3, kx::mem::CameraCountAddr) : 0);
    // Without --cameras this judges the count in memory. On type 5 a low byte of 44 and a high
    // byte of 1 make 300, so a loaded file alone can be refused here.
    if (cameras > 255) {
        *error = type == 5 ? QStringLiteral("%1 cameras cannot be served: on type 5 the count's high byte lies in "
                                            "bank 3, which no read on the serial or UDP link can name (at most 255)")
                                 .arg(cameras)
                           : QStringLiteral("%1 cameras do not fit type %2 (at most 255)").arg(cameras).arg(type);
        return false;
    }
    if (o.type || !o.udpAddress.isEmpty())
        engine.poke(1, kx::mem::MatrixTypeAddr, static_cast<uint8_t>(type));
    if (o.station)
        engine.poke(1, kx::mem::StationAddr, toBcd(*o.station));
    if (o.cameras) {
        engine.poke(1, kx::mem::CameraCountAddr, static_cast<uint8_t>(*o.cameras & 0xFF));
        // After the check above the high byte is always 0, yet the write matters: if a file held
        // 300 (44 and 1) and --cameras says 20, a leftover 1 would make the count 276.
        if (type == 5)
            engine.poke(3, kx::mem::CameraCountAddr, static_cast<uint8_t>(*o.cameras >> 8));
    }
    if (o.monitors)
        engine.poke(1, kx::mem::MonitorCountAddr, static_cast<uint8_t>(*o.monitors));
    engine.setManagedTexts(o.managedTexts);
    // Faults are armed after the last point that can return false, so a refused set of options
    // leaves none behind in the engine.
    for (const ScriptedFault& f : o.faults)
        engine.addFault(f);
    // parseSimOptions insists on a seed with the rate; the fallback to 0 serves only a SimOptions
    // filled in some other way.
    if (o.faultRate)
        engine.setRandomFaults(o.seed.value_or(0), *o.faultRate);
    return true;
}

}  // namespace kxsim
