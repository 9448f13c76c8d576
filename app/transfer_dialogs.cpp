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
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Gauge1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TransferDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    setWindowTitle(state_.text(titleLine_, designTitle_));
    Label1->setText(QDir::toNativeSeparators(file_));
    Gauge1->setValue(0);
    Gauge1->show();
    Timer1->start();
}

void TransferDialog::pump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

TLADEN::TLADEN(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : TransferDialog(state, link, prompts, "LADEN", lang::UploadTitle, QString::fromUtf8("Laden von der Festplatte:"), 500,
                     parent) {}

void TLADEN::Timer1Timer() {
    Timer1->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The status timer stays away from the link while the blocks travel.
    std::optional<MatrixLink::TransferBusyGuard> hold(std::in_place, link_);
    if (plan_) {
        // Only the blocks that differ: the gauge counts them.
        Gauge1->setRange(0, std::max<int>(1, static_cast<int>(plan_->blocks.size())));
        outcome_ = runUpload(link_, *plan_, [this](int block) {
            Gauge1->setValue(std::min(Gauge1->maximum(), block));
            pump();
        });
        missingBank3_ = outcome_.ok && plan_->bank3Missing;
        plan_.reset();
    } else {
        Gauge1->setRange(0, 80);
        const double factor = link_.Type4Flag ? 0.1 : 0.23;
        outcome_ = uploadDataFile(
            link_, file_,
            [this, factor](int block) {
                Gauge1->setValue(std::min(Gauge1->maximum(), static_cast<int>(block * factor)));
                pump();
            },
            &missingBank3_);
    }
    hold.reset();
    QApplication::restoreOverrideCursor();
    if (missingBank3_) {
        prompts_.message(this, QStringLiteral("Block 3 does not exist !"));
    } else if (!outcome_.ok && outcome_.failedAddress < 0) {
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
    outcome_ = TransferOutcome();
    if (link_.OfflineMode) {
        accept();
        return;
    }
    link_.TransferBusy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DownloadKind kind = downloadKindFor(link_, state_.FullDumpArmed);
    Gauge1->setRange(0, downloadGaugeRange(kind));
    outcome_ = downloadDataFile(link_, file_, kind, [this](int block) {
        Gauge1->setValue(std::min(Gauge1->maximum(), block));
        if (blockReported)
            blockReported(block);
        pump();
    });
    QApplication::restoreOverrideCursor();
    if (!outcome_.ok) {
        // A failed download leaves the file that was there before untouched.
        prompts_.message(this, state_.text(lang::MsgSaveStopped, QStringLiteral("Sichern abgebrochen bei %1.")).arg(outcome_.message) +
                                   QLatin1Char('\n') +
                                   state_.text(lang::MsgFileUnchanged, QString::fromUtf8("%1 ist unverändert."))
                                       .arg(QDir::toNativeSeparators(file_)));
    }
    link_.TransferBusy = false;
    accept();
}

void TSpeichern::closeEvent(QCloseEvent* e) {
    link_.TransferBusy = false;
    QDialog::closeEvent(e);
}

}  // namespace kx
