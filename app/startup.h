// The start-up sequence of the main program, run by the main window's creation handler.
// It fills the program-wide state from the settings file and the matrix; what it asks of the
// window comes back in StartupResult.
#pragma once

#include "persist/data_files.h"
#include "ui/program_state.h"

#include <vector>

namespace kx {

struct StartupResult {
    bool ok = true;                 // false: the settings file could not be read or created
    QString error;                  // why, for the message box
    bool showNetworkButton = false; // modem option, server or client mode
    bool startUdpTimer = false;
    bool resetEnabled = true;
    QString statusText;             // set when start-up decides the status line
    std::vector<int> unreadableRecords;  // settings records that kept their defaults
    QString siteSettingsError;      // why kx_site.ini was refused (its defaults stand)
    FileSetRecovery offlineRecovery;  // an interrupted replacement of the offline images, set right
};

// currentDir is the process's working directory.
StartupResult runStartup(ProgramState& state, MatrixLink& link, const QString& currentDir);

}  // namespace kx
