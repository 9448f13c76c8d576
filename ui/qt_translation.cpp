/*
 * Turns a language keyword into a locale, then into the path of Qt's matching .qm file, and loads
 * that into one reused translator.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace kx {

QString QtTranslation::localeOf(const QByteArray& keyword) {
    if (keyword == "deutsch")
        return QStringLiteral("de");
    if (keyword == "spanisch")
        return QStringLiteral("es");
    if (keyword == "franzoes")
        return QStringLiteral("fr");
    return {};
}

QString QtTranslation::fileFor(const QString& locale) {
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_") + locale + QStringLiteral(".qm"));
}

bool QtTranslation::use(const QByteArray& keyword) {
    // Taken out first, so a switch to a language without a locale leaves nothing installed.
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
        installed_ = false;
    }
    const QString locale = localeOf(keyword);
    if (locale.isEmpty())
        return true;
    // On failure the previous translation is already gone and installed_ stays false.
    if (!translator_.load(fileFor(locale)))
        return false;
    installed_ = QCoreApplication::installTranslator(&translator_);
    return installed_;
}

}  // namespace kx
