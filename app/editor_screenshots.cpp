#include "app/editor_screenshots.h"

#include "app/main_window.h"
#include "editors/cameras/text_dlg.h"
#include "editors/cameras/text_sel.h"
#include "editors/system/basis.h"
#include "editors/system/kanal.h"
#include "editors/system/kausfall.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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
    // Camera texts: a few named cameras, the others empty, packed from the start of the area.
    const QByteArray texts[] = {
        QByteArray("\x08\x0E\x00\x24" "EINGANG NORD\x00\x00" "Tor 1" "\xFF", 24),
        QByteArray("\x0A\x10\x21\x04" "Parkhaus\x00" "Ebene -1" "\xFF", 22),
    };
    int at = TextAreaStart;
    for (int camera = 1; camera <= 255; ++camera) {
        poke(TextPointerTable + 2 * (camera - 1), at >> 8);
        poke(TextPointerTable + 2 * (camera - 1) + 1, at & 0xFF);
        const QByteArray t = camera <= 2 ? texts[camera - 1] : QByteArray(1, '\xFF');
        for (char c : t)
            poke(at++, static_cast<uint8_t>(c));
        poke(ScuTextPositions + camera - 1, 24 * 9 + 3);
    }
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
        TText_sel_f d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/camera_text_grid.png"));
    }
    {
        TText_dlg_f d(state, link, prompts, 1, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/camera_text_dialog.png"));
    }
    {
        TUhr_Dlg d(state, link, prompts, &window);
        d.show();
        QCoreApplication::processEvents();
        ok &= save(&d, outDir + QStringLiteral("/clock_dialog.png"));
    }

    static_cast<LinkState&>(link) = saved;
    files.setInstallDir(link.installDir());
    files.ImageChanged = changed;
    window.state().PinLockEngaged = pinLock;
    return ok;
}

}  // namespace kx
