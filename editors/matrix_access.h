// Block access in bytes for the editors and whatever else edits matrix memory on their behalf
// (the camera text memory): the one place every editor write passes.
#pragma once

#include "common/language_text.h"
#include "link/matrix_link.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kx {

// Why MatrixAccess refuses a write; nothing is sent then.
enum class WriteRefusal {
    None,
    ReadFailed,         // a read failed and no opening has read everything since
    Locked,             // the PIN lock is engaged
    ConnectionChanged,  // the connection is not the one the dialog read from
};

// What became of a command the matrix executes (writeCommand).
enum class CommandOutcome {
    Ran,      // acknowledged, or its acknowledgement was lost and reading back shows it ran
    NotRun,   // refused, not sent, or reading back shows it did not run
    Unknown,  // its acknowledgement was lost and reading back could not tell
};

// Block access for editors: counts in bytes, data as bytes, and the one place every editor
// write passes. A write is refused (nothing sent) after a read that failed until an opening
// has read everything again, under the PIN lock, and when the connection is not the one of the
// opening. A round (an opening, an OK, a button that writes at once) stops at its first failure:
// every further read and write of the round is skipped without touching the link, so a dialog
// never writes on after a failed write or from a failed read, and a dead link costs one time-out,
// not one per block. The log of the round (what was written, acknowledged frame by frame, where
// it failed, what was skipped) makes the message that OK shows.
class MatrixAccess {
public:
    // pinLock: the program's PIN lock to obey; null for callers without one, for which the
    // link's own write lock stands.
    explicit MatrixAccess(MatrixLink& link, const bool* pinLock = nullptr);

    // n bytes (1..ReceiveBufferSize) at address, every one of them read (readMatrixBytes).
    // After a failure: n zero bytes, not data.
    QByteArray read(int address, int n, int bank = 1);
    uint8_t readByte(int address, int bank = 1);
    void write(int address, const QByteArray& bytes, int bank = 1);
    void writeByte(int address, uint8_t value, int bank = 1);

    // Whether the connection reaches address of bank; what it cannot reach is neither read nor
    // written (the link would refuse it).
    bool reachable(int address, int bank = 1) const { return link_.reachable(bank, address); }
    // Writes a command the matrix executes once it arrives: sent once (the link does not
    // retry it). When its acknowledgement is lost, ran() reads back what the command changes
    // (reads of this access work for it) and tells whether it ran (nullopt: cannot tell). Ran
    // counts as written; NotRun and Unknown fail the round with their own report.
    CommandOutcome writeCommand(int address, const QByteArray& bytes, int bank,
                                const std::function<std::optional<bool>()>& ran);

    // A write the caller makes itself, not through the link (moving texts inside an offline
    // image): admitOwnWrite() is the same gate as write() (false: refused, the round has
    // failed); noteOwnWrite() logs it as written once done.
    bool admitOwnWrite(int address, int bytes, int bank);
    void noteOwnWrite(int address, int bytes, int bank) { written_.push_back({address, bytes, bank}); }

    // Over a server copy a write returns once sent, and the server's "Write ok" answers for
    // the writes since its last answer. Waits for that answer for the blocks written since the
    // last confirmation; without it the round fails and those blocks count as possibly arrived
    // (unconfirmed()), not as written. Every round that wrote calls it before it reports. Over
    // the other connections a block is acknowledged when written: true at once.
    bool confirmWrites();
    // Takes note of a read the caller made on the link itself (ReadBaseParameters).
    void noteDirectRead(int address = mem::CameraCountAddr);

    // An opening: a round that pins the connection; when it ends without a failure, an earlier
    // read failure is forgotten. Writes refused under the lock during an opening (repairs) do
    // not fail it.
    void beginOpening();
    void endOpening();
    // A read failed and no opening has read everything since.
    bool readFailedSinceOpening() const { return stickyReadFailure_; }
    // Why a write would be refused now (None: it would be sent).
    WriteRefusal writeRefusal() const;
    // Writes the lock refused during the last opening (repairs shown, not written).
    int refusedWhileOpening() const { return refusedWhileOpening_; }

    // Starts a round: forgets the round's failure and log (not a read failure of an opening,
    // nor the connection read from).
    void reset();
    bool failed() const { return failed_; }
    // The round's failure was a read.
    bool readFailed() const { return failed_ && failedOnRead_; }
    bool writeFailed() const { return failed_ && !failedOnRead_; }
    WriteRefusal refusal() const { return refusal_; }

    struct Block {
        int address = 0;
        int bytes = 0;
        int bank = 1;
    };
    // The blocks written so far in this round, acknowledged frame by frame (the acknowledged
    // start of a block whose write failed is one of them).
    const std::vector<Block>& written() const { return written_; }
    int writtenBlocks() const { return static_cast<int>(written_.size()); }
    // Blocks sent whose landing the server did not confirm (confirmWrites).
    const std::vector<Block>& unconfirmed() const { return unconfirmed_; }
    // What the round wrote, where it failed and what it did not write, in the user's language.
    // What the report advises after a failed write: the buttons the user has there.
    enum class Advice {
        OkOrCancel,   // the dialog's OK retries, Cancel leaves
        OkOnly,       // a dialog without Cancel: OK retries
        SameButton,   // a button that writes at once: pressing it again retries
    };
    QString failureReport(const LanguageText& texts, Advice advice = Advice::OkOrCancel) const;
    // Why a write would be refused now, in the user's language (empty when it would be sent).
    QString refusalText(const LanguageText& texts) const { return refusalText(writeRefusal(), texts); }
    // The message for a read that failed on opening (which block, and that nothing is written).
    QString openingFailureText(const LanguageText& texts) const;

    MatrixLink& link() { return link_; }

private:
    QString refusalText(WriteRefusal why, const LanguageText& texts) const;
    void fail(const Block& at, bool onRead);
    bool refuse(const Block& at);

    MatrixLink& link_;
    const bool* pinLock_;
    quint64 connection_ = 0;
    bool opening_ = false;
    bool verifying_ = false;
    bool stickyReadFailure_ = false;
    Block stickyReadBlock_;
    int refusedWhileOpening_ = 0;
    bool failed_ = false;
    bool failedOnRead_ = false;
    WriteRefusal refusal_ = WriteRefusal::None;
    Block failedAt_;
    WriteProgress failedProgress_;
    int commandNote_ = 0;  // language line of a command's report, 0 for none
    std::vector<Block> written_;
    size_t confirmed_ = 0;  // written_ up to here is confirmed
    std::vector<Block> unconfirmed_;
    std::vector<Block> skipped_;
};

}  // namespace kx
