/*
 * Edits the ten function keys of one terminal's key table and looks after the fixed bytes around
 * them. load() takes a copy of the table, and relabel() draws the key faces from it; a key click
 * edits one entry through editTableKey() and redraws that key. Button1Click() overwrites the whole
 * table with the standard or with another terminal's table, then reloads the copy. On OK, store()
 * ignores the copy, reads the table afresh and rewrites it only when the fixed bytes differ and
 * the user agrees.
 */
#include "editors/terminals/brq48.h"

#include "common/language_lines.h"
#include "editors/terminals/key_buttons.h"
#include "ui/printing.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

namespace {

// Table bytes of the fixed pan/tilt and lens keys that "Standard !" sets.
constexpr int kStandardFixedBytes[] = {33, 34, 35, 36, 38, 40, 41, 43, 44, 45, 46, 47};

}  // namespace

// A byte's index is the key number minus 1, so F1, key 18, is byte 17 and F10, key 27, is byte 26.
QByteArray brqLayout() {
    static const uint8_t kLayout[48] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0..10
        0x38, 0x51, 0x52, 0x3A, 0x39,                                      // 11..15
        0x63,                                                              // 16
        0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63, 0x63,        // 17..26: F1..F10
        0x63, 0x63, 0x63, 0x63, 0x63, 0x63,                                // 27..32
        0x3F, 0x3C, 0x41, 0x3E,                                            // 33..36
        0x63, 0x40, 0x63, 0x3D, 0x43, 0x63, 0x44, 0x42,                    // 37..44
        0x45, 0x47, 0x46};                                                 // 45..47
    return QByteArray(reinterpret_cast<const char*>(kLayout), 48);
}

// A table that differs from the layout only in its F-keys, byte 16 or bytes 27..31 passes, so
// store() leaves it alone. One shorter than 48 bytes fails, since mid() then returns fewer than 16
// bytes.
bool brqLayoutRight(const QByteArray& table) {
    const QByteArray l = brqLayout();
    return table.left(16) == l.left(16) && table.mid(32, 16) == l.mid(32, 16);
}

// Starts from the layout and copies bytes 17..26 back in, so the table must hold at least 27
// bytes: at() needs a valid index. The result has 48 bytes.
QByteArray brqRepaired(const QByteArray& table) {
    QByteArray r = brqLayout();
    for (int i = BrqFirstKey - 1; i < BrqFirstKey - 1 + BrqFKeys; ++i)
        r[i] = table.at(i);
    return r;
}

// Works the other way round from brqRepaired(): it starts from the table and overlays parts of the
// layout. The bytes it keeps are those outside the F-keys where the layout holds 0x63. Byte 37,
// for example, keeps its value here but becomes 0x63 in brqRepaired().
QByteArray brqStandard(const QByteArray& table) {
    const QByteArray l = brqLayout();
    QByteArray r = table.left(48);
    for (int i = 0; i <= 15; ++i)
        r[i] = l.at(i);
    for (int i = 17; i <= 26; ++i)
        r[i] = static_cast<char>(BrqClear);
    for (int i : kStandardFixedBytes)
        r[i] = l.at(i);
    return r;
}

Tbrq48_show::Tbrq48_show(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("brq48_show"), QString(), parent) {
    setWindowTitle(QStringLiteral("BRQ 48/32"));
    OKBtn->setObjectName(QStringLiteral("BitBtn1"));
    CancelBtn->setObjectName(QStringLiteral("BitBtn2"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout;
    for (int f = 1; f <= BrqFKeys; ++f) {
        auto* caption = new QLabel(QStringLiteral("F%1").arg(f), this);
        caption->setAlignment(Qt::AlignCenter);
        // F1 is BitBtn3 and F10 is BitBtn12, because BitBtn1 and BitBtn2 are the names given to OK
        // and Cancel above.
        auto* b = makeKeyButton(QStringLiteral("BitBtn%1").arg(f + 2), this);
        b->setText(QStringLiteral("SCU-ST."));
        buttons_[static_cast<size_t>(f - 1)] = b;
        const int key = BrqFirstKey + f - 1;
        connect(b, &QToolButton::clicked, this, [this, key] { BitBtn3Click(key); });
        grid->addWidget(caption, 0, f - 1);
        grid->addWidget(b, 1, f - 1);
    }
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 15, this);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &Tbrq48_show::SpinEdit1Change);
    Button1 = makeButton(QStringLiteral("Button1"), text(lang::KeyStandardButton, "Standard ! "), this);
    connect(Button1, &QPushButton::clicked, this, &Tbrq48_show::Button1Click);
    BitBtn41 = makeButton(QStringLiteral("BitBtn41"), text(lang::KeyPrintButton, "Print !"), this);
    connect(BitBtn41, &QPushButton::clicked, this, &Tbrq48_show::BitBtn41Click);
    auto* tools = new QHBoxLayout;
    SourceLabel = makeLabel(QStringLiteral("SourceLabel"), text(lang::KeyCopySourceCaption, "Vorlage (0 = Standard):"), this);
    SourceLabel->setBuddy(SpinEdit1);
    tools->addWidget(SourceLabel);
    tools->addWidget(SpinEdit1);
    tools->addWidget(Button1);
    tools->addSpacing(24);
    tools->addWidget(BitBtn41);
    tools->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addLayout(grid);
    layout->addLayout(tools);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The terminal number is taken once here. store() and Button1Click() use this copy, so a later
// change of the selection cannot redirect a write to another terminal.
void Tbrq48_show::load() {
    terminal_ = state_.SelectedTerminal;
    texts_ = Beschriften(state_.Texts);
    setWindowTitle(text(lang::KeyCaptionPrefix, "Terminal") + " " + QString::number(terminal_));
    const QPixmap picture = keyboardPicture(state_.InstallDir, QStringLiteral("brq48.bmp"), 160);
    Image1->setPixmap(picture);
    Image1->setVisible(!picture.isNull());
    t_ = loadKeyTable(mem_, terminal_, false);
    relabelAll();
}

void Tbrq48_show::store() {
    // The fixed layout is checked against the table as the matrix holds it now.
    const QByteArray table = mem_.read(terminalTableAddress(terminal_), KeyTableSize);
    // After a failed read the bytes cannot be compared with the layout, and a repair built on them
    // could overwrite good F-keys.
    if (mem_.failed() || brqLayoutRight(table))
        return;
    // A table of another layout (a model just switched) is rewritten only when the user says so.
    if (!prompts_.yesNo(this, text(lang::KeyBulkBrqQuestion, "Tabelle von Terminal %1 mit der Belegung der BRQ 48/32 überschreiben?")
                                  .arg(terminal_)))
        return;
    // The repair uses the table just read and not t_, so the F-keys are kept as the matrix holds
    // them now.
    mem_.write(terminalTableAddress(terminal_), brqRepaired(table));
}

void Tbrq48_show::relabel(int key) {
    const int code = workingCode(t_.working, key);
    showKeyFace(fKey(key - BrqFirstKey + 1), keyFace(code, workingOption(t_.working, key), texts_), state_.InstallDir,
                code, QStringLiteral("F%1:").arg(key - BrqFirstKey + 1));
}

void Tbrq48_show::relabelAll() {
    for (int key = BrqFirstKey; key < BrqFirstKey + BrqFKeys; ++key)
        relabel(key);
}

// fKey() indexes its array unchecked, so a key outside 18..27 must stop here. After an accepted
// edit the names are rebuilt from state_.Texts before the key is redrawn.
void Tbrq48_show::BitBtn3Click(int key) {
    if (key < BrqFirstKey || key >= BrqFirstKey + BrqFKeys)
        return;
    if (editTableKey(state_, link_, prompts_, this, t_, key, QStringLiteral("F%1").arg(key - BrqFirstKey + 1))) {
        texts_ = Beschriften(state_.Texts);
        relabel(key);
    }
}

void Tbrq48_show::SpinEdit1Change() {
    const int v = SpinEdit1->value();
    Button1->setText(v == 0 ? text(lang::KeyStandardButton, "Standard !") : text(lang::KeyCopyPrefix, "Copy #") + QString::number(v));
}

void Tbrq48_show::Button1Click() {
    if (state_.PinLockEngaged)
        return;
    const int source = SpinEdit1->value();
    if (!prompts_.yesNo(this, bulkWriteQuestion(state_, terminal_, source)))
        return;
    // This write does not wait for OK, which is why the question comes first. Source 0 builds the
    // standard from the loaded copy t_.table; another number reads that terminal's table from the
    // matrix.
    runTransfer([this, source] {
        if (source == 0)
            mem_.write(t_.address, brqStandard(t_.table));
        else
            mem_.write(t_.address, mem_.read(keyTableAddress(source), KeyTableSize));
    });
    // The working copy no longer matches what was written, so it is loaded again; the keys are
    // redrawn only if that succeeds.
    if (reloadKeyTable(mem_, terminal_, t_))
        relabelAll();
}

void Tbrq48_show::BitBtn41Click() {
    if (!printerChosen(prompts_, this, *state_.Printer))
        return;
    // The form itself is printed, so these two buttons are hidden to stay off the paper. They come
    // back whether printing worked or not, and before an error is reported.
    BitBtn41->hide();
    OKBtn->hide();
    QString error;
    const bool ok = printForm(*state_.Printer, *this, &error, &state_.Texts);
    BitBtn41->show();
    OKBtn->show();
    if (!ok)
        prompts_.message(this, error);
}

// During a running operation the dialog stays open and the flag is left untouched, so the model
// message is still due at the next Cancel. Otherwise the flag is cleared and the message appears
// only once.
void Tbrq48_show::reject() {
    if (link_.operationInProgress())
        return;
    if (state_.BrqModelChanged)
        prompts_.message(this, text(lang::BrqModelMessage, "Das Tastaturmodell wurde geändert."));
    state_.BrqModelChanged = false;
    EditorDialog::reject();
}

}  // namespace kx
