/*
 * Reads and writes the tool's options as records of the settings file and sets the PIN together
 * with them. Reading first creates the file or extends a short one, then turns each record's text
 * into a flag; writing turns the flags back into texts. A save checks the settings file, then
 * writes the PIN file, then the options, and stops at the first failure. The run without a window
 * puts its own checks before this and saves the options it has just read. Failures come back as a
 * false or empty result with a text in error.
 */
#include "tool/pino_model.h"

#include "common/pin_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace kx::pino {

namespace {

// Callers may pass null for error when they don't want the text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

}  // namespace

QString settingsPath(const QString& installDir) {
    return QDir(installDir).filePath(QString::fromLatin1(SettingsFileName));
}

// This is more than a read: it can create the settings file and append records to it. Any failure
// gives nullopt, never partly filled options.
std::optional<PinoOptions> readPinoOptions(const QString& installDir, QString* error) {
    SettingsFile file(settingsPath(installDir));
    if (!file.createIfMissing(SettingsCreator::InstallationTool)) {
        setError(error, file.lastError());
        return std::nullopt;
    }
    if (!file.read(rec::LastBrq)) {
        // Too short (a file the main program created): append the tool's records. Any other
        // reason the record cannot be read is an error.
        const int count = file.recordCount();
        // A negative count means the records could not be counted, and a count above LastBrq means
        // the file is long enough. In both cases the read failed for another reason, and appending
        // would not help.
        if (count < 0 || count > rec::LastBrq || !file.appendToolRecords()) {
            setError(error, file.lastError());
            return std::nullopt;
        }
    }
    PinoOptions options;
    for (int i = 0; i < OptionBoxCount; ++i) {
        const auto r = file.read(OptionBoxes[i].record);
        if (!r) {
            setError(error, file.lastError());
            return std::nullopt;
        }
        // Only the exact checked text sets the flag. Any other text reads as unchecked, and the
        // next save replaces it with the box's unchecked text.
        options.option[i] = r->text == OptionBoxes[i].checked;
    }
    for (int i = 0; i < BrqBoxCount; ++i) {
        const auto r = file.read(rec::FirstBrq + i);
        if (!r) {
            setError(error, file.lastError());
            return std::nullopt;
        }
        options.brq[i] = r->text == BrqChecked;
    }
    return options;
}

bool settingsWritable(const QString& installDir, QString* error) {
    const QString path = settingsPath(installDir);
    QFile f(path);
    // This check comes first because opening for reading and writing would create a missing file.
    if (!f.exists()) {
        setError(error, QStringLiteral("%1: file not found").arg(path));
        return false;
    }
    // ReadWrite does not truncate, so the test leaves the contents as they are.
    if (!f.open(QIODevice::ReadWrite)) {
        setError(error, QStringLiteral("%1: cannot open for writing (%2)").arg(path, f.errorString()));
        return false;
    }
    return true;
}

// Writes record by record and stops at the first failure; records already written keep their new
// text.
bool writePinoOptions(const QString& installDir, const PinoOptions& options, QString* error) {
    SettingsFile file(settingsPath(installDir));
    // Writes one record and turns the three possible results into true or false. A missing file
    // gets its own message, other failures the one kept by file.
    auto put = [&](int record, const char* text) {
        switch (file.write(record, text)) {
        case SettingsFile::WriteResult::Written:
            return true;
        case SettingsFile::WriteResult::SkippedMissingFile:
            setError(error, QStringLiteral("%1: file not found").arg(file.path()));
            return false;
        case SettingsFile::WriteResult::Failed:
            break;
        }
        setError(error, file.lastError());
        return false;
    };
    for (int i = 0; i < OptionBoxCount; ++i) {
        const BoxRecord& b = OptionBoxes[i];
        // The two texts are looked up for each box, while the brq boxes below share one pair.
        if (!put(b.record, options.option[i] ? b.checked : b.unchecked))
            return false;
    }
    for (int i = 0; i < BrqBoxCount; ++i) {
        if (!put(rec::FirstBrq + i, options.brq[i] ? BrqChecked : BrqUnchecked))
            return false;
    }
    return true;
}

bool savePinAndOptions(const QString& installDir, const QString& pin, const PinoOptions& options,
                       QString* error) {
    // The order matters: each step runs only if the one before succeeded, so a settings file that
    // can't be opened for writing stops the save before the PIN file is touched.
    return settingsWritable(installDir, error) && writePinFile(installDir, pin, error) &&
           writePinoOptions(installDir, options, error);
}

bool setPinWithoutWindow(const QString& installDir, const QString& pin, QString* error) {
    if (!isValidPinEntry(pin)) {
        setError(error, QStringLiteral("No valid PIN-CODE: \"%1\" (five or more decimal digits, "
                                       "the first five are the PIN)")
                            .arg(pin));
        return false;
    }
    // The directory must take new files: the PIN file is replaced by writing a new one beside it.
    const QFileInfo dir(installDir);
    if (!dir.isDir()) {
        setError(error, QStringLiteral("%1: no such directory").arg(QDir::cleanPath(installDir)));
        return false;
    }
    {
        // The probe gets a unique name in place of the X's and is deleted at the end of this
        // block, before anything else is written.
        QTemporaryFile probe(QDir(installDir).filePath(QStringLiteral("kx_pino.XXXXXX")));
        if (!probe.open()) {
            setError(error, QStringLiteral("%1: cannot write in this directory (%2)")
                                .arg(QDir::cleanPath(installDir), probe.errorString()));
            return false;
        }
    }
    const QFileInfo pinFile(QDir(installDir).filePath(QString::fromLatin1(PinFileName)));
    // A directory, for example, could bear the PIN file's name, and a new file could not take its
    // place.
    if (pinFile.exists() && !pinFile.isFile()) {
        setError(error, QStringLiteral("%1: not a file").arg(pinFile.filePath()));
        return false;
    }
    const QFileInfo settings(settingsPath(installDir));
    // A missing settings file is no error here, since readPinoOptions() creates it. An existing
    // one is tested first because that call may already append to it.
    if (settings.exists() && !settingsWritable(installDir, error))
        return false;

    const auto options = readPinoOptions(installDir, error);
    return options && savePinAndOptions(installDir, pin, *options, error);
}

bool isValidPinEntry(const QString& text) {
    for (const QChar c : text) {
        // Compares with the ASCII digits because QChar::isDigit() also accepts digits of other
        // scripts.
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    // The length is a minimum: with a PinLength of 5, "12345" and "1234567" pass, while "1234" and
    // an empty text don't.
    return text.size() >= PinLength;
}

}  // namespace kx::pino
