// The editor sweep's hand: opens an editor through the main window and clicks every enabled
// button of it and of the sub-dialogs those buttons open, then OK, then closes them.
#pragma once

#include "app/main_window.h"
#include "tests/app/app_fixture.h"

#include <QAbstractButton>
#include <QAbstractPrintDialog>
#include <QDialog>
#include <QFileDialog>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace kxtest {

class DialogWalker {
public:
    // Names of the buttons that are no write path to try: closing, help (starts a program), and
    // the re-read (a successful one lifts the refusal on purpose).
    static bool skipped(const QString& name) {
        static const std::set<QString> names{"OKBtn", "CancelBtn", "HelpBtn", "ReadAgainBtn"};
        return names.count(name) > 0;
    }

    // The prompts run the handler of the moment; a handler may name the next one while it runs.
    void dispatch(ScriptedPrompts& prompts) {
        prompts.onDialog = [this](QDialog& d) {
            const auto handler = onDialog;
            if (handler)
                handler(d);
        };
    }

    // Clicks every enabled button of the dialog (on every page of its tabs), then OK, then
    // closes it. Sub-dialogs the buttons open are walked the same way (each form at most twice
    // per run, so a grid of 500 cameras does not open 500 text dialogs).
    void walk(QDialog& d) {
        // Qt's own dialogs (print set-up, files) are the platform's: the user cancels them here,
        // their buttons open further dialogs of the platform and write nothing of the matrix.
        if (qobject_cast<QAbstractPrintDialog*>(&d) || qobject_cast<QFileDialog*>(&d)) {
            d.reject();
            return;
        }
        reached.insert(d.objectName());
        std::vector<QAbstractButton*> buttons;
        auto collect = [&] {
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                if (b->window() == &d && b->isVisibleTo(&d) &&
                    std::find(buttons.begin(), buttons.end(), b) == buttons.end())
                    buttons.push_back(b);
        };
        collect();
        for (QTabWidget* tabs : d.findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                collect();
            }
        for (QAbstractButton* b : buttons) {
            if (!d.isVisible())
                break;
            if (!skipped(b->objectName()) && b->isEnabled())
                b->click();
        }
        if (d.isVisible()) {
            if (auto* ok = d.findChild<QAbstractButton*>(QStringLiteral("OKBtn")); ok && ok->isEnabled())
                ok->click();
        }
        if (d.isVisible())
            d.reject();
    }
    void walkEverything() {
        onDialog = [this](QDialog& d) {
            if (++opened[d.objectName()] > 2)
                return;
            walk(d);
        };
    }
    // Opens the editor with action as its dialog's action; its sub-dialogs are walked.
    void open(kx::TKX_MAIN& window, const QString& editor, const std::function<void(QDialog&)>& action) {
        onDialog = [this, action](QDialog& d) {
            walkEverything();
            action(d);
        };
        window.EditorButtonClick(editor);
    }

    std::function<void(QDialog&)> onDialog;
    std::set<QString> reached;
    std::map<QString, int> opened;
};

}  // namespace kxtest
