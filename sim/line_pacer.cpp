/*
 * Models serial timing in two separate stages: one computes when each byte finishes crossing the
 * line, the other batches arrived bytes until their release time. No clock is read; callers supply
 * every time in nanoseconds.
 */
#include "sim/line_pacer.h"

namespace kxsim {

int bitsPerByte(const QString& format)
{
    if (format == QLatin1String(",e,8,2"))
        return 12;
    if (format == QLatin1String(",n,8,1"))
        return 10;
    if (format == QLatin1String(",e,8,1"))
        return 11;
    return 0;
}

int64_t LinePacer::schedule(int64_t readyNs)
{
    if (!enabled())
        return readyNs;
    if (readyNs >= freeAtNs_) {  // the line was idle: a new run starts
        runStartNs_ = readyNs;
        runBytes_ = 0;
    }
    ++runBytes_;
    // Multiplying before dividing keeps rounding from adding up: at 11 bits and 9600 baud, three
    // bytes end at 3437500 ns, not 3 * 1145833 = 3437499.
    freeAtNs_ = runStartNs_ + runBytes_ * bits_ * 1000000000LL / baud_;
    if (runBytes_ >= 1000000) {  // keep the product small on endless runs
        runStartNs_ = freeAtNs_;
        runBytes_ = 0;
    }
    return freeAtNs_;
}

void AdapterHold::put(uint8_t byte, int64_t arrivedNs)
{
    if (!enabled()) {  // each byte goes as it arrives
        if (batches_.empty() || batches_.back().releaseNs != arrivedNs)
            batches_.push_back({{}, arrivedNs});
        batches_.back().bytes.push_back(byte);
        return;
    }
    // A byte arriving exactly at the release time opens a new batch, so none is released before it
    // arrived.
    if (batches_.empty() || batches_.back().bytes.size() >= packetSize_ || arrivedNs >= batches_.back().releaseNs)
        batches_.push_back({{}, arrivedNs + latencyNs_});
    Batch& b = batches_.back();
    b.bytes.push_back(byte);
    if (b.bytes.size() >= packetSize_)
        b.releaseNs = arrivedNs;  // a full packet goes at once
}

void AdapterHold::take(int64_t nowNs, std::vector<uint8_t>& out)
{
    // Stopping at the first batch not yet due relies on bytes being put in arrival order, which
    // keeps release times ascending.
    while (!batches_.empty() && batches_.front().releaseNs <= nowNs) {
        const Batch& b = batches_.front();
        out.insert(out.end(), b.bytes.begin(), b.bytes.end());
        batches_.pop_front();
    }
}

}  // namespace kxsim
