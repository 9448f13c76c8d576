/*
 * Prints sample pages into PDF files: the main window, a test of the page geometry, and the
 * parameter, camera text and detector lists. The lists go through the print dialog itself, working
 * on matrix memories that are built here byte by byte and stored as bank files in a temporary
 * folder for an offline link. All steps share the one printer object kept in the window's state,
 * so each points it at its own file before printing, and the end of the run sets it back. A step
 * that fails does not stop the later ones.
 */
#include "app/print_screenshots.h"

#include "app/main_window.h"
#include "editors/print/print_dlg.h"
#include "ui/printing.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <array>
#include <cstdio>

namespace kx {

namespace {

// Hands ok back unchanged, so a caller can print the outcome and add it to its own result in one
// expression.
bool report(bool ok, const QString& path, const QString& error) {
    if (ok)
        std::printf("wrote %s\n", qPrintable(path));
    else
        std::printf("FAILED %s: %s\n", qPrintable(path), qPrintable(error));
    return ok;
}

// The virtual page's geometry with positions as text: the frame, the header, columns at the
// x positions the lists use, rows 50 units apart, and a second page.
bool printListSample(PrinterChoice& printer, QString* error) {
    VirtualPage page(printer);
    const int columns[] = {90, 660, 1160, 1660, 2160};
    for (int n = 1; n <= 2; ++n) {
        if (!page.startPage(error))
            return false;
        page.Rahmen(QStringLiteral("Seite %1 /").arg(n));
        page.Drucke(550, 240, QStringLiteral("Drucke (550, 240)"));
        page.Querlinie(300);
        QFont font = page.painter().font();
        // Takes the painter's current font and changes just the underline, so the column texts
        // keep its size and face.
        font.setUnderline(false);
        page.painter().setFont(font);
        for (int x : columns)
            page.Drucke(x, 350, QStringLiteral("x %1").arg(x));
        page.Querlinie(400);
        // Rows until one passes the page-full height: 70 rows, 450 to 3900.
        int height = 450;
        for (int row = 0;; ++row) {
            // The row is drawn before the check, so the one that fills the page is still printed:
            // row 69 gives 69 * 50 + 450 = 3900.
            height = row * 50 + 450;
            page.Drucke(90, height, QString::number(height));
            if (VirtualPage::pageFull(height))
                break;
        }
        page.Drucke(660, 450, QStringLiteral("rows 50 units apart; the row at %1 fills the page").arg(height));
    }
    return page.finish(error);
}

// A matrix memory with base parameters, a terminal table and the texts of cameras 1..20; camera
// 17's twelve lines run over the end of the first page of the text list.
QByteArray listSampleImage() {
    QByteArray m(mem::ImageSize, '\0');
    // Takes matrix addresses, not offsets into the array. The address must lie inside the image,
    // and only the low byte of the value is kept.
    auto poke = [&m](int address, int value) { m[address - mem::ImageBase] = static_cast<char>(value); };
    poke(mem::CameraCountAddr, 48);
    poke(mem::MonitorCountAddr, 16);
    poke(ListTopTerminalAddr, 6);
    for (const auto& [terminal, output] : {std::pair{1, 3}, std::pair{2, 4}, std::pair{5, 12}})
        poke(mem::TerminalOutputs + terminal, output);
    poke(ListDisplayModeAddr, 1);
    int at = mem::CameraTextArea;
    for (int camera = 1; camera <= 20; ++camera) {
        // Pointers are two bytes, high byte first, and camera 1 has entry 0; camera 3 therefore
        // uses offsets 4 and 5 of the table.
        poke(mem::CameraTextPointers + 2 * (camera - 1), at >> 8);
        poke(mem::CameraTextPointers + 2 * (camera - 1) + 1, at & 0xFF);
        const int lines = camera == 17 ? 12 : 2;
        const int alarmLine = camera == 17 ? 10 : 0;
        for (int b : {camera % 8, camera % 5, 0, alarmLine << 4 | (camera % 3 == 0 ? 0x02 : 0)})
            poke(at++, b);
        // Lines are separated by 0x00 and the last is followed by 0xFF. Camera 17 just reaches the
        // limit: 4 leading bytes, 89 characters, 11 separators and the end mark make 105, so a
        // longer line there would break it.
        for (int line = 1; line <= lines; ++line) {
            // A record holds at most 105 bytes: the long text has short lines.
            const QByteArray text = line == 1    ? QString::fromLatin1(lines > 2 ? "Kamera %1" : "Kamera %1 Einfahrt Tor").arg(camera).toLatin1()
                                    : lines > 2 ? QStringLiteral("Zeile %1").arg(line).toLatin1()
                                                : QByteArray("Parkplatz Nord");
            for (char c : text)
                poke(at++, static_cast<uint8_t>(c));
            if (line < lines)
                poke(at++, 0x00);
        }
        poke(at++, 0xFF);
    }
    // The entry after camera 20 points just past its record, so the end of the last text can be
    // found from the table as well.
    poke(mem::CameraTextPointers + 2 * 20, at >> 8);
    poke(mem::CameraTextPointers + 2 * 20 + 1, at & 0xFF);
    return m;
}

// The base parameter list and the camera texts of cameras 1..20 printed through the print
// dialog on a sample memory.
bool printParameterLists(TKX_MAIN& window, const QString& outDir) {
    // Declared before the link and the dialog, so the folder is deleted only after both are gone.
    QTemporaryDir images;
    if (!images.isValid())
        return false;
    const QString dir = images.path() + QLatin1Char('/');
    // Bank 1 is tmp_file.dat, banks 2 to 4 are tmp_file.da2 to tmp_file.da4. A file that cannot be
    // written ends the function without a report line.
    for (int bank = 1; bank <= 4; ++bank) {
        QFile f(dir + (bank == 1 ? QStringLiteral("tmp_file.dat") : QStringLiteral("tmp_file.da%1").arg(bank)));
        const QByteArray bytes = bank == 1 ? listSampleImage() : QByteArray(mem::ImageSize, '\0');
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    // The device factory yields a null pointer, so this link has no serial port to open; it
    // borrows the clock and the UI of the window's link but works in its own folder.
    MatrixLink offline(window.link().clock(), [] { return std::unique_ptr<SerialDevice>(); }, window.link().ui(), dir);
    offline.OfflineMode = true;
    offline.OfflineImageLoaded = true;
    TPrint_dlg dlg(window.state(), offline, window.prompts(), &window);
    PrinterChoice& printer = *window.state().Printer;
    bool ok = true;
    auto print = [&](const QString& name, QCheckBox* box) {
        // Exactly one box stays checked, so each file holds a single list.
        for (QCheckBox* b : {dlg.CheckBox1, dlg.CheckBox2, dlg.CheckBox3, dlg.CheckBox4})
            b->setChecked(b == box);
        const QString path = outDir + QLatin1Char('/') + name;
        // The click returns no result, so success is judged by the file being there; one left from
        // an earlier run would hide a failure.
        QFile::remove(path);
        printer.printToFile(path);
        dlg.BitBtn1Click();
        ok &= report(QFile::exists(path), path, QStringLiteral("nothing printed"));
    };
    print(QStringLiteral("printed_base_parameters.pdf"), dlg.CheckBox1);
    dlg.SpinEdit1->setValue(1);
    // The sample memory has texts for cameras 1 to 20 only.
    dlg.SpinEdit2->setValue(20);
    print(QStringLiteral("printed_camera_texts.pdf"), dlg.CheckBox3);
    return ok;
}

// The alarm detector list of a type-5 matrix: counts and camera numbers above one byte (the
// high bytes in banks 3 and 4), three-digit cameras in every column, lines beyond 255.
bool printDetectorSample(TKX_MAIN& window, const QString& outDir) {
    QTemporaryDir images;
    if (!images.isValid())
        return false;
    const QString dir = images.path() + QLatin1Char('/');
    std::array<QByteArray, 4> banks;
    banks[0] = listSampleImage();
    for (int b = 1; b < 4; ++b)
        banks[static_cast<size_t>(b)] = QByteArray(mem::ImageSize, '\0');
    // Banks are numbered from 1 here, while the array counts from 0.
    auto poke = [&banks](int bank, int address, int value) {
        banks[static_cast<size_t>(bank - 1)][address - mem::ImageBase] = static_cast<char>(value);
    };
    poke(1, 0xBC12, 5);
    // The count 260 is split over two banks: 4 in bank 1 and 1 in bank 3, as 1 * 256 + 4 = 260.
    poke(1, ListDetectorCountAddr, 260 - 256);
    poke(3, ListDetectorCountAddr, 1);
    poke(1, ListResetBaseTimeAddr, 3);
    for (int line = 1; line <= 260; ++line) {
        const int bank = line <= 255 ? 1 : 2;
        const int at = mem::DetectorGroups + 8 * (line <= 255 ? line - 1 : line - 256);
        const int cameras[4] = {700 + line % 300, 100 + line, line % 3 ? 999 : 0, line % 7 ? 12 : 0};
        poke(bank, at, line % 4 == 0 ? 0x00 : line % 2 ? 0x53 : 0x01);
        for (int c = 0; c < 4; ++c) {
            poke(bank, at + 1 + c, cameras[c] & 0xFF);
            // High bytes sit two banks up at the same address, bank 1 with 3 and bank 2 with 4:
            // camera 707 is stored as 0xC3 and 2.
            poke(bank + 2, at + 1 + c, cameras[c] >> 8);
        }
        poke(bank, at + 5, line % 256);
        poke(bank, at + 6, line % 80);
    }
    for (int bank = 1; bank <= 4; ++bank) {
        QFile f(dir + (bank == 1 ? QStringLiteral("tmp_file.dat") : QStringLiteral("tmp_file.da%1").arg(bank)));
        if (!f.open(QIODevice::WriteOnly) || f.write(banks[static_cast<size_t>(bank - 1)]) != mem::ImageSize)
            return false;
    }
    MatrixLink offline(window.link().clock(), [] { return std::unique_ptr<SerialDevice>(); }, window.link().ui(), dir);
    offline.OfflineMode = true;
    offline.OfflineImageLoaded = true;
    // Done before the dialog is built, so that it meets a link whose base parameters have been
    // read from the banks.
    offline.ReadBaseParameters();
    TPrint_dlg dlg(window.state(), offline, window.prompts(), &window);
    for (QCheckBox* b : {dlg.CheckBox1, dlg.CheckBox2, dlg.CheckBox3, dlg.CheckBox4})
        b->setChecked(b == dlg.CheckBox4);
    const QString path = outDir + QStringLiteral("/printed_detectors.pdf");
    QFile::remove(path);
    PrinterChoice& printer = *window.state().Printer;
    printer.printToFile(path);
    dlg.BitBtn1Click();
    return report(QFile::exists(path), path, QStringLiteral("nothing printed"));
}

}  // namespace

bool renderPrintSamples(TKX_MAIN& window, const QString& outDir) {
    PrinterChoice& printer = *window.state().Printer;
    QPrinter& p = printer.printer();
    // Fixes the paper for all samples, whatever was set before; the setting stays on the shared
    // printer afterwards.
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
    QString error;

    const QString form = outDir + QStringLiteral("/printed_form.pdf");
    printer.printToFile(form);
    bool ok = report(printForm(printer, window, &error), form, error);

    const QString list = outDir + QStringLiteral("/printed_list.pdf");
    printer.printToFile(list);
    // Unlike &&, this operator always evaluates its right side, so the remaining samples are
    // printed even after a failure.
    ok &= report(printListSample(printer, &error), list, error);
    ok &= printParameterLists(window, outDir);
    ok &= printDetectorSample(window, outDir);

    // The helpers leave the printer aimed at their last file, even when they return early; without
    // this, later prints would go into that PDF.
    printer.printToPrinter();
    return ok;
}

}  // namespace kx
