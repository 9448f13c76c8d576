// Printing into PDF files, looked at as printed pages: page count, page size, where the ink is.
#include "ui/printing.h"

#include "tests/support/pdf_pages.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

using namespace kx;
using namespace kxtest;

namespace {

// One image pixel is one PDF point, so the tolerances below read as points: 2 means about 0.7 mm
// on paper.
constexpr int kDpi = 72;  // page images at one pixel per point

// Gives each test a PrinterChoice that writes A4 portrait into out.pdf in a temporary directory of
// its own. PrintingForm and PrintingVirtualPage are aliases of this class, so they differ only in
// the suite name the tests are listed under.
class PrintingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the directory the PDF path would lead nowhere; a fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        QPrinter& p = printer.printer();
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Portrait);
        printer.printToFile(pdf);
    }
    // A printer pixel (x, y of the printable area) as a pixel of the page image.
    QPointF onImage(QPoint device) {
        // A painter on the printer has its origin at the corner of the printable area, so the
        // margin is added before scaling. At 1200 dots per inch k is 0.06: a device x of 1000 with
        // a left margin of 200 gives 72 image pixels.
        QPrinter& p = printer.printer();
        const QRect page = p.pageRect(QPrinter::DevicePixel).toRect();
        const double k = double(kDpi) / p.resolution();
        return QPointF((page.left() + device.x()) * k, (page.top() + device.y()) * k);
    }

    // Declared before the printer and so destroyed after it: the printer is gone by the time the
    // directory and the PDF in it are removed.
    QTemporaryDir dir;
    QString pdf;
    PrinterChoice printer;
};

// A black form with a white panel in its middle half.
struct TwoToneForm {
    explicit TwoToneForm(QSize size) {
        paint(form, Qt::black);
        paint(panel, Qt::white);
        // The panel becomes a child before form.show(), which then shows both; a child added to a
        // visible parent stays hidden until it is shown itself.
        panel.setParent(&form);
        form.resize(size);
        panel.setGeometry(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
        form.show();
    }
    static void paint(QWidget& w, QColor c) {
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, c);
        w.setPalette(pal);
        // Without this a plain child widget does not fill its own background, and the panel would
        // let the black form show through.
        w.setAutoFillBackground(true);
    }
    // The order matters: members are destroyed in reverse, so the panel goes first and takes
    // itself out of the form's children. The other way round, the form would delete a child that
    // is a member and not on the heap.
    QWidget form;
    QWidget panel;
};

using PrintingForm = PrintingFixture;

TEST_F(PrintingForm, FillsThePrintablePageKeepingTheAspectRatio) {
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"wide: fits the width", {400, 100}},
                 {"tall: fits the height", {100, 400}},
                 {"screen-like", {899, 635}}};
    // The cases share one printer and one file name, so each job replaces the PDF of the case
    // before; a page count of 1 also shows that nothing was appended.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoToneForm f(c.size);
        QString error;
        ASSERT_TRUE(printForm(printer, f.form, &error)) << qPrintable(error);
        const PdfInfo info = pdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_EQ(info.pageSizeName, "A4");
        const QImage page = pdfPageImage(pdf, 1, kDpi);
        ASSERT_FALSE(page.isNull());

        QPrinter& p = printer.printer();
        // The smaller factor decides, as in printForm(). With a printable area of 9000 x 13000
        // pixels the 400 x 100 form gets min(22.5, 130) = 22.5 and covers 9000 x 2250; the other
        // factor would run off the page.
        const double scale = std::min(double(p.width()) / c.size.width(), double(p.height()) / c.size.height());
        const QPointF topLeft = onImage({0, 0});
        const QPointF bottomRight = onImage(QPoint(int(c.size.width() * scale), int(c.size.height() * scale)));
        const Ink ink = inkOf(page);
        ASSERT_GT(ink.pixels, 0) << "blank page";
        EXPECT_NEAR(ink.box.left(), topLeft.x(), 2);
        EXPECT_NEAR(ink.box.top(), topLeft.y(), 2);
        // QRect::right() and bottom() name the last pixel inside the box, one less than the edge
        // that bottomRight stands for.
        EXPECT_NEAR(ink.box.right() + 1, bottomRight.x(), 2);
        EXPECT_NEAR(ink.box.bottom() + 1, bottomRight.y(), 2);
        // One side touches the printable page, the aspect ratio is the form's.
        const QPointF pageEnd = onImage({p.width(), p.height()});
        EXPECT_TRUE(std::abs(bottomRight.x() - pageEnd.x()) < 2 || std::abs(bottomRight.y() - pageEnd.y()) < 2);
        EXPECT_NEAR(double(ink.box.width()) / ink.box.height(), double(c.size.width()) / c.size.height(), 0.05);
        // The children are printed too: the white panel in the middle, black around it.
        const QPoint middle = ink.box.center();
        EXPECT_GT(qGray(page.pixel(middle)), 200);
        // The panel starts at a quarter of the width, so an eighth lies in the middle of the black
        // strip to its left.
        EXPECT_LT(qGray(page.pixel(ink.box.left() + ink.box.width() / 8, middle.y())), 60);
    }
}

// printForm() keeps the page size and orientation set on the printer, whereas VirtualPage forces
// portrait.
TEST_F(PrintingForm, UsesThePageChosenOnThePrinter) {
    printer.printer().setPageSize(QPageSize(QPageSize::A5));
    printer.printer().setPageOrientation(QPageLayout::Landscape);
    TwoToneForm f({200, 100});
    QString error;
    ASSERT_TRUE(printForm(printer, f.form, &error)) << qPrintable(error);
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_EQ(info.pageSizeName, "A5");
    EXPECT_GT(info.pageSizePoints.width(), info.pageSizePoints.height());
}

using PrintingVirtualPage = PrintingFixture;

TEST_F(PrintingVirtualPage, ScalesToThePrintablePageInPortrait) {
    // Portrait even when landscape was chosen.
    printer.printer().setPageOrientation(QPageLayout::Landscape);
    VirtualPage page(printer);
    QString error;
    ASSERT_TRUE(page.startPage(&error)) << qPrintable(error);
    // Width and height are read after startPage(), because turning the page to portrait swaps
    // them; values taken before would belong to the landscape page.
    QPrinter& p = printer.printer();
    EXPECT_EQ(p.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_DOUBLE_EQ(page.xScale(), double(p.width()) / 2883);
    EXPECT_DOUBLE_EQ(page.yScale(), double(p.height()) / 4208);
    EXPECT_EQ(page.map(2883, 4208), QPoint(p.width(), p.height()));
    // trunc, not round
    EXPECT_EQ(page.map(1, 1), QPoint(int(page.xScale()), int(page.yScale())));
    // At a scale of 3.1217 the product is 3121.7, which has to become 3121; rounding would give
    // 3122.
    EXPECT_EQ(page.map(1000, 3000).x(), int(std::floor(1000 * page.xScale())));
    page.Rahmen(QStringLiteral("Liste"), QDateTime(QDate(2025, 1, 5), QTime(14, 3, 9)));
    // The PDF is complete only once finish() has ended the painter, so the file is examined after
    // this.
    ASSERT_TRUE(page.finish(&error)) << qPrintable(error);
    EXPECT_FALSE(page.active());

    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_LT(info.pageSizePoints.width(), info.pageSizePoints.height());
    const QImage image = pdfPageImage(pdf, 1, kDpi);
    ASSERT_FALSE(image.isNull());
    // The frame (50,100)-(2833,4008) bounds the ink.
    const Ink ink = inkOf(image);
    ASSERT_GT(ink.pixels, 0) << "blank page";
    // map() still works after finish(): it needs only the scales, and those stay when the painter
    // is dropped.
    const QPointF frameTopLeft = onImage(page.map(50, 100));
    const QPointF frameBottomRight = onImage(page.map(2833, 4008));
    EXPECT_NEAR(ink.box.left(), frameTopLeft.x(), 2);
    EXPECT_NEAR(ink.box.top(), frameTopLeft.y(), 2);
    EXPECT_NEAR(ink.box.right(), frameBottomRight.x(), 2);
    EXPECT_NEAR(ink.box.bottom(), frameBottomRight.y(), 2);
    // Filled in the button face colour.
    const QPoint inside = onImage(page.map(1400, 3000)).toPoint();
    EXPECT_NEAR(qGray(image.pixel(inside)), qGray(QApplication::palette().color(QPalette::Button).rgb()), 4);
    // The header starts at x 500 between the frame's top and the cross line at 210.
    const QRect headerBand(onImage(page.map(60, 110)).toPoint(), onImage(page.map(2800, 200)).toPoint());
    const Ink header = inkOf(image, 128, headerBand);
    ASSERT_GT(header.pixels, 0) << "no header";
    EXPECT_NEAR(header.box.left(), onImage(page.map(500, 120)).x(), 4);
    // The cross line at 210 runs across the frame.
    const int crossY = int(onImage(page.map(0, 210)).y());
    // The band leaves out 3 pixels at each end to keep clear of the frame's sides. With the sides
    // inside it, the ink would span the whole width even if the cross line were missing.
    const QRect crossBand(QPoint(ink.box.left() + 3, crossY - 2), QPoint(ink.box.right() - 3, crossY + 2));
    EXPECT_GE(inkOf(image, 128, crossBand).box.width(), crossBand.width() - 2);
}

TEST_F(PrintingVirtualPage, DruckeWritesBelowAndRightOfItsPosition) {
    VirtualPage page(printer);
    QString error;
    ASSERT_TRUE(page.startPage(&error)) << qPrintable(error);
    QFont big(QStringLiteral("Times New Roman"));
    big.setPointSize(40);
    page.painter().setFont(big);
    // Taken while the page is active, since finish() drops the painter. The value is in printer
    // pixels and is converted to image pixels below.
    const int ascent = page.painter().fontMetrics().ascent();
    page.Drucke(1000, 2000, QStringLiteral("HHHH"));
    ASSERT_TRUE(page.finish(&error)) << qPrintable(error);

    const QImage image = pdfPageImage(pdf, 1, kDpi);
    ASSERT_FALSE(image.isNull());
    const Ink ink = inkOf(image);
    ASSERT_GT(ink.pixels, 0) << "blank page";
    const QPointF at = onImage(page.map(1000, 2000));
    const double ascentOnImage = ascent * double(kDpi) / printer.printer().resolution();
    // The position is the text's top left corner: the capitals hang below it, not above.
    EXPECT_GE(ink.box.top(), at.y() - 1);
    EXPECT_LE(ink.box.top(), at.y() + ascentOnImage / 2);
    // Capital H has no part below the base line, so the lowest ink marks the base line, one ascent
    // under the given position.
    EXPECT_NEAR(ink.box.bottom(), at.y() + ascentOnImage, ascentOnImage / 4);
    EXPECT_GE(ink.box.left(), at.x() - 1);
    EXPECT_LE(ink.box.left(), at.x() + ascentOnImage / 4);
}

TEST_F(PrintingVirtualPage, AllPagesOfAJobGoIntoOneFile) {
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        // The second round must not find the PDF of the first, or a job that wrote nothing could
        // be judged by an old file.
        QFile::remove(pdf);
        VirtualPage page(printer);
        QString error;
        for (int n = 1; n <= pages; ++n) {
            // The first call opens the job and the later ones only add a page to it. Each new page
            // is blank, so the frame is drawn again every time.
            ASSERT_TRUE(page.startPage(&error)) << qPrintable(error);
            page.Rahmen(QStringLiteral("Liste"));
            page.Drucke(90, 250, QStringLiteral("Seite %1").arg(n));
            page.Querlinie(550);
        }
        EXPECT_EQ(page.pageCount(), pages);
        ASSERT_TRUE(page.finish(&error)) << qPrintable(error);
        ASSERT_EQ(pdfInfo(pdf).pages, pages);
        const QRect frame(onImage(page.map(50, 100)).toPoint(), onImage(page.map(2833, 4008)).toPoint());
        for (int n = 1; n <= pages; ++n) {
            SCOPED_TRACE(n);
            const QImage image = pdfPageImage(pdf, n, kDpi);
            ASSERT_FALSE(image.isNull());
            const Ink ink = inkOf(image);
            ASSERT_GT(ink.pixels, 0) << "blank page";
            EXPECT_NEAR(ink.box.left(), frame.left(), 2);
            EXPECT_NEAR(ink.box.bottom(), frame.bottom(), 2);
            // The page's own text below the header.
            const QRect body(onImage(page.map(60, 230)).toPoint(), onImage(page.map(2800, 500)).toPoint());
            EXPECT_GT(inkOf(image, 128, body).pixels, 0);
        }
    }
}

TEST(PrintingFailures, UnwritablePdfFileIsReported) {
    QTemporaryDir dir;
    const QString notADir = dir.filePath(QStringLiteral("plain-file"));
    {
        QFile f(notADir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The parent of this path is a regular file, so creating the PDF fails whatever rights the
    // user running the test has.
    const QString target = notADir + QStringLiteral("/out.pdf");
    PrinterChoice printer;
    printer.printToFile(target);

    QWidget form;
    // The form needs a size: printForm() turns down an empty one before it tries the printer, and
    // the error would be a different one.
    form.resize(100, 50);
    QString error;
    EXPECT_FALSE(printForm(printer, form, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << qPrintable(error);

    // Cleared before each attempt, so that a message left from the one before cannot pass for a
    // new one.
    error.clear();
    VirtualPage page(printer);
    EXPECT_FALSE(page.startPage(&error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << qPrintable(error);
    EXPECT_FALSE(page.active());
    // The failed start left no painter behind, so finish() has nothing to end and reports success.
    EXPECT_TRUE(page.finish(&error));
    EXPECT_FALSE(QFile::exists(target));

    // The reason in the user's language, with the file named.
    LanguageText french;
    ASSERT_TRUE(french.load(QStringLiteral(KX_DATA_DIR "/dm_fr.txt")));
    const QString expected = QDir::toNativeSeparators(target) + QString::fromUtf8(" : impossible d'écrire le fichier");
    error.clear();
    EXPECT_FALSE(printForm(printer, form, &error, &french));
    // The whole message is compared, which also shows that the path took the place of the %1 in
    // the translated line.
    EXPECT_EQ(error, expected);
    error.clear();
    VirtualPage frenchPage(printer, &french);
    EXPECT_FALSE(frenchPage.startPage(&error));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(QFile::exists(target));
}

// Printing a form and starting a virtual page both open their job through PrinterChoice::begin(),
// so each must fail with a reason; the wording is left open here.
TEST(PrintingFailures, NoPrinterAndNoFileIsReported) {
    // What a machine without printers starts with: PDF output and no file name.
    PrinterChoice printer;
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setOutputFileName(QString());
    QWidget form;
    form.resize(100, 50);
    QString error;
    EXPECT_FALSE(printForm(printer, form, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    VirtualPage page(printer);
    EXPECT_FALSE(page.startPage(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrintingFailures, BackToThePrinterNoLongerWritesTheFile) {
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has printers; a print would reach one";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    PrinterChoice printer;
    printer.printToFile(pdf);
    EXPECT_TRUE(printer.printsToFile());
    printer.printToPrinter();
    EXPECT_FALSE(printer.printsToFile());
    QWidget form;
    form.resize(100, 50);
    QString error;
    // With no printer on the machine the output falls back to PDF, and begin() refuses it because
    // printToPrinter() cleared the file name. Had the name stayed, the form would land in out.pdf.
    EXPECT_FALSE(printForm(printer, form, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
