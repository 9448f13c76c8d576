/*
 * Carries parameter images between data files, the matrix and the offline image files. Downloads
 * expand a DownloadKind into read passes, collect the blocks in memory and write the files after
 * the last block; uploads read a file and its companions into a ParameterSet, turn that into an
 * UploadPlan, which changedUploadPlan can thin out, and hand it to runUpload. FileSetReplacement
 * puts several files in place as one set, with an optional journal that recoverFileSet finishes or
 * undoes after a kill. Loading and saving the offline images run that recovery first, and loading
 * changes the link's type flags after its commit.
 */
#include "persist/data_files.h"

#include "common/atomic_file.h"
#include "link/block_read.h"
#include "link/image_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kx {

// Overwrites the last character with the bank digit, whatever that character is: ANLAGE.dat gives
// ANLAGE.da3 for bank 3. The bank has to be a single digit.
QString companionPath(const QString& mainPath, int bank) {
    if (mainPath.isEmpty())
        return {};
    QString p = mainPath;
    p[p.size() - 1] = QChar('0' + bank);
    return p;
}

// Puts the 2 before a .dat ending in any case and keeps its spelling: ANLAGE.DAT gives
// ANLAGE2.DAT. Other names get 2.dat appended, so SITE.bak gives SITE.bak2.dat.
QString oldStyleCompanionPath(const QString& mainPath) {
    const int dot = mainPath.size() - 4;
    if (dot > 0 && mainPath.mid(dot).compare(QLatin1String(".dat"), Qt::CaseInsensitive) == 0)
        return mainPath.left(dot) + QLatin1Char('2') + mainPath.mid(dot);
    return mainPath + QStringLiteral("2.dat");
}

QString bareFileName(const QString& path) { return QFileInfo(path).fileName(); }

// Returns the message to show, or an empty string when the name is usable. A main file called
// site.da3 clashes when bank 3 is in the list, because replacing its last character with 3 gives
// the same name back.
QString companionClash(const QString& mainPath, const std::vector<int>& banks) {
    for (int bank : banks)
        if (bank >= 2 && bank <= 4 && companionPath(mainPath, bank) == mainPath)
            return QStringLiteral("%1: the name ends in %2, so the file would also be its own bank %2 companion; "
                                  "choose a name that does not end in a bank digit (such as .dat)")
                .arg(mainPath)
                .arg(bank);
    return {};
}

// Both out parameters may be null. The size is stored only when the check found one, so the
// caller's variable keeps its value otherwise.
DataFileCheck checkDataFile(const QString& path, qint64* size, QString* error) {
    const ImageFileStatus s = checkImageFile(path, DataFileSize);
    if (size && s.size >= 0)
        *size = s.size;
    if (error)
        *error = s.error;
    switch (s.check) {
    case ImageFileCheck::Ok: return DataFileCheck::Ok;
    case ImageFileCheck::Missing: return DataFileCheck::Missing;
    case ImageFileCheck::WrongSize: return DataFileCheck::WrongSize;
    // A directory, a special file and an oversized file all come out as Unreadable; the caller can
    // tell them apart by the error text alone.
    case ImageFileCheck::Directory:
    case ImageFileCheck::NotRegular:
    case ImageFileCheck::TooLarge:
    case ImageFileCheck::Unreadable: break;
    }
    return DataFileCheck::Unreadable;
}

namespace {

bool readWhole(const QString& path, QByteArray* out, QString* error) {
    return readImageFile(path, DataFileSize, out, error);
}

// A file written beside its target and put in place by commit().
std::unique_ptr<QSaveFile> openSafely(const QString& path, QString* error) {
    // Only a regular file is replaced; a directory, a FIFO or a device is refused before
    // anything is written.
    const ImageFileStatus target = checkImageFile(path, -1);
    if (target.check != ImageFileCheck::Ok && target.check != ImageFileCheck::Missing) {
        *error = target.error;
        return nullptr;
    }
    auto f = std::make_unique<QSaveFile>(path);
    // Without this QSaveFile could write straight into the target when it cannot create its
    // temporary file, and an aborted write would then have destroyed the old contents.
    f->setDirectWriteFallback(false);
    if (!f->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f->errorString());
        return nullptr;
    }
    return f;
}

// A short write counts as a failure. The caller still has to cancel or drop the QSaveFile, which
// leaves the target as it was.
bool writeAll(QSaveFile& f, const char* data, qint64 n, QString* error) {
    if (f.write(data, n) != n) {
        *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

// One run of equal blocks from a single bank; the address range includes both ends.
struct ReadPass {
    int bank;
    int from;
    int to;         // last address
    int blockSize;
    int file;       // index into the output buffers
};

// The range end is inclusive, hence the + 1: 0x9800..0xFFFF is 0x6800 bytes, which makes 104
// blocks of 256 or 416 blocks of 64. A partial block at the end is not counted, and readPasses
// does not read one either.
int plannedBlocks(const std::vector<ReadPass>& passes) {
    int n = 0;
    for (const ReadPass& p : passes)
        n += (p.to - p.from + 1) / p.blockSize;
    return n;
}

// The file index gives the position of the target: for Type4, bank 1 goes to buffer 0 and bank 3
// to buffer 1, the order in which downloadDataFile lists its targets.
std::vector<ReadPass> downloadPasses(DownloadKind kind) {
    switch (kind) {
    case DownloadKind::FullDump:
        return {{1, 0x0000, 0x7FFF, 256, 0}};
    case DownloadKind::Type4:
        return {{1, 0x9800, 0xFFFF, 64, 0}, {3, 0x9800, 0xFFFF, 64, 1}};
    case DownloadKind::Standard:
        break;
    }
    return {{1, 0x9800, 0xFFFF, 256, 0}};
}

// Reads the passes' blocks, appending each to buffers[pass.file]. Stops at the first block
// that does not arrive.
TransferOutcome readPasses(MatrixLink& link, const std::vector<ReadPass>& passes, std::vector<QByteArray>& buffers,
                           const BlockProgress& progress) {
    TransferOutcome out;
    out.blocksPlanned = plannedBlocks(passes);
    for (const ReadPass& p : passes) {
        // The address is an int so that it can step past 0xFFFF: after the block at 0xFF00 it
        // becomes 0x10000 and the loop ends, where a 16-bit counter would start again at 0.
        for (int a = p.from; a + p.blockSize - 1 <= p.to; a += p.blockSize) {
            bool ok = false;
            const QByteArray block = readMatrixBytes(link, a, p.blockSize, p.bank, &ok);
            if (!ok) {
                // The buffers keep the blocks read so far, so a caller must look at ok before
                // using them. The message counts from 1: a failure after 10 good blocks names
                // block 11.
                out.failedAddress = a;
                out.message = QStringLiteral("block %1 of %2 (address %3, bank %4)")
                                  .arg(out.blocksDone + 1)
                                  .arg(out.blocksPlanned)
                                  .arg(QString::fromLatin1(WordToHex(a)))
                                  .arg(p.bank);
                return out;
            }
            buffers[p.file].append(block);
            ++out.blocksDone;
            if (progress)
                progress(out.blocksDone);
        }
    }
    out.ok = true;
    return out;
}

// The passes that read the given banks of the set, pass.file the bank's index in banks:
// online the download's, offline one 256-byte pass per image.
std::vector<ReadPass> setPasses(const MatrixLink& link, const std::vector<int>& banks) {
    std::vector<ReadPass> passes;
    // The full dump is ruled out here because its range 0x0000..0x7FFF is not a parameter image.
    const std::vector<ReadPass> download = downloadPasses(downloadKindFor(link, false));
    for (size_t i = 0; i < banks.size(); ++i) {
        const int bank = banks[i];
        const int file = static_cast<int>(i);
        if (link.OfflineMode) {
            passes.push_back({bank, 0x9800, 0xFFFF, 256, file});
            continue;
        }
        // A bank that the download does not read gets no pass, and its buffer stays empty. The
        // file index is replaced by the position in banks: for banks {3} on a Type4 matrix, bank 3
        // fills buffer 0 instead of the download's buffer 1.
        for (ReadPass p : download)
            if (p.bank == bank) {
                p.file = file;
                passes.push_back(p);
            }
    }
    return passes;
}

}  // namespace

// An armed full dump takes precedence over the matrix type.
DownloadKind downloadKindFor(const MatrixLink& link, bool fullDumpArmed) {
    if (fullDumpArmed)
        return DownloadKind::FullDump;
    return link.Type4Flag ? DownloadKind::Type4 : DownloadKind::Standard;
}

// Standard plans 104 blocks and Type4 832, so these two ranges lie a little above blocksPlanned;
// the full dump's 128 equals its block count.
int downloadGaugeRange(DownloadKind kind) {
    switch (kind) {
    case DownloadKind::Type4: return 840;
    case DownloadKind::FullDump: return 128;
    case DownloadKind::Standard: break;
    }
    return 105;
}

// Opens the targets, reads every block into memory, then writes and commits. A read that fails
// part way therefore leaves the existing files untouched, at the price of holding the images in
// memory.
TransferOutcome downloadDataFile(MatrixLink& link, const QString& path, DownloadKind kind,
                                 const BlockProgress& progress) {
    TransferOutcome out;
    const std::vector<ReadPass> passes = downloadPasses(kind);
    out.blocksPlanned = plannedBlocks(passes);
    std::vector<QString> targets{path};
    if (kind == DownloadKind::Type4) {
        // The message doubles as the test: empty means that the companion's name differs from the
        // main file's.
        out.message = companionClash(path, {3});
        if (!out.message.isEmpty())
            return out;
        targets.push_back(companionPath(path, 3));
    }

    // The files are opened first: a target that cannot be written stops before the reads.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const QString& t : targets) {
        auto f = openSafely(t, &out.message);
        if (!f)
            return out;
        files.push_back(std::move(f));
    }
    auto cancel = [&] {
        for (auto& f : files)
            f->cancelWriting();
    };
    // One buffer for each target; the file index of each pass must stay below this size.
    std::vector<QByteArray> buffers(files.size());
    out = readPasses(link, passes, buffers, progress);
    if (!out.ok) {
        cancel();
        return out;
    }
    // readPasses reported success for the reads alone. The outcome is taken back until the files
    // are in place, so that the error returns below do not carry ok.
    out.ok = false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!writeAll(*files[i], buffers[i].constData(), buffers[i].size(), &out.message)) {
            cancel();
            return out;
        }
    }
    // The companion first: a main file never stands beside a stale companion of this download.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!(*it)->commit()) {
            out.message = QStringLiteral("%1: %2").arg((*it)->fileName(), (*it)->errorString());
            return out;
        }
    }
    out.ok = true;
    return out;
}

int uploadBlockCount(const MatrixLink& link) {
    // Uploads end before 0xFF00 while downloads read up to 0xFFFF: the last 256 bytes of an image
    // are not sent. 0x6700 / 64 gives the 412, and a Type4 matrix takes 824.
    const int perBank = (0xFF00 - 0x9800) / 64;  // 412
    return link.Type4Flag ? 2 * perBank : perBank;
}

// Offline the set follows SecondGeneration, which covers type 4 and type 5; online just a Type4
// matrix has a second bank to transfer.
std::vector<int> parameterSetBanks(const MatrixLink& link) {
    if (link.OfflineMode)
        return link.SecondGeneration ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1};
    return link.Type4Flag ? std::vector<int>{1, 3} : std::vector<int>{1};
}

// Bank 1 is required and its failure empties the whole result. A companion that cannot be read
// leaves its bank empty and adds a line to companionErrors, so the caller decides whether the set
// is still good enough.
ParameterFiles readParameterFiles(const QString& path, const std::vector<int>& banks) {
    ParameterFiles r;
    r.error = companionClash(path, banks);
    if (!r.error.isEmpty())
        return r;
    for (int bank : banks) {
        // The bank is used as an index into the set, so numbers outside 1..4 are skipped.
        if (bank < 1 || bank > 4)
            continue;
        QString source = bank == 1 ? path : companionPath(path, bank);
        // Older installations name the bank-2 companion ANLAGE2.dat.
        if (bank == 2 && !QFileInfo::exists(source) && QFileInfo::exists(oldStyleCompanionPath(path)))
            source = oldStyleCompanionPath(path);
        QString error;
        if (readWhole(source, &r.set.bank[bank], &error))
            continue;
        // A failed read may have left bytes behind; an empty bank is what marks it as not loaded.
        r.set.bank[bank].clear();
        if (bank == 1) {
            r.set = ParameterSet();
            r.error = error;
            return r;
        }
        r.companionErrors << error;
    }
    return r;
}

TransferOutcome readMatrixSet(MatrixLink& link, const std::vector<int>& banks, ParameterSet* set,
                              const BlockProgress& progress) {
    // The passes carry each bank's position in banks, which is why the buffers are sized by banks
    // and copied back by the same index.
    const std::vector<ReadPass> passes = setPasses(link, banks);
    std::vector<QByteArray> buffers(banks.size());
    const TransferOutcome out = readPasses(link, passes, buffers, progress);
    // The set is changed after a complete read and not before, so a failed transfer leaves the
    // caller's images as they were. The size test drops banks for which no pass was planned.
    if (out.ok)
        for (size_t i = 0; i < banks.size(); ++i)
            if (banks[i] >= 1 && banks[i] <= 4 && buffers[i].size() == DataFileSize)
                set->bank[banks[i]] = buffers[i];
    return out;
}

// Uses the same passes as readMatrixSet, so the count equals the blocksPlanned of that read: 416
// for four banks offline, 832 for banks 1 and 3 of a Type4 matrix.
int matrixSetBlockCount(const MatrixLink& link, const std::vector<int>& banks) {
    return plannedBlocks(setPasses(link, banks));
}

// Lists the writes without touching the matrix. The plan carries its own copy of the set because
// the blocks hold addresses, not data, and runUpload looks up the bytes later.
UploadPlan fullUploadPlan(const MatrixLink& link, const ParameterSet& set) {
    UploadPlan plan;
    plan.set = set;
    // Each block keeps the address inside the image, from which the bytes are taken, and the
    // target address. With offset 0x8000 the image address 0x9800 is written to 0x1800.
    auto addBank = [&](int bank, int targetBank, int offset) {
        for (int a = 0x9800; a < 0xFF00; a += 64)
            plan.blocks.push_back({bank, a, targetBank, a - offset});
    };
    constexpr int perBank = (0xFF00 - 0x9800) / 64;
    if (link.OfflineMode) {
        // Each bank into its own image.
        for (int bank = 1; bank <= 4; ++bank)
            if (set.holds(bank))
                addBank(bank, bank, 0);
        // Counts the banks the set should have, not those it holds, so a missing companion makes
        // the plan shorter than this number.
        plan.fullBlockCount = perBank * static_cast<int>(parameterSetBanks(link).size());
        return plan;
    }
    plan.fullBlockCount = uploadBlockCount(link);
    if (set.holds(1))
        addBank(1, 1, 0);
    if (link.Type4Flag) {
        plan.openingWrite = true;
        // Bank 3 is reached through bank 1's addresses 0x1800..0x7EC0.
        if (set.holds(3))
            addBank(3, 1, 0x8000);
        else
            plan.bank3Missing = true;
    }
    return plan;
}

// Starts from the full plan and removes the blocks whose 64 bytes already match the matrix.
// fullBlockCount, openingWrite and bank3Missing keep the values of the full plan, so the caller
// can compare blocks.size() with fullBlockCount.
UploadPlan changedUploadPlan(const MatrixLink& link, const ParameterSet& set, const ParameterSet& matrix) {
    UploadPlan plan = fullUploadPlan(link, set);
    std::erase_if(plan.blocks, [&](const UploadBlock& b) {
        if (!matrix.holds(b.bank))
            return false;  // not known to be equal
        // Addresses are matrix addresses and the images start at ImageBase, so the difference is
        // the position in the byte array. Both arrays must reach 64 bytes beyond it, since sliced
        // does not check in release builds.
        const int offset = b.address - mem::ImageBase;
        return QByteArrayView(set.bank[b.bank]).sliced(offset, 64) == QByteArrayView(matrix.bank[b.bank]).sliced(offset, 64);
    });
    return plan;
}

// Sends the blocks in plan order and stops at the first failure. Blocks already written stay in
// the matrix; nothing is rolled back.
TransferOutcome runUpload(MatrixLink& link, const UploadPlan& plan, const BlockProgress& progress) {
    TransferOutcome out;
    out.blocksPlanned = static_cast<int>(plan.blocks.size());
    // Leaving here also skips the opening write, so a plan with no differences sends nothing at
    // all.
    if (plan.blocks.empty()) {
        out.ok = true;
        return out;
    }
    // Sent ahead of the blocks and not counted in blocksDone, so a failure here reports 0 blocks
    // done.
    if (plan.openingWrite) {
        link.WriteMatrixBlock(0x8000, "FFFF", 1);
        if (link.BlockFailed) {
            link.LinkCheckDue = true;
            out.failedAddress = 0x8000;
            out.message = QStringLiteral("the opening write of FFFF at 8000");
            return out;
        }
    }
    for (const UploadBlock& b : plan.blocks) {
        const QByteArrayView bytes = QByteArrayView(plan.set.bank[b.bank]).sliced(b.address - mem::ImageBase, 64);
        link.WriteMatrixBlock(b.targetAddress, bytesToHex(bytes), b.targetBank);
        if (link.BlockFailed) {
            link.LinkCheckDue = true;
            // This is the address written to, not the one in the image: a failing first block of
            // bank 3 on a Type4 matrix reports 1800.
            out.failedAddress = b.targetAddress;
            out.message = QStringLiteral("block %1 of %2 (address %3)")
                              .arg(out.blocksDone + 1)
                              .arg(out.blocksPlanned)
                              .arg(QString::fromLatin1(WordToHex(b.targetAddress)));
            return out;
        }
        ++out.blocksDone;
        if (progress)
            progress(out.blocksDone);
    }
    out.ok = true;
    return out;
}

// Reads the files, plans the full upload and runs it. An unreadable bank 3 companion does not stop
// the upload; its error text is dropped and bank 1 is still sent.
TransferOutcome uploadDataFile(MatrixLink& link, const QString& path, const BlockProgress& progress,
                               bool* missingBank3) {
    if (missingBank3)
        *missingBank3 = false;
    const ParameterFiles files = readParameterFiles(path, link.Type4Flag ? std::vector<int>{1, 3} : std::vector<int>{1});
    if (!files.ok()) {
        TransferOutcome out;
        // No plan exists yet, so the planned count comes from the matrix type.
        out.blocksPlanned = uploadBlockCount(link);
        out.message = files.error;
        return out;
    }
    const UploadPlan plan = fullUploadPlan(link, files.set);
    TransferOutcome out = runUpload(link, plan, progress);
    if (out.ok && plan.bank3Missing) {
        // Bank 1 has been written; the set has no bank 3 to send.
        if (missingBank3)
            *missingBank3 = true;
        // ok stays true with this text set, so callers must judge success by ok and not by an
        // empty message.
        out.message = QStringLiteral("Block 3 does not exist !");
    }
    return out;
}

// --- FileSetReplacement -----------------------------------------------------------------------

namespace {

// These two headings tell recovery which way to go: staging means undo, commit means finish.
// recoverFileSet compares the whole first line, so a changed text makes an existing journal
// unreadable to it.
constexpr char JournalStaging[] = "kx-file-set 1 staging";
constexpr qint64 SetFileLimit = 16 << 20;  // the largest file a journaled set replaces
constexpr char JournalCommit[] = "kx-file-set 1 commit";

// The staged file lies in the target's directory, so the later rename stays within one file
// system.
QString stagedName(const QString& target) { return target + QStringLiteral(".new"); }

// The hexadecimal form has 64 characters; recoverFileSet relies on that length to find the file
// name in a journal line.
QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex(); }

// POSIX rename replaces an existing target in one step, whereas QFile::rename refuses when the
// target exists.
bool renameFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A file that is already gone counts as removed, which lets undo and recovery run over the same
// names again.
bool removeIfThere(const QString& path) {
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

// A rename or removal is durable once its directory has been synced. Each directory is synced
// once, however many of the files lie in it.
void syncDirectories(const QStringList& paths) {
    QStringList done;
    for (const QString& p : paths) {
        const QString dir = QFileInfo(p).absolutePath();
        if (!done.contains(dir)) {
            syncDirectoryOf(p);
            done << dir;
        }
    }
}

}  // namespace

// One file of the set. With a journal the contents wait in data and file stays null; without one
// they are already in the temporary file and data stays empty.
struct FileSetReplacement::Staged {
    QString path;
    QByteArray data;                // journaled: the new contents
    std::unique_ptr<QSaveFile> file;  // without a journal: the new file beside the target
    // Tells the rollback what to do: rewrite before when the target existed, delete the target
    // when it did not.
    bool existed = false;
    QByteArray before;  // the target's contents before the commit
    bool committed = false;
};

// An empty path selects the mode without a journal; stage and commit both branch on it.
FileSetReplacement::FileSetReplacement(QString journalPath) : journal_(std::move(journalPath)) {}

// Drops temporary files that were staged but not committed. With a journal there is nothing to
// drop, since stage keeps the contents in memory.
FileSetReplacement::~FileSetReplacement() {
    for (auto& s : staged_)
        if (s->file && !s->committed)
            s->file->cancelWriting();
}

// No target changes here in either mode. On false the file is not part of the set and error_ says
// why. Stage a path once only: with a journal, two entries would share one staged name, and the
// second rename would find nothing.
bool FileSetReplacement::stage(const QString& path, const QByteArray& data) {
    auto s = std::make_unique<Staged>();
    s->path = path;
    if (!journal_.isEmpty()) {
        // The journal names one file a line.
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
            error_ = QStringLiteral("%1: a line break in the name").arg(path);
            return false;
        }
        // rename would replace a FIFO or a device as readily as a file, so the kind of target is
        // checked before it joins the set.
        const ImageFileStatus target = checkImageFile(path, -1);
        if (target.check != ImageFileCheck::Ok && target.check != ImageFileCheck::Missing) {
            error_ = target.error;
            return false;
        }
        s->data = data;
        staged_.push_back(std::move(s));
        return true;
    }
    s->file = openSafely(path, &error_);
    if (!s->file || !writeAll(*s->file, data.constData(), data.size(), &error_))
        return false;
    staged_.push_back(std::move(s));
    return true;
}

// A failure before the commit record is in place undoes everything and the old set stands. A
// failure after it leaves the journal and the remaining staged files for recoverFileSet, which
// finishes the replacement.
bool FileSetReplacement::commitJournaled() {
    QStringList targets;
    for (auto& s : staged_)
        targets << s->path;
    // The staged files go before the journal, with a directory sync between: the journal is the
    // one record of their names, and a kill in the middle must still find it. Returning false lets
    // callers write return undo().
    auto undo = [&] {
        for (const QString& t : targets)
            removeIfThere(stagedName(t));
        syncDirectories(targets);
        removeIfThere(journal_);
        syncDirectoryOf(journal_);
        return false;
    };
    // 1. The intent: which names may carry a ".new" file.
    QByteArray staging = QByteArray(JournalStaging) + '\n';
    for (const QString& t : targets)
        staging += QFile::encodeName(t) + '\n';
    // No staged file exists yet, so a failure here needs no undo.
    if (!replaceFileAtomically(journal_, staging, &error_))
        return false;
    // 2. The new files, on the disk.
    for (auto& s : staged_)
        if (!writeFileDurably(stagedName(s->path), s->data, &error_))
            return undo();
    // The new names must be on the disk before the commit record promises them; otherwise a power
    // loss could leave a record whose files are missing.
    syncDirectories(targets);
    // 3. The commit point.
    QByteArray commit = QByteArray(JournalCommit) + '\n';
    // The digest lets recovery recognise the new contents under either name. It comes first
    // because its length is fixed, while a file name may contain spaces.
    for (auto& s : staged_)
        commit += sha256(s->data) + ' ' + QFile::encodeName(s->path) + '\n';
    if (!replaceFileAtomically(journal_, commit, &error_))
        return undo();
    // 4. The renames, in the staged order; 5. the journal goes.
    for (auto& s : staged_) {
        if (!renameFile(stagedName(s->path), s->path)) {
            error_ = QStringLiteral("%1: %2 (the replacement is completed at the next start)")
                         .arg(s->path, QString::fromLocal8Bit(std::strerror(errno)));
            // No undo past the commit point: files already renamed hold the new set, so the way to
            // one consistent set is forward.
            return false;
        }
        s->committed = true;
    }
    // The renames must be durable before the journal disappears, or a power loss could bring back
    // old files with nothing left to complete them.
    syncDirectories(targets);
    removeIfThere(journal_);
    syncDirectoryOf(journal_);
    return true;
}

// Without a journal the old contents are held in memory and written back when a later file fails.
// That covers failures seen by the running program; surviving a kill takes the journal.
bool FileSetReplacement::commit() {
    if (!journal_.isEmpty())
        return commitJournaled();
    // What the targets hold now, so that a failed commit can put it back.
    for (auto& s : staged_) {
        const ImageFileStatus target = checkImageFile(s->path, -1);
        s->existed = target.check != ImageFileCheck::Missing;
        if (!s->existed)
            continue;
        if (!target.ok() || !readImageFile(s->path, target.size, &s->before, &error_)) {
            if (!target.ok())
                error_ = target.error;
            // No file has been committed at this point, so the targets are unchanged.
            return false;
        }
    }
    for (size_t i = 0; i < staged_.size(); ++i) {
        Staged& s = *staged_[i];
        if (s.file->commit()) {
            s.committed = true;
            continue;
        }
        error_ = QStringLiteral("%1: %2").arg(s.path, s.file->errorString());
        s.committed = true;  // QSaveFile has discarded its new file
        // Puts back the files committed before the failing one: when the third of three fails, the
        // first two are restored. Files after it were not committed and are dropped by the
        // destructor.
        for (size_t j = 0; j < i; ++j) {
            Staged& back = *staged_[j];
            bool restored = false;
            if (back.existed) {
                QString ignored;
                // The old contents go back through a temporary file as well, so a failed restore
                // leaves the complete new file in place, not a torn one.
                auto f = openSafely(back.path, &ignored);
                restored = f && writeAll(*f, back.before.constData(), back.before.size(), &ignored) && f->commit();
            } else {
                restored = QFile::remove(back.path);
            }
            if (!restored)
                error_ += QStringLiteral("\n%1 could not be put back").arg(back.path);
        }
        return false;
    }
    return true;
}

// Brings the files named in the journal back to one set. A staging journal is undone and a commit
// journal is finished; one that cannot be followed gives Damaged and stays on the disk. Calling it
// again after an interruption is fine, since each step accepts work already done.
FileSetRecovery recoverFileSet(const QString& journalPath) {
    FileSetRecovery r;
    // The journal's own temporary files from a kill while it was written.
    const QFileInfo jf(journalPath);
    const QDir dir = jf.absoluteDir();
    for (const QString& name : dir.entryList({jf.fileName() + QStringLiteral(".*~")}, QDir::Files | QDir::Hidden))
        removeIfThere(dir.filePath(name));
    QByteArray text;
    FileStatus status;
    QString why;
    if (!readBoundedFile(journalPath, file_limit::OfflineJournal, &text, &why, &status)) {
        // No journal means that no replacement was under way, and the default result is returned.
        // Other read errors count as damage, because an unreadable journal may still name
        // half-replaced files.
        if (status.check == FileCheck::Missing)
            return r;
        r.outcome = FileSetRecovery::Outcome::Damaged;
        r.detail = QStringLiteral("%1 cannot be read (%2)").arg(journalPath, why);
        r.message = r.detail + QStringLiteral(": the files it names are left as they are");
        return r;
    }
    QList<QByteArray> lines = text.split('\n');
    // The text ends in a line break, so split leaves an empty last element that would otherwise be
    // taken for a file name.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QByteArray head = lines.isEmpty() ? QByteArray() : lines.takeFirst();
    auto damaged = [&](const QString& detail) {
        r.outcome = FileSetRecovery::Outcome::Damaged;
        r.detail = detail;
        r.message = QStringLiteral("The replacement of %1 was interrupted and cannot be completed: %2. "
                                   "The files are left as they are; load a parameter data file again.")
                        .arg(r.files.join(QStringLiteral(", ")), detail);
        return r;
    };
    // The files are as one set again: the journal goes.
    auto settled = [&](FileSetRecovery::Outcome outcome, const QString& message) {
        // Same order as in commitJournaled: the file changes reach the disk before the journal is
        // removed.
        syncDirectories(r.files);
        removeIfThere(journalPath);
        syncDirectoryOf(journalPath);
        r.outcome = outcome;
        r.message = message.arg(r.files.join(QStringLiteral(", ")));
        return r;
    };
    if (head == JournalStaging) {
        for (const QByteArray& l : lines)
            r.files << QFile::decodeName(l);
        // Renames start after the commit record, so under this heading the targets still hold the
        // old set and removing the staged files is enough.
        for (const QString& t : r.files)
            removeIfThere(stagedName(t));
        return settled(FileSetRecovery::Outcome::RolledBack,
                       QStringLiteral("The replacement of %1 was interrupted before it took effect; "
                                      "the files hold the set they held before."));
    }
    if (head != JournalCommit)
        return damaged(QStringLiteral("%1 is not a journal").arg(journalPath));
    std::vector<std::pair<QByteArray, QString>> entries;
    for (const QByteArray& l : lines) {
        // Takes the first space only; later ones belong to the file name. Any position other than
        // 64 means that the line does not start with a full digest.
        const int space = l.indexOf(' ');
        if (space != 64)
            return damaged(QStringLiteral("%1 is damaged").arg(journalPath));
        entries.push_back({l.left(space), QFile::decodeName(l.mid(space + 1))});
        r.files << entries.back().second;
    }
    // Each file is either still under its staged name (renamed below) or already in place;
    // nothing is touched unless every one of them is.
    std::vector<bool> pending;
    // A kill after the first of two renames gives pending {false, true}: the first target already
    // matches its digest, the second still waits under its staged name. The staged name is tried
    // first, so a leftover with other contents falls through to the target.
    for (const auto& [hash, target] : entries) {
        QByteArray bytes;
        if (readBoundedFile(stagedName(target), SetFileLimit, &bytes, nullptr) && sha256(bytes) == hash)
            pending.push_back(true);
        else if (readBoundedFile(target, SetFileLimit, &bytes, nullptr) && sha256(bytes) == hash)
            pending.push_back(false);
        else
            return damaged(QStringLiteral("%1 holds neither set").arg(target));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString& target = entries[i].second;
        // If a rename fails, the journal stays, and the next run finds the files renamed so far
        // already in place.
        if (pending[i] && !renameFile(stagedName(target), target))
            return damaged(QStringLiteral("%1 cannot be renamed to %2").arg(stagedName(target), target));
    }
    return settled(FileSetRecovery::Outcome::Completed,
                   QStringLiteral("The replacement of %1 was interrupted after it took effect; it has been "
                                  "completed, the files hold the new set."));
}

FileSetRecovery recoverOfflineImages(MatrixLink& link) { return recoverFileSet(link.offlineImages().journalPath()); }

// --- offline images ---------------------------------------------------------------------------

OfflineLoad loadOfflineImages(MatrixLink& link, const QString& path,
                              const std::function<void(const QString&)>& onMissing,
                              const std::function<void(const QString&, const QString&)>& onRename) {
    // Everything is read and checked before anything is written, then the images and newly made
    // companions go in place as one journaled set. The flags on the link change last, so an error
    // return leaves them describing the old images.
    OfflineLoad r;
    // 0. A replacement of the images that a kill interrupted is finished or undone first.
    const FileSetRecovery recovered = recoverOfflineImages(link);
    // Set before any error return, so the caller can report a finished or undone replacement even
    // when this load fails.
    r.recovered = recovered.message;
    if (recovered.outcome == FileSetRecovery::Outcome::Damaged) {
        r.error = recovered.message;
        return r;
    }
    // 1. Read and check the whole set; nothing changes yet.
    QByteArray banks[5];
    if (!readWhole(path, &banks[1], &r.error))
        return r;
    // readWhole has accepted the size, so the index is within the image. The cast keeps values
    // above 127 from turning negative where char is signed.
    const int type = static_cast<uint8_t>(banks[1][mem::MatrixTypeAddr - mem::ImageBase]);
    bool type4 = type == 4;
    bool type5 = type == 5;
    bool secondGeneration = type4 || type5;
    QString oldStyle;  // an old-style bank-2 companion to rename
    // A main file named like a companion it would take (or look for) would stand for two banks.
    r.error = companionClash(path, secondGeneration ? std::vector<int>{2, 3, 4} : std::vector<int>{2});
    if (!r.error.isEmpty())
        return r;
    // The type byte does not name a second-generation matrix, but a bank 2 companion beside the
    // file shows that the set has more banks; the set is then loaded as type 5.
    if (!secondGeneration) {
        const QString second = companionPath(path, 2);
        bool mark = QFileInfo::exists(second);
        if (!mark && QFileInfo::exists(oldStyleCompanionPath(path))) {
            mark = true;
            oldStyle = oldStyleCompanionPath(path);
        }
        if (mark) {
            // The earlier check covered bank 2 alone. Now banks 3 and 4 will be looked up too, so
            // their names are checked before use.
            r.error = companionClash(path, {3, 4});
            if (!r.error.isEmpty())
                return r;
            type5 = secondGeneration = true;
            r.markedType5 = true;
            // Changes the copy in memory, which becomes the offline image; the data file at path
            // keeps its own type byte.
            banks[1][mem::MatrixTypeAddr - mem::ImageBase] = 5;
        }
    }
    QStringList missing;
    if (secondGeneration) {
        for (int bank = 2; bank <= 4; ++bank) {
            link.Delay(200);
            const QString companion = companionPath(path, bank);
            const QString source = bank == 2 && !oldStyle.isEmpty() ? oldStyle : companion;
            if (QFileInfo::exists(source)) {
                // A damaged companion stops the load; it is left alone.
                if (!readWhole(source, &banks[bank], &r.error))
                    return r;
            } else {
                if (onMissing)
                    onMissing(companion);
                // A missing companion stands for a bank of zeros. It is noted so that the file
                // itself is created together with the images.
                banks[bank] = QByteArray(DataFileSize, '\0');
                missing << companion;
            }
        }
    }

    // 2. Write the new images (and the missing companions) beside their targets.
    OfflineImages& images = link.offlineImages();
    FileSetReplacement files(images.journalPath());
    // Uses four banks for a second-generation set and bank 1 alone otherwise; images of the other
    // banks are not touched.
    for (int bank = 1; bank <= (secondGeneration ? 4 : 1); ++bank) {
        if (!files.stage(images.path(bank), banks[bank])) {
            r.error = files.error();
            return r;
        }
    }
    // Staged in the same set as the images, so a failed stage leaves no new companion behind.
    for (const QString& companion : missing) {
        if (!files.stage(companion, QByteArray(DataFileSize, '\0'))) {
            r.error = files.error();
            return r;
        }
    }

    // 3. Rename an old-style companion, then put all files in place together.
    if (!oldStyle.isEmpty()) {
        // The rename is not part of the journaled set. It comes after all staging has succeeded,
        // and a failed commit below reverses it.
        const QString second = companionPath(path, 2);
        if (onRename)
            onRename(oldStyle, second);
        if (!QFile::rename(oldStyle, second)) {
            r.error = QStringLiteral("%1 could not be renamed to %2").arg(oldStyle, second);
            return r;
        }
        r.renamedFrom = oldStyle;
    }
    if (!files.commit()) {
        r.error = files.error();
        if (!r.renamedFrom.isEmpty() && !QFile::rename(companionPath(path, 2), r.renamedFrom))
            r.error += QStringLiteral("\n%1 could not be renamed back to %2").arg(companionPath(path, 2), r.renamedFrom);
        // Cleared so that the result does not report a rename for a load that failed; if the way
        // back failed too, the error text says so.
        r.renamedFrom.clear();
        return r;
    }

    r.createdCompanions = missing;
    // The flags follow the images on the disk, so they are set once the commit has succeeded.
    link.Type4Flag = type4;
    link.Type5Flag = type5;
    link.SecondGeneration = secondGeneration;
    // The bank-2 companion's mark changed the loaded image.
    images.ImageChanged = r.markedType5;
    r.secondGeneration = secondGeneration;
    r.ok = true;
    return r;
}

// Copies the offline images to path and, for a second-generation matrix, to its companions for
// banks 2 to 4. On false the reason is in error, which must not be null.
bool saveOfflineImages(MatrixLink& link, const QString& path, QString* error) {
    // Never save images that a kill left half-replaced.
    const FileSetRecovery recovered = recoverOfflineImages(link);
    if (recovered.outcome == FileSetRecovery::Outcome::Damaged) {
        *error = recovered.message;
        return false;
    }
    OfflineImages& images = link.offlineImages();
    // Source and target pairs, with bank 1 going to the path itself.
    std::vector<std::pair<QString, QString>> copies{{images.path(1), path}};
    if (link.SecondGeneration) {
        *error = companionClash(path, {2, 3, 4});
        // With one bank there are no companions to collide with, so a name ending in a digit is
        // accepted then.
        if (!error->isEmpty())
            return false;
    }
    if (link.SecondGeneration)
        for (int bank = 2; bank <= 4; ++bank)
            copies.push_back({images.path(bank), companionPath(path, bank)});
    FileSetReplacement files;
    // Each image is read at its full size and staged before the first target changes, so a missing
    // or short image stops the save with the old files intact.
    for (const auto& [from, to] : copies) {
        QByteArray data;
        if (!readWhole(from, &data, error))
            return false;
        if (!files.stage(to, data)) {
            *error = files.error();
            return false;
        }
    }
    if (!files.commit()) {
        *error = files.error();
        return false;
    }
    return true;
}

}  // namespace kx
