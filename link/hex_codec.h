// The hex codec through which bytes travel as text between the editors and the link:
// a byte is two digits, an address or a count four; the alphabet is "0123456789ABCDEF".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace kx {

inline constexpr char HexDigits[] = "0123456789ABCDEF";

QByteArray ByteToHex(uint8_t b);
// v is taken modulo 0x10000.
QByteArray WordToHex(int v);
// Texts longer than 2 (4) characters are cut to that length first. A character outside the
// alphabet (lower case included) counts as 0.
uint8_t HexToByte(QByteArrayView s);
int HexToWord(QByteArrayView s);
// 0..99 -> the byte whose hex digits are the decimal digits (25 -> 0x25).
uint8_t DecimalToBcd(int n);
// The decimal value of a BCD byte (0x12 -> 12).
int BcdToDecimal(uint8_t b);
// The character code at a 1-based position; 255 outside the text.
int CharCodeAt(QByteArrayView s, int position);
int CharCodeAt(const QString& s, int position);

// True when s consists of alphabet characters only.
bool isHexText(QByteArrayView s);
// Hex pairs of a byte range, first byte first.
QByteArray bytesToHex(const uint8_t* data, int n);
QByteArray bytesToHex(QByteArrayView data);
// The bytes of a text of hex pairs, first pair first.
QByteArray hexToBytes(QByteArrayView hexPairs);

}  // namespace kx
