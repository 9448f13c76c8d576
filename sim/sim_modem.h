// A Hayes-style modem, the telephone line and the matrix's own modem in one: what the
// program's modem port sees when it reaches a remote matrix.
//
// Command mode: characters are echoed; a line ends with CR. "ATD..." answers "CONNECT 9600"
// DialDelayMs later; "ATO" returns to a held connection; "ATH" and "ATZ..." drop it; other
// "AT" commands answer "OK". On line, "+++" framed by a second of silence on both sides
// returns to command mode ("OK") and holds the connection.
//
// After CONNECT the matrix expects its login: "I0O1", "TARVOLEN" and the password, each
// ending with CR. The password is the one given to the constructor, else the six bytes at
// 0xBA8F (six zero bytes: no password, an empty line). A wrong line drops the call ("NO
// CARRIER"). Once logged in, every byte goes to the matrix and its answers come back.
//
// Callback: when the call is dropped with "ATH" while the matrix holds a callback command
// at 0xBA6E (0x01, "ATD..."), the matrix calls back CallbackDelayMs later: "RING", then
// "CONNECT 9600", and the login starts again.
#pragma once

#include "sim/serial_peer.h"

#include <QByteArray>
#include <optional>

namespace kxsim {

class SimModem final : public SerialPeer {
public:
    static constexpr int64_t DialDelayMs = 3000;
    static constexpr int64_t GuardMs = 1000;
    static constexpr int64_t CallbackDelayMs = 5000;
    static constexpr int64_t RingToConnectMs = 2000;
    static constexpr int PasswordAddr = 0xBA8F;
    static constexpr int CallbackCommandAddr = 0xBA6E;

    SimModem(MatrixSimEngine& engine, std::optional<QByteArray> password = std::nullopt);

    void onByte(uint8_t byte, int64_t nowMs, std::vector<uint8_t>& out) override;
    void onIdle(int64_t nowMs, std::vector<uint8_t>& out) override;
    int64_t nextDeadlineMs() const override;

    enum class State {
        Command,       // talking to the modem
        Dialling,      // CONNECT is due
        Login,         // connected, the matrix waits for its login lines
        Online,        // logged in: bytes go to the matrix
        CallbackDue,   // the matrix will call back
        Ringing,       // RING sent, CONNECT due
    };
    State state() const { return state_; }
    bool connectionHeld() const { return held_; }  // in command mode with the call still up
    int callsConnected() const { return calls_; }
    int loginsRefused() const { return refused_; }

private:
    void commandLine(const QByteArray& line, int64_t nowMs, std::vector<uint8_t>& out);
    void loginLine(const QByteArray& line, std::vector<uint8_t>& out);
    void drop(std::vector<uint8_t>& out, bool noCarrier);
    void connect(std::vector<uint8_t>& out);
    QByteArray expectedPassword() const;
    bool callbackStored() const;
    static void say(std::vector<uint8_t>& out, const char* text);

    MatrixSimEngine& engine_;
    std::optional<QByteArray> password_;
    State state_ = State::Command;
    bool held_ = false;      // a call is up (on line or escaped to command mode)
    bool loggedIn_ = false;  // the held call had passed its login
    QByteArray line_;
    int loginStep_ = 0;
    int64_t dueMs_ = -1;     // Dialling / CallbackDue / Ringing
    // "+++" escape: pluses held back, the time of the last byte before them and of the last plus.
    int pluses_ = 0;
    int64_t lastByteMs_ = -1000000;
    int64_t plusStartGapMs_ = 0;
    int64_t lastPlusMs_ = 0;
    int calls_ = 0;
    int refused_ = 0;
};

}  // namespace kxsim
