// The 16-byte video output record and the page of sixteen records, in one place for the
// output diagram, the output dialog, the alarm output diagram and the alarm switching dialog.
// Output k (1..127) has its record at VideoOutputs + 16·(k−1) in bank 1; the second-generation
// types hold a second record per output at the same address in bank 3.
#pragma once

#include "editors/editor_support.h"
#include "link/memory_map.h"
#include "ui/output_page.h"

#include <cstdint>

namespace kx::outputs {

// Byte positions in the bank-1 record.
inline constexpr int AlarmByte = 0;        // bit 7 alarm switching; bits 0..3 recorder output
inline constexpr int AreaByte = 1;         // alarm areas 1..8
inline constexpr int FirstCameraByte = 2;  // first camera switched to the monitor
inline constexpr int LimitByte = 3;        // highest camera, low byte (high byte: bank-3 byte 3)
inline constexpr int SequenceByte = 4;     // bits 0..1 sequence state, bit 2 camera text off
inline constexpr int DwellByte = 6;        // dwell time of the automatic sequence
inline constexpr int AutoModeByte = 7;     // automatic mode bits 0..1, bit 7 inputs with signal
inline constexpr int AutoCountByte = 8;    // automatic cameras (high nibble) / monitors (low)
inline constexpr int ManualModeByte = 9;   // manual mode bits 0..1
inline constexpr int ManualCountByte = 10; // manual cameras (high nibble) / monitors (low)
inline constexpr int ChainByte = 12;       // bits 0..3 alarm chain length
inline constexpr int Bank3LimitHighByte = 3;

// Address of output k's record (k = 1..127).
inline int outputRecordAddress(int output) {
    return mem::VideoOutputs + mem::OutputRecordSize * (output - 1);
}

// The cameras-per-switching / monitors-together byte.
inline int monitorsTogether(uint8_t countByte) { return countByte & 0x0F; }
inline int camerasPerSwitching(uint8_t countByte) { return countByte >> 4; }
inline uint8_t countByte(int cameras, int monitors) {
    return static_cast<uint8_t>(((cameras & 0x0F) << 4) | (monitors & 0x0F));
}

// Switching modes of bytes 7 and 9 (bits 0..1). Bit 0 wins when both bits are set.
enum class SwitchMode { CameraNumber, ShiftCameras, Group };
SwitchMode decodeSwitchMode(uint8_t modeByte);
// Sets the mode bits of record[modeIndex] (7 or 9), other bits kept; CameraNumber also sets
// the count byte that follows to one camera on one monitor (0x11).
void applySwitchMode(OutputBytes& record, int modeIndex, SwitchMode mode);

// Sequence state (byte 4 bits 0..1): 0 released, 1 not released, 2 released and started at
// power-on.
inline bool sequenceReleased(const OutputBytes& r) { return (r[SequenceByte] & 0x01) == 0; }
inline bool sequenceAutoStart(const OutputBytes& r) { return (r[SequenceByte] & 0x02) != 0; }
inline bool alarmSwitching(const OutputBytes& r) { return (r[AlarmByte] & 0x80) != 0; }

// The highest camera allowed on the output; on type 5 byte 3 of the bank-3 record is its high
// byte.
int cameraLimit(const OutputBytes& record, const OutputBytes& bank3, bool type5);
void setCameraLimit(OutputBytes& record, OutputBytes& bank3, int limit, bool type5);

// Reads or writes records page.First..page.First+15 of one bank in blocks of blockBytes (64, 128
// or 256), from VideoOutputs + 16·(First−1) on. Failures are the round's (MatrixAccess).
void readOutputPage(MatrixAccess& mem, int first, std::array<OutputBytes, OutputPageState::Size>& records,
                    int bank, int blockBytes);
void writeOutputPage(MatrixAccess& mem, int first,
                     const std::array<OutputBytes, OutputPageState::Size>& records, int bank,
                     int blockBytes);

}  // namespace kx::outputs
