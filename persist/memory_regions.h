// The named regions of the parameter memory 0x9800..0xFFFF, per bank: where a byte of a
// parameter set belongs, in words a technician can read. Bank 3 of the second-generation
// matrices keeps the interface blocks and the camera-head control block at 0x9800 (bank 1
// has its camera table there) and the macros from 0xDF8D (the other banks have their camera
// texts there). 0xFF00..0xFFF2 belongs to no named region; the clock setting and the clock
// are bank 1's.
#pragma once

#include <vector>

namespace kx {

struct MemoryRegion {
    int first;            // first address
    int last;             // last address, inclusive
    int banks;            // bit n set: the region exists in bank n
    const char* name;     // the memory map's name of the region
    int captionLine;      // language line of its caption
    const char* caption;  // design caption (German)
};

// The regions in address order.
const std::vector<MemoryRegion>& memoryRegions();
// The region that holds address in that bank; nullptr when no named region does.
const MemoryRegion* memoryRegionAt(int bank, int address);

}  // namespace kx
