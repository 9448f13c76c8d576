/*
 * Compares conversions between numbers and hex text, BCD and character codes with literal samples,
 * then runs ranges of values there and back. The tests share no state and need no order.
 */
#include "link/hex_codec.h"

#include <gtest/gtest.h>

using namespace kx;

TEST(HexCodec, BytesAndWords) {
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(ByteToHex(0xFF), "FF");
    EXPECT_EQ(WordToHex(0), "0000");
    EXPECT_EQ(WordToHex(0xB85E), "B85E");
    EXPECT_EQ(WordToHex(0x00FF), "00FF");
    EXPECT_EQ(HexToByte("FF"), 255);
    EXPECT_EQ(HexToByte("00"), 0);
    EXPECT_EQ(HexToByte("7F3"), 0x7F);  // cut to two characters
    EXPECT_EQ(HexToWord("9800"), 0x9800);
    // The surplus digit at the end is dropped, so the first four characters give 0xFFFF.
    EXPECT_EQ(HexToWord("FFFF1"), 0xFFFF);
    // A step of 291 samples 226 words, from 0 up to 0xFFC3.
    for (int v = 0; v <= 0xFFFF; v += 0x0123)
        EXPECT_EQ(HexToWord(WordToHex(v)), v);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(HexToByte(ByteToHex(static_cast<uint8_t>(b))), b);
}

TEST(HexCodec, Bcd) {
    // Each decimal digit fills one nibble: 25 becomes 0x25, which is 37 as a plain number.
    const std::pair<int, int> cases[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {25, 0x25},
                                         {59, 0x59}, {85, 0x85}, {90, 0x90}, {99, 0x99}};
    for (const auto& [n, bcd] : cases) {
        EXPECT_EQ(DecimalToBcd(n), bcd) << n;
        EXPECT_EQ(BcdToDecimal(static_cast<uint8_t>(bcd)), n) << n;
    }
    EXPECT_EQ(BcdToDecimal(0x12), 12);
    EXPECT_EQ(BcdToDecimal(0x07), 7);
}

TEST(HexCodec, CharCodeAt) {
    // Positions count from 1, so 3 is the backslash, code 92; position 0 or one past the end gives
    // 255.
    EXPECT_EQ(CharCodeAt(QStringLiteral("C:\\SETS\\A.dat"), 3), 92);
    EXPECT_EQ(CharCodeAt(QByteArrayView("ab"), 5), 255);
    EXPECT_EQ(CharCodeAt(QByteArrayView("ab"), 0), 255);
    EXPECT_EQ(CharCodeAt(QByteArrayView("ab"), 1), 'a');
}

TEST(HexCodec, HexTextCheck) {
    EXPECT_TRUE(isHexText("0123456789ABCDEF"));
    EXPECT_FALSE(isHexText("0a"));
    EXPECT_FALSE(isHexText("0G"));
    EXPECT_EQ(bytesToHex(QByteArrayView("\x01\xAB", 2)), "01AB");
}
