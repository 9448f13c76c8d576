// The settings file: any file is read record by record without harm; writing one record
// changes the bytes of that record only (a record past the end extends the file with empty
// records, never touching the bytes already there); the installation tool's extension keeps
// every record already there.
#include "common/settings_file.h"
#include "tests/fuzz/fuzz_support.h"

using namespace kxfuzz;

namespace {

constexpr int R = kx::SettingsRecordSize;

// Bytes of before that lie outside record n must be in after unchanged.
void checkOnlyRecordChanged(const QByteArray& before, const QByteArray& after, int n) {
    const qsizetype from = qsizetype(n) * R, to = from + R;
    FUZZ_CHECK(after.size() == std::max<qsizetype>(before.size(), to), "size %lld after writing record %d into %lld bytes",
               (long long)after.size(), n, (long long)before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        if (i < from || i >= to)
            FUZZ_CHECK(after[i] == before[i], "byte %lld outside record %d changed", (long long)i, n);
    // New records between the old end and record n are empty.
    for (qsizetype i = (before.size() + R - 1) / R * R; i < from; i += R)
        FUZZ_CHECK(after[i] == 0, "gap record at %lld is not empty", (long long)i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    Input in(data, size);
    const int n = in.byte() % 45;
    const QByteArray text = in.chunk();
    const QByteArray before = in.rest();
    const QString path = scratch.path(QStringLiteral("kxw.ini"));
    FUZZ_CHECK(writeAll(path, before), "cannot write the scratch file");

    kx::SettingsFile file(path);
    const int count = file.recordCount();
    FUZZ_CHECK(count == before.size() / R, "%d records in %lld bytes", count, (long long)before.size());
    for (int k = 0; k <= count; ++k) {
        const auto rec = file.read(k);
        FUZZ_CHECK(rec.has_value() == (k < count), "record %d of %d", k, count);
        if (rec) {
            FUZZ_CHECK(rec->text.size() <= kx::SettingsMaxText, "record %d: %lld characters", k, (long long)rec->text.size());
            FUZZ_CHECK(rec->raw == before.mid(qsizetype(k) * R, R), "record %d: raw bytes", k);
        }
    }
    file.phoneBookRecords();
    file.phoneBookFreeSlot();

    // One record written.
    FUZZ_CHECK(file.write(n, text) == kx::SettingsFile::WriteResult::Written, "record %d: %s", n, qPrintable(file.lastError()));
    const QByteArray after = readAll(path);
    checkOnlyRecordChanged(before, after, n);
    const auto rec = file.read(n);
    FUZZ_CHECK(rec && rec->text == text.left(kx::SettingsMaxText), "record %d does not read back", n);

    // The installation tool's records: whole records already there stay, up to record 33 is
    // there.
    const qsizetype whole = after.size() / R * R;
    FUZZ_CHECK(file.appendToolRecords(), "extension failed: %s", qPrintable(file.lastError()));
    const QByteArray extended = readAll(path);
    FUZZ_CHECK(extended.left(whole) == after.left(whole), "the extension changed records already there");
    FUZZ_CHECK(file.recordCount() >= kx::rec::LastBrq + 1, "only %d records after the extension", file.recordCount());
    return 0;
}
