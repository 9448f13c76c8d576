/*
 * Packs and unpacks fields of output records held in RAM, and moves a page of sixteen records
 * between RAM and one memory bank in blocks. The field functions change just the byte arrays
 * passed in, so a change reaches the matrix when the page goes through writeOutputPage. Both page
 * functions split and address the blocks alike, so records written by one are read back into the
 * same places by the other.
 */
#include "editors/outputs/output_record.h"

namespace kx::outputs {

SwitchMode decodeSwitchMode(uint8_t modeByte) {
    if (modeByte & 0x01)
        return SwitchMode::ShiftCameras;
    if (modeByte & 0x02)
        return SwitchMode::Group;
    return SwitchMode::CameraNumber;
}

void applySwitchMode(OutputBytes& record, int modeIndex, SwitchMode mode) {
    uint8_t& b = record[modeIndex];
    switch (mode) {
    case SwitchMode::CameraNumber:
        b &= 0xFC;
        record[modeIndex + 1] = 0x11;
        break;
    case SwitchMode::ShiftCameras:
        b = static_cast<uint8_t>((b & 0xFC) | 0x01);
        break;
    case SwitchMode::Group:
        b = static_cast<uint8_t>((b & 0xFC) | 0x02);
        break;
    }
}

int cameraLimit(const OutputBytes& record, const OutputBytes& bank3, bool type5) {
    // On type 5 a low byte 0x2C with a high byte 0x01 gives 300; otherwise bank3 is not consulted
    // and 255 is the highest possible limit.
    int limit = record[LimitByte];
    if (type5)
        limit |= bank3[Bank3LimitHighByte] << 8;
    return limit;
}

void setCameraLimit(OutputBytes& record, OutputBytes& bank3, int limit, bool type5) {
    record[LimitByte] = static_cast<uint8_t>(limit & 0xFF);
    if (type5)
        bank3[Bank3LimitHighByte] = static_cast<uint8_t>((limit >> 8) & 0xFF);
}

void readOutputPage(MatrixAccess& mem, int first, std::array<OutputBytes, OutputPageState::Size>& records,
                    int bank, int blockBytes) {
    const int base = outputRecordAddress(first);
    // blockBytes must hold whole records and perBlock must divide the page evenly: 64 bytes make 4
    // records, read at start 0, 4, 8 and 12.
    const int perBlock = blockBytes / mem::OutputRecordSize;
    for (int start = 0; start < OutputPageState::Size; start += perBlock) {
        const QByteArray bytes = mem.read(base + start * mem::OutputRecordSize, blockBytes, bank);
        for (int i = 0; i < perBlock; ++i)
            for (int j = 0; j < mem::OutputRecordSize; ++j)
                records[start + i][j] = static_cast<uint8_t>(bytes[i * mem::OutputRecordSize + j]);
    }
}

void writeOutputPage(MatrixAccess& mem, int first,
                     const std::array<OutputBytes, OutputPageState::Size>& records, int bank,
                     int blockBytes) {
    const int base = outputRecordAddress(first);
    const int perBlock = blockBytes / mem::OutputRecordSize;
    for (int start = 0; start < OutputPageState::Size; start += perBlock) {
        QByteArray bytes;
        for (int i = 0; i < perBlock; ++i)
            for (uint8_t b : records[start + i])
                bytes.append(static_cast<char>(b));
        mem.write(base + start * mem::OutputRecordSize, bytes, bank);
    }
}

}  // namespace kx::outputs
