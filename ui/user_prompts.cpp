#include "ui/user_prompts.h"

#include "ui/msg_form.h"
#include "ui/printing.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

namespace kx {

void UserPrompts::message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool UserPrompts::retry(QWidget* parent, const QString& text) {
    return QMessageBox::warning(parent, QApplication::applicationDisplayName(), text,
                                QMessageBox::Retry | QMessageBox::Abort, QMessageBox::Retry) == QMessageBox::Retry;
}

bool UserPrompts::yesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool UserPrompts::confirm(QWidget* parent, const QString& question, const ProgramState& state) {
    TmsgForm form(state, parent);
    form.setQuestion(question);
    return runDialog(form) == QDialog::Accepted;
}

int UserPrompts::runDialog(QDialog& dialog) { return dialog.exec(); }

bool UserPrompts::printerSetup(QWidget* parent, PrinterChoice& choice, bool forPrint) {
    QPrinter& printer = choice.printer();
    // Without a printer on the machine the set-up offers the PDF file only: it starts with a
    // file name in the user's home, not a bare directory.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        printer.setOutputFileName(QDir::home().filePath(QStringLiteral("kx_parameter.pdf")));
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrinterSetupDialog1"));
    // Every print covers all its pages: no range, no selection.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                   QAbstractPrintDialog::PrintCollateCopies);
    if (!forPrint) {
        // From the printer button the dialog only chooses: its button says OK, not Print.
        if (auto* box = dlg.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                const QDialogButtonBox standard(QDialogButtonBox::Ok);
                ok->setText(standard.button(QDialogButtonBox::Ok)->text());
            }
        }
    }
    const bool taken = runDialog(dlg) == QDialog::Accepted;
    if (taken)
        choice.markChosen();
    return taken;
}

bool printerChosen(UserPrompts& prompts, QWidget* parent, PrinterChoice& choice) {
    return choice.chosen() || prompts.printerSetup(parent, choice, true);
}

void UserPrompts::setFileFilter(const QString& filter, const QString& documentFilter) {
    const QString f = filter.trimmed();
    fileFilter_ = f.endsWith(QLatin1String("(*.dat *.DAT)")) ? f : QStringLiteral("Parametrier-Datenfiles (*.dat *.DAT)");
    const QString d = documentFilter.trimmed();
    documentFilter_ = d.endsWith(QLatin1String("(*.json)")) ? d : QString();
}

QString UserPrompts::dialogFilter() const {
    return documentFilter_.isEmpty() ? fileFilter_ : fileFilter_ + QStringLiteral(";;") + documentFilter_;
}

QString UserPrompts::openFileName(QWidget* parent, const QString& startDir) {
    return QFileDialog::getOpenFileName(parent, QString(), startDir, dialogFilter());
}

QString UserPrompts::saveFileName(QWidget* parent, const QString& startDir, const QString& defaultSuffix) {
    QFileDialog dlg(parent, QString(), startDir, dialogFilter());
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultSuffix);
    // The overwrite question is the program's own.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

QString UserPrompts::csvFileName(QWidget* parent, bool save, const QString& suggested) {
    const QString filter = QStringLiteral("CSV (*.csv *.CSV)");
    if (!save)
        return QFileDialog::getOpenFileName(parent, QString(), suggested, filter);
    QFileDialog dlg(parent, QString(), suggested, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first() : QString();
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void GuiLinkUi::showMessage(const QString& text) { prompts_.message(parent_, text); }
bool GuiLinkUi::askRetry(const QString& text) { return prompts_.retry(parent_, text); }
void GuiLinkUi::setStatusText(const QString& text) {
    if (statusSink)
        statusSink(text);
}
void GuiLinkUi::keepAlive() {
    // Not while a window is in the middle of being shown (a transfer started from its show
    // event): processing events before it is mapped leaves it blank on some platforms.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowHandle() && !w->windowHandle()->isVisible())
            return;
    }
    // Mouse and key events wait in the queue: no click starts a second operation or reaches
    // another window while the link is busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kx
