#include "common/pin_file.h"

#include "common/atomic_file.h"
#include "common/bounded_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace kx {

namespace {

constexpr int KeyOffset = PinSaltSize;
constexpr int StoredSize = PinSaltSize + PinKeySize;  // bytes a reader needs

QString pinFilePath(const QString& installDir) { return QDir(installDir).filePath(PinFileName); }

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QByteArray randomBytes(int n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator* gen = QRandomGenerator::system();
    // The upper bound is excluded, so the values are 0..255.
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>(gen->bounded(256));
    return b;
}

// Compares without an early exit, so the time taken does not tell how much of a key matched.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differing bits pile up in diff, which stays 0 only when all bytes are equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Characters after the fifth are ignored here. The callers check for ASCII digits first, so
// toLatin1() loses nothing.
QByteArray pinKey(const QString& pin, const QByteArray& salt) {
    return pbkdf2HmacSha256(pin.left(PinLength).toLatin1(), salt, PinKeyRounds, PinKeySize);
}

}  // namespace

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int rounds,
                            int keyLength) {
    // Without a round or a byte to produce there is no key; the result is empty.
    if (rounds < 1 || keyLength < 1)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    out.reserve(keyLength);
    // Blocks count from 1 and enter the HMAC as four big-endian bytes. Each adds 32 bytes: a
    // 32-byte key needs one block, while 40 bytes would take two, with the 64 bytes cut to 40 at
    // the end.
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        // reset() drops the message but keeps the password as key, so one object serves all
        // rounds.
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the HMAC over salt and index was the first round; 20000 rounds run
        // this loop 19999 times.
        for (int r = 1; r < rounds; ++r) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype i = 0; i < t.size(); ++i)
                t[i] = static_cast<char>(t[i] ^ u[i]);
        }
        out += t;
    }
    out.truncate(keyLength);
    return out;
}

bool startsWithPinDigits(const QString& text) {
    if (text.size() < PinLength)
        return false;
    for (int i = 0; i < PinLength; ++i) {
        const char16_t c = text[i].unicode();
        // A range check on the code, since QChar::isDigit() would also accept digits of other
        // scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool writePinFile(const QString& installDir, const QString& pin, QString* error) {
    const QString path = pinFilePath(installDir);
    if (!startsWithPinDigits(pin)) {
        setError(error, QStringLiteral("%1: the PIN must start with five decimal digits").arg(path));
        return false;
    }
    QByteArray content = randomBytes(PinFileSize);
    const QByteArray salt = content.left(PinSaltSize);
    content.replace(KeyOffset, PinKeySize, pinKey(pin, salt));

    // Written beside the old file and checked on the disk before it replaces it: on a full
    // disk the old PIN file stays.
    return replaceFileAtomically(path, content, error);
}

// The exact length matters: pinKey() cuts its input, so "123456" would otherwise match the PIN
// 12345.
bool StoredPin::matches(const QString& entry) const {
    if (state != State::Ok || entry.size() != PinLength || !startsWithPinDigits(entry))
        return false;
    return sameBytes(pinKey(entry, salt), key);
}

StoredPin readPinFile(const QString& installDir, QString* error) {
    const QString path = pinFilePath(installDir);
    StoredPin pin;
    QByteArray content;
    FileStatus status;
    QString why;
    if (!readBoundedFile(path, file_limit::PinFile, &content, &why, &status)) {
        if (status.check == FileCheck::Missing) {
            setError(error, QStringLiteral("%1: file not found").arg(path));
            return pin;
        }
        // A directory, FIFO, device or oversized file in its place is a damaged PIN file.
        pin.state = StoredPin::State::Damaged;
        setError(error, QStringLiteral("%1: cannot read (%2)").arg(path, why));
        return pin;
    }
    pin.state = StoredPin::State::Damaged;
    const QByteArray head = content.left(StoredSize);
    if (head.size() != StoredSize) {
        setError(error, QStringLiteral("%1: damaged (%2 bytes, at least %3 expected)")
                            .arg(path)
                            .arg(head.size())
                            .arg(StoredSize));
        return pin;
    }
    pin.state = StoredPin::State::Ok;
    pin.salt = head.left(PinSaltSize);
    pin.key = head.mid(KeyOffset, PinKeySize);
    return pin;
}

}  // namespace kx
