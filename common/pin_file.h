// The PIN file "moni_s.bmp" in the installation directory: 188 bytes, despite its name no
// picture. It never holds the PIN itself, only a salted key derived from it:
//   bytes  0..15   random salt
//   bytes 16..47   PBKDF2-HMAC-SHA256(the five PIN digits as ASCII, salt, 20000 rounds, 32 bytes)
//   bytes 48..187  random filler
// The installation tool writes it; the main program reads it and compares an entry with it.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

inline constexpr const char* PinFileName = "moni_s.bmp";
inline constexpr int PinFileSize = 188;
inline constexpr int PinLength = 5;
inline constexpr int PinSaltSize = 16;
inline constexpr int PinKeySize = 32;
inline constexpr int PinKeyRounds = 20000;

// PBKDF2 (RFC 8018) with HMAC-SHA256 as the pseudo-random function.
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int rounds,
                            int keyLength);

// True when the first five characters of text are decimal digits '0'..'9'.
bool startsWithPinDigits(const QString& text);

// Writes the PIN file for the first five characters of pin (which must be five decimal digits).
// The file is replaced atomically: a failed write leaves the previous file as it was.
bool writePinFile(const QString& installDir, const QString& pin, QString* error);

struct StoredPin {
    enum class State { Missing, Damaged, Ok } state = State::Missing;
    QByteArray salt, key;
    // True when entry is the five-digit PIN the file was written for; false unless state == Ok.
    bool matches(const QString& entry) const;
};

// Missing: no file. Damaged: shorter than 48 bytes or unreadable (error says which).
StoredPin readPinFile(const QString& installDir, QString* error);

}  // namespace kx
