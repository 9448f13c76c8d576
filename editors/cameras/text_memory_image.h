// The camera text memory of one bank as read in a few large blocks: the pointer table, the SCU
// text positions and the text area. Slots, records, free space and a pointer repair are
// computed from these bytes, so exporting, printing and viewing read the memory once and never
// write it. Only the text dialog's OK writes pointers (CameraTextMemory).
#pragma once

#include "editors/cameras/camera_text_memory.h"

#include <QByteArray>
#include <QString>

namespace kx {

inline constexpr int TextAreaBytes = TextAreaEnd - TextAreaStart;  // 0xDF8D..0xFEFF: 8051
inline constexpr int TextPointerBytes = 2 * TextCamerasPerBank;    // 510
// 0x9D01 + 2·(n−1) for n = 1..255: from 0x9D01 to 0x9EFD.
inline constexpr int ScuPositionSpan = 2 * (TextCamerasPerBank - 1) + 1;

class TextMemoryImage {
public:
    TextMemoryImage() = default;
    TextMemoryImage(QByteArray table, QByteArray area, QByteArray scuPositions = {});

    // The start address of local camera n's text (1..255), as the table holds it now.
    int pointer(int n) const;
    // The slot of n, by the same rule as CameraTextMemory::ReadTextSlot.
    CameraTextMemory::Slot slot(int n) const;
    // Rebuilds the pointers around an invalid slot of n here, by the same scan of terminators
    // as CameraTextMemory::RepairTextPointers; returns how many were rebuilt.
    int repair(int n);
    // The record of n (its slot repaired here first when invalid); length 0 when no valid slot
    // could be made.
    CameraTextMemory::Record record(int n);
    // Bytes behind camera 255's record up to 0xFF00.
    int freeSpace();
    // The SCU text position byte of n, 0 when the positions were not read.
    uint8_t scuPosition(int n) const;
    // No 0xFF anywhere in the text area: the memory has never been written.
    bool neverWritten() const { return whole_ && !area_.contains(static_cast<char>(TextEnd)); }
    // Marks an image whose text area was read only in part.
    void setPartial() { whole_ = false; }

    const QByteArray& table() const { return table_; }
    const QByteArray& area() const { return area_; }

private:
    QByteArray areaBytes(int address, int n) const;

    QByteArray table_;  // TextPointerBytes + 2 (a zero camera 256)
    QByteArray area_;   // TextAreaBytes
    QByteArray scu_;    // ScuPositionSpan, or empty
    bool whole_ = true;  // the whole text area was read
};

// Reads the pointer table, the SCU positions (when withScu) and the text area of the bank, in
// blocks as large as the link allows. False with the reason when a read failed.
bool readTextMemoryImage(MatrixLink& link, int bank, bool withScu, TextMemoryImage* image, QString* why);
// The same for the texts of local cameras 1..last only: when their slots are all valid, the text
// area is read only up to the end of camera last's text (a grid of a few cameras reads a few
// hundred bytes, not the whole area); otherwise all of it, as above. The image then holds those
// cameras' records; `neverWritten()` and the free space speak only of a whole read.
bool readTextMemoryImage(MatrixLink& link, int bank, int last, TextMemoryImage* image, QString* why);

// The bytes of an initialised text memory: every camera the empty text (one 0xFF), the
// pointers in order from 0xDF8D.
struct InitialTextMemory {
    QByteArray table;  // TextPointerBytes at 0x9A00
    QByteArray texts;  // TextCamerasPerBank bytes of 0xFF at 0xDF8D
};
InitialTextMemory initialTextMemory();

// Writes the initialised text memory into the bank: the texts first, then the pointers. False
// with the reason when a write failed or was refused.
bool writeInitialTextMemory(MatrixLink& link, int bank, QString* why);

}  // namespace kx
