// The PIN file: any contents are read without harm; only a file of at least 48 bytes counts,
// and then salt and key are its bytes 0..15 and 16..47.
#include "common/pin_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FUZZ_CHECK(writeAll(scratch.path(QLatin1String(kx::PinFileName)), bytes), "cannot write the scratch file");
    QString error;
    const kx::StoredPin pin = kx::readPinFile(scratch.path(), &error);
    if (bytes.size() < 48) {
        FUZZ_CHECK(pin.state == kx::StoredPin::State::Damaged, "a %lld-byte file was taken", (long long)bytes.size());
        FUZZ_CHECK(!error.isEmpty(), "a damaged file without a message");
        FUZZ_CHECK(!pin.matches(QStringLiteral("12345")), "a damaged file matched a PIN");
    } else {
        FUZZ_CHECK(pin.state == kx::StoredPin::State::Ok, "a %lld-byte file was refused", (long long)bytes.size());
        FUZZ_CHECK(pin.salt == bytes.left(16) && pin.key == bytes.mid(16, 32), "salt or key taken from the wrong bytes");
    }
    // Entries that are not five digits never match, whatever the file holds (no key is derived).
    const QString entry = QString::fromLatin1(bytes.left(8));
    if (entry.size() != kx::PinLength || !kx::startsWithPinDigits(entry))
        FUZZ_CHECK(!pin.matches(entry), "a malformed entry matched");
    return 0;
}
