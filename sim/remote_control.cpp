/*
 * Interprets remote-control text commands and builds the replies, keeping the monitor-to-camera
 * table and the alarm bits between calls. Commands and the alarm timer set the same alarm bits,
 * which the detector status then reports. The timer reads no clock: callers pass the time in and
 * poll for a due alarm.
 */
#include "sim/remote_control.h"

#include <algorithm>
#include <cstdio>

namespace kxsim {

namespace {

constexpr char Ack = 0x06;
constexpr char Nak = 0x15;

// Decimal digits only, 1..3 of them; -1 otherwise.
int number(const QByteArray& s)
{
    // Three digits cap the value at 999, so it cannot overflow.
    if (s.isEmpty() || s.size() > 3)
        return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

// Five items with the first, third and fifth set give 0x25 0x21; a short last group leaves its
// unused bits clear.
QByteArray RemoteControl::statusBytes(const std::vector<bool>& items)
{
    QByteArray out;
    for (size_t i = 0; i < items.size(); i += 4) {
        uint8_t b = 0x20;
        for (size_t k = 0; k < 4 && i + k < items.size(); ++k)
            if (items[i + k])
                b |= static_cast<uint8_t>(1u << k);
        out += static_cast<char>(b);
    }
    return out;
}

QByteArray RemoteControl::alarmMessage(int n)
{
    char text[32];
    std::snprintf(text, sizeof text, "ALARM %03d AKTIV\r", n);
    return QByteArray(text);
}

std::vector<QByteArray> RemoteControl::command(const QByteArray& line, int cameras, int monitors)
{
    // Refused commands count too.
    ++commands_;
    const QByteArray nak(1, Nak);
    if (line.startsWith('I')) {
        // For "I12O3", o is 3, giving camera 12 and monitor 3. Requiring o > 1 rejects a missing
        // camera number.
        const int o = line.indexOf('O');
        const int camera = o > 1 ? number(line.mid(1, o - 1)) : -1;
        const int monitor = o > 1 ? number(line.mid(o + 1)) : -1;
        // Camera 0 is accepted, but "#X" reports its monitor as showing nothing. The monitor limit
        // also keeps the table index in range.
        if (camera < 0 || camera > std::min(cameras, 255) || monitor < 1 || monitor > std::min(monitors, MaxMonitors))
            return {nak};
        crosspoint_[static_cast<size_t>(monitor)] = camera;
        return {QByteArray(1, Ack)};
    }
    if (line.startsWith('A')) {
        const int n = number(line.mid(1));
        if (n < 0 || n > 255)
            return {nak};
        alarms_.set(static_cast<size_t>(n));
        return {QByteArray(1, Ack), alarmMessage(n)};
    }
    if (line == "#V") {
        // At least one item is kept, so zero cameras still yield one status byte, 0x20.
        std::vector<bool> present(static_cast<size_t>(std::clamp(cameras, 1, 256)));
        for (size_t i = 0; i < present.size(); ++i)
            present[i] = static_cast<int>(i) < cameras;
        return {"V" + statusBytes(present) + "\r"};
    }
    if (line == "#G") {
        std::vector<bool> active(Detectors);
        // Bit i stands for alarm i + 1, so alarm 0 and those above 64 never appear here.
        for (int i = 0; i < Detectors; ++i)
            active[static_cast<size_t>(i)] = alarms_[static_cast<size_t>(i + 1)];
        return {"G" + statusBytes(active) + "\r"};
    }
    if (line == "#X") {
        std::vector<bool> showing(static_cast<size_t>(std::clamp(monitors, 1, MaxMonitors)));
        for (size_t i = 0; i < showing.size(); ++i)
            showing[i] = crosspoint_[i + 1] > 0;
        return {"X" + statusBytes(showing) + "\r"};
    }
    return {nak};
}

void RemoteControl::controlByte(uint8_t b)
{
    if (b == static_cast<uint8_t>(Ack))
        ++acks_;
    else if (b == static_cast<uint8_t>(Nak))
        ++naks_;
}

int RemoteControl::cameraOn(int monitor) const
{
    if (monitor < 1 || monitor > MaxMonitors)
        return -1;
    return crosspoint_[static_cast<size_t>(monitor)];
}

void RemoteControl::setAlarmInterval(int64_t intervalMs, int64_t nowMs)
{
    intervalMs_ = std::max<int64_t>(0, intervalMs);
    // The first alarm comes one full interval after this call, not at once.
    nextAlarmMs_ = intervalMs_ > 0 ? nowMs + intervalMs_ : -1;
}

QByteArray RemoteControl::takeDueAlarm(int64_t nowMs)
{
    if (nextAlarmMs_ < 0 || nowMs < nextAlarmMs_)
        return {};
    const int n = nextTimedAlarm_;
    // Cycles 1 to 8: 7 gives 8, and 8 gives 1.
    nextTimedAlarm_ = n % 8 + 1;
    // Counting from now rather than the missed due time means a late poll yields one alarm, not a
    // burst.
    nextAlarmMs_ = nowMs + intervalMs_;
    alarms_.set(static_cast<size_t>(n));
    return alarmMessage(n);
}

}  // namespace kxsim
