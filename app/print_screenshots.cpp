#include "app/print_screenshots.h"

#include "app/main_window.h"
#include "ui/printing.h"

#include <QPainter>
#include <QPrinter>
#include <cstdio>

namespace kx {

namespace {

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
        font.setUnderline(false);
        page.painter().setFont(font);
        for (int x : columns)
            page.Drucke(x, 350, QStringLiteral("x %1").arg(x));
        page.Querlinie(400);
        // Rows until one passes the page-full height: 70 rows, 450 to 3900.
        int height = 450;
        for (int row = 0;; ++row) {
            height = row * 50 + 450;
            page.Drucke(90, height, QString::number(height));
            if (VirtualPage::pageFull(height))
                break;
        }
        page.Drucke(660, 450, QStringLiteral("rows 50 units apart; the row at %1 fills the page").arg(height));
    }
    return page.finish(error);
}

}  // namespace

bool renderPrintSamples(TKX_MAIN& window, const QString& outDir) {
    PrinterChoice& printer = *window.state().Printer;
    QPrinter& p = printer.printer();
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageOrientation(QPageLayout::Portrait);
    QString error;

    const QString form = outDir + QStringLiteral("/printed_form.pdf");
    printer.printToFile(form);
    bool ok = report(printForm(printer, window, &error), form, error);

    const QString list = outDir + QStringLiteral("/printed_list.pdf");
    printer.printToFile(list);
    ok &= report(printListSample(printer, &error), list, error);

    printer.printToPrinter();
    return ok;
}

}  // namespace kx
