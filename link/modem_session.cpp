/*
 * Runs a modem connection to the matrix through the link's primitives and turns received bytes
 * into lines for a connection monitor. A session goes from testModem through dial and login to
 * hangUp, and these methods pass the connection state on through the link's flags and ModemState.
 * Replies are read byte by byte until a line end or until ReceiveFailed reports silence. The
 * static helpers only build or parse the callback and password bytes and never touch the link.
 */
#include "link/modem_session.h"

namespace kx {

namespace {
constexpr uint8_t Cr = 0x0D;
constexpr uint8_t Lf = 0x0A;
constexpr int MaxAnswer = 256;
}  // namespace

QString ModemLineCollector::feed(uint8_t b, int64_t nowMs) {
    lastMs_ = nowMs;
    switch (b) {
    case 0x06: line_ += QLatin1String("<ACK>"); break;
    case 0x11: line_ += QLatin1String("<DC1>"); break;
    case 0x13: line_ += QLatin1String("<DC3>"); break;
    case 0x15: line_ += QLatin1String("<NAK>"); break;
    case Lf: line_ += QLatin1String("<LF>"); break;
    case Cr: line_ += QLatin1String("<CR>"); break;
    default:
        if (b >= 0x20 && b < 0x7F)
            line_ += QLatin1Char(static_cast<char>(b));
        else
            line_ += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    // CR does not end a line, so "OK", CR, LF comes out whole as "OK<CR><LF>". The size limit
    // hands over a stream that has no line ends.
    if (b == Lf || b == 0x06 || b == 0x15 || line_.size() >= 200) {
        QString done = line_;
        line_.clear();
        return done;
    }
    return {};
}

QString ModemLineCollector::idle(int64_t nowMs) {
    if (line_.isEmpty() || nowMs - lastMs_ < TimeoutMs)
        return {};
    QString done = line_ + QLatin1String("<TIMEOUT>");
    line_.clear();
    return done;
}

void ModemSession::discardLine() {
    for (int i = 0; i < MaxAnswer; ++i) {
        const uint8_t b = link_.ReceiveByteShort();
        if (link_.ReceiveFailed || b == Cr || b == Lf)
            return;
    }
}

// An empty result means either a blank line or silence; only ReceiveFailed tells them apart.
// Dropped bytes count towards MaxAnswer too.
QByteArray ModemSession::collectLine(bool stopAtCr) {
    QByteArray r;
    for (int i = 0; i < MaxAnswer; ++i) {
        const uint8_t b = link_.ReceiveByteShort();
        if (link_.ReceiveFailed || b == Lf || (stopAtCr && b == Cr))
            break;
        if (b >= 0x20 && b < 0x7F)
            r.append(static_cast<char>(b));
    }
    return r;
}

void ModemSession::discardAll() {
    for (int i = 0; i < 4096; ++i) {
        link_.ReceiveByteShort();
        if (link_.ReceiveFailed)
            return;
    }
}

ModemSession::TestResult ModemSession::testModem(ModemState& s) {
    discardLine();
    link_.SendRaw(ModemInit + "\r\n");
    const QByteArray answer = collectLine();
    if (answer == ModemInit || answer == "OK") {
        s.ModemAnswered = true;
        link_.SlowLink = true;
        link_.LinkOk = false;
        link_.SlowLinkActive = false;
        link_.OfflineMode = true;
        return TestResult::Answering;
    }
    // Perhaps on line: escape to command mode and back.
    link_.Delay(6000);
    link_.SendRaw("+++");
    link_.Delay(6000);
    QByteArray escaped;
    // Blank lines do not end the loop, since "OK" usually follows one. A partial line cut off by
    // silence is still added before the break.
    for (QByteArray line = collectLine(); !link_.ReceiveFailed || !line.isEmpty(); line = collectLine()) {
        escaped += line;
        if (link_.ReceiveFailed)
            break;
    }
    bool online = escaped.contains("OK");
    link_.SendRaw("ATO\r");
    // ATO is sent with CR alone, so its echo has to be read up to CR.
    const QByteArray back = collectLine(true);
    if (!online && back == "ATO")
        online = true;
    if (!online)
        return TestResult::NoModem;
    link_.SlowLinkActive = true;
    link_.SlowLink = true;
    s.ModemAnswered = true;
    return TestResult::Online;
}

void ModemSession::dial(const QByteArray& number, bool pulse) {
    link_.SendRaw(ModemInit + "\r\n");
    // Swallows the echo and the reply to the set-up command before the number is sent.
    discardAll();
    link_.Delay(500);
    if (!number.isEmpty())
        link_.SendRaw((pulse ? QByteArray("ATDP") : QByteArray("ATDT")) + number + "\r\n");
}

bool ModemSession::login(const QByteArray& password) {
    link_.SlowLink = true;
    link_.LinkOk = true;
    link_.PollInterval = 200;
    link_.SendRaw("I0O1\r");
    link_.Delay(3330);
    link_.SendRaw("TARVOLEN\r");
    link_.Delay(3330);
    link_.SendRaw(password + "\r");
    link_.Delay(3330);
    link_.ConnectProbe();
    if (!link_.LinkOk) {
        link_.LinkCheckDue = false;
        link_.OfflineMode = true;
        return false;
    }
    link_.LinkCheckDue = true;
    link_.OfflineMode = false;
    link_.TransferBusy = false;
    link_.SlowLinkActive = true;
    return true;
}

void ModemSession::hangUp(ModemState& s) {
    // The matrix hangs up when the byte arrives: sent once, whatever becomes of its ACK (the
    // modem is hung up from this side right after).
    if (link_.SlowLinkActive && link_.LinkOk)
        link_.WriteMatrixCommand(HangUpAddr, "00", 1);
    link_.LinkOk = false;
    link_.TransferBusy = true;
    link_.OfflineMode = true;
    link_.Delay(8000);
    link_.SendRaw("+++");
    link_.Delay(8000);
    // ATH keeps the current settings, including the auto-answer (S0=1) a callback needs; ATZ0
    // resets the modem to a stored profile.
    link_.SendRaw(s.CallbackArmed ? QByteArray("ATH\r") : QByteArray("ATZ0\r"));
    link_.SlowLinkActive = false;
    s.CallbackArmed = false;
}

QByteArray ModemSession::callbackCommandHex(const QByteArray& number, bool pulse) {
    const QByteArray command =
        QByteArray(1, '\x01') + (pulse ? "ATDP" : "ATDT") + number.left(CallbackNumberMax) + '\r' + QByteArray(1, '\0');
    return command.toHex().toUpper();
}

QByteArray ModemSession::callbackTiming(uint8_t counter) {
    // Tested from the highest step down: 4 gives FF0200, 5 FF0300, 10 FF0600 and 20 FF0800.
    if (counter >= 20)
        return "FF0800";
    if (counter > 9)
        return "FF0600";
    if (counter > 4)
        return "FF0300";
    return "FF0200";
}

QByteArray ModemSession::passwordHex(const QByteArray& password) {
    if (password.isEmpty())
        return "000000000000";
    return password.toHex().toUpper();
}

bool ModemSession::storedCallback(const QByteArray& command, QByteArray* number, bool* pulse) {
    // On false both outputs keep their old values, so check the result first.
    if (command.size() <= CallbackNumberOffset || command[1] != 'A')
        return false;
    *pulse = command[4] == 'P';
    // With "ATDP55" from byte 1, CR is at 7 and the number is the 2 bytes from 5; without a CR it
    // runs to the end.
    const int cr = command.indexOf('\r', CallbackNumberOffset);
    *number = command.mid(CallbackNumberOffset, cr < 0 ? -1 : cr - CallbackNumberOffset);
    return true;
}

}  // namespace kx
