// The language text file: numbered lines (counted from 0) that give the dialogs their
// captions, hints and messages. Read as UTF-8; a file that is not valid UTF-8 is read as
// Windows-1252 so that older text files still load.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx {

class LanguageText {
public:
    // Replaces the lines with the file's; on failure keeps the old lines and says why.
    bool load(const QString& path, QString* error = nullptr);
    // Line n without its line end; empty when the file has no such line.
    QString line(int n) const;
    // Line n, or the fallback (the design text) when the file has no such line or it is empty.
    QString lineOr(int n, const QString& fallback) const {
        const QString t = line(n);
        return t.isEmpty() ? fallback : t;
    }
    bool has(int n) const { return n >= 0 && n < lines_.size(); }
    int count() const { return static_cast<int>(lines_.size()); }
    const QString& path() const { return path_; }

    static QStringList decode(const QByteArray& bytes);

private:
    QStringList lines_;
    QString path_;
};

// Line n of texts, or the fallback when there are no texts or they lack the line.
inline QString lineOr(const LanguageText* texts, int n, const QString& fallback) {
    return texts ? texts->lineOr(n, fallback) : fallback;
}

// The languages of settings record 0.
struct LanguageInfo {
    const char* keyword;   // record 0
    const char* textFile;  // language text file in InstallDir
    const char* helpDir;   // help pages directory below InstallDir/help
};
// nullptr for an unknown keyword.
const LanguageInfo* findLanguage(const QByteArray& keyword);
// The German entry, used when record 0 names no known language.
const LanguageInfo& defaultLanguage();

}  // namespace kx
