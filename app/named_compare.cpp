/*
 * Turns a list of field differences into a two-level tree with ticks and reads the ticks back as a
 * set of paths. The area key and the field path travel in Qt::UserRole of column 0, so grouping
 * and result do not depend on the translated captions on screen.
 */
#include "app/named_compare.h"

#include "common/language_lines.h"

#include <QHeaderView>
#include <array>

namespace kx {

namespace {

struct AreaCaption {
    const char* area;
    int line;
    const char* german;
};
// The second value is the caption's line in the language text and the third its German fallback.
// Offsets such as DocumentAreaScu + 1 need the captions of a block to stay on consecutive lines.
constexpr std::array<AreaCaption, 18> kAreas = {{
    {"base", lang::DocumentAreaFirst, "Basisparameter"},
    {"sub_stations", lang::DocumentAreaFirst + 1, "Unterstationen"},
    {"clock", lang::DocumentAreaFirst + 2, "Daueruhren"},
    {"cameras", lang::DocumentAreaFirst + 3, "Kameras und Kameratexte"},
    {"alarm_areas", lang::DocumentAreaFirst + 4, "Alarmbereiche"},
    {"terminals", lang::DocumentAreaFirst + 5, "Bediengeräte"},
    {"unassigned", lang::DocumentAreaLast, "Nicht zugeordnete Bytes"},
    {"scu", lang::DocumentAreaScu, "Kamerasteuerung (SCU)"},
    {"outputs", lang::DocumentAreaScu + 1, "Videoausgänge"},
    {"alarm_base", lang::DocumentAreaScu + 2, "Alarm-Basisparameter"},
    {"alarm_reset", lang::DocumentAreaAlarmReset, "Alarmrücksetzung"},
    {"sequences", lang::DocumentAreaAlarmReset + 1, "Kameraumläufe"},
    {"macros", lang::DocumentAreaAlarmReset + 2, "Makros"},
    {"display", lang::DocumentAreaDisplay, "Terminalanzeige"},
    {"detector_lines", lang::DocumentAreaDetectorLines, "Meldelinien"},
    {"alarm_mapping", lang::DocumentAreaAlarmMapping, "Zuordnung AZT <-> Alarm"},
    {"interfaces", lang::DocumentAreaInterfaces, "Lampentableaus und Schnittstellen"},
    {"sequence_masks", lang::DocumentAreaSequenceMasks, "Bildumlauf-Kameras"},
}};

}  // namespace

QString documentAreaCaption(const QString& area, const ProgramState& state) {
    for (const AreaCaption& a : kAreas)
        if (area == QLatin1String(a.area))
            return state.text(a.line, QString::fromUtf8(a.german));
    // An area without a table entry appears under its raw key, so its fields are still listed.
    return area;
}

void fillNamedChanges(QTreeWidget* list, const std::vector<FieldChange>& changes, const ProgramState& state) {
    list->clear();
    QTreeWidgetItem* group = nullptr;
    for (const FieldChange& c : changes) {
        // Compares with the last group only, so changes must arrive grouped by area: base, clock,
        // base would give three groups, two of them for base.
        if (!group || group->data(0, Qt::UserRole).toString() != c.area) {
            group = new QTreeWidgetItem(list, {documentAreaCaption(c.area, state)});
            group->setData(0, Qt::UserRole, c.area);
            // With auto-tristate the group's tick follows its children, and ticking the group
            // ticks them all.
            group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            group->setExpanded(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* item = new QTreeWidgetItem(group, {c.path, c.oldValue, c.newValue});
        item->setData(0, Qt::UserRole, c.path);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
    list->resizeColumnToContents(0);
}

std::set<QString> tickedPaths(const QTreeWidget* list) {
    std::set<QString> r;
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = list->topLevelItem(g);
        // A partly ticked group contributes just its ticked children.
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                r.insert(group->child(i)->data(0, Qt::UserRole).toString());
    }
    return r;
}

}  // namespace kx
