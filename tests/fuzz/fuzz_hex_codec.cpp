// The hex codec: any bytes survive a round trip through their hex text, any text decodes
// without harm, and words and BCD values come back as they went in.
#include "link/hex_codec.h"
#include "tests/fuzz/fuzz_support.h"

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Bytes -> hex pairs -> bytes.
    const QByteArray hex = kx::bytesToHex(bytes);
    FUZZ_CHECK(hex.size() == 2 * bytes.size(), "%lld hex characters for %lld bytes", (long long)hex.size(),
               (long long)bytes.size());
    FUZZ_CHECK(kx::isHexText(hex), "bytesToHex gave a character outside the alphabet");
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        FUZZ_CHECK(kx::HexToByte(QByteArrayView(hex).sliced(2 * i, 2)) == b, "byte %lld: %02X", (long long)i, b);
        FUZZ_CHECK(kx::ByteToHex(b) == hex.mid(2 * i, 2), "ByteToHex(%02X)", b);
    }
    FUZZ_CHECK(kx::bytesToHex(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<int>(bytes.size())) == hex,
               "the two bytesToHex forms differ");

    // Words and BCD from the first bytes.
    Input in(data, size);
    const int word = in.u16();
    FUZZ_CHECK(kx::HexToWord(kx::WordToHex(word)) == word, "word %04X", word);
    const int big = word * 7 + in.byte() * 0x10000;
    FUZZ_CHECK(kx::HexToWord(kx::WordToHex(big)) == (big & 0xFFFF), "word %X modulo 0x10000", big);
    const int dec = in.byte() % 100;
    FUZZ_CHECK(kx::BcdToDecimal(kx::DecimalToBcd(dec)) == dec, "BCD %d", dec);

    // Any text: decoding never reads past it, and a valid text decodes to its value.
    for (int len = 0; len <= 6 && len <= bytes.size(); ++len) {
        const QByteArrayView text = QByteArrayView(bytes).first(len);
        const uint8_t b = kx::HexToByte(text);
        const int w = kx::HexToWord(text);
        FUZZ_CHECK(w >= 0 && w <= 0xFFFF, "HexToWord out of range: %d", w);
        if (len >= 2 && kx::isHexText(text.first(2)))
            FUZZ_CHECK(kx::ByteToHex(b) == text.first(2), "a valid pair does not decode to itself");
        if (len >= 4 && kx::isHexText(text.first(4)))
            FUZZ_CHECK(kx::WordToHex(w) == text.first(4), "a valid word does not decode to itself");
    }
    for (int pos = -1; pos <= bytes.size() + 1; pos += std::max<qsizetype>(1, bytes.size() / 8)) {
        const int c = kx::CharCodeAt(QByteArrayView(bytes), pos);
        if (pos >= 1 && pos <= bytes.size())
            FUZZ_CHECK(c == static_cast<uint8_t>(bytes[pos - 1]), "CharCodeAt(%d)", pos);
        else
            FUZZ_CHECK(c == 255, "CharCodeAt(%d) outside the text gave %d", pos, c);
    }
    return 0;
}
