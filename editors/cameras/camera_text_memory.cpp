/*
 * Reads, repairs and rewrites the packed camera texts of one bank, which a table of two-byte
 * pointers locates. A load takes the slot between two neighbouring pointers, rebuilds part of the
 * table by scanning terminators if that slot is implausible, and decodes the bytes found. A store
 * checks the room, then moves the texts of the offline image, hands the change to the matrix, or
 * overwrites in place. The steps share a failure state that stays set, so a caller can run several
 * and check failed() afterwards. A rebuilt table is kept and answers later slot lookups.
 */
#include "editors/cameras/camera_text_memory.h"

#include "common/language_lines.h"

#include "link/block_read.h"

#include <algorithm>

namespace kx {

namespace {

constexpr int ChunkBytes = 256;  // one block of a read or write
constexpr int PointerTableBytes = 2 * TextCamerasPerBank;

bool inArea(int a) { return a >= TextAreaStart && a <= TextAreaLast; }

int word(const QByteArray& b, int i) {
    return static_cast<uint8_t>(b[i]) << 8 | static_cast<uint8_t>(b[i + 1]);
}

void putWord(QByteArray& b, int i, int v) {
    b[i] = static_cast<char>((v >> 8) & 0xFF);
    b[i + 1] = static_cast<char>(v & 0xFF);
}

}  // namespace

// The slot n (1..255) of a whole pointer table: start, end and validity.
CameraTextMemory::Slot slotOf(const QByteArray& table, int n) {
    CameraTextMemory::Slot s;
    // Camera 255 has no pointer behind it, so the pair of camera 254 is checked in its place, at
    // byte offsets 506 and 508.
    const int k = n == TextCamerasPerBank ? n - 1 : n;
    const int start = word(table, 2 * (k - 1));
    const int end = word(table, 2 * k);
    // Both pointers must lie in the area, ascend and be at most 105 apart: 0xE000 to 0xE069
    // passes, 0xE000 to 0xE06A does not, and neither do two equal pointers.
    s.invalid = !(inArea(start) && inArea(end) && start < end && end <= start + MaxTextRecord);
    // For camera 255 start and end are both its own pointer, so its length cannot come from the
    // slot; recordInSlot scans for it.
    s.start = n == TextCamerasPerBank ? end : start;
    s.end = end;
    return s;
}

// Members are built in the order of their declaration: own_ has to stay ahead of access_ in the
// class, because access_ is bound to the object it holds.
CameraTextMemory::CameraTextMemory(MatrixLink& link, int bank)
    : own_(std::make_unique<MatrixAccess>(link)), access_(*own_), link_(link), bank_(bank) {}

// own_ stays empty here. The caller owns the access and must let it outlive this object, which
// keeps a reference.
CameraTextMemory::CameraTextMemory(MatrixAccess& access, int bank)
    : access_(access), link_(access.link()), bank_(bank) {}

QString CameraTextMemory::say(int line, const char* english) const {
    return lineOr(texts_, line, QString::fromUtf8(english));
}

// Returns n bytes even after a failure, with zeros for what is missing, so callers can index the
// result unchecked. If the second block of 600 bytes fails, 256 real bytes are followed by 344
// zeros.
QByteArray CameraTextMemory::read(int address, int n) {
    QByteArray out;
    while (n > 0 && !failed()) {
        const int chunk = std::min(n, ChunkBytes);
        const QByteArray b = access_.read(address, chunk, bank_);
        if (access_.failed()) {
            failed_ = true;
            failure_ = say(lang::MsgTextRead, "read of %1 bytes at %2 (bank %3) failed")
                           .arg(chunk)
                           .arg(address, 4, 16, QLatin1Char('0'))
                           .arg(bank_);
            break;
        }
        out += b;
        address += chunk;
        n -= chunk;
    }
    if (failed())
        out = out.leftJustified(out.size() + std::max(n, 0), '\0');
    return out;
}

// Blocks written before a failing one stay written; the loop then ends, and later calls do
// nothing.
void CameraTextMemory::write(int address, const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size() && !failed(); i += ChunkBytes) {
        const QByteArray part = bytes.mid(i, ChunkBytes);
        access_.write(address + static_cast<int>(i), part, bank_);
        if (!access_.failed() || failed_)
            continue;
        failed_ = true;
        if (texts_ || access_.refusal() != WriteRefusal::None) {
            failure_ = accessReport();
        } else {
            // Without a language file (the command-line front) in English, frame by frame.
            failure_ = say(lang::MsgTextWrite, "write of %1 bytes at %2 (bank %3) failed")
                           .arg(part.size())
                           .arg(address + static_cast<int>(i), 4, 16, QLatin1Char('0'))
                           .arg(bank_) +
                       QStringLiteral("; %1 of them acknowledged").arg(link_.lastWriteProgress().acknowledged);
        }
    }
}

QString CameraTextMemory::accessReport() const {
    static const LanguageText none;
    return access_.failureReport(texts_ ? *texts_ : none);
}

CameraTextMemory::Slot CameraTextMemory::ReadTextSlot(int n) {
    // Pointers rebuilt here are the ones to use, also when the lock kept them from the matrix.
    if (!repaired_.isEmpty())
        return slotOf(repaired_, n);
    const int k = n == TextCamerasPerBank ? n - 1 : n;
    const QByteArray b = read(TextPointerTable + 2 * (k - 1), 4);
    // A table that is zero except for the two words just read lets slotOf apply the same rule here
    // as to a whole table.
    QByteArray table(PointerTableBytes + 2, '\0');
    table.replace(2 * (k - 1), 4, b);
    Slot s = slotOf(table, n);
    if (failed())
        s.invalid = true;
    return s;
}

// Finds the nearest valid slots on both sides of n and recomputes the pointers between them by
// walking from text to text. If slot 9 is the nearest below camera 10 and slot 12 the nearest
// above, the pointers of 10, 11 and 12 are rebuilt and that of 13 stays.
PointerRepair repairPointerTable(QByteArray& table, int n, const std::function<QByteArray(int, int)>& readText) {
    PointerRepair r;
    // Set before the search, because slot 1 is judged by this value.
    putWord(table, 0, TextAreaStart);
    r.first = 2;
    int d = TextAreaStart;
    for (int c = n - 1; c >= 1; --c) {
        const CameraTextMemory::Slot s = slotOf(table, c);
        if (!s.invalid) {
            // The walk begins at the text of c itself: the byte behind that text's 0xFF is the
            // first new pointer. Without a valid slot below n it begins at camera 1 and first
            // stays 2.
            d = s.start;
            r.first = c + 1;
            break;
        }
    }
    int u = TextCamerasPerBank;
    for (int c = n + 1; c < TextCamerasPerBank; ++c) {
        if (!slotOf(table, c).invalid) {
            u = c;
            break;
        }
    }
    // Offset 2·u holds the pointer of camera u + 1, which is not rebuilt, so the new pointers must
    // stay below it.
    const int limit = std::min<int>(u < TextCamerasPerBank ? word(table, 2 * u) : TextAreaLast, TextAreaLast);

    int readLength = MaxTextRecord;
    for (int e = r.first; e <= u; ++e) {
        d = std::max<int>(d, TextAreaStart);
        if (d + readLength > TextAreaEnd)
            readLength = TextAreaEnd - d;  // stays shortened for the cameras that follow
        const QByteArray text = readText(d, readLength);
        // The pointers set before the break stay in the table and in the count.
        if (text.size() < readLength) {
            r.failed = true;
            break;
        }
        const qsizetype end = text.indexOf(static_cast<char>(TextEnd));
        // Without a terminator in reach the slot takes the whole read, at most a record's 105
        // bytes: one more would make a slot that the validity rule itself rejects.
        d += end < 0 ? readLength : static_cast<int>(end) + 1;
        // A walk that reaches the limit is set back by the number of pointers still to place, this
        // one included. With u 255 and limit 0xFEFF, camera 254 would get 0xFEFD and camera 255
        // 0xFEFE.
        if (d >= limit)
            d = limit - (u + 1 - e);
        if (d > TextAreaLast)
            d = 0xFE97;
        putWord(table, 2 * (e - 1), d);
        ++r.rebuilt;
    }
    return r;
}

int CameraTextMemory::RepairTextPointers(int n) {
    QByteArray table = read(TextPointerTable, PointerTableBytes);
    if (failed())
        return 0;
    table.append(2, '\0');  // camera 256 does not exist
    const PointerRepair r = repairPointerTable(table, n, [this](int address, int count) {
        const QByteArray b = read(address, count);
        return failed() ? QByteArray() : b;
    });
    // Written through the access: under the lock the rebuilt pointers are shown, not written;
    // deferred, they wait for the dialog's OK.
    if (!deferRepairs_) {
        // Camera 1's pointer is written separately, because first is at least 2 and the run below
        // does not include it. After a failed scan write() skips both.
        write(TextPointerTable, table.left(2));
        if (r.rebuilt > 0)
            write(TextPointerTable + 2 * (r.first - 1), table.mid(2 * (r.first - 1), 2 * r.rebuilt));
    }
    // From here on ReadTextSlot answers from this table, so ReadCameraText finds the rebuilt slot
    // even when writing is deferred.
    if (!failed())
        repaired_ = table;
    if (onPointersRebuilt && !failed())
        onPointersRebuilt(r.rebuilt);
    return r.rebuilt;
}

void CameraTextMemory::writeRepairedTable() {
    // The zero word added for camera 256 is cut off; it lies behind the matrix's table.
    if (!repaired_.isEmpty())
        write(TextPointerTable, repaired_.left(PointerTableBytes));
}

CameraTextMemory::Record CameraTextMemory::ReadCameraText(int n) {
    Record r;
    Slot s = ReadTextSlot(n);
    if (s.invalid && !failed()) {
        RepairTextPointers(n);
        s = ReadTextSlot(n);
    }
    if (s.invalid || failed())
        return r;  // length 0: nothing to show, nothing may be written
    r = recordInSlot(s, n, [this](int address, int count) { return read(address, count); });
    // The length of camera 255 comes from a scan, and a zero-filled read has no 0xFF, so it would
    // pass as a long record. Other cameras keep the slot's length, so callers must check failed()
    // as well.
    if (failed() && n == TextCamerasPerBank)
        r.length = 0;
    return r;
}

CameraTextMemory::Record recordInSlot(const CameraTextMemory::Slot& s, int n,
                                      const std::function<QByteArray(int, int)>& readText) {
    CameraTextMemory::Record r;
    r.start = s.start;
    if (n < TextCamerasPerBank) {
        // The pointers decide the length here; a 0xFF inside the slot does not shorten the record.
        r.length = std::min(s.end - s.start, MaxTextRecord);
        r.bytes = readText(s.start, r.length);
        return r;
    }
    // Near the end of the area fewer than 105 bytes remain: from 0xFEC0 it reads 64.
    const int count = std::min(MaxTextRecord, TextAreaEnd - s.start);
    r.bytes = readText(s.start, count);
    const qsizetype end = r.bytes.indexOf(static_cast<char>(TextEnd));
    r.length = end < 0 ? count : static_cast<int>(end) + 1;
    r.bytes.truncate(r.length);
    return r;
}

int CameraTextMemory::FreeTextSpace() {
    const Record r = ReadCameraText(TextCamerasPerBank);
    if (r.length == 0)
        return 0;
    // A record of 10 bytes at 0xFE00 leaves 0xFF00 − 0xFE0A = 246 bytes.
    return std::max(0, TextAreaEnd - (r.start + r.length));
}

void CameraTextMemory::WriteCameraText(int n, const QByteArray& record, int oldLength, bool managed) {
    QByteArray bytes = record.left(256);
    const qsizetype end = bytes.indexOf(static_cast<char>(TextEnd));
    if (end >= 0)
        bytes.truncate(end + 1);
    if (!managed) {
        // The pointer is read from memory, not from repaired_, so a deferred repair has to be
        // written before this call.
        const QByteArray p = read(TextPointerTable + 2 * (n - 1), 2);
        if (failed())
            return;
        const int at = word(p, 0);
        // Never write through a pointer that leads out of the text area.
        if (!inArea(at) || at + bytes.size() > TextAreaEnd) {
            failed_ = true;
            failure_ = say(lang::MsgTextPointerOutside, "the text pointer of camera %1 (%2) lies outside the text area")
                           .arg(n)
                           .arg(at, 4, 16, QLatin1Char('0'));
            return;
        }
        write(at, bytes);
        return;
    }
    // The new text must be staged completely before the command goes out; after a failed write no
    // command is sent.
    write(mem::TextStaging, bytes);
    if (failed())
        return;
    if (link_.ClientMode)
        link_.Delay(1000);
    sendTextUpdate(n, bytes, oldLength);
}

void CameraTextMemory::sendTextUpdate(int n, const QByteArray& bytes, int oldLength) {
    const int newLength = static_cast<int>(bytes.size());
    // The length change as a magnitude with bit 7 set for shrinking: 20 to 25 bytes gives 0x05, 20
    // to 15 gives 0x85. Lengths of 1 to 105 keep the magnitude within seven bits.
    uint8_t delta = 0;
    if (newLength > oldLength)
        delta = static_cast<uint8_t>(newLength - oldLength);
    else if (newLength < oldLength)
        delta = static_cast<uint8_t>((oldLength - newLength) | 0x80);
    QByteArray command;
    command.append(static_cast<char>(n));
    command.append(static_cast<char>(delta));
    // What the command changes, as it stands before: the record's start and the pointer behind
    // it (camera 255 has none).
    const int pointers = n < TextCamerasPerBank ? 4 : 2;
    const QByteArray before = read(TextPointerTable + 2 * (n - 1), pointers);
    if (failed())
        return;
    const int start = word(before, 0);
    const int shift = newLength - oldLength;
    // Tells from memory whether the command took effect: true, false, or no value when that cannot
    // be decided. It reads through the link directly, so a failed check does not set failed_ as
    // read() would.
    auto ran = [&]() -> std::optional<bool> {
        bool ok = false;
        const QByteArray after = readMatrixBytes(link_, TextPointerTable + 2 * (n - 1), pointers, bank_, &ok);
        if (!ok || word(after, 0) != start || !inArea(start))
            return std::nullopt;
        const QByteArray record = readMatrixBytes(link_, start, std::max(1, newLength), bank_, &ok);
        if (!ok)
            return std::nullopt;
        const bool recordNew = record == bytes;
        // Without a following pointer, or with an unchanged length, the text alone has to decide.
        if (pointers == 2 || shift == 0)
            return recordNew;
        // If the next pointer was 0xE010 and the text grew by 4, 0xE014 with the new text means
        // done and 0xE010 means not done. Anything else, such as 0xE014 with a different text,
        // stays undecided.
        const int next = word(after, 2), nextBefore = word(before, 2);
        if (next == nextBefore + shift && recordNew)
            return true;
        if (next == nextBefore)
            return false;
        return std::nullopt;
    };
    if (access_.writeCommand(mem::TextUpdateCommand, command, bank_, ran) != CommandOutcome::Ran) {
        failed_ = true;
        failure_ = accessReport();
    }
}

// Reads the whole block from the first text to the end of camera 255's and writes it back
// displaced, so overlapping old and new places do no harm. All checks come before the first write.
bool CameraTextMemory::ShiftOfflineTexts(int first, int delta) {
    if (failed())
        return false;
    OfflineImages& images = link_.offlineImages();
    QString error;
    // Takes error by reference, so it appends the message of the image call that has just failed.
    auto fileFailed = [&](const QString& what) {
        failed_ = true;
        failure_ = what + (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
        return false;
    };
    const int count = TextCamerasPerBank - first + 1;
    QByteArray table(2 * count, '\0');
    if (images.read(bank_, TextPointerTable + 2 * (first - 1), static_cast<int>(table.size()),
                    reinterpret_cast<uint8_t*>(table.data()), &error) != OfflineImages::Result::Ok)
        return fileFailed(say(lang::MsgTextImagePointersRead, "reading the text pointers of the offline image failed"));
    std::vector<int> starts;
    for (int i = 0; i < count; ++i) {
        const int p = word(table, 2 * i);
        // Equal pointers pass; a falling one is refused, because the block is measured from the
        // first pointer to the last.
        if (!inArea(p) || (!starts.empty() && p < starts.back()))
            return fileFailed(say(lang::MsgTextPointersOrder, "the text pointers of cameras %1..255 are out of order; the offline image is left as it was")
                                  .arg(first));
        starts.push_back(p);
    }
    const int from = starts.front();
    const int last = starts.back();
    const int readEnd = std::min(last + MaxTextRecord, TextAreaEnd);
    QByteArray area(readEnd - from, '\0');
    if (images.read(bank_, from, static_cast<int>(area.size()), reinterpret_cast<uint8_t*>(area.data()), &error) !=
        OfflineImages::Result::Ok)
        return fileFailed(say(lang::MsgTextImageAreaRead, "reading the text area of the offline image failed"));
    // Camera 255's text has no pointer behind it, so its end is searched from its own start, not
    // from the start of the block.
    const qsizetype term = area.indexOf(static_cast<char>(TextEnd), last - from);
    const int r = std::min(term < 0 ? readEnd - last : static_cast<int>(term) - (last - from) + 1, MaxTextRecord);
    const QByteArray moved = area.left(std::min(last + r, TextAreaEnd) - from);
    const int to = from + delta;
    if (to < TextAreaStart || to + moved.size() > TextAreaEnd)
        return fileFailed(say(lang::MsgTextsDoNotFit, "the texts of cameras %1..255 do not fit the text area; the offline image is left as it was")
                              .arg(first));
    for (int i = 0; i < count; ++i)
        putWord(table, 2 * i, starts[static_cast<size_t>(i)] + delta);
    // The same gate as every editor write: not under the lock, not after a failed read, not
    // over another connection than the one read from (an image is no place for online data).
    if (!access_.admitOwnWrite(to, static_cast<int>(moved.size()), bank_)) {
        failed_ = true;
        failure_ = accessReport();
        return false;
    }
    if (images.write(bank_, to, moved, &error) != OfflineImages::Result::Ok)
        return fileFailed(say(lang::MsgTextImageAreaWrite, "writing the text area of the offline image failed"));
    if (images.write(bank_, TextPointerTable + 2 * (first - 1), table, &error) != OfflineImages::Result::Ok)
        return fileFailed(say(lang::MsgTextImagePointersWrite, "writing the text pointers of the offline image failed"));
    images.ImageChanged = true;
    // The image was written past the access, so both changed ranges are reported to it here.
    access_.noteOwnWrite(to, static_cast<int>(moved.size()), bank_);
    access_.noteOwnWrite(TextPointerTable + 2 * (first - 1), static_cast<int>(table.size()), bank_);
    return true;
}

// read() delivers a byte even on failure, so a 0 counts only while failed() is false.
uint8_t CameraTextMemory::readScuPosition(int n) {
    return static_cast<uint8_t>(read(scuPositionAddress(n), 1)[0]);
}

void CameraTextMemory::writeScuPosition(int n, uint8_t value) {
    write(scuPositionAddress(n), QByteArray(1, static_cast<char>(value)));
}

// False can also mean that the read failed; failed() tells the two apart. Offline it is no
// failure.
bool CameraTextMemory::readManagedTextUpdate() {
    if (link_.OfflineMode)
        return false;
    bool ok = false;
    // The identification bytes are read from bank 1, whichever bank this object serves.
    const QByteArray b = readMatrixBytes(link_, mem::IdentBytes, 2, 1, &ok);
    if (!ok) {
        failed_ = true;
        failure_ = say(lang::MsgTextIdentRead, "reading the identification bytes failed");
        return false;
    }
    return static_cast<uint8_t>(b[0]) == ManagedTextIdent[0] && static_cast<uint8_t>(b[1]) == ManagedTextIdent[1];
}

QByteArray padInPlace(const QByteArray& record, int oldLength, const CameraText& text) {
    // The last byte is dropped unchecked, so the record must not be empty and must end in its
    // 0xFF.
    QByteArray r = record.left(record.size() - 1);  // without its 0xFF
    // Four header bytes and the 0xFF need five bytes. With oldLength 8 the result is the header,
    // three blanks and 0xFF.
    if (r.isEmpty() && oldLength >= 5) {
        // A header with no lines: the blanks that follow are a blank line, not offsets.
        const uint8_t flags = static_cast<uint8_t>((text.attrA ? 0x01 : 0) | (text.alarmDisplay ? 0 : 0x02) |
                                                   (text.attrB ? 0x04 : 0) | (text.attrC ? 0x08 : 0) |
                                                   (std::clamp(text.alarmLine, 0, 12) << 4));
        r.append(static_cast<char>(std::clamp(text.h, 0, 31)));
        r.append(static_cast<char>(std::clamp(text.v, 0, 31)));
        r.append('\0');
        r.append(static_cast<char>(flags));
    }
    // Padding keeps the 0xFF directly before the next camera's text, where a pointer repair
    // expects it: a 10-byte record in a place of 14 gets four blanks.
    while (r.size() < oldLength - 1)
        r.append(' ');
    r.append(static_cast<char>(TextEnd));
    return r;
}

// oldLength must be the length of the record now in memory, since the room, the shift and the
// update command are worked out from it.
TextWriteOutcome storeCameraText(CameraTextMemory& mem, int n, const CameraText& text, const QByteArray& record,
                                 int oldLength, int freeSpace, bool managed, uint8_t scuByte) {
    TextWriteOutcome o;
    o.newLength = static_cast<int>(record.size());
    if (oldLength <= 0) {
        o.result = TextWrite::Failed;
        return o;
    }
    // With 20 old and 30 free bytes a record of 60 is 10 too long and memory is the limit; with
    // 200 free the limit is 105 and recordLimit is set for a longer record.
    const int available = std::min(oldLength + freeSpace, MaxTextRecord);
    if (o.newLength > available) {
        o.result = TextWrite::TooLong;
        o.excess = o.newLength - available;
        o.recordLimit = oldLength + freeSpace >= MaxTextRecord;
        return o;
    }
    MatrixLink& link = mem.link();
    if (link.OfflineMode) {
        if (o.newLength != oldLength && n < TextCamerasPerBank) {
            // The following texts move first; otherwise a longer record would overwrite the start
            // of the next one.
            if (!mem.ShiftOfflineTexts(n + 1, o.newLength - oldLength)) {
                o.result = TextWrite::Failed;
                return o;
            }
            o.shifted = true;
        }
        mem.WriteCameraText(n, record, oldLength, false);
    } else if (managed) {
        mem.WriteCameraText(n, record, oldLength, true);
    } else if (o.newLength > oldLength) {
        o.result = TextWrite::LongerInPlace;
        return o;
    } else {
        mem.WriteCameraText(n, padInPlace(record, oldLength, text), oldLength, false);
        o.newLength = oldLength;
    }
    // Taken before the SCU byte is written, because a failure there also sets failed().
    o.textWritten = !mem.failed();
    if (!mem.failed())
        mem.writeScuPosition(n, scuByte);
    if (mem.failed())
        o.result = TextWrite::Failed;
    return o;
}

LoadedCameraText loadCameraText(CameraTextMemory& mem, int n, const OemCodePage& oem) {
    LoadedCameraText l;
    // Reading the free space may itself repair the pointers, and the read of camera n then uses
    // the rebuilt table.
    l.freeSpace = mem.FreeTextSpace();
    const CameraTextMemory::Record r = mem.ReadCameraText(n);
    l.oldLength = r.length;
    l.text = decodeCameraText(r.bytes, r.length, oem);
    const uint8_t scu = mem.readScuPosition(n);
    // Undoes V·24 + H: 245 gives V 10 and H 5.
    l.scuV = scu / 24;
    l.scuH = scu % 24;
    return l;
}

}  // namespace kx
