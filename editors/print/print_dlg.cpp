/*
 * Builds a form with one check box per list and runs the checked lists over one shared page, sheet
 * and matrix access, so they come out as a single print. A print first clears the old failure
 * state and the cached pointer table, runs the lists in a fixed order until one returns false,
 * then closes the page and picks one message to show. The camera text list gets its entries
 * through cameraTexts, which reads with the same mem_; that is how a failed read inside it reaches
 * the list and stops it.
 */
#include "editors/print/print_dlg.h"

#include "common/language_lines.h"
#include "common/oem_codepage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

TPrint_dlg::TPrint_dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : FormDialog(state, QStringLiteral("Print_dlg"), parent), state_(state), link_(link), prompts_(prompts), mem_(link) {
    // FormCreate: captions and texts.
    setWindowTitle(text(lang::PrintTitle, "Systemanalyse:"));
    Label1 = makeLabel(QStringLiteral("Label1"), text(lang::PrintTitle, "Ausdrucken von Listen:"), this);
    CheckBox1 = makeCheckBox(QStringLiteral("CheckBox1"), text(lang::PrintCheckBox1, "Basisparameter"), this);
    CheckBox4 = makeCheckBox(QStringLiteral("CheckBox4"), text(lang::PrintCheckBox4, "Alarmmelder ( Kameragruppen )"), this);
    CheckBox2 = makeCheckBox(QStringLiteral("CheckBox2"), text(lang::PrintCheckBox2, "SCU-Adressen"), this);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    CheckBox3 = makeCheckBox(QStringLiteral("CheckBox3"), text(lang::PrintCheckBox3, "Kameratexte:"), Panel1);
    Label2 = makeLabel(QStringLiteral("Label2"), text(lang::PrintLabel2, "von"), Panel1);
    Label3 = makeLabel(QStringLiteral("Label3"), text(lang::PrintLabel3, "bis"), Panel1);
    // 255 is the highest camera the pointer table read below has room for. The two boxes do not
    // check each other: from 9 to 2 can be entered, and printCameraTexts then draws nothing.
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 1, 255, Panel1);
    SpinEdit1->setValue(1);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 2, 255, Panel1);
    SpinEdit2->setValue(2);
    auto* p1 = new QGridLayout(Panel1);
    p1->addWidget(CheckBox3, 0, 0, 1, 4);
    p1->addWidget(Label2, 1, 0);
    p1->addWidget(SpinEdit1, 1, 1);
    p1->addWidget(Label3, 1, 2);
    p1->addWidget(SpinEdit2, 1, 3);
    p1->setColumnStretch(4, 1);

    BitBtn1 = makeButton(QStringLiteral("BitBtn1"), text(lang::PrintButton, "Print"), this);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), text(lang::HelpCaption, "&Hilfe"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // Qt makes push buttons in a dialog auto-default; with that off, Enter does not pick the help
    // button as the default.
    HelpBtn->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TPrint_dlg::BitBtn1Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TPrint_dlg::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox4);
    layout->addWidget(CheckBox2);
    layout->addWidget(Panel1);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(328, 261);

    decodeTextLine = [oem = OemCodePage(state.Site.oemCodePage)](const QByteArray& b) { return oem.toUnicode(b); };
    // decodeTextLine is looked up at each call, so replacing that member also changes this default
    // source.
    cameraTexts = [this](int camera) {
        // The pointer table in one read for the whole list, then each camera's record.
        if (pointerTable_.isEmpty()) {
            // 512 bytes: camera 255 uses offsets 508 to 511, its own pointer and the one behind
            // it, which gives the end of its record.
            pointerTable_ = mem_.read(mem::CameraTextPointers, PrintedPointerBytes);
            if (mem_.failed())
                return CameraTextEntry{};
        }
        return readCameraTextEntry(mem_, pointerTable_, camera, decodeTextLine);
    };
}

void TPrint_dlg::FormShow() {
    // The scale of the virtual page is taken from the printer when a print starts.
}

void TPrint_dlg::HelpBtnClick() {
    QString error;
    if (!state_.Help.start(QStringLiteral("ausdrucken_parametrierung.html"), &error))
        prompts_.message(this, error);
}

void TPrint_dlg::BitBtn1Click() {
    if (link_.operationInProgress())
        return;
    if (!printerChosen(prompts_, this, *state_.Printer))
        return;
    // Without the reset, a failed read in an earlier print would stop this one at its first check.
    // Clearing the table makes the next camera text list read the pointers again, since texts may
    // have moved in the matrix between prints.
    mem_.reset();
    pointerTable_.clear();
    QString failure;
    {
        // The inner block ends the wait cursor and the page before the message opens. The failure
        // text is declared outside it because it must outlive the sheet it may be copied from.
        WaitCursor busy;
        VirtualPage page(*state_.Printer, &state_.Texts);
        PrinterSheet sheet(page, text(lang::PrintHeader, "Parameterliste vom"), now());
        ParameterLists lists(sheet, mem_, [this](int line) { return state_.text(line); });
        bool ok = true;
        if (ok && CheckBox1->isChecked())
            ok = lists.printBaseParameters();
        if (ok && CheckBox4->isChecked())
            ok = lists.printDetectors();
        if (ok && CheckBox2->isChecked())
            ok = lists.printScuAddresses();
        if (ok && CheckBox3->isChecked())
            ok = lists.printCameraTexts(SpinEdit1->value(), SpinEdit2->value(), cameraTexts);
        QString finishError;
        // Runs even when a list stopped early, so the page is closed on every path; its own error
        // is shown only if the lists succeeded.
        const bool finished = page.finish(&finishError);
        // The earliest cause wins: a failed read, then the sheet's error, then the error from
        // finishing. The page count comes last because lists can succeed without drawing, for
        // instance with no detectors stored.
        if (!ok && mem_.failed())
            failure = text(lang::MsgPrintReadFailed, "Die Liste konnte nicht vollständig aus der Videomatrix gelesen werden; "
                                                     "der Druck wurde dort abgebrochen. Bitte die Verbindung prüfen.");
        else if (!ok)
            failure = sheet.error();
        else if (!finished)
            failure = finishError;
        else if (page.pageCount() == 0)
            failure = text(lang::PrintNothingChecked, "Nichts zu drucken: keine Liste angekreuzt, oder die "
                                                      "angekreuzten Listen sind leer.");
    }
    if (!failure.isEmpty())
        prompts_.message(this, failure);
}

}  // namespace kx
