/*
 * Prints a form as one image, or a job of pages drawn in virtual coordinates, on a printer or into
 * a PDF file. Both ways use the QPrinter held by a PrinterChoice and open their job through its
 * begin(), which turns a failed start into a message. printForm() opens, draws and ends its job in
 * one call. A VirtualPage opens its job at the first startPage(), adds a page at each later one
 * and draws through map(); finish() ends the job and tells whether it succeeded.
 */
#include "ui/printing.h"

#include "common/language_lines.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kx {

PrinterChoice::PrinterChoice() = default;
PrinterChoice::~PrinterChoice() = default;

// Created at first use and then kept, so page size, orientation and output file set through the
// reference hold for later jobs too.
QPrinter& PrinterChoice::printer() {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void PrinterChoice::printToFile(const QString& pdfPath) {
    QPrinter& p = printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdfPath);
    chosen_ = true;
}

void PrinterChoice::printToPrinter() {
    QPrinter& p = printer();
    // The name has to go as well as the format: where no printer exists the output stays PDF, and
    // a name left behind would send the next job into the old file.
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
}

bool PrinterChoice::printsToFile() const {
    // PDF format alone is not enough, since a machine without printers has it with no file name.
    return printer_ && printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty();
}

QString PrinterChoice::outputFile() const { return printsToFile() ? printer_->outputFileName() : QString(); }

namespace {
QString say(const LanguageText* texts, int line, const char* english) {
    return lineOr(texts, line, QString::fromUtf8(english));
}
}  // namespace

// On true the painter is active and the caller has to end it. error may be null.
bool PrinterChoice::begin(QPainter& painter, QString* error, const LanguageText* texts) {
    QPrinter& p = printer();
    const bool toFile = p.outputFormat() == QPrinter::PdfFormat;
    // Without a printer on the machine the printer falls back to PDF output, which needs a file.
    if (toFile && p.outputFileName().isEmpty()) {
        if (error)
            *error = say(texts, lang::MsgNoPrinter, "No printer is set up; choose a printer or print to a file.");
        return false;
    }
    if (painter.begin(&p))
        return true;
    if (error) {
        if (toFile)
            *error = say(texts, lang::MsgPrintFileNotWritable, "%1: cannot write the file").arg(QDir::toNativeSeparators(p.outputFileName()));
        else
            *error = say(texts, lang::MsgPrinterCannotStart, "Printer \"%1\" cannot start printing").arg(p.printerName());
    }
    return false;
}

namespace {
constexpr double kFormImageDpi = 300;
}  // namespace

bool printForm(PrinterChoice& printer, QWidget& form, QString* error, const LanguageText* texts) {
    const QSize size = form.size();
    // Checked before the job is opened; the scale below divides by both sides.
    if (size.isEmpty()) {
        if (error)
            *error = say(texts, lang::MsgNothingToPrint, "Nothing to print: the form has no size");
        return false;
    }
    QPainter painter;
    if (!printer.begin(painter, error, texts))
        return false;
    const QPrinter& p = printer.printer();
    const double scale = std::min(double(p.width()) / size.width(), double(p.height()) / size.height());
    // The form goes to paper as an image at about 300 dots per inch: crisp text, and quick, where
    // drawing the widgets straight onto a high-resolution printer takes seconds.
    const double ratio = std::clamp(scale * kFormImageDpi / p.resolution(), 1.0, 8.0);
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Lets render() work in form coordinates while filling all the image's pixels; without it the
    // form would cover only the top left part.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, which would show wherever the form paints nothing.
    image.fill(Qt::white);
    form.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size.width() * scale, size.height() * scale), image);
    if (!painter.end()) {
        if (error)
            *error = say(texts, lang::MsgPrinterUnfinished, "The printer did not finish the job");
        return false;
    }
    return true;
}

VirtualPage::VirtualPage(PrinterChoice& printer, const LanguageText* texts) : printer_(printer), texts_(texts) {}

VirtualPage::~VirtualPage() {
    if (painter_)
        painter_->end();
}

bool VirtualPage::startPage(QString* error) {
    if (!painter_) {
        QPrinter& p = printer_.printer();
        p.setPageOrientation(QPageLayout::Portrait);
        // Kept local until begin() succeeds, so after a failure the next startPage() tries to open
        // the job again.
        auto painter = std::make_unique<QPainter>();
        if (!printer_.begin(*painter, error, texts_))
            return false;
        xScale_ = double(p.width()) / Width;
        yScale_ = double(p.height()) / Height;
        painter_ = std::move(painter);
        pages_ = 1;
        return true;
    }
    if (!printer_.printer().newPage()) {
        if (error)
            *error = say(texts_, lang::MsgPrinterNoNewPage, "The printer did not take a new page");
        return false;
    }
    ++pages_;
    return true;
}

bool VirtualPage::finish(QString* error) {
    if (!painter_)
        return true;
    const bool ok = painter_->end();
    // Dropped even when end() failed; the next startPage() then opens a new job.
    painter_.reset();
    if (!ok && error)
        *error = say(texts_, lang::MsgPrinterUnfinished, "The printer did not finish the job");
    return ok;
}

QPoint VirtualPage::map(int x, int y) const {
    return QPoint(static_cast<int>(std::trunc(x * xScale_)), static_cast<int>(std::trunc(y * yScale_)));
}

// Valid only between a successful startPage() and finish(); Drucke(), Querlinie() and Rahmen()
// depend on it too.
QPainter& VirtualPage::painter() {
    Q_ASSERT(painter_);
    return *painter_;
}

void VirtualPage::Drucke(int x, int y, const QString& text) {
    QPainter& p = painter();
    const QPoint at = map(x, y);
    // The position is the text's top left corner, not its base line.
    p.drawText(at.x(), at.y() + p.fontMetrics().ascent(), text);
}

void VirtualPage::Querlinie(int y) { painter().drawLine(map(Left, y), map(Right, y)); }

namespace {

QFont timesNewRoman(int points, bool bold) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSize(points);
    f.setBold(bold);
    f.setUnderline(true);
    return f;
}

}  // namespace

// The filled frame comes first because it would cover anything drawn before it. The 10-point font,
// the pen and the brush stay set for what the caller draws next.
void VirtualPage::Rahmen(const QString& headerPrefix, const QDateTime& now) {
    QPainter& p = painter();
    p.setFont(timesNewRoman(14, true));
    // Width 0 is the thinnest line the printer draws.
    p.setPen(QPen(Qt::black, std::trunc(3 * xScale_)));
    p.setBrush(QApplication::palette().color(QPalette::Button));
    const QPoint topLeft = map(Left, Top);
    const QPoint bottomRight = map(Right, Bottom);
    // drawRect() strokes the right side at left + width, so taking the plain difference puts it
    // exactly on bottomRight, where Querlinie() ends.
    p.drawRect(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())));
    Drucke(500, 120, headerPrefix + QLatin1Char(' ') + printDateTimeText(now));
    Querlinie(210);
    p.setFont(timesNewRoman(10, false));
}

// The date follows the system's short format, the time is fixed to 24 hours: 14:03:09.
QString printDateTimeText(const QDateTime& when) {
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           when.time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace kx
