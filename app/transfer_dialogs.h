// The two progress dialogs of parameter data files, created at start and shown modally:
// TLADEN uploads a data file into the matrix, TSpeichern downloads the matrix into one.
// Each runs its transfer once per showing from a one-shot timer and keeps the window painted.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"
#include "persist/data_files.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace kx {

class TransferDialog : public QDialog {
    Q_OBJECT
public:
    // titleLine: the language line of the title, taken anew on every showing (the dialogs exist
    // before the language file is loaded); caption is its design text.
    TransferDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const char* name, int titleLine,
                   const QString& caption, int delayMs, QWidget* parent);
    void setFile(const QString& path) { file_ = path; }
    const QString& file() const { return file_; }
    const TransferOutcome& outcome() const { return outcome_; }
    // Runs the transfer (the timer's handler).
    virtual void Timer1Timer() = 0;
    // Called after every block with the number of blocks done (a server tells its client).
    std::function<void(int)> blockReported;
    // Cancel (and Escape, and closing the window) during a transfer: the transfer stops after the
    // block in flight; outside one it closes the dialog.
    void reject() override;
    // The last showing's transfer was stopped by the user.
    bool cancelled() const { return cancelled_; }

    QProgressBar* Gauge1;
    QLabel* Label1;
    QTimer* Timer1;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;
    // After each block: reports it, keeps the window painted and lets the user press Cancel.
    // Between blocks the link is idle, so the click cannot come between a frame and its answer.
    void blockDone(int blocks);
    // Runs a transfer that blockDone may stop; true when the user stopped it, the blocks done
    // then in blocksDone().
    bool runCancellable(const std::function<void()>& transfer);
    int blocksDone() const { return blocksDone_; }
    bool running() const { return running_; }

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    QString file_;
    TransferOutcome outcome_;

private:
    int titleLine_;
    QString designTitle_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool cancelled_ = false;
    int blocksDone_ = 0;
};

// Upload of a data file into the matrix.
class TLADEN : public TransferDialog {
    Q_OBJECT
public:
    TLADEN(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);
    void Timer1Timer() override;
    bool missingBank3() const { return missingBank3_; }
    // The next showing writes only the plan's blocks instead of the whole file.
    void setPlan(std::optional<UploadPlan> plan) { plan_ = std::move(plan); }

private:
    bool missingBank3_ = false;
    std::optional<UploadPlan> plan_;
};

// Download of the matrix into a data file (the full dump of the lower 32 KB when armed).
class TSpeichern : public TransferDialog {
    Q_OBJECT
public:
    TSpeichern(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);
    void Timer1Timer() override;

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace kx
