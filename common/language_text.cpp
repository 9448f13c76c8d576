#include "common/language_text.h"

#include "common/bounded_file.h"
#include "common/text_codec.h"

#include <QFile>
#include <QStringDecoder>

namespace kx {

QStringList LanguageText::decode(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the data count as an error, so such a file
    // also takes the Windows-1252 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The bytes a CR LF b CR LF give three parts, which end up as the two lines a and b; empty
    // input ends up with none.
    QStringList lines = text.split('\n');
    for (QString& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool LanguageText::load(const QString& path, QString* error) {
    QByteArray bytes;
    if (!readBoundedFile(path, file_limit::Language, &bytes, error))
        return false;
    lines_ = decode(bytes);
    path_ = path;
    return true;
}

QString LanguageText::line(int n) const { return has(n) ? lines_[n] : QString(); }

namespace {

// The first entry is also what defaultLanguage() returns, so its position matters.
constexpr LanguageInfo kLanguages[] = {
    {"deutsch", "dm_dt.txt", "de"},
    {"englisch", "dm_eng.txt", "eng"},
    {"spanisch", "dm_sp.txt", "eng"},
    {"franzoes", "dm_fr.txt", "fr"},
    {"default", "dm_def.txt", "eng"},
};

}  // namespace

const LanguageInfo* findLanguage(const QByteArray& keyword) {
    for (const LanguageInfo& l : kLanguages)
        if (keyword == l.keyword)
            return &l;
    return nullptr;
}

const LanguageInfo& defaultLanguage() { return kLanguages[0]; }

}  // namespace kx
