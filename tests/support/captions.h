// Every text a user reads in a window: its title, labels, buttons, group titles, tab titles and
// hover hints; for tests that check which language a window shows.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace kxtest {

inline QStringList captionsOf(const QWidget& w) {
    QStringList r{w.windowTitle(), w.toolTip()};
    for (const QWidget* c : w.findChildren<QWidget*>()) {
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
    }
    return r;
}

}  // namespace kxtest
