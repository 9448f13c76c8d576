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
#include <memory>
#include <vector>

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

// A parameter set in memory: per bank the 0x6800 bytes of 0x9800..0xFFFF; a bank the set
// does not hold is empty.
struct ParameterSet {
    QByteArray bank[5];  // index: bank 1..4
    bool holds(int b) const { return b >= 1 && b <= 4 && bank[b].size() == DataFileSize; }
};

// The banks of a parameter set on this link: online those a download reads and an upload
// writes (bank 1, and on type 4 bank 3); offline bank 1, and banks 2..4 of a second-generation
// set.
std::vector<int> parameterSetBanks(const MatrixLink& link);

// A data file and the companions of the banks asked for.
struct ParameterFiles {
    ParameterSet set;
    QString error;              // the main file could not be read: nothing was taken
    QStringList companionErrors;  // companions that are missing or could not be read
    bool ok() const { return error.isEmpty(); }
};
ParameterFiles readParameterFiles(const QString& path, const std::vector<int>& banks);

// Reads the banks of the matrix's set in the blocks a download uses (type 4: 64 bytes, else
// 256; offline 256 per image). On failure set is unchanged.
TransferOutcome readMatrixSet(MatrixLink& link, const std::vector<int>& banks, ParameterSet* set,
                              const BlockProgress& progress = {});
// The blocks readMatrixSet reads, for the gauge.
int matrixSetBlockCount(const MatrixLink& link, const std::vector<int>& banks);

// One 64-byte block of an upload: bytes address..address+63 of the set's bank, written to
// targetAddress of targetBank.
struct UploadBlock {
    int bank;
    int address;
    int targetBank;
    int targetAddress;
};
// What an upload writes. Online it follows the full upload: on type 4 "FFFF" at 0x8000
// before the first block, bank 1, then bank 3 at its address minus 0x8000 in bank 1; offline
// each bank's blocks go to its own image. 0xFF00..0xFFFF is never written.
struct UploadPlan {
    ParameterSet set;                 // the bytes the blocks carry
    std::vector<UploadBlock> blocks;  // in the full upload's order
    bool openingWrite = false;        // "FFFF" at 0x8000 before the first block
    bool bank3Missing = false;        // type 4, but the set has no bank 3: bank 1 alone
    int fullBlockCount = 0;           // the blocks of the full upload of this matrix
};
// All blocks of the banks the set holds.
UploadPlan fullUploadPlan(const MatrixLink& link, const ParameterSet& set);
// Only the blocks in which set differs from matrix (banks both hold).
UploadPlan changedUploadPlan(const MatrixLink& link, const ParameterSet& set, const ParameterSet& matrix);
// Writes the plan's blocks; stops at the first failed block (LinkCheckDue set). A plan
// without blocks writes nothing.
TransferOutcome runUpload(MatrixLink& link, const UploadPlan& plan, const BlockProgress& progress = {});

// A main file whose name equals the companion name of one of banks (NEW.da3 and bank 3):
// the message that refuses it, empty when the names differ.
QString companionClash(const QString& mainPath, const std::vector<int>& banks);

// Checks that path is a regular file of the data file size, without reading it; the message
// names the reason ("is a directory", "is not a regular file", "is N bytes, not 26624").
enum class DataFileCheck { Ok, Missing, WrongSize, Unreadable };
DataFileCheck checkDataFile(const QString& path, qint64* size = nullptr, QString* error = nullptr);

// Replaces several files together. Without a journal each staged file is written beside its
// target first, and commit() puts them all in place, or, when one cannot be put in place, puts
// back what the targets held before (a target that did not exist is removed again).
//
// With a journal the set is replaced as one even when the process is killed at any moment:
// commit() first writes the journal naming the targets ("staging"), then each new file under
// its target's name plus ".new", on the disk; then the journal again with each new file's
// SHA-256 ("commit": from here on the new set is the one), then renames the new files over
// their targets in the order they were staged, and last removes the journal. What a kill
// leaves behind is set right by recoverFileSet(): before "commit" the new files are removed
// and the old set stands; after it the renames are completed.
class FileSetReplacement {
public:
    explicit FileSetReplacement(QString journalPath = {});
    ~FileSetReplacement();  // an uncommitted set leaves every target alone
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    // Stages data as path's new contents. False (and error()) when path cannot take it.
    bool stage(const QString& path, const QByteArray& data);
    // False when a target could not be replaced; the targets then hold their old contents
    // (error() also names any that could not be put back; with a journal, a set whose renames
    // had begun is completed by the next recoverFileSet()).
    bool commit();
    const QString& error() const { return error_; }

private:
    struct Staged;
    bool commitJournaled();
    std::vector<std::unique_ptr<Staged>> staged_;
    QString journal_;
    QString error_;
};

// What recoverFileSet() found.
struct FileSetRecovery {
    enum class Outcome {
        Clean,       // no journal: nothing was left half-done
        RolledBack,  // a replacement stopped before its commit point: the old set stands
        Completed,   // a replacement stopped during its renames: now the new set is whole
        Damaged,     // the files are neither set (or the journal cannot be read): left as found
    } outcome = Outcome::Clean;
    QStringList files;  // the targets of the interrupted replacement
    QString detail;     // Damaged: what is wrong
    QString message;    // for the user, empty when Clean
};
// Finishes or undoes a replacement that a kill interrupted (see FileSetReplacement).
FileSetRecovery recoverFileSet(const QString& journalPath);
// The same for the offline images of this link, at a program's start and before a load or save.
FileSetRecovery recoverOfflineImages(MatrixLink& link);

// Offline load: the data file (and for a second-generation set its companions) becomes the
// offline images. Decides the set's generation as the load function does. Everything is read
// and checked first; the images, the generation flags and the image-changed mark change only
// when the whole set could be taken, and then all images are replaced together.
struct OfflineLoad {
    bool ok = false;
    QString error;                 // a file error; the images and flags are then as they were
    bool secondGeneration = false;
    bool markedType5 = false;      // a bank-2 companion made a plain set second-generation
    QString renamedFrom;           // old-style companion that was renamed
    QStringList createdCompanions; // missing companions created with zero bytes
    QString recovered;             // an interrupted replacement of the images that was set right first
};
// onMissing is told each missing companion, which is then created with zero bytes together
// with the images; onRename is told of an old-style bank-2 name just before it is renamed.
OfflineLoad loadOfflineImages(MatrixLink& link, const QString& path,
                              const std::function<void(const QString& missingCompanion)>& onMissing = {},
                              const std::function<void(const QString& oldName, const QString& newName)>& onRename = {});

// Offline save: the bank 1 image into path and, for a second-generation set, banks 2..4 into
// the companions. All files are replaced together, or none is.
bool saveOfflineImages(MatrixLink& link, const QString& path, QString* error);

}  // namespace kx
