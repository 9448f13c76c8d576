// The named list of the comparison dialog: the fields in which the file differs from the matrix,
// grouped by area, with the matrix's and the file's value and a tick per field and per area.
#pragma once

#include "document/parameter_document.h"
#include "ui/program_state.h"

#include <QTreeWidget>
#include <set>
#include <vector>

namespace kx {

// The caption of a document area ("base", "cameras", ...) in the program's language.
QString documentAreaCaption(const QString& area, const ProgramState& state);
// One group per area in document order, every field ticked; the path is the first column.
void fillNamedChanges(QTreeWidget* list, const std::vector<FieldChange>& changes, const ProgramState& state);
// The paths of the ticked fields.
std::set<QString> tickedPaths(const QTreeWidget* list);

}  // namespace kx
