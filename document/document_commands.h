// kxctl export, import FILE and diff --named FILE: the parameter document on a connected link.
#pragma once

#include "common/oem_codepage.h"
#include "link/matrix_link.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kx {

class KeyTexts;

struct DocumentCommandResult {
    int exitCode = 0;    // 0 done (diff: equal), 1 link, 2 file or refusal, 3 diff: different
    QString error;       // one line for stderr when the command failed
    QByteArray output;   // for stdout
    QStringList notes;   // said on stderr also when the command succeeded
};

struct DocumentCommand {
    QString name;  // "export", "import" or "diff"
    QString file;
    bool offline = false;
    // Client mode: true once the server acknowledged every write.
    std::function<bool()> writesLanded;
    // export: the language file's key texts for the faces of keys and macro steps (none: left out).
    const KeyTexts* labels = nullptr;
};

// Runs the command once the link is connected (or offline). export and diff never write.
DocumentCommandResult runDocumentCommand(MatrixLink& link, const DocumentCommand& cmd, const OemCodePage& oem);

}  // namespace kx
