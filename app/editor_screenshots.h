// Pictures of the editor dialogs for the screenshot tool, on a small demonstration parameter
// set in temporary offline images.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kx {

class TKX_MAIN;

// Shows each editor dialog of this build once and hands it to save(widget, path) with a path
// in outDir. The window's link works offline on the demonstration images meanwhile and is set
// back afterwards. True when every save succeeded.
bool renderEditorScreenshots(TKX_MAIN& window, const QString& outDir,
                             const std::function<bool(QWidget*, const QString&)>& save);

}  // namespace kx
