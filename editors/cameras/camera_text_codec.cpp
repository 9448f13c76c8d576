/*
 * Converts between a stored camera text record and the editable CameraText. A record has four
 * header bytes (two position values, indent with first line, flags), then the characters, with
 * 0x00 ending a line and TextEnd ending the record. Decoding clamps header values and tolerates
 * odd input; encoding instead refuses what it cannot store and returns an error text with an empty
 * record. One line may be a Hangul line: its byte pairs are kept apart from the line's text, which
 * shows only HangulCaption. Both public encoders share encode and differ only in the language of
 * the refusals.
 */
#include "editors/cameras/camera_text_codec.h"

#include "common/language_lines.h"

#include <algorithm>

namespace kx {

namespace {

// Works on bytes and on QString alike. An empty line counts as blank; a tab or other control
// character does not.
template <typename S>
bool blank(const S& line) {
    return std::all_of(line.begin(), line.end(), [](auto c) { return c == ' '; });
}

QByteArray cutTrailingBlanks(QByteArray s) {
    while (!s.isEmpty() && s.back() == ' ')
        s.chop(1);
    return s;
}

int leadingBlanks(const QByteArray& s) {
    int n = 0;
    while (n < s.size() && s[n] == ' ')
        ++n;
    return n;
}

// Byte 1 is no lead byte, and values from 24 on are ordinary characters.
bool isHangulLead(uint8_t b) { return b >= 2 && b <= 23; }

}  // namespace

bool IsBlankLine(const QByteArray& line) { return blank(line); }
bool IsBlankLine(const QString& line) { return blank(line); }

CameraText decodeCameraText(const QByteArray& record, int length, const OemCodePage& oem) {
    CameraText t;
    // Cut to the bytes really present, so that no index below runs past the record.
    length = std::min<int>(length, static_cast<int>(record.size()));
    auto at = [&record](int i) { return static_cast<uint8_t>(record[i]); };
    if (length < 4 || at(0) == TextEnd || length == 1)
        return t;  // the empty text: defaults, B set
    t.h = std::min<int>(at(0), 31);
    t.v = std::min<int>(at(1), 31);
    // Byte 2 holds two values: 0x32 means an indent of 3 and text from line index 2, the third
    // line.
    const int indent = at(2) >> 4;
    const int first = std::min(at(2) & 0x0F, 11);
    const uint8_t flags = at(3);
    t.attrA = flags & 0x01;
    t.alarmDisplay = !(flags & 0x02);
    t.attrB = flags & 0x04;
    t.attrC = flags & 0x08;
    t.alarmLine = std::min(flags >> 4, 12);

    std::array<QByteArray, TextLines> buf;
    // Every line starts with the common indent; lines that get no characters are thus blank and
    // come out empty at the end.
    for (QByteArray& b : buf)
        b = QByteArray(indent, ' ');
    int line = first + 1;
    int column = indent;
    bool pairOpen = false;
    uint8_t lead = 0;
    auto nextLine = [&] {
        // Stays on the last line once it is reached, so surplus characters collect there instead
        // of indexing past the array.
        line = std::min(line + 1, TextLines);
        column = indent;
    };
    for (int i = 4; i < length && at(i) != TextEnd; ++i) {
        const uint8_t b = at(i);
        bool advanced = false;
        if (b == 0x00) {
            nextLine();
            pairOpen = false;
            continue;
        }
        // Only the first lead byte found opens a Hangul line; on later lines the bytes 2..23 are
        // taken as plain characters.
        if (t.hangulLine == 0 && isHangulLead(b)) {
            t.hangulLine = line;
            // Characters already on the line stay part of it: they are written back after the
            // pairs, as the Hangul line's own characters, instead of being lost.
            for (char c : buf[static_cast<size_t>(line - 1)].mid(indent))
                if (static_cast<uint8_t>(c) >= 24)
                    t.hangulAscii.append(c);
            buf[static_cast<size_t>(line - 1)] = HangulCaption.toLatin1();
        }
        if (line == t.hangulLine) {
            // The second byte of a pair is taken whatever its value, so this test must come before
            // the one for a lead byte. Pairs beyond MaxHangulPairs are dropped but still use up
            // their column.
            if (pairOpen) {
                if (t.hangulPairs.size() < static_cast<size_t>(MaxHangulPairs))
                    t.hangulPairs.emplace_back(lead, b);
                pairOpen = false;
                advanced = true;
            } else if (isHangulLead(b)) {
                pairOpen = true;
                lead = b;
            } else if (b >= 24) {
                buf[static_cast<size_t>(line - 1)].append(static_cast<char>(b));
                t.hangulAscii.append(static_cast<char>(b));
                advanced = true;
            }  // a byte 1 there is skipped
        } else {
            buf[static_cast<size_t>(line - 1)].append(static_cast<char>(b));
            advanced = true;
        }
        // A full line moves on without a 0x00. A lead byte does not count, so a pair takes one
        // column.
        if (advanced && ++column >= TextColumns)
            nextLine();
    }
    if (t.hangulLine != 0 && t.hangulPairs.empty()) {
        // A lead byte without its trail byte: no Hangul character came of it, so the line is an
        // ordinary line of its characters (and is written back as one).
        buf[static_cast<size_t>(t.hangulLine - 1)] = QByteArray(indent, ' ') + t.hangulAscii;
        t.hangulLine = 0;
        t.hangulAscii.clear();
    }
    for (int k = 0; k < TextLines; ++k) {
        const QByteArray s = cutTrailingBlanks(buf[static_cast<size_t>(k)]);
        if (k + 1 == t.hangulLine)
            t.lines[static_cast<size_t>(k)] = HangulCaption;
        else if (!IsBlankLine(s))
            t.lines[static_cast<size_t>(k)] = oem.toUnicode(s);
    }
    return t;
}

namespace {

// The refusals' texts: notInCodePage with "%1" line, "%2" characters, "%3" code page;
// tooWide with "%1" line, "%2" columns; controlByte with "%1" line, "%2" column, "%3" the byte
// in hex.
struct RefusalTexts {
    QString notInCodePage;
    QString tooWide;
    QString controlByte;
};

EncodedText encode(const CameraText& text, const OemCodePage& oem, const RefusalTexts& says) {
    EncodedText r;
    std::array<QByteArray, TextLines> lines;
    int hangul = 0;
    for (int k = 0; k < TextLines; ++k) {
        const QString& edit = text.lines[static_cast<size_t>(k)];
        // The pairs are used only while the line still shows the caption. If the user typed
        // something else there, that text is encoded and the pairs are dropped.
        if (k + 1 == text.hangulLine && edit.trimmed() == HangulCaption.trimmed()) {
            hangul = k + 1;
            QByteArray& l = lines[static_cast<size_t>(k)];
            for (const auto& [lead, trail] : text.hangulPairs) {
                l.append(static_cast<char>(lead));
                l.append(static_cast<char>(trail));
            }
            l.append(text.hangulAscii);
            continue;
        }
        QString unmapped;
        lines[static_cast<size_t>(k)] = oem.fromUnicode(edit, &unmapped);
        if (!unmapped.isEmpty()) {
            r.error = says.notInCodePage.arg(k + 1).arg(unmapped, oem.name());
            return r;
        }
        // 0x00 and 0xFF would end the line or the record; a byte 2..23 would start a Hangul
        // line unless one stands before this line. Other control bytes are stored as read.
        const QByteArray& bytes = lines[static_cast<size_t>(k)];
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<uint8_t>(bytes[i]);
            const bool storable = !(b == 0x00 || b == TextEnd || (b >= 2 && b <= 23 && hangul == 0));
            if (!storable) {
                r.error = says.controlByte.arg(k + 1).arg(i + 1).arg(QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper());
                return r;
            }
        }
    }
    int j = 0;
    while (j < TextLines && IsBlankLine(lines[static_cast<size_t>(j)]))
        ++j;
    // A text without any characters is stored as the single byte TextEnd, which decodeCameraText
    // reads as the empty text.
    if (j == TextLines) {
        r.record = QByteArray(1, static_cast<char>(TextEnd));
        return r;
    }
    int last = TextLines;
    while (IsBlankLine(lines[static_cast<size_t>(last - 1)]))
        --last;
    // The smallest indent of the lines in use, at most 15 because it has four bits. Lines with 2
    // and 5 leading blanks give 2, and the second keeps 3 blanks of its own. A line starting with
    // a Hangul pair has none and brings the indent to 0, so nothing needs cutting from it below.
    int indent = 15;
    for (int k = j; k < last; ++k)
        if (!IsBlankLine(lines[static_cast<size_t>(k)]))
            indent = std::min(indent, leadingBlanks(lines[static_cast<size_t>(k)]));

    QByteArray chars;
    for (int k = j; k < last; ++k) {
        QByteArray l = lines[static_cast<size_t>(k)];
        const bool isHangul = k + 1 == hangul;
        if (IsBlankLine(l)) {
            chars.append('\0');
            continue;
        }
        if (isHangul) {
            // The pairs stay whole (a trail byte may be 0x20); only the ASCII part loses its
            // trailing blanks.
            const qsizetype pairBytes = 2 * static_cast<qsizetype>(text.hangulPairs.size());
            l = l.left(pairBytes) + cutTrailingBlanks(l.mid(pairBytes));
        } else {
            l = cutTrailingBlanks(l.mid(indent));
        }
        // A Hangul pair takes one column.
        const int columns = isHangul ? static_cast<int>(l.size() - text.hangulPairs.size()) : static_cast<int>(l.size());
        if (columns + indent > TextColumns) {
            r.error = says.tooWide.arg(k + 1).arg(TextColumns);
            return r;
        }
        chars.append(l);
        // A full ordinary line gets no 0x00, because the decoder has already moved on and would
        // skip a line. The last ordinary line needs none either, as TextEnd follows.
        if ((columns + indent < TextColumns && k + 1 != last) || isHangul)
            chars.append('\0');
    }
    const uint8_t flags = static_cast<uint8_t>((text.attrA ? 0x01 : 0) | (text.alarmDisplay ? 0 : 0x02) |
                                               (text.attrB ? 0x04 : 0) | (text.attrC ? 0x08 : 0) |
                                               (std::clamp(text.alarmLine, 0, 12) << 4));
    // The record is put together only after all lines have passed, so a refusal never leaves half
    // a record behind.
    r.record.append(static_cast<char>(std::clamp(text.h, 0, 31)));
    r.record.append(static_cast<char>(std::clamp(text.v, 0, 31)));
    r.record.append(static_cast<char>(indent * 16 + j));
    r.record.append(static_cast<char>(flags));
    r.record.append(chars);
    r.record.append(static_cast<char>(TextEnd));
    return r;
}

// The design texts (German) of the refusals.
RefusalTexts germanRefusals() {
    return {QString::fromUtf8("Zeile %1: \"%2\" gibt es im Zeichensatz %3 nicht."),
            QStringLiteral("Zeile %1 ist breiter als %2 Zeichen."),
            QString::fromUtf8("Zeile %1, Spalte %2: das Zeichen 0x%3 kann dort nicht gespeichert werden.")};
}

}  // namespace

EncodedText encodeCameraText(const CameraText& text, const OemCodePage& oem, bool german) {
    return encode(text, oem,
                  german ? germanRefusals()
                         : RefusalTexts{QStringLiteral("Line %1: \"%2\" does not exist in code page %3."),
                                        QStringLiteral("Line %1 is wider than %2 characters."),
                                        QStringLiteral("Line %1, column %2: the character 0x%3 cannot be stored there.")});
}

// Takes the refusals from the language lines and passes the German design texts as their fallback.
EncodedText encodeCameraText(const CameraText& text, const OemCodePage& oem, const LanguageText& texts) {
    const RefusalTexts design = germanRefusals();
    return encode(text, oem, {texts.lineOr(lang::MsgNotInCodePage, design.notInCodePage),
                              texts.lineOr(lang::MsgLineTooWide, design.tooWide),
                              texts.lineOr(lang::MsgTextControlByte, design.controlByte)});
}

}  // namespace kx
