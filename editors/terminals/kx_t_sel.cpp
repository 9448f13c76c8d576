/*
 * Offers the terminals for key programming and keeps the keyboard model bit of terminals 1..13.
 * The free functions at the top turn matrix bytes into a TerminalSelection and flags back into
 * bytes without needing a window. load() fills boxes, captions and pictures from them and copies
 * the flags into state_.BrqModelFlags, which the dialog then works on. A toggled box changes its
 * flag first and then clicks the terminal's button, whose handler picks the key dialog from that
 * flag. Closing runs through done(), which writes the flags back before the window may go.
 */
#include "editors/terminals/kx_t_sel.h"

#include "common/language_lines.h"
#include "ui/bounded_picture.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace kx {

// --- byte logic -----------------------------------------------------------------------------

int portTerminal(uint8_t portByte) {
    // The subtraction is done in int, so bytes below 0x80 turn negative and fail the range test.
    // 0x83 gives 3; 0x8E gives 14 and 0x80 gives 0, and both end as 0.
    const int t = portByte - 0x80;
    return t >= 1 && t <= ModelTerminals ? t : 0;
}

TerminalSelection loadTerminalSelection(MatrixAccess& mem, int matrixType) {
    TerminalSelection s;
    const QByteArray models = mem.read(TerminalModelAddr, TerminalModelReadBytes);
    // Both loops index without a size check and so rely on read() returning the requested length.
    // The model byte of terminal t sits at t - 1.
    for (int t = 1; t <= ModelTerminals; ++t)
        s.brq[static_cast<size_t>(t)] = (static_cast<uint8_t>(models[t - 1]) & BrqModelBit) != 0;
    if (matrixType != 4) {
        const QByteArray ports = mem.read(PortTerminalAddr, PortCount);
        // A terminal may be named by several ports: bytes 0x82, 0x00, 0x82 put 2 and 4 into
        // ports[2]. Entry 0 stays empty because a result of 0 means no terminal.
        for (int k = 0; k < PortCount; ++k)
            if (const int t = portTerminal(static_cast<uint8_t>(ports[k])))
                s.ports[static_cast<size_t>(t)].push_back(FirstMatrixPort + k);
        s.portsRead = true;
    }
    return s;
}

// Cuts the input to 13 bytes and changes bit 7 alone: 0x05 with its flag set becomes 0x85, 0x83
// with it cleared becomes 0x03. A shorter input gives an equally short result.
QByteArray applyModelBits(const QByteArray& current, const BrqFlags& flags) {
    QByteArray r = current.left(ModelTerminals);
    for (int t = 1; t <= ModelTerminals && t - 1 < r.size(); ++t) {
        auto b = static_cast<uint8_t>(r[t - 1]);
        b = flags[static_cast<size_t>(t)] ? (b | BrqModelBit) : (b & ~BrqModelBit);
        r[t - 1] = static_cast<char>(b);
    }
    return r;
}

void storeTerminalModels(MatrixAccess& mem, const BrqFlags& flags) {
    // Reads 31 bytes but writes at most 13, since applyModelBits drops the rest; the bytes behind
    // them stay untouched.
    const QByteArray now = mem.read(TerminalModelAddr, TerminalModelReadBytes);
    if (mem.failed())
        return;  // zeros are not the matrix's bits 0..6
    mem.write(TerminalModelAddr, applyModelBits(now, flags));
}

KeyDialogKind keyDialogFor(int terminal, bool serviceUnlock, const BrqFlags& brqFlags) {
    if (terminal == 0)
        return serviceUnlock ? KeyDialogKind::Termshow : KeyDialogKind::Term0;
    // The range test must come before the index: the flags have 14 entries, and terminals 14..19
    // would read past them. Those get the 40-key dialog.
    if (terminal >= 1 && terminal <= ModelTerminals && brqFlags[static_cast<size_t>(terminal)])
        return KeyDialogKind::Brq48;
    return KeyDialogKind::Termshow;
}

// --- dialog ---------------------------------------------------------------------------------

namespace {

constexpr char kBrqPicture[] = "brq_smini.bmp";
constexpr char kKxtPicture[] = "kxt32_kl.bmp";
constexpr char kPortPicture[] = "0.bmp";

// Form names of the terminal buttons 0..19.
QString buttonName(int t) {
    if (t == 0)
        return QStringLiteral("BitBtn12");
    if (t <= 10)
        return QStringLiteral("BitBtn%1").arg(t);
    // BitBtn11 is the closing button and BitBtn12 is terminal 0, so the names skip two numbers
    // from terminal 11 on.
    return QStringLiteral("BitBtn%1").arg(t + 2);  // 11..13 -> 13..15, 14..19 -> 16..21
}

}  // namespace

TTerm_sel::TTerm_sel(ProgramState& state, MatrixLink& link, UserPrompts& prompts, KeyDialogOpener openKeys,
                     MacroOpener openMacros, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Term_sel"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent),
      openKeys_(std::move(openKeys)), openMacros_(std::move(openMacros)) {
    // FormCreate
    state_.BrqModelChanged = false;
    {
        WaitCursor busy;
        setWindowTitle(text(lang::TermSelTitle, "Welches Terminal soll programmiert werden ?"));
    }
    // The selection has one closing button; it is the OK button of the base.
    BitBtn11 = OKBtn;
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    // Every way of closing writes the model bits (done()); the button only closes, under the
    // PIN lock too.
    setOkClosesUnderLock();
    CancelBtn->hide();

    // All 20 buttons exist, so terminalButton() has a valid pointer for each, but the hidden ones
    // are never put into the grid.
    for (int t = 0; t < 20; ++t) {
        auto* b = makeButton(buttonName(t), QString::number(t), this);
        b->setIconSize(QSize(64, 28));
        b->setMinimumSize(150, 40);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
        connect(b, &QPushButton::clicked, this, [this, t] { BitBtn1Click(t); });
        buttons_[static_cast<size_t>(t)] = b;
        if (t >= SelectableTerminals)
            b->hide();  // terminals 14..19 are not offered
    }
    // Decided once, when the dialog is built; load() does not look at it again.
    buttons_[0]->setEnabled(link_.MatrixType == 1 || state_.ServiceMenuUnlocked);
    for (int t = 1; t <= ModelTerminals; ++t) {
        auto* c = makeCheckBox(QStringLiteral("CheckBox%1").arg(t), QStringLiteral("T. %1 BRQ xx").arg(t), this);
        // toggled also fires when load() sets a box, which is why CheckBox1Click tests filling()
        // first.
        connect(c, &QCheckBox::toggled, this, [this, t] { CheckBox1Click(t); });
        boxes_[static_cast<size_t>(t)] = c;
    }
    Button2 = makeButton(QStringLiteral("Button2"), text(lang::TermSelMacros, "Macros"), this);
    connect(Button2, &QPushButton::clicked, this, &TTerm_sel::Button2Click);

    // Two columns: terminals 0..6 and 7..13, each button with its model box beside it.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int t = 0; t < SelectableTerminals; ++t) {
        // Terminal 9 lands in row 2 with its button in column 3 and its box in column 4. Column 2
        // is the gap between the halves.
        const int row = t % 7;
        const int col = (t / 7) * 3;
        grid->addWidget(buttons_[static_cast<size_t>(t)], row, col);
        if (t >= 1)
            grid->addWidget(boxes_[static_cast<size_t>(t)], row, col + 1);
    }
    grid->setColumnMinimumWidth(2, 16);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button2);
    bottom->addLayout(buttonRow(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TTerm_sel::FormShow() {
    EditorDialog::FormShow();
    // setPicture only collects the paths, so one message covers all buttons. Clearing the list
    // keeps a later toggle from reporting them again.
    if (!missingPictures_.isEmpty()) {
        prompts_.message(this, text(lang::MsgPictureNotFound, "Bilddatei nicht gefunden: %1")
                                   .arg(missingPictures_.join(QStringLiteral(", "))));
        missingPictures_.clear();
    }
}

void TTerm_sel::load() {
    state_.BrqModelChanged = false;
    link_.ReadBaseParameters();
    // The base parameters were read through link_, past mem_, so mem_ has to be told.
    mem_.noteDirectRead();
    Button2->setVisible(link_.MatrixType == 4 || link_.MatrixType == 5);
    const TerminalSelection s = loadTerminalSelection(mem_, link_.MatrixType);
    for (int t = 1; t <= ModelTerminals; ++t) {
        const bool brq = s.brq[static_cast<size_t>(t)];
        boxes_[static_cast<size_t>(t)]->setChecked(brq);
        boxes_[static_cast<size_t>(t)]->setEnabled(true);
        // Flags are taken over for port terminals too, so closing writes their models back
        // unchanged.
        state_.BrqModelFlags[static_cast<size_t>(t)] = brq;
        showModelPicture(t, brq);
    }
    // Must follow the model loop, because the port picture replaces the model picture set there.
    // Terminal 5 on two ports reads "5 = COM2 = COM4".
    for (int t = 0; t < SelectableTerminals; ++t) {
        QString caption = QString::number(t);
        for (int port : s.ports[static_cast<size_t>(t)]) {
            // boxes_[0] is null, but terminal 0 never has a port entry, so this line is not
            // reached for it.
            boxes_[static_cast<size_t>(t)]->setEnabled(false);
            setPicture(t, QLatin1String(kPortPicture));
            caption += QStringLiteral(" = COM") + QString::number(port);
        }
        buttons_[static_cast<size_t>(t)]->setText(caption);
    }
}

void TTerm_sel::setPicture(int terminal, const QString& file) {
    const QString path = state_.InstallDir + file;
    const QPixmap picture = QPixmap::fromImage(loadPicture(path));
    if (picture.isNull()) {
        // Many buttons share one picture file; the test lists its path once. The icon is cleared
        // as well, so that a button does not keep the picture of its former model.
        if (!missingPictures_.contains(path))
            missingPictures_ << path;
        buttons_[static_cast<size_t>(terminal)]->setIcon(QIcon());
        return;
    }
    buttons_[static_cast<size_t>(terminal)]->setIcon(QIcon(picture));
}

void TTerm_sel::showModelPicture(int terminal, bool brq) {
    setPicture(terminal, QLatin1String(brq ? kBrqPicture : kKxtPicture));
}

void TTerm_sel::BitBtn1Click(int terminal) {
    // Set before the opener runs, because the key dialog takes its terminal from the state. The
    // flags come from the state too, so a model not yet written already decides which dialog
    // opens.
    state_.SelectedTerminal = terminal;
    state_.SelectedMacro = 0;
    if (openKeys_)
        openKeys_(keyDialogFor(terminal, state_.ServiceMenuUnlocked, state_.BrqModelFlags), this);
}

void TTerm_sel::CheckBox1Click(int terminal) {
    if (filling())
        return;
    const bool brq = boxes_[static_cast<size_t>(terminal)]->isChecked();
    state_.BrqModelChanged = true;
    // Has to be stored before the click at the end, since BitBtn1Click chooses the dialog by this
    // flag.
    state_.BrqModelFlags[static_cast<size_t>(terminal)] = brq;
    showModelPicture(terminal, brq);
    if (!missingPictures_.isEmpty()) {
        prompts_.message(this, text(lang::MsgPictureNotFound, "Bilddatei nicht gefunden: %1")
                                   .arg(missingPictures_.join(QStringLiteral(", "))));
        missingPictures_.clear();
    }
    // The key dialog of the newly chosen model opens at once.
    buttons_[static_cast<size_t>(terminal)]->click();
}

void TTerm_sel::Button2Click() {
    if (openMacros_)
        openMacros_(this);
}

// Does not store: accept() leads to done(), which does the writing for every way of closing.
void TTerm_sel::okClicked() { accept(); }

void TTerm_sel::store() { storeTerminalModels(mem_, state_.BrqModelFlags); }

// Returns true when the dialog may close, which includes the cases where nothing is written.
bool TTerm_sel::writeModelsOnClose() {
    const WriteRefusal refusal = mem_.writeRefusal();
    if (refusal == WriteRefusal::Locked)
        return true;  // closing under the lock writes nothing
    if (refusal == WriteRefusal::ReadFailed) {
        // The flags were not read completely: writing them would overwrite the matrix's models.
        prompts_.message(this, text(lang::MsgModelsNotRead, "Die Tastaturmodelle wurden nicht vollständig aus der "
                                                            "Videomatrix gelesen und werden daher nicht geschrieben."));
        return true;
    }
    // After a failure the user may stay and close again. A failure left from the earlier attempt
    // would make storeTerminalModels give up and the check below report it once more.
    mem_.reset();
    {
        WaitCursor busy;
        store();
        // Belongs before the failed() test, so that the outcome of the confirmation counts as
        // well.
        mem_.confirmWrites();
    }
    if (!mem_.failed())
        return true;
    prompts_.message(this, mem_.failureReport(state_.Texts));
    return prompts_.yesNo(this, text(lang::MsgModelsCloseAnyway, "Die Tastaturmodelle sind nicht gespeichert. Trotzdem schließen?"));
}

void TTerm_sel::done(int r) {
    // Writing and its prompts can let further events in; closing_ keeps a second close request
    // from starting another write meanwhile. It is reset after either outcome, so a refused close
    // can be repeated.
    if (closing_ || link_.operationInProgress())
        return;
    closing_ = true;
    const bool close = writeModelsOnClose();
    closing_ = false;
    if (!close)
        return;
    state_.ServiceMenuUnlocked = false;  // the unlock is spent with this dialog
    QDialog::done(r);
}

}  // namespace kx
