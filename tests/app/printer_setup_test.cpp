// Printing from the GUI: the printer button's print set-up lists the printers and "print to file
// (PDF)", the choice is kept for the run, and a Print button offers the same set-up while nothing
// has been chosen.
#include "tests/app/app_fixture.h"

#include "app/editor_registry.h"
#include "tests/support/pdf_pages.h"
#include "ui/printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

using namespace kx;
using namespace kxtest;

namespace {

class Printing : public AppFixture {
protected:
    // What the user does in the print set-up: picks "print to file (PDF)" and names the file.
    static void choosePdf(QDialog& d, const QString& pdf) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(&d), nullptr) << qPrintable(d.objectName());
        auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int pdfEntry = printers->count() - 1;  // the file entry comes after the printers
        ASSERT_GE(pdfEntry, 0);
        EXPECT_TRUE(printers->itemText(pdfEntry).contains(QLatin1String("PDF"))) << qPrintable(printers->itemText(pdfEntry));
        printers->setCurrentIndex(pdfEntry);
        auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(file->isEnabled());
        file->setText(pdf);
        d.accept();
    }
    static QString okCaption(QDialog& d) {
        auto* box = d.findChild<QDialogButtonBox*>();
        return box && box->button(QDialogButtonBox::Ok) ? box->button(QDialogButtonBox::Ok)->text() : QString();
    }
    // Opens the printed lists from the main window and presses Print with the base parameters.
    void printBaseParameters() {
        window->EditorButtonClick(QStringLiteral("BitBtn17"));
    }
    void SetUp() override {
        AppFixture::SetUp();
        pdf = root + "printed.pdf";
    }
    void ready() {
        online();
        registerEditors(*window);
        tick();
        prompts.onDialog = [this](QDialog& d) {
            if (d.objectName() == "Print_dlg") {
                for (const char* box : {"CheckBox2", "CheckBox3", "CheckBox4"})
                    d.findChild<QCheckBox*>(box)->setChecked(false);
                d.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
                d.findChild<QPushButton*>("BitBtn1")->click();
                d.accept();
            } else if (d.objectName() == "PrinterSetupDialog1") {
                ++setupsShown;
                if (inSetup)
                    inSetup(d);
                else
                    d.reject();
            }
        };
    }
    QString pdf;
    int setupsShown = 0;
    std::function<void(QDialog&)> inSetup;
};

TEST_F(Printing, PrinterButtonChoosesAPdfFileThatEveryPrintThenUses) {
    ready();
    QString caption;
    inSetup = [&](QDialog& d) {
        caption = okCaption(d);
        choosePdf(d, pdf);
    };
    window->BitBtn2Click();
    ASSERT_EQ(setupsShown, 1);
    const QDialogButtonBox standard(QDialogButtonBox::Ok);
    EXPECT_EQ(caption, standard.button(QDialogButtonBox::Ok)->text()) << "the printer button only chooses";
    EXPECT_TRUE(state.Printer->chosen());
    EXPECT_EQ(state.Printer->outputFile(), pdf);

    // Opening the set-up again shows the choice made before.
    QString shownFile;
    inSetup = [&](QDialog& d) {
        shownFile = d.findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        d.reject();
    };
    window->BitBtn2Click();
    EXPECT_EQ(shownFile, pdf);
    EXPECT_EQ(state.Printer->outputFile(), pdf) << "a cancelled set-up keeps the choice";

    // A print from the lists dialog goes into that file without asking again.
    inSetup = nullptr;
    printBaseParameters();
    EXPECT_EQ(setupsShown, 2);
    EXPECT_TRUE(prompts.messages.empty()) << qPrintable(prompts.messages.empty() ? QString() : prompts.messages[0]);
    const PdfInfo info = pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_GT(inkOf(pdfPageImage(pdf, 1)).pixels, 0) << "blank page";
}

TEST_F(Printing, PrintButtonOffersTheSetupWhileNothingIsChosen) {
    ready();
    // Cancelled: nothing printed, nothing said.
    printBaseParameters();
    EXPECT_EQ(setupsShown, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(state.Printer->chosen());

    // Chosen from the Print button: its button prints, and the print lands in the file.
    QString caption;
    inSetup = [&](QDialog& d) {
        caption = okCaption(d);
        choosePdf(d, pdf);
    };
    printBaseParameters();
    EXPECT_EQ(setupsShown, 2);
    EXPECT_EQ(caption, QPrintDialog::tr("&Print")) << "a Print button's set-up prints";
    EXPECT_TRUE(prompts.messages.empty()) << qPrintable(prompts.messages.empty() ? QString() : prompts.messages[0]);
    EXPECT_EQ(pdfInfo(pdf).pages, 1);

    // The next print asks no more.
    QFile::remove(pdf);
    printBaseParameters();
    EXPECT_EQ(setupsShown, 2);
    EXPECT_EQ(pdfInfo(pdf).pages, 1);
}

}  // namespace
