/*
 * Plays a modem as a state machine fed from two sides: onByte takes each byte from the line and
 * onIdle takes the passing of time. Both append what the line should see to out. The state decides
 * whether a byte is a command character, part of a login line or data for the engine. The caller
 * waits until nextDeadlineMs and then calls onIdle, using one clock for all calls, since dueMs_
 * and the escape timing compare the times passed in.
 */
#include "sim/sim_modem.h"

#include <algorithm>

namespace kxsim {

namespace {
// Bounds line_ for commands and login lines alike; further characters are left out of the line
// without an error.
constexpr int MaxLine = 80;
}

SimModem::SimModem(MatrixSimEngine& engine, std::optional<QByteArray> password)
    : engine_(engine), password_(std::move(password)) {}

void SimModem::say(std::vector<uint8_t>& out, const char* text) {
    for (const char* p = text; *p; ++p)
        out.push_back(static_cast<uint8_t>(*p));
}

// A password from the constructor wins, even an empty one. Otherwise the memory is read at each
// login, so a changed password counts from the next call on. Zero bytes are skipped: 'A' 'B' 'C'
// 'D' 0 0 gives "ABCD".
QByteArray SimModem::expectedPassword() const {
    if (password_)
        return *password_;
    QByteArray pw;
    for (int i = 0; i < 6; ++i) {
        const uint8_t b = engine_.peek(1, static_cast<uint16_t>(PasswordAddr + i));
        if (b != 0)
            pw.append(static_cast<char>(b));
    }
    return pw;
}

bool SimModem::callbackStored() const {
    return engine_.peek(1, CallbackCommandAddr) == 0x01 && engine_.peek(1, CallbackCommandAddr + 1) == 'A';
}

void SimModem::drop(std::vector<uint8_t>& out, bool noCarrier) {
    held_ = false;
    loggedIn_ = false;
    state_ = State::Command;
    pluses_ = 0;
    line_.clear();
    loginStep_ = 0;
    dueMs_ = -1;
    if (noCarrier)
        say(out, "\r\nNO CARRIER\r\n");
}

void SimModem::connect(std::vector<uint8_t>& out) {
    say(out, "\r\nCONNECT 9600\r\n");
    state_ = State::Login;
    held_ = true;
    loggedIn_ = false;
    loginStep_ = 0;
    line_.clear();
    dueMs_ = -1;
    ++calls_;
}

void SimModem::commandLine(const QByteArray& raw, int64_t nowMs, std::vector<uint8_t>& out) {
    const QByteArray line = raw.trimmed().toUpper();
    if (line.isEmpty())
        return;
    if (!line.startsWith("AT")) {
        say(out, "\r\nERROR\r\n");
        return;
    }
    if (line.startsWith("ATD")) {
        held_ = false;
        loggedIn_ = false;
        state_ = State::Dialling;
        dueMs_ = nowMs + DialDelayMs;
        return;
    }
    if (line == "ATO" || line == "ATO0") {
        if (!held_) {
            say(out, "\r\nNO CARRIER\r\n");
            return;
        }
        say(out, "\r\nCONNECT 9600\r\n");
        state_ = loggedIn_ ? State::Online : State::Login;
        return;
    }
    if (line.startsWith("ATH")) {
        // Evaluated before drop(), which clears held_ and loggedIn_. The callback state is set
        // after it for the same reason: drop() resets state_ and dueMs_.
        const bool callBack = held_ && loggedIn_ && callbackStored();
        drop(out, false);
        say(out, "\r\nOK\r\n");
        if (callBack) {
            state_ = State::CallbackDue;
            dueMs_ = nowMs + CallbackDelayMs;
        }
        return;
    }
    if (line.startsWith("ATZ")) {
        drop(out, false);
        say(out, "\r\nOK\r\n");
        return;
    }
    say(out, "\r\nOK\r\n");
}

void SimModem::loginLine(const QByteArray& line, std::vector<uint8_t>& out) {
    // Login lines are compared exactly, including case, unlike commands, which commandLine trims
    // and converts to upper case.
    static const QByteArray steps[] = {"I0O1", "TARVOLEN"};
    const QByteArray expected = loginStep_ < 2 ? steps[loginStep_] : expectedPassword();
    if (line != expected) {
        ++refused_;
        drop(out, true);
        return;
    }
    if (++loginStep_ == 3) {
        loggedIn_ = true;
        state_ = State::Online;
        // Puts the last byte far in the past, so a '+' sent right after the login already meets
        // the guard time.
        lastByteMs_ = -1000000;
    }
}

void SimModem::onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out) {
    // What fell due before this byte happens first (the caller may not have idled).
    if (state_ != State::Online || pluses_ == 3)
        onIdle(nowMs, out);
    switch (state_) {
    case State::Dialling:
        // Any key but the line end of the dial command stops the dialling.
        if (byte != '\r' && byte != '\n')
            drop(out, true);
        return;
    case State::Login:
        if (byte == '\n')
            return;
        if (byte == '\r') {
            const QByteArray line = line_;
            line_.clear();
            loginLine(line, out);
        } else if (line_.size() < MaxLine) {
            line_.append(static_cast<char>(byte));
        }
        return;
    case State::Online: {
        const int64_t sinceLast = nowMs - lastByteMs_;
        lastByteMs_ = nowMs;
        // The first plus needs GuardMs of silence before it, the next two must each follow the
        // previous one sooner than that. With the last byte at 5000, pluses at 6000, 6300 and 6600
        // are held back, and onIdle completes the escape from 7600 on. A first plus at 5999 goes
        // straight to the engine.
        if (byte == '+' && pluses_ < 3 && (pluses_ == 0 ? sinceLast >= GuardMs : nowMs - lastPlusMs_ < GuardMs)) {
            ++pluses_;
            lastPlusMs_ = nowMs;
            return;
        }
        // Not an escape: the held-back pluses go to the matrix first.
        for (; pluses_ > 0; --pluses_)
            engine_.onByte('+', nowMs, out);
        engine_.onByte(byte, nowMs, out);
        return;
    }
    case State::Command:
    case State::CallbackDue:
    case State::Ringing:
        // Echoed before the line is handled, so the CR appears ahead of the answer. ATH or ATZ
        // typed here also cancels a pending callback through drop().
        out.push_back(byte);  // echo
        if (byte == '\r') {
            const QByteArray line = line_;
            line_.clear();
            commandLine(line, nowMs, out);
        } else if (byte == '\b') {
            line_.chop(1);
        } else if (byte != '\n' && line_.size() < MaxLine) {
            line_.append(static_cast<char>(byte));
        }
        return;
    }
}

void SimModem::onIdle(int64_t nowMs, std::vector<uint8_t>& out) {
    switch (state_) {
    case State::Online:
        if (pluses_ == 3 && nowMs - lastPlusMs_ >= GuardMs) {
            pluses_ = 0;
            state_ = State::Command;
            say(out, "\r\nOK\r\n");
            return;
        }
        engine_.onIdle(nowMs, out);
        return;
    case State::Dialling:
    case State::Ringing:
        if (nowMs >= dueMs_)
            connect(out);
        return;
    case State::CallbackDue:
        if (nowMs >= dueMs_) {
            say(out, "\r\nRING\r\n");
            state_ = State::Ringing;
            // Counted from the moment RING is sent: ATH at 10000 gives RING at 15000 and CONNECT
            // at 17000, and a late onIdle moves CONNECT back as well.
            dueMs_ = nowMs + RingToConnectMs;
        }
        return;
    case State::Command:
    case State::Login:
        return;
    }
}

int64_t SimModem::nextDeadlineMs() const {
    switch (state_) {
    case State::Online: {
        // A negative deadline means none, so it must not enter std::min, where it would win over
        // the end of the escape's guard time.
        int64_t d = engine_.nextDeadlineMs();
        if (pluses_ == 3)
            d = d < 0 ? lastPlusMs_ + GuardMs : std::min(d, lastPlusMs_ + GuardMs);
        return d;
    }
    case State::Dialling:
    case State::CallbackDue:
    case State::Ringing:
        return dueMs_;
    case State::Command:
    case State::Login:
        return -1;
    }
    return -1;
}

}  // namespace kxsim
