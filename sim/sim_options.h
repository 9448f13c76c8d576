// Command line of kx_matrix_sim and how it sets up the simulated matrix.
#pragma once

#include "sim/matrix_sim_engine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kxsim {

struct SimOptions {
    QString linkPath;
    QString udpAddress;      // IPv4 address of the UDP side (ports 9000 and 9001)
    int alarmEveryMs = 0;    // alarm messages of the matrix's own, 0 = none
    QString loadFile;
    int baud = 0;  // 0 = no pacing
    int latencyMs = 0;  // --latency: hold the bytes sent like a USB adapter, 0 = no hold
    QString format = QStringLiteral(",e,8,2");
    std::optional<int> type;
    std::optional<int> station;   // decimal 0..99, stored as BCD
    std::optional<int> cameras;
    std::optional<int> monitors;
    std::vector<ScriptedFault> faults;
    std::optional<uint32_t> seed;
    std::optional<double> faultRate;
    bool modem = false;                 // a modem in front of the serial side
    std::optional<QByteArray> password; // its login password (6 characters)
    bool log = false;
    bool managedTexts = false;  // --managed-texts: the matrix moves its camera texts itself
    bool blank = false;         // --blank: the empty memory instead of the demo set
    bool help = false;
};

QString simUsage();

// Parses the arguments after the program name. On a syntax error returns false with
// a one-line reason in *error.
bool parseSimOptions(const QStringList& args, SimOptions* opts, QString* error);

// "KIND@EVENT:N": KIND drop|corrupt|nak|silent, EVENT cmd|chunk|data, N >= 1.
bool parseFaultSpec(const QString& spec, ScriptedFault* fault);

// Loads --load, then applies --type, --station, --cameras, --monitors and the faults.
// With --udp and without --type the matrix is the network-capable type 4.
// The memory settings override what the file holds. False with a one-line message when the
// file cannot be loaded, a count does not fit the matrix type, or the set-up cannot be served:
// faults, pacing or an adapter latency without a serial link, more than 255 cameras (only type 5 has a high byte,
// in bank 3, which no read can name on type 5).
bool applySimOptions(const SimOptions& opts, MatrixSimEngine& engine, QString* error);

}  // namespace kxsim
