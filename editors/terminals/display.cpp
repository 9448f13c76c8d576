/*
 * Edits how the terminals' inputs are displayed: mode, position, duration of the start message,
 * the monitor for each terminal, the built-in display flags and, on matrix types 4 and 5, the
 * failure messages. load() reads everything into p_ and fills the controls; the handlers then
 * change p_ alone, with filling() keeping the program's own changes from counting as edits.
 * okClicked() checks the typed monitor numbers before store() writes p_ to the matrix. Loading and
 * storing also bring the link's shared TerminalOutputs table up to date, provided no access
 * failed.
 */
#include "editors/terminals/display.h"

#include "common/language_lines.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

bool hasFailureFlags(int matrixType) { return matrixType == 4 || matrixType == 5; }

// Offsets, start time and mode come from a single block read and are picked out by their distance
// from DisplayBlockAddr, so those addresses must stay inside DisplayBlockBytes. The indexing also
// relies on each read() returning its full length.
DisplaySettings loadDisplaySettings(MatrixAccess& mem, int matrixType) {
    DisplaySettings s;
    const QByteArray block = mem.read(DisplayBlockAddr, DisplayBlockBytes);
    s.hOffset = static_cast<uint8_t>(block[0]);
    s.vOffset = static_cast<uint8_t>(block[1]);
    s.startTime = static_cast<uint8_t>(block[DisplayStartTimeAddr - DisplayBlockAddr]);
    s.mode = static_cast<uint8_t>(block[DisplayModeAddr - DisplayBlockAddr]);
    const QByteArray outputs = mem.read(mem::TerminalOutputs, TerminalOutputEntries);
    for (int k = 0; k < TerminalOutputEntries; ++k)
        s.outputs[static_cast<size_t>(k)] = static_cast<uint8_t>(outputs[k]);
    const QByteArray displays = mem.read(BuiltInDisplayAddr, BuiltInDisplays);
    for (int k = 0; k < BuiltInDisplays; ++k)
        s.builtIn[static_cast<size_t>(k)] = static_cast<uint8_t>(displays[k]);
    s.failureFlags = hasFailureFlags(matrixType);
    s.failureReachable = mem.reachable(mem::TerminalFailureFlags, 3);
    // Both conditions are needed: the matrix type has the flags and their address can be reached.
    // Otherwise s.failure keeps its initial contents, and storing skips it by the same test.
    if (s.failureFlags && s.failureReachable) {
        // The last argument, 3, has to be the same in reachable(), in this read and in the write
        // when storing.
        const QByteArray failure = mem.read(mem::TerminalFailureFlags, FailureTerminals, 3);
        for (int k = 0; k < FailureTerminals; ++k)
            s.failure[static_cast<size_t>(k)] = static_cast<uint8_t>(failure[k]);
    }
    // The program-wide copy of the terminal-to-output table follows what was read.
    MatrixLink& link = mem.link();
    // After a failed read the shared table keeps its old contents, so doubtful bytes do not spread
    // through the program. The loop runs over the link's table, so s.outputs must have at least as
    // many entries.
    if (!mem.failed())
        for (size_t k = 0; k < link.TerminalOutputs.size(); ++k)
            link.TerminalOutputs[k] = s.outputs[k];
    return s;
}

void storeDisplaySettings(MatrixAccess& mem, const DisplaySettings& s) {
    // Copies the first n elements, so a caller can write fewer entries than the array holds; n
    // must not exceed the array's size.
    auto bytes = [](const auto& a, size_t n) {
        QByteArray r;
        for (size_t k = 0; k < n; ++k)
            r.append(static_cast<char>(a[k]));
        return r;
    };
    mem.writeByte(DisplayModeAddr, s.mode);
    mem.write(DisplayOffsetsAddr, byteArray({s.hOffset, s.vOffset}));
    mem.writeByte(DisplayStartTimeAddr, s.startTime);
    // The number of entries written has its own constant, DisplayMonitorTerminals, apart from the
    // TerminalOutputEntries that loading reads. Both must cover terminals 0..15, which the dialog
    // edits.
    mem.write(mem::TerminalOutputs, bytes(s.outputs, DisplayMonitorTerminals));
    mem.write(BuiltInDisplayAddr, bytes(s.builtIn, BuiltInDisplays));
    // Flags that could not be loaded are not written either, so their initial contents never reach
    // the matrix.
    if (s.failureFlags && s.failureReachable)
        mem.write(mem::TerminalFailureFlags, bytes(s.failure, FailureTerminals), 3);
    MatrixLink& link = mem.link();
    // The shared table takes the new monitors only if no access failed, so it does not run ahead
    // of the matrix.
    if (!mem.failed())
        for (size_t k = 0; k < link.TerminalOutputs.size(); ++k)
            link.TerminalOutputs[k] = s.outputs[k];
}

// Modes 4 and 6 share the third button, but a click on it stores 6. A loaded 4 therefore survives
// OK as long as no mode button is clicked. Any mode not listed gives -1, which matches no button.
int modeButton(uint8_t mode) {
    switch (mode) {
    case 0: return 0;
    case 1: return 1;
    case 4:
    case 6: return 2;
    default: return -1;
    }
}

// Only the prefix is followed by an added space; the suffix must bring its own. With 5 seconds,
// "Startmeldung nach" and " Sekunden löschen ." give "Startmeldung nach 5 Sekunden löschen .".
// Zero has a sentence of its own.
QString startMessageText(int seconds, const QString& prefix, const QString& suffix, const QString& forZero) {
    if (seconds == 0)
        return forZero;
    return prefix + QLatin1Char(' ') + QString::number(seconds) + suffix;
}

// The whole text must be an integer once outer spaces are trimmed: "12" gives 12, while an empty
// field or "1.5" fails although the key filter lets both through. On failure *value stays
// unchanged.
bool monitorFromText(const QString& text, uint8_t* value) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // "-" passes the key filter, but no monitor has a negative number ("-1" would store 0xFF).
    if (!ok || n < 0)
        return false;
    *value = static_cast<uint8_t>(n & 0xFF);
    return true;
}

// --- dialog ---------------------------------------------------------------------------------

namespace {

// Spin edits of terminals 0..11 and labels of terminals 0..13, by their form names.
constexpr int kSpinNumbers[DisplayMonitorSpins] = {4, 5, 6, 7, 8, 3, 9, 10, 11, 12, 13, 14};
// The numbers do not follow the terminals: terminal 5 has SpinEdit3 and Label7, terminal 11 has
// SpinEdit14 and Label8. Entries are found by terminal number, so changing their order would give
// widgets other object names.
constexpr int kLabelNumbers[14] = {9, 10, 11, 12, 13, 7, 14, 15, 16, 17, 18, 8, 19, 20};

}  // namespace

TDisplay_Dlg::TDisplay_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Display_Dlg"), QStringLiteral("darstellung_bedienereingaben.html"),
                   parent) {
    setWindowTitle(text(lang::DisplayTitle, "Bediengeräte - Display"));
    // Captions come from two runs of language lines, 0..13 and 14 onwards, so terminal 15 uses
    // DisplayTerminal14 + 1. Its name is Label22, from t + 7. The label is made without a parent,
    // and the caller sets the page as its parent.
    auto terminalLabel = [this](int t) {
        const QString design = QStringLiteral("Terminal %1 -> Monitor").arg(t);
        QString caption = state_.text(t < 14 ? lang::DisplayTerminal0 + t : lang::DisplayTerminal14 + t - 14, design);
        const QString name = t < 14 ? QStringLiteral("Label%1").arg(kLabelNumbers[t]) : QStringLiteral("Label%1").arg(t + 7);
        return makeLabel(name, caption, nullptr);
    };

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));

    // Page "Terminal 0..11": mode, position, start message, monitors and failure messages.
    auto* page0 = new QWidget;
    RadioButton1 = makeRadioButton(QStringLiteral("RadioButton1"), text(lang::DisplayMode0, "Nur Tasteneingaben"), page0);
    RadioButton2 = makeRadioButton(QStringLiteral("RadioButton2"), text(lang::DisplayMode0 + 1, "Tasteneingaben + Uhr"), page0);
    RadioButton3 = makeRadioButton(QStringLiteral("RadioButton3"),
                                   text(lang::DisplayMode0 + 2, "Tasteneingaben, Uhr, Alarmbereiche"), page0);
    auto* Label1 = makeLabel(QStringLiteral("Label1"), text(lang::DisplayLabel1, "Darstellung der Eingaben :"), page0);
    auto* Label2 = makeLabel(QStringLiteral("Label2"), text(lang::DisplayLabel2, "H - Offset :"), page0);
    auto* Label3 = makeLabel(QStringLiteral("Label3"), text(lang::DisplayLabel3, "V - Offset :"), page0);
    auto* Label4 = makeLabel(QStringLiteral("Label4"), text(lang::DisplayLabel4, "Startmeldung :"), page0);
    auto* Label6 = makeLabel(QStringLiteral("Label6"), text(lang::DisplayLabel6, "Eingaben der Terminals auf Monitor :"), page0);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 31, page0);
    SpinEdit2 = makeSpinEdit(QStringLiteral("SpinEdit2"), 0, 31, page0);
    Label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("Startmeldung nach 5 Sekunden löschen ."), page0);
    Label5->setMinimumWidth(300);
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), page0);
    Label24 = makeLabel(QStringLiteral("Label24"), text(lang::DisplayFailure, "Ausfallmeldung"), page0);
    Label25 = makeLabel(QStringLiteral("Label25"), text(lang::DisplayFailure, "Ausfallmeldung"), page0);

    auto* modes = new QVBoxLayout;
    modes->addWidget(Label1);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        modes->addWidget(r);
    auto* position = new QGridLayout;
    position->addWidget(Label2, 0, 0);
    position->addWidget(SpinEdit1, 0, 1);
    position->addWidget(Label3, 1, 0);
    position->addWidget(SpinEdit2, 1, 1);
    position->setColumnStretch(2, 1);
    auto* start = new QHBoxLayout;
    start->addWidget(Label4);
    start->addWidget(SpinButton1);
    start->addWidget(Label5, 1);

    auto* monitors = new QGridLayout;
    monitors->setHorizontalSpacing(10);
    monitors->addWidget(Label24, 0, 2);
    monitors->addWidget(Label25, 0, 6);
    for (int t = 0; t < DisplayMonitorSpins; ++t) {
        auto* s = makeSpinEdit(QStringLiteral("SpinEdit%1").arg(kSpinNumbers[t]), 0, 127, page0);
        auto* c = makeCheckBox(QStringLiteral("CheckBox%1").arg(33 + t), QString(), page0);
        monitorSpins[static_cast<size_t>(t)] = s;
        failureBoxes[static_cast<size_t>(t)] = c;
        // Six terminals stand below each other in each half, and row 0 is left for the failure
        // headings. Terminal 7 gets row 2 and columns 4 to 6: label, monitor, check box. Column 3
        // is the gap between the halves, and the headings in columns 2 and 6 stand above the check
        // boxes.
        const int row = 1 + t % 6;
        const int col = (t / 6) * 4;
        QLabel* l = terminalLabel(t);
        l->setParent(page0);
        monitors->addWidget(l, row, col);
        monitors->addWidget(s, row, col + 1);
        monitors->addWidget(c, row, col + 2, Qt::AlignHCenter);
        // The terminal number is captured by value, because the loop variable is gone by the time
        // the signal fires. valueChanged also fires when the program sets a value, hence the
        // filling() check.
        connect(s, &QSpinBox::valueChanged, this, [this, t](int v) {
            if (!filling())
                p_.outputs[static_cast<size_t>(t)] = static_cast<uint8_t>(v);
        });
        connect(c, &QCheckBox::toggled, this, [this, t](bool on) {
            if (!filling())
                p_.failure[static_cast<size_t>(t)] = on ? 1 : 0;
        });
    }
    monitors->setColumnMinimumWidth(3, 20);

    auto* page0Layout = new QVBoxLayout(page0);
    auto* top = new QHBoxLayout;
    top->addLayout(modes);
    top->addSpacing(20);
    top->addLayout(position);
    page0Layout->addLayout(top);
    page0Layout->addLayout(start);
    page0Layout->addSpacing(6);
    page0Layout->addWidget(Label6);
    page0Layout->addLayout(monitors);
    page0Layout->addStretch();
    TabbedNotebook1->addTab(page0, text(lang::DisplayPage0, "Terminal 0..11"));

    // Page "Terminal 12..31": monitors of terminals 12..15 as typed numbers.
    auto* page1 = new QWidget;
    auto* page1Layout = new QGridLayout(page1);
    // Digits, "-" and "." pass the filter; backspace and editing keys always work.
    auto* filter = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this);
    for (int k = 0; k < 4; ++k) {
        auto* e = new QLineEdit(page1);
        e->setObjectName(QStringLiteral("Edit%1").arg(k + 1));
        e->setMaxLength(3);
        e->setValidator(filter);
        e->setFixedWidth(60);
        monitorEdits[static_cast<size_t>(k)] = e;
        QLabel* l = terminalLabel(12 + k);
        l->setParent(page1);
        page1Layout->addWidget(l, k, 0);
        page1Layout->addWidget(e, k, 1);
        // Text that is not a monitor number leaves the last valid one in p_. The field and p_ can
        // therefore differ while the user types, which is why okClicked() checks the texts again.
        connect(e, &QLineEdit::textChanged, this, [this, k](const QString& t) {
            uint8_t v = 0;
            if (!filling() && monitorFromText(t, &v))
                p_.outputs[static_cast<size_t>(12 + k)] = v;
        });
    }
    page1Layout->setColumnStretch(2, 1);
    page1Layout->setRowStretch(4, 1);
    TabbedNotebook1->addTab(page1, text(lang::DisplayPage1, "Terminal 12..31"));

    // Page "QEL 48 Display": terminals with a display of their own.
    auto* page2 = new QWidget;
    auto* page2Layout = new QVBoxLayout(page2);
    page2Layout->addWidget(
        makeLabel(QStringLiteral("Label23"), text(lang::DisplayLabel23, "Terminals mit eingebautem Display ( KXT 48 ):"), page2));
    auto* boxes = new QGridLayout;
    const QString prefix = text(lang::DisplayCheckBoxPrefix, "Terminal");
    for (int t = 0; t < BuiltInDisplays; ++t) {
        // The number is padded to three characters, which also separates it from the prefix: 7
        // gives two spaces before the digit and 12 gives one.
        auto* c = makeCheckBox(QStringLiteral("CheckBox%1").arg(t + 1), prefix + QStringLiteral("%1").arg(t, 3), page2);
        displayBoxes[static_cast<size_t>(t)] = c;
        // Fills each column downwards with eight boxes, so terminal 13 stands in row 5 of column
        // 1.
        boxes->addWidget(c, t % 8, t / 8);
        // Only a box the user toggles sets its byte to 1 or 0. A byte with another value shows as
        // ticked and is written back unchanged if left alone, which matters because these bytes
        // are shared with the PIN codes.
        connect(c, &QCheckBox::toggled, this, [this, t](bool on) {
            if (!filling())
                p_.builtIn[static_cast<size_t>(t)] = on ? 1 : 0;
        });
    }
    page2Layout->addLayout(boxes);
    // The display bytes of terminals 12..31 are the PIN codes of terminals 0..9 (two bytes each):
    // the page says so, since a PIN shows here as ticked boxes.
    SharedNote = makeLabel(QStringLiteral("SharedNote"),
                           text(lang::DisplaySharedNote, "Die Display-Bytes der Terminals 12..31 sind dieselben Bytes wie die "
                                                         "PIN-Codes der Terminals 0..9: ein PIN-Code erscheint hier als "
                                                         "Häkchen, ein Klick ändert ihn."),
                           page2);
    SharedNote->setWordWrap(true);
    SharedNote->setStyleSheet(QStringLiteral("color: #a00000"));
    page2Layout->addWidget(SharedNote);
    page2Layout->addStretch();
    TabbedNotebook1->addTab(page2, QStringLiteral("QEL 48 Display"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TabbedNotebook1);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The mode buttons use clicked and not toggled: setChecked() in load() does not emit clicked,
    // so showing a mode never changes it.
    connect(RadioButton1, &QRadioButton::clicked, this, &TDisplay_Dlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TDisplay_Dlg::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TDisplay_Dlg::RadioButton3Click);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling())
            p_.hOffset = static_cast<uint8_t>(v);
    });
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int v) {
        if (!filling())
            p_.vOffset = static_cast<uint8_t>(v);
    });
    connect(SpinButton1, &SpinButton::upClick, this, &TDisplay_Dlg::SpinButton1UpClick);
    connect(SpinButton1, &SpinButton::downClick, this, &TDisplay_Dlg::SpinButton1DownClick);
}

// Reads the settings first and then fills every control from p_, so that a second showing starts
// from what the matrix holds and not from abandoned edits.
void TDisplay_Dlg::load() {
    p_ = loadDisplaySettings(mem_, link_.MatrixType);
    showStored(SpinEdit1, p_.hOffset);
    showStored(SpinEdit2, p_.vOffset);
    showStartText();
    const int button = modeButton(p_.mode);
    // An unknown mode checks no button.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        r->setAutoExclusive(false);
    // A button group that is exclusive does not let its checked button be unchecked, so with
    // button at -1 a mode from an earlier showing would stay marked. Exclusivity returns right
    // afterwards, before the user can click.
    RadioButton1->setChecked(button == 0);
    RadioButton2->setChecked(button == 1);
    RadioButton3->setChecked(button == 2);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        r->setAutoExclusive(true);
    for (int t = 0; t < DisplayMonitorSpins; ++t)
        showStored(monitorSpins[static_cast<size_t>(t)], p_.outputs[static_cast<size_t>(t)]);
    for (int k = 0; k < 4; ++k)
        monitorEdits[static_cast<size_t>(k)]->setText(QString::number(p_.outputs[static_cast<size_t>(12 + k)]));
    for (int t = 0; t < BuiltInDisplays; ++t)
        displayBoxes[static_cast<size_t>(t)]->setChecked(p_.builtIn[static_cast<size_t>(t)] != 0);
    // The boxes were created for DisplayMonitorSpins terminals, so FailureTerminals must not be
    // larger, or the loop would meet a box that does not exist.
    for (int t = 0; t < FailureTerminals; ++t) {
        QCheckBox* box = failureBoxes[static_cast<size_t>(t)];
        box->setChecked(p_.failure[static_cast<size_t>(t)] != 0);
        box->setVisible(p_.failureFlags);
        // The boxes count as unreachable only when the matrix type has failure flags but their
        // address cannot be reached. Without the flags they are simply hidden.
        showReachable(!p_.failureFlags || p_.failureReachable, {box});
    }
    Label24->setVisible(p_.failureFlags);
    Label25->setVisible(p_.failureFlags);
}

void TDisplay_Dlg::store() { storeDisplaySettings(mem_, p_); }

void TDisplay_Dlg::showStartText() {
    Label5->setText(startMessageText(p_.startTime, text(lang::DisplayStartPrefix, "Startmeldung nach"),
                                     text(lang::DisplayStartSuffix, " Sekunden löschen ."),
                                     text(lang::DisplayStartKept, "Startmeldung nicht löschen .")));
}

void TDisplay_Dlg::RadioButton1Click() {
    if (!filling())
        p_.mode = 0;
}
void TDisplay_Dlg::RadioButton2Click() {
    if (!filling())
        p_.mode = 1;
}
// Stores 6 even if the loaded mode was 4, the other value shown by this button.
void TDisplay_Dlg::RadioButton3Click() {
    if (!filling())
        p_.mode = 6;
}

// The limit is tested before the step. A loaded value above StartTimeMaximum is not cut back: up
// leaves it as it is, and down lowers it by one.
void TDisplay_Dlg::SpinButton1UpClick() {
    if (p_.startTime < StartTimeMaximum)
        ++p_.startTime;
    showStartText();
}

// Without the test, the unsigned start time would wrap from 0 to 255. Reaching 0 switches the text
// to the one for a message that is not deleted.
void TDisplay_Dlg::SpinButton1DownClick() {
    if (p_.startTime > 0)
        --p_.startTime;
    showStartText();
}

// Replaces the plain OK so that one bad monitor number stops the whole store, including the
// settings on the other pages. The first bad field ends the check and p_ keeps the user's edits,
// so they can correct it and press OK again.
void TDisplay_Dlg::okClicked() {
    // The edits' texts are checked before anything is written.
    for (int k = 0; k < 4; ++k) {
        // The parsed number is not used here; textChanged has already put each valid entry into
        // p_.
        uint8_t v = 0;
        const QString t = monitorEdits[static_cast<size_t>(k)]->text();
        if (!monitorFromText(t, &v)) {
            // The page must come to the front first, since the field may lie on a hidden tab and
            // the user should see where the focus goes.
            TabbedNotebook1->setCurrentIndex(1);
            monitorEdits[static_cast<size_t>(k)]->setFocus();
            prompts_.message(this, text(lang::MsgNotAMonitor, "Terminal %1: \"%2\" ist keine Monitornummer. Es wurde nichts geschrieben.")
                                       .arg(12 + k)
                                       .arg(t));
            return;
        }
    }
    storeAndClose();
}

// The dialog lives on the stack and is destroyed once runDialog() returns, so nothing carries over
// from one opening to the next.
void openTerminalDisplay(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent) {
    TDisplay_Dlg dlg(state, link, prompts, parent);
    prompts.runDialog(dlg);
}

}  // namespace kx
