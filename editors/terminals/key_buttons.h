// Key buttons of the keyboard dialogs: the key's picture from the installation directory, or
// its label as the plain button's text; the hint on hover. A missing picture file draws the key plainly.
#pragma once

#include "editors/terminals/key_codes.h"

#include <QString>
#include <QToolButton>

namespace kx {

QToolButton* makeKeyButton(const QString& name, QWidget* parent);
// Shows a key: picture n + ".bmp" without caption, else "0.bmp" with the label as caption.
void showKeyFace(QToolButton* button, const KeyFace& face, const QString& installDir, int code,
                 const QString& hintPrefix = QString());
// The picture of a keyboard, scaled to height; an empty pixmap when the file is missing.
QPixmap keyboardPicture(const QString& installDir, const QString& fileName, int height);

}  // namespace kx
