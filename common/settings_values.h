// How the programs read the values of the settings file: number and keyword checks and the
// option flags, all compared exactly (same length, same case).
#pragma once

#include "common/settings_file.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace kx {

inline constexpr int UdpPortNumber = 9000;
inline constexpr int MaxComPort = 20;

// Record 1: a COM port 1..20, 9000 for UDP, 0 for none. Text that is not a decimal number,
// and numbers that name no port, give 0.
int parsePortNumber(const QByteArray& text);
// Record 9: one of 12, 24, 48, 96, 192, 384; anything else gives 192.
int checkedBaudCode(const QByteArray& text);
bool isValidBaudCode(int code);
// Record 14: ",e,8,2", ",n,8,1" or ",e,8,1"; anything else gives ",e,8,2".
QByteArray checkedLineFormat(const QByteArray& text);
bool isValidLineFormat(const QByteArray& text);
// Exact keyword comparison of a record text.
bool optionIs(const QByteArray& text, const char* keyword);

// Everything the main program takes from the settings file at start.
struct StartupSettings {
    QByteArray language = "deutsch";
    int currentPort = 0;
    bool udpMode = false;
    QByteArray matrixAddress;     // record 5 (used in UDP mode)
    QByteArray lastDataFile;      // record 7
    int baudCode = 192;
    QByteArray lineFormat = ",e,8,2";
    bool modemInstalled = false;  // record 12 "MODEM_DA", never with server or client
    bool belvasLink = false;      // record 15 "BEL_DA"
    bool galmorLink = false;      // record 16 "GALMOR_DA"
    bool serverMode = false;      // record 17 "SERVER"
    bool clientMode = false;      // record 18 "CLIENT"
    QByteArray serverAddress;     // record 19, client mode only
    bool videoApi = false;        // record 20 "VIDEO_API", never in client mode
    bool telLive = false;         // record 21 "TEL_LIVE"
    bool hazardLink = false;      // record 22 "WQX_CDDL" (read without effect)
    bool palNtscOption = false;   // record 3 "PAL_NTSC"
    bool terminalPinOption = false;  // record 10 "TERM_PIN"
    bool lp44Panel = false;       // record 11 "LP44"
    // Records that could not be read (missing, or a length byte above 30) and kept their
    // defaults, in ascending order.
    std::vector<int> unreadableRecords;
};

// Reads the start-up values from an existing settings file. Records the file does not hold, or
// holds damaged, keep their defaults; `error` names the first of them (empty when all could be read).
StartupSettings readStartupSettings(const SettingsFile& file, QString* error = nullptr);

}  // namespace kx
