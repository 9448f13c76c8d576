// Helpers of the installation tool's tests: file contents, snapshots of a directory tree, and
// the window with its message boxes recorded instead of shown.
#pragma once

#include "tool/tform1.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

namespace kxtest {

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every file and directory under root (by relative path) with the file's bytes: two equal
// snapshots mean that nothing was created, removed or changed in between.
inline QMap<QString, QByteArray> treeSnapshot(const QString& root) {
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path),
                   QFileInfo(path).isDir() ? QByteArray("<dir>") : fileBytes(path));
    }
    return out;
}

class RecordingForm : public TForm1 {
public:
    using TForm1::TForm1;
    QStringList messages;

protected:
    void showMessage(const QString& text) override { messages << text; }
};

}  // namespace kxtest
