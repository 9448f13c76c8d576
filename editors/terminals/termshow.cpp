#include "editors/terminals/termshow.h"

#include "common/language_lines.h"
#include "editors/terminals/key_buttons.h"
#include "ui/printing.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kx {

int terminalTableAddress(int terminal) { return terminal == 0 ? Terminal0KeyTable : keyTableAddress(terminal); }

KeyTableCopy loadKeyTable(MatrixAccess& mem, int terminal, bool repair) {
    KeyTableCopy c;
    c.address = terminalTableAddress(terminal);
    c.table = mem.read(c.address, KeyTableSize);
    if (repair && !mem.failed() && !fixedKeysRight(c.table)) {
        putFixedKeys(c.table);
        mem.write(c.address + 32, c.table.mid(32, 13));
    }
    c.working = keyWorkingCopy(c.table);
    return c;
}

void writeWholeKeyTable(MatrixAccess& mem, int terminal, const QByteArray& table) {
    const int address = terminalTableAddress(terminal);
    if (terminal != 0) {
        mem.write(address, table.left(KeyTableSize));
        return;
    }
    mem.write(address, table.left(Terminal0TopAddressByte));
    mem.write(address + Terminal0TopAddressByte + 1,
              table.mid(Terminal0TopAddressByte + 1, Terminal0InterfaceByte - Terminal0TopAddressByte - 1));
    mem.write(address + Terminal0InterfaceByte + 1, table.mid(Terminal0InterfaceByte + 1));
}

bool reloadKeyTable(MatrixAccess& mem, int terminal, KeyTableCopy& t) {
    mem.reset();
    const KeyTableCopy now = loadKeyTable(mem, terminal, false);
    if (mem.failed())
        return false;
    t = now;
    return true;
}

bool editTableKey(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent, KeyTableCopy& t,
                  int key) {
    KeyEdit edit;
    edit.key = key;
    edit.code = workingCode(t.working, key);
    edit.option = workingOption(t.working, key);
    edit.tableAddress = t.address;
    edit.working = &t.working;
    TTermopt dlg(state, link, prompts, edit, parent);
    prompts.runDialog(dlg);
    return edit.written;
}

QByteArray keyTableSource(MatrixAccess& mem, int source) {
    if (source < 1)
        return standardKeyTable();
    return mem.read(keyTableAddress(source), KeyTableSize);
}

TTermshow::TTermshow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Termshow"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent) {
    setWindowTitle(QStringLiteral("Terminal keys:"));
    // The dialog has no other way to close: under the PIN lock OK closes and writes nothing.
    setOkClosesUnderLock();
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
        connect(b, &QToolButton::clicked, this, [this, k] { BitBtn1Click(k); });
        const int row = (k - 1) / 8, col = (k - 1) % 8;
        grid->addWidget(number, 2 * row, col);
        grid->addWidget(b, 2 * row + 1, col);
    }

    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Kein Pincode für Terminalfunktionen aktiv."), this);
    SpinEdit1 = makeSpinEdit(QStringLiteral("SpinEdit1"), 0, 9999, this);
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
    tools->addWidget(SpinEdit2);
    tools->addWidget(Button1);
    tools->addSpacing(24);
    tools->addWidget(BitBtn41);
    tools->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Image1);
    layout->addLayout(grid);
    layout->addLayout(tools);
    layout->addLayout(buttonRow());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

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
}

// The PIN bytes are display bytes of terminals 16..19 as well: written only when the PIN was
// changed here.
void TTermshow::store() {
    if (pinChanged_)
        mem_.write(terminalPinAddress(terminal_), encodeTerminalPin(pin_));
}

void TTermshow::relabel(int k) {
    const int code = workingCode(t_.working, k);
    showKeyFace(keys_[static_cast<size_t>(k)], keyFace(code, workingOption(t_.working, k), texts_), state_.InstallDir,
                code);
}

void TTermshow::relabelAll() {
    for (int k = 1; k <= TerminalKeyCount; ++k)
        relabel(k);
}

void TTermshow::BitBtn1Click(int key) {
    if (key < 1 || key > TerminalKeyCount)
        return;
    if (editTableKey(state_, link_, prompts_, this, t_, key)) {
        texts_ = Beschriften(state_.Texts);
        relabel(key);
    }
}

void TTermshow::SpinEdit2Change() {
    const int v = SpinEdit2->value();
    Button1->setText(v < 1 ? text(lang::KeyStandardButton, "Standard !") : text(lang::KeyCopyPrefix, "Copy #") + QString::number(v));
}

void TTermshow::Button1Click() {
    if (state_.PinLockEngaged)
        return;
    const int source = SpinEdit2->value();
    runTransfer([this, source] {
        const QByteArray bytes = keyTableSource(mem_, source);
        writeWholeKeyTable(mem_, terminal_, bytes);
    });
    // Show what the table holds now, whatever the transfer managed.
    if (reloadKeyTable(mem_, terminal_, t_))
        relabelAll();
}

void TTermshow::BitBtn41Click() {
    BitBtn41->hide();
    OKBtn->hide();
    if (HelpBtn)
        HelpBtn->hide();
    Label1->setText(text(lang::KeyPrintHeader, "Tastenbelegung") + " " +
                    QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) +
                    text(lang::KeyPrintTerminal, ", Terminal ") + QString::number(terminal_));
    Label1->show();
    layout()->activate();
    QString error;
    const bool ok = printForm(*state_.Printer, *this, &error, &state_.Texts);
    Label1->hide();
    BitBtn41->show();
    OKBtn->show();
    if (HelpBtn)
        HelpBtn->show();
    if (!ok)
        prompts_.message(this, error);
}

}  // namespace kx
