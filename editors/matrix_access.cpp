/*
 * Carries the editors' reads and writes to the link and keeps the log of a round. The first
 * failure sets failed_; from then on reads give zeros and writes merely join skipped_, until
 * reset() or beginOpening() starts a new round. A failed read also sets a sticky flag that
 * outlives reset() and goes away with an opening that ends without a failure. Writes pass
 * refuse(), which asks writeRefusal() for the reason. At the end failureReport() turns the
 * written, unconfirmed and skipped lists into the message for the user.
 */
#include "editors/matrix_access.h"

#include "common/language_lines.h"
#include "link/block_read.h"

#include <QStringList>
#include <algorithm>

namespace kx {

// --- MatrixAccess ---------------------------------------------------------------------------

MatrixAccess::MatrixAccess(MatrixLink& link, const bool* pinLock)
    : link_(link), pinLock_(pinLock), connection_(link.connectionId()) {}

// The sticky read failure and the connection id are left out on purpose: an OK pressed after a
// failed opening starts a fresh round and must still be refused.
void MatrixAccess::reset() {
    failed_ = false;
    failedOnRead_ = false;
    refusal_ = WriteRefusal::None;
    failedAt_ = {};
    failedProgress_ = {};
    commandNote_ = 0;
    written_.clear();
    // An index into written_, so it goes back to zero together with that list; a leftover count
    // would make confirmWrites() take new blocks for confirmed ones.
    confirmed_ = 0;
    unconfirmed_.clear();
    skipped_.clear();
}

// The connection id taken here is what writeRefusal() compares with later. An earlier read failure
// stays in force until endOpening() has seen the whole opening succeed.
void MatrixAccess::beginOpening() {
    reset();
    connection_ = link_.connectionId();
    opening_ = true;
    refusedWhileOpening_ = 0;
}

void MatrixAccess::endOpening() {
    opening_ = false;
    if (!failed_)
        stickyReadFailure_ = false;
}

// Records where the round stopped. It leaves refusal_ and failedProgress_ alone, so write() may
// set the one before this call and the other after it.
void MatrixAccess::fail(const Block& at, bool onRead) {
    failed_ = true;
    failedOnRead_ = onRead;
    failedAt_ = at;
    // A read that merely checks whether a command ran supplies no dialog data, so its failure must
    // not block later writes.
    if (onRead && !verifying_) {
        stickyReadFailure_ = true;
        stickyReadBlock_ = at;
    }
}

// The order decides which reason the user sees when several apply: a failed read comes before the
// lock, and the lock before a changed connection.
WriteRefusal MatrixAccess::writeRefusal() const {
    if (stickyReadFailure_ || (opening_ && failed_ && failedOnRead_))
        return WriteRefusal::ReadFailed;
    // With a program PIN lock given, the link's own lock is not asked here; write() still learns
    // of it from the link's result.
    if ((pinLock_ && *pinLock_) || (!pinLock_ && link_.writesLocked()))
        return WriteRefusal::Locked;
    // The working copy was read over another connection, so sending it now could put one matrix's
    // data into another.
    if (link_.connectionId() != connection_)
        return WriteRefusal::ConnectionChanged;
    return WriteRefusal::None;
}

// Returns true when the write must not be sent. Except for a repair held back by the lock, a
// refusal also fails the round, so the writes after it are skipped as well.
bool MatrixAccess::refuse(const Block& at) {
    const WriteRefusal why = writeRefusal();
    if (why == WriteRefusal::None)
        return false;
    if (opening_ && why == WriteRefusal::Locked) {
        // A repair made while opening under the lock is shown, not written.
        ++refusedWhileOpening_;
        // Leaving before failed_ is set lets the opening go on reading its remaining regions.
        return true;
    }
    skipped_.push_back(at);
    // Setting refusal_ makes failureReport() give the reason alone, without the lists of blocks.
    if (!failed_) {
        failed_ = true;
        failedOnRead_ = false;
        failedAt_ = at;
        refusal_ = why;
    }
    return true;
}

// Sends and logs nothing when it admits the write; the caller must report the finished write with
// noteOwnWrite(), or it will be absent from the list of written blocks.
bool MatrixAccess::admitOwnWrite(int address, int bytes, int bank) {
    const Block block{address, bytes, bank};
    if (failed_) {
        skipped_.push_back(block);
        return false;
    }
    return !refuse(block);
}

QByteArray MatrixAccess::read(int address, int n, int bank) {
    // At least one byte always comes back, which readByte() relies on when it takes element 0. A
    // request above ReceiveBufferSize is cut to that size.
    n = std::clamp(n, 1, ReceiveBufferSize);
    if (failed_ && !verifying_)
        return QByteArray(n, '\0');
    bool ok = false;
    const QByteArray r = readMatrixBytes(link_, address, n, bank, &ok);
    if (!ok) {
        // While a command is being verified the round is not failed here; writeCommand() decides
        // the outcome from what ran() returns.
        if (!verifying_)
            fail({address, n, bank}, true);
        return QByteArray(n, '\0');
    }
    return r;
}

// Works on the tail of written_ behind confirmed_. With five blocks written and three confirmed,
// an answer raises confirmed_ to five; without one, the last two move to unconfirmed_ and written_
// shrinks to three. When nothing was written since the last confirmation, the link is not asked.
bool MatrixAccess::confirmWrites() {
    if (confirmed_ >= written_.size())
        return true;
    if (link_.confirmWrites()) {
        confirmed_ = written_.size();
        return true;
    }
    unconfirmed_.insert(unconfirmed_.end(), written_.begin() + static_cast<std::ptrdiff_t>(confirmed_), written_.end());
    written_.resize(confirmed_);
    // An earlier failure keeps its place in the report; the unconfirmed blocks are then listed in
    // addition.
    if (!failed_) {
        failed_ = true;
        failedOnRead_ = false;
        failedAt_ = unconfirmed_.front();
        failedProgress_ = {0, unconfirmed_.front().bytes};
    }
    return false;
}

void MatrixAccess::noteDirectRead(int address) {
    // A byte count of 0 and bank 1 make blockText() show the bare address, since the length of the
    // caller's read is not known here.
    if (!failed_ && link_.BlockFailed)
        fail({address, 0, 1}, true);
}

uint8_t MatrixAccess::readByte(int address, int bank) { return static_cast<uint8_t>(read(address, 1, bank)[0]); }

// Empty data is neither sent nor logged, even in a failed round.
void MatrixAccess::write(int address, const QByteArray& bytes, int bank) {
    if (bytes.isEmpty())
        return;
    const Block block{address, static_cast<int>(bytes.size()), bank};
    if (failed_) {
        skipped_.push_back(block);
        return;
    }
    if (refuse(block))
        return;
    link_.WriteMatrixBlock(address, bytesToHex(bytes), bank);
    if (!link_.BlockFailed) {
        written_.push_back(block);
        return;
    }
    // The acknowledged frames are in the matrix: they count as written.
    const WriteProgress progress = link_.lastWriteProgress();
    // If 64 of 128 bytes were acknowledged, written_ gets an entry of 64 bytes at the same
    // address, while the whole block is named as the place of the failure.
    if (progress.acknowledged > 0)
        written_.push_back({address, progress.acknowledged, bank});
    // The link can refuse for its own lock although refuse() let the write pass. It is then
    // reported as a lock refusal and not as a transmission failure.
    if (link_.lastResult() == BlockResult::Locked) {
        refusal_ = WriteRefusal::Locked;
        skipped_.push_back(block);
    }
    fail(block, false);
    failedProgress_ = progress;
}

void MatrixAccess::writeByte(int address, uint8_t value, int bank) { write(address, QByteArray(1, char(value)), bank); }

// Tells three cases apart after a missing acknowledgement: nothing sent means not run, data sent
// is checked through ran(), and without a clear answer the outcome is unknown. Sending again is no
// option, because the matrix could then execute the command twice.
CommandOutcome MatrixAccess::writeCommand(int address, const QByteArray& bytes, int bank,
                                          const std::function<std::optional<bool>()>& ran) {
    const Block block{address, static_cast<int>(bytes.size()), bank};
    if (failed_) {
        skipped_.push_back(block);
        return CommandOutcome::NotRun;
    }
    if (refuse(block))
        return CommandOutcome::NotRun;
    link_.WriteMatrixCommand(address, bytesToHex(bytes), bank);
    if (!link_.BlockFailed) {
        written_.push_back(block);
        return CommandOutcome::Ran;
    }
    const WriteProgress progress = link_.lastWriteProgress();
    if (progress.sent == 0) {
        // Nothing reached the matrix: the command did not run.
        fail(block, false);
        failedProgress_ = progress;
        return CommandOutcome::NotRun;
    }
    // The data went out and its acknowledgement is missing: what the matrix did shows in its
    // memory, never by sending the command again.
    verifying_ = true;
    // Without a ran() function there is nothing to check with, so the outcome becomes Unknown.
    const std::optional<bool> r = ran ? ran() : std::nullopt;
    verifying_ = false;
    // The round stays unfailed and may go on. failedAt_ serves here just to give failureReport()
    // the address for its note about the lost acknowledgement.
    if (r && *r) {
        written_.push_back(block);
        commandNote_ = lang::MsgCommandRan;
        failedAt_ = block;
        return CommandOutcome::Ran;
    }
    // Both a clear "did not run" and "cannot tell" stop the round; they differ in the report line
    // and the returned outcome.
    fail(block, false);
    failedProgress_ = progress;
    commandNote_ = r ? lang::MsgCommandNotRun : lang::MsgCommandUnknown;
    return r ? CommandOutcome::NotRun : CommandOutcome::Unknown;
}

namespace {

// Adds the details in parentheses when there are any: bank 3 with 64 bytes gives "(Bank 3, 64
// Bytes)" in the fallback wording. Bank 1 and a count of 0 are left out.
QString blockText(int address, int bytes, int bank, const LanguageText& t) {
    QString r = QString::fromLatin1(WordToHex(address));
    QStringList details;
    if (bank > 1)
        details << t.lineOr(lang::MsgBank, QStringLiteral("Bank %1")).arg(bank);
    if (bytes > 0)
        details << (bytes == 1 ? t.lineOr(lang::MsgOneByte, QStringLiteral("%1 Byte"))
                               : t.lineOr(lang::MsgBytes, QStringLiteral("%1 Bytes")))
                       .arg(bytes);
    if (!details.isEmpty())
        r += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return r;
}

QString blockText(const MatrixAccess::Block& b, const LanguageText& t) { return blockText(b.address, b.bytes, b.bank, t); }

}  // namespace

QString MatrixAccess::openingFailureText(const LanguageText& t) const {
    return t
        .lineOr(lang::MsgOpeningReadFailed,
                QStringLiteral("Lesen aus der Videomatrix fehlgeschlagen bei Adresse %1. Die Felder bleiben leer, und es "
                               "wird nichts geschrieben, bis \"Neu lesen\" gelingt."))
        .arg(blockText(stickyReadBlock_, t));
}

QString MatrixAccess::refusalText(WriteRefusal why, const LanguageText& t) const {
    switch (why) {
    case WriteRefusal::None:
        break;
    case WriteRefusal::ReadFailed:
        // Names the block whose read failed, kept apart from failedAt_, which by now holds the
        // refused write or has been cleared by reset().
        return t
            .lineOr(lang::MsgRefusedReadFailed,
                    QString::fromUtf8("Nichts geschrieben: das Lesen bei Adresse %1 ist fehlgeschlagen. Bitte \"Neu lesen\" drücken."))
            .arg(blockText(stickyReadBlock_, t));
    case WriteRefusal::Locked:
        return t.lineOr(lang::MsgRefusedLocked, QStringLiteral("Nichts geschrieben: die PIN-Sperre ist aktiv."));
    case WriteRefusal::ConnectionChanged:
        return t.lineOr(lang::MsgRefusedConnection,
                        QString::fromUtf8("Nichts geschrieben: die Verbindung hat sich seit dem Lesen geändert. Bitte "
                                          "\"Neu lesen\" drücken."));
    }
    return {};
}

namespace {

// The report of a command whose acknowledgement was lost (or that did not run), for block b.
QString commandText(int line, const QString& block, const LanguageText& t) {
    QString german;
    switch (line) {
    case lang::MsgCommandRan:
        german = QString::fromUtf8("Die Quittung für den Befehl bei %1 fehlte; das Zurücklesen zeigt, dass die "
                                   "Videomatrix ihn ausgeführt hat.");
        break;
    case lang::MsgCommandNotRun:
        german = QString::fromUtf8("Der Befehl bei %1 wurde nicht ausgeführt.");
        break;
    // Takes in MsgCommandUnknown. The German sentences are fallbacks for a language file without
    // the line.
    default:
        german = QString::fromUtf8("Die Quittung für den Befehl bei %1 fehlte, und das Zurücklesen ist fehlgeschlagen: "
                                   "ob die Videomatrix ihn ausgeführt hat, ist unbekannt. Er wird nicht wiederholt.");
        break;
    }
    return t.lineOr(line, german).arg(block);
}

}  // namespace

// A round without failure gives an empty text, unless a command ran with its acknowledgement lost.
// A refusal gives its reason alone. Other failures give the place, the lists of blocks and the
// advice.
QString MatrixAccess::failureReport(const LanguageText& t, Advice advice) const {
    if (!failed_)
        return commandNote_ ? commandText(commandNote_, blockText(failedAt_, t), t) : QString();
    if (refusal_ != WriteRefusal::None)
        return refusalText(refusal_, t);
    // Long lists show their first entries and the count.
    constexpr int kShown = 6;
    // Eight blocks become the count 8, the first six addresses and an ellipsis; an empty list
    // reads "nichts." in the fallback.
    auto list = [&t](const std::vector<Block>& blocks) {
        if (blocks.empty())
            return t.lineOr(lang::MsgNothing, QStringLiteral("nichts."));
        QStringList parts;
        for (size_t i = 0; i < blocks.size() && i < kShown; ++i)
            parts << blockText(blocks[i], t);
        QString joined = parts.join(QStringLiteral(", "));
        if (static_cast<int>(blocks.size()) > kShown)
            joined += QStringLiteral(", …");
        const QString format = blocks.size() == 1 ? t.lineOr(lang::MsgOneBlock, QStringLiteral("%1 Block: %2"))
                                                  : t.lineOr(lang::MsgBlocks, QString::fromUtf8("%1 Blöcke: %2"));
        return format.arg(blocks.size()).arg(joined) + QLatin1Char('.');
    };
    const QString at = blockText(failedAt_, t);
    QString r;
    if (failedOnRead_)
        r = t.lineOr(lang::MsgReadFailedAt, QStringLiteral("Lesen aus der Videomatrix fehlgeschlagen bei Adresse %1.")).arg(at);
    else if (commandNote_)
        r = commandText(commandNote_, at, t);
    else
        r = t.lineOr(lang::MsgWriteStoppedAt,
                     QStringLiteral("Schreiben in die Videomatrix fehlgeschlagen bei Adresse %1: %2 Bytes davon sind "
                                    "bestätigt geschrieben, bis zu %3 Bytes können angekommen sein."))
                .arg(at)
                .arg(failedProgress_.acknowledged)
                .arg(std::max(failedProgress_.sent, failedProgress_.acknowledged));
    // The acknowledged start of a failed block appears in this list too. The written and unwritten
    // lists are shown even when empty, the unconfirmed one only when it has entries.
    r += QLatin1Char('\n') + t.lineOr(lang::MsgWrittenBefore, QStringLiteral("Vorher geschrieben: %1")).arg(list(written_));
    if (!unconfirmed_.empty())
        r += QLatin1Char('\n') + t.lineOr(lang::MsgWritesUnconfirmed,
                                          QString::fromUtf8("Der Server hat diese Schreibvorgänge nicht bestätigt; sie "
                                                            "können ganz, zum Teil oder gar nicht angekommen sein: %1"))
                                      .arg(list(unconfirmed_));
    r += QLatin1Char('\n') + t.lineOr(lang::MsgNotWritten, QStringLiteral("Nicht geschrieben: %1")).arg(list(skipped_));
    switch (advice) {
    case Advice::OkOrCancel:
        r += QLatin1Char('\n') + t.lineOr(lang::MsgCheckAndRetry,
                                          QString::fromUtf8("Bitte die Verbindung prüfen und OK erneut drücken, oder Abbruch wählen."));
        break;
    case Advice::OkOnly:
        r += QLatin1Char('\n') + t.lineOr(lang::MsgCheckAndRetryOk, QString::fromUtf8("Bitte die Verbindung prüfen und OK erneut drücken."));
        break;
    case Advice::SameButton:
        r += QLatin1Char('\n') + t.lineOr(lang::MsgCheckAndRetryButton,
                                          QString::fromUtf8("Bitte die Verbindung prüfen und die Schaltfläche erneut drücken."));
        break;
    }
    return r;
}

}  // namespace kx
