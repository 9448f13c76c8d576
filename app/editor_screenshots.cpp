#include "app/editor_screenshots.h"

#include "app/main_window.h"
#include "editors/print/print_dlg.h"
#include "editors/system/basis.h"
#include "editors/system/kanal.h"
#include "editors/system/kausfall.h"
#include "editors/system/schnitt.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>

namespace kx {

namespace {

// A plausible installation: 200 cameras, 16 monitors, three sub-stations, two clocks.
QByteArray demoImage() {
    QByteArray m(mem::ImageSize, '\0');
    auto poke = [&m](int address, int value) { m[address - mem::ImageBase] = static_cast<char>(value); };
    poke(mem::CameraCountAddr, 200);
    poke(mem::MonitorCountAddr, 16);
    for (int camera : {7, 13, 42, 150, 151})
        poke(mem::CameraTable + 2 * (camera - 1), NoSignalTestBit);
    poke(LockFailedCamerasAddr, 1);
    poke(FixedTerminalsAddr, 4);
    poke(StoreSwitchingStateAddr, 1);
    poke(RelayModeAddr, 0x04);
    poke(OsdChipAddr, 1);
    poke(TopTerminalAddr, 16);
    const int ranges[][2] = {{1, 8}, {9, 16}, {17, 32}};
    poke(SubStationAddr, 3);
    for (int s = 0; s < 3; ++s) {
        poke(SubStationAddr + 1 + 2 * s, ranges[s][0]);
        poke(SubStationAddr + 2 + 2 * s, ranges[s][1]);
    }
    const int clocks[][4] = {{1, 2, 1, 1}, {0, 10, 9, 5}};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            poke(PermanentClockAddr + 4 * c + i, clocks[c][i]);
    poke(mem::Clock, encodeCorrection(2));
    return m;
}

}  // namespace

bool renderEditorScreenshots(TKX_MAIN& window, const QString& outDir,
                             const std::function<bool(QWidget*, const QString&)>& save) {
    QTemporaryDir images;
    if (!images.isValid())
        return false;
    MatrixLink& link = window.link();
    OfflineImages& files = link.offlineImages();
    for (int bank = 1; bank <= 4; ++bank) {
        QFile f(images.path() + QLatin1Char('/') + QFileInfo(files.path(bank)).fileName());
        if (!f.open(QIODevice::WriteOnly) || f.write(bank == 1 ? demoImage() : QByteArray(mem::ImageSize, '\0')) != mem::ImageSize)
            return false;
    }
    const LinkState saved = link;
    const bool pinLock = window.state().PinLockEngaged;
    const bool changed = files.ImageChanged;
    files.setInstallDir(images.path() + QLatin1Char('/'));
    link.OfflineMode = true;
    link.OfflineImageLoaded = true;
    link.ReadBaseParameters();
    window.state().PinLockEngaged = false;

    ProgramState& state = window.state();
    UserPrompts& prompts = window.prompts();
    bool ok = true;
    {
        TBASIS_DLG d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/basis_dialog.png"));
    }
    {
        // A stored top terminal address beyond the field's range shows clamped and marked.
        link.WriteMatrixBlock(TopTerminalAddr, "40", 1);
        TBASIS_DLG d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/basis_dialog_clamped.png"));
        link.WriteMatrixBlock(TopTerminalAddr, "10", 1);
    }
    {
        TKausfall_f d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/signal_test_dialog.png"));
    }
    if (auto* u = window.findChild<TU_STATION*>()) {
        u->show();
        QCoreApplication::processEvents();
        ok &= save(u, outDir + QStringLiteral("/substation_dialog.png"));
        TKanal_dlg k(state, u->record(), 2, u);
        k.show();
        QCoreApplication::processEvents();
        ok &= save(&k, outDir + QStringLiteral("/substation_channels_dialog.png"));
        k.hide();
        u->hide();
    }
    {
        TUhr_Dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/clock_dialog.png"));
    }

    {
        // The interface dialog page by page: type 0, then type 4 for the telemetry ports.
        link.WriteMatrixBlock(0xB882, "030700", 1);      // lamp panels 1 and 2
        link.WriteMatrixBlock(0xB8B2, "232F2227", 1);    // COM2 8,E,2, COM3 7,E,1
        link.WriteMatrixBlock(0xB8BA, "6688", 1);        // COM2 9600, COM3 19200
        link.WriteMatrixBlock(0xB918, "8500", 1);        // KXT 48 address 5 on COM2
        link.WriteMatrixBlock(0xB964, "8101000F0000", 1);  // COM2 messages and printer, time-out 300 ms
        for (int type : {0, 4}) {
            link.WriteMatrixBlock(mem::MatrixTypeAddr, type == 4 ? "04" : "00", 1);
            TSchnitt_Dlg d(state, link, prompts, &window);
            d.show();
            QCoreApplication::processEvents();
            for (int page = 0; page < d.TabbedNotebook1->count(); ++page) {
                if (!d.TabbedNotebook1->isTabVisible(page) || (type == 4) != (page == 2))
                    continue;
                d.TabbedNotebook1->setCurrentIndex(page);
                QCoreApplication::processEvents();
                ok &= save(&d, outDir + QStringLiteral("/interface_dialog_%1.png").arg(page + 1));
            }
        }
        link.WriteMatrixBlock(mem::MatrixTypeAddr, "00", 1);
    }
    {
        TPrint_dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/print_dialog.png"));
    }

    static_cast<LinkState&>(link) = saved;
    files.setInstallDir(link.installDir());
    files.ImageChanged = changed;
    window.state().PinLockEngaged = pinLock;
    return ok;
}

}  // namespace kx
