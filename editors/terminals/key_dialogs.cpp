/*
 * Builds the key dialog that matches the requested kind and runs it, so that callers choose by
 * enum value and need none of the dialog classes.
 */
#include "editors/terminals/key_dialogs.h"

#include "editors/terminals/brq48.h"
#include "editors/terminals/term0.h"
#include "editors/terminals/termshow.h"

#include <memory>

namespace kx {

void openKeyDialog(KeyDialogKind kind, ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent) {
    std::unique_ptr<EditorDialog> dlg;
    switch (kind) {
    case KeyDialogKind::Termshow:
        dlg = std::make_unique<TTermshow>(state, link, prompts, parent);
        break;
    case KeyDialogKind::Term0:
        dlg = std::make_unique<TTerm0_show>(state, link, prompts, parent);
        break;
    case KeyDialogKind::Brq48:
        dlg = std::make_unique<Tbrq48_show>(state, link, prompts, parent);
        break;
    }
    // The dialog is owned here and destroyed when this function returns.
    prompts.runDialog(*dlg);
}

}  // namespace kx
