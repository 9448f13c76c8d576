// Comparing a parameter set with another (the matrix's with a data file's): which bytes
// differ, as runs of addresses with the memory region each starts in.
#pragma once

#include "persist/data_files.h"

#include <QString>
#include <vector>

namespace kx {

// Differences less than this many addresses after the previous one join its run.
inline constexpr int DiffJoinDistance = 8;

// A run of differing bytes: first..last (inclusive) of a bank; bytes of it differ.
struct DiffRange {
    int bank = 1;
    int first = 0;
    int last = 0;
    int bytes = 0;
};

struct ParameterDiff {
    std::vector<DiffRange> ranges;  // by bank, then address
    int bytes = 0;                  // differing bytes in all
    bool equal() const { return ranges.empty(); }
};

// Compares the banks both sets hold, 0x9800..0xFFFF, leaving out bank 1's clock bytes from
// 0xFFF8 (the running clock differs from any file).
ParameterDiff compareParameterSets(const ParameterSet& matrix, const ParameterSet& file);

// "BANK:XXXX-YYYY NAME": upper-case hex, NAME the memory map's name of the region that holds
// XXXX, "-" where no named region does.
QString diffRangeLine(const DiffRange& range);
// "N bytes differ in M ranges"
QString diffSummaryLine(const ParameterDiff& diff);

}  // namespace kx
