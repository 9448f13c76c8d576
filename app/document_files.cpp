/*
 * Moves parameter documents to and from whole bank sets. Loading takes the link's current set as
 * the base, applies the document and hands the result to the offline load as temporary data files.
 */
#include "app/document_files.h"

#include "document/parameter_document.h"

#include <QDir>

namespace kx {

bool readLinkSet(MatrixLink& link, ParameterSet* set, QString* error) {
    const bool busyBefore = link.TransferBusy;
    link.TransferBusy = true;
    const TransferOutcome r = readMatrixSet(link, parameterSetBanks(link), set);
    // Restores the earlier value instead of false, so a caller that had already marked the link
    // busy keeps it so.
    link.TransferBusy = busyBefore;
    if (!r.ok)
        *error = r.message;
    return r.ok;
}

bool saveDocumentFile(const ParameterSet& set, const QString& path, const OemCodePage& oem, QString* error,
                      const KeyTexts* labels) {
    const DocumentResult doc = exportDocument(set, oem, labels);
    if (!doc.ok) {
        *error = doc.error;
        return false;
    }
    FileSetReplacement files;
    // Nothing is committed unless staging succeeded.
    if (!files.stage(path, writeDocument(doc.doc)) || !files.commit()) {
        *error = files.error();
        return false;
    }
    return true;
}

OfflineLoad loadDocumentOffline(MatrixLink& link, const QString& path, const OemCodePage& oem) {
    OfflineLoad r;
    ParameterSet images;
    if (!readLinkSet(link, &images, &r.error))
        return r;
    ParameterSet set;
    if (!readSetOrDocument(path, images, parameterSetBanks(link), oem, &set, &r.error))
        return r;
    // The result as a data file set of its own, which the offline load takes whole or not at all.
    QTemporaryDir dir;
    // The directory is removed when this function returns, so loadOfflineImages has to finish with
    // the files before that.
    const QString main = dir.path() + QStringLiteral("/document.dat");
    FileSetReplacement files;
    // Bank 1 goes to document.dat itself, banks 2 to 4 to its companion names; banks not held are
    // left out.
    for (int b = 1; b <= 4; ++b)
        if (set.holds(b) && !files.stage(b == 1 ? main : companionPath(main, b), set.bank[b])) {
            r.error = files.error();
            return r;
        }
    if (!dir.isValid() || !files.commit()) {
        r.error = files.error();
        return r;
    }
    return loadOfflineImages(link, main);
}

}  // namespace kx
