// UNTIL MERGE ONLY: stands in for openKeyDialog (key_dialogs.cpp) and openMacroSelection
// (macro_select.cpp) so that this branch links; both show nothing. Delete at merge.
#include "editors/terminals/key_dialogs.h"

namespace kx {

void openKeyDialog(KeyDialogKind, ProgramState&, MatrixLink&, UserPrompts&, QWidget*) {}
void openMacroSelection(ProgramState&, MatrixLink&, UserPrompts&, QWidget*) {}

}  // namespace kx
