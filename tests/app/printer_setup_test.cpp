// Printer set-up (BitBtn2): the choice made there is kept for the run and used by prints.
#include "tests/app/app_fixture.h"

#include "tests/support/pdf_pages.h"
#include "ui/printing.h"

#include <QPageSetupDialog>
#include <QPrinter>

using namespace kx;
using namespace kxtest;

namespace {

using PrintingSetup = AppFixture;

TEST_F(PrintingSetup, ChoiceSurvivesTheDialogAndReachesTheNextPrint) {
    ASSERT_TRUE(create());
    const QString pdf = dir.filePath(QStringLiteral("setup.pdf"));
    state.Printer->printToFile(pdf);

    QPrinter* seen = nullptr;
    QPageLayout::Orientation seenOrientation = QPageLayout::Portrait;
    QPageSize::PageSizeId seenSize = QPageSize::Custom;
    prompts.onDialog = [&](QDialog& d) {
        auto* setup = qobject_cast<QPageSetupDialog*>(&d);
        ASSERT_NE(setup, nullptr);
        seen = setup->printer();
        seenOrientation = seen->pageLayout().orientation();
        seenSize = seen->pageLayout().pageSize().id();
        // The user picks A5 landscape.
        seen->setPageSize(QPageSize(QPageSize::A5));
        seen->setPageOrientation(QPageLayout::Landscape);
        d.accept();
    };
    window->BitBtn2Click();
    ASSERT_EQ(prompts.dialogs, std::vector<QString>{"PrinterSetupDialog1"});
    EXPECT_EQ(seen, &state.Printer->printer()) << "the dialog must work on the kept printer";
    EXPECT_EQ(state.Printer->printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(state.Printer->printer().pageLayout().pageSize().id(), QPageSize::A5);

    // Opening set-up again shows the choice made before.
    window->BitBtn2Click();
    EXPECT_EQ(seenOrientation, QPageLayout::Landscape);
    EXPECT_EQ(seenSize, QPageSize::A5);

    // A print afterwards comes out on that page.
    QString error;
    ASSERT_TRUE(printForm(*state.Printer, *window, &error)) << qPrintable(error);
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_EQ(info.pageSizeName, "A5");
    EXPECT_GT(info.pageSizePoints.width(), info.pageSizePoints.height());
    EXPECT_GT(inkOf(pdfPageImage(pdf, 1)).pixels, 0) << "blank page";
}

}  // namespace
