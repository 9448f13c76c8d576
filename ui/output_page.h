// The page of sixteen video output records that the output diagram and the alarm output
// diagram edit. Program-wide: both diagrams and the monitor group picker share the first
// monitor of the page, the copy of the records and the changed flag.
#pragma once

#include <array>
#include <cstdint>

namespace kx {

using OutputBytes = std::array<uint8_t, 16>;

struct OutputPageState {
    static constexpr int Size = 16;        // outputs on a page
    int First = 1;                         // the page's first output (1-based)
    int Context = 8;                       // picker context: 8 outputs, 14 alarm outputs
    bool Changed = false;                  // the copy differs from what was last written
    std::array<OutputBytes, Size> Records{};  // bank 1: outputs First..First+15
    std::array<OutputBytes, Size> Bank3{};    // second-generation types: the bank-3 records
};

}  // namespace kx
