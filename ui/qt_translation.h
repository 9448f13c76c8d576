// Qt's own texts (file dialogs, message box buttons, print dialogs) in the program's language:
// the translations Qt ships (qtbase_de.qm, qtbase_es.qm, qtbase_fr.qm in Qt's translations
// directory), installed into the application beside the language text file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTranslator>

namespace kx {

class QtTranslation {
public:
    QtTranslation() = default;
    QtTranslation(const QtTranslation&) = delete;
    QtTranslation& operator=(const QtTranslation&) = delete;

    // The Qt translation of a settings language keyword ("deutsch", "spanisch", "franzoes"); the
    // others ("englisch", "default") keep Qt's English. Replaces the one installed before.
    // False when the language has a translation and it is not installed on this machine.
    bool use(const QByteArray& languageKeyword);
    // "de", "es", "fr", or empty for Qt's English.
    static QString localeOf(const QByteArray& languageKeyword);
    // The file that holds Qt's translation for a locale ("qtbase_de.qm" in Qt's translations path).
    static QString fileFor(const QString& locale);

private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace kx
