#include "app/named_compare.h"

#include "common/language_lines.h"

#include <QHeaderView>
#include <array>

namespace kx {

namespace {

struct AreaCaption {
    const char* area;
    const char* german;
};
// In the order of the language lines DocumentAreaFirst..DocumentAreaLast.
constexpr std::array<AreaCaption, lang::DocumentAreaLast - lang::DocumentAreaFirst + 1> kAreas = {{
    {"base", "Basisparameter"},
    {"sub_stations", "Unterstationen"},
    {"clock", "Daueruhren"},
    {"cameras", "Kameratexte"},
    {"alarm_areas", "Alarmbereiche"},
    {"terminals", "Bediengeräte"},
    {"unassigned", "Nicht zugeordnete Bytes"},
}};

}  // namespace

QString documentAreaCaption(const QString& area, const ProgramState& state) {
    for (size_t i = 0; i < kAreas.size(); ++i)
        if (area == QLatin1String(kAreas[i].area))
            return state.text(lang::DocumentAreaFirst + static_cast<int>(i), QString::fromUtf8(kAreas[i].german));
    return area;
}

void fillNamedChanges(QTreeWidget* list, const std::vector<FieldChange>& changes, const ProgramState& state) {
    list->clear();
    QTreeWidgetItem* group = nullptr;
    for (const FieldChange& c : changes) {
        if (!group || group->data(0, Qt::UserRole).toString() != c.area) {
            group = new QTreeWidgetItem(list, {documentAreaCaption(c.area, state)});
            group->setData(0, Qt::UserRole, c.area);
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
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                r.insert(group->child(i)->data(0, Qt::UserRole).toString());
    }
    return r;
}

}  // namespace kx
