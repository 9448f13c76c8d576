// Parameter data files: a whole parameter set on disk. A file holds 0x6800 bytes, the image of
// addresses 0x9800..0xFFFF of bank 1; second-generation sets keep their extension banks in
// companion files named like the main file with its last character replaced by the bank digit
// (ANLAGE.dat -> ANLAGE.da2, .da3, .da4).
//
// Transfers never destroy a file that was there before: a download or an offline save writes
// into a temporary file beside the target and puts it in place only when all of it is there.
#pragma once

#include "link/matrix_link.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kx {

inline constexpr int DataFileSize = mem::ImageSize;

// ANLAGE.dat -> ANLAGE.da<bank>
QString companionPath(const QString& mainPath, int bank);
// The bank-2 companion's name in older installations: ANLAGE.dat -> ANLAGE2.dat
QString oldStyleCompanionPath(const QString& mainPath);
// The file name without its directory, as settings record 7 keeps it.
QString bareFileName(const QString& path);

// Called after every block with the number of blocks done so far.
using BlockProgress = std::function<void(int blocksDone)>;

struct TransferOutcome {
    bool ok = false;
    int blocksDone = 0;
    int blocksPlanned = 0;
    int failedAddress = -1;  // the block that failed, -1 when none did
    QString message;         // for a file error or a link failure
};

// Download block plans.
enum class DownloadKind {
    Standard,  // 104 blocks of 256 bytes, 0x9800..0xFFFF
    Type4,     // bank 1 and bank 3 (.da3 companion) in 416 blocks of 64 bytes each
    FullDump,  // the lower 32 KB, 0x0000..0x7FFF, 128 blocks of 256 bytes
};
DownloadKind downloadKindFor(const MatrixLink& link, bool fullDumpArmed);
// The progress dialog's gauge range for a download of that kind.
int downloadGaugeRange(DownloadKind kind);

// Reads the matrix into path (and its .da3 companion on type 4). The caller holds the link
// (TransferBusy). On failure no existing file is changed.
TransferOutcome downloadDataFile(MatrixLink& link, const QString& path, DownloadKind kind,
                                 const BlockProgress& progress = {});

// Writes a parameter data file into the matrix: on type 4 first "FFFF" at 0x8000, then 412
// blocks of 64 bytes from 0x9800 (0xFF00..0xFFFF is never written), then on type 4 the .da3
// companion to 0x1800..0x7EC0. Stops at the first failed block.
// missingBank3 is set when a type-4 set has no .da3 companion (bank 1 has been written).
TransferOutcome uploadDataFile(MatrixLink& link, const QString& path, const BlockProgress& progress = {},
                               bool* missingBank3 = nullptr);
// Blocks an upload of that matrix writes, for the gauge.
int uploadBlockCount(const MatrixLink& link);

// Checks that path is a readable parameter data file of the right size; message otherwise.
enum class DataFileCheck { Ok, Missing, WrongSize, Unreadable };
DataFileCheck checkDataFile(const QString& path, qint64* size = nullptr, QString* error = nullptr);

// Offline load: the data file (and for a second-generation set its companions) becomes the
// offline images. Decides the set's generation as the load function does.
struct OfflineLoad {
    bool ok = false;
    QString error;                 // a file error; the images are unchanged when set before bank 1 was taken
    bool secondGeneration = false;
    bool markedType5 = false;      // a bank-2 companion made a plain set second-generation
    QString renamedFrom;           // old-style companion that was renamed
    QStringList createdCompanions; // missing companions created with zero bytes
};
// askCreate is told each missing companion before it is created (the load function shows
// its message there).
OfflineLoad loadOfflineImages(MatrixLink& link, const QString& path,
                              const std::function<void(const QString& missingCompanion)>& onMissing = {},
                              const std::function<void(const QString& oldName, const QString& newName)>& onRename = {});

// Offline save: the bank 1 image into path and, for a second-generation set, banks 2..4 into
// the companions. Nothing is replaced unless every file could be written.
bool saveOfflineImages(MatrixLink& link, const QString& path, QString* error);

}  // namespace kx
