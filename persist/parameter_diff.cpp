/*
 * Walks two parameter sets bank by bank, gathers nearby differences into runs, and formats the
 * result as text. Banks that either set lacks are skipped silently, so an empty result covers only
 * the banks compared.
 */
#include "persist/parameter_diff.h"

#include "persist/memory_regions.h"

namespace kx {

ParameterDiff compareParameterSets(const ParameterSet& matrix, const ParameterSet& file) {
    ParameterDiff diff;
    for (int bank = 1; bank <= 4; ++bank) {
        if (!matrix.holds(bank) || !file.holds(bank))
            continue;
        const QByteArray& m = matrix.bank[bank];
        const QByteArray& f = file.bank[bank];
        const int end = bank == 1 ? mem::Clock : 0x10000;
        // Reset for each bank, so a run never crosses banks.
        DiffRange* run = nullptr;
        for (int a = mem::ImageBase; a < end; ++a) {
            const int i = a - mem::ImageBase;
            if (m[i] == f[i])
                continue;
            // Measured from the last differing byte: after 0x9800, a difference at 0x9807 joins
            // the run, one at 0x9808 opens a new one.
            if (!run || a - run->last >= DiffJoinDistance) {
                diff.ranges.push_back({bank, a, a, 0});
                run = &diff.ranges.back();
            }
            run->last = a;
            ++run->bytes;
            ++diff.bytes;
        }
    }
    return diff;
}

QString diffRangeLine(const DiffRange& range) {
    // Only the first address picks the name, though a run may reach into the next region.
    const MemoryRegion* region = memoryRegionAt(range.bank, range.first);
    return QStringLiteral("%1:%2-%3 %4")
        .arg(range.bank)
        .arg(QString::fromLatin1(WordToHex(range.first)), QString::fromLatin1(WordToHex(range.last)),
             region ? QString::fromLatin1(region->name) : QStringLiteral("-"));
}

QString diffSummaryLine(const ParameterDiff& diff) {
    return QStringLiteral("%1 bytes differ in %2 ranges").arg(diff.bytes).arg(diff.ranges.size());
}

}  // namespace kx
