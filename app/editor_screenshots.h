// Pictures of the editor dialogs for the screenshot tool, on a parameter set (the demo set) in
// temporary offline images.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kx {

class TKX_MAIN;

// Shows each editor dialog of this build once and hands it to save(widget, path) with a path
// in outDir. The window's link works offline meanwhile, on images made from `set` (a bank-1
// image of a parameter data file's size) with a few additions that show what some dialogs can
// hold (keyboards of other models, sub-stations, macros, interfaces); it is set back afterwards.
// True when every save succeeded.
bool renderEditorScreenshots(TKX_MAIN& window, const QString& outDir, const QByteArray& set,
                             const std::function<bool(QWidget*, const QString&)>& save);

}  // namespace kx
