#include "editors/terminals/key_buttons.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

namespace kx {

QToolButton* makeKeyButton(const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFixedSize(84, 46);
    b->setIconSize(QSize(36, 36));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    return b;
}

namespace {

// A short text for a picture key whose picture file is missing.
QString plainPictureText(int code) {
    // The numbering restarts at 1 in both ranges: code 62 gives "P/T 3" and code 70 gives "Obj.
    // 3".
    if (code >= 60 && code <= 67)
        return QStringLiteral("P/T %1").arg(code - 59);
    if (code >= 68 && code <= 71)
        return QStringLiteral("Obj. %1").arg(code - 67);
    return QStringLiteral("#%1").arg(code);
}

}  // namespace

void showKeyFace(QToolButton* button, const KeyFace& face, const QString& installDir, int code,
                 const QString& hintPrefix) {
    button->setToolTip(hintPrefix + face.hint);
    if (face.picture) {
        const QPixmap pm(installDir + QString::number(face.picture) + QStringLiteral(".bmp"));
        if (!pm.isNull()) {
            button->setIcon(QIcon(pm));
            button->setIconSize(QSize(36, 36));
            button->setText(QString());
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            return;
        }
        button->setIcon(QIcon());
        button->setText(plainPictureText(code));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    // A text key is the plain button with its label: a small blank-key picture beside the label
    // would read as an empty check box.
    button->setIcon(QIcon());
    button->setText(face.label);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}

QPixmap keyboardPicture(const QString& installDir, const QString& fileName, int height) {
    const QPixmap pm(installDir + fileName);
    if (pm.isNull())
        return {};
    return pm.scaledToHeight(height, Qt::SmoothTransformation);
}

}  // namespace kx
