#include "app/startup.h"

#include "common/bounded_file.h"
#include "common/install_dir.h"
#include "common/settings_file.h"
#include "common/settings_values.h"

#include <QFile>
#include <QFileInfo>

namespace kx {

StartupResult runStartup(ProgramState& state, MatrixLink& link, const QString& currentDir) {
    StartupResult result;

    // 1. Link and status globals to their start values.
    for (int n = 1; n <= MaxPorts; ++n) {
        if (link.portIsOpen(n)) {
            link.CurrentPort = n;
            link.ClosePort();
        }
    }
    link.goOffline();
    link.PollInterval = 30;
    link.LinkCheckDue = true;
    link.OfflineMode = false;
    link.OfflineImageLoaded = false;
    link.SlowLink = false;
    link.SlowLinkActive = false;
    state.MatrixIp = QString::fromLatin1(defaultMatrixAddress());
    state.VersionText = QStringLiteral("Ver. 2.70/32");

    // 2.-3. Installation directory and the offline image names.
    state.InstallDir = installDirFor(currentDir);
    link.setInstallDir(state.InstallDir);
    state.Site = SiteSettings::load(state.InstallDir);
    result.siteSettingsError = state.Site.fileError;
    result.offlineRecovery = recoverOfflineImages(link);

    // 4. The settings file, created with defaults when missing.
    SettingsFile ini(state.settingsPath());
    if (!ini.createIfMissing(SettingsCreator::MainProgram)) {
        result.ok = false;
        result.error = ini.lastError();
        return result;
    }
    // A file that cannot be read at all stops the start; a short or damaged one starts with
    // the defaults of the records it lacks, and the window says which.
    QFile readable;
    const FileStatus opened = openRegularFile(readable, ini.path(), QIODevice::ReadOnly, file_limit::Settings);
    if (!opened.ok()) {
        result.ok = false;
        result.error = opened.error;
        return result;
    }
    readable.close();
    const StartupSettings s = readStartupSettings(ini);
    result.unreadableRecords = s.unreadableRecords;

    // 5.-8. Connection, line settings and options.
    link.CurrentPort = s.currentPort;
    if (s.currentPort == UdpPortNumber) {
        state.MatrixIp = QString::fromLatin1(s.matrixAddress);
        link.useUdp(state.MatrixIp);
        link.LinkOk = true;
    }
    link.BaudCode = s.baudCode;
    link.LineFormat = s.lineFormat;
    link.ModemInstalled = s.modemInstalled;
    state.BelvasLink = s.belvasLink;
    state.GalmorLink = s.galmorLink;
    link.setNetworkRole(s.serverMode, s.clientMode);
    state.ServerAddress = QString::fromLatin1(s.serverAddress);
    state.VideoApi = s.videoApi;
    state.TelLive = s.telLive;

    // 9. The network button.
    result.showNetworkButton = link.ModemInstalled || link.ServerMode || link.ClientMode;

    const bool comPort = link.CurrentPort > 0 && link.CurrentPort != UdpPortNumber;
    const bool networkRole = link.ServerMode || link.ClientMode;
    // 10. Open the COM port.
    if (comPort && !networkRole)
        link.useSerial(link.CurrentPort);
    // 11. Probe the matrix.
    if (link.CurrentPort > 0 && link.CurrentPort != UdpPortNumber && !networkRole) {
        link.ConnectProbe();
        if (link.LinkOk) {
            link.ReadBaseParameters();
        } else {
            link.goOffline();
            link.OfflineImageLoaded = false;
        }
    }
    // 12. UDP: one delayed base-parameter read.
    result.startUdpTimer = link.CurrentPort == UdpPortNumber;
    // 13. No port: offline.
    if (link.CurrentPort == 0) {
        link.OfflineMode = true;
        link.OfflineImageLoaded = false;
        link.LinkCheckDue = true;
        link.LinkOk = false;
        result.statusText = QStringLiteral(" OFFLINE ! ");
        result.resetEnabled = false;
    }

    // 14. Language text file and help.
    const LanguageInfo* language = findLanguage(s.language);
    state.selectLanguage(language ? *language : defaultLanguage());

    // 15. The picture.
    const QString picture = state.InstallDir + QStringLiteral("kx900.BMP");
    state.PictureFile = QFileInfo::exists(picture) ? picture : QString();

    // 16. The parameter data file in use.
    state.OfflineFileName = s.lastDataFile.isEmpty() ? QString() : state.InstallDir + QString::fromLatin1(s.lastDataFile);
    state.OfferLoadAtStart = true;

    // 17. Options of records 3, 10 and 11.
    state.PalNtscOption = s.palNtscOption;
    state.TerminalPinOption = s.terminalPinOption;
    state.Lp44Panel = s.lp44Panel;

    // 18. Captions, PIN prompt and lock.
    state.CaptionsDue = true;
    state.PinPromptDue = true;
    state.PinLockEngaged = true;

    // 20. Base parameters (offline they read nothing until a set is loaded).
    if (link.CurrentPort != UdpPortNumber)
        link.ReadBaseParameters();

    // 21. The small matrix has none of these options.
    if (link.MatrixType == 1) {
        link.ModemInstalled = false;
        state.TelLive = false;
        state.GalmorLink = false;
        state.BelvasLink = false;
    }
    return result;
}

}  // namespace kx
