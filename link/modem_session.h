// The modem steps of remote parametrization, without windows: testing the modem, dialling,
// the matrix login, hanging up, and the bytes of the callback command and the password.
// Everything goes through the link's primitives on CurrentPort, so the waits keep the window
// alive and run in virtual time under test.
#pragma once

#include "link/matrix_link.h"

#include <QByteArray>
#include <QString>

namespace kx {

// What outlives the modem dialog. The login password is kept in memory only: it is never
// written to a file, shown or logged.
struct ModemState {
    QByteArray Password;           // remembered login password (up to 40 characters)
    bool PasswordKnown = false;
    bool ModemAnswered = false;    // the modem test found a modem
    bool CallbackArmed = false;
    QByteArray SystemNumber;       // the number dialled last in this run
    bool ReloadCallbackNumber = false;  // after a login: read the callback number once

    void forgetPassword() {
        Password.fill('\0');
        Password.clear();
        PasswordKnown = false;
    }
};

// The callback command: 0x01, "ATDP" (pulse) or "ATDT" (tone), the number from byte 5, CR, 0x00.
inline constexpr int CallbackCommandAddr = 0xBA6E;
inline constexpr int CallbackCommandSize = 32;
inline constexpr int CallbackNumberOffset = 5;
inline constexpr int CallbackNumberMax = CallbackCommandSize - CallbackNumberOffset - 2;
inline constexpr int MatrixPasswordAddr = 0xBA8F;   // 6 bytes
inline constexpr int CallbackTimingAddr = 0x87F0;
inline constexpr int HangUpAddr = 0x87F2;
inline constexpr int CallbackCounterAddr = 0xFFF6;

// The modem's set-up command, sent before a test and before dialling.
inline const QByteArray ModemInit = "ATX1S0=1&Q6&D0&K0";

// Turns what the modem sends into the lines of the connection monitor: control bytes by
// name, a line ends at LF, ACK or NAK, or with "<TIMEOUT>" after TimeoutMs without data.
class ModemLineCollector {
public:
    static constexpr int64_t TimeoutMs = 1000;  // five polls of 200 ms
    // A byte at nowMs; returns a finished line or an empty string.
    QString feed(uint8_t b, int64_t nowMs);
    // No byte at nowMs; returns the unfinished line with "<TIMEOUT>" once it has waited long
    // enough, else an empty string.
    QString idle(int64_t nowMs);

private:
    QString line_;
    int64_t lastMs_ = 0;
};

class ModemSession {
public:
    explicit ModemSession(MatrixLink& link) : link_(link) {}

    // Drops received bytes up to a CR or LF, or until nothing more comes.
    void discardLine();
    // The printable characters received up to a LF (or a CR when stopAtCr), or until nothing
    // more comes.
    QByteArray collectLine(bool stopAtCr = false);
    // Drops everything received until nothing more comes.
    void discardAll();

    enum class TestResult { Answering, Online, NoModem };
    // The modem test: the set-up command answered with its echo or "OK" (Answering); else
    // "+++" / "ATO" to find a modem that is on line (Online); else NoModem. Sets the link
    // flags as a test does (SlowLink; LinkOk and SlowLinkActive cleared and offline when
    // answering; SlowLinkActive when on line).
    TestResult testModem(ModemState& s);
    // Dials number ("," pauses) with pulse or tone dialling; an empty number dials nothing.
    void dial(const QByteArray& number, bool pulse);
    // The login after CONNECT: "I0O1", "TARVOLEN", the password, each with CR and 3330 ms
    // apart, then the connect probe. True when the matrix answers; the link is then online
    // in slow-poll mode.
    bool login(const QByteArray& password);
    // Hangs up: "00" at 0x87F2 when connected, offline, "+++" framed by 8 s, then "ATH" when a
    // callback is armed, else "ATZ0".
    void hangUp(ModemState& s);

    // 01, "ATDP"/"ATDT", the number (at most CallbackNumberMax characters), CR, 00 as hex
    // pairs (the callback command at 0xBA6E).
    static QByteArray callbackCommandHex(const QByteArray& number, bool pulse);
    // The callback timing written at 0x87F0, chosen by the counter at 0xFFF6.
    static QByteArray callbackTiming(uint8_t counter);
    // The password as hex pairs for 0xBA8F; six zero bytes when empty.
    static QByteArray passwordHex(const QByteArray& password);
    // The callback number stored in a 32-byte callback command, and whether it dials pulse;
    // nullopt-like empty number when none is stored (no "A" at byte 1).
    static bool storedCallback(const QByteArray& command, QByteArray* number, bool* pulse);

private:
    MatrixLink& link_;
};

}  // namespace kx
