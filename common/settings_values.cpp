/*
 * Turns the texts of settings records into checked start-up values. readStartupSettings fetches
 * the texts through one lambda, passes numbers and the line format to the check functions and
 * keywords to optionIs, and leaves a field's default in place when its record cannot be read. A
 * record that can be read but holds a bad value gets the fallback of its check function instead.
 * The order of the steps matters, because the port decides the UDP mode and the server and client
 * roles override flags read from other records.
 */
#include "common/settings_values.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

// Decimal number: optional sign, then digits only. nullopt for anything else.
std::optional<long long> parseDecimal(const QByteArray& text) {
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    // A lone sign leaves no digits and is refused here. With at most nine digits the largest value
    // is 999999999, so the callers can cast the result to int without overflow. Leading zeros
    // count towards the nine.
    if (i >= text.size() || text.size() - i > 9)
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

constexpr std::array<int, 6> kBaudCodes = {12, 24, 48, 96, 192, 384};
constexpr std::array<const char*, 3> kLineFormats = {",e,8,2", ",n,8,1", ",e,8,1"};

}  // namespace

int parsePortNumber(const QByteArray& text) {
    const auto v = parseDecimal(text);
    if (!v)
        return 0;
    // "9000" and "20" pass, while "21" and "-1" give 0, the same result as for no port at all.
    if (*v == UdpPortNumber || (*v >= 0 && *v <= MaxComPort))
        return static_cast<int>(*v);
    return 0;
}

bool isValidBaudCode(int code) {
    for (int c : kBaudCodes)
        if (c == code)
            return true;
    return false;
}

int checkedBaudCode(const QByteArray& text) {
    const auto v = parseDecimal(text);
    if (v && isValidBaudCode(static_cast<int>(*v)))
        return static_cast<int>(*v);
    return 192;
}

bool isValidLineFormat(const QByteArray& text) {
    for (const char* f : kLineFormats)
        if (text == f)
            return true;
    return false;
}

QByteArray checkedLineFormat(const QByteArray& text) {
    // The variable that holds the format keeps at most 10 characters.
    const QByteArray t = text.left(10);
    // The whole text must match, so ",e,8,2xyz" gives the default although it begins with a valid
    // format.
    return isValidLineFormat(t) ? t : QByteArray(",e,8,2");
}

bool optionIs(const QByteArray& text, const char* keyword) { return text == QByteArray(keyword); }

StartupSettings readStartupSettings(const SettingsFile& file, QString* error) {
    StartupSettings s;
    QString firstError;
    // Returns the text of record n, or notes n as unreadable and returns nullopt, so that the
    // caller's assignment is skipped.
    auto text = [&](int n) -> std::optional<QByteArray> {
        auto r = file.read(n);
        if (!r || r->lengthDamaged) {
            s.unreadableRecords.push_back(n);
            // Keeps the first failure in reading order, which need not be the lowest record number
            // in the sorted list.
            if (firstError.isEmpty())
                firstError = r ? QStringLiteral("%1: record %2 has a length byte of %3")
                                     .arg(file.path())
                                     .arg(n)
                                     .arg(static_cast<uint8_t>(r->raw[0]))
                               : file.lastError();
            return std::nullopt;
        }
        return r->text;
    };
    if (auto t = text(rec::Language))
        s.language = *t;
    if (auto t = text(rec::Connection))
        s.currentPort = parsePortNumber(*t);
    if (auto t = text(rec::MatrixAddress))
        s.matrixAddress = *t;
    if (s.currentPort == UdpPortNumber)
        s.udpMode = true;
    if (auto t = text(rec::BaudCode))
        s.baudCode = checkedBaudCode(*t);
    if (auto t = text(rec::LineFormat))
        s.lineFormat = checkedLineFormat(*t);
    if (auto t = text(rec::Modem))
        s.modemInstalled = optionIs(*t, "MODEM_DA");
    if (auto t = text(rec::BelvasLink))
        s.belvasLink = optionIs(*t, "BEL_DA");
    if (auto t = text(rec::GalmorLink))
        s.galmorLink = optionIs(*t, "GALMOR_DA");
    if (auto t = text(rec::ServerRole))
        s.serverMode = optionIs(*t, "SERVER");
    if (auto t = text(rec::ClientRole))
        s.clientMode = optionIs(*t, "CLIENT");
    // The address record is requested for a client only, so its absence is not reported in other
    // modes.
    if (s.clientMode) {
        if (auto t = text(rec::ServerAddress))
            s.serverAddress = *t;
    }
    if (auto t = text(rec::VideoApi))
        s.videoApi = optionIs(*t, "VIDEO_API");
    if (auto t = text(rec::TelLive))
        s.telLive = optionIs(*t, "TEL_LIVE");
    if (auto t = text(rec::HazardLink))
        s.hazardLink = optionIs(*t, "WQX_CDDL");
    // The roles win over the modem and video records, so this follows the reading of all of them.
    if (s.serverMode || s.clientMode)
        s.modemInstalled = false;
    if (s.clientMode)
        s.videoApi = false;
    if (auto t = text(rec::LastDataFile))
        s.lastDataFile = *t;
    if (auto t = text(rec::PalNtsc))
        s.palNtscOption = optionIs(*t, "PAL_NTSC");
    if (auto t = text(rec::TerminalPin))
        s.terminalPinOption = optionIs(*t, "TERM_PIN");
    if (auto t = text(rec::Lp44))
        s.lp44Panel = optionIs(*t, "LP44");
    std::sort(s.unreadableRecords.begin(), s.unreadableRecords.end());
    if (error)
        *error = firstError;
    return s;
}

}  // namespace kx
