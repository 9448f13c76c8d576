// Camera text records: decoding a record into twelve lines of 24 columns and encoding the
// lines back. No window involved: the text dialog, the command-line front and the printed
// lists share it.
//
// A record: [H][V][indent·16 + first line][flags] characters... 0xFF; the empty text is the
// single byte 0xFF. 0x00 ends a line, except after a line that fills all 24 columns; a blank
// line between stored lines is a lone 0x00. One line may be a Hangul line: pairs (lead 2..23,
// trail) followed by its ASCII characters and a 0x00.
#pragma once

#include "common/language_text.h"
#include "common/oem_codepage.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kx {

inline constexpr int TextLines = 12;
inline constexpr int TextColumns = 24;
inline constexpr int MaxTextRecord = 105;  // terminator included
inline constexpr int MaxHangulPairs = 12;
inline constexpr uint8_t TextEnd = 0xFF;
inline constexpr int DefaultTextH = 8;
inline constexpr int DefaultTextV = 14;
// What the edit of the Hangul line shows; the line itself is kept as read.
inline const QString HangulCaption = QStringLiteral("Hangul ");

// A camera text as the dialog shows it.
struct CameraText {
    int h = DefaultTextH;        // 0..31
    int v = DefaultTextV;        // 0..31
    bool alarmDisplay = false;   // "Alarmanzeige aktiv": flags bit 1 clear
    int alarmLine = 0;           // 0..12
    bool attrA = false;          // flags bit 0, kept
    bool attrB = true;           // flags bit 2, kept (set for a new text)
    bool attrC = false;          // flags bit 3, kept
    std::array<QString, TextLines> lines;  // as the edits show them; trailing blanks cut
    int hangulLine = 0;          // 1..12, 0 = none
    std::vector<std::pair<uint8_t, uint8_t>> hangulPairs;  // lead, trail
    QByteArray hangulAscii;      // the Hangul line's characters of code 24 and above
};

// The character code of a Hangul pair and back.
inline int hangulCode(uint8_t lead, uint8_t trail) { return (lead - 2) * 128 + trail - 1; }
inline std::pair<uint8_t, uint8_t> hangulPair(int code) {
    return {static_cast<uint8_t>(code / 128 + 2), static_cast<uint8_t>(code % 128 + 1)};
}

// True for an empty text or one of blanks only.
bool IsBlankLine(const QByteArray& line);
bool IsBlankLine(const QString& line);

// Decodes the first `length` bytes of a record (up to its 0xFF).
CameraText decodeCameraText(const QByteArray& record, int length, const OemCodePage& oem);

struct EncodedText {
    QByteArray record;  // the record up to and including its 0xFF; empty when refused
    QString error;      // why it cannot be encoded (a line too wide, a character the code page lacks)
    bool ok() const { return error.isEmpty(); }
};
// Encodes the text. The Hangul line is rebuilt from its pairs while its edit still shows
// the Hangul caption; an edit that was changed is an ordinary line. German messages when
// german is set.
EncodedText encodeCameraText(const CameraText& text, const OemCodePage& oem, bool german = true);
// The same with the refusals in the language of the text file (German where it has no line).
EncodedText encodeCameraText(const CameraText& text, const OemCodePage& oem, const LanguageText& texts);

// The SCU text position byte: V·24 + H; at V 10 H is at most 5.
inline int clampScuH(int h, int v) { return v == 10 && h > 5 ? 5 : h; }
inline uint8_t scuPositionByte(int h, int v) { return static_cast<uint8_t>(v * 24 + clampScuH(h, v)); }

}  // namespace kx
