// What every editor dialog shares: block access in bytes that stops at the first failure, the
// dialog base with OK / Cancel / Help, the base of the small sub-dialogs, the guard that keeps
// change handlers inert while the controls are filled, and the named-control helpers.
//
// The pattern (editors/README.md): on show read the regions into a working copy and fill the
// controls inside a Filling scope; change handlers update the working copy; OK writes the
// regions, Cancel writes nothing; OK is disabled while the PIN lock is engaged. Offline the
// same reads and writes reach the offline images through the link.
#pragma once

#include "editors/matrix_access.h"
#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QCloseEvent;
class QHBoxLayout;
class QToolButton;

namespace kx {

// The bytes given, in order.
inline QByteArray byteArray(std::initializer_list<uint8_t> bytes) {
    QByteArray r;
    for (uint8_t b : bytes)
        r.append(static_cast<char>(b));
    return r;
}

// Keeps change handlers inert while code fills controls: handlers begin with
// `if (filling()) return;`, and code that sets controls opens a `Filling f(*this);` scope.
class FillingGuard {
public:
    bool filling() const { return fillDepth_ > 0; }
    class Filling {
    public:
        explicit Filling(FillingGuard& g) : g_(g) { ++g_.fillDepth_; }
        ~Filling() { --g_.fillDepth_; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        FillingGuard& g_;
    };

private:
    int fillDepth_ = 0;
};

// What editor dialogs and sub-dialogs share: the form name as objectName, no context help
// button, the OK button, captions from the language file, and FormShow on every opening (a
// window restored from the task bar shows again spontaneously; that is no new opening).
class FormDialog : public QDialog, protected FillingGuard {
    Q_OBJECT
public:
    // Fills the controls from the dialog's data; runs on every show.
    virtual void FormShow() = 0;

    QPushButton* OKBtn;

protected:
    FormDialog(const ProgramState& state, const QString& formName, QWidget* parent);
    // A language line, or the design caption when the file lacks it.
    QString text(int line, const char* designCaption) const;
    // Fills the dialog once it is on screen: the link's waits let the window run, which must not
    // happen inside a show event (the window is not mapped yet and would stay blank).
    void setVisible(bool visible) override;

private:
    const ProgramState& texts_;
};

// Base of the editor dialogs. A dialog builds its controls in its constructor, reads and
// fills in load(), and writes in store(); every read and write goes through mem_.
class EditorDialog : public FormDialog {
    Q_OBJECT
public:
    // Reads the regions and fills the controls (their change handlers inert); OK is enabled
    // unless the PIN lock is engaged. Runs on every show and on "read again". When a read
    // fails, a message says so at once, the data controls are emptied and disabled, and
    // "read again" appears; mem_ refuses every write until a re-read succeeds.
    void FormShow() override;
    // The OK button's one handler: okClicked() unless a transfer runs.
    void OKBtnClick();
    // Starts the help viewer on the dialog's page.
    void HelpBtnClick();
    // Closing (Cancel, Escape, the window's close button) does nothing while a transfer runs.
    void reject() override;

    MatrixAccess& access() { return mem_; }

    QPushButton* CancelBtn;
    QPushButton* HelpBtn = nullptr;  // null for a dialog without help page
    QPushButton* ReadAgainBtn;       // shown after a failed read

protected:
    EditorDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const QString& formName,
                 const QString& helpPage, QWidget* parent);

    // Reads the regions into the working copy and fills the controls. Runs inside a Filling
    // scope.
    virtual void load() = 0;
    // Writes the regions from the working copy.
    virtual void store() = 0;
    // What OK does. The default: storeAndClose(). A dialog that checks its fields first, or
    // whose OK does something else, overrides it (and calls storeAndClose() to write).
    virtual void okClicked();
    // Writes the regions (store()) as a round and closes. When a write is refused or fails,
    // the writing stops there, a message names what was written and what was not, and the
    // dialog stays open: OK tries again, Cancel leaves. Under the PIN lock a dialog whose OK
    // closes under the lock closes without writing.
    bool storeAndClose();
    // The dialog's OK stays enabled under the PIN lock and only closes then (the key dialogs).
    void setOkClosesUnderLock() { okClosesUnderLock_ = true; }

    // OK, Cancel and Help at the right edge, "read again" at the left, for the bottom of the
    // dialog's layout.
    QHBoxLayout* buttonRow();
    // Runs a subordinate modal dialog through the prompts (tests script it).
    int runDialog(QDialog& d) { return prompts_.runDialog(d); }
    // Runs transfers of a button that reads or writes at once (not on OK) as a round of their
    // own, with the wait cursor; a failure or refusal shows the same message as OK. True when
    // all went through.
    bool runTransfer(const std::function<void()>& transfers);
    // Shows a stored value in a spin edit; a value outside its range shows clamped and the
    // field says so until the user changes it (see showStoredValue).
    void showStored(QSpinBox* s, int stored) const;

    void closeEvent(QCloseEvent* e) override;

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    MatrixAccess mem_;

private:
    // Empties and disables the controls that show data, or enables them again.
    void showNoData(bool noData);

    QString helpPage_;
    bool okClosesUnderLock_ = false;
    std::vector<QPointer<QWidget>> disabledForFailure_;
    // Labels whose text a load() has changed: they show values read, not captions, and are
    // emptied when a read fails.
    std::vector<QPointer<QLabel>> valueLabels_;
};

// Base of the small dialogs that edit a part of their parent dialog's working copy and write
// nothing themselves (TKanal_dlg, TZentrale_Dlg): fill() sets the controls from the copy on every
// show, the change handlers edit the copy, OK closes and the parent writes; Cancel closes.
class SubDialog : public FormDialog {
    Q_OBJECT
public:
    // Fills the controls (their change handlers inert).
    void FormShow() override;
    // The OK button's one handler: okClicked().
    void OKBtnClick() { okClicked(); }
    void HelpBtnClick();

    QPushButton* CancelBtn;
    QPushButton* HelpBtn = nullptr;  // null for a sub-dialog without help page

protected:
    SubDialog(const ProgramState& state, const QString& formName, QWidget* parent);
    virtual void fill() = 0;
    // What OK does; the default closes with accept().
    virtual void okClicked() { accept(); }
    // OK, Cancel and Help at the right edge, for the bottom of the dialog's layout.
    QHBoxLayout* buttonRow();
    // The part of the parent's working copy the dialog edits: Cancel puts back what it held
    // when the dialog showed.
    template <class T>
    void restoreOnCancel(T& copy) {
        snapshot_ = [&copy] { return std::function<void()>([&copy, saved = copy] { copy = saved; }); };
    }
    // Runs the help viewer; a viewer that cannot start is said through prompts.
    void setHelp(const QString& page, UserPrompts& prompts);

public:
    // Cancel, Escape, the window's close button: the edits are undone.
    void reject() override;

private:
    const ProgramState& state_;
    QString helpPage_;
    UserPrompts* prompts_ = nullptr;
    std::function<std::function<void()>()> snapshot_;
    std::function<void()> restore_;
};

// --- named controls ---------------------------------------------------------------------------
// Controls carry their form names as objectName: tests and the screenshot tool find them so.

// A spin edit as the editors use it: its value changes when the user has finished typing
// (Enter, leaving the field, the arrows), not on every key.
QSpinBox* makeSpinEdit(const QString& name, int minimum, int maximum, QWidget* parent);
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent);
QRadioButton* makeRadioButton(const QString& name, const QString& caption, QWidget* parent);
// A push button that is never the default button (Enter means OK).
QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent);

// Shows a stored value in a spin edit. A value outside the field's range shows clamped, and the
// field says so (a marked background and a tooltip naming the stored value) until the user changes
// it. Call it inside a Filling scope: the working copy then keeps the stored value unless the
// user changes the field.
void showStoredValue(QSpinBox* s, int stored, const LanguageText& texts);
// True while a spin edit shows a stored value clamped.
bool showsClampedValue(const QSpinBox* s);

// The hint of a control whose bytes the connection in use cannot reach.
inline const char* const UnreachableHint = "not reachable over this connection";
// Controls whose bytes lie where the connection cannot reach (MatrixAccess::reachable is false):
// disabled, with the hint as their tooltip; reachable ones are left as they are.
void showReachable(bool reachable, std::initializer_list<QWidget*> controls);

// Two small arrow buttons stacked: a spin button without a value of its own.
class SpinButton : public QWidget {
    Q_OBJECT
public:
    explicit SpinButton(const QString& name, QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void upClick();
    void downClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace kx
