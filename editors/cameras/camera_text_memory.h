// The camera text memory of the matrix: the pointer table, the packed text area, the SCU text
// positions, and the three ways a changed text is written (the matrix's managed text update,
// in place, or by moving the texts of the offline image). No window involved.
//
// Cameras 1..255 keep their texts in bank 1; cameras 256..510 (type 5) in bank 2 under the
// local number n − 255. Every access of one camera goes to its text bank.
#pragma once

#include "editors/cameras/camera_text_codec.h"
#include "editors/matrix_access.h"
#include "link/matrix_link.h"

#include <functional>
#include <memory>

namespace kx {

inline constexpr uint16_t TextPointerTable = mem::CameraTextPointers;  // 2 bytes per camera, big-endian
inline constexpr uint16_t TextAreaStart = mem::CameraTextArea;          // 0xDF8D
inline constexpr uint16_t TextAreaLast = 0xFEFF;                        // last byte a text may use
inline constexpr int TextAreaEnd = 0xFF00;                              // no text byte at or above
inline constexpr uint16_t ScuTextPositions = 0x9D01;                    // 1 byte every 2 addresses
inline constexpr int TextCamerasPerBank = 255;
inline constexpr uint8_t ManagedTextIdent[2] = {0x8A, 0x9B};

// The SCU text position byte of local camera n (1..255): V·24 + H.
inline constexpr int scuPositionAddress(int n) { return ScuTextPositions + 2 * (n - 1); }

// The text bank and local camera number of camera 1..510.
struct TextCamera {
    int bank = 1;
    int local = 1;
};
inline TextCamera textCamera(int camera) {
    return camera >= 256 ? TextCamera{2, camera - 255} : TextCamera{1, camera};
}

// Text memory access of one bank, through a MatrixAccess (its refusals, its round, its report).
// Stops at the first failed block: once a read or write has failed, later reads give zeros and
// later writes are skipped without touching the link.
class CameraTextMemory {
public:
    // On an access of its own (no PIN lock of a program: the link's write lock stands).
    CameraTextMemory(MatrixLink& link, int bank);
    // On the access of a dialog.
    CameraTextMemory(MatrixAccess& access, int bank);

    struct Slot {
        int start = 0;
        int end = 0;
        bool invalid = true;
    };
    struct Record {
        QByteArray bytes;  // `length` bytes from the start of the text
        int start = 0;
        int length = 0;    // 0: the pointers could not be made valid
    };

    // The slot of local camera n; for camera 255 the pair checked is that of 254.
    Slot ReadTextSlot(int n);
    // Rebuilds the pointers around an invalid slot of n by scanning the terminators; returns how
    // many pointers were rebuilt (the notice hook gets it first).
    int RepairTextPointers(int n);
    // The record of n (repairing invalid pointers first).
    Record ReadCameraText(int n);
    // Bytes behind camera 255's record up to 0xFF00.
    int FreeTextSpace();
    // Writes the record as camera n's text: managed (staging buffer and update command), or at
    // its pointer.
    void WriteCameraText(int n, const QByteArray& record, int oldLength, bool managed);
    // Moves the texts of cameras first..255 by delta bytes in the offline image of the bank and
    // moves their pointers. Checks the table and the room first; false (nothing changed) when
    // they do not allow it.
    bool ShiftOfflineTexts(int first, int delta);

    uint8_t readScuPosition(int n);
    void writeScuPosition(int n, uint8_t value);
    // Online: the matrix moves its texts itself (0x8A 0x9B at 0x52FE).
    bool readManagedTextUpdate();

    bool failed() const { return failed_ || access_.failed(); }
    // A human-readable reason of the failure (the link's own message has been shown), in the
    // language of texts when set, else in English.
    const QString& failure() const { return failure_; }
    void setTexts(const LanguageText* texts) { texts_ = texts; }
    // Told the number of pointers a repair rebuilt.
    std::function<void(int rebuilt)> onPointersRebuilt;
    // Repairs are worked out and kept, not written: a dialog writes them with its OK.
    void setRepairsDeferred(bool on) { deferRepairs_ = on; }
    // The pointer table a repair rebuilt (empty: none). A table handed in stands for the
    // matrix's table (the repair of a dialog's opening, not written yet).
    const QByteArray& repairedTable() const { return repaired_; }
    void useRepairedTable(const QByteArray& table) { repaired_ = table; }
    // Writes the kept repaired table, all 255 pointers.
    void writeRepairedTable();

    MatrixLink& link() { return link_; }
    MatrixAccess& access() { return access_; }
    int bank() const { return bank_; }

private:
    QByteArray read(int address, int n);
    void write(int address, const QByteArray& bytes);
    int pointer(const QByteArray& table, int n) const;
    QString say(int line, const char* english) const;
    // The access's report of its failed round (frame by frame), in the language of texts_.
    QString accessReport() const;

    // The managed text update's command for camera n; a lost acknowledgement is resolved by
    // reading back the record and the pointer behind it.
    void sendTextUpdate(int n, const QByteArray& bytes, int oldLength);

    std::unique_ptr<MatrixAccess> own_;
    MatrixAccess& access_;
    MatrixLink& link_;
    int bank_;
    bool failed_ = false;
    QByteArray repaired_;  // the pointer table as a repair rebuilt it
    bool deferRepairs_ = false;
    QString failure_;
    const LanguageText* texts_ = nullptr;
};

// The slot n (1..255) of a whole pointer table (TextCamerasPerBank + 1 words, the last zero).
CameraTextMemory::Slot slotOf(const QByteArray& table, int n);

// The record of local camera n in its valid slot; readText(address, count) gives the bytes. For
// n < 255 the slot's length (at most 105 bytes); for camera 255 up to its first 0xFF within 105
// bytes, never past 0xFF00.
CameraTextMemory::Record recordInSlot(const CameraTextMemory::Slot& s, int n,
                                      const std::function<QByteArray(int, int)>& readText);

// Rebuilds the pointers of a whole table around the invalid slot of n by scanning terminators:
// camera 1 starts at 0xDF8D, the pointers first..first + rebuilt − 1 are new. readText(address,
// count) gives the text bytes there (fewer: the read failed, the repair stops).
struct PointerRepair {
    int first = 2;
    int rebuilt = 0;
    bool failed = false;
};
PointerRepair repairPointerTable(QByteArray& table, int n, const std::function<QByteArray(int, int)>& readText);

// What OutputCamtext's writing came to.
enum class TextWrite {
    Written,
    TooLong,          // longer than its place plus the free space: `excess` bytes
    LongerInPlace,    // online without the managed update a text cannot grow
    Failed,           // a read or write failed or the offline image could not be shifted
};
struct TextWriteOutcome {
    TextWrite result = TextWrite::Written;
    int excess = 0;
    bool recordLimit = false;  // TooLong: the record's 105 bytes are the limit, not the free memory
    int newLength = 0;         // the length of the record as it now stands in memory
    bool shifted = false;      // offline: the texts behind it have been moved
    bool textWritten = false;  // the record itself has been written (the SCU byte may not)
};

// Writes an encoded record of local camera n whose record was oldLength bytes long, with
// freeSpace bytes free behind camera 255, then the SCU position byte. Offline the following
// texts are moved in the image; online with the managed update the matrix moves them; online
// without it the text is written in place, a shorter one padded with blanks.
TextWriteOutcome storeCameraText(CameraTextMemory& mem, int n, const CameraText& text, const QByteArray& record,
                                 int oldLength, int freeSpace, bool managed, uint8_t scuByte);

// The record written in place for a text of oldLength bytes: padded with blanks before its
// 0xFF. An empty text keeps a header (H, V, flags) so that the blanks stay characters of a
// blank text and never become offsets.
QByteArray padInPlace(const QByteArray& record, int oldLength, const CameraText& text);

// One camera's text as the dialog and the command-line front use it.
struct LoadedCameraText {
    CameraText text;
    int oldLength = 0;
    int freeSpace = 0;
    int scuH = 0;
    int scuV = 0;
};
LoadedCameraText loadCameraText(CameraTextMemory& mem, int n, const OemCodePage& oem);

}  // namespace kx
