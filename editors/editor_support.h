// What every editor dialog shares: block access in bytes with a note of failed reads, the
// dialog base with OK / Cancel / Help, the guard that keeps change handlers inert while the
// controls are filled, and the spin button control.
//
// The pattern (editors/README.md): on show read the regions into a working copy and fill the
// controls inside a Filling scope; change handlers update the working copy; OK writes the
// regions, Cancel writes nothing; OK is disabled while the PIN lock is engaged. Offline the
// same reads and writes reach the offline images through the link.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QByteArray>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <initializer_list>

class QHBoxLayout;
class QToolButton;

namespace kx {

// Block access for editors: counts in bytes, data as bytes. Remembers whether an online read
// failed since the last reset, so that OK never writes back bytes that were not read.
class MatrixAccess {
public:
    explicit MatrixAccess(MatrixLink& link) : link_(link) {}

    // n bytes (1..ReceiveBufferSize) at address. After a failed read these are the bytes the
    // link left in ReceiveBuffer.
    QByteArray read(int address, int n, int bank = 1);
    uint8_t readByte(int address, int bank = 1);
    void write(int address, const QByteArray& bytes, int bank = 1);
    void writeByte(int address, uint8_t value, int bank = 1);

    // Takes note of a read the caller made on the link itself (ReadBaseParameters).
    void noteDirectRead();

    bool readFailed() const { return readFailed_; }
    void clearReadFailed() { readFailed_ = false; }
    MatrixLink& link() { return link_; }

private:
    MatrixLink& link_;
    bool readFailed_ = false;
};

// The bytes given, in order.
inline QByteArray byteArray(std::initializer_list<uint8_t> bytes) {
    QByteArray r;
    for (uint8_t b : bytes)
        r.append(static_cast<char>(b));
    return r;
}

// Base of the editor dialogs. A dialog builds its controls in its constructor, reads and
// fills in load(), and writes in store().
class EditorDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the regions and fills the controls (their change handlers inert); OK is enabled
    // unless the PIN lock is engaged. Runs on every show.
    void FormShow();
    // Writes the regions and closes. Writes nothing while the PIN lock is engaged, and nothing
    // when a read of this opening failed (a message says so).
    void OKBtnClick();
    // Starts the help viewer on the dialog's page.
    void HelpBtnClick();

    MatrixAccess& access() { return mem_; }

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn = nullptr;  // null for a dialog without help page

protected:
    EditorDialog(ProgramState& state, MatrixLink& link, UserPrompts& prompts, const QString& formName,
                 const QString& helpPage, QWidget* parent);

    // Reads the regions into the working copy and fills the controls. Runs inside a Filling
    // scope.
    virtual void load() = 0;
    // Writes the regions from the working copy.
    virtual void store() = 0;

    // True while load() fills the controls: change handlers return at once.
    bool filling() const { return fillDepth_ > 0; }
    // Marks a stretch of code that sets controls without meaning a user's change.
    class Filling {
    public:
        explicit Filling(EditorDialog& d) : d_(d) { ++d_.fillDepth_; }
        ~Filling() { --d_.fillDepth_; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        EditorDialog& d_;
    };

    // A language line, or the design caption when the file lacks it.
    QString text(int line, const char* designCaption) const;
    // OK, Cancel and Help at the right edge, for the bottom of the dialog's layout.
    QHBoxLayout* buttonRow();
    // Runs a subordinate modal dialog through the prompts (tests script it).
    int runDialog(QDialog& d) { return prompts_.runDialog(d); }
    // What OK says when a read of this opening failed.
    QString readFailedMessage() const;

    void showEvent(QShowEvent* e) override;

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    MatrixAccess mem_;

private:
    QString helpPage_;
    int fillDepth_ = 0;
};

// A spin edit as the editors use it: its value changes when the user has finished typing
// (Enter, leaving the field, the arrows), not on every key.
QSpinBox* makeSpinEdit(const QString& name, int minimum, int maximum, QWidget* parent);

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
