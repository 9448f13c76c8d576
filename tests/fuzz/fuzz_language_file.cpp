// The language text file: any bytes load, as UTF-8 or as the Windows code page, into lines
// without line ends; lines past the end read empty.
#include "common/language_text.h"
#include "tests/fuzz/fuzz_support.h"

using namespace kxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = kx::LanguageText::decode(bytes);
    for (const QString& l : lines)
        FUZZ_CHECK(!l.contains(QLatin1Char('\n')), "a line holds a line end");
    FUZZ_CHECK(lines.size() <= bytes.count('\n') + 1, "%lld lines from %lld line ends", (long long)lines.size(),
               (long long)bytes.count('\n'));

    static Scratch scratch;
    const QString path = scratch.path(QStringLiteral("dm_dt.txt"));
    FUZZ_CHECK(writeAll(path, bytes), "cannot write the scratch file");
    kx::LanguageText text;
    QString error;
    FUZZ_CHECK(text.load(path, &error), "a readable file did not load: %s", qPrintable(error));
    FUZZ_CHECK(text.count() == lines.size(), "load and decode disagree");
    for (int n = -1; n <= text.count(); ++n) {
        FUZZ_CHECK(text.has(n) == (n >= 0 && n < text.count()), "has(%d)", n);
        if (text.has(n))
            FUZZ_CHECK(text.line(n) == lines[n], "line %d", n);
        else
            FUZZ_CHECK(text.line(n).isEmpty(), "line %d past the end is not empty", n);
    }
    return 0;
}
