/*
 * Moves parameter data files between disk and matrix behind a modal progress window. Showing the
 * window starts a one-shot timer, whose handler runs the whole transfer in the GUI thread through
 * runCancellable. After each block the transfer calls blockDone, which handles pending events, so
 * the window is painted and Cancel can be pressed. Cancel only sets a flag; blockDone turns it
 * into an exception that unwinds the transfer back to runCancellable. Both dialogs mark the link
 * busy while blocks travel, leave the result in outcome_, report trouble and then close
 * themselves.
 */
#include "app/transfer_dialogs.h"

#include "common/language_lines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QVBoxLayout>
#include <optional>

namespace kx {

TransferDialog::TransferDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const char* name,
                               int titleLine, const QString& caption, int delayMs, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), prompts_(prompts), titleLine_(titleLine), designTitle_(caption) {
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setMinimumWidth(380);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(delayMs);
    // The lambda calls the virtual handler when the timer fires, long after construction, so the
    // derived class's version runs.
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &TransferDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    layout->addWidget(CancelBtn, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Puts everything back that an earlier showing changed, such as the hidden gauge and the disabled
// Cancel. The file must be set before showing, because its name is read here. The timer starts
// last; its delay gives the event loop time to paint the window before the transfer occupies the
// thread.
void TransferDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    setWindowTitle(state_.text(titleLine_, designTitle_));
    Label1->setText(QDir::toNativeSeparators(file_));
    Gauge1->setValue(0);
    Gauge1->show();
    CancelBtn->setText(state_.text(lang::CancelCaption, QStringLiteral("Abbruch")));
    CancelBtn->setEnabled(true);
    Timer1->start();
}

namespace {
// Thrown from the block callback to stop a transfer between two blocks. The transfer loops of
// persist/ hold only what cleans up by itself on the way out: a download's files are QSaveFiles
// that discard what they hold unless committed, so the file that was there stays.
struct TransferCancelled {};
}  // namespace

// Cancel, Escape and closing the window meet here. During a transfer the window stays open and the
// disabled button shows that the request was taken; blockDone acts on it.
void TransferDialog::reject() {
    if (running_) {
        cancelRequested_ = true;
        CancelBtn->setEnabled(false);
        return;
    }
    QDialog::reject();
}

void TransferDialog::blockDone(int blocks) {
    // The count is stored before the events are handled and before the throw. If Cancel is pressed
    // while block 7 travels, blocksDone() is 7 and the message to the user includes that block.
    blocksDone_ = blocks;
    if (blockReported)
        blockReported(blocks);
    // User input only to this modal dialog (its Cancel); the link is idle between blocks.
    QCoreApplication::processEvents();
    if (cancelRequested_)
        throw TransferCancelled{};
}

// The flags are cleared for each run, so an old request cannot stop a new transfer. Whether the
// run was stopped is decided by the exception and not by the flag: a click handled in the last
// block's blockDone counts as a stop too.
bool TransferDialog::runCancellable(const std::function<void()>& transfer) {
    running_ = true;
    cancelRequested_ = false;
    cancelled_ = false;
    blocksDone_ = 0;
    try {
        transfer();
    } catch (const TransferCancelled&) {
        cancelled_ = true;
    }
    // From here on reject() closes the dialog again, which the handlers rely on when they end.
    running_ = false;
    CancelBtn->setEnabled(false);
    return cancelled_;
}

TLADEN::TLADEN(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : TransferDialog(state, link, prompts, "LADEN", lang::UploadTitle, QString::fromUtf8("Laden von der Festplatte:"), 500,
                     parent) {}

// The guard sits in an optional so that it can be released before the message boxes and not only
// at the end of the method.
void TLADEN::Timer1Timer() {
    Timer1->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The status timer stays away from the link while the blocks travel.
    std::optional<MatrixLink::TransferBusyGuard> hold(std::in_place, link_);
    missingBank3_ = false;
    const bool stopped = runCancellable([this] {
        if (plan_) {
            // Only the blocks that differ: the gauge counts them.
            const UploadPlan plan = std::move(*plan_);
            // Moving out of an optional leaves it engaged. Without the reset the next showing
            // would take the plan branch again with an emptied plan; with it, a showing without a
            // new setPlan uploads the whole file.
            plan_.reset();
            // A range of 0 to 0 would turn the bar into a busy indicator, so an empty plan still
            // gets one step.
            Gauge1->setRange(0, std::max<int>(1, static_cast<int>(plan.blocks.size())));
            outcome_ = runUpload(link_, plan, [this](int block) {
                Gauge1->setValue(std::min(Gauge1->maximum(), block));
                blockDone(block);
            });
            // A missing block 3 is reported only after success; after a failure the failure's own
            // message comes first.
            missingBank3_ = outcome_.ok && plan.bank3Missing;
        } else {
            Gauge1->setRange(0, 80);
            // Scales block numbers to the 80 steps of the gauge. At 0.23 block 50 gives 11.5,
            // shown as 11, and at 0.1 it gives 5. Results above 80 are held at the maximum.
            const double factor = link_.Type4Flag ? 0.1 : 0.23;
            outcome_ = uploadDataFile(
                link_, file_,
                [this, factor](int block) {
                    Gauge1->setValue(std::min(Gauge1->maximum(), static_cast<int>(block * factor)));
                    blockDone(block);
                },
                &missingBank3_);
        }
    });
    // The link is free again before a message box waits for the user, so the status timer is not
    // held up by it.
    hold.reset();
    QApplication::restoreOverrideCursor();
    // The cases exclude each other in this order. After a stop the exception skipped the
    // assignment to outcome_, which may still hold the result of an earlier showing and is
    // therefore built anew.
    if (stopped) {
        // The blocks reported were acknowledged by the matrix; nothing after them was sent.
        outcome_ = TransferOutcome();
        outcome_.blocksDone = blocksDone();
        outcome_.message = state_.text(lang::UploadCancelled, QString::fromUtf8("Übertragung in die Videomatrix vom Benutzer abgebrochen."));
        prompts_.message(this, outcome_.message + QLatin1Char('\n') +
                                   state_.text(lang::MsgUploadBlocksBefore,
                                               QString::fromUtf8("%1 Blöcke davor sind geschrieben, die folgenden nicht."))
                                       .arg(outcome_.blocksDone));
    } else if (missingBank3_) {
        prompts_.message(this, QStringLiteral("Block 3 does not exist !"));
    } else if (!outcome_.ok && outcome_.failedAddress < 0) {
        // A negative failedAddress names no place in the matrix, so the message stands alone,
        // without the hint at a partly written block.
        prompts_.message(this, outcome_.message);
    } else if (!outcome_.ok) {
        // A link failure mid-upload: the blocks before it are in the matrix, the rest is not.
        prompts_.message(this, state_.text(lang::MsgUploadStopped,
                                           QString::fromUtf8("Übertragung in die Videomatrix abgebrochen bei %1; dieser "
                                                             "Block kann teilweise geschrieben sein."))
                                       .arg(outcome_.message) +
                                   QLatin1Char('\n') +
                                   state_.text(lang::MsgUploadBlocksBefore,
                                               QString::fromUtf8("%1 Blöcke davor sind geschrieben, die folgenden nicht."))
                                       .arg(outcome_.blocksDone));
    }
    Gauge1->hide();
    // The dialog's result follows the outcome: a caller sees Accepted only when the upload
    // succeeded.
    if (outcome_.ok)
        accept();
    else
        reject();
}

TSpeichern::TSpeichern(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : TransferDialog(state, link, prompts, "Speichern", lang::DownloadTitle,
                     QStringLiteral("Sichern der Daten auf Festplatte"), 100, parent) {}

void TSpeichern::Timer1Timer() {
    Timer1->stop();
    // Cleared first, so that the offline exit below and a stopped download do not show an earlier
    // result.
    outcome_ = TransferOutcome();
    // Without a matrix nothing is read and no file is written; the dialog just closes with the
    // empty outcome.
    if (link_.OfflineMode) {
        accept();
        return;
    }
    // Unlike the upload, the link stays marked busy through the messages too, until the flag is
    // cleared at the end.
    link_.TransferBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The kind is fixed once, so gauge range and download agree on it.
    const DownloadKind kind = downloadKindFor(link_, state_.FullDumpArmed);
    Gauge1->setRange(0, downloadGaugeRange(kind));
    const bool stopped = runCancellable([this, kind] {
        outcome_ = downloadDataFile(link_, file_, kind, [this](int block) {
            Gauge1->setValue(std::min(Gauge1->maximum(), block));
            blockDone(block);
        });
    });
    QApplication::restoreOverrideCursor();
    if (stopped) {
        outcome_ = TransferOutcome();
        outcome_.blocksDone = blocksDone();
        outcome_.message = state_.text(lang::DownloadCancelled, QStringLiteral("Sichern vom Benutzer abgebrochen."));
        prompts_.message(this, outcome_.message + QLatin1Char('\n') +
                                   state_.text(lang::MsgFileUnchanged, QString::fromUtf8("%1 ist unverändert."))
                                       .arg(QDir::toNativeSeparators(file_)));
    } else if (!outcome_.ok) {
        // A failed download leaves the file that was there before untouched.
        prompts_.message(this, state_.text(lang::MsgSaveStopped, QStringLiteral("Sichern abgebrochen bei %1.")).arg(outcome_.message) +
                                   QLatin1Char('\n') +
                                   state_.text(lang::MsgFileUnchanged, QString::fromUtf8("%1 ist unverändert."))
                                       .arg(QDir::toNativeSeparators(file_)));
    }
    link_.TransferBusy = false;
    // The dialog ends as accepted even after a failure or a stop. Callers have to look at
    // outcome() or cancelled() to learn how it went.
    accept();
}

void TSpeichern::closeEvent(QCloseEvent* e) {
    if (running()) {
        // Closing the window during the download asks it to stop; the link stays held until then.
        e->ignore();
        reject();
        return;
    }
    // Closing before the timer has fired, or after the transfer, leaves no busy mark behind.
    link_.TransferBusy = false;
    QDialog::closeEvent(e);
}

}  // namespace kx
