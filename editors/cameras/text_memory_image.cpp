#include "editors/cameras/text_memory_image.h"

#include "link/block_read.h"
#include "link/udp_link.h"

#include <algorithm>

namespace kx {

namespace {

int word(const QByteArray& b, int i) {
    return static_cast<uint8_t>(b[i]) << 8 | static_cast<uint8_t>(b[i + 1]);
}

// The largest block every transport carries in one read (UDP's datagram bounds it).
constexpr int LargeRead = UdpMaxReadBytes;

bool readLarge(MatrixLink& link, int address, int n, int bank, QByteArray* out, QString* why) {
    out->clear();
    while (n > 0) {
        const int chunk = std::min(n, LargeRead);
        bool ok = false;
        const QByteArray b = readMatrixBytes(link, address, chunk, bank, &ok);
        if (!ok) {
            *why = QStringLiteral("read of %1 bytes at %2 (bank %3) failed")
                       .arg(chunk)
                       .arg(address, 4, 16, QLatin1Char('0'))
                       .arg(bank);
            return false;
        }
        out->append(b);
        address += chunk;
        n -= chunk;
    }
    return true;
}

}  // namespace

TextMemoryImage::TextMemoryImage(QByteArray table, QByteArray area, QByteArray scuPositions)
    : table_(std::move(table)), area_(std::move(area)), scu_(std::move(scuPositions)) {
    table_ = table_.leftJustified(TextPointerBytes, '\0', true);
    table_.append(2, '\0');  // camera 256 does not exist
    area_ = area_.leftJustified(TextAreaBytes, '\0', true);
}

int TextMemoryImage::pointer(int n) const { return word(table_, 2 * (n - 1)); }

CameraTextMemory::Slot TextMemoryImage::slot(int n) const { return slotOf(table_, n); }

QByteArray TextMemoryImage::areaBytes(int address, int n) const {
    if (address < TextAreaStart || n <= 0)
        return {};
    return area_.mid(address - TextAreaStart, std::min(n, TextAreaEnd - address));
}

int TextMemoryImage::repair(int n) {
    return repairPointerTable(table_, n, [this](int address, int count) { return areaBytes(address, count); }).rebuilt;
}

CameraTextMemory::Record TextMemoryImage::record(int n) {
    CameraTextMemory::Record r;
    CameraTextMemory::Slot s = slot(n);
    if (s.invalid) {
        repair(n);
        s = slot(n);
    }
    if (s.invalid)
        return r;
    return recordInSlot(s, n, [this](int address, int count) { return areaBytes(address, count); });
}

int TextMemoryImage::freeSpace() {
    const CameraTextMemory::Record r = record(TextCamerasPerBank);
    if (r.length == 0)
        return 0;
    return std::max(0, TextAreaEnd - (r.start + r.length));
}

uint8_t TextMemoryImage::scuPosition(int n) const {
    const int i = scuPositionAddress(n) - ScuTextPositions;
    return i < scu_.size() ? static_cast<uint8_t>(scu_[i]) : 0;
}

bool readTextMemoryImage(MatrixLink& link, int bank, bool withScu, TextMemoryImage* image, QString* why) {
    QByteArray table, scu, area;
    if (!readLarge(link, TextPointerTable, TextPointerBytes, bank, &table, why))
        return false;
    if (withScu && !readLarge(link, ScuTextPositions, ScuPositionSpan, bank, &scu, why))
        return false;
    if (!readLarge(link, TextAreaStart, TextAreaBytes, bank, &area, why))
        return false;
    *image = TextMemoryImage(table, area, scu);
    return true;
}

bool readTextMemoryImage(MatrixLink& link, int bank, int last, TextMemoryImage* image, QString* why) {
    QByteArray table, area;
    if (!readLarge(link, TextPointerTable, TextPointerBytes, bank, &table, why))
        return false;
    const TextMemoryImage pointers(table, {});
    int end = 0;
    bool valid = last >= 1 && last < TextCamerasPerBank;
    for (int n = 1; n <= last && valid; ++n) {
        const CameraTextMemory::Slot s = pointers.slot(n);
        valid = !s.invalid;
        end = std::max(end, s.end);
    }
    if (!valid)
        return readTextMemoryImage(link, bank, false, image, why);
    if (!readLarge(link, TextAreaStart, end - TextAreaStart, bank, &area, why))
        return false;
    *image = TextMemoryImage(table, area);
    image->setPartial();
    return true;
}

InitialTextMemory initialTextMemory() {
    InitialTextMemory m;
    for (int n = 1; n <= TextCamerasPerBank; ++n) {
        const int at = TextAreaStart + n - 1;
        m.table.append(static_cast<char>(at >> 8));
        m.table.append(static_cast<char>(at & 0xFF));
    }
    m.texts = QByteArray(TextCamerasPerBank, static_cast<char>(TextEnd));
    return m;
}

bool writeInitialTextMemory(MatrixLink& link, int bank, QString* why) {
    const InitialTextMemory m = initialTextMemory();
    // The texts before the pointers: a pointer never leads to bytes that are not yet a text.
    for (const auto& [address, bytes] : {std::pair{int(TextAreaStart), m.texts}, std::pair{int(TextPointerTable), m.table}}) {
        for (qsizetype i = 0; i < bytes.size(); i += 256) {
            const QByteArray part = bytes.mid(i, 256);
            const int at = address + static_cast<int>(i);
            if (link.WriteMatrixBlock(at, part.toHex().toUpper(), bank) != BlockResult::Ok) {
                *why = QStringLiteral("write of %1 bytes at %2 (bank %3) failed")
                           .arg(part.size())
                           .arg(at, 4, 16, QLatin1Char('0'))
                           .arg(bank);
                return false;
            }
        }
    }
    return true;
}

}  // namespace kx
