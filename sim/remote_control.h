// The simulated matrix's remote-control side: text commands from a monitor and the messages
// the matrix sends back or on its own. Shared by the serial line and UDP port 9001.
//
// Commands (each ends with CR): "I" camera "O" monitor switches a camera onto a monitor;
// "A" n raises external alarm n; "#V", "#G" and "#X" ask for the camera status, the detector
// status and the monitor status. Status replies are a letter, one status byte per four items
// (0x20 + a bit per item, first item in bit 0) and CR; alarms are announced as
// "ALARM nnn AKTIV" + CR.
#pragma once

#include <QByteArray>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace kxsim {

class RemoteControl {
public:
    static constexpr int Detectors = 64;     // detector lines reported by "#G"
    static constexpr int MaxMonitors = 127;

    // The answer to one command line (without its CR): one or more messages, each of which
    // goes out as one datagram on UDP. cameras and monitors are the matrix's counts.
    std::vector<QByteArray> command(const QByteArray& line, int cameras, int monitors);

    // A single byte that is not part of a command: ACK / NAK answers of the monitor.
    void controlByte(uint8_t b);

    // Messages on a timer: every intervalMs (0 = never) the next alarm of detectors 1..8.
    void setAlarmInterval(int64_t intervalMs, int64_t nowMs);
    // When the next timed alarm is due, -1 when none is.
    int64_t nextAlarmMs() const { return nextAlarmMs_; }
    // The timed alarm message when it is due (and schedules the next), else empty.
    QByteArray takeDueAlarm(int64_t nowMs);

    // What the matrix has been told.
    int cameraOn(int monitor) const;  // -1: nothing switched
    bool alarmActive(int n) const { return n >= 0 && n < 256 && alarms_[static_cast<size_t>(n)]; }
    int commandsTaken() const { return commands_; }
    int acksReceived() const { return acks_; }
    int naksReceived() const { return naks_; }

    // Status bytes: 0x20 + one bit for each of four items, item 1 in bit 0.
    static QByteArray statusBytes(const std::vector<bool>& items);

private:
    QByteArray alarmMessage(int n);

    std::array<int, MaxMonitors + 1> crosspoint_ = [] {
        std::array<int, MaxMonitors + 1> a{};
        a.fill(-1);
        return a;
    }();
    std::bitset<256> alarms_;
    int commands_ = 0;
    int acks_ = 0;
    int naks_ = 0;
    int64_t intervalMs_ = 0;
    int64_t nextAlarmMs_ = -1;
    int nextTimedAlarm_ = 1;
};

}  // namespace kxsim
