/*
 * Shows the keys of one terminal as buttons and changes its key table in the matrix by single key,
 * standard table, copy or CSV import. load() fills t_, whose working copy feeds the button faces,
 * the difference marks and the export. Key changes reach the matrix at once, through TTermopt or
 * inside runTransfer, while a changed PIN waits for store(). Button1Click and ImportCsvClick read
 * the table back after writing, so the buttons follow the matrix and not the intention. The free
 * functions hold the table access and the import check, which need no TTermshow.
 */
#include "editors/terminals/termshow.h"

#include "common/language_lines.h"
#include "editors/cameras/camera_texts_csv.h"
#include "editors/terminals/key_buttons.h"
#include "ui/printing.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStyle>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

// Terminal 0 keeps its table at an address of its own; the other terminals go through
// keyTableAddress.
int terminalTableAddress(int terminal) { return terminal == 0 ? Terminal0KeyTable : keyTableAddress(terminal); }

// Returns the raw bytes together with the working copy derived from them. With repair set this is
// not a pure read: wrong fixed keys are corrected in the copy and also written to the matrix. Pass
// false where reading must not cause a write, as reloadKeyTable does.
KeyTableCopy loadKeyTable(MatrixAccess& mem, int terminal, bool repair) {
    KeyTableCopy c;
    c.address = terminalTableAddress(terminal);
    c.table = mem.read(c.address, KeyTableSize);
    // The failed() test comes before the comparison: after a failed read the bytes say nothing
    // about the matrix, and a repair based on them could write over good keys.
    if (repair && !mem.failed() && !fixedKeysRight(c.table)) {
        putFixedKeys(c.table);
        // Just the 13 bytes at offsets 32 to 44 go back, so the repair leaves the rest of the
        // table in the matrix alone.
        mem.write(c.address + 32, c.table.mid(32, 13));
    }
    // Made after the repair, so the working copy already contains the corrected fixed keys.
    c.working = keyWorkingCopy(c.table);
    return c;
}

// Writes a complete table to a terminal. For terminal 0 two bytes inside the table are left out,
// because that table shares memory with other settings: one of its code bytes is also the top
// terminal address of the base parameters. A single block write would replace such a setting with
// a key code.
void writeWholeKeyTable(MatrixAccess& mem, int terminal, const QByteArray& table) {
    const int address = terminalTableAddress(terminal);
    if (terminal != 0) {
        mem.write(address, table.left(KeyTableSize));
        return;
    }
    // Three pieces around the two gaps: offsets 0 to Terminal0TopAddressByte - 1, then the bytes
    // strictly between the two gaps, then everything after Terminal0InterfaceByte. This relies on
    // the top address byte lying before the interface byte.
    mem.write(address, table.left(Terminal0TopAddressByte));
    mem.write(address + Terminal0TopAddressByte + 1,
              table.mid(Terminal0TopAddressByte + 1, Terminal0InterfaceByte - Terminal0TopAddressByte - 1));
    mem.write(address + Terminal0InterfaceByte + 1, table.mid(Terminal0InterfaceByte + 1));
}

// Replaces t only when the whole read succeeded. On failure the caller keeps its old copy and gets
// false, so the buttons are not relabelled from incomplete data.
bool reloadKeyTable(MatrixAccess& mem, int terminal, KeyTableCopy& t) {
    // Reset before reading, so that the failed() test below judges this read and not the transfer
    // that ran before it.
    mem.reset();
    const KeyTableCopy now = loadKeyTable(mem, terminal, false);
    if (mem.failed())
        return false;
    t = now;
    return true;
}

// Opens the options dialog for one key, starting from the working copy. The return value tells
// whether OK wrote, not how the dialog was closed, so callers relabel only after a real change.
bool editTableKey(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent, KeyTableCopy& t,
                  int key, const QString& name) {
    // TTermopt keeps a reference to this object, so it has to be declared before the dialog and
    // outlive it. macroMode stays false, which makes tableAddress the address that counts.
    KeyEdit edit;
    edit.key = key;
    edit.name = name;
    edit.code = workingCode(t.working, key);
    edit.option = workingOption(t.working, key);
    edit.tableAddress = t.address;
    // On OK the dialog updates t.working through this pointer. t.table is not touched and keeps
    // the bytes of the last load.
    edit.working = &t.working;
    TTermopt dlg(state, link, prompts, edit, parent);
    prompts.runDialog(dlg);
    return edit.written;
}

// A source below 1 stands for the standard table, as in keyTableSource; the two must agree, or the
// user confirms something other than what is written. Terminal 3 with source 5 asks whether table
// 3 may be overwritten with table 5.
QString bulkWriteQuestion(const ProgramState& state, int terminal, int source) {
    if (source < 1)
        return state.text(lang::KeyBulkStandardQuestion,
                          QString::fromUtf8("Tabelle von Terminal %1 mit der Standardbelegung überschreiben?"))
            .arg(terminal);
    return state.text(lang::KeyBulkCopyQuestion,
                      QString::fromUtf8("Tabelle von Terminal %1 mit der Tabelle von Terminal %2 überschreiben?"))
        .arg(terminal)
        .arg(source);
}

// Source 0 yields the built-in standard table without a matrix read, so terminal 0 itself can't be
// chosen as a source here.
QByteArray keyTableSource(MatrixAccess& mem, int source) {
    if (source < 1)
        return standardKeyTable();
    return mem.read(keyTableAddress(source), KeyTableSize);
}

// Checks a CSV file against the current keys and lists the changes to make; nothing is written
// here. The file is accepted or refused as a whole: the first bad row empties the list and sets
// the line and kind of the error. An accepted file can still give an empty list, when every row
// matches the present keys or was skipped.
bool planKeyImport(const QByteArray& csv, const QByteArray& working, int terminal, bool serviceUnlocked,
                   KeyImportPlan* plan) {
    *plan = KeyImportPlan{};
    std::vector<QStringList> records;
    QString why;
    if (!parseCsv(csv, &records, &why)) {
        plan->errorLine = 1;
        plan->errorLineKind = lang::KeyImportBadRow;
        plan->detail = why;
        return false;
    }
    // Column names and their order must match exactly. Only the first three columns are used
    // below; label, picture and hint just have to be present.
    const QStringList header{QStringLiteral("key"),   QStringLiteral("code"),    QStringLiteral("option"),
                             QStringLiteral("label"), QStringLiteral("picture"), QStringLiteral("hint")};
    // Drops the changes gathered from earlier rows, so a refused plan can't be carried out in
    // part.
    auto fail = [plan](int line, int kind) {
        plan->changes.clear();
        plan->errorLine = line;
        plan->errorLineKind = kind;
        return false;
    };
    if (records.empty() || records[0] != header)
        return fail(1, lang::KeyImportBadRow);
    // Indexed directly by key number, with element 0 unused; it catches a key listed twice.
    std::array<bool, TerminalKeyCount + 1> seen{};
    for (size_t i = 1; i < records.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        const QStringList& f = records[i];
        if (f.size() == 1 && f[0].isEmpty())
            continue;  // an empty line
        if (f.size() != header.size())
            return fail(line, lang::KeyImportBadRow);
        bool okKey = false, okCode = false, okOption = false;
        const int key = f[0].trimmed().toInt(&okKey);
        const int code = f[1].trimmed().toInt(&okCode);
        int option = f[2].trimmed().toInt(&okOption);
        // The range test on key must stay ahead of seen[key], since the left-to-right evaluation
        // is what keeps the index within the array. A second row for the same key is refused even
        // if both rows say the same.
        if (!okKey || !okCode || !okOption || key < 1 || key > TerminalKeyCount || code < 0 || code > 255 ||
            option < 0 || option > 255 || seen[static_cast<size_t>(key)])
            return fail(line, lang::KeyImportBadNumber);
        seen[static_cast<size_t>(key)] = true;
        if (key > 32) {
            option = 0;  // keys 33..40 have no option byte
            // Without the service unlock, an upper key takes only the codes the options dialog
            // would offer. The code it already has is let through as well, so an exported table
            // with a service code on such a key can be imported again unchanged.
            if (!serviceUnlocked && !codeOfferedOnUpperKeys(code) && code != workingCode(working, key))
                return fail(line, lang::KeyImportServiceOnly);
        }
        // Unchanged keys are dropped before the protected address is tested, so a file that merely
        // repeats the present key 14 of terminal 0 causes no skip notice.
        if (code == workingCode(working, key) && option == workingOption(working, key))
            continue;
        // Compares addresses instead of terminal and key numbers. A match is no error: the row is
        // left out, the flag lets the caller tell the user, and the other rows still count.
        if (terminalTableAddress(terminal) + keyCodeOffset(key) == ProtectedKeyCodeAddress) {
            plan->skippedKey14 = true;
            continue;
        }
        plan->changes.push_back({key, code, option});
    }
    return true;
}

// The standard table goes through keyWorkingCopy too, so both sides are compared in the same form.
// It is built on the first call and kept, since relabelAll asks once per key.
bool keyDiffersFromStandard(const QByteArray& working, int key) {
    static const QByteArray standard = keyWorkingCopy(standardKeyTable());
    return workingCode(working, key) != workingCode(standard, key) ||
           workingOption(working, key) != workingOption(standard, key);
}

// Lets the user tick the terminals that receive a copy. Terminals 1 to 13 are offered; the source
// is greyed out, and when the source is terminal 0 all of them are available.
KeyCopyTargets::KeyCopyTargets(const ProgramState& state, int source, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("KeyCopyTargets"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(state.text(lang::KeyCopyToManyTitle, QStringLiteral("Tabelle von Terminal %1 kopieren nach:")).arg(source));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(windowTitle(), this));
    auto* grid = new QGridLayout;
    const QString prefix = state.text(lang::DisplayCheckBoxPrefix, QStringLiteral("Terminal"));
    for (int t = 1; t <= 13; ++t) {
        QString caption = prefix + QLatin1Char(' ') + QString::number(t);
        if (state.BrqModelFlags[static_cast<size_t>(t)])
            caption += QStringLiteral(" (BRQ 48/32)");
        auto* b = makeCheckBox(QStringLiteral("Target%1").arg(t), caption, this);
        b->setEnabled(t != source);
        boxes_[static_cast<size_t>(t)] = b;
        // Seven boxes per column: terminal 7 lands in row 6 of column 0, terminal 8 in row 0 of
        // column 1.
        grid->addWidget(b, (t - 1) % 7, (t - 1) / 7);
    }
    layout->addLayout(grid);
    OKBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                state.text(lang::CancelCaption, QStringLiteral("Abbruch")), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    layout->addLayout(row);
}

// Returns the ticked terminals in ascending order, or an empty list, which the caller has to
// handle because OK can be pressed with nothing ticked.
std::vector<int> KeyCopyTargets::targets() const {
    std::vector<int> r;
    for (int t = 1; t <= 13; ++t)
        if (boxes_[static_cast<size_t>(t)]->isEnabled() && boxes_[static_cast<size_t>(t)]->isChecked())
            r.push_back(t);
    return r;
}

TTermshow::TTermshow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Termshow"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent) {
    setWindowTitle(QStringLiteral("Terminal keys:"));
    // The dialog has no other way to close: under the PIN lock OK closes and writes nothing.
    setOkClosesUnderLock();
    // Heading for the printed page; BitBtn41Click fills and shows it just while printing.
    Label1 = makeLabel(QStringLiteral("Label1"), QString(), this);
    Label1->hide();
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int k = 1; k <= TerminalKeyCount; ++k) {
        auto* number = new QLabel(QString::number(k), this);
        number->setAlignment(Qt::AlignCenter);
        QFont small = number->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        number->setFont(small);
        auto* b = makeKeyButton(QStringLiteral("BitBtn%1").arg(k), this);
        keys_[static_cast<size_t>(k)] = b;
        // k is captured by value, so each button reports its own key after the loop has ended.
        connect(b, &QToolButton::clicked, this, [this, k] { BitBtn1Click(k); });
        // As on the keyboard picture: keys 1..32 in four rows of eight, keys 33..40 in the
        // right-hand block of two columns, row by row, after a gap.
        const int row = k <= 32 ? (k - 1) / 8 : (k - 33) / 2;
        // Each key takes two grid rows, number above button. Key 10 gives row 1, column 1, so grid
        // rows 2 and 3; key 36 gives row 1, column 10. Column 8 stays empty as the gap.
        const int col = k <= 32 ? (k - 1) % 8 : 9 + (k - 33) % 2;
        grid->addWidget(number, 2 * row, col);
        grid->addWidget(b, 2 * row + 1, col);
    }
    grid->setColumnMinimumWidth(8, 18);

    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Kein Pincode für Terminalfunktionen aktiv."), this);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 9999, this);
    // Values set while the dialog fills its controls are ignored. Otherwise showing the stored PIN
    // would count as a change, and OK would write bytes that other terminals use for their
    // display.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (filling())
            return;
        pin_ = v;
        pinChanged_ = true;
    });
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 15, this);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, &TTermshow::SpinEdit2Change);
    Button1 = makeButton(QStringLiteral("Button1"), text(lang::KeyStandardButton, "Standard !"), this);
    connect(Button1, &QPushButton::clicked, this, &TTermshow::Button1Click);
    BitBtn41 = makeButton(QStringLiteral("BitBtn41"), text(lang::KeyPrintButton, "Print !"), this);
    connect(BitBtn41, &QPushButton::clicked, this, &TTermshow::BitBtn41Click);
    // The form's cancel button is hidden: leaving by the close box writes nothing.
    CancelBtn->setObjectName(QStringLiteral("BitBtn42"));
    CancelBtn->hide();

    auto* tools = new QHBoxLayout;
    tools->addWidget(Label2);
    tools->addWidget(SpinEdit1);
    tools->addSpacing(24);
    SourceLabel = makeLabel(QStringLiteral("SourceLabel"), text(lang::KeyCopySourceCaption, "Vorlage (0 = Standard):"), this);
    SourceLabel->setBuddy(SpinEdit2);
    tools->addWidget(SourceLabel);
    tools->addWidget(SpinEdit2);
    tools->addWidget(Button1);
    tools->addSpacing(24);
    tools->addWidget(BitBtn41);
    tools->addStretch();

    // What a technician does beyond the keys themselves.
    MarkDiffering = makeCheckBox(QStringLiteral("MarkDiffering"), text(lang::KeyMarkDiffering, "Abweichungen vom Standard markieren"), this);
    connect(MarkDiffering, &QCheckBox::clicked, this, &TTermshow::MarkDifferingClick);
    CopyToMany = makeButton(QStringLiteral("CopyToMany"), text(lang::KeyCopyToMany, "Kopieren nach ..."), this);
    connect(CopyToMany, &QPushButton::clicked, this, &TTermshow::CopyToManyClick);
    ExportCsv = makeButton(QStringLiteral("ExportCsv"), text(lang::KeyExportCsv, "CSV-Export ..."), this);
    connect(ExportCsv, &QPushButton::clicked, this, &TTermshow::ExportCsvClick);
    ImportCsv = makeButton(QStringLiteral("ImportCsv"), text(lang::KeyImportCsv, "CSV-Import ..."), this);
    connect(ImportCsv, &QPushButton::clicked, this, &TTermshow::ImportCsvClick);
    auto* extras = new QHBoxLayout;
    extras->addWidget(MarkDiffering);
    extras->addSpacing(24);
    extras->addWidget(CopyToMany);
    extras->addWidget(ExportCsv);
    extras->addWidget(ImportCsv);
    extras->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Image1);
    layout->addLayout(grid);
    layout->addLayout(tools);
    layout->addLayout(extras);
    layout->addLayout(buttonRow());
    // The window follows the size its layout asks for, so it adapts when controls are hidden for
    // printing or the PIN controls are not shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// terminal_ comes first because the PIN and table addresses depend on it; texts_ and t_ must both
// be set before relabelAll uses them.
void TTermshow::load() {
    terminal_ = state_.SelectedTerminal;
    texts_ = Beschriften(state_.Texts);
    Label2->setText(text(lang::KeyPinNote, "Kein Pincode für Terminalfunktionen aktiv."));
    const QByteArray pin = mem_.read(terminalPinAddress(terminal_), 2);
    pin_ = decodeTerminalPin(static_cast<uint8_t>(pin[0]), static_cast<uint8_t>(pin[1]));
    pinChanged_ = false;
    showStored(SpinEdit1, pin_);
    setWindowTitle(text(lang::KeyCaptionPrefix, "Terminal") + " " + QString::number(terminal_));
    const QPixmap picture = keyboardPicture(state_.InstallDir, QStringLiteral("kxt40.bmp"), 150);
    Image1->setPixmap(picture);
    Image1->setVisible(!picture.isNull());
    // The fixed keys are shown repaired; under the lock the repair is not written.
    t_ = loadKeyTable(mem_, terminal_, true);
    relabelAll();
    SpinEdit1->setVisible(state_.TerminalPinOption);
    Label2->setVisible(state_.TerminalPinOption);
    // Export stays available under the lock because it writes nothing to the matrix.
    for (QPushButton* b : {CopyToMany, ImportCsv})
        b->setEnabled(!state_.PinLockEngaged);
}

// The PIN bytes are display bytes of terminals 16..19 as well: written only when the PIN was
// changed here.
void TTermshow::store() {
    if (pinChanged_)
        mem_.write(terminalPinAddress(terminal_), encodeTerminalPin(pin_));
}

// Redraws one button from the working copy, so t_.working must be up to date before the call.
void TTermshow::relabel(int k) {
    const int code = workingCode(t_.working, k);
    QToolButton* b = keys_[static_cast<size_t>(k)];
    const bool marked = MarkDiffering->isChecked() && keyDiffersFromStandard(t_.working, k);
    showKeyFace(b, keyFace(code, workingOption(t_.working, k), texts_), state_.InstallDir, code,
                marked ? text(lang::KeyDiffersHint, "Weicht von der Standardbelegung ab: ") : QString());
    // The empty style sheet matters: it removes the mark from a key that has returned to the
    // standard or when marking is switched off.
    b->setStyleSheet(marked ? QStringLiteral("QToolButton { background-color: #ffd966; border: 2px solid #b07d00; }")
                            : QString());
}

void TTermshow::MarkDifferingClick() { relabelAll(); }

void TTermshow::CopyToManyClick() {
    if (state_.PinLockEngaged)
        return;
    KeyCopyTargets dlg(state_, terminal_, this);
    if (runDialog(dlg) != QDialog::Accepted)
        return;
    const std::vector<int> targets = dlg.targets();
    if (targets.empty()) {
        prompts_.message(this, text(lang::KeyCopyToManyNone, "Kein Ziel-Terminal gewählt."));
        return;
    }
    QStringList names;
    for (int t : targets)
        names << QString::number(t);
    if (!prompts_.yesNo(this, text(lang::KeyCopyToManyQuestion, "Tabelle von Terminal %1 auf die Terminals %2 kopieren?")
                                  .arg(terminal_)
                                  .arg(names.join(QStringLiteral(", ")))))
        return;
    // Reads the matrix again because t_.table may be out of date: single key edits update the
    // working copy alone.
    runTransfer([this, targets] {
        // The table as the matrix holds it now, to every target in turn.
        const QByteArray table = mem_.read(t_.address, KeyTableSize);
        for (int t : targets)
            writeWholeKeyTable(mem_, t, table);
    });
}

void TTermshow::ExportCsvClick() {
    // Reading and exporting never write to the matrix: the file is made from the keys shown.
    const QString path = prompts_.csvFileName(this, true, QStringLiteral("terminal_%1_keys.csv").arg(terminal_));
    if (path.isEmpty())
        return;
    QSaveFile f(path);
    const QByteArray csv = keyWorkingCsv(t_.working, texts_);
    // The order is open, write, commit, and the first failure stops the chain. QSaveFile replaces
    // the target only on commit, so a failed export leaves an existing file of that name as it
    // was.
    if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size() || !f.commit())
        prompts_.message(this, text(lang::CsvWriteFailed, "Die Datei %1 konnte nicht geschrieben werden.").arg(path));
}

void TTermshow::ImportCsvClick() {
    if (state_.PinLockEngaged)
        return;
    const QString path = prompts_.csvFileName(this, false, QString());
    if (path.isEmpty())
        return;
    QFile f(path);
    // A key table file is a few kilobytes; anything far larger is no such file.
    constexpr qint64 MaxCsvSize = 64 * 1024;
    QByteArray csv;
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxCsvSize)
        csv = f.read(MaxCsvSize + 1);
    KeyImportPlan plan;
    // With an empty csv the plan is never filled in, which is why the message below supplies its
    // own line number and reason.
    if (csv.isEmpty() || !planKeyImport(csv, t_.working, terminal_, state_.ServiceMenuUnlocked, &plan)) {
        const QString reason = csv.isEmpty() ? text(lang::KeyImportBadRow, "die Zeile hat nicht die Spalten key,code,option,label,picture,hint.")
                                             : text(plan.errorLineKind, "") + (plan.detail.isEmpty() ? QString() : QStringLiteral(" (") + plan.detail + QLatin1Char(')'));
        prompts_.message(this, text(lang::KeyImportRefused, "Zeile %1: %2 Es wurde nichts geschrieben.")
                                   .arg(csv.isEmpty() ? 1 : plan.errorLine)
                                   .arg(reason));
        return;
    }
    const QString skipped = plan.skippedKey14 ? QLatin1Char('\n') + text(lang::KeyImportSkippedKey14, "") : QString();
    // Nothing to change is a success with 0 keys, reported without a question or a transfer. The
    // notice about key 14 is still added.
    if (plan.changes.empty()) {
        prompts_.message(this, text(lang::KeyImportDone, "%1 Tasten geschrieben.").arg(0) + skipped);
        return;
    }
    if (!prompts_.yesNo(this, text(lang::KeyImportQuestion, "%1 Tasten von Terminal %2 ändern?")
                                  .arg(plan.changes.size())
                                  .arg(terminal_)))
        return;
    // Each key as the key options dialog's OK writes it.
    int written = 0;
    // Keys are written one after another and the loop stops at the first failure; those already
    // written stay in the matrix. The counter rises only after failed() was checked, so it never
    // includes the key that broke off. The result of storeKeyEdit can be ignored because the plan
    // has already left out the protected key.
    const bool ok = runTransfer([this, &plan, &written] {
        for (const KeyChange& c : plan.changes) {
            KeyEdit k;
            k.key = c.key;
            k.code = c.code;
            k.option = c.option;
            k.tableAddress = t_.address;
            k.working = &t_.working;
            storeKeyEdit(mem_, k);
            if (mem_.failed())
                return;
            ++written;
        }
    });
    // Done after a failed transfer too: the working copy may by then differ from the matrix, and a
    // successful reload brings them together again.
    if (reloadKeyTable(mem_, terminal_, t_))
        relabelAll();
    if (ok)
        prompts_.message(this, text(lang::KeyImportDone, "%1 Tasten geschrieben.").arg(written) + skipped);
}

void TTermshow::relabelAll() {
    for (int k = 1; k <= TerminalKeyCount; ++k)
        relabel(k);
}

void TTermshow::BitBtn1Click(int key) {
    if (key < 1 || key > TerminalKeyCount)
        return;
    // The dialog has already written the key and updated t_.working, so one button needs redrawing
    // and no reload is required.
    if (editTableKey(state_, link_, prompts_, this, t_, key)) {
        texts_ = Beschriften(state_.Texts);
        relabel(key);
    }
}

// Keeps the caption in step with what Button1Click will do: 0 shows the standard caption, 5 shows
// "Copy #5".
void TTermshow::SpinEdit2Change() {
    const int v = SpinEdit2->value();
    Button1->setText(v < 1 ? text(lang::KeyStandardButton, "Standard !") : text(lang::KeyCopyPrefix, "Copy #") + QString::number(v));
}

void TTermshow::Button1Click() {
    if (state_.PinLockEngaged)
        return;
    const int source = SpinEdit2->value();
    if (!prompts_.yesNo(this, bulkWriteQuestion(state_, terminal_, source)))
        return;
    // The source table is read inside the transfer, after the user agreed, so the copy reflects
    // the matrix at that moment.
    runTransfer([this, source] {
        const QByteArray bytes = keyTableSource(mem_, source);
        writeWholeKeyTable(mem_, terminal_, bytes);
    });
    // Show what the table holds now, whatever the transfer managed.
    if (reloadKeyTable(mem_, terminal_, t_))
        relabelAll();
}

// Prints the dialog itself as the page: controls that don't belong on paper are hidden, the
// heading is shown, and everything is put back afterwards. Without a chosen printer it returns
// before anything is hidden.
void TTermshow::BitBtn41Click() {
    if (!printerChosen(prompts_, this, *state_.Printer))
        return;
    // The page shows the keys: the tool buttons stay off it, the marking box only when it marks.
    const bool markShown = MarkDiffering->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CopyToMany, ExportCsv, ImportCsv})
        w->hide();
    MarkDiffering->setVisible(markShown);
    BitBtn41->hide();
    OKBtn->hide();
    if (HelpBtn)
        HelpBtn->hide();
    Label1->setText(text(lang::KeyPrintHeader, "Tastenbelegung") + " " +
                    QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) +
                    text(lang::KeyPrintTerminal, ", Terminal ") + QString::number(terminal_));
    Label1->show();
    // Hiding and showing widgets only marks the layout for a later update. Activating it here
    // applies the new arrangement before the form is printed.
    layout()->activate();
    QString error;
    const bool ok = printForm(*state_.Printer, *this, &error, &state_.Texts);
    Label1->hide();
    // MarkDiffering returns whether ticked or not, as it may have been hidden above.
    for (QWidget* w : std::initializer_list<QWidget*>{CopyToMany, ExportCsv, ImportCsv, MarkDiffering})
        w->show();
    BitBtn41->show();
    OKBtn->show();
    if (HelpBtn)
        HelpBtn->show();
    // The error waits until the controls are back, so the message appears over the normal dialog.
    if (!ok)
        prompts_.message(this, error);
}

}  // namespace kx
