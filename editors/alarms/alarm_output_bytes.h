// The alarm bytes of a video output record (bytes 0, 1, 5, 11, 12, 13 and byte 1 of the bank-3
// record), as the alarm switching dialog edits them and the alarm output diagram draws them.
// All other bits and bytes of the record belong to the output editors and are carried through.
#pragma once

#include "ui/output_page.h"

#include <array>
#include <cstdint>

namespace kx::alarmout {

inline constexpr int SwitchByte = 0;      // bit 7 enabled, bit 6 overwritable, bits 0..3 recorder output
inline constexpr int AreaByte = 1;        // bit k: areas k+1 (bank 1) / k+9 (bank-3 record)
inline constexpr int ResetReachByte = 5;  // monitors reached by an alarm reset, 0..8
inline constexpr int ModeByte = 11;       // bit 2 series, bit 3 stack current, bit 7 pre-alarm picture
inline constexpr int ChainByte = 12;      // bits 0..3 chain length, bits 4..7 cameras per alarm
inline constexpr int TerminalByte = 13;   // bits 0..4 terminal, bit 7 continuous pulse

inline constexpr uint8_t EnabledBit = 0x80;
inline constexpr uint8_t OverwritableBit = 0x40;
inline constexpr uint8_t SeriesBit = 0x04;
inline constexpr uint8_t StackCurrentBit = 0x08;
inline constexpr uint8_t PreAlarmBit = 0x80;
inline constexpr uint8_t PulseBit = 0x80;

inline bool enabled(const OutputBytes& r) { return (r[SwitchByte] & EnabledBit) != 0; }
inline int recorderOutput(const OutputBytes& r) { return r[SwitchByte] & 0x0F; }
inline int chainLength(const OutputBytes& r) { return r[ChainByte] & 0x0F; }
inline int camerasPerAlarm(const OutputBytes& r) { return r[ChainByte] >> 4; }

// The working copy of the alarm switching dialog: the alarm bytes of one output.
struct AlarmSwitching {
    uint8_t b0 = 0, b1 = 0, b5 = 0, b11 = 0, b12 = 0, b13 = 0;
    uint8_t bank3Areas = 0;  // byte 1 of the bank-3 record (areas 9..16)

    static AlarmSwitching from(const OutputBytes& record, const OutputBytes& bank3);
    bool enabled() const { return (b0 & EnabledBit) != 0; }
    bool series() const { return (b11 & SeriesBit) != 0; }
    int chain() const { return b12 & 0x0F; }
    int cameras() const { return b12 >> 4; }
    void setChainByte(int chain, int cameras) {
        b12 = static_cast<uint8_t>(((cameras & 0x0F) << 4) | (chain & 0x0F));
    }

    // The steppers, as their buttons act. maxChain is 12, or 15 after the form's double click;
    // maxCameras 4, or 8 on type 4.
    void chainDown();
    void chainUp(int maxChain);
    void camerasDown();
    void camerasUp(int maxCameras);
    void recorderDown();
    void recorderUp();
    void terminalDown();
    void terminalUp();
    void resetReachDown();
    void resetReachUp();
};

// OK: the working copy into the page's records. areas1 and areas9 are the states of the area
// boxes; bank3 is written only on the second-generation types. In series mode a chain that is
// not a multiple of the cameras per alarm gets fewer cameras per alarm; a stored 0 cameras per
// alarm has no multiple and stays as it is.
void applyAlarmSwitching(AlarmSwitching w, uint8_t areas1, uint8_t areas9, bool secondGeneration,
                         OutputBytes& record, OutputBytes& bank3);

// Chain marks of a page: position p (0..15) is marked when its output has alarm switching
// enabled or lies inside the chain of an earlier position (a chain of n marks the n − 1 outputs
// after the head; 15 marks the 15 after it). Only the first `shown` positions count.
std::array<bool, OutputPageState::Size> chainMarks(const std::array<OutputBytes, OutputPageState::Size>& page,
                                                   int shown);

}  // namespace kx::alarmout
