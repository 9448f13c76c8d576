/*
 * Runs export, diff and import of a parameter document against one link, and reports through a
 * result of exit code, output, notes and error text. The three commands share a start: the base
 * parameters are read, then the banks that belong to the set. Export prints that set, diff
 * compares it with the file field by field, and import uploads the blocks in which the file's set
 * differs from it.
 */
#include "document/document_commands.h"

#include "document/parameter_document.h"
#include "persist/data_files.h"

#include <QFile>
#include <QFileInfo>

namespace kx {

namespace {

constexpr int ExitOk = 0;
constexpr int ExitLink = 1;
constexpr int ExitFile = 2;
constexpr int ExitDiffer = 3;

DocumentCommandResult failed(int code, const QString& error) {
    DocumentCommandResult r;
    r.exitCode = code;
    r.error = error;
    return r;
}

}  // namespace

DocumentCommandResult runDocumentCommand(MatrixLink& link, const DocumentCommand& cmd, const OemCodePage& oem) {
    // Offline a block the images cannot give or take is a file error, online a link failure.
    const int readFailure = cmd.offline ? ExitFile : ExitLink;
    const QString source = cmd.offline ? QStringLiteral("offline images") : QStringLiteral("matrix");
    link.ReadBaseParameters();
    // Offline the state of LinkOk does not count, since the images stand in for the matrix. Online
    // a read without a failed block is still refused when the link is down.
    if (link.BlockFailed || (!cmd.offline && !link.LinkOk))
        return failed(readFailure, QStringLiteral("reading the base parameters of the %1 failed").arg(source));

    const std::vector<int> banks = parameterSetBanks(link);
    ParameterSet matrix;
    // TransferBusy is set just around the transfer and cleared before the outcome is looked at, so
    // the early return on a failed read does not leave it set.
    link.TransferBusy = true;
    const TransferOutcome read = readMatrixSet(link, banks, &matrix);
    link.TransferBusy = false;
    if (!read.ok)
        return failed(readFailure, QStringLiteral("reading the %1 failed at %2, after %3 good blocks; nothing was written")
                                       .arg(source, read.message)
                                       .arg(read.blocksDone));

    DocumentCommandResult r;
    if (cmd.name == QLatin1String("export")) {
        const DocumentResult doc = exportDocument(matrix, oem, cmd.labels);
        if (!doc.ok)
            return failed(ExitFile, doc.error);
        r.output = writeDocument(doc.doc);
        return r;
    }

    ParameterSet file;
    QString error;
    if (cmd.name == QLatin1String("import") && !isDocumentFile(cmd.file))
        return failed(ExitFile, QStringLiteral("%1: import takes a parameter document (.json); upload writes a data file").arg(cmd.file));
    // The matrix's own set is the base a document is applied to, so fields the document leaves out
    // come out equal to the matrix. A data file is taken as it is instead.
    if (!readSetOrDocument(cmd.file, matrix, banks, oem, &file, &error))
        return failed(ExitFile, error);

    if (cmd.name == QLatin1String("diff")) {
        // Both sides go through exportDocument, so a data file and a document are compared by the
        // same field names and the same text form of their values.
        const DocumentResult a = exportDocument(matrix, oem);
        const DocumentResult b = exportDocument(file, oem);
        if (!a.ok || !b.ok)
            return failed(ExitFile, a.ok ? b.error : a.error);
        const QString mismatch = matrixMismatch(documentMatrix(a.doc), documentMatrix(b.doc));
        if (!mismatch.isEmpty())
            r.notes << QStringLiteral("warning: the file is of another matrix (%1: matrix / file)").arg(mismatch);
        const std::vector<FieldChange> changes = namedDiff(a.doc, b.doc);
        QString out;
        for (const FieldChange& c : changes)
            out += changeLine(c) + QLatin1Char('\n');
        out += changeSummaryLine(static_cast<int>(changes.size())) + QLatin1Char('\n');
        r.output = out.toUtf8();
        r.exitCode = changes.empty() ? ExitOk : ExitDiffer;
        return r;
    }

    // import: the blocks in which the document changed the set, as upload --changed writes them.
    const UploadPlan plan = changedUploadPlan(link, file, matrix);
    link.TransferBusy = true;
    const TransferOutcome written = runUpload(link, plan);
    link.TransferBusy = false;
    // The acknowledgement is asked for after an upload that reported success, and just when the
    // caller supplied the function. A block counted as written may still be unconfirmed in client
    // mode.
    if (written.ok && cmd.writesLanded && !cmd.writesLanded())
        return failed(ExitLink, QStringLiteral("import through the server failed: a write was not acknowledged"));
    if (!written.ok)
        return failed(cmd.offline ? ExitFile : ExitLink,
                      QStringLiteral("import failed at %1, after %2 good blocks; the %3 keeps the blocks written so far")
                          .arg(written.message)
                          .arg(written.blocksDone)
                          .arg(source));
    r.output = QStringLiteral("import %1: wrote %2 of %3 blocks\n")
                   .arg(cmd.file)
                   .arg(written.blocksDone)
                   .arg(plan.fullBlockCount)
                   .toUtf8();
    return r;
}

}  // namespace kx
