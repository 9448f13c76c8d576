/*
 * Turns a key code with its option byte into the label, hint and picture number of a terminal key,
 * and converts stored key tables and PIN bytes to and from usable form. A stored table first
 * becomes a working copy in which the code of key k lies at byte k - 1; code and option are then
 * read from that copy and looked up in one constant table of code ranges. The language lines have
 * to be loaded into a KeyTexts beforehand, since a line that is absent comes back as empty text.
 * The lookup keeps no changing state, so the same inputs give the same face, and the CSV export
 * runs through the same path as the display.
 */
#include "editors/terminals/key_codes.h"

#include "common/language_lines.h"

#include <algorithm>

namespace kx {

namespace {

QString num(int n) { return QString::number(n); }
// Pads with a leading zero to at least two places: 7 gives "07", while 100 would stay three digits
// long.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The input of one label or hint rule. It holds the texts by reference, so it must not outlive the
// call that builds it.
struct Args {
    int code;
    int option;
    const KeyTexts& t;
    // Read by label rules alone; the hint rules ignore it, which is why hint_gen can pass a fixed
    // style.
    LabelStyle style;
    QString L(int n) const { return t.line(n); }
};

using Rule = QString (*)(const Args&);

// One row per code or code range. A row gives either a fixed label or a label rule, either a
// hint line (advancing with the code across the range, -1 = none) or a hint rule, and
// optionally the picture of each code of the range.
struct CodeRow {
    // Both ends are inclusive; a single code has first equal to last.
    int first;
    int last;
    const char* label;  // used when labelRule is null
    // A plain function pointer, so a lambda used here must not capture; what it needs comes in
    // through Args.
    Rule labelRule;
    int hintLine;       // used when hintRule is null
    Rule hintRule;
    // A row of more than eight codes would repeat the last entry for the ninth code onward,
    // because the index is capped at 7.
    std::array<int, 8> pictures;  // by code - first; all zero: no picture
};

// Monitor of a monitor key.
int monitorOf(int code) { return code <= 50 ? code - 10 : code - 59; }

// Indexed by the option 0..8 of code 80; the order must agree with kLines in that row's hint rule.
const char* const kM310Labels[] = {"OSD", "SET", "UP", "DOWN", "+4.5dB", "+10dB", "Col", "B/W", "M/E"};
// Indexed by option - 1 for options 1..23 of code 86. Labels and hints are parallel arrays, so an
// entry added to one needs its partner in the other and a new upper bound in both rules.
const char* const kPellaroLabels[] = {"STP.", "SAV.", "RS-", "RS+", "Live", "Mem.", "Seq.", "Play",
                                      "Rev.", ">",    "<",    ">>",  "<<",  "TIME", "DB+", "DB-",
                                      "DD+",  "DD-",  "DK+",  "DK-", "DZ+", "DZ-",  "Quit"};
const char* const kPellaroHints[] = {"DS",   "S ",  "RS",  "RP+", "L01", "L02", "DA",  "DP+",
                                     "DP-",  "DA+", "DA-", "DA++", "DA--", "Time", "DB+", "DB-",
                                     "DD+",  "DD-", "DK+", "DK-", "DZ+", "DZ-", "Quit"};
// Sixteen entries, one for each value of the low four option bits, so the masked index of code 92
// needs no range check.
const char* const kQuorbitSuffix[] = {"-Cl.", "-R", "-L", "-H",  "-T", "-M",   "-H",  "-E",
                                      "-I",   "-T", "-4*", "-Q", "-CR", "-K", "-Nr.", "-#ID"};
// The key texts of code 92, appended to the hint; the design texts of lines 1898..1913.
const char* const kQuorbitKeys[] = {
    "  Taste \"Clear\" ( löschen )", "  Taste \"rechts\"",  "  Taste \"links\"",   "  Taste \"hoch\"",
    "  Taste \"tief\"",               "  Taste \"Mode\"",    "  Taste \"Help\"",    "  Taste \"END\"",
    "  Taste \"Alarmauswahl\"",       "  Taste \"Telefon\" ", "  Taste \"Quad\" ",  "  Taste \"Qualität\"",
    "  Taste \"Enter\"",              "  Taste \"Kanal\"",   "  Taste \"Kuzwahl(Auflegen)\"",
    "  Taste \"ID auswählen.\""};

// Label of code 93, chosen by option range: 0 gives "Rel.01-", 63 gives "Rel.64-", 64 gives
// "Rel.01+" and 127 gives "Rel.64+". The "D." groups count from 0 instead, so 150 gives "D.0+".
// Options in the gaps, such as 131..139 or 148, give an empty label.
QString relayLabel(const Args& a) {
    const int n = a.option;
    if (n <= 63)
        return QStringLiteral("Rel.") + twoDigits(n + 1) + QStringLiteral("-");
    if (n <= 127)
        return QStringLiteral("Rel.") + twoDigits(n - 63) + QStringLiteral("+");
    if (n == 128)
        return QStringLiteral("Rel.-");
    if (n == 129)
        return QStringLiteral("Rel.+");
    if (n == 130)
        return QStringLiteral("Rel.+/-");
    if (n >= 140 && n <= 147)
        return QStringLiteral("D.") + num(n - 140) + QStringLiteral("-");
    if (n >= 150 && n <= 157)
        return QStringLiteral("D.") + num(n - 150) + QStringLiteral("+");
    if (n >= 160 && n <= 167)
        return QStringLiteral("D.") + num(n - 160) + QStringLiteral("+/-");
    if (n >= 170 && n <= 177)
        return QStringLiteral("D.") + num(n - 170) + QStringLiteral("*");
    return {};
}

// Follows the same option ranges as relayLabel and has to be changed together with it, or a key
// would show a label that its hint contradicts.
QString relayHint(const Args& a) {
    const int n = a.option;
    if (n <= 63)
        return a.L(527) + " " + num(n + 1) + a.L(528);
    if (n <= 127)
        return a.L(525) + " " + num(n - 63) + a.L(526);
    if (n == 128)
        return a.L(532);
    if (n == 129)
        return a.L(531);
    if (n == 130)
        return a.L(544);
    if (n >= 140 && n <= 147)
        return a.L(530) + num(n - 140) + a.L(528);
    if (n >= 150 && n <= 157)
        return a.L(529) + num(n - 150) + a.L(526);
    if (n >= 160 && n <= 167)
        return a.L(530) + num(n - 160) + a.L(545);
    if (n >= 170 && n <= 177)
        return a.L(530) + num(n - 170) + a.L(546);
    return {};
}

// Zero pictures for rows without any.
constexpr std::array<int, 8> kNone{};

// The first row that contains the code wins, so the ranges must stay disjoint. Codes 78, 83 and
// 89..91 have no row and appear as bare numbers.
const CodeRow kCodeTable[] = {
    // digit keys
    {0, 9, nullptr, [](const Args& a) { return num(a.code); }, -1,
     [](const Args& a) { return a.L(450) + " " + num(a.code) + "."; }, kNone},
    // direct output
    {10, 10, nullptr,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return QStringLiteral("MON");
         // Option 0 was handled above, so this covers 1..40. Of the rest, 255 alone has a text;
         // 41..254 leave the label empty.
         if (a.option <= 40)
             return QStringLiteral("MON") + num(a.option);
         return a.option == 255 ? QStringLiteral("M-Rep.") : QString();
     },
     -1,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return a.L(451);
         if (a.option <= 40)
             return a.L(452) + "  " + num(a.option);
         return a.option == 255 ? a.L(453) : QString();
     },
     kNone},
    // monitors 1..40 (and 41..128 further down)
    {11, 50, nullptr,
     [](const Args& a) {
         const int m = monitorOf(a.code);
         // With an option the key names an input as well: code 12 with option 5 reads "5->2", and
         // with option 0 it reads "MON2".
         return a.option == 0 ? QStringLiteral("MON") + num(m) : num(a.option) + "->" + num(m);
     },
     -1,
     [](const Args& a) {
         const int m = monitorOf(a.code);
         return a.option == 0 ? a.L(454) + num(m) + a.L(455)
                              : a.L(456) + " " + num(a.option) + a.L(457) + " " + num(m) + ".";
     },
     kNone},
    // dwell time step down (1..127) or up (128..255)
    {51, 51, nullptr,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return QStringLiteral("Tim.");
         // Both directions count from 1: option 127 gives "Tim.127 -", 128 gives "Tim.1 +" and 255
         // gives "Tim.128 +". Subtracting 128 instead would label the first upward step as 0.
         return a.option <= 127 ? QStringLiteral("Tim.") + num(a.option) + " -"
                                : QStringLiteral("Tim.") + num(a.option - 127) + " +";
     },
     -1,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return a.L(458);
         return a.option <= 127 ? a.L(459) + " " + num(a.option) + a.L(460)
                                : a.L(459) + " " + num(a.option - 127) + a.L(462);
     },
     kNone},
    // area key
    {52, 52, nullptr,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return QStringLiteral("A-Z.+/-");
         return a.option <= 8 ? QStringLiteral("A-Z.") + num(a.option) + ".+/-" : QString();
     },
     -1,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return a.L(471);
         return a.option <= 8 ? a.L(462 + a.option) : QString();
     },
     kNone},
    // camera lock / release
    {53, 53, nullptr,
     [](const Args& a) {
         if (a.option == 0)
             return QStringLiteral("Zyk.K -");
         // The two styles differ in the prefix alone: option 5 reads "ZyK.- 5" as a macro step and
         // "Zyk.K- 5" otherwise.
         return (a.style == LabelStyle::MacroStep ? QStringLiteral("ZyK.- ") : QStringLiteral("Zyk.K- ")) + num(a.option);
     },
     -1,
     [](const Args& a) { return a.option == 0 ? a.L(472) : a.L(473) + num(a.option) + a.L(474); }, kNone},
    {54, 54, nullptr,
     [](const Args& a) {
         if (a.option == 0)
             return QStringLiteral("Zyk.K +");
         return (a.style == LabelStyle::MacroStep ? QStringLiteral("ZyK.+ ") : QStringLiteral("Zyk.K+ ")) + num(a.option);
     },
     -1,
     [](const Args& a) { return a.option == 0 ? a.L(475) : a.L(476) + num(a.option) + a.L(477); }, kNone},
    // sub-station
    {55, 55, nullptr,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return QStringLiteral("UZ");
         return a.option <= 32 ? QStringLiteral("UZ-") + num(a.option) : QString();
     },
     -1,
     [](const Args& a) -> QString {
         if (a.option == 0)
             return a.L(478);
         return a.option <= 32 ? a.L(479) + " " + num(a.option) + a.L(480) : QString();
     },
     kNone},
    // input preselection
    {56, 56, nullptr,
     [](const Args& a) {
         if (a.option == 0)
             return QStringLiteral("In->");
         // A macro step puts the number in front, so option 7 reads "7 ->" there and "In->7" in
         // the other style.
         return a.style == LabelStyle::MacroStep ? num(a.option) + " ->" : QStringLiteral("In->") + num(a.option);
     },
     -1, [](const Args& a) { return a.option == 0 ? a.L(481) : a.L(482) + num(a.option) + "."; }, kNone},
    // cycle stop / start
    {57, 57, nullptr,
     [](const Args& a) { return QStringLiteral("Stop ") + (a.option ? num(a.option) : QString()); }, -1,
     [](const Args& a) { return a.option == 0 ? a.L(483) : a.L(484) + " " + num(a.option) + a.L(485); }, kNone},
    {58, 58, nullptr,
     [](const Args& a) { return QStringLiteral("Start ") + (a.option ? num(a.option) : QString()); }, -1,
     [](const Args& a) { return a.option == 0 ? a.L(486) : a.L(484) + " " + num(a.option) + a.L(487); }, kNone},
    {59, 59, "L-Test", nullptr, 488, nullptr, kNone},
    // pan/tilt and lens: pictures only
    {60, 67, "", nullptr, 489, nullptr, {11, 13, 12, 10, 15, 14, 16, 17}},
    {68, 71, "", nullptr, 497, nullptr, {18, 19, 21, 20}},
    {72, 72, "Cam.On", nullptr, 501, nullptr, kNone},
    {73, 73, "Rel.1", nullptr, 502, nullptr, kNone},
    {74, 74, "Std By", nullptr, 503, nullptr, kNone},
    {75, 75, "Rel.2", nullptr, 504, nullptr, kNone},
    {76, 76, "Iris +", nullptr, 506, nullptr, kNone},
    {77, 77, "Iris -", nullptr, 507, nullptr, kNone},
    {79, 79, "Rel.3", nullptr, 505, nullptr, kNone},
    // keyboard functions of the M-310
    {80, 80, nullptr,
     [](const Args& a) { return a.option <= 8 ? QString::fromLatin1(kM310Labels[a.option]) : QString(); }, -1,
     [](const Args& a) -> QString {
         // The negative entries are markers, not line numbers: -1 and -2 stand for the two fixed
         // texts below, which do not come from the language file.
         static const int kLines[] = {509, 510, 511, 512, 513, 514, -1, -2, 515};
         if (a.option > 8)
             return a.L(508);
         const int l = kLines[a.option];
         if (l == -1)
             return a.L(508) + QStringLiteral("Color ( NTSC )");
         if (l == -2)
             return a.L(508) + QStringLiteral("B/W ( NTSC )");
         return a.L(508) + a.L(l);
     },
     kNone},
    // positions
    {81, 81, nullptr,
     [](const Args& a) { return QStringLiteral("MEM.") + (a.option ? num(a.option) : QString()); }, -1,
     [](const Args& a) { return a.option == 0 ? a.L(516) : a.L(517) + num(a.option) + a.L(518); }, kNone},
    {82, 82, nullptr, [](const Args& a) { return QStringLiteral("POS.") + (a.option ? num(a.option) : QString()); }, -1,
     [](const Args& a) { return a.option == 0 ? a.L(519) : a.L(520) + num(a.option) + a.L(521); }, kNone},
    {84, 84, "INIT", nullptr, 522, nullptr, kNone},
    {85, 85, "HLX-ST.", nullptr, 523, nullptr, kNone},
    // recorder keys
    {86, 86, nullptr,
     [](const Args& a) {
         // Option 0 or one above 23 leaves just the prefix, which keeps the array index within
         // 0..22.
         return QStringLiteral("PEL.:") +
                (a.option >= 1 && a.option <= 23 ? QString::fromLatin1(kPellaroLabels[a.option - 1]) : QString());
     },
     -1,
     [](const Args& a) {
         return QStringLiteral("PELLARO: ") +
                (a.option >= 1 && a.option <= 23 ? QString::fromLatin1(kPellaroHints[a.option - 1]) : QString());
     },
     kNone},
    {87, 87, "PIN", nullptr, lang::KeyHintPinCode, nullptr, kNone},
    // position sequence
    {88, 88, nullptr,
     [](const Args& a) -> QString {
         static const char* const kLabels[] = {"Pos.Sq.", "P.S.1.", "P.S.E.", "P.S.T."};
         // The high four bits are ignored here: option 0x12 gives k = 2 and so "P.S.E.". Values
         // 4..15 have no text.
         const int k = a.option & 0x0F;
         return k <= 3 ? QString::fromLatin1(kLabels[k]) : QString();
     },
     -1,
     [](const Args& a) -> QString {
         static const int kLines[] = {524, 549, 550, 551};
         const int k = a.option & 0x0F;
         return k <= 3 ? a.L(kLines[k]) : QString();
     },
     kNone},
    // transmission keys: low four bits the key, high four bits the device
    {92, 92, nullptr,
     [](const Args& a) {
         // Option 37 is 0x25, thus device 2 and key 5, and reads "QU.2-M". Below 16 the device is
         // 0 and its number is left out.
         return QStringLiteral("QU.") + (a.option >= 16 ? num(a.option >> 4) : QString()) +
                QString::fromLatin1(kQuorbitSuffix[a.option & 0x0F]);
     },
     -1,
     [](const Args& a) {
         const int key = a.option & 0x0F;
         const QString keyText = a.L(lang::KeyTransmitHintFirst + key);
         // The language file's text comes first and the built-in one is the fallback for an empty
         // line. The built-in texts contain umlauts, so they are decoded as UTF-8, unlike the
         // plain ASCII labels.
         return (a.option < 16 ? QStringLiteral("QUORBIT") : QStringLiteral("QUORBIT-Nr. ") + num(a.option >> 4)) +
                (keyText.isEmpty() ? QString::fromUtf8(kQuorbitKeys[key]) : keyText);
     },
     kNone},
    {93, 93, nullptr, relayLabel, -1, relayHint, kNone},
    // macro key
    {94, 94, nullptr,
     [](const Args& a) { return a.option == 0 ? a.L(553).left(MaxLabelLength) : QStringLiteral("Mac.:") + num(a.option); },
     552, nullptr, kNone},
    {95, 95, "Reservg.", nullptr, 533, nullptr, kNone},
    {96, 96, "Alarm +", nullptr, 534, nullptr, kNone},
    {97, 97, "Alarm -", nullptr, 535, nullptr, kNone},
    {98, 98, nullptr,
     [](const Args& a) {
         // Options from 10 up take a shorter prefix: 9 gives "RESET 9", 10 gives "RES.10".
         if (a.option <= 9)
             return QStringLiteral("RESET ") + (a.option ? num(a.option) : QString());
         return QStringLiteral("RES.") + num(a.option);
     },
     -1, [](const Args& a) { return a.option == 0 ? a.L(536) : a.L(537) + "  " + num(a.option) + " ."; }, kNone},
    {99, 99, "", nullptr, 538, nullptr, kNone},
};

// Finds the row of a code. Only the local copy of the code is changed for the upper monitors, so
// the rules still see the real code through Args and monitorOf can tell monitor 41 from monitor 1.
const CodeRow* rowFor(int code) {
    // Monitors 41..128 follow the rules of monitors 1..40.
    if (code >= 100 && code <= 187)
        code = 11;
    for (const CodeRow& r : kCodeTable)
        if (code >= r.first && code <= r.last)
            return &r;
    return nullptr;  // no function: the code's number, no hint
}

}  // namespace

// Byte of a key's code in the stored table, for keys counted from 1. Keys 1..33 lie in sequence at
// key - 1; from key 34 on the position comes from UpperKeyCodeBytes, starting at its entry 1. A
// working copy does not use this layout, see keyWorkingCopy.
int keyCodeByte(int key) { return key <= 33 ? key - 1 : UpperKeyCodeBytes[static_cast<size_t>(key - 33)]; }

// Returns a fresh copy of the constant bytes, so the caller may change it freely. The length is
// passed explicitly because the table contains zero bytes, which would otherwise end the data
// early.
QByteArray standardKeyTable() {
    static const uint8_t kTable[KeyTableSize] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,  // 0..9
        0x60, 0x3F, 0x3E, 0x61, 0x3D, 0x3C,                          // 10..15
        0x52, 0x3A, 0x3A, 0x3A, 0x3A, 0x35,                          // 16..21
        0x0B, 0x0C, 0x0D, 0x0E, 0x36, 0x44,                          // 22..27
        0x45, 0x51, 0x47, 0x46,                                      // 28..31
        0x49, 0x3F, 0x3C, 0x41, 0x3E, 0x4B, 0x40, 0x4C,              // 32..39
        0x3D, 0x43, 0x4D, 0x44, 0x42, 0x45, 0x47, 0x46,              // 40..47
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // 48..64
        0x01, 0x02, 0x03, 0x04,                                      // 65..68
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};                            // 69..79
    return QByteArray(reinterpret_cast<const char*>(kTable), KeyTableSize);
}

// True when each fixed position holds its required code. The table must reach as far as the
// highest position in FixedCodeBytes, because at() does not accept an index past the end.
bool fixedKeysRight(const QByteArray& table) {
    for (size_t i = 0; i < FixedCodeBytes.size(); ++i)
        if (static_cast<uint8_t>(table.at(FixedCodeBytes[i])) != FixedCodes[i])
            return false;
    return true;
}

// Writes the same pairs of position and code that fixedKeysRight compares, and leaves the other
// bytes as they are.
void putFixedKeys(QByteArray& table) {
    for (size_t i = 0; i < FixedCodeBytes.size(); ++i)
        table[FixedCodeBytes[i]] = static_cast<char>(FixedCodes[i]);
}

// Brings a stored table into the layout that workingCode reads. A longer input is cut and a
// shorter one is filled with zeros, so an empty table yields code 0 for the keys rather than an
// index out of range.
QByteArray keyWorkingCopy(const QByteArray& table) {
    QByteArray w = table.left(KeyTableSize);
    w.resize(KeyTableSize, '\0');
    // Moves the codes of keys 33..40 to bytes 32..39; for key 33 that is the same byte. The copy
    // is made in place, so a source byte must not be one that an earlier pass has overwritten.
    // Afterwards those bytes can differ from the stored table, so the result is not an image to
    // write back.
    for (int k = 33; k <= 40; ++k)
        w[k - 1] = w.at(keyCodeByte(k));
    return w;
}

// Expects a working copy; on a stored table it would read the wrong byte for keys whose code lies
// elsewhere. The cast keeps codes in 0..255.
int workingCode(const QByteArray& working, int key) { return static_cast<uint8_t>(working.at(key - 1)); }

// Keys above 32 have no option byte and report 0, which the rules treat as the key without a
// number.
int workingOption(const QByteArray& working, int key) {
    return key > 32 ? 0 : static_cast<uint8_t>(working.at(keyOptionByte(key)));
}

// The low byte carries the last two decimal digits and the high byte the hundreds: 34 and 12 give
// 1234. Stored bytes above 99 are not limited here, so 255 and 255 give 25755.
int decodeTerminalPin(uint8_t low, uint8_t high) { return low + 100 * high; }

// The reverse of decodeTerminalPin for 0..9999, low byte first: 1234 becomes 34, 12. Values
// outside are clamped, so -5 is stored as 0 and 12000 as 9999.
QByteArray encodeTerminalPin(int pin) {
    pin = std::clamp(pin, 0, 9999);
    // Each part is built as one character with a count of 1, which keeps a zero byte: PIN 34 still
    // gives two bytes, 34 and 0.
    return QByteArray{1, static_cast<char>(pin % 100)} + QByteArray{1, static_cast<char>(pin / 100)};
}

// A number that was not loaded gives an empty string, so a rule built on it loses that part of its
// text instead of failing.
QString KeyTexts::line(int n) const {
    const auto it = lines_.find(n);
    return it == lines_.end() ? QString() : it->second;
}

// Copies the needed lines out of the language file, cut to a maximum length per group. A rule that
// refers to a new line number needs it inside one of these ranges; 547 and 548, for example, are
// not among the numbered ranges here.
KeyTexts Beschriften(const LanguageText& file) {
    KeyTexts t;
    auto load = [&](int first, int last, int maxLength) {
        for (int n = first; n <= last; ++n)
            t.set(n, file.line(n).left(maxLength));
    };
    load(lang::KeyTextFirst, 546, 60);
    load(549, 549, 60);
    load(550, 554, 85);
    load(lang::BrqModelMessage, lang::BrqModelMessage, 60);
    load(lang::KeyHintPinCode, lang::KeyHintPinCode, 60);
    load(lang::KeyTransmitHintFirst, lang::KeyTransmitHintLast, 60);
    return t;
}

// Label and picture number of a code. The picture pointer may be null, and 0 means no picture. A
// code without a row shows its own number, so 78 reads "78"; the result is cut to MaxLabelLength
// in either case.
QString H_taste_fkt(int code, int option, const KeyTexts& texts, int* picture, LabelStyle style) {
    const Args a{code, option, texts, style};
    const CodeRow* r = rowFor(code);
    int pic = 0;
    QString label;
    if (!r)
        label = num(code);
    else {
        // Codes 100..187 borrow the row of 11..50 and lie outside its range, so they keep picture
        // 0 instead of indexing by a distance that does not belong to them. Within a range, code
        // 62 has index 2 and gets picture 12.
        if (code >= r->first && code <= r->last)
            pic = r->pictures[static_cast<size_t>(std::min(code - r->first, 7))];
        label = r->labelRule ? r->labelRule(a) : QString::fromLatin1(r->label);
    }
    if (picture)
        *picture = pic;
    return label.left(MaxLabelLength);
}

// Hint of a code, cut to MaxHintLength. It is empty for a code without a row and for options that
// the hint rule does not cover.
QString hint_gen(int code, int option, const KeyTexts& texts) {
    const Args a{code, option, texts, LabelStyle::TerminalKey};
    const CodeRow* r = rowFor(code);
    if (!r)
        return {};
    QString hint;
    if (r->hintRule)
        hint = r->hintRule(a);
    else if (r->hintLine >= 0)
        hint = texts.line(r->hintLine + (r->first == r->last ? 0 : code - r->first));
    return hint.left(MaxHintLength);
}

// Combines label, picture and hint for display. A face has either a picture or a label, so callers
// can test picture first and use the label when it is 0.
KeyFace keyFace(int code, int option, const KeyTexts& texts, LabelStyle style) {
    KeyFace f;
    f.label = H_taste_fkt(code, option, texts, &f.picture, style);
    if (f.picture)
        f.label.clear();
    f.hint = hint_gen(code, option, texts);
    return f;
}

namespace {
// One CSV field (RFC 4180): quoted when it holds a comma, a quote or a line break.
QString csvField(const QString& s) {
    // A lone carriage return counts as a line break too, since the rows themselves end in CR LF.
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
        !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
    // quotes would be doubled as well. The text a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace

// Takes a working copy, not a stored table, and writes a header plus one row for each key from 1
// to TerminalKeyCount. A key with a picture has an empty label column, because keyFace clears it.
QByteArray keyWorkingCsv(const QByteArray& working, const KeyTexts& texts) {
    QString out = QStringLiteral("key,code,option,label,picture,hint\r\n");
    for (int key = 1; key <= TerminalKeyCount; ++key) {
        const int code = workingCode(working, key);
        const int option = workingOption(working, key);
        const KeyFace face = keyFace(code, option, texts);
        out += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
                   .arg(key)
                   .arg(code)
                   .arg(option)
                   .arg(csvField(face.label))
                   .arg(face.picture)
                   .arg(csvField(face.hint));
    }
    return out.toUtf8();
}

// Export for a stored table: it is rearranged first, because the codes of the upper keys are not
// at key - 1 there.
QByteArray keyTableCsv(const QByteArray& table, const KeyTexts& texts) {
    return keyWorkingCsv(keyWorkingCopy(table), texts);
}

}  // namespace kx
