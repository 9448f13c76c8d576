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
    freeAtNs_ = runStartNs_ + runBytes_ * bits_ * 1000000000LL / baud_;
    if (runBytes_ >= 1000000) {  // keep the product small on endless runs
        runStartNs_ = freeAtNs_;
        runBytes_ = 0;
    }
    return freeAtNs_;
}

}  // namespace kxsim
