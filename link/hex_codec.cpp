/*
 * Converts between bytes, numbers and upper-case hex text, with BCD and character helpers beside
 * them. The decoders build on digitValue and report no errors, so a caller that must reject bad
 * text has to ask isHexText first. The range functions work pair by pair through ByteToHex and
 * HexToByte.
 */
#include "link/hex_codec.h"

namespace kx {
namespace {

int digitValue(char c) {
    for (int i = 0; i < 16; ++i)
        if (HexDigits[i] == c)
            return i;
    return 0;
}

}  // namespace

QByteArray ByteToHex(uint8_t b) {
    QByteArray r(2, '0');
    r[0] = HexDigits[b >> 4];
    r[1] = HexDigits[b & 0x0F];
    return r;
}

QByteArray WordToHex(int v) {
    const unsigned u = static_cast<unsigned>(v) & 0xFFFF;
    QByteArray r(4, '0');
    r[0] = HexDigits[(u >> 12) & 0xF];
    r[1] = HexDigits[(u >> 8) & 0xF];
    r[2] = HexDigits[(u >> 4) & 0xF];
    r[3] = HexDigits[u & 0xF];
    return r;
}

// Each digit shifts the value by 16: "1F" gives 1 * 16 + 15 = 31. Short text is accepted, so "7"
// gives 7 and an empty text 0.
uint8_t HexToByte(QByteArrayView s) {
    if (s.size() > 2) s = s.first(2);
    int v = 0;
    for (char c : s)
        v = v * 16 + digitValue(c);
    return static_cast<uint8_t>(v);
}

int HexToWord(QByteArrayView s) {
    if (s.size() > 4) s = s.first(4);
    int v = 0;
    for (char c : s)
        v = v * 16 + digitValue(c);
    return v;
}

uint8_t DecimalToBcd(int n) {
    // Add 6 once for every ten that the running value reaches, from 90 down to 10.
    int v = n;
    // Adding 6 skips the codes A to F: 25 passes only 20 and 10, giving 25 + 12 = 37 = 0x25. The
    // thresholds must fall; rising ones would count the added sixes as tens and turn 19 into 37
    // instead of 25 (0x19).
    for (int threshold = 90; threshold >= 10; threshold -= 10)
        if (v >= threshold)
            v += 6;
    return static_cast<uint8_t>(v);
}

int BcdToDecimal(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

int CharCodeAt(QByteArrayView s, int position) {
    if (position < 1 || position > s.size())
        return 255;
    return static_cast<unsigned char>(s[position - 1]);
}

int CharCodeAt(const QString& s, int position) {
    // Only the low byte of the UTF-16 unit is kept, so U+20AC gives 0xAC.
    if (position < 1 || position > s.size())
        return 255;
    return s[position - 1].unicode() & 0xFF;
}

// An empty text passes, and the length is not checked.
bool isHexText(QByteArrayView s) {
    for (char c : s) {
        const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (!digit)
            return false;
    }
    return true;
}

QByteArray bytesToHex(const uint8_t* data, int n) {
    QByteArray r;
    r.reserve(2 * n);
    for (int i = 0; i < n; ++i)
        r += ByteToHex(data[i]);
    return r;
}

QByteArray bytesToHex(QByteArrayView data) {
    return bytesToHex(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
}

QByteArray hexToBytes(QByteArrayView hexPairs) {
    QByteArray bytes;
    bytes.reserve(hexPairs.size() / 2);
    // A leftover single digit is ignored: "1234A" gives the two bytes 0x12 and 0x34.
    for (qsizetype pos = 0; pos + 2 <= hexPairs.size(); pos += 2)
        bytes += static_cast<char>(HexToByte(hexPairs.sliced(pos, 2)));
    return bytes;
}

}  // namespace kx
