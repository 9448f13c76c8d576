#include "common/settings_file.h"

#include "common/atomic_file.h"
#include "common/bounded_file.h"
#include "common/text_codec.h"

#include <QFile>
#include <QFileInfo>

namespace kx {

// The position in the list is the record number, so inserting or removing an entry shifts all
// later settings.
std::vector<QByteArray> defaultSettingsRecords(SettingsCreator creator) {
    if (creator == SettingsCreator::MainProgram) {
        return {"deutsch", "0",  "nix.exe", "0",  "KX900.BMP", defaultMatrixAddress(),
                "OPTION2.EXE", "ALARM2.DAT", "0", "192", "0", "0",
                "12", "13", ",e,8,2", "15", "16", "17",
                "18", "19", "20", "21", "22", "23"};
    }
    std::vector<QByteArray> r = {"deutsch", "0",  "nix.exe", "0",  "KX9_16.BMP", "OPTION1.EXE",
                                 "OPTION2.EXE", "ALARM2.DAT", "0", "192", "0", "12",
                                 "13", "14", "15", "16", "17", "18",
                                 "19", "20", "21", "22", "23", "24"};
    // The list above has 24 entries, so the first one added lands at index 24 and each of these
    // texts equals its record number.
    for (int n = rec::FirstBrq; n <= rec::LastBrq; ++n)
        r.push_back(QByteArray::number(n));
    return r;
}

QByteArray defaultMatrixAddress() { return "192.168.1.200"; }

QString settingsTextToString(const QByteArray& text) { return fromWindows1252(text); }
// The cut comes after the conversion, so the limit counts stored bytes.
QByteArray stringToSettingsText(const QString& s) { return toWindows1252(s).left(SettingsMaxText); }

namespace {

// Builds a full record padded with zeros: "0" becomes 01 30 and 29 zero bytes, and an empty text
// gives 31 zero bytes. Cutting to 30 keeps both the length byte and the copy within the record.
QByteArray makeRecord(const QByteArray& text) {
    QByteArray r(SettingsRecordSize, '\0');
    const QByteArray t = text.left(SettingsMaxText);
    r[0] = static_cast<char>(t.size());
    std::copy(t.begin(), t.end(), r.begin() + 1);
    return r;
}

}  // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

bool SettingsFile::exists() const { return QFileInfo(path_).isFile(); }

int SettingsFile::recordCount() const {
    QFileInfo fi(path_);
    if (!fi.isFile()) {
        error_ = QStringLiteral("%1: file not found").arg(path_);
        return -1;
    }
    // The division drops a partial record at the end: 100 bytes count as 3 records, with 7 bytes
    // left over.
    return static_cast<int>(fi.size() / SettingsRecordSize);
}

bool SettingsFile::createIfMissing(SettingsCreator creator) {
    if (exists())
        return true;
    const QFileInfo fi(path_);
    if (fi.isDir()) {
        error_ = QStringLiteral("%1 is a directory, not a settings file").arg(path_);
        return false;
    }
    if (fi.exists()) {
        error_ = QStringLiteral("%1 is not a regular file").arg(path_);
        return false;
    }
    QByteArray all;
    for (const QByteArray& t : defaultSettingsRecords(creator))
        all += makeRecord(t);
    // The whole file appears or none does (no empty file after a full disk), and a file that
    // appeared in the meantime is never replaced.
    QString why;
    if (!createFileAtomically(path_, all, DefaultFilePermissions, &why)) {
        error_ = why;
        return false;
    }
    return true;
}

std::optional<SettingsRecord> SettingsFile::read(int n) const {
    if (n < 0) {
        error_ = QStringLiteral("%1: no record %2").arg(path_).arg(n);
        return std::nullopt;
    }
    QFile f;
    const FileStatus opened = openRegularFile(f, path_, QIODevice::ReadOnly, file_limit::Settings);
    if (opened.check == FileCheck::Missing) {
        error_ = QStringLiteral("%1: file not found").arg(path_);
        return std::nullopt;
    }
    if (!opened.ok()) {
        error_ = QStringLiteral("%1: cannot open (%2)").arg(path_, opened.error);
        return std::nullopt;
    }
    const qint64 offset = qint64(n) * SettingsRecordSize;
    if (f.size() < offset + SettingsRecordSize) {
        error_ = QStringLiteral("%1: record %2 lies beyond the end of the file (%3 records)")
                     .arg(path_)
                     .arg(n)
                     .arg(f.size() / SettingsRecordSize);
        return std::nullopt;
    }
    if (!f.seek(offset)) {
        error_ = QStringLiteral("%1: cannot seek to record %2").arg(path_).arg(n);
        return std::nullopt;
    }
    const QByteArray raw = f.read(SettingsRecordSize);
    if (raw.size() != SettingsRecordSize) {
        error_ = QStringLiteral("%1: cannot read record %2 (%3)").arg(path_).arg(n).arg(f.errorString());
        return std::nullopt;
    }
    SettingsRecord r;
    r.raw = raw;
    int len = static_cast<unsigned char>(raw[0]);
    if (len > SettingsMaxText) {
        r.lengthDamaged = true;
        len = SettingsMaxText;
    }
    r.text = raw.mid(1, len);
    return r;
}

// The fallback stands in only for a failed read; a record that is present but empty returns an
// empty text.
QByteArray SettingsFile::readText(int n, const QByteArray& fallback) const {
    auto r = read(n);
    return r ? r->text : fallback;
}

SettingsFile::WriteResult SettingsFile::write(int n, const QByteArray& text) {
    if (n < 0) {
        error_ = QStringLiteral("%1: no record %2").arg(path_).arg(n);
        return WriteResult::Failed;
    }
    if (!exists())
        return WriteResult::SkippedMissingFile;
    const qint64 offset = qint64(n) * SettingsRecordSize;
    if (offset + SettingsRecordSize > file_limit::Settings) {
        error_ = QStringLiteral("%1: record %2 lies beyond what a settings file holds").arg(path_).arg(n);
        return WriteResult::Failed;
    }
    // The file is changed as a whole: its bytes with the one record changed go into a new file
    // that replaces it once it is on the disk, so a full disk leaves the old file as it was.
    QByteArray all;
    QString why;
    if (!readBoundedFile(path_, file_limit::Settings, &all, &why)) {
        error_ = QStringLiteral("%1: cannot open for writing (%2)").arg(path_, why);
        return WriteResult::Failed;
    }
    const qint64 size = all.size();
    // A partial record at the end of the file is completed, never cut off.
    const qint64 wholeEnd = (size / SettingsRecordSize) * SettingsRecordSize;
    QByteArray record;
    if (size >= offset + SettingsRecordSize) {
        record = all.mid(offset, SettingsRecordSize);
    } else {
        // Fill the gap between the last whole record and this one with empty records, keeping
        // the bytes of a trailing partial record in place.
        if (offset > wholeEnd) {
            QByteArray gap;
            for (qint64 at = wholeEnd; at < offset; at += SettingsRecordSize)
                gap += makeRecord({});
            const QByteArray part = all.mid(wholeEnd);
            gap.replace(0, part.size(), part);
            all = all.left(wholeEnd) + gap;
        }
        record = makeRecord({});
        const QByteArray part = all.mid(offset);
        record.replace(0, part.size(), part);
        all.truncate(offset);
        all += QByteArray(SettingsRecordSize, '\0');
    }
    const QByteArray t = text.left(SettingsMaxText);
    record[0] = static_cast<char>(t.size());
    std::copy(t.begin(), t.end(), record.begin() + 1);
    all.replace(offset, SettingsRecordSize, record);
    if (!replaceFileAtomically(path_, all, &why)) {
        error_ = QStringLiteral("%1: cannot write record %2 (%3)").arg(path_).arg(n).arg(why);
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

bool SettingsFile::appendToolRecords() {
    const int count = recordCount();
    if (count < 0)
        return false;
    // Begins at the first record not present in full, so 24 records gain 24..33 and 34 or more
    // gain nothing. It stops at the first failure; records already appended stay, and another call
    // carries on after them.
    for (int n = count; n <= rec::LastBrq; ++n) {
        if (write(n, QByteArray::number(n)) != WriteResult::Written)
            return false;
    }
    return true;
}

std::vector<int> SettingsFile::phoneBookRecords() const {
    std::vector<int> out;
    const int count = recordCount();
    // A count of -1 skips the loop, so an unreadable file gives an empty list.
    for (int n = rec::FirstPhoneBook; n < count; ++n) {
        auto r = read(n);
        // The colon must be at index 0..10; a record that cannot be read is passed over.
        if (r && r->text.left(11).contains(':'))
            out.push_back(n);
    }
    return out;
}

int SettingsFile::phoneBookFreeSlot() const {
    const int count = recordCount();
    for (int n = rec::FirstPhoneBook; n < count; ++n) {
        auto r = read(n);
        // An empty record does not count as free; the three blanks must be part of the text.
        if (r && r->text.startsWith("   "))
            return n;
    }
    // With no free slot the count is the next record number, which write() appends; -1 means the
    // file could not be read.
    return count < 0 ? -1 : count;
}

}  // namespace kx
