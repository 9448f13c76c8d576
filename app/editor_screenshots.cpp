#include "app/editor_screenshots.h"

#include "app/main_window.h"
#include "editors/alarms/al_moni.h"
#include "editors/alarms/al_sel.h"
#include "editors/alarms/alarm.h"
#include "editors/alarms/alaus.h"
#include "editors/alarms/meld.h"
#include "editors/alarms/meld_sel.h"
#include "editors/alarms/reset1.h"
#include "editors/system/basis.h"
#include "editors/system/kanal.h"
#include "editors/system/kausfall.h"
#include "editors/system/uhr.h"
#include "editors/system/ustation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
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
        // Alarms: areas with time windows, a chain across both rows of the diagram, a recorder,
        // the alarm picture cycle on output 9, a detector line and a mapping entry.
        auto poke = [&link](int address, std::initializer_list<uint8_t> bytes, int bank = 1) {
            link.WriteMatrixBlock(address, bytesToHex(byteArray(bytes)), bank);
        };
        poke(AlarmAreaTableAddr, {0x8F, 0x07, 0x30, 0x18, 0x00, 0, 0, 0, 0x7F, 0x22, 0x00, 0x06, 0x00});
        poke(AlarmSysAddr, {48, 0, 0, 0x01});
        poke(TimerResetBaseAddr, {4});
        poke(AlarmSysAddr + SysExternalAlarm, {3});
        poke(mem::VideoOutputs, {0x83, 0x05});
        poke(mem::VideoOutputs + 12, {0x24});
        poke(mem::VideoOutputs + 16 * 6, {0x80, 0x03});
        poke(mem::VideoOutputs + 16 * 6 + 12, {0x14});
        poke(mem::VideoOutputs + 16 * 11, {0x80, 0x81});
        poke(mem::VideoOutputs + 16 * 13, {0xC2});
        poke(ResetCycleAddr, {9});
        poke(ResetMask2Addr, {0x06});
        poke(ResetBlockAddr + BlockMask1, {0x04});
        poke(ResetBlockAddr + BlockDwell, {5});
        poke(AccessCodeAddr, {34, 12});
        poke(mem::DetectorGroups + 8 * 4, {0x53, 12, 13, 0, 0, 0x03, 4, 0});
        poke(alarmMapAddress(1), {0x00, 0x07, 0x03, 0x00, 0x12, 0x19});
        poke(AlarmMapDisplayAddr, {0x01, 0x05});
        link.ReadBaseParameters();

        TALARM_DLG base(state, link, prompts, &window);
        base.show();
        QCoreApplication::processEvents();
        ok &= save(&base, outDir + QStringLiteral("/alarm_base_dialog.png"));
        base.TabbedNotebook1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        ok &= save(&base, outDir + QStringLiteral("/alarm_base_areas.png"));
        base.hide();

        // The monitor symbols and the arrow come from the outputs' picture set; where the
        // installation lacks one, a plain stand-in takes its place here.
        QTemporaryDir pictures;
        for (const char* name : {"s_pfeil.bmp", "kxt32_kl.bmp", "moni_sl.bmp", "moni_mas.bmp", "moni_al.bmp",
                                 "al_zykl.bmp", "vtr_al.bmp"}) {
            const QString installed = state.InstallDir + QLatin1String(name);
            const QString target = pictures.path() + QLatin1Char('/') + QLatin1String(name);
            if (QFile::exists(installed)) {
                QFile::copy(installed, target);
                continue;
            }
            const bool arrow = QLatin1String(name) == QLatin1String("s_pfeil.bmp");
            QImage img(arrow ? 12 : 62, arrow ? 30 : 48, QImage::Format_RGB32);
            img.fill(QColor(0xF0, 0xF0, 0xF0));
            QPainter p(&img);
            p.setPen(Qt::black);
            if (arrow) {
                p.drawLine(6, 0, 6, 29);
                p.drawLine(6, 29, 2, 23);
                p.drawLine(6, 29, 10, 23);
            } else {
                p.setBrush(QLatin1String(name) == QLatin1String("moni_al.bmp") ? QColor(0xC0, 0x30, 0x30) : QColor(0x40, 0x40, 0x48));
                p.drawRect(2, 2, 57, 38);
                p.drawRect(24, 41, 14, 5);
            }
            p.end();
            img.save(target, "BMP");
        }
        auto* diagram = window.findChild<TAl_Monitore*>(QStringLiteral("Al_monitore"));
        std::unique_ptr<TAl_Monitore> own;
        if (!diagram) {
            own = std::make_unique<TAl_Monitore>(state, link, prompts, &window);
            diagram = own.get();
        }
        diagram->setPictureDir(pictures.path() + QLatin1Char('/'));
        state.OutputPage.First = 1;
        diagram->show();
        QCoreApplication::processEvents();
        ok &= save(diagram, outDir + QStringLiteral("/alarm_output_diagram.png"));
        {
            // The diagram as printed, into a PDF file (the screenshot script renders it).
            PrinterChoice& printer = *state.Printer;
            const bool toFile = printer.printsToFile();
            const QString file = printer.outputFile();
            printer.printToFile(outDir + QStringLiteral("/alarm_output_diagram_print.pdf"));
            diagram->BitBtn1Click();
            if (toFile)
                printer.printToFile(file);
            else
                printer.printToPrinter();
        }
        {
            TAl_Aus_Dlg d(state, link, prompts, state.OutputPage, 1, diagram);
            d.show();
            QCoreApplication::processEvents();
            ok &= save(&d, outDir + QStringLiteral("/alarm_switching_dialog.png"));
        }
        diagram->hide();
        diagram->setPictureDir(QString());

        TReset_Dlg reset(state, link, prompts, &window);
        reset.show();
        QCoreApplication::processEvents();
        ok &= save(&reset, outDir + QStringLiteral("/alarm_reset_dialog.png"));
        reset.hide();

        TMeld_sel_f grid(state, link, prompts, nullptr, &window);
        grid.show();
        QCoreApplication::processEvents();
        ok &= save(&grid, outDir + QStringLiteral("/detector_line_grid.png"));
        grid.hide();
        TMeld_Dlg line(state, link, prompts, 5, &window);
        line.show();
        QCoreApplication::processEvents();
        ok &= save(&line, outDir + QStringLiteral("/detector_line_dialog.png"));
        line.hide();
        TAL_SEL_DLG mapping(state, link, prompts, &window);
        mapping.show();
        QCoreApplication::processEvents();
        ok &= save(&mapping, outDir + QStringLiteral("/alarm_mapping_dialog.png"));
        mapping.hide();
    }

    static_cast<LinkState&>(link) = saved;
    files.setInstallDir(link.installDir());
    files.ImageChanged = changed;
    window.state().PinLockEngaged = pinLock;
    return ok;
}

}  // namespace kx
