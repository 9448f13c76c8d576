// Load and Save of parameter documents (.json) beside the data files: a document is written
// onto the set it is loaded into, and saved as `kxctl export` writes it.
#pragma once

#include "common/oem_codepage.h"
#include "persist/data_files.h"

#include <QString>
#include <QTemporaryDir>

namespace kx {

class KeyTexts;

// The set of this link (online the matrix's, offline the images) as a document in path; the
// file is replaced only when all of it could be written. error: why not.
// labels: the key texts of the loaded language file, for the faces of keys and macro steps.
bool saveDocumentFile(const ParameterSet& set, const QString& path, const OemCodePage& oem, QString* error,
                      const KeyTexts* labels = nullptr);

// Offline load of a document: imported into the images as they are, then all images replaced
// together (loadOfflineImages on a data file set made of the result). Nothing changes on error.
OfflineLoad loadDocumentOffline(MatrixLink& link, const QString& path, const OemCodePage& oem);

// The current set of the link's banks (online read from the matrix, offline the images).
bool readLinkSet(MatrixLink& link, ParameterSet* set, QString* error);

}  // namespace kx
