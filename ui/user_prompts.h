// Questions and messages of the main program. The GUI shows message boxes and TmsgForm;
// tests replace this with scripted answers.
#pragma once

#include "link/link_ui.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace kx {

struct ProgramState;
class PrinterChoice;

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void message(QWidget* parent, const QString& text);
    // Retry/Abort; true for Retry.
    virtual bool retry(QWidget* parent, const QString& text);
    // Yes/No; true for Yes.
    virtual bool yesNo(QWidget* parent, const QString& text);
    // TmsgForm: the question as caption, OK and cancel; true for OK.
    virtual bool confirm(QWidget* parent, const QString& question, const ProgramState& state);
    // Shows a modal dialog and returns its result.
    virtual int runDialog(QDialog& dialog);
    // File dialogs for parameter data files ("Parametrier-Datenfiles", *.dat); empty on cancel.
    virtual QString openFileName(QWidget* parent, const QString& startDir);
    virtual QString saveFileName(QWidget* parent, const QString& startDir, const QString& defaultSuffix);
    // The print set-up (printers of the machine and "print to file (PDF)") on the printer kept
    // for the run. forPrint: asked by a Print button (its OK prints), else by the printer button.
    // True when the user took a choice, which then holds for every print of the run.
    virtual bool printerSetup(QWidget* parent, PrinterChoice& choice, bool forPrint);
    // A file dialog for CSV files (exports and imports of tables); empty on cancel.
    virtual QString csvFileName(QWidget* parent, bool save, const QString& suggested);
    // The file type filter of those dialogs in the chosen language. A filter without the
    // "(*.dat *.DAT)" patterns would hide the data files, so it is refused.
    // documentFilter (when it names "(*.json)") is offered as the second file type.
    void setFileFilter(const QString& filter, const QString& documentFilter = {});
    const QString& fileFilter() const { return fileFilter_; }
    const QString& documentFilter() const { return documentFilter_; }

private:
    // Both filters as the file dialogs take them.
    QString dialogFilter() const;

    QString fileFilter_ = QStringLiteral("Parametrier-Datenfiles (*.dat *.DAT)");
    QString documentFilter_;
};

// Before a print: true when a printer or file has been chosen, else offers the print set-up
// and tells whether the user chose one (nothing is printed otherwise).
bool printerChosen(UserPrompts& prompts, QWidget* parent, PrinterChoice& choice);

// Shows the wait cursor for its lifetime.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The link's messages and questions, through UserPrompts.
class GuiLinkUi final : public LinkUi {
public:
    GuiLinkUi(UserPrompts& prompts, QWidget*& parent) : prompts_(prompts), parent_(parent) {}
    void showMessage(const QString& text) override;
    bool askRetry(const QString& text) override;
    void setStatusText(const QString& text) override;
    void keepAlive() override;
    // Where status texts go (the main window's status line).
    std::function<void(const QString&)> statusSink;

private:
    UserPrompts& prompts_;
    QWidget*& parent_;
};

}  // namespace kx
