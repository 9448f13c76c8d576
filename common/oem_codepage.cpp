/*
 * Converts between QString and single-byte OEM text, through the Windows API or through iconv
 * depending on the platform. Both builds convert one character at a time, so positions in input
 * and output correspond and a character that fails costs only its own place. The object stores
 * just the code page number; the iconv build opens a new converter in each call.
 */
#include "common/oem_codepage.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <vector>

namespace kx {

#ifdef Q_OS_WIN

// The argument is ignored here; the system's setting decides.
OemCodePage::OemCodePage(int) : codePage_(static_cast<int>(GetOEMCP())) {}

bool OemCodePage::usable() const { return IsValidCodePage(static_cast<UINT>(codePage_)) != 0; }

QByteArray OemCodePage::fromUnicode(const QString& text, QString* unmapped) const {
    QByteArray out;
    for (QChar ch : text) {
        const wchar_t w = static_cast<wchar_t>(ch.unicode());
        char b = '?';
        BOOL defaulted = FALSE;
        // Without WC_NO_BEST_FIT_CHARS Windows could put in a similar-looking character and not
        // report it. The output has room for one byte, so a double-byte result fails and becomes
        // '?'.
        const int n = WideCharToMultiByte(static_cast<UINT>(codePage_), WC_NO_BEST_FIT_CHARS, &w, 1, &b, 1, nullptr,
                                          &defaulted);
        if (n != 1 || defaulted) {
            b = '?';
            // Lists each character once. The string is not cleared first, so it can collect over
            // several calls.
            if (unmapped && !unmapped->contains(ch))
                unmapped->append(ch);
        }
        out.append(b);
    }
    return out;
}

QString OemCodePage::toUnicode(const QByteArray& bytes) const {
    QString out;
    for (char c : bytes) {
        wchar_t w = L'?';
        MultiByteToWideChar(static_cast<UINT>(codePage_), 0, &c, 1, &w, 1);
        out.append(QChar(static_cast<char16_t>(w)));
    }
    return out;
}

#else

namespace {

// One iconv conversion of a single character; false when it has no counterpart.
class Converter {
public:
    Converter(const QByteArray& to, const QByteArray& from) : cd_(iconv_open(to.constData(), from.constData())) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    bool convert(const char* in, size_t inLen, char* out, size_t outCap, size_t* outLen) {
        // Returns the descriptor to its initial state, so a character that failed before cannot
        // affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t left = inLen;
        size_t room = outCap;
        if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0)
            return false;
        *outLen = outCap - room;
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

OemCodePage::OemCodePage(int codePage) : codePage_(codePage) {}

bool OemCodePage::usable() const {
    Converter c(name().toLatin1(), "UTF-16LE");
    return c.ok();
}

QByteArray OemCodePage::fromUnicode(const QString& text, QString* unmapped) const {
    Converter c(name().toLatin1(), "UTF-16LE");
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Low byte first on every host, as UTF-16LE requires: U+00E4 becomes E4 00.
        const char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        char b[8];
        size_t n = 0;
        // Half of a surrogate pair fails when converted alone, so a character outside the BMP
        // gives two '?'.
        if (c.ok() && c.convert(in, 2, b, sizeof b, &n) && n == 1) {
            out.append(b[0]);
        } else {
            out.append('?');
            if (unmapped && !unmapped->contains(ch))
                unmapped->append(ch);
        }
    }
    return out;
}

QString OemCodePage::toUnicode(const QByteArray& bytes) const {
    Converter c("UTF-16LE", name().toLatin1());
    QString out;
    out.reserve(bytes.size());
    for (char byte : bytes) {
        char b[8];
        size_t n = 0;
        // A byte without a counterpart keeps its value as the character code, so the result still
        // has one character per byte.
        if (c.ok() && c.convert(&byte, 1, b, sizeof b, &n) && n == 2)
            out.append(QChar(static_cast<char16_t>(static_cast<uint8_t>(b[0]) | static_cast<uint8_t>(b[1]) << 8)));
        else
            out.append(QChar(char16_t(static_cast<uint8_t>(byte))));
    }
    return out;
}

#endif

QString OemCodePage::name() const { return QStringLiteral("CP%1").arg(codePage_); }

}  // namespace kx
