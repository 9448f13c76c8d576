// Conversion between the user interface's text and the OEM (DOS) code page that the matrix
// uses for camera texts. On Windows the system's OEM code page; elsewhere the code page named
// in kx_site.ini ([text] oem_codepage, default 850), converted by the C library's iconv.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

class OemCodePage {
public:
    // The system's OEM code page on Windows; the given number elsewhere.
    explicit OemCodePage(int codePage = 850);

    // The code page in use ("CP850"), for messages.
    QString name() const;
    // True when the conversion is available on this system.
    bool usable() const;

    // One byte per character. Characters the code page cannot hold are listed in *unmapped
    // (when given) and become '?'.
    QByteArray fromUnicode(const QString& text, QString* unmapped = nullptr) const;
    // Every byte becomes one character.
    QString toUnicode(const QByteArray& bytes) const;

private:
    int codePage_;
};

}  // namespace kx
