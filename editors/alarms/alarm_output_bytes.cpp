/*
 * Edits the alarm bytes of one output on a working copy and writes them back into its records.
 * from() unpacks the bytes, the steppers move them within their limits, and applyAlarmSwitching()
 * stores them, fitting the cameras per alarm to the chain in series mode. chainMarks() stands
 * apart from this and reads stored records.
 */
#include "editors/alarms/alarm_output_bytes.h"

#include <algorithm>

namespace kx::alarmout {

AlarmSwitching AlarmSwitching::from(const OutputBytes& r, const OutputBytes& bank3) {
    AlarmSwitching w;
    w.b0 = r[SwitchByte];
    w.b1 = r[AreaByte];
    w.b5 = r[ResetReachByte];
    w.b11 = r[ModeByte];
    w.b12 = r[ChainByte];
    w.b13 = r[TerminalByte];
    w.bank3Areas = bank3[AreaByte];
    return w;
}

// Shortening the chain pulls the cameras per alarm down with it, so they do not exceed it: 0x44
// (chain 4, 4 cameras) becomes 0x33.
void AlarmSwitching::chainDown() {
    int chain = this->chain();
    if (chain > 1)
        --chain;
    if (cameras() > chain)
        setChainByte(chain, chain);
    else
        setChainByte(chain, cameras());
}

void AlarmSwitching::chainUp(int maxChain) {
    if (chain() < maxChain)
        setChainByte(chain() + 1, cameras());
}

void AlarmSwitching::camerasDown() {
    if (cameras() >= 2)
        setChainByte(chain(), cameras() - 1);
}

void AlarmSwitching::camerasUp(int maxCameras) {
    if (cameras() < chain() && cameras() < maxCameras)
        setChainByte(chain(), cameras() + 1);
}

void AlarmSwitching::recorderDown() {
    if (b0 & 0x0F)
        --b0;
}

// Stops at 8, the first value with bit 3 set, so the count cannot carry into the flag bits above
// it.
void AlarmSwitching::recorderUp() {
    if (!(b0 & 0x08))
        ++b0;
}

void AlarmSwitching::terminalDown() {
    if (b13 & 0x1F)
        --b13;
}

void AlarmSwitching::terminalUp() {
    if ((b13 & 0x1F) <= 30)
        ++b13;
}

void AlarmSwitching::resetReachDown() {
    if (b5 != 0)
        --b5;
}

void AlarmSwitching::resetReachUp() {
    if (b5 < 8)
        ++b5;
}

void applyAlarmSwitching(AlarmSwitching w, uint8_t areas1, uint8_t areas9, bool secondGeneration,
                         OutputBytes& record, OutputBytes& bank3) {
    record[SwitchByte] = w.b0;
    record[AreaByte] = areas1;
    if (secondGeneration)
        bank3[AreaByte] = areas9;
    record[ResetReachByte] = w.b5;
    record[ModeByte] = w.b11;
    if (w.series() && w.b12 > 1) {
        int cameras = w.cameras();
        // Without a camera per alarm there is no multiple to look for.
        if (cameras > 0) {
            // Ends at 1 at the latest, since 1 divides any chain. Chain 10 with 4 cameras tries 4,
            // then 3, and settles on 2.
            while (w.chain() % cameras != 0)
                --cameras;
            w.setChainByte(w.chain(), cameras);
        }
    }
    record[ChainByte] = w.b12;
    record[TerminalByte] = w.b13;
}

std::array<bool, OutputPageState::Size> chainMarks(const std::array<OutputBytes, OutputPageState::Size>& page,
                                                   int shown) {
    std::array<bool, OutputPageState::Size> marks{};
    const int n = std::clamp(shown, 0, OutputPageState::Size);
    for (int p = 0; p < n; ++p) {
        if (enabled(page[p]))
            marks[p] = true;
        const int chain = chainLength(page[p]);
        // The chain counts even when its head is not enabled; the head itself then gets no mark
        // here. A chain of 4 at p = 2 marks 3, 4 and 5.
        if (chain > 1) {
            const int following = chain == 15 ? 15 : chain - 1;
            for (int q = p + 1; q <= p + following && q < n; ++q)
                marks[q] = true;
        }
    }
    return marks;
}

}  // namespace kx::alarmout
