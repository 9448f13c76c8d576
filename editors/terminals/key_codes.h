// Terminal key tables and key function codes: the 80-byte table layout, the standard table, the
// working copy the keyboard dialogs keep, and the label, picture and hint of every function code.
// No window involved: the key dialogs, the macro dialogs and `kxctl keys export` share this.
#pragma once

#include "common/language_text.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <map>

namespace kx {

inline constexpr int KeyTableSize = 80;
inline constexpr int TerminalKeyCount = 40;
inline constexpr int KeyTablesBase = 0xBCAE;       // terminal 1
inline constexpr int Terminal0KeyTable = 0xBC5E;   // inside the base parameter block
inline constexpr int TerminalPinCodes = 0xBA0E;    // SystemBlock + 432, two bytes per terminal
inline constexpr int Terminal0TopAddressByte = 13;  // 0xBC6B: owned by the base parameters
inline constexpr int Terminal0InterfaceByte = 61;   // 0xBC9B: owned by the interface dialog
inline constexpr int MaxLabelLength = 10;
inline constexpr int MaxHintLength = 80;

// Table bytes holding the codes of keys 33..40.
inline constexpr std::array<int, 8> UpperKeyCodeBytes = {32, 37, 39, 42, 43, 45, 46, 47};
// The eight pan/tilt direction keys: table bytes and their fixed codes.
inline constexpr std::array<int, 8> FixedCodeBytes = {33, 34, 35, 36, 38, 40, 41, 44};
inline constexpr std::array<uint8_t, 8> FixedCodes = {0x3F, 0x3C, 0x41, 0x3E, 0x40, 0x3D, 0x43, 0x42};

// Start of terminal t's key table (t = 0..19).
constexpr int keyTableAddress(int terminal) { return KeyTablesBase + (terminal - 1) * KeyTableSize; }
constexpr int terminalPinAddress(int terminal) { return TerminalPinCodes + 2 * terminal; }
// Table byte of key k's code (k = 1..40) and of its option (keys 1..32 only).
int keyCodeByte(int key);
constexpr int keyOptionByte(int key) { return 47 + key; }

// The standard table of a 40-key terminal.
QByteArray standardKeyTable();
// True when the eight fixed pan/tilt bytes hold their codes.
bool fixedKeysRight(const QByteArray& table);
// Puts the fixed codes into their eight bytes.
void putFixedKeys(QByteArray& table);
// The working copy of a table: the 80 bytes with positions 32..39 holding the codes of keys
// 33..40, so that key k's code is position k - 1 and its option position 47 + k.
QByteArray keyWorkingCopy(const QByteArray& table);
int workingCode(const QByteArray& working, int key);
// Keys 33..40 have no option byte: 0.
int workingOption(const QByteArray& working, int key);

// The PIN code of a terminal from its two bytes (binary 0..99 each) and back.
int decodeTerminalPin(uint8_t low, uint8_t high);
QByteArray encodeTerminalPin(int pin);

// The language texts of the label and hint rules (lines 450..546, 549..554, 558, the PIN
// key's hint and the transmission keys' texts), cut to their lengths.
class KeyTexts {
public:
    QString line(int n) const;
    void set(int n, const QString& text) { lines_[n] = text; }

private:
    std::map<int, QString> lines_;
};
KeyTexts Beschriften(const LanguageText& file);

// Label style: macro steps differ from terminal keys for codes 53, 54 and 56.
enum class LabelStyle { TerminalKey, MacroStep };

// Label of a key (at most 10 characters); picture receives the picture number (0 = none).
QString H_taste_fkt(int code, int option, const KeyTexts& texts, int* picture = nullptr,
                    LabelStyle style = LabelStyle::TerminalKey);
// Hint of a key (at most 80 characters); empty where no rule gives one.
QString hint_gen(int code, int option, const KeyTexts& texts);

// What a key shows: its label (empty when it shows a picture), picture number and hint.
struct KeyFace {
    QString label;
    int picture = 0;
    QString hint;
};
KeyFace keyFace(int code, int option, const KeyTexts& texts, LabelStyle style = LabelStyle::TerminalKey);

// A key table as CSV (RFC 4180, UTF-8, CRLF line ends): the header key,code,option,label,picture,
// hint and one row per key 1..40, from the 80-byte table or from a working copy.
QByteArray keyTableCsv(const QByteArray& table, const KeyTexts& texts);
QByteArray keyWorkingCsv(const QByteArray& working, const KeyTexts& texts);

}  // namespace kx
