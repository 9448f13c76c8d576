/*
 * Runs the modal dialog that compares a parameter file with the matrix before sending. The
 * constructor builds the widgets for all stages and hides the later ones. Comparing reads both
 * sets, then either showFailure leaves just Cancel or showResult lists the differences and offers
 * the send buttons. The flags reading_ and compared_ decide which clicks count, and the sets kept
 * in matrix_ and file_ let the send buttons work without a second read. The dialog itself sends
 * nothing: the caller asks for choice() and uploadPlan() after it closes.
 */
#include "app/compare_dlg.h"

#include "app/named_compare.h"
#include "common/language_lines.h"
#include "persist/memory_regions.h"
#include "ui/user_prompts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

// A language line that must carry the placeholders %1 and %2; the design text otherwise.
QString textWithArgs(const ProgramState& state, int line, const QString& design) {
    const QString t = state.text(line, design);
    // QString::arg fills the lowest marker left and merely logs a warning when there is none, so a
    // translation lacking one would lose a number.
    return t.contains(QLatin1String("%1")) && t.contains(QLatin1String("%2")) ? t : design;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default otherwise, and Enter would press whichever has the
    // focus instead of the one picked with setDefault.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

std::vector<CompareRow> compareRows(const ParameterDiff& diff, const ProgramState& state) {
    std::vector<CompareRow> rows;
    for (const DiffRange& r : diff.ranges) {
        // The run's first address alone decides the name shown for the whole run.
        const MemoryRegion* region = memoryRegionAt(r.bank, r.first);
        rows.push_back({region ? state.text(region->captionLine, QString::fromUtf8(region->caption))
                               : state.text(lang::CompareNoRegion, QStringLiteral("(ohne Bereichsnamen)")),
                        r.bytes, r.bank,
                        QString::fromLatin1(WordToHex(r.first) + '-' + WordToHex(r.last))});
    }
    return rows;
}

// Keeps references to state and link, so both must outlive the dialog.
TVergleich_Dlg::TVergleich_Dlg(ProgramState& state, MatrixLink& link, const QString& path, QWidget* parent)
    : QDialog(parent), state_(state), link_(link), path_(path) {
    setObjectName(QStringLiteral("Vergleich_Dlg"));
    setWindowTitle(state_.text(lang::CompareTitle, QStringLiteral("Parameter vergleichen")));
    setModal(true);
    setMinimumWidth(460);

    Label1 = new QLabel(QDir::toNativeSeparators(path_), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(state_.text(lang::CompareOffer,
                                    QStringLiteral("Parameterdatei vor dem Übertragen mit der Videomatrix vergleichen ?")),
                        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->hide();
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->hide();

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    ListView1->setHeaderLabels({state_.text(lang::CompareColumnRegion, QStringLiteral("Bereich")),
                                state_.text(lang::CompareColumnBytes, QStringLiteral("Bytes")),
                                state_.text(lang::CompareColumnBank, QStringLiteral("Bank")),
                                state_.text(lang::CompareColumnAddresses, QStringLiteral("Adressen"))});
    // Left on, this would widen the address column; the spare width belongs to the region names in
    // column 0.
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        ListView1->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    ListView1->setMinimumSize(540, 220);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    Label4->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    Label4->hide();
    ListView2 = new QTreeWidget(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setSelectionMode(QAbstractItemView::NoSelection);
    ListView2->setHeaderLabels({state_.text(lang::CompareColumnField, QStringLiteral("Parameter")),
                                state_.text(lang::CompareColumnMatrix, QStringLiteral("Videomatrix")),
                                state_.text(lang::CompareColumnFile, QStringLiteral("Datei"))});
    ListView2->setMinimumSize(640, 260);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->addTab(ListView2, state_.text(lang::CompareTabFields, QStringLiteral("Parameter")));
    Tabs->addTab(ListView1, state_.text(lang::CompareTabRegions, QStringLiteral("Speicherbereiche")));
    Tabs->hide();

    VergleichBtn = button(this, "VergleichBtn", state_.text(lang::CompareButton, QStringLiteral("Vergleichen")));
    WeiterBtn = button(this, "WeiterBtn", state_.text(lang::CompareSkip, QStringLiteral("Ohne Vergleich")));
    AllesBtn = button(this, "AllesBtn", state_.text(lang::CompareSendAll, QStringLiteral("Alles senden")));
    DiffBtn = button(this, "DiffBtn", state_.text(lang::CompareSendChanged, QStringLiteral("Nur Unterschiede senden")));
    CancelBtn = button(this, "CancelBtn", state_.text(lang::CancelCaption, QStringLiteral("Abbrechen")));
    SelBtn = button(this, "SelBtn", state_.text(lang::CompareSendSelected, QStringLiteral("Ausgewählte senden")));
    VergleichBtn->setDefault(true);
    // These appear in showResult once there is something to send; after a failure just CancelBtn
    // does.
    for (QPushButton* b : {SelBtn, AllesBtn, DiffBtn, CancelBtn})
        b->hide();
    // A document is written onto the matrix's set, which only the comparison reads.
    document_ = isDocumentFile(path_);
    WeiterBtn->setVisible(!document_);
    connect(VergleichBtn, &QPushButton::clicked, this, &TVergleich_Dlg::VergleichBtnClick);
    connect(WeiterBtn, &QPushButton::clicked, this, &TVergleich_Dlg::WeiterBtnClick);
    connect(AllesBtn, &QPushButton::clicked, this, &TVergleich_Dlg::AllesBtnClick);
    connect(DiffBtn, &QPushButton::clicked, this, &TVergleich_Dlg::DiffBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TVergleich_Dlg::CancelBtnClick);
    connect(SelBtn, &QPushButton::clicked, this, &TVergleich_Dlg::SelBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {VergleichBtn, WeiterBtn, SelBtn, AllesBtn, DiffBtn, CancelBtn})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Gauge1);
    layout->addWidget(Label4);
    layout->addWidget(Tabs, 1);
    layout->addWidget(Label3);
    layout->addLayout(buttons);
}

// Works in stages that can each end in showFailure: file, matrix, then the document on top of the
// matrix's set. Members are filled after the last of them, so a failed run leaves compared_ false
// and the send handlers inactive.
void TVergleich_Dlg::VergleichBtnClick() {
    if (reading_ || compared_ || link_.operationInProgress())
        return;
    // Must be set before the read, because the progress callback runs the event loop and a close
    // request could arrive in the middle of it.
    reading_ = true;
    VergleichBtn->setEnabled(false);
    WeiterBtn->setEnabled(false);

    // The file first: the matrix is read only for the banks the file holds. A document is
    // written onto the matrix's set: all its banks are read, and the document is read after.
    const std::vector<int> banks = parameterSetBanks(link_);
    ParameterFiles files;
    if (document_) {
        // Placeholder images, so that the loop below picks every bank for reading. The real
        // content replaces them when the document is imported after the read.
        for (int bank : banks)
            files.set.bank[bank] = QByteArray(DataFileSize, '\0');
    } else {
        files = readParameterFiles(path_, banks);
    }
    if (!files.ok()) {
        // Cleared before the message is shown, since CancelBtnClick and reject do nothing while it
        // is set.
        reading_ = false;
        showFailure(files.error);
        return;
    }
    // Banks the file lacks are neither read nor compared: with banks 1 to 4 on the link and 1 and
    // 3 in the file, this becomes {1, 3}.
    std::vector<int> compared;
    for (int bank : banks)
        if (files.set.holds(bank))
            compared.push_back(bank);

    Label2->setText(state_.text(lang::CompareReading, QStringLiteral("Die Parameter der Videomatrix werden gelesen ...")));
    Gauge1->setRange(0, matrixSetBlockCount(link_, compared));
    Gauge1->setValue(0);
    Gauge1->show();
    ParameterSet matrix;
    TransferOutcome read;
    {
        const MatrixLink::TransferBusyGuard hold(link_);  // the status timer stays away from the link
        WaitCursor busy;
        read = readMatrixSet(link_, compared, &matrix, [this](int block) {
            // QProgressBar ignores values outside its range, so a block number past the maximum is
            // clamped to keep the bar moving to its end.
            Gauge1->setValue(std::min(block, Gauge1->maximum()));
            // Lets the gauge repaint during the blocking read. Clicks and keys stay queued, but
            // timers still fire, which is why the guard above is held.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    reading_ = false;
    Gauge1->hide();
    if (!read.ok) {
        showFailure(read.message);
        return;
    }
    if (document_) {
        QString error;
        WaitCursor busy;
        // The matrix's set just read serves as the base, so what the document does not mention
        // keeps the matrix's values in files.set.
        if (!readSetOrDocument(path_, matrix, banks, OemCodePage(state_.Site.oemCodePage), &files.set, &error)) {
            showFailure(error);
            return;
        }
    }
    compared_ = true;
    // From now on closing the window means that nothing is sent, no longer that the comparison was
    // skipped.
    choice_ = CompareChoice::Cancel;
    diff_ = compareParameterSets(matrix, files.set);
    // The wanted set comes first and the set it is measured against second; SelBtnClick uses the
    // same order.
    plan_ = changedUploadPlan(link_, files.set, matrix);
    matrix_ = matrix;
    file_ = files.set;
    {
        WaitCursor busy;
        const OemCodePage oem(state_.Site.oemCodePage);
        const DocumentResult a = exportDocument(matrix_, oem);
        const DocumentResult b = exportDocument(file_, oem);
        // Field names need both exports. If one fails, changes_ stays empty and SelBtn hidden,
        // while the byte differences by region are still shown.
        if (a.ok && b.ok) {
            fileDoc_ = b.doc;
            changes_ = namedDiff(a.doc, b.doc);
            // The camera caption comes from the language line directly after CompareMatrixType, so
            // those two lines must stay adjacent.
            const QString mismatch = matrixMismatch(documentMatrix(a.doc), documentMatrix(b.doc),
                                                    {state_.text(lang::CompareMatrixType, QStringLiteral("Typ")),
                                                     state_.text(lang::CompareMatrixType + 1, QStringLiteral("Kameras")),
                                                     state_.text(lang::CompareMatrixStation, QStringLiteral("Station"))});
            // A warning and no more: the send buttons are offered all the same.
            if (!mismatch.isEmpty()) {
                Label4->setText(
                    state_.text(lang::CompareOtherMatrix, QStringLiteral("Achtung: die Datei ist für eine andere Videomatrix (%1: Videomatrix / Datei)"))
                        .replace(QLatin1String("%1"), mismatch));
                Label4->show();
            }
        }
    }
    showResult(files.companionErrors);
}

// Leaves Cancel as the one button. The choice is set here too, so that closing the window by other
// means does not count as Skip and lead to the upload question.
void TVergleich_Dlg::showFailure(const QString& what) {
    choice_ = CompareChoice::Cancel;
    Label2->setText(state_.text(lang::CompareFailed, QStringLiteral("Vergleich nicht möglich, es wurde nichts gesendet:")) +
                    QLatin1Char(' ') + what);
    VergleichBtn->hide();
    WeiterBtn->hide();
    CancelBtn->show();
    CancelBtn->setDefault(true);
    CancelBtn->setFocus();
}

// Fills both lists from diff_, changes_ and plan_, which must be set before the call, then swaps
// the buttons of the offer for those of the result.
void TVergleich_Dlg::showResult(const QStringList& notCompared) {
    if (diff_.equal())
        Label2->setText(state_.text(lang::CompareEqual,
                                    QStringLiteral("Keine Unterschiede: die Videomatrix hat diese Parameter bereits.")));
    else
        Label2->setText(textWithArgs(state_, lang::CompareSummary, QStringLiteral("%1 Bytes in %2 Bereichen verschieden"))
                            .arg(diff_.bytes)
                            .arg(diff_.ranges.size()));
    ListView1->clear();
    for (const CompareRow& row : compareRows(diff_, state_)) {
        auto* item = new QTreeWidgetItem(ListView1, {row.region, QString::number(row.bytes), QString::number(row.bank),
                                                     row.addresses});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    fillNamedChanges(ListView2, changes_, state_);
    Tabs->setVisible(!diff_.equal());
    // Wide enough for every column, the addresses included.
    auto longest = [this](int c) {
        QString t;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            if (ListView1->topLevelItem(i)->text(c).size() > t.size())
                t = ListView1->topLevelItem(i)->text(c);
        return t;
    };
    int columns = 0;
    // The wider of header and longest text counts, plus 16 pixels of padding: a header of 60 and a
    // text of 90 give 106.
    for (int c = 0; c < ListView1->columnCount(); ++c)
        columns += std::max(ListView1->header()->sectionSizeHint(c), ListView1->fontMetrics().horizontalAdvance(longest(c))) + 16;
    // The frame on both sides and a vertical scroll bar take width from the columns, so they are
    // added; 540 stays the lower limit.
    ListView1->setMinimumWidth(std::max(540, columns + 2 * ListView1->frameWidth() +
                                                 ListView1->verticalScrollBar()->sizeHint().width()));
    Tabs->setTabText(0, state_.text(lang::CompareTabFields, QStringLiteral("Parameter")) + QStringLiteral(": ") +
                            state_.text(lang::CompareFieldCount, QStringLiteral("%1 Parameter verschieden"))
                                .replace(QLatin1String("%1"), QString::number(changes_.size())));
    // With 3 changed blocks out of 200 the note reads "Nur Unterschiede senden schreibt 3 von 200
    // Blöcken."
    QStringList notes{textWithArgs(state_, lang::CompareBlocks,
                                   QStringLiteral("Nur Unterschiede senden schreibt %1 von %2 Blöcken."))
                          .arg(plan_.blocks.size())
                          .arg(plan_.fullBlockCount)};
    for (const QString& n : notCompared)
        notes << state_.text(lang::CompareBankMissing, QStringLiteral("Nicht verglichen (Datei fehlt oder ist beschädigt):")) +
                     QLatin1Char(' ') + n;
    Label3->setText(notes.join(QLatin1Char('\n')));
    Label3->show();
    VergleichBtn->hide();
    WeiterBtn->hide();
    for (QPushButton* b : {AllesBtn, DiffBtn, CancelBtn})
        b->show();
    SelBtn->setVisible(!changes_.empty());
    // Enter now cancels, so a stray key press cannot start writing to the matrix.
    CancelBtn->setDefault(true);
    CancelBtn->setFocus();
    // The widest list sets the width, with the layout margin on both sides: a list of 700 and a
    // margin of 9 give 718.
    setMinimumWidth(std::max(std::max(460, ListView2->minimumWidth()), ListView1->minimumWidth()) +
                    2 * layout()->contentsMargins().left());
    adjustSize();
}

void TVergleich_Dlg::WeiterBtnClick() {
    // The click handlers are public and can be called without their button, so they check the
    // state themselves instead of relying on hidden buttons.
    if (!reading_ && !compared_)
        finish(CompareChoice::Skip);
}

void TVergleich_Dlg::AllesBtnClick() {
    if (compared_)
        finish(CompareChoice::SendAll);
}

void TVergleich_Dlg::DiffBtnClick() {
    if (compared_)
        finish(CompareChoice::SendChanged);
}

void TVergleich_Dlg::SelBtnClick() {
    if (!compared_ || reading_)
        return;
    const std::set<QString> ticked = tickedPaths(ListView2);
    // The dialog stays open and choice_ remains Cancel, so the user can tick something and try
    // again.
    if (ticked.empty()) {
        Label3->setText(state_.text(lang::CompareNothingTicked, QStringLiteral("Nichts ausgewählt: es wurde nichts gesendet.")));
        return;
    }
    // The ticked fields of the file's document, written onto the matrix's set through the
    // editors' store functions: the blocks that hold their bytes.
    WaitCursor busy;
    const ImportResult r = importDocument(matrix_, selectFields(fileDoc_, ticked), OemCodePage(state_.Site.oemCodePage),
                                          ImportScope::Fields);
    if (!r.ok) {
        Label3->setText(r.error);
        return;
    }
    // Measured against the matrix's own set, so unticked differences stay out. If fields A and B
    // differ and just A is ticked, r.set has the matrix's value for B and the plan covers the
    // blocks changed by A.
    selectedPlan_ = changedUploadPlan(link_, r.set, matrix_);
    finish(CompareChoice::SendSelected);
}

std::optional<UploadPlan> TVergleich_Dlg::uploadPlan() const {
    switch (choice_) {
    case CompareChoice::SendSelected:
        return selectedPlan_;
    case CompareChoice::SendChanged:
        return plan_;
    case CompareChoice::SendAll:
        // A document is not a memory image that could be sent as it is, so the full plan is made
        // from file_, the set with the document already applied.
        if (document_)
            return fullUploadPlan(link_, file_);
        return std::nullopt;
    // Skip and Cancel give the same empty result as SendAll for a data file; the caller has to
    // tell them apart by choice().
    default:
        return std::nullopt;
    }
}

void TVergleich_Dlg::CancelBtnClick() {
    if (!reading_)
        finish(CompareChoice::Cancel);
}

void TVergleich_Dlg::finish(CompareChoice choice) {
    choice_ = choice;
    if (choice == CompareChoice::Cancel)
        QDialog::reject();
    else
        accept();
}

// Escape arrives here. Refusing it during a read keeps the dialog, its gauge and the local sets
// alive until the read returns.
void TVergleich_Dlg::reject() {
    // Closing keeps the choice so far: without a comparison the upload question follows.
    if (reading_ || link_.operationInProgress())
        return;
    QDialog::reject();
}

void TVergleich_Dlg::closeEvent(QCloseEvent* e) {
    if (reading_ || link_.operationInProgress()) {
        // An ignored close event leaves the window open; otherwise QDialog's handler goes on to
        // call reject().
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace kx
