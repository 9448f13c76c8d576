// kxctl: the headless front of the matrix link, for scripts, service work and tests.
//
//   kxctl [--dir DIR] [--port DEVICE | --com N | --udp HOST | --offline]
//         [--baud CODE] [--format F] [--bind ADDR] COMMAND ...
//   kxctl [--dir DIR] [--port DEVICE | --com N] [--bind ADDR] serve
//   kxctl [--dir DIR] [--bind ADDR] --client HOST --line N --station S COMMAND ...
//
// Exit status: 0 success, 1 link failure, 2 usage, file or local configuration error; diff
// exits 3 when the sets differ. A failure prints one line on stderr.
#include "common/bounded_file.h"
#include "common/install_dir.h"
#include "common/language_text.h"
#include "common/settings_file.h"
#include "common/settings_values.h"
#include "common/site_settings.h"
#include "common/oem_codepage.h"
#include "document/document_commands.h"
#include "common/text_codec.h"
#include "editors/terminals/key_codes.h"
#include "editors/cameras/camera_texts_csv.h"
#include "editors/cameras/text_memory_image.h"
#include "link/block_read.h"
#include "link/matrix_link.h"
#include "link/net_link.h"
#include "link/qt_serial_device.h"
#include "link/udp_link.h"
#include "persist/data_files.h"
#include "persist/parameter_diff.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// The same failing block ends differently by mode. Online it is a link failure (1), while with
// --offline the images are files on this machine, so it counts as a file error (2). Scripts tell
// the two apart by these numbers, so a new failure path has to pick its code by the same rule.
constexpr int ExitOk = 0;
constexpr int ExitLink = 1;
constexpr int ExitUsage = 2;
constexpr int ExitDiffer = 3;

// Printed on stdout for -h and --help only; other usage errors give one line that points here. The
// ranges in this text (terminals 0..19, stations 1..98, cameras and so on) are plain words, not
// built from the constants, so a changed limit in parseOptions or checkCommand has to be changed
// here as well.
const char* const kUsage =
    "usage: kxctl [--dir DIR] [--port DEVICE | --com N | --udp HOST | --offline]\n"
    "             [--baud CODE] [--format F] [--bind ADDR] COMMAND ...\n"
    "commands:\n"
    "  probe                         connect probe; exit 0 when the matrix answers\n"
    "  base                          cameras=N monitors=N station=N type=N\n"
    "  read ADDR COUNT [--bank B]    COUNT+1 bytes at ADDR (both hex; COUNT is the last offset)\n"
    "  write ADDR HEX [--bank B]     HEX: hex pairs without separators\n"
    "  download FILE                 the matrix's parameter set into a data file (type 4: and\n"
    "                                its .da3 companion); an existing file is replaced only\n"
    "                                when the whole set arrived\n"
    "  upload FILE                   a parameter data file into the matrix (0xFF00..0xFFFF is\n"
    "                                never written); with --offline: into the offline images\n"
    "  upload --changed FILE         reads the matrix first and writes only the 64-byte upload\n"
    "                                blocks that differ; last line: wrote K of N blocks\n"
    "  diff FILE                     compares the matrix's parameter set with FILE (and its\n"
    "                                companions): one line BANK:XXXX-YYYY NAME per run of\n"
    "                                differing bytes, then: N bytes differ in M ranges;\n"
    "                                exit 0 equal, 3 different\n"
    "  diff --named FILE             compares by name: FILE is a data file or a parameter\n"
    "                                document; one line PATH: OLD -> NEW per differing field,\n"
    "                                then: N fields differ; exit 0 equal, 3 different\n"
    "  export                        the parameter set as a parameter document (JSON) on\n"
    "                                standard output; writes nothing\n"
    "  import FILE                   writes a parameter document's fields into the matrix (the\n"
    "                                blocks they change); a refused field writes nothing (exit 2)\n"
    "  keys export T                 terminal T's (0..19) key table as CSV on stdout, columns\n"
    "                                key,code,option,label,picture,hint; one row per key 1..40,\n"
    "                                hints in the language of DIR/kxw.ini; writes nothing\n"
    "  texts export [FIRST [LAST]]   camera texts FIRST..LAST (default: 1 and the last camera)\n"
    "                                as CSV on standard output:\n"
    "                                camera,h,v,alarm_display,alarm_line,\n"
    "                                scu_h,scu_v,line1,...,line12\n"
    "  texts import FILE             writes each row of such a CSV file as the text dialog's\n"
    "                                OK does; a row that does not fit stops the import (exit\n"
    "                                2), the rows before it stay written\n"
    "  texts init                    sets up a text memory that has never been written (no\n"
    "                                text ends in it): every camera the empty text, pointers\n"
    "                                in order from DF8D; a memory that holds texts is left\n"
    "                                alone (exit 2)\n"
    "  set-record N TEXT             writes record N of DIR/kxw.ini (created with the main\n"
    "                                program's defaults when missing); no matrix needed\n"
    "  serve                         a server copy for client copies on UDP port [network] port\n"
    "                                of DIR/kx_site.ini (default 101) until SIGINT or SIGTERM;\n"
    "                                prints ready ADDR:PORT, then one line per datagram\n"
    "--client HOST --line N --station S COMMAND: probe, base, read, write, download or upload\n"
    "through the server copy at HOST, on its COM N, for station S (1..98)\n"
    "Without a connection option the port, baud code and line format come from DIR/kxw.ini\n"
    "(DIR defaults to the installation directory of the current directory).\n"
    "--udp HOST reaches a network matrix on UDP ports 9000/9001; the local sockets bind to\n"
    "--bind ADDR, else to [udp] bind_address of DIR/kx_site.ini, else to any address.\n";

// A text as one line: line breaks become spaces, runs of white space one space.
QString oneLine(const QString& text) { return text.simplified(); }

// What the link tells the user is kept, not printed at once: a failure prints it on its own
// line (one line in all), a run that succeeds prints it afterwards.
class CliUi final : public kx::LinkUi {
public:
    void showMessage(const QString& text) override { note(text); }
    // Nobody to ask: the question is noted and answered with Abort.
    bool askRetry(const QString& text) override {
        note(text);
        return false;
    }
    void setStatusText(const QString& text) override { note(text); }

    // Blank texts are dropped, and a text that is already held is not added again, so a status the
    // link repeats on each attempt shows up once. The order of first arrival is kept.
    void note(const QString& text) {
        const QString line = oneLine(text);
        if (!line.isEmpty() && !notes_.contains(line))
            notes_ << line;
    }
    // Prints "kxctl: message" and what the link reported, on one line; returns code.
    int fail(int code, const QString& message) {
        QString line = oneLine(message);
        QStringList extra;
        // A note already contained in the message would say the same thing twice on the line, so
        // it is left out. With the message "read failed" and the notes "read failed" and
        // "timeout", the output is "kxctl: read failed (timeout)".
        for (const QString& n : std::as_const(notes_))
            if (!line.contains(n))
                extra << n;
        if (!extra.isEmpty())
            line += QStringLiteral(" (") + extra.join(QStringLiteral("; ")) + QLatin1Char(')');
        std::fprintf(stderr, "kxctl: %s\n", qPrintable(line));
        // Emptied so that a later fail() or done() on the same object does not print these notes a
        // second time.
        notes_.clear();
        return code;
    }
    // Prints what the link reported during a run that succeeded.
    int done() {
        // Notes go to stderr one per line, which keeps stdout free for the result that a script
        // reads. The returned 0 equals ExitOk, so callers can end with "return ui.done();".
        for (const QString& n : std::as_const(notes_))
            std::fprintf(stderr, "kxctl: %s\n", qPrintable(n));
        notes_.clear();
        return 0;
    }

private:
    QStringList notes_;
};

// For failures outside the reach of a CliUi: in main before one exists, and in serve, whose
// ServeUi prints its texts at once and so has no notes to add.
int fail(int code, const QString& message) {
    std::fprintf(stderr, "kxctl: %s\n", qPrintable(oneLine(message)));
    return code;
}

// maxValue is inclusive. The sign is checked separately because toInt accepts a minus: "-1" parses
// well and is refused by v < 0. "3E7" gives 999, and with a limit of 999 "3E8" gives nothing.
std::optional<int> parseHexArg(const QString& s, int maxValue) {
    bool ok = false;
    const int v = s.toInt(&ok, 16);
    if (!ok || v < 0 || v > maxValue)
        return std::nullopt;
    return v;
}

// The raw command line, with "not given" kept visible. Empty strings and 0 stand for a missing
// option, which works because the valid COM numbers, lines and stations all start at 1. The bank
// is the exception: it defaults to 1, so a missing --bank and "--bank 1" look the same.
struct Options {
    QString dir;
    QString device;
    int com = 0;
    QString udpHost;
    QString bind;
    bool offline = false;
    // Optional rather than defaulted, so that main and serve can tell a given value from a missing
    // one and fall back to the settings file with value_or.
    std::optional<int> baud;
    std::optional<QByteArray> format;
    QStringList command;
    QString clientHost;  // --client
    int line = 0;        // --line
    int station = 0;     // --station
    int bank = 1;
    bool changed = false;  // upload --changed
    bool named = false;    // diff --named
};

// Options and command words may come in any order: whatever is not an option is collected in
// o.command, so "read 9800 3F --bank 2" and "--bank 2 read 9800 3F" mean the same. A null result
// with a non-empty error is a usage error; a null result with an empty error means that help was
// asked for. Whether an option suits the command is left to checkCommand.
std::optional<Options> parseOptions(const QStringList& args, QString* error) {
    Options o;
    // Counts uses, not kinds: --port, --com, --udp, --offline and --client each add one, so two
    // different ones are refused after the loop, and so is the same one given twice.
    int connections = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument and moves i onto it through the captured reference, so the
        // loop's own ++i then goes on behind the value. The next argument is taken whatever it
        // looks like, even when it starts with "--". At the end of the list it sets the error, and
        // the caller has only to return.
        auto value = [&](const char* name) -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(QLatin1String(name));
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--dir") {
            auto v = value("--dir");
            if (!v)
                return std::nullopt;
            o.dir = *v;
        } else if (a == "--port") {
            auto v = value("--port");
            if (!v)
                return std::nullopt;
            o.device = *v;
            ++connections;
        } else if (a == "--com") {
            auto v = value("--com");
            if (!v)
                return std::nullopt;
            bool ok = false;
            o.com = v->toInt(&ok);
            if (!ok || o.com < 1 || o.com > kx::MaxComPort) {
                *error = QStringLiteral("--com takes a port number 1..20");
                return std::nullopt;
            }
            ++connections;
        } else if (a == "--udp") {
            auto v = value("--udp");
            if (!v)
                return std::nullopt;
            o.udpHost = *v;
            ++connections;
        } else if (a == "--bind") {
            auto v = value("--bind");
            if (!v)
                return std::nullopt;
            // QHostAddress parses literal addresses and looks up no names, so a host name comes
            // out null and is refused here. Later code can therefore build the address from o.bind
            // without testing it again.
            if (QHostAddress(*v).isNull()) {
                *error = QStringLiteral("--bind takes an IP address");
                return std::nullopt;
            }
            o.bind = *v;
        } else if (a == "--offline") {
            o.offline = true;
            ++connections;
        } else if (a == "--baud") {
            auto v = value("--baud");
            if (!v)
                return std::nullopt;
            bool ok = false;
            const int code = v->toInt(&ok);
            if (!ok || !kx::isValidBaudCode(code)) {
                *error = QStringLiteral("--baud takes a baud code: 12, 24, 48, 96, 192 or 384");
                return std::nullopt;
            }
            o.baud = code;
        } else if (a == "--format") {
            auto v = value("--format");
            if (!v)
                return std::nullopt;
            if (!kx::isValidLineFormat(v->toLatin1())) {
                *error = QStringLiteral("--format takes ,e,8,2 or ,n,8,1 or ,e,8,1");
                return std::nullopt;
            }
            o.format = v->toLatin1();
        } else if (a == "--bank") {
            auto v = value("--bank");
            if (!v)
                return std::nullopt;
            bool ok = false;
            o.bank = v->toInt(&ok);
            if (!ok || o.bank < 1 || o.bank > 4) {
                *error = QStringLiteral("--bank takes 1..4");
                return std::nullopt;
            }
        } else if (a == "--client") {
            auto v = value("--client");
            if (!v)
                return std::nullopt;
            o.clientHost = *v;
            ++connections;
        } else if (a == "--line" || a == "--station") {
            auto v = value(a == "--line" ? "--line" : "--station");
            if (!v)
                return std::nullopt;
            bool ok = false;
            const int n = v->toInt(&ok);
            // Both options share this branch and differ in the upper limit, the error text and the
            // field they set. The value 0 is refused for both, which keeps 0 free to mean "not
            // given" in the checks after the loop.
            const bool line = a == "--line";
            if (!ok || n < 1 || n > (line ? kx::MaxComPort : 98)) {
                *error = line ? QStringLiteral("--line takes a COM number 1..20") : QStringLiteral("--station takes 1..98");
                return std::nullopt;
            }
            (line ? o.line : o.station) = n;
        } else if (a == "--changed") {
            o.changed = true;
        } else if (a == "--named") {
            o.named = true;
        } else if (a == "-h" || a == "--help") {
            *error = QString();
            return std::nullopt;
        } else if (a.startsWith("--")) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            // Words with a single dash other than -h land here too, so a negative number reaches
            // checkCommand as an argument and is judged by the range check there.
            o.command << a;
        }
    }
    if (connections > 1) {
        *error = QStringLiteral("give only one of --port, --com, --udp, --offline, --client");
        return std::nullopt;
    }
    // The server copy needs both values to open a connection, one for its COM port and one for the
    // station. The check after this one covers the reverse case, where they are given without
    // --client and would otherwise be ignored without a word.
    if (!o.clientHost.isEmpty() && (o.line == 0 || o.station == 0)) {
        *error = QStringLiteral("--client needs --line and --station");
        return std::nullopt;
    }
    if (o.clientHost.isEmpty() && (o.line != 0 || o.station != 0)) {
        *error = QStringLiteral("--line and --station belong to --client");
        return std::nullopt;
    }
    // checkCommand takes the first command word without testing for an empty list, so this check
    // is its precondition.
    if (o.command.isEmpty()) {
        *error = QStringLiteral("no command given");
        return std::nullopt;
    }
    return o;
}

QString printableHex(const QByteArray& bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ' ';
        // char may be signed, so a byte such as 0xFF would turn into -1 when widened. The cast to
        // uint8_t keeps it at 255. The blank is put in front of each byte but the first, so the
        // line has none at its end.
        out += QString::fromLatin1(kx::ByteToHex(static_cast<uint8_t>(bytes[i])));
    }
    return out;
}

// A command with its arguments checked, before any connection is made.
struct Command {
    // Some fields change their meaning with the command, so they are to be read together with the
    // name. The struct is filled by checkCommand alone and is handed on as const afterwards.
    QString name;
    // The start address for read and write, but the record number (0..999) for set-record and the
    // terminal number (0..19) for keys.
    int address = 0;
    // The last offset, one less than the number of bytes: 0 asks for one byte. Used by read.
    int count = 0;
    // For write the data as upper-case hex pairs; for set-record the record's text in the form
    // that SettingsFile::write takes.
    QByteArray hex;
    QString file;
    QString textsAction;  // texts: export or import
    int first = 0;        // texts export: 0 = from camera 1
    int last = 0;         // texts export: 0 = up to the last camera
};

// Finds every usage error that can be seen without the matrix, so that a bad call sends nothing.
// It does look at the files named on the command line. Each command has its own branch that
// returns, and the order counts: diff --named is taken before plain diff, and what is left at the
// end must be read or write.
std::optional<Command> checkCommand(const Options& o, bool offline, QString* error) {
    Command c;
    c.name = o.command.first();
    const QStringList args = o.command.mid(1);
    if (o.changed && c.name != "upload") {
        *error = QStringLiteral("--changed belongs to upload");
        return std::nullopt;
    }
    if (o.named && c.name != "diff") {
        *error = QStringLiteral("--named belongs to diff");
        return std::nullopt;
    }
    // FILE may be a parameter document here, which need not have the size of a data file. So these
    // commands ask for no more than a regular file, and leave the size check of checkDataFile to
    // the branch for plain diff, upload and download.
    if (c.name == "export" || c.name == "import" || (c.name == "diff" && o.named)) {
        if (args.size() != (c.name == "export" ? 0 : 1)) {
            *error = c.name == "export" ? QStringLiteral("export takes no arguments") : QStringLiteral("%1 takes a file name").arg(c.name);
            return std::nullopt;
        }
        if (!o.clientHost.isEmpty() && c.name == "diff") {
            *error = QStringLiteral("through a server copy only bank 1 and the commands probe, base, read, write, download, upload, export and import");
            return std::nullopt;
        }
        // value(0) gives an empty string when the list is empty, as it is for export; args[0]
        // would be out of range there.
        c.file = args.value(0);
        if (c.name != "export" && !QFileInfo(c.file).isFile()) {
            *error = QStringLiteral("%1 does not exist or is not a regular file").arg(c.file);
            return std::nullopt;
        }
        return c;
    }
    if (c.name == "set-record") {
        if (args.size() != 2) {
            *error = QStringLiteral("set-record takes a record number and a text");
            return std::nullopt;
        }
        bool ok = false;
        c.address = args[0].toInt(&ok);
        c.hex = kx::stringToSettingsText(args[1]);
        if (!ok || c.address < 0 || c.address > 999) {
            *error = QStringLiteral("set-record: N must be a record number 0..999");
            return std::nullopt;
        }
        // This test has to come before the length test. The length is measured on the converted
        // text, and a text with characters outside the code page has no faithful conversion whose
        // length could be judged.
        if (!kx::fitsWindows1252(args[1])) {
            *error = QStringLiteral("set-record: the text holds characters the settings file's code page (Windows-1252) cannot store");
            return std::nullopt;
        }
        // The limit applies to the bytes as the settings file stores them, one per character in
        // Windows-1252, not to the UTF-8 bytes a terminal may have sent. Thirty umlauts fit.
        if (kx::toWindows1252(args[1]).size() > kx::SettingsMaxText) {
            *error = QStringLiteral("set-record: a record holds at most 30 characters");
            return std::nullopt;
        }
        return c;
    }
    if (c.name == "download" || c.name == "upload" || c.name == "diff") {
        if (args.size() != 1) {
            *error = QStringLiteral("%1 takes a file name").arg(c.name);
            return std::nullopt;
        }
        c.file = args[0];
        // The target of a download may not exist yet, so it is not checked. The files that upload
        // and diff read are checked now, before a connection is opened for nothing.
        if (c.name != "download") {
            qint64 size = 0;
            QString why;
            switch (kx::checkDataFile(c.file, &size, &why)) {
            case kx::DataFileCheck::Ok:
                break;
            case kx::DataFileCheck::Missing:
                *error = QStringLiteral("%1 does not exist").arg(c.file);
                return std::nullopt;
            case kx::DataFileCheck::WrongSize:
            case kx::DataFileCheck::Unreadable:
                *error = why;
                return std::nullopt;
            }
        }
        return c;
    }
    if (c.name == "serve") {
        // A server copy drives a serial line for its clients, so every option that chooses another
        // kind of connection is refused. --bind is allowed: it sets the address on which the
        // server listens.
        if (!args.isEmpty() || !o.clientHost.isEmpty() || !o.udpHost.isEmpty() || o.offline) {
            *error = QStringLiteral("serve takes no arguments and works on a COM port (--port, --com or kxw.ini)");
            return std::nullopt;
        }
        return c;
    }
    if (c.name == "keys") {
        if (args.size() != 2 || args[0] != "export") {
            *error = QStringLiteral("keys takes export and a terminal number 0..19");
            return std::nullopt;
        }
        bool ok = false;
        c.address = args[1].toInt(&ok);
        if (!ok || c.address < 0 || c.address > 19) {
            *error = QStringLiteral("keys export: T must be a terminal number 0..19");
            return std::nullopt;
        }
        return c;
    }
    if (!o.clientHost.isEmpty() && (c.name == "diff" || o.changed || o.bank > 1)) {
        *error = QStringLiteral("through a server copy only bank 1 and the commands probe, base, read, write, download and upload");
        return std::nullopt;
    }
    if (c.name == "texts") {
        const QString action = args.value(0);
        if (action == "import" && args.size() == 2) {
            c.textsAction = action;
            c.file = args[1];
            if (!QFileInfo(c.file).isFile()) {
                *error = QStringLiteral("%1 does not exist").arg(c.file);
                return std::nullopt;
            }
            return c;
        }
        if (action == "init" && args.size() == 1) {
            c.textsAction = action;
            return c;
        }
        // args holds the action itself plus up to two numbers, hence at most 3 and the loop from
        // 1. Numbers that are not given stay 0, which runTexts replaces by camera 1 and the last
        // camera.
        if (action == "export" && args.size() <= 3) {
            c.textsAction = action;
            for (int i = 1; i < args.size(); ++i) {
                bool ok = false;
                const int v = args[i].toInt(&ok);
                // The bound is the largest any matrix can have, two banks of text cameras. How
                // many this matrix has is known after its base parameters are read, so runTexts
                // checks the range a second time.
                if (!ok || v < 1 || v > 2 * kx::TextCamerasPerBank) {
                    *error = QStringLiteral("texts export: FIRST and LAST are camera numbers 1..510");
                    return std::nullopt;
                }
                (i == 1 ? c.first : c.last) = v;
            }
            // LAST is compared only when it was given. "export 5" leaves it 0 and passes, "export
            // 5 5" asks for one camera, and "export 5 3" is refused.
            if (c.last > 0 && c.last < c.first) {
                *error = QStringLiteral("texts export: LAST is below FIRST");
                return std::nullopt;
            }
            return c;
        }
        *error = QStringLiteral("texts takes export [FIRST [LAST]], import FILE or init");
        return std::nullopt;
    }
    if (c.name == "probe" || c.name == "base") {
        if (!args.isEmpty()) {
            *error = QStringLiteral("%1 takes no arguments").arg(c.name);
            return std::nullopt;
        }
        return c;
    }
    if (c.name != "read" && c.name != "write") {
        *error = QStringLiteral("unknown command %1").arg(c.name);
        return std::nullopt;
    }
    if (args.size() != 2) {
        *error = QStringLiteral("%1 takes two arguments").arg(c.name);
        return std::nullopt;
    }
    const auto address = parseHexArg(args[0], 0xFFFF);
    if (!address) {
        *error = QStringLiteral("ADDR must be hex 0..FFFF");
        return std::nullopt;
    }
    c.address = *address;
    int bytes = 0;
    if (c.name == "read") {
        // The argument is the last offset, so its limit is one below the buffer size. "3F" gives
        // count 63 and 64 bytes; the largest value, "3E7", gives 999 and fills the buffer with
        // 1000 bytes.
        const auto count = parseHexArg(args[1], kx::ReceiveBufferSize - 1);
        if (!count) {
            *error = QStringLiteral("COUNT must be hex 0..3E7 (the last offset)");
            return std::nullopt;
        }
        c.count = *count;
        bytes = c.count + 1;
    } else {
        // Upper case first, so that small letters on the command line are accepted and the link
        // gets one form. "0a1b" becomes "0A1B", two bytes. An odd number of digits would leave
        // half a byte and is refused, as is an empty text.
        c.hex = args[1].toUpper().toLatin1();
        if (c.hex.isEmpty() || c.hex.size() % 2 != 0 || !kx::isHexText(c.hex)) {
            *error = QStringLiteral("HEX must be hex pairs without separators");
            return std::nullopt;
        }
        bytes = static_cast<int>(c.hex.size() / 2);
    }
    // Tests the address of the last byte, not the one behind it, so a block may end exactly on
    // FFFF. Two bytes at FFFE reach FFFF and pass; three would reach 10000 hex and are refused.
    if (c.address + bytes - 1 > 0xFFFF) {
        *error = QStringLiteral("the block runs past FFFF");
        return std::nullopt;
    }
    if (offline && c.address < kx::mem::ImageBase) {
        *error = QStringLiteral("the offline images start at 9800");
        return std::nullopt;
    }
    return c;
}

// diff FILE and upload --changed FILE, once the base parameters have been read: the matrix's
// set (or offline the images) against the file's; upload --changed then writes the blocks that
// differ. stdout gets the result only when the command succeeded.
int compareWithFile(kx::MatrixLink& link, CliUi& ui, const Command& cmd, bool offline) {
    // The file is read before the matrix, so an unusable file costs no transfer, and the matrix is
    // read in full before the first write. That order is what lets the message for a failed read
    // say that nothing was written.
    const bool upload = cmd.name == "upload";
    const std::vector<int> banks = kx::parameterSetBanks(link);
    const kx::ParameterFiles files = kx::readParameterFiles(cmd.file, banks);
    if (!files.ok())
        return ui.fail(ExitUsage, files.error);
    // Online only bank 3 of type 4 can be missing; like the full upload, upload --changed then
    // takes bank 1 alone. A comparison without all of the set's files has no answer.
    const bool missingBank3 = upload && !offline && !files.companionErrors.isEmpty();
    if (!files.companionErrors.isEmpty() && !missingBank3)
        return ui.fail(ExitUsage, files.companionErrors.join(QStringLiteral("; ")));
    // Only banks the file set holds are read and compared. If a type 4 upload lacks its companion,
    // banks 1 and 3 shrink to bank 1, which saves reading a bank that has nothing to be compared
    // with.
    std::vector<int> compared;
    for (int bank : banks)
        if (files.set.holds(bank))
            compared.push_back(bank);

    kx::ParameterSet matrix;
    kx::TransferOutcome read;
    {
        // The inner block ends the guard's life as soon as the transfer is over, before anything
        // is reported. The write further down takes a guard of its own in the same way.
        const kx::MatrixLink::TransferBusyGuard hold(link);
        read = kx::readMatrixSet(link, compared, &matrix);
    }
    // Must come before the comparison: after a broken read the rest of the set holds no matrix
    // data, and every byte of it could show up as a difference or, in an upload, be written.
    if (!read.ok)
        return ui.fail(offline ? ExitUsage : ExitLink,
                       QStringLiteral("reading the %1 failed at %2, after %3 good blocks; nothing was written")
                           .arg(offline ? QStringLiteral("offline images") : QStringLiteral("matrix"), read.message)
                           .arg(read.blocksDone));

    const kx::ParameterDiff diff = kx::compareParameterSets(matrix, files.set);
    QStringList lines;
    for (const kx::DiffRange& r : diff.ranges)
        lines << kx::diffRangeLine(r);
    lines << kx::diffSummaryLine(diff);
    if (!upload) {
        std::printf("%s\n", qPrintable(lines.join('\n')));
        ui.done();
        // Differing sets are a valid answer and not a failure, so the notes are printed through
        // done() and the result is told by the exit code alone.
        return diff.equal() ? ExitOk : ExitDiffer;
    }

    // Planned from the bytes just read, so no second read of the matrix is made. The plan is right
    // only as long as nobody else changes the matrix between that read and the write.
    const kx::UploadPlan plan = kx::changedUploadPlan(link, files.set, matrix);
    kx::TransferOutcome written;
    {
        const kx::MatrixLink::TransferBusyGuard hold(link);
        written = kx::runUpload(link, plan);
    }
    // A failed write is not rolled back: blocks written before it stay, and the message says so.
    // The lines of the comparison are not printed in this case, which keeps stdout empty on
    // failure.
    if (!written.ok)
        return ui.fail(offline ? ExitUsage : ExitLink,
                       QStringLiteral("upload --changed failed at %1, after %2 good blocks; the %3 keeps the blocks written so far")
                           .arg(written.message)
                           .arg(written.blocksDone)
                           .arg(offline ? QStringLiteral("offline images") : QStringLiteral("matrix")));
    if (plan.bank3Missing)
        ui.note(QStringLiteral("Block 3 does not exist ! (bank 1 has been compared and written)"));
    lines << QStringLiteral("wrote %1 of %2 blocks").arg(written.blocksDone).arg(plan.fullBlockCount);
    std::printf("%s\n", qPrintable(lines.join('\n')));
    return ui.done();
}

// kx_site.ini; a file refused in its place (a FIFO, a device, too large) is said once on stderr.
kx::SiteSettings loadSite(const QString& dir) {
    kx::SiteSettings site = kx::SiteSettings::load(dir);
    // A run can load these settings more than once; serve does so in configureNet and again for
    // the video interface. The flag outlives the call, so the warning does not appear each time.
    static bool warned = false;
    if (!site.fileError.isEmpty() && !warned) {
        warned = true;
        std::fprintf(stderr, "kxctl: %s\n", qPrintable(site.fileError));
    }
    return site;
}

// --- server and client copies ---------------------------------------------------------------

// Port, local address and allowed clients of the port-101 socket: --bind, else kx_site.ini.
bool configureNet(kx::NetLink& net, const Options& o, const QString& dir, QString* error) {
    // Used by serve and by the client run alike, in both cases before net.activate(). It stops at
    // the first bad entry and returns false with the error set; the caller must then give up the
    // NetLink, since some of its settings may already have been made.
    const kx::SiteSettings site = loadSite(dir);
    net.setPort(static_cast<quint16>(site.networkPort));
    // An address from --bind has passed parseOptions and is valid, so the error below can blame
    // the settings file for a bad one.
    const QString bind = o.bind.isEmpty() ? site.networkBindAddress : o.bind;
    if (!bind.isEmpty()) {
        const QHostAddress address(bind);
        if (address.isNull()) {
            *error = QStringLiteral("%1%2: [network] bind_address \"%3\" is not an IP address")
                         .arg(dir, QLatin1String(kx::SiteSettingsFileName), bind);
            return false;
        }
        net.setBindAddress(address);
    }
    QList<QHostAddress> allowed;
    for (const QString& a : site.allowedClients) {
        const QHostAddress address(a);
        // One unreadable entry refuses the whole list. Leaving it out without a word would make
        // the list differ from what the file says, and a mistyped client would be turned away for
        // no visible reason.
        if (address.isNull()) {
            *error = QStringLiteral("%1%2: [network] allowed_clients: \"%3\" is not an IP address")
                         .arg(dir, QLatin1String(kx::SiteSettingsFileName), a);
            return false;
        }
        allowed << address;
    }
    net.setAllowedClients(allowed);
    net.setSessionTimeout(site.sessionTimeoutS);
    return true;
}

// What a server copy tells its user goes to stderr at once: it runs until it is stopped.
class ServeUi final : public kx::LinkUi {
public:
    // Unlike CliUi it keeps nothing back, because a server has no end of run at which notes could
    // be printed. askRetry is not overridden, so questions get the answer that LinkUi itself
    // gives.
    void showMessage(const QString& text) override { print(text); }
    void setStatusText(const QString& text) override { print(text); }

private:
    static void print(const QString& text) {
        const QString line = oneLine(text);
        if (!line.isEmpty()) {
            std::fprintf(stderr, "kxctl serve: %s\n", qPrintable(line));
            std::fflush(stderr);
        }
    }
};

// A signal handler may do very little, and writing a volatile sig_atomic_t is among the things it
// may do. So it sets this flag and nothing else; the stop check and the timer in serve look at it
// from ordinary code.
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void requestStop(int) { stopRequested = 1; }

// Runs until a signal comes. The order matters: the link gets its port and line format first, then
// the NetLink is configured and activated, and the ready line comes last. Errors up to activation
// are set-up errors and end with ExitUsage. link and clock are declared before net, which refers
// to both, and so outlive it.
int serve(const Options& o, const QString& dir, const kx::StartupSettings& settings) {
    ServeUi ui;
    kx::SteadyClock clock;
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, ui, dir);
    link.BaudCode = o.baud.value_or(settings.baudCode);
    link.LineFormat = o.format.value_or(settings.lineFormat);
    link.setNetworkRole(true, false);
    // The line a client names by its COM number; --port puts one device behind every number.
    link.CurrentPort = o.com > 0 ? o.com : (settings.udpMode ? 0 : settings.currentPort);
    if (!o.device.isEmpty()) {
        const QString device = o.device;
        // The lambda keeps its own copy of the name, since the link calls it after this block has
        // ended. It ignores the number it is given.
        link.setPortNamer([device](int) { return device; });
    }
    kx::NetLink net(link, clock);
    QString error;
    if (!configureNet(net, o, dir, &error))
        return fail(ExitUsage, error);
    const kx::SiteSettings site = loadSite(dir);
    net.setVideoApi(settings.videoApi, site.videoApiUser, site.videoApiPassword);
    // Gives the NetLink a way to save the matrix's parameter set to a file on this side. The guard
    // is held for the whole download, the progress callback is passed on block by block, and the
    // result is true only when the transfer as a whole succeeded.
    net.setSaveRunner([&link](const QString& path, const std::function<void(int)>& progress) {
        const kx::MatrixLink::TransferBusyGuard hold(link);
        const kx::TransferOutcome r = kx::downloadDataFile(link, path, kx::downloadKindFor(link, false),
                                                           [&](int block) { progress(block); });
        return r.ok;
    });
    QObject::connect(&net, &kx::NetLink::datagramListed, [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        // stdout is buffered in full when it goes to a pipe or a file. Without the flush, a script
        // following the datagrams would see them late and in lumps.
        std::fflush(stdout);
    });
    if (!net.activate(&error))
        return fail(ExitUsage, error);
    // A stop ends the work through a backlog of requests after the one under way.
    net.setStopCheck([] { return stopRequested != 0; });
    // Installed before the ready line is printed, so a script that waits for that line and then
    // sends SIGTERM gets the orderly end and not the default one, which would kill the process
    // without a word to the client.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Printed after activate() has succeeded, so whoever waits for this line can send a request at
    // once.
    std::printf("ready %s:%d\n", qPrintable(net.bindAddress().toString()), net.port());
    std::fflush(stdout);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (stopRequested)
            QCoreApplication::quit();
    });
    // The handler must not call quit() itself, so the timer carries the flag into the event loop.
    // While the loop is idle a stop takes effect within about 50 ms.
    watch.start(50);
    QCoreApplication::exec();
    // The connected client learns that its server is gone.
    net.sendCloseDisconnect();
    if (net.clientConnected())
        link.ClosePort();
    return ExitOk;
}

// A client upload waits for the server's acknowledgement after this many blocks.
constexpr int ClientAckEvery = 128;

// Waits for the server's "Write ok" (or "Write failed!") after client writes.
bool clientWritesLanded(kx::NetLink& net, kx::MatrixLink& link) {
    // With the link already down there is nothing to wait for. Otherwise it waits up to 10 seconds
    // for ClientIdle, and then tests both values: ClientIdle is still false after a timeout, and
    // LinkOk can have changed during the wait.
    if (!link.LinkOk)
        return false;
    net.waitFor([&] { return net.ClientIdle; }, 10000);
    return net.ClientIdle && link.LinkOk;
}

// Sends "Disconnect" when the client run ends, however it ends.
// Also after a failure: the server would otherwise stay taken by this address.
struct ClientSession {
    ClientSession() = default;
    // A copy would send a second "Disconnect" from its own destructor, so copying is ruled out.
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;
    // Stays null until main has sent the connect request. The destructor then does nothing, which
    // is what runs without --client and failures before the connect need.
    kx::NetLink* net = nullptr;
    QString server;
    int station = 0;
    ~ClientSession() {
        if (!net)
            return;
        // The station number follows the word directly: station 7 sends "Disconnect7".
        net->Netz_tx("Disconnect" + QByteArray::number(station), server);
        net->waitFor([] { return false; }, 200);  // lets the answer come; nothing depends on it
    }
};

// The language text file the settings select (the default language where they name none known).
bool loadSettingsLanguage(const QString& dir, const kx::StartupSettings& settings, kx::LanguageText* file, QString* why) {
    const kx::LanguageInfo* language = kx::findLanguage(settings.language);
    if (!language)
        language = &kx::defaultLanguage();
    return file->load(dir + QLatin1String(language->textFile), why);
}

// texts init: each text bank whose memory has never been written gets the initial memory.
int runTextsInit(kx::MatrixLink& link, CliUi& ui) {
    // The second bank is used on a type 5 matrix with more cameras than one bank holds. With 255
    // cameras per bank, 300 cameras give two banks and 255 give one; other types have one bank
    // here.
    const int banks = link.MatrixType == 5 && link.CameraCount > kx::TextCamerasPerBank ? 2 : 1;
    // Two passes: all banks are read and checked first, and writing starts when every one has
    // proved to be blank. If bank 2 holds texts, bank 1 is therefore left untouched too, as the
    // message promises.
    std::vector<int> blank;
    for (int bank = 1; bank <= banks; ++bank) {
        kx::TextMemoryImage image;
        QString why;
        if (!kx::readTextMemoryImage(link, bank, false, &image, &why))
            return ui.fail(link.OfflineMode ? ExitUsage : ExitLink, why);
        if (!image.neverWritten())
            return ui.fail(ExitUsage, QStringLiteral("texts init: the text memory of bank %1 holds texts; nothing written").arg(bank));
        blank.push_back(bank);
    }
    // A failure in the second bank leaves the first one set up. The line printed after each bank
    // shows how far the run came.
    for (int bank : blank) {
        QString why;
        if (!kx::writeInitialTextMemory(link, bank, &why))
            return ui.fail(link.OfflineMode ? ExitUsage : ExitLink, QStringLiteral("texts init: %1").arg(why));
        std::printf("text memory of bank %d set up\n", bank);
    }
    return ui.done();
}

// texts export / import / init, once the link is up.
int runTexts(kx::MatrixLink& link, CliUi& ui, const Command& cmd, const QString& dir, bool offline) {
    // The matrix type and camera count read here decide the number of banks and the last camera
    // below, so this has to come first for all three actions.
    link.ReadBaseParameters();
    if (offline && link.BlockFailed)
        return ui.fail(ExitUsage, QStringLiteral("reading the base parameters from the offline images failed"));
    if (!link.LinkOk)
        return ui.fail(ExitLink, QStringLiteral("reading the base parameters failed"));
    // Checked before any text is transferred, because the texts cannot be converted in either
    // direction without the code page.
    const kx::OemCodePage oem(loadSite(dir).oemCodePage);
    if (!oem.usable())
        return ui.fail(ExitUsage, QStringLiteral("code page %1 cannot be converted on this system ([text] oem_codepage of %2)")
                                      .arg(oem.name(), QLatin1String(kx::SiteSettingsFileName)));
    auto notice = [&ui](const QString& text) { ui.note(text); };
    const int lastCamera = kx::lastTextCamera(link);
    kx::TextsRunResult r;
    QByteArray csv;
    if (cmd.textsAction == "init")
        return runTextsInit(link, ui);
    if (cmd.textsAction == "export") {
        const int first = cmd.first > 0 ? cmd.first : 1;
        const int last = cmd.last > 0 ? cmd.last : lastCamera;
        // Also catches a FIRST beyond the end when LAST was left out. With 100 cameras, "export
        // 90" gives 90..100, while "export 101" gives first 101 and last 100 and is refused.
        if (last > lastCamera || first > last)
            return ui.fail(ExitUsage, QStringLiteral("texts export: this matrix has camera texts for cameras 1..%1").arg(lastCamera));
        const kx::MatrixLink::TransferBusyGuard hold(link);
        r = kx::exportCameraTexts(link, first, last, oem, &csv, notice);
    } else {
        QByteArray table;
        QString why;
        // The file is read with a size limit and before the guard is taken, so a bad file ends the
        // run without holding up the link.
        if (!kx::readBoundedFile(cmd.file, kx::file_limit::CameraTexts, &table, &why))
            return ui.fail(ExitUsage, QStringLiteral("cannot read %1: %2").arg(cmd.file, why));
        const kx::MatrixLink::TransferBusyGuard hold(link);
        r = kx::importCameraTexts(link, table, oem, notice);
    }
    // A refusal concerns the data and counts as a usage error even online; a broken transfer
    // counts as a link failure unless the images are used. For an import both messages add the
    // number of rows written before, since those rows stay and the user has to know where to go
    // on.
    switch (r.status) {
    case kx::TextsRun::Ok:
        break;
    case kx::TextsRun::Refused:
        return ui.fail(ExitUsage, r.message + (cmd.textsAction == "import" ? QStringLiteral(" (%1 rows written before)").arg(r.rowsWritten) : QString()));
    case kx::TextsRun::LinkFailed:
        return ui.fail(offline ? ExitUsage : ExitLink,
                       r.message + (cmd.textsAction == "import" ? QStringLiteral(" (%1 rows written before)").arg(r.rowsWritten) : QString()));
    }
    // The table is collected in memory and goes out only after the whole export succeeded, so a
    // failed run leaves no half table on stdout.
    if (cmd.textsAction == "export")
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
    else
        std::printf("imported %d rows\n", r.rowsWritten);
    return ui.done();
}

}  // namespace

// Runs in fixed stages: parse, check the command, settle the directory, then set-record and serve,
// which go their own ways. The other commands share one link: a connection branch brings it up or
// returns with an error, and the command blocks below rely on that. Each of those blocks returns
// by itself; read and write stand last.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const auto parsed = parseOptions(app.arguments(), &error);
    if (!parsed) {
        // An empty error marks the request for help, which is a success: the usage goes to stdout
        // and the exit code is 0.
        if (error.isEmpty()) {
            std::fputs(kUsage, stdout);
            return ExitOk;
        }
        // One line: the reason and where the usage is.
        return fail(ExitUsage, error + QStringLiteral(" (kxctl --help shows the usage)"));
    }
    const Options& o = *parsed;
    const auto command = checkCommand(o, o.offline, &error);
    if (!command)
        return fail(ExitUsage, error);
    const Command& cmd = *command;

    QString dir = o.dir.isEmpty() ? kx::installDir() : QDir(o.dir).absolutePath() + '/';
    // File names are appended to dir directly, here and in the functions it is passed to, so it
    // must end in a slash.
    if (!dir.endsWith('/'))
        dir += '/';
    if (!QFileInfo(dir).isDir())
        return fail(ExitUsage, QStringLiteral("%1 is not a directory").arg(dir));

    // Done before the settings are read and before any link exists, so it works without a matrix.
    // It ends here, which leaves the code below free to open the settings file as const.
    if (cmd.name == "set-record") {
        kx::SettingsFile file(dir + kx::SettingsFileName);
        if (!file.createIfMissing(kx::SettingsCreator::MainProgram))
            return fail(ExitUsage, file.lastError());
        if (file.write(cmd.address, cmd.hex) != kx::SettingsFile::WriteResult::Written)
            return fail(ExitUsage, file.lastError());
        return ExitOk;
    }

    // The settings file supplies what the options leave open; only set-record changes it.
    CliUi ui;
    kx::StartupSettings settings;
    const kx::SettingsFile ini(dir + kx::SettingsFileName);
    // Without a settings file the defaults of StartupSettings stand, and no file is created. A
    // file that cannot be read in full is not fatal: the warning is noted and the run goes on with
    // the values it has.
    if (ini.exists()) {
        QString readError;
        settings = kx::readStartupSettings(ini, &readError);
        if (!readError.isEmpty())
            ui.note(QStringLiteral("warning: ") + readError);
    }
    if (cmd.name == "serve")
        return serve(o, dir, settings);

    kx::SteadyClock clock;
    kx::MatrixLink link(clock, [] { return std::make_unique<kx::QtSerialDevice>(); }, ui, dir);
    link.BaudCode = o.baud.value_or(settings.baudCode);
    link.LineFormat = o.format.value_or(settings.lineFormat);
    link.ModemInstalled = settings.modemInstalled;

    // UDP: --udp, or the settings file's UDP choice when no other connection option is given.
    QString udpHost = o.udpHost;
    // The settings file's choice of UDP yields to any connection option. So --com 2 opens the
    // serial port even when kxw.ini selects UDP.
    if (udpHost.isEmpty() && settings.udpMode && o.device.isEmpty() && o.com == 0 && !o.offline && o.clientHost.isEmpty())
        udpHost = QString::fromLatin1(settings.matrixAddress).trimmed();
    // Without this stop the run would fall through to the serial branch, where UDP mode gives port
    // 0, and the user would be told to name a COM port instead of the missing address.
    if (settings.udpMode && o.udpHost.isEmpty() && o.device.isEmpty() && o.com == 0 && !o.offline && o.clientHost.isEmpty() &&
        udpHost.isEmpty())
        return ui.fail(ExitUsage, QStringLiteral("kxw.ini selects the UDP link but names no matrix address (record 5)"));
    QString bind = o.bind;
    // kx_site.ini is consulted for this only when the run goes over UDP and --bind was not given,
    // so a bad address there does not disturb serial or offline runs.
    if (bind.isEmpty() && !udpHost.isEmpty()) {
        bind = loadSite(dir).udpBindAddress;
        if (!bind.isEmpty() && QHostAddress(bind).isNull())
            return ui.fail(ExitUsage, QStringLiteral("%1%2: [udp] bind_address \"%3\" is not an IP address")
                                          .arg(dir, QLatin1String(kx::SiteSettingsFileName), bind));
    }
    kx::UdpLink udp(link, clock, [udpHost] { return udpHost; });
    if (!bind.isEmpty())
        udp.setBindAddress(QHostAddress(bind));
    link.setUdpTransport(&udp);

    QString answer;  // the client's connection state, as the network dialog would show it
    // Set for a --client run and null otherwise; the code below tests it to know whether writes
    // need the server's acknowledgement. session is declared after it and so is destroyed first,
    // which its destructor needs in order to send "Disconnect" through a living NetLink.
    std::unique_ptr<kx::NetLink> net;
    ClientSession session;
    if (!o.clientHost.isEmpty()) {
        net = std::make_unique<kx::NetLink>(link, clock);
        QString netError;
        if (!configureNet(*net, o, dir, &netError))
            return ui.fail(ExitUsage, netError);
        if (!net->activate(&netError))
            return ui.fail(ExitUsage, netError);
        link.setClientTransport(net.get());
        net->ServerAddress = o.clientHost;
        link.useClient(o.line);
        link.StationNumber = o.station;
        // Connected before clientConnect() is called, so that no status the server causes can be
        // missed. Each new text replaces the one before, so answer holds the latest state.
        QObject::connect(net.get(), &kx::NetLink::dialogStatus, [&answer](const QString& t) { answer = t; });
        net->clientConnect();
        // Filled in right after the request has gone out and not after a good answer. If the
        // server answers late or refuses, it still gets the "Disconnect" on the way out.
        session.net = net.get();
        session.server = o.clientHost;
        session.station = o.station;
        // The server opens its line and probes the matrix (with its video interface: 12 s more).
        net->waitFor([&] { return !answer.isEmpty() && !net->baseReadPending(); }, 40000);
        if (!answer.endsWith(QStringLiteral(" connected!"))) {
            link.LinkOk = false;
            return ui.fail(ExitLink, QStringLiteral("the server at %1 did not connect COM%2 station %3 (%4)")
                                         .arg(o.clientHost)
                                         .arg(o.line)
                                         .arg(o.station)
                                         .arg(answer.isEmpty() ? QStringLiteral("no answer") : answer));
        }
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("reading the base parameters through the server failed"));
    } else if (!udpHost.isEmpty()) {
        link.useUdp(udpHost);
        link.LinkOk = true;
        link.ConnectProbe();
        // The sockets could not be bound or the host name did not resolve: nothing reached
        // the matrix, the fault is in this machine's set-up.
        if (!link.LinkOk && !udp.localError().isEmpty())
            return ui.fail(ExitUsage, QStringLiteral("the UDP link cannot be used here: %1").arg(udp.localError()));
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("no answer from the matrix at %1 (UDP port 9000)").arg(udpHost));
    } else if (o.offline) {
        link.goOffline();
        link.OfflineImageLoaded = true;
        // No probe runs offline, so the flag is set by hand. The commands below test LinkOk in
        // every mode and would otherwise report a link failure.
        link.LinkOk = true;
        // A replacement of the images that a kill interrupted is finished or undone first.
        const kx::FileSetRecovery recovered = kx::recoverOfflineImages(link);
        if (recovered.outcome == kx::FileSetRecovery::Outcome::Damaged)
            return ui.fail(ExitUsage, recovered.message);
        if (!recovered.message.isEmpty())
            std::fprintf(stderr, "kxctl: %s\n", qPrintable(recovered.message));
        // Bank 1 is what every offline run needs at least, so its missing image is reported here
        // by name and not later as a failed read.
        if (!QFileInfo::exists(link.offlineImages().path(1)))
            return ui.fail(ExitUsage, QStringLiteral("no offline image %1").arg(link.offlineImages().path(1)));
    } else {
        // With UDP in the settings this branch is reached through --port or --com, and the stored
        // port is then not meant for a serial line. Zero marks "none" until one of the two options
        // replaces it.
        int port = settings.udpMode ? 0 : settings.currentPort;
        if (!o.device.isEmpty()) {
            // Any number above 0 would do: the namer below returns the device for every number, so
            // 1 is just a handle that passes the test for a configured port.
            port = 1;
            const QString device = o.device;
            link.setPortNamer([device](int) { return device; });
        } else if (o.com > 0) {
            port = o.com;
        }
        if (port <= 0)
            return ui.fail(ExitUsage, QStringLiteral("no COM port configured: give --port, --com or --offline"));
        if (!link.useSerial(port))
            return ui.fail(ExitLink, QStringLiteral("cannot open COM%1 (%2)").arg(port).arg(link.lastPortError()));
        link.ConnectProbe();
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("no answer from the matrix on %1").arg(link.portDeviceName(port)));
    }

    // Offline, a block that the images could not give or take is a file error, not a link failure.
    auto offlineFailed = [&] { return o.offline && link.BlockFailed; };

    if (cmd.name == "probe") {
        // The connection branches above have returned on any failure, so reaching this point is
        // already the answer.
        std::printf("ok\n");
        return ui.done();
    }
    if (cmd.name == "texts")
        return runTexts(link, ui, cmd, dir, o.offline);
    if (cmd.name == "export" || cmd.name == "import" || (cmd.name == "diff" && o.named)) {
        const kx::OemCodePage oem(kx::SiteSettings::load(dir).oemCodePage);
        if (!oem.usable())
            return ui.fail(ExitUsage, QStringLiteral("code page %1 cannot be converted on this system ([text] oem_codepage of %2)")
                                          .arg(oem.name(), QLatin1String(kx::SiteSettingsFileName)));
        kx::DocumentCommand d{cmd.name, cmd.file, o.offline, {}};
        if (net)
            d.writesLanded = [&] { return clientWritesLanded(*net, link); };
        // The keys' and macro steps' faces in the language the settings file selects; without
        // its text file the export leaves them out and says so.
        kx::KeyTexts labels;
        if (cmd.name == "export") {
            kx::LanguageText file;
            QString why;
            if (loadSettingsLanguage(dir, settings, &file, &why)) {
                // labels is declared outside these blocks because d keeps its address; it has to
                // live until runDocumentCommand has returned.
                labels = kx::Beschriften(file);
                d.labels = &labels;
            } else {
                ui.note(QStringLiteral("key labels left out: cannot read the language text file %1").arg(why));
            }
        }
        const kx::DocumentCommandResult r = kx::runDocumentCommand(link, d, oem);
        // The notes are handed over before the error is looked at, so that a failure prints them
        // on its own line together with the message.
        for (const QString& n : r.notes)
            ui.note(n);
        if (!r.error.isEmpty())
            return ui.fail(r.exitCode, r.error);
        std::fwrite(r.output.constData(), 1, static_cast<size_t>(r.output.size()), stdout);
        const int done = ui.done();
        // The command's own exit code is passed on, since a comparison that found differences is
        // no error and yet must not end with 0.
        return done != ExitOk ? done : r.exitCode;
    }
    if (cmd.name == "base") {
        link.ReadBaseParameters();
        if (offlineFailed())
            return ui.fail(ExitUsage, QStringLiteral("reading the base parameters from the offline images failed"));
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("reading the base parameters failed"));
        std::printf("cameras=%d monitors=%d station=%d type=%d\n", link.CameraCount, link.MonitorCount,
                    link.StationNumber, link.MatrixType);
        return ui.done();
    }
    if (cmd.name == "download" || cmd.name == "upload" || cmd.name == "diff") {
        // The matrix type decides the block plan.
        link.ReadBaseParameters();
        if (offlineFailed())
            return ui.fail(ExitUsage, QStringLiteral("reading the matrix type from the offline images failed"));
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("reading the matrix type failed"));
        if (cmd.name == "diff" || o.changed)
            return compareWithFile(link, ui, cmd, o.offline);
        // Offline the data file and the images are exchanged as files, with no block transfer.
        // That is why these two commands print no block count here, unlike the online ones.
        if (o.offline) {
            QString error;
            if (cmd.name == "download") {
                if (!kx::saveOfflineImages(link, cmd.file, &error))
                    return ui.fail(ExitUsage, error);
            } else {
                const kx::OfflineLoad r = kx::loadOfflineImages(link, cmd.file);
                if (!r.ok)
                    return ui.fail(ExitUsage, r.error);
            }
            std::printf("%s %s\n", qPrintable(cmd.name), qPrintable(cmd.file));
            return ui.done();
        }
        kx::TransferOutcome r;
        bool missingBank3 = false;
        // Through a server copy a block counts as written once the server has acknowledged it
        // ("Write ok" with no write of this client still on its way).
        int acknowledged = 0;
        // An optional, so the guard can be released by reset() before the final wait and the
        // reports, while still covering both kinds of transfer. An early return would release it
        // too.
        std::optional<kx::MatrixLink::TransferBusyGuard> hold(std::in_place, link);
        if (cmd.name == "download")
            r = kx::downloadDataFile(link, cmd.file, kx::downloadKindFor(link, false));
        else if (net)
            r = kx::uploadDataFile(link, cmd.file, [&](int block) {
                // Writes through a server copy do not wait: a small read now and then keeps
                // them from piling up in the server's socket (it answers after the writes),
                // and now and then the client waits for the server's acknowledgement.
                if (block % ClientAckEvery == 0) {
                    // acknowledged moves on only when the server has confirmed, so after a failed
                    // wait it keeps the last confirmed block. Block 128 takes this path although
                    // it is also a multiple of 8; the small read is made at 8, 16 and so on up to
                    // 120.
                    if (clientWritesLanded(*net, link))
                        acknowledged = block;
                } else if (block % 8 == 0) {
                    // The count is the last offset, so "0000" asks for a single byte, the least
                    // that makes the server answer.
                    link.ReadMatrixBlock(kx::mem::ImageBase, "0000", 1);
                }
            }, &missingBank3);
        else
            r = kx::uploadDataFile(link, cmd.file, {}, &missingBank3);
        hold.reset();
        // The blocks after the last multiple of 128 have not been confirmed yet, so success needs
        // one more wait. An upload of 300 blocks is confirmed up to 256 in the callback and for
        // the rest here.
        if (r.ok && net && !clientWritesLanded(*net, link))
            return ui.fail(ExitLink, QStringLiteral("upload through the server failed: %1, after %2 acknowledged blocks")
                                         .arg(net->writeTimedOut() || !net->ClientIdle ? QStringLiteral("no Write ok")
                                                                                       : QStringLiteral("a write did not land"))
                                         .arg(acknowledged));
        // Blocks sent are not blocks written. If the upload breaks at block 200, the message names
        // 128, the last number the server has confirmed.
        if (net && !r.ok)
            r.blocksDone = acknowledged;
        if (!r.ok) {
            // A negative address means that no block was at fault, so the trouble lies with the
            // file or the set-up and the message stands alone. Otherwise the link failed at a
            // certain block, and the message tells what state the file or the matrix is left in.
            if (r.failedAddress < 0)
                return ui.fail(ExitUsage, r.message);
            return ui.fail(ExitLink, QStringLiteral("%1 failed at %2, after %3 good blocks%4")
                                         .arg(cmd.name)
                                         .arg(r.message)
                                         .arg(r.blocksDone)
                                         .arg(cmd.name == "download" ? QStringLiteral("; %1 left as it was").arg(cmd.file)
                                                                    : QStringLiteral("; the matrix keeps the blocks written so far")));
        }
        if (missingBank3)
            ui.note(QStringLiteral("Block 3 does not exist ! (bank 1 has been written)"));
        std::printf("%s %d blocks %s\n", qPrintable(cmd.name), r.blocksDone, qPrintable(cmd.file));
        return ui.done();
    }
    if (cmd.name == "keys") {
        // Hints in the language the settings file selects.
        kx::LanguageText file;
        QString why;
        // Loaded before the key table is read, so a missing language file is reported without any
        // transfer.
        if (!loadSettingsLanguage(dir, settings, &file, &why))
            return ui.fail(ExitUsage, QStringLiteral("cannot read the language text file %1").arg(why));
        const int terminal = cmd.address;
        // Terminal 0 has its own fixed table address; the others, 1..19, are computed by
        // keyTableAddress. checkCommand has already limited the number to 0..19.
        const int address = terminal == 0 ? kx::Terminal0KeyTable : kx::keyTableAddress(terminal);
        bool ok = false;
        const QByteArray table = kx::readMatrixBytes(link, address, kx::KeyTableSize, 1, &ok);
        if (o.offline && !ok)
            return ui.fail(ExitUsage, QStringLiteral("reading the offline image failed"));
        if (!ok)
            return ui.fail(ExitLink, QStringLiteral("reading the key table of terminal %1 failed").arg(terminal));
        const QByteArray csv = kx::keyTableCsv(table, kx::Beschriften(file));
        std::fwrite(csv.constData(), 1, static_cast<size_t>(csv.size()), stdout);
        return ui.done();
    }
    // Only read and write come this far, so --bank is checked here for these two. Bank 1 exists on
    // every matrix and needs no look at the type, which saves its users the extra reads.
    if (o.bank > 1) {
        link.ReadBaseParameters();
        if (offlineFailed())
            return ui.fail(ExitUsage, QStringLiteral("reading the matrix type from the offline images failed"));
        if (!link.LinkOk)
            return ui.fail(ExitLink, QStringLiteral("reading the matrix type failed"));
        if (!link.SecondGeneration)
            return ui.fail(ExitUsage, QStringLiteral("bank %1 needs a second-generation matrix (type 4 or 5); this one is type %2")
                                          .arg(o.bank)
                                          .arg(link.MatrixType));
        // The connection names no bank but bank 1 (and on a type 4 bank 3 from 8000 on): the
        // rest is refused before anything goes out.
        if (!link.reachable(o.bank, cmd.address))
            return ui.fail(ExitUsage, QStringLiteral("bank %1 at %2 is not reachable over this connection")
                                          .arg(o.bank)
                                          .arg(QString::fromLatin1(kx::WordToHex(cmd.address))));
    }
    if (cmd.name == "read") {
        // Exactly COUNT + 1 bytes, every one of them read (the serial chunk rule would drop
        // the last byte of a block whose last offset is a multiple of 16).
        bool ok = false;
        const QByteArray bytes = kx::readMatrixBytes(link, cmd.address, cmd.count + 1, o.bank, &ok);
        // Asked before ok, because a request the link refused was not sent and is the caller's
        // mistake. Tested the other way round it would be reported as a link failure.
        if (link.RequestRefused)
            return ui.fail(ExitUsage, link.UdpMode ? QStringLiteral("over UDP a read takes at most %1 bytes").arg(kx::UdpMaxReadBytes)
                                                   : QStringLiteral("the link refused the read"));
        if (o.offline && !ok)
            return ui.fail(ExitUsage, QStringLiteral("reading the offline image failed"));
        if (!ok)
            return ui.fail(ExitLink, QStringLiteral("read failed"));
        std::printf("%s\n", qPrintable(printableHex(bytes)));
        return ui.done();
    }
    // The outcome is read from the link's flags, and the order of the tests below decides the
    // message: first a refused request, then an image that could not be written, then the server's
    // acknowledgement, and last the link itself.
    link.WriteMatrixBlock(cmd.address, cmd.hex, o.bank);
    if (link.RequestRefused)
        return ui.fail(ExitUsage, link.UdpMode && o.bank > 1 && cmd.address < 0x8000
                                      ? QStringLiteral("over UDP banks 2..4 are written from address 8000 on")
                                      : QStringLiteral("the link refused the write (over UDP at most %1 bytes in one write)")
                                            .arg((kx::UdpMaxDatagram - 7) / 2));
    if (offlineFailed())
        return ui.fail(ExitUsage, QStringLiteral("writing the offline image failed"));
    // Through a server copy the call above returns before the write has reached the matrix.
    // Success may be reported only after the server's answer, so a missing answer and a failed
    // write are told apart here.
    if (net && !clientWritesLanded(*net, link))
        return ui.fail(ExitLink, QStringLiteral("write through the server failed: %1")
                                     .arg(net->writeTimedOut() || !net->ClientIdle ? QStringLiteral("no Write ok")
                                                                                   : QStringLiteral("the write did not land")));
    if (!link.LinkOk)
        return ui.fail(ExitLink, QStringLiteral("write failed"));
    return ui.done();
}
