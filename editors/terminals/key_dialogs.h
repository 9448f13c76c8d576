// The key dialogs of the operator terminals, as the terminal selection opens them.
#pragma once

#include <QWidget>
#include <functional>

namespace kx {

class MatrixLink;
class UserPrompts;
struct ProgramState;

// Which key dialog fits a terminal: the 40-key dialog, terminal 0's four function keys, or
// the BRQ 48/32 keyboard.
enum class KeyDialogKind { Termshow, Term0, Brq48 };

// Opens the key dialog of state.SelectedTerminal modally (through prompts.runDialog).
void openKeyDialog(KeyDialogKind kind, ProgramState& state, MatrixLink& link, UserPrompts& prompts,
                   QWidget* parent);

// What the terminal selection calls to open a key dialog; the main window passes openKeyDialog,
// tests pass a recorder.
using KeyDialogOpener = std::function<void(KeyDialogKind kind, QWidget* parent)>;

}  // namespace kx
