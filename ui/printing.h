// Printing: the printer chosen in printer set-up, kept for the run, and the two ways the program
// prints on it: a form scaled to the page, and the lists' virtual page.
#pragma once

#include "common/language_text.h"

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace kx {

// The printer chosen in printer set-up. One instance lives for the whole run (ProgramState::Printer);
// the set-up dialog works on it and every print uses it, so printer, paper and orientation chosen
// once stay chosen. Printing into a PDF file instead of onto paper is a setting of the same
// printer (tests, and "print to file").
class PrinterChoice {
public:
    PrinterChoice();
    ~PrinterChoice();
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;

    // The printer itself, made on first use (it needs the application object). It prints at the
    // printer's own resolution.
    QPrinter& printer();
    // From now on every print goes into this PDF file (replacing it at each job).
    void printToFile(const QString& pdfPath);
    // From now on every print goes to the printer again.
    void printToPrinter();
    bool printsToFile() const;
    QString outputFile() const;
    // A printer or a file has been chosen for this run (in the print set-up, or by printToFile).
    // Until then a print first offers the set-up.
    bool chosen() const { return chosen_; }
    void markChosen() { chosen_ = true; }

    // Starts a job on painter: false and a reason the caller can show when the printer cannot
    // start (no printer set up, printer refuses, PDF file not writable). The reasons are those
    // of texts when given, else English.
    bool begin(QPainter& painter, QString* error, const LanguageText* texts = nullptr);

private:
    std::unique_ptr<QPrinter> printer_;
    bool chosen_ = false;
};

// Prints the form as it looks on screen as one job of one page: scaled to fill the printable page
// as far as its aspect ratio allows, at the page's top left corner. False with a reason when the
// printer cannot start.
bool printForm(PrinterChoice& printer, QWidget& form, QString* error, const LanguageText* texts = nullptr);

// The lists' virtual page: a portrait page of 2883 x 4208 units scaled to the printer's printable
// page; a virtual position (x, y) is drawn at (trunc(x * xScale), trunc(y * yScale)).
//
// All pages a list (or several lists printed together) produces form one print job: startPage()
// begins the job on its first call and starts a new page after that, finish() ends the job.
// One job rather than a job per page, so that a print into a PDF file keeps every page (each job
// replaces the file) and the pages of one list reach the printer together.
class VirtualPage {
public:
    static constexpr int Width = 2883;
    static constexpr int Height = 4208;
    // The frame every page carries.
    static constexpr int Left = 50;
    static constexpr int Right = Width - 50;   // 2833
    static constexpr int Top = 100;
    static constexpr int Bottom = Height - 200;  // 4008
    // A page is full once the current height of a list passes this.
    static constexpr int PageFullHeight = Bottom - 150;  // 3858

    // texts: the language of the reasons startPage and finish give (English without).
    explicit VirtualPage(PrinterChoice& printer, const LanguageText* texts = nullptr);
    ~VirtualPage();  // ends a job still open
    VirtualPage(const VirtualPage&) = delete;
    VirtualPage& operator=(const VirtualPage&) = delete;

    // The first call sets the printer to portrait and starts the job on its first page; later
    // calls start the next page. False with a reason when the printer cannot start or take a page.
    bool startPage(QString* error);
    // Ends the job; true when no job was open. False with a reason when the printer failed.
    bool finish(QString* error);
    bool active() const { return painter_ != nullptr; }
    int pageCount() const { return pages_; }

    static bool pageFull(int height) { return height > PageFullHeight; }

    double xScale() const { return xScale_; }
    double yScale() const { return yScale_; }
    // A virtual position in printer pixels.
    QPoint map(int x, int y) const;
    // The painter of the open job (fonts, pens); only while active().
    QPainter& painter();

    // The text at the virtual position (its top left corner) in the current font.
    void Drucke(int x, int y, const QString& text);
    // A horizontal line from Left to Right at height y with the current pen.
    void Querlinie(int y);
    // Start of every printed page: Times New Roman 14 point bold underlined, black pen
    // trunc(3 * xScale) wide, the frame (Left, Top)-(Right, Bottom) filled in the button face colour,
    // the header prefix, a blank and the date and time at (500, 120), Querlinie(210); then
    // Times New Roman 10 point underlined for what follows.
    void Rahmen(const QString& headerPrefix, const QDateTime& now = QDateTime::currentDateTime());

private:
    PrinterChoice& printer_;
    const LanguageText* texts_;
    std::unique_ptr<QPainter> painter_;
    double xScale_ = 0;
    double yScale_ = 0;
    int pages_ = 0;
};

// The date and time as printed page headers show it (the system's short date and time).
QString printDateTimeText(const QDateTime& when);

}  // namespace kx
