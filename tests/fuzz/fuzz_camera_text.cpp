// Camera text records and the text memory of an offline image.
// Codec: any record decodes; a decoded text without a Hangul line that encodes again decodes to
// the same text, and encoding it once more gives the same bytes (what the dialog writes back is
// what it showed).
// Memory: on a packed text area with damaged pointers, a record read is never longer than a
// text may be, the free space stays inside the text area, and a refused shift of the offline
// texts leaves the image file byte for byte as it was.
#include "editors/cameras/camera_text_memory.h"
#include "link/link_ui.h"
#include "link/matrix_link.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/virtual_clock.h"

#include <algorithm>
#include <map>

using namespace kxfuzz;

namespace {

QByteArray withoutTrailingBlanks(QByteArray s) {
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

// Trailing blanks of a line are not kept, on the Hangul line as on every other.
bool sameText(const kx::CameraText& a, const kx::CameraText& b) {
    return a.h == b.h && a.v == b.v && a.alarmDisplay == b.alarmDisplay && a.alarmLine == b.alarmLine &&
           a.attrA == b.attrA && a.attrB == b.attrB && a.attrC == b.attrC && a.lines == b.lines &&
           a.hangulLine == b.hangulLine && a.hangulPairs == b.hangulPairs &&
           withoutTrailingBlanks(a.hangulAscii) == withoutTrailingBlanks(b.hangulAscii);
}

void codec(const QByteArray& record, const kx::OemCodePage& oem) {
    const kx::CameraText t = kx::decodeCameraText(record, static_cast<int>(record.size()), oem);
    const kx::EncodedText e = kx::encodeCameraText(t, oem);
    if (!e.ok())
        return;  // a text the code page or the width cannot take is refused, never written
    FUZZ_CHECK(!e.record.isEmpty() && static_cast<uint8_t>(e.record.back()) == kx::TextEnd, "no terminator");
    FUZZ_CHECK(e.record.indexOf(static_cast<char>(kx::TextEnd)) == e.record.size() - 1,
               "a 0xFF inside the record would cut it");
    if (e.record.size() == 1) {
        // A text without characters is the empty text: its position and flags have no use.
        FUZZ_CHECK(std::all_of(t.lines.begin(), t.lines.end(), [](const QString& l) { return l.isEmpty(); }),
                   "record %s with characters is written as the empty text", record.toHex(' ').constData());
        return;
    }
    const kx::CameraText again = kx::decodeCameraText(e.record, static_cast<int>(e.record.size()), oem);
    // A Hangul line is written as its pairs, then its characters: a line read with characters
    // between its pairs, or wider than a line, may read back in another arrangement. The rules
    // below hold for every text without one.
    if (t.hangulLine != 0)
        return;
    FUZZ_CHECK(sameText(t, again), "record %s is written as %s, which reads back as another text",
               record.toHex(' ').constData(), e.record.toHex(' ').constData());
    const kx::EncodedText e2 = kx::encodeCameraText(again, oem);
    FUZZ_CHECK(e2.ok() && e2.record == e.record, "encoding is not stable: %s", record.toHex(' ').constData());
}

void memory(Input& in, const kx::OemCodePage& oem) {
    Scratch scratch;
    FUZZ_CHECK(scratch.ok(), "no scratch directory");
    const QString inst = scratch.path();

    // A packed area of a few records, then damage to pointers and bytes.
    QByteArray img(kx::mem::ImageSize, '\0');
    auto poke = [&img](int address, uint8_t v) { img[address - kx::mem::ImageBase] = static_cast<char>(v); };
    std::map<int, QByteArray> records;
    for (int k = in.byte() % 8; k > 0; --k) {
        const int camera = in.range(1, kx::TextCamerasPerBank);
        QByteArray r = in.chunk().left(kx::MaxTextRecord - 1);
        r.replace(static_cast<char>(kx::TextEnd), ' ');
        if (r.size() < 4)
            r = QByteArray(4, '\0');
        records[camera] = r + char(kx::TextEnd);
    }
    int at = kx::TextAreaStart;
    for (int camera = 1; camera <= kx::TextCamerasPerBank; ++camera) {
        poke(kx::TextPointerTable + 2 * (camera - 1), static_cast<uint8_t>(at >> 8));
        poke(kx::TextPointerTable + 2 * (camera - 1) + 1, static_cast<uint8_t>(at & 0xFF));
        const auto it = records.find(camera);
        const QByteArray r = it == records.end() ? QByteArray(1, char(kx::TextEnd)) : it->second;
        for (char c : r)
            if (at < kx::TextAreaEnd)
                poke(at++, static_cast<uint8_t>(c));
    }
    for (int k = in.byte() % 6; k > 0; --k) {
        const int address = in.flag() ? kx::TextPointerTable + in.range(0, 2 * kx::TextCamerasPerBank - 1)
                                      : in.range(kx::TextAreaStart, 0xFFFF);
        poke(address, in.byte());
    }

    kxtest::VirtualClock clock;
    kx::SilentLinkUi ui;
    kx::MatrixLink link(clock, [] { return std::unique_ptr<kx::SerialDevice>(); }, ui, inst);
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    const QString image = link.offlineImages().path(1);
    FUZZ_CHECK(writeAll(image, img), "cannot write the image");

    kx::CameraTextMemory mem(link, 1);
    for (int k = in.byte() % 4 + 1; k > 0 && !in.empty(); --k) {
        const int n = in.range(1, kx::TextCamerasPerBank);
        switch (in.byte() % 3) {
        case 0: {
            const kx::CameraTextMemory::Record r = mem.ReadCameraText(n);
            FUZZ_CHECK(r.length >= 0 && r.length <= kx::MaxTextRecord, "camera %d: a record of %d bytes", n, r.length);
            FUZZ_CHECK(r.bytes.size() == r.length, "camera %d: %lld bytes for a length of %d", n,
                       (long long)r.bytes.size(), r.length);
            codec(r.bytes, oem);
            break;
        }
        case 1: {
            const int free = mem.FreeTextSpace();
            FUZZ_CHECK(free >= 0 && free <= kx::TextAreaEnd - kx::TextAreaStart, "free space %d", free);
            break;
        }
        default: {
            const QByteArray before = readAll(image);
            const int delta = in.range(0, 200) - 100;
            const bool shifted = mem.ShiftOfflineTexts(n, delta);
            FUZZ_CHECK(readAll(image).size() == before.size(), "the image changed its size");
            if (!shifted) {
                // A refusal ends the round of this memory object, like a failed transfer.
                FUZZ_CHECK(readAll(image) == before, "a refused shift changed the image");
                return;
            }
            break;
        }
        }
        FUZZ_CHECK(!mem.failed(), "an offline read inside the image failed: %s", qPrintable(mem.failure()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kx::OemCodePage oem(850);
    Input in(data, size);
    if (in.flag())
        memory(in, oem);
    else
        codec(in.rest(), oem);
    return 0;
}
