/*
 * Edits the function of one terminal key or macro step, held as a code and an option in the
 * KeyEdit record k_. Each control changes k_ and then calls Aktual(), which derives the whole
 * display from these two numbers: checked kind, texts, visible controls, ranges and positions. Two
 * guards hold this together. Filling makes the handlers ignore signals caused by the program
 * itself, and guard_ tells Aktual() that a new kind was chosen, so that ranges are set afresh.
 * Nothing reaches the matrix until store() calls storeKeyEdit.
 */
#include "editors/terminals/termopt.h"

#include "common/language_lines.h"
#include "editors/terminals/key_codes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

QString num(int n) { return QString::number(n); }

// Kind radio buttons: code and start option of a click.
struct Kind {
    // Number of the radio button, which is also its index in radios_ and part of its object name.
    int radio;
    const char* caption;
    int code;
    int option;
};
// Some kinds share a code and differ only by option, such as code 93 with 64, 0, 150, 140, 129 and
// 128. Each start option must lie in the range for which Aktual() checks the same radio button
// again, or a click would jump to another kind. Number 31 has no row: it is the hidden button.
const Kind kKinds[] = {
    {1, "Eingang/Vorwahl", 56, 0},    {2, "Ausgang direkt", 10, 0},      {3, "Monitor 1..40", 11, 0},
    {4, "Bildstandzeit +", 51, 128},  {5, "Bildstandzeit -", 51, 1},     {6, "Kamera freigeben", 54, 0},
    {7, "Kamera sperren", 53, 0},     {8, "Zyklus-Start", 58, 0},        {9, "Zyklus-Stop", 57, 0},
    {10, "Alarm-Reset", 98, 0},       {11, "Meldegruppe aktiv", 96, 0},  {12, "Meldegruppe passiv", 97, 0},
    {13, "Pan-Tilt", 60, 0},          {14, "Objektiv", 68, 0},           {15, "M-310", 80, 0},
    {16, "Reservieung", 95, 0},       {17, "Positionierung", 81, 0},     {18, "Relais", 73, 0},
    {19, "Sub-Zentrale", 55, 0},      {20, "Terminal-Code", 59, 0},      {21, "Relais 1..64 +", 93, 64},
    {22, "Relais 1..64 -", 93, 0},    {23, "Port +", 93, 150},           {24, "Port -", 93, 140},
    {25, "Sammelrelais +", 93, 129},  {26, "Sammelrelais -", 93, 128},   {27, "1", 52, 1},
    {28, "2", 52, 2},                 {29, "3", 52, 3},                  {30, "4", 52, 4},
    {32, "5", 52, 5},                 {33, "6", 52, 6},                  {34, "7", 52, 7},
    {35, "8", 52, 8},                 {36, "jeder", 52, 0},              {37, "Quorbit", 92, 0},
    {38, "Makro ", 94, 0},            {39, "PELLARO", 86, 1},            {40, "PIN Code Terminal", 87, 0},
};
// Kinds that keys 33..40 of a terminal offer only with the service unlock.
const int kServiceOnly[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17, 19, 21, 22, 23, 24, 25,
                            26, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39};

// Monitor numbers have a gap in their codes: monitor 1 is code 11, 40 is 50, 41 is 100 and 127 is
// 186.
bool isMonitorCode(int c) { return (c >= 11 && c <= 50) || (c >= 100 && c <= 187); }
// Families in which Spin1 holds the option.
bool spin1HoldsOption(int c) {
    // Used both when the bar is moved and when it is positioned, so the two directions agree. Code
    // 92 is absent because its Spin1 holds just the low four bits, and 60 to 67 because there
    // Spin1 holds the code itself.
    return isMonitorCode(c) || c == 51 || (c >= 53 && c <= 58) || c == 80 || c == 86 || c == 93 || c == 98;
}

// A picture the user can double-click.
class DoubleClickImage : public QLabel {
public:
    DoubleClickImage(const QString& name, QWidget* parent, std::function<void()> onDouble)
        : QLabel(parent), onDouble_(std::move(onDouble)) {
        setObjectName(name);
        QPixmap pm(40, 40);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkGray, 2));
        p.setBrush(QColor(230, 230, 230));
        p.drawRoundedRect(4, 4, 32, 32, 5, 5);
        p.setBrush(QColor(190, 190, 190));
        p.drawRoundedRect(9, 9, 22, 22, 3, 3);
        // Painting has to be finished before the pixmap is handed to the label.
        p.end();
        setPixmap(pm);
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { onDouble_(); }

private:
    std::function<void()> onDouble_;
};

}  // namespace

int keyCodeOffset(int key) { return keyCodeByte(key); }

// Has to be kept in step with kKinds and kServiceOnly when a kind is added or moved.
bool codeOfferedOnUpperKeys(int code) {
    // The kinds outside kServiceOnly: alarm group active/passive (96, 97), pan/tilt (60..67),
    // lens (68..71, 76, 77), relays 1..3 (72..75, 78, 79), terminal code (59), PIN code (87),
    // and the keypad (0..9, 99).
    return (code >= 0 && code <= 9) || code == 99 || code == 96 || code == 97 || (code >= 59 && code <= 79) ||
           code == 87;
}

// Writes code and option of a key or step, one byte at a time. The result is false only for the
// protected address, where nothing is written; a failed write still gives true and is to be seen
// from mem.failed().
bool storeKeyEdit(MatrixAccess& mem, KeyEdit& k) {
    // The working copy takes a byte only once its write went through, so that the opener's
    // label shows what the matrix holds after a failed write.
    auto put = [&](int address, int position, int value, int bank) {
        mem.writeByte(address, static_cast<uint8_t>(value), bank);
        if (mem.failed())
            return;
        // Set by the first byte that gets through, so the opener redraws even when the other byte
        // failed.
        k.written = true;
        if (k.working)
            (*k.working)[position] = static_cast<char>(value);
    };
    if (k.macroMode) {
        // Step 1 has its code at the macro's start and its option 48 bytes behind. The macro case
        // comes first because the key table offsets and the protected address below apply to
        // terminal keys alone.
        put(k.macroAddress + k.key - 1, k.key - 1, k.code, MacroBank);
        put(k.macroAddress + 47 + k.key, 47 + k.key, k.option, MacroBank);
        return true;
    }
    const int offset = keyCodeOffset(k.key);
    if (k.tableAddress + offset == ProtectedKeyCodeAddress)
        return false;
    // Two different positions for one code: in the matrix it is where keyCodeOffset says, in the
    // working copy at key - 1.
    put(k.tableAddress + offset, k.key - 1, k.code, 1);
    // Keys above 32 have no option byte written. The record's option is set to 0 so that it does
    // not claim a value that was not stored.
    if (k.key > 32) {
        k.option = 0;
        return true;
    }
    put(k.tableAddress + 47 + k.key, 47 + k.key, k.option, 1);
    return true;
}

// Next code for the up arrow, along three chains: 68, 69, 70, 71, 76, 77 for the lens, 73, 75, 79
// for the relays and 81, 82, 84, 85, 88 for positioning. The last code of a chain returns itself,
// so the arrow stops there.
int keyCodeStepUp(int code) {
    switch (code) {
    case 68: return 69;
    case 69: return 70;
    case 70: return 71;
    case 71: return 76;
    case 76: return 77;
    case 77: return 77;
    case 73: return 75;
    case 75: return 79;
    case 79: return 79;
    case 80: case 81: return 82;
    case 82: return 84;
    case 84: return 85;
    case 85: case 86: case 87: case 88: return 88;
    default: break;
    }
    // Codes outside the chains are led into one: 0 to 67 to the start of the lens chain, 89 to 99
    // to the end of the positioning chain. What is left, such as 72 or 100, stays as it is.
    if (code >= 0 && code <= 67)
        return 68;
    if (code >= 89 && code <= 99)
        return 88;
    return code;
}

// Runs the same chains backwards and stops at their first codes 68, 73 and 81. Code 80 enters the
// positioning chain at 81 in both directions' sense of a start, since it lies just before it.
int keyCodeStepDown(int code) {
    switch (code) {
    case 77: return 76;
    case 76: return 71;
    case 71: return 70;
    case 70: return 69;
    case 69: return 68;
    case 68: return 68;
    case 79: return 75;
    case 75: return 73;
    case 73: return 73;
    case 88: return 85;
    case 85: return 84;
    case 84: return 82;
    case 82: return 81;
    case 81: return 81;
    case 80: return 81;
    default: break;
    }
    // Code 0 is not included and stays 0, unlike in keyCodeStepUp.
    if (code >= 1 && code <= 67)
        return 68;
    // Goes down one by one here, so 89 reaches 88 and with it the positioning chain.
    if (code >= 89 && code <= 99)
        return code - 1;
    return code;
}

TTermopt::TTermopt(ProgramState& state, MatrixLink& link, UserPrompts& prompts, KeyEdit& edit, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("Termopt"), QStringLiteral("programmierung_bediengeraete.html"),
                   parent),
      k_(edit) {
    setWindowTitle(text(lang::KeyOptTitle, "Tasten-Optionen"));
    // Labels are numbered from 1 like their object names; index 0 is not filled here.
    for (int i = 1; i <= 6; ++i)
        labels[static_cast<size_t>(i)] = makeLabel(QStringLiteral("Label%1").arg(i), QString(), this);
    labels[1]->setText(text(lang::KeyOptLabel1, "Funktion:"));
    QFont bold = labels[1]->font();
    bold.setBold(true);
    labels[1]->setFont(bold);
    // The description in label 2 changes between one and several lines; wrapping and the minimum
    // height keep the controls below it from jumping with short texts.
    labels[2]->setWordWrap(true);
    labels[2]->setMinimumHeight(54);
    labels[2]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labels[2]->setFrameShape(QFrame::StyledPanel);

    // Function kinds.
    auto* kinds = new QGroupBox(this);
    auto* kindGrid = new QGridLayout(kinds);
    kindGrid->setVerticalSpacing(2);
    auto* areas = new QGroupBox(this);
    auto* areaRow = new QHBoxLayout(areas);
    int placed = 0;
    for (const Kind& kd : kKinds) {
        // The kinds with code 52 go into the areas box, the others into the grid of kinds.
        const bool area = kd.code == 52;
        QString caption = QString::fromUtf8(kd.caption);
        // Captions 1 to 26 are consecutive language lines, so radio button 5 takes line
        // KeyOptRadio1 + 4. The table's caption is the fallback, and for the numbers not handled
        // here it is the caption itself.
        if (kd.radio <= 26)
            caption = text(lang::KeyOptRadio1 + kd.radio - 1, kd.caption);
        else if (kd.radio == 40)
            caption = text(lang::KeyOptRadio40, kd.caption);
        else if (kd.radio == 36)
            caption = text(lang::KeyOptRadio36, kd.caption);
        else if (kd.radio == 38)
            caption = text(lang::KeyMacroNone, kd.caption);
        auto* rb = makeRadioButton(QStringLiteral("RadioButton%1").arg(kd.radio), caption, area ? areas : kinds);
        radios_[static_cast<size_t>(kd.radio)] = rb;
        if (area) {
            areaRow->addWidget(rb);
        } else {
            // Fills column by column, 15 to a column: the 16th placed button starts column 1 at
            // row 0. placed counts only this box, so the area buttons leave no holes.
            kindGrid->addWidget(rb, placed % 15, placed / 15);
            ++placed;
        }
        const int n = kd.radio;
        // clicked comes from the user alone, not from setChecked, so check() in Aktual() does not
        // lead back into RadioButtonClick.
        connect(rb, &QRadioButton::clicked, this, [this, n] { RadioButtonClick(n); });
    }
    radios_[37]->hide();  // the transmission kind is never offered
    // The hidden radio button for the keypad codes.
    radios_[31] = makeRadioButton(QStringLiteral("RadioButton31"), QString(), kinds);
    // An exclusive group cannot have all its buttons unchecked by the program. Checking this
    // invisible one is how Aktual() shows that none of the visible kinds applies.
    radios_[31]->hide();
    // The kinds and the areas sit in two boxes but are one choice: one group keeps exactly one
    // of them checked.
    auto* kindGroup = new QButtonGroup(this);
    kindGroup->setExclusive(true);
    for (const Kind& kd : kKinds)
        kindGroup->addButton(radios_[static_cast<size_t>(kd.radio)]);
    kindGroup->addButton(radios_[31]);
    areas->setTitle(text(lang::KeyOptAreaGroup, "A-Z."));

    // Keypad.
    auto* keypad = new QGroupBox(this);
    auto* padGrid = new QGridLayout(keypad);
    for (int d = 1; d <= 11; ++d) {
        const QString caption = d <= 9 ? num(d) : d == 10 ? QStringLiteral("0") : QStringLiteral("C");
        auto* b = makeButton(QStringLiteral("Button%1").arg(d), caption, keypad);
        b->setFixedSize(36, 28);
        // Button 10 is the digit 0 and button 11 is C with code 99; the digits are their own
        // codes.
        const int code = d <= 9 ? d : d == 10 ? 0 : 99;
        connect(b, &QPushButton::clicked, this, [this, code] { KeypadClick(code); });
        // Position 9 is left out, so 0 stands under 8 and C under 9.
        const int pos = d <= 9 ? d - 1 : d == 10 ? 10 : 11;
        padGrid->addWidget(b, pos / 3, pos % 3);
    }

    // Parameters.
    Spin1 = new QScrollBar(Qt::Horizontal, this);
    Spin1->setObjectName(QStringLiteral("Spin1"));
    Spin2 = new QScrollBar(Qt::Horizontal, this);
    Spin2->setObjectName(QStringLiteral("Spin2"));
    for (QScrollBar* s : {Spin1, Spin2}) {
        s->setMinimumWidth(220);
        // A click beside the handle moves by one like the arrows, since neighbouring values are
        // different functions or numbers.
        s->setPageStep(1);
    }
    // valueChanged also fires when the program moves a bar or narrows its range; SpinChange
    // filters these out with filling().
    connect(Spin1, &QScrollBar::valueChanged, this, [this] { SpinChange(1); });
    connect(Spin2, &QScrollBar::valueChanged, this, [this] { SpinChange(2); });
    SpinButton1 = new SpinButton(QStringLiteral("SpinButton1"), this);
    connect(SpinButton1, &SpinButton::upClick, this, [this] { SpinButton1Click(true); });
    connect(SpinButton1, &SpinButton::downClick, this, [this] { SpinButton1Click(false); });
    Button12 = makeButton(QStringLiteral("Button12"), QStringLiteral("M-Rep."), this);
    connect(Button12, &QPushButton::clicked, this, &TTermopt::Button12Click);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* panelRow = new QHBoxLayout(Panel1);
    const std::pair<int, std::pair<int, const char*>> modes[] = {
        {41, {lang::KeyOptRadio41, "dauernd setzen"}}, {43, {lang::KeyOptRadio43, "Toggeln"}}, {42, {lang::KeyOptRadio42, "Impuls"}}};
    for (const auto& mode : modes) {
        const int n = mode.first;  // a plain copy: lambdas cannot capture structured bindings on every compiler
        const auto& caption = mode.second;
        auto* rb = makeRadioButton(QStringLiteral("RadioButton%1").arg(n), text(caption.first, caption.second).trimmed(), Panel1);
        // These mode buttons sit in their own panel and stay out of kindGroup, so choosing a mode
        // does not uncheck the kind.
        radios_[static_cast<size_t>(n)] = rb;
        panelRow->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, n] { RelayModeClick(n); });
    }
    auto* image = new DoubleClickImage(QStringLiteral("Image5"), this, [this] { Image5DblClick(); });

    auto* params = new QGridLayout;
    params->addWidget(labels[3], 0, 0);
    params->addWidget(labels[4], 0, 1);
    params->addWidget(Spin1, 1, 0, 1, 2);
    params->addWidget(labels[5], 2, 0);
    params->addWidget(labels[6], 2, 1);
    params->addWidget(Spin2, 3, 0, 1, 2);
    auto* tools = new QHBoxLayout;
    tools->addWidget(SpinButton1);
    tools->addWidget(Button12);
    tools->addWidget(Panel1);
    tools->addStretch();
    tools->addWidget(image);

    auto* right = new QVBoxLayout;
    right->addWidget(labels[1]);
    right->addWidget(labels[2]);
    right->addLayout(params);
    right->addLayout(tools);
    right->addWidget(areas);
    right->addWidget(keypad, 0, Qt::AlignLeft);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(kinds);
    top->addLayout(right, 1);
    // Which key (or step) is edited and what it shows now; the note of the one key OK never writes.
    KeyLabel = makeLabel(QStringLiteral("KeyLabel"), QString(), this);
    KeyLabel->setFont(bold);
    ProtectedNote = makeLabel(QStringLiteral("ProtectedNote"),
                              text(lang::KeyOptProtectedNote, "Taste 14 von Terminal 0 hält die oberste Terminaladresse "
                                                              "der Basisparameter: OK schreibt hier nichts."),
                              this);
    ProtectedNote->setWordWrap(true);
    ProtectedNote->setStyleSheet(QStringLiteral("color: #a00000"));
    ProtectedNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(KeyLabel);
    layout->addWidget(ProtectedNote);
    layout->addLayout(top);
    layout->addLayout(buttonRow());
    setMinimumWidth(820);
}

QString TTermopt::L(int line) const { return text(line, ""); }

// Keys 33 to 40 of a terminal without the service unlock. Macro steps can have the same numbers
// but are not restricted, hence the test of macroMode.
bool TTermopt::restrictedKey() const {
    return !k_.macroMode && k_.key >= 33 && k_.key <= 40 && !state_.ServiceMenuUnlocked;
}

QString TTermopt::faceText() const {
    const KeyTexts texts = Beschriften(state_.Texts);
    // The label style follows the opener's: steps are drawn as MacroStep, so the text here matches
    // the button that was clicked.
    const KeyFace f = keyFace(k_.code, k_.option, texts, k_.macroMode ? LabelStyle::MacroStep : LabelStyle::TerminalKey);
    // A picture key shows no text: its hint names what it does.
    QString face = f.label.trimmed().isEmpty() ? f.hint.trimmed() : QStringLiteral("\"%1\"").arg(f.label);
    if (face.isEmpty())
        face = text(lang::KeyOptFaceBlank, "(leer)");
    return face;
}

// The same comparison as in storeKeyEdit, so the note appears for exactly the key whose write is
// refused.
bool TTermopt::protectedKey() const {
    return !k_.macroMode && k_.tableAddress + keyCodeOffset(k_.key) == ProtectedKeyCodeAddress;
}

void TTermopt::load() {
    if (k_.macroMode)
        KeyLabel->setText(text(lang::KeyOptEditsStep, "Schritt %1 von Makro %2, jetzt: %3")
                              .arg(k_.key)
                              .arg(state_.SelectedMacro)
                              .arg(faceText()));
    else
        KeyLabel->setText(text(lang::KeyOptEditsKey, "Taste %1 von Terminal %2, jetzt: %3")
                              .arg(k_.name.isEmpty() ? QString::number(k_.key) : k_.name)
                              .arg(state_.SelectedTerminal)
                              .arg(faceText()));
    ProtectedNote->setVisible(protectedKey());
    radios_[40]->setVisible(state_.TerminalPinOption);
    const bool restricted = restrictedKey();
    // Disables or enables on every load, so buttons locked for one key do not stay locked for the
    // next.
    for (int n : kServiceOnly)
        radios_[static_cast<size_t>(n)]->setEnabled(!restricted);
    // Makes the first Aktual() count as a new kind; without it the bars would keep their default
    // ranges and cut off the loaded values.
    guard_ = true;
    Aktual();
}

void TTermopt::store() { storeKeyEdit(mem_, k_); }

void TTermopt::check(int radio) { radios_[static_cast<size_t>(radio)]->setChecked(true); }

// Common way in for radio buttons and keypad. guard_ has to be set before Aktual(), which reads it
// at the start and clears it at the end.
void TTermopt::setKind(int code, int option) {
    if (filling())
        return;
    guard_ = true;
    k_.code = code;
    k_.option = option;
    Aktual();
}

void TTermopt::RadioButtonClick(int n) {
    for (const Kind& kd : kKinds)
        if (kd.radio == n)
            setKind(kd.code, kd.option);
}

void TTermopt::KeypadClick(int code) { setKind(code, 0); }

void TTermopt::Button12Click() {
    if (filling() || k_.code != 10)
        return;
    // Switches between 0 and 255; whatever else the option holds goes to 255 first.
    k_.option = k_.option == 255 ? 0 : 255;
    Aktual();
}

// What a bar means depends on the current code, so each branch here must match what Aktual() shows
// for that code. guard_ stays off, which leaves range and checked kind of the bar being dragged
// alone.
void TTermopt::SpinChange(int which) {
    if (filling())
        return;
    const int c = k_.code;
    if (which == 1) {
        const int v = Spin1->value();
        // The option of code 92 is split: Spin1 replaces the low four bits and keeps the high
        // ones. Option 0x35 with the bar at 7 becomes 0x37.
        if (c == 92)
            k_.option = (k_.option & 0xF0) | (v & 0x0F);
        else if (c >= 60 && c <= 67)
            k_.code = v;
        else if (spin1HoldsOption(c))
            k_.option = v;
    } else {
        const int v = Spin2->value();
        // Turns the monitor number back into a code across the gap: 40 gives 50, 41 gives 100. For
        // code 92 this bar sets the high four bits, so 0x35 with the bar at 2 becomes 0x25.
        if (isMonitorCode(c))
            k_.code = v <= 40 ? v + 10 : v + 59;
        else if (c == 92)
            k_.option = ((v & 0x0F) << 4) | (k_.option & 0x0F);
        else if (c == 81 || c == 82 || c == 88 || c == 94)
            k_.option = v;
    }
    // These keys store no option, so a bar that sets one is undone at once; bars that change the
    // code still work.
    if (!k_.macroMode && k_.key >= 33 && k_.key <= 40)
        k_.option = 0;
    Aktual();
}

void TTermopt::SpinButton1Click(bool up) {
    if (filling())
        return;
    const int before = k_.code;
    k_.code = up ? keyCodeStepUp(k_.code) : keyCodeStepDown(k_.code);
    // An option means something only for its code: a new code starts at option 0, except
    // between storing and going to a position, which both take the position number.
    const bool samePosition = (before == 81 || before == 82) && (k_.code == 81 || k_.code == 82);
    // At the end of a chain the code does not change and the option survives. From 81 to 82
    // position 12 is kept, from 82 to 84 it is dropped.
    if (k_.code != before && !samePosition)
        k_.option = 0;
    Aktual();
}

// For code 93 the mode is part of the option. Ports use 150 to 157 for permanent, 160 to 167 for
// toggle and 170 to 177 for pulse, the last digit being the port; the collective relay uses 129
// and 130. Changing the mode moves the option by tens and keeps the port: 163 becomes 153 with
// button 41 and 173 with button 42.
void TTermopt::RelayModeClick(int n) {
    if (filling() || k_.code != 93)
        return;
    int& o = k_.option;
    if (n == 41) {
        if (o == 130)
            o = 129;
        else if (o >= 160 && o <= 167)
            o -= 10;
        else if (o >= 170 && o <= 177)
            o -= 20;
    } else if (n == 43) {
        if (o == 129)
            o = 130;
        else if (o >= 150 && o <= 157)
            o += 10;
        else if (o >= 170 && o <= 177)
            o -= 10;
    } else if (n == 42) {
        // No case for 129 and 130: the collective relay has no pulse, and its button is hidden
        // then.
        if (o >= 150 && o <= 157)
            o += 20;
        else if (o >= 160 && o <= 167)
            o += 10;
    }
    {
        // The range has to move along with the mode, because Aktual() sets it only for a new kind:
        // with 150 to 157 still in place, option 163 would be cut to 157. Filling suppresses the
        // signal of the range change, and the block ends before Aktual() starts its own.
        Filling f(*this);
        if (o >= 150 && o <= 157)
            Spin1->setRange(150, 157);
        else if (o >= 160 && o <= 167)
            Spin1->setRange(160, 167);
        else if (o >= 170 && o <= 177)
            Spin1->setRange(170, 177);
    }
    Aktual();
}

void TTermopt::Image5DblClick() { state_.ServiceMenuUnlocked = true; }

// Rebuilds the display from k_. With guard_ set it also clears the texts and sets the ranges;
// otherwise it just follows a value that changed within the current kind. The branches collect
// which controls are needed, and these are shown and positioned together at the end.
void TTermopt::Aktual() {
    Filling f(*this);
    const bool kindChange = guard_;
    auto label = [this](int n) { return labels[static_cast<size_t>(n)]; };
    if (kindChange) {
        for (int n = 2; n <= 6; ++n)
            label(n)->clear();
        Button12->hide();
        check(31);
    }
    const int c = k_.code;
    // A reference, so corrections made below, such as 0 for digits or the macro limit, change the
    // record that store() writes.
    int& n = k_.option;
    bool spin1 = false, spin2 = false, spinButton = false, panel = false;
    // The range is fixed when the kind is chosen. This also keeps a drag inside its kind: with
    // code 93 started at 64 the bar covers 64 to 127 and cannot slip into the options below.
    auto range1 = [&](int lo, int hi) {
        if (kindChange)
            Spin1->setRange(lo, hi);
    };
    if (c <= 9) {
        check(31);
        label(2)->setText(L(319) + " " + num(c) + ".");
        n = 0;
    } else if (c == 10) {
        check(2);
        Button12->show();
        label(3)->setText(L(320));
        label(4)->setText(num(n));
        if (n == 0) {
            label(2)->setText(L(321));
            label(4)->clear();
        } else if (n == 255) {
            label(2)->setText(L(324));
            label(4)->clear();
        }
    } else if (isMonitorCode(c)) {
        check(3);
        spin1 = spin2 = true;
        const int monitor = c <= 50 ? c - 10 : c - 59;
        range1(0, 255);
        if (kindChange) {
            // Range before value, otherwise the monitor number would be cut to the previous range.
            Spin2->setRange(1, 127);
            Spin2->setValue(monitor);
        }
        label(3)->setText(L(325));
        label(4)->setText(num(n));
        label(5)->setText(L(326));
        label(6)->setText(num(monitor));
        if (n != 0) {
            label(2)->setText(L(329) + "  " + num(n) + L(330) + "  " + num(monitor) + ".");
        } else {
            label(4)->clear();
            label(2)->setText(L(327) + " " + num(monitor) + L(328));
        }
    } else if (c == 51) {
        spin1 = true;
        // The upper half of the option means plus, the lower half minus. Plus is shown as option -
        // 127, so 128 reads as 1 and 255 as 128; minus is shown as it is.
        check(n >= 128 ? 4 : 5);
        if (n >= 128)
            range1(128, 255);
        else
            range1(0, 127);
        label(3)->setText(L(331));
        if (n == 0) {
            label(2)->setText(L(332) + L(333) + L(334));
        } else if (n <= 127) {
            label(4)->setText(num(n));
            label(2)->setText(L(335) + "  " + num(n) + L(336) + L(337));
        } else {
            label(4)->setText(num(n - 127));
            label(2)->setText(L(338) + "  " + num(n - 127) + L(339) + L(337));
        }
    } else if (c == 52) {
        // Skips the hidden number 31: areas 1 to 4 are buttons 27 to 30, areas 5 to 8 are 32 to
        // 35. Area 5 gives 27 + 5 = 32; options above 8 check none of the visible ones.
        check(n == 0 ? 36 : n <= 4 ? 26 + n : n <= 8 ? 27 + n : 31);
        label(2)->setText(L(340) + L(341) + L(342));
    } else if (c == 53 || c == 54) {
        spin1 = true;
        check(c == 53 ? 7 : 6);
        range1(0, 127);
        label(3)->setText(L(343));
        label(4)->setText(num(n));
        if (c == 53)
            label(2)->setText(n ? L(344) + L(346) + "  " + num(n) + L(347) : L(344) + L(345));
        else
            label(2)->setText(n ? L(348) + " " + L(346) + num(n) + L(347) : L(348) + L(345));
    } else if (c == 55) {
        spin1 = true;
        check(19);
        range1(0, 32);
        label(3)->setText(L(349));
        if (n == 0) {
            label(2)->setText(L(350));
        } else if (n <= 32) {
            label(2)->setText(L(351) + " " + num(n) + L(352));
            label(4)->setText(L(351) + " " + num(n));
        }
    } else if (c == 56) {
        spin1 = true;
        check(1);
        range1(0, 255);
        label(3)->setText(L(353));
        label(4)->setText(num(n));
        label(2)->setText(n ? L(357) + "  " + num(n) + "." + L(355) + L(356) : L(354) + L(355) + L(356));
    } else if (c == 57 || c == 58) {
        spin1 = true;
        check(c == 57 ? 9 : 8);
        range1(0, 127);
        label(3)->setText(L(358));
        label(4)->setText(num(n));
        if (c == 57)
            label(2)->setText(n ? L(361) + num(n) + "." : L(359) + L(360));
        else
            label(2)->setText(n ? L(363) + num(n) + "." : L(362) + L(360));
    } else if (c == 59) {
        check(20);
        label(2)->setText(L(364));
    } else if (c >= 60 && c <= 67) {
        spin1 = true;
        check(13);
        // Here the bar runs over codes, not options: its value is the code, and the text line
        // follows it from 366 to 373.
        range1(60, 67);
        label(3)->setText(L(365));
        label(4)->setText(L(366 + c - 60));
    } else if (c >= 68 && c <= 71) {
        spinButton = true;
        check(14);
        label(3)->setText(L(374));
        label(4)->setText(L(375 + c - 68));
        label(2)->clear();
    } else if ((c >= 72 && c <= 75) || c == 78 || c == 79) {
        spinButton = true;
        check(18);
        label(3)->setText(L(379));
        // The arrows visit only 73, 75 and 79; the other codes of this branch show an empty text.
        label(4)->setText(c == 73 ? L(381) : c == 75 ? L(383) : c == 79 ? L(384) : QString());
    } else if (c == 76 || c == 77) {
        spinButton = true;
        check(14);
        label(4)->setText(L(c == 76 ? 386 : 387));
    } else if (c == 80) {
        spin1 = true;
        check(15);
        range1(0, 8);
        label(3)->setText(L(389));
        // Texts 0 to 5 are consecutive lines, 6 and 7 are fixed, and 8 continues with the line
        // after those of 0 to 5.
        label(4)->setText(n <= 5 ? L(390 + n)
                          : n == 6 ? QStringLiteral("Color ( NTSC )")
                          : n == 7 ? QStringLiteral(" B / W ( NTSC )")
                          : n == 8 ? L(396)
                                   : QString());
        label(2)->setText(L(397));
    } else if (c == 81 || c == 82) {
        spin2 = spinButton = true;
        check(17);
        if (kindChange)
            Spin2->setRange(0, 99);
        label(3)->setText(L(398));
        if (c == 81) {
            label(4)->setText(L(399));
            if (n) {
                label(2)->setText(L(403));
                label(5)->setText(L(402) + num(n) + ".");
            } else {
                label(2)->setText(L(400) + L(401));
                label(5)->setText(L(402));
            }
        } else {
            label(4)->setText(L(404));
            label(5)->setText(L(402));
            label(2)->setText(n ? L(407) + " " + num(n) + "." : L(405) + L(406));
        }
    } else if (c == 84 || c == 85) {
        spinButton = true;
        check(17);
        label(3)->setText(L(c == 84 ? 408 : 413));
        label(4)->setText(L(c == 84 ? 409 : 414));
        label(5)->clear();
        label(2)->setText(c == 84 ? L(410) + L(411) + L(412) : L(415) + L(416) + L(417));
    } else if (c == 86) {
        spin1 = true;
        check(39);
        range1(1, 23);
        label(3)->setText(L(lang::KeyOptTransmitLabel));
        // A stored option may lie outside 1 to 23; the check keeps it from picking a language line
        // that belongs to something else.
        if (n >= 1 && n <= 23)
            label(2)->setText(L(lang::KeyOptPellaroFirst + n - 1));
    } else if (c == 87) {
        check(40);
        label(2)->setText(L(438));
    } else if (c == 88) {
        spin2 = spinButton = true;
        check(17);
        if (kindChange)
            Spin2->setRange(0, 3);
        label(3)->setText(L(418));
        label(4)->setText(L(419));
        label(5)->clear();
        // The four lines are not consecutive, hence the table; the check below keeps other options
        // from reading past it.
        static const int kLines[] = {420, 549, 550, 551};
        label(2)->setText(n >= 0 && n <= 3 ? L(kLines[n]) : QString());
    } else if (c == 92) {
        spin1 = spin2 = true;
        check(37);
        range1(0, 15);
        if (kindChange)
            Spin2->setRange(0, 9);
        label(3)->setText(L(lang::KeyOptTransmitLabel));
        // The high four bits are the device, 0 meaning none, and the low four the key: option 37
        // is 0x25, device 2 and key 5.
        label(5)->setText(n < 16 ? L(lang::KeyOptTransmitNoDevice) : L(lang::KeyOptTransmitDevice) + num(n >> 4));
        const int key = n & 0x0F;
        label(2)->setText(key >= 1 ? L(lang::KeyOptTransmitKeyFirst + key - 1) : QString());
    } else if (c == 93) {
        spin1 = true;
        // Shows the mode panel, with pulse only where it exists. The mode is checked only for a
        // new kind; after a click on a mode the user's button is already checked.
        auto modes = [&](bool withPulse, int checked) {
            panel = true;
            radios_[42]->setVisible(withPulse);
            if (kindChange)
                check(checked);
        };
        // The option of code 93 selects both kind and number, so the ranges are tested in
        // ascending order. Options 0 to 63 are shown as 1 to 64, and 64 to 127 likewise by
        // subtracting 63.
        if (n <= 63) {
            check(22);
            range1(0, 63);
            label(3)->setText(L(422));
            label(4)->setText(L(423) + num(n + 1) + ".");
            label(2)->setText(L(443));
        } else if (n <= 127) {
            check(21);
            range1(64, 127);
            label(3)->setText(L(421));
            label(4)->setText(L(423) + num(n - 63) + ".");
            label(2)->setText(L(443));
        } else if (n == 128) {
            check(26);
            // Collective relays have no number to choose, so the bar is hidden.
            spin1 = false;
            label(2)->setText(L(429));
        } else if (n == 129 || n == 130) {
            check(25);
            spin1 = false;
            modes(false, n == 129 ? 41 : 43);
            label(2)->setText(L(428));
        } else if (n >= 140 && n <= 147) {
            check(24);
            range1(140, 147);
            label(3)->setText(L(426));
            label(4)->setText(L(423) + num(n - 140));
            label(2)->setText(L(427) + num(n - 140) + ".");
        } else if (n >= 150 && n <= 177 && n % 10 <= 7) {
            check(23);
            // Integer division cuts off the port: 163 gives base 160 and port 3. The last digit
            // was limited to 7 above, so 158 does not come in here.
            const int base = n / 10 * 10;
            range1(base, base + 7);
            modes(true, base == 150 ? 41 : base == 160 ? 43 : 42);
            label(3)->setText(L(424));
            label(4)->setText(L(423) + num(n - base));
            label(2)->setText(L(425) + num(n - base) + ".");
        } else {
            spin1 = false;
        }
    } else if (c == 94) {
        spin2 = true;
        check(38);
        const int maximum = link_.MatrixType == 4 ? 32 : 8;
        // Limits the stored number itself, not just the display: 20 becomes 8 on a matrix whose
        // type is not 4, and OK then writes 8.
        n = std::min(n, maximum);
        if (kindChange)
            Spin2->setRange(0, maximum);
        label(2)->setText(L(439));
        label(5)->setText(n ? L(440) + num(n) + L(441) : L(link_.MatrixType == 4 ? 444 : 442));
    } else if (c == 95) {
        check(16);
        label(2)->setText(L(430));
    } else if (c == 96 || c == 97) {
        check(c == 96 ? 11 : 12);
        label(2)->setText(L(c == 96 ? 431 : 433) + L(432));
    } else if (c == 98) {
        spin1 = true;
        check(10);
        range1(0, 99);
        label(3)->setText(L(434));
        if (n) {
            label(4)->setText(num(n));
            label(2)->setText(L(436) + "  " + num(n) + ".");
        } else {
            label(4)->clear();
            label(2)->setText(L(435));
        }
    } else if (c == 99) {
        check(31);
        label(2)->setText(L(437));
    }
    // The flags start as false, so a branch names only what it needs and controls of the previous
    // kind disappear by themselves.
    Spin1->setVisible(spin1);
    Spin2->setVisible(spin2);
    SpinButton1->setVisible(spinButton);
    Panel1->setVisible(panel);
    Button12->setVisible(c == 10);

    // Positions.
    if (c == 92) {
        // Values are set last, when the ranges fit, and still under Filling, so SpinChange does
        // not write them back into k_. Code 92 comes first because both its bars share one option.
        Spin1->setValue(n & 0x0F);
        Spin2->setValue(n >> 4);
    } else if (spin1HoldsOption(c)) {
        if (n != 255)
            Spin1->setValue(n);
    } else if (c >= 60 && c <= 99) {
        // Spin1 matters here for codes 60 to 67, where it holds the code; Spin2 takes the option
        // for positions and macros.
        Spin1->setValue(c);
        Spin2->setValue(n);
    }
    // From here on, changes count as moves within the kind until load() or setKind() sets the
    // guard again.
    guard_ = false;
    if (!state_.PinLockEngaged)
        OKBtn->setFocus();
}

}  // namespace kx
