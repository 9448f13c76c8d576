// What the window benchmarks share: an installation directory with the German and English
// language files and COM1 in its settings file, and kx_matrix_sim on COM1 paced at 19200 baud
// ",e,8,2". The simulator's path is KX_MATRIX_SIM_PATH unless "--sim PATH" is given.
#pragma once

#include "common/settings_file.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace kxbench {

struct PacedInstallation {
    QTemporaryDir dir;
    QString root;  // the directory, ending in '/'
    QProcess sim;

    // Lays out the directory and starts the simulator; false (with a line on stderr) when it
    // does not start.
    bool start(const QStringList& args) {
        QString simPath = QStringLiteral(KX_MATRIX_SIM_PATH);
        for (int i = 1; i + 1 < args.size(); i += 2)
            if (args[i] == "--sim")
                simPath = args[i + 1];
        root = dir.path() + "/";
        QFile(root + "kx_win8").open(QIODevice::WriteOnly);
        for (const char* f : {"dm_dt.txt", "dm_eng.txt"})
            QFile::copy(QStringLiteral(KX_DATA_DIR "/") + f, root + f);
        {
            kx::SettingsFile ini(root + "kxw.ini");
            ini.createIfMissing(kx::SettingsCreator::MainProgram);
            ini.write(kx::rec::Connection, "1");
        }
        sim.start(simPath, {"--link", root + "COM1", "--baud", "19200", "--format", ",e,8,2"});
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
            return false;
        }
        return true;
    }
};

}  // namespace kxbench
