// Every text a user reads in a window: its title, labels, buttons, group titles, tab titles,
// list choices and hover hints. For checks of which language a window shows.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace kx {

// ownWindowOnly leaves out the widgets of other windows that w happens to parent (dialogs that
// live for the whole run as children of the main window and take their captions when shown).
inline QStringList captionsOf(const QWidget& w, bool ownWindowOnly = false) {
    QStringList r{w.windowTitle(), w.toolTip()};
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        if (ownWindowOnly && c->window() != &w)
            continue;
        r << c->toolTip();
        if (auto* l = qobject_cast<const QLabel*>(c))
            r << l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(c))
            r << b->text();
        else if (auto* g = qobject_cast<const QGroupBox*>(c))
            r << g->title();
        else if (auto* t = qobject_cast<const QTabWidget*>(c))
            for (int i = 0; i < t->count(); ++i)
                r << t->tabText(i);
        else if (auto* box = qobject_cast<const QComboBox*>(c))
            for (int i = 0; i < box->count(); ++i)
                r << box->itemText(i);
    }
    return r;
}

}  // namespace kx
