// Writes the demo parameter set: a small installation that looks real (named cameras with
// texts, monitors, programmed keyboards, alarm areas with times, detector lines, a sequence).
//   make_demo_set OUT.dat OUT.cpp
// The set is made the way a user would make it: an empty matrix in offline images, then each
// editor's own store functions, so the bytes are those the dialogs write. OUT.dat is the bank-1
// image as a parameter data file; OUT.cpp holds the same bytes for the simulator.
#include "editors/alarms/alarm.h"
#include "editors/alarms/meld.h"
#include "editors/cameras/camera_text_memory.h"
#include "editors/cameras/uml_def.h"
#include "editors/cameras/zyk_dlg.h"
#include "editors/editor_support.h"
#include "editors/outputs/output_record.h"
#include "editors/system/basis.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/termshow.h"
#include "link/link_clock.h"
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "link/memory_map.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace kx;

constexpr int Cameras = 48;
constexpr int Monitors = 12;
constexpr int Terminals = 8;
constexpr int DetectorLines = 16;

struct CameraName {
    const char* name;
    const char* place;
    const char* alarmText;  // shown from line 12 on in alarm; nullptr for none
};

// Line 1 the camera's name, line 2 where it hangs.
const CameraName Names[Cameras] = {
    {"Einfahrt Tor 1", "Zufahrt Nord", "ALARM TOR 1"},
    {"Ausfahrt Tor 1", "Zufahrt Nord", nullptr},
    {"Pforte innen", "Empfang", nullptr},
    {"Pforte aussen", "Empfang", "ALARM PFORTE"},
    {"Parkplatz Nord", "Mast 1", nullptr},
    {"Parkplatz Süd", "Mast 2", nullptr},
    {"Zaun Ost", "Abschnitt 1", "ZAUNALARM OST"},
    {"Zaun Ost", "Abschnitt 2", "ZAUNALARM OST"},
    {"Zaun West", "Abschnitt 3", "ZAUNALARM WEST"},
    {"Zaun West", "Abschnitt 4", "ZAUNALARM WEST"},
    {"Laderampe 1", "Halle 1", nullptr},
    {"Laderampe 2", "Halle 1", nullptr},
    {"Halle 1 Tor", "Halle 1", "ALARM HALLE 1"},
    {"Halle 1 Gang A", "Halle 1", nullptr},
    {"Halle 1 Gang B", "Halle 1", nullptr},
    {"Halle 2 Tor", "Halle 2", "ALARM HALLE 2"},
    {"Halle 2 Gang A", "Halle 2", nullptr},
    {"Halle 2 Gang B", "Halle 2", nullptr},
    {"Versand", "Halle 2", nullptr},
    {"Wareneingang", "Halle 3", nullptr},
    {"Hochregal 1", "Halle 3", nullptr},
    {"Hochregal 2", "Halle 3", nullptr},
    {"Kommissionierung", "Halle 3", nullptr},
    {"Werkstatt", "Technik", nullptr},
    {"Heizung", "Technik / UG", nullptr},
    {"Serverraum", "Verwaltung / UG", "ZUTRITT SERVERRAUM"},
    {"Treppenhaus Ost", "Verwaltung", nullptr},
    {"Treppenhaus West", "Verwaltung", nullptr},
    {"Foyer", "Verwaltung / EG", nullptr},
    {"Kasse", "Verwaltung / EG", "KASSENALARM"},
    {"Flur 1. OG", "Verwaltung", nullptr},
    {"Flur 2. OG", "Verwaltung", nullptr},
    {"Dach Nord", "Übersicht", nullptr},
    {"Dach Süd", "Übersicht", nullptr},
    {"Tankstelle", "Fuhrpark", nullptr},
    {"Waschhalle", "Fuhrpark", nullptr},
    {"Fuhrpark Tor", "Fuhrpark", "ALARM FUHRPARK"},
    {"Container 1", "Hof", nullptr},
    {"Container 2", "Hof", nullptr},
    {"Müllplatz", "Hof", nullptr},
    {"Kantine", "Sozialgebäude", nullptr},
    {"Umkleide Flur", "Sozialgebäude", nullptr},
    {"Feuerwehrzufahrt", "Zufahrt Süd", nullptr},
    {"Einfahrt Tor 2", "Zufahrt Süd", "ALARM TOR 2"},
    {"Ausfahrt Tor 2", "Zufahrt Süd", nullptr},
    {"Schranke LKW", "Zufahrt Süd", nullptr},
    {"Waage", "Zufahrt Süd", nullptr},
    {"Reserve", "", nullptr},
};

bool fail(const char* what) {
    std::fprintf(stderr, "make_demo_set: %s\n", what);
    return false;
}
int die(const char* what) {
    fail(what);
    return 1;
}

// Every camera the empty text, the pointers in order from the start of the text area: a text
// memory that each following text can grow from.
void initialiseTextMemory(MatrixAccess& mem) {
    QByteArray table;
    for (int n = 1; n <= TextCamerasPerBank; ++n) {
        const int at = TextAreaStart + (n - 1);
        table.append(static_cast<char>(at >> 8));
        table.append(static_cast<char>(at & 0xFF));
    }
    for (int i = 0; i < table.size(); i += 64)
        mem.write(TextPointerTable + i, table.mid(i, 64));
    const QByteArray empty(TextCamerasPerBank, static_cast<char>(TextEnd));
    for (int i = 0; i < empty.size(); i += 64)
        mem.write(TextAreaStart + i, empty.mid(i, 64));
}

bool writeCameraTexts(MatrixLink& link) {
    const OemCodePage oem(850);
    for (int n = 1; n <= Cameras; ++n) {
        CameraTextMemory memory(link, 1);
        LoadedCameraText t = loadCameraText(memory, n, oem);
        if (memory.failed())
            return fail("cannot read a camera text back");
        CameraText& text = t.text;
        const CameraName& c = Names[n - 1];
        text.h = 2;
        text.v = 2;
        text.alarmDisplay = true;
        text.lines = {};
        text.lines[0] = QStringLiteral("%1 %2").arg(n, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(c.name));
        text.lines[1] = QString::fromUtf8(c.place);
        text.alarmLine = 0;
        if (c.alarmText) {
            text.lines[11] = QString::fromUtf8(c.alarmText);
            text.alarmLine = 12;
        }
        const EncodedText e = encodeCameraText(text, oem, false);
        if (!e.ok())
            return fail(qPrintable(QStringLiteral("camera %1: %2").arg(n).arg(e.error)));
        const TextWriteOutcome o =
            storeCameraText(memory, n, text, e.record, t.oldLength, t.freeSpace, false, scuPositionByte(0, 9));
        if (o.result != TextWrite::Written)
            return fail(qPrintable(QStringLiteral("camera %1: its text was not written").arg(n)));
    }
    return true;
}

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

AlarmAreaRecord area(uint8_t weekdays, int fromH, int fromM, int toH, int toM) {
    AlarmAreaRecord r;
    r.flags = static_cast<uint8_t>(weekdays | 0x01);
    r.bcd = {bcd(fromH), bcd(fromM), bcd(toH), bcd(toM)};
    return r;
}

bool build(MatrixLink& link) {
    MatrixAccess mem(link);

    // Base parameters: cameras, monitors, the highest terminal address; every output may show
    // every camera.
    BaseParameters base = loadBaseParameters(mem);
    base.cameraCount = Cameras;
    base.monitorCount = Monitors;
    base.topTerminal = Terminals;
    base.storeSwitchingState = true;
    storeBaseParameters(mem, base, true);
    mem.writeByte(mem::StationAddr, 0x01);
    // Terminals 1..8 start on monitors 1..8.
    for (int t = 0; t < Terminals; ++t)
        mem.writeByte(mem::TerminalOutputs + t, static_cast<uint8_t>(t + 1));

    // Keyboards: the standard key table on every terminal.
    for (int t = 1; t <= Terminals; ++t)
        writeWholeKeyTable(mem, t, keyTableSource(mem, 0));

    // Alarm areas: night on working days, the weekend, and the fence all night.
    AlarmBase alarms = loadAlarmBase(mem);
    constexpr uint8_t MonToFri = 0x3E, Weekend = 0xC0, EveryDay = 0xFE;
    alarms.areas[0] = area(MonToFri, 18, 0, 6, 30);
    alarms.areas[1] = area(Weekend, 0, 0, 23, 59);
    alarms.areas[2] = area(EveryDay, 22, 0, 5, 0);
    alarms.areas[3] = area(MonToFri, 12, 0, 13, 0);
    alarms.areas[3].flags &= 0xFE;  // prepared, its time release switched off
    alarms.detectorLines = DetectorLines;
    alarms.sys[SysFirstAlarm] = 1;
    alarms.sys[SysTimerBase] = 5;
    updateWindowOff(alarms);
    storeAlarmBase(mem, alarms);
    sendWindowOff(mem, alarms);

    // Detector lines: each switches its own camera and the next ones of its area.
    for (int n = 1; n <= DetectorLines; ++n) {
        DetectorLine d = loadDetectorLine(mem, n);
        const bool fence = n >= 7 && n <= 10;
        d.main[0] = static_cast<uint8_t>(0x01 | (fence ? 0x02 : 0x00) | (n <= 4 ? 0x30 : 0x00));
        d.cameras = {n, n + 1 <= Cameras ? n + 1 : 0, fence ? 33 : 0, fence ? 34 : 0};
        d.main[5] = fence ? 0x04 : 0x03;  // fence: area 3; the others areas 1 and 2
        d.main[6] = static_cast<uint8_t>(n - 1);
        storeDetectorLine(mem, d);
    }

    // Outputs: monitor k starts with camera k; monitor 2 runs its sequence from power-on,
    // monitors 9..12 show four cameras at a time, monitor 12 is the alarm monitor of areas 1..3.
    std::array<OutputBytes, OutputPageState::Size> records{};
    outputs::readOutputPage(mem, 1, records, 1, 256);
    for (int k = 1; k <= Monitors; ++k) {
        OutputBytes& r = records[static_cast<size_t>(k - 1)];
        r[outputs::FirstCameraByte] = static_cast<uint8_t>(k);
        r[outputs::SequenceByte] = k == 2 ? 0x02 : 0x00;
        r[outputs::DwellByte] = k == 2 ? 4 : 6;
        outputs::applySwitchMode(r, outputs::AutoModeByte, outputs::SwitchMode::CameraNumber);
        outputs::applySwitchMode(r, outputs::ManualModeByte, outputs::SwitchMode::CameraNumber);
    }
    for (int k = 9; k <= 12; ++k) {
        OutputBytes& r = records[static_cast<size_t>(k - 1)];
        r[outputs::FirstCameraByte] = static_cast<uint8_t>(1 + 4 * (k - 9));
    }
    records[11][outputs::AlarmByte] = 0x80;
    records[11][outputs::AreaByte] = 0x07;
    outputs::writeOutputPage(mem, 1, records, 1, 256);

    // Sequence table 1: the gates and the gatehouse, the entrance a little longer.
    SequenceTable seq = loadSequenceTable(mem, 1, false);
    const int tour[] = {1, 2, 3, 4, 44, 45, 5, 6};
    for (int p = 0; p < 8; ++p) {
        seq.camera[static_cast<size_t>(p)] = tour[p];
        seq.odd[static_cast<size_t>(p)] = withDwellFactor(0, p == 0 || p == 4 ? 1 : 0);
    }
    storeSequenceTable(mem, 1, seq, false);
    // Monitor 2's own sequence leaves out the inside of the administration (cameras 24..32).
    CameraMask mask = loadCameraMask(mem, 2, Cameras);
    for (int c = 24; c <= 32; ++c)
        if (!cameraExcluded(mask, c))
            toggleCamera(mask, c);
    storeCameraMask(mem, 2, mask, Cameras);

    initialiseTextMemory(mem);
    if (mem.failed())
        return fail("cannot write the offline image");
    return writeCameraTexts(link);
}

QByteArray sourceFor(const QByteArray& image) {
    QByteArray s;
    s += "// Generated by make_demo_set from the editors' own store functions. Do not edit.\n"
         "#include \"demo/demo_set.h\"\n\n"
         "namespace kxdemo {\n\nnamespace {\n"
         "const unsigned char Image[] = {\n";
    for (int i = 0; i < image.size(); ++i) {
        s += QByteArray::number(static_cast<uint8_t>(image[i]));
        s += (i % 24 == 23) ? ",\n" : ",";
    }
    s += "};\n}  // namespace\n\n"
         "QByteArray demoSetImage() {\n"
         "    return QByteArray(reinterpret_cast<const char*>(Image), sizeof Image);\n"
         "}\n\n}  // namespace kxdemo\n";
    return s;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_set OUT.dat OUT.cpp\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return die("no temporary directory");
    const QString images = dir.path() + QLatin1Char('/');
    {
        QFile f(images + QStringLiteral("tmp_file.dat"));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(mem::ImageSize, '\0')) != mem::ImageSize)
            return die("cannot create the offline image");
    }
    SteadyClock clock;
    SilentLinkUi ui;
    MatrixLink link(clock, [] { return std::unique_ptr<SerialDevice>(); }, ui, images);
    link.CurrentPort = 0;
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    if (!build(link))
        return 1;
    QFile f(images + QStringLiteral("tmp_file.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return die("cannot read the offline image");
    const QByteArray image = f.readAll();
    if (image.size() != mem::ImageSize)
        return die("the offline image changed its size");
    if (!writeFile(QString::fromLocal8Bit(argv[1]), image) || !writeFile(QString::fromLocal8Bit(argv[2]), sourceFor(image)))
        return die("cannot write the output files");
    return 0;
}
