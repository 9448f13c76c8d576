// The settings file "kxw.ini": a file of 31-byte records, each a length-prefixed text
// (byte 0 = length 0..30, bytes 1..30 the characters in the Windows code page, the rest
// of a record not significant). Record n sits at byte offset 31 * n; there is no header.
//
// Every access opens the file, touches one record and closes it again. A write changes the
// bytes of its own record only: the file's other bytes are kept as they are, and the changed
// file replaces the old one only once it is whole on the disk (a full disk changes nothing).
// Only a regular file of at most 1 MiB is read (see common/bounded_file.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kx {

inline constexpr int SettingsRecordSize = 31;
inline constexpr int SettingsMaxText = 30;
inline constexpr const char* SettingsFileName = "kxw.ini";

// Record numbers of the fixed records.
namespace rec {
inline constexpr int Language = 0;
inline constexpr int Connection = 1;
inline constexpr int PalNtsc = 3;
inline constexpr int Picture = 4;
inline constexpr int MatrixAddress = 5;
inline constexpr int LastDataFile = 7;
inline constexpr int BaudCode = 9;
inline constexpr int TerminalPin = 10;
inline constexpr int Lp44 = 11;
inline constexpr int Modem = 12;
inline constexpr int LineFormat = 14;
inline constexpr int BelvasLink = 15;
inline constexpr int GalmorLink = 16;
inline constexpr int ServerRole = 17;
inline constexpr int ClientRole = 18;
inline constexpr int ServerAddress = 19;
inline constexpr int VideoApi = 20;
inline constexpr int TelLive = 21;
inline constexpr int HazardLink = 22;
inline constexpr int SmallMatrix = 23;
inline constexpr int FirstBrq = 24;   // operator terminals 1..10: records 24..33
inline constexpr int LastBrq = 33;
inline constexpr int FirstPhoneBook = 17;
}  // namespace rec

// Which program creates the file: the two write different defaults.
enum class SettingsCreator { MainProgram, InstallationTool };

// Default record texts of the creator (24 records for the main program, 34 for the tool).
std::vector<QByteArray> defaultSettingsRecords(SettingsCreator creator);

// The network address written into record 5 by the main program's defaults.
QByteArray defaultMatrixAddress();

struct SettingsRecord {
    QByteArray text;        // the significant characters (at most 30)
    QByteArray raw;         // the whole 31-byte record as stored
    bool lengthDamaged = false;  // the length byte was above 30; text holds the 30 bytes there are
};

// One settings file, addressed by its path. All members report failures through the
// returned value and `lastError()`; none throws.
class SettingsFile {
public:
    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }
    bool exists() const;
    // Number of whole records in the file, or -1 when it cannot be read.
    int recordCount() const;

    // Creates the file with the creator's defaults. Does nothing and returns true when the
    // file exists already.
    bool createIfMissing(SettingsCreator creator);

    // Reads record n. nullopt when the file is missing or unreadable, or shorter than the record
    // asked for; lastError() says which.
    std::optional<SettingsRecord> read(int n) const;
    // The record's text, or `fallback` when it cannot be read.
    QByteArray readText(int n, const QByteArray& fallback = {}) const;

    enum class WriteResult { Written, SkippedMissingFile, Failed };
    // Writes text (at most 30 bytes are taken) into record n: length byte and characters; the
    // record's remaining bytes keep what the file held there. A record beyond the end of the
    // file is appended, and any gap before it is filled with empty records. Skipped when the file
    // does not exist.
    WriteResult write(int n, const QByteArray& text);

    // Installation tool: when the file holds fewer than 34 records, append the missing ones up to
    // record 33, record n holding the text of its number. Records already there are kept.
    bool appendToolRecords();

    // Modem phone book: record numbers from 17 to the end of the file whose text has ':' within
    // its first eleven characters.
    std::vector<int> phoneBookRecords() const;
    // First record from 17 on whose text starts with three blanks (a free slot), or the record
    // number just past the end of the file.
    int phoneBookFreeSlot() const;

    const QString& lastError() const { return error_; }

private:
    QString path_;
    mutable QString error_;
};

// Converts a record text (Windows code page) to a QString and back.
QString settingsTextToString(const QByteArray& text);
QByteArray stringToSettingsText(const QString& s);

}  // namespace kx
