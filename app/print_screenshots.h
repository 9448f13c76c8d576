// Printed pages for the screenshot tool: what comes out of the printer, as PDF files.
#pragma once

#include <QString>

namespace kx {

class TKX_MAIN;

// Prints the main window scaled to the page into outDir/printed_form.pdf and a two-page sample
// of the lists' virtual page into outDir/printed_list.pdf, through the window's kept printer set
// to print into those files. True when both were written.
bool renderPrintSamples(TKX_MAIN& window, const QString& outDir);

}  // namespace kx
