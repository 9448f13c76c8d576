// Parameter data files, offline: load a set (main file and companions of any kind: missing,
// right, short, long, a directory, old-style names) into the offline images, then save the
// images under a name that may end in a bank digit. A load takes the whole set or changes
// nothing; a save keeps every bank in a file of its own or writes nothing.
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "persist/data_files.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/virtual_clock.h"

#include <map>

using namespace kxfuzz;

namespace {

constexpr int Size = kx::DataFileSize;
// Turns the address of the type byte into an index within a file or image; it must stay below
// Size, since mainBytes and expected are indexed with it.
constexpr int TypeOffset = kx::mem::MatrixTypeAddr - kx::mem::ImageBase;

// The multiplier seed | 1 is odd, so 256 consecutive bytes starting at a multiple of 256 are all
// different, and i >> 8 shifts each following page by one. With seed 101, byte 0 is 101 and byte
// 256 is 102, so data moved by a whole page shows up too.
QByteArray pattern(uint8_t seed, int size = Size) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * (seed | 1) + seed + (i >> 8)) & 0xFF);
    return b;
}

// Every entry of a directory: files with their bytes, directories by name.
std::map<QString, QByteArray> snapshot(const QString& dir) {
    std::map<QString, QByteArray> out;
    // Hidden and system entries are listed as well, so a leftover file of that sort still makes
    // two snapshots differ.
    for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
        out[fi.fileName()] = fi.isFile() ? readAll(fi.filePath()) : QByteArray("<not a file>");
    return out;
}

const char* const kNames[] = {"A.dat", "A.DAT", "A.da2", "A.da3", "A.da4", "A2", "A.d", "4"};

// A file of the kind the input asks for, at path (nothing for "missing").
void makeFile(Input& in, const QString& path, const QByteArray& good) {
    // Two of the six values give a right file, so that complete sets turn up more often.
    switch (in.byte() % 6) {
    case 0: break;  // missing
    case 1:
    case 2: writeAll(path, good); break;
    case 3: writeAll(path, good.left(in.range(0, Size - 1))); break;
    // The added "x" makes the file too long even when the chunk is empty.
    case 4: writeAll(path, good + in.chunk() + "x"); break;
    case 5: QDir().mkpath(path); break;
    }
}

}  // namespace

// Draws from the input happen in a fixed order, so adding or moving one changes what an existing
// input means. The save runs after a failed load too, and then works on the images seeded here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Scratch scratch;
    FUZZ_CHECK(scratch.ok(), "no scratch directory");
    const QString inst = scratch.path("inst/"), sets = scratch.path("sets/");
    QDir().mkpath(inst);
    QDir().mkpath(sets);

    kxtest::VirtualClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink link(clock, [] { return std::unique_ptr<kx::SerialDevice>(); }, ui, inst);
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    const int oldType = in.flag() ? 4 : 0;
    link.setMatrixType(oldType);
    link.offlineImages().ImageChanged = in.flag();
    // Seeds 101 to 104 give each bank its own contents, so an image overwritten or swapped by a
    // failed load is noticed.
    for (int b = 1; b <= 4; ++b)
        writeAll(link.offlineImages().path(b), pattern(static_cast<uint8_t>(100 + b)));

    // The set on disk.
    const QString main = sets + QLatin1String(kNames[in.byte() % std::size(kNames)]);
    QByteArray mainBytes = pattern(in.byte());
    const uint8_t types[] = {0, 1, 4, 5, 3};
    mainBytes[TypeOffset] = static_cast<char>(types[in.byte() % std::size(types)]);
    makeFile(in, main, mainBytes);
    for (int b = 2; b <= 4; ++b)
        if (kx::companionPath(main, b) != main)
            makeFile(in, kx::companionPath(main, b), pattern(in.byte()));
    if (in.flag())
        makeFile(in, kx::oldStyleCompanionPath(main), pattern(in.byte()));

    // Load.
    const auto setBefore = snapshot(sets);
    // Taken after all setup and directly before the load, so any difference comes from the load
    // alone.
    const auto imagesBefore = snapshot(inst);
    const bool flagsBefore[] = {link.Type4Flag, link.Type5Flag, link.SecondGeneration, link.offlineImages().ImageChanged};
    const kx::OfflineLoad r = kx::loadOfflineImages(link, main);
    if (!r.ok) {
        FUZZ_CHECK(!r.error.isEmpty(), "a failed load without a message");
        FUZZ_CHECK(snapshot(inst) == imagesBefore, "a failed load changed the images: %s", qPrintable(r.error));
        FUZZ_CHECK(snapshot(sets) == setBefore, "a failed load changed the set's files: %s", qPrintable(r.error));
        const bool flagsAfter[] = {link.Type4Flag, link.Type5Flag, link.SecondGeneration, link.offlineImages().ImageChanged};
        FUZZ_CHECK(std::equal(flagsBefore, flagsBefore + 4, flagsAfter), "a failed load changed the flags");
    } else {
        QByteArray expected = readAll(main);
        // The 5 is set in the expected copy only, so image 1 must carry it whether or not the main
        // file does. The size test keeps the index inside the array.
        if (r.markedType5 && expected.size() == Size)
            expected[TypeOffset] = 5;
        FUZZ_CHECK(readAll(link.offlineImages().path(1)) == expected, "image 1 is not the main file");
        if (r.secondGeneration)
            for (int b = 2; b <= 4; ++b)
                FUZZ_CHECK(readAll(link.offlineImages().path(b)) == readAll(kx::companionPath(main, b)),
                           "image %d is not its companion", b);
        // Equal contents alone would let through a short or long file copied faithfully; this also
        // demands the exact size.
        for (int b = 1; b <= (r.secondGeneration ? 4 : 1); ++b)
            FUZZ_CHECK(QFileInfo(link.offlineImages().path(b)).size() == Size, "image %d has the wrong size", b);
    }

    // Save.
    const QString target = sets + QStringLiteral("S") + QLatin1String(kNames[in.byte() % std::size(kNames)]);
    const auto beforeSave = snapshot(sets);
    QString error;
    if (kx::saveOfflineImages(link, target, &error)) {
        std::vector<QString> files{target};
        // The link's flag decides how many banks are expected on disk: four files when set,
        // otherwise only the target.
        if (link.SecondGeneration)
            for (int b = 2; b <= 4; ++b)
                files.push_back(kx::companionPath(target, b));
        for (size_t i = 0; i < files.size(); ++i) {
            // Index 0 is the target and holds bank 1, so files[i] belongs to bank i + 1.
            FUZZ_CHECK(readAll(files[i]) == readAll(link.offlineImages().path(static_cast<int>(i) + 1)),
                       "bank %d is not in %s", int(i) + 1, qPrintable(files[i]));
            // Companions can be built from the same seed, and two equal banks sharing one file
            // would pass the content check, so the paths are compared as well.
            for (size_t j = 0; j < i; ++j)
                FUZZ_CHECK(files[i] != files[j], "banks %d and %d share %s", int(j) + 1, int(i) + 1, qPrintable(files[i]));
        }
    } else {
        FUZZ_CHECK(!error.isEmpty(), "a failed save without a message");
        // The snapshot compares names as well as bytes, so a partly written file left behind
        // counts as a change.
        FUZZ_CHECK(snapshot(sets) == beforeSave, "a failed save changed files: %s", qPrintable(error));
    }
    return 0;
}
