/*
 * Turns one 64-byte sequence table into 32 rows of edits and dwell buttons, and back. Two
 * functions carry the bytes between the matrix banks and a SequenceTable, and small bit helpers
 * split the odd byte into sub-central and dwell factor. In the dialog, load() fills t_ and the
 * controls. A radio click changes t_ at once, while typed text reaches it only through
 * takeEdits(), which therefore has to run before store() writes what t_ holds.
 */
#include "editors/cameras/uml_def.h"

#include "common/language_lines.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kx {

namespace {
// Indexed by button 0..3 and already in place at bits 5..7, so an entry compares directly with odd
// & 0xE0. The patterns 0x40, 0x80, 0xA0 and 0xC0 match no button.
constexpr uint8_t kFactorBits[4] = {0x00, 0x20, 0x60, 0xE0};
}

SequenceTable loadSequenceTable(MatrixAccess& mem, int table, bool type5) {
    SequenceTable t;
    // Tables count from 1 and lie 64 bytes apart: table 2 starts at 0xD78D + 64 = 0xD7CD. Both
    // banks use this address.
    const int a = sequenceTableAddress(table);
    const QByteArray b1 = mem.read(a, SequenceTableSize, 1);
    for (int p = 0; p < SequencePositions; ++p) {
        t.camera[static_cast<size_t>(p)] = static_cast<uint8_t>(b1[2 * p]);
        t.odd[static_cast<size_t>(p)] = static_cast<uint8_t>(b1[2 * p + 1]);
    }
    if (type5) {
        const QByteArray b3 = mem.read(a, SequenceTableSize, 3);
        for (int i = 0; i < SequenceTableSize; ++i)
            t.bank3[static_cast<size_t>(i)] = static_cast<uint8_t>(b3[i]);
        // Needs the low bytes from bank 1 in place: 0x2C there and 1 in bank 3 give 44 + 256 =
        // 300.
        for (int p = 0; p < SequencePositions; ++p)
            t.camera[static_cast<size_t>(p)] += 256 * t.bank3[static_cast<size_t>(2 * p)];
    }
    return t;
}

void storeSequenceTable(MatrixAccess& mem, int table, const SequenceTable& t, bool type5) {
    const int a = sequenceTableAddress(table);
    QByteArray b1, b3;
    for (int p = 0; p < SequencePositions; ++p) {
        b1.append(static_cast<char>(t.camera[static_cast<size_t>(p)] & 0xFF));
        b1.append(static_cast<char>(t.odd[static_cast<size_t>(p)]));
        // The high byte comes from camera, not from bank3[2 * p], so a changed camera number needs
        // no update of bank3. Camera 300 goes out as 0x2C in bank 1 and 0x01 here.
        b3.append(static_cast<char>((t.camera[static_cast<size_t>(p)] >> 8) & 0xFF));
        b3.append(static_cast<char>(t.bank3[static_cast<size_t>(2 * p + 1)]));
    }
    mem.write(a, b1, 1);
    if (type5)
        mem.write(a, b3, 3);
}

int dwellFactorButton(uint8_t odd) {
    for (int i = 0; i < 4; ++i)
        if ((odd & 0xE0) == kFactorBits[i])
            return i;
    return -1;
}

// Leaves the sub-central in bits 0..4 alone: 0x45 with button 3 becomes 0x05 | 0xE0 = 0xE5.
// Masking the button keeps the index within the four entries.
uint8_t withDwellFactor(uint8_t odd, int button) {
    return static_cast<uint8_t>((odd & 0x1F) | kFactorBits[button & 3]);
}

uint8_t withSubCentral(uint8_t odd, int subCentral) {
    // A larger number would spill into the dwell bits: 40 is 0x28 and would set bit 5. So 0x65
    // with 40 gives 0x60, and with 7 it gives 0x67.
    if (subCentral > 31 || subCentral < 0)
        subCentral = 0;
    return static_cast<uint8_t>((odd & 0xE0) | subCentral);
}

TUML_DEF_DLG::TUML_DEF_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int table, QWidget* parent)
    : EditorDialog(state, link, prompts, QStringLiteral("UML_DEF_DLG"), QStringLiteral("tabellenumlauf.html"), parent),
      table_(table) {
    setWindowTitle(text(lang::SequenceTableTitle, "Tabellenumlauf 1..32:") + QLatin1Char(' ') + QString::number(table));

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("TabbedNotebook1"));
    static const char* pageDefaults[4] = {"Position 1..8", "Position 9..16", "Position 17..24", "Position 25..32"};
    // Both counters run on across the pages: position p owns Edit 2p-1 and 2p and radio buttons
    // 4p-3 to 4p. RadioButton1Click() calculates back from this numbering.
    int radio = 0, edit = 0;
    for (int page = 0; page < 4; ++page) {
        auto* w = new QWidget(tabs);
        auto* grid = new QGridLayout(w);
        for (int k = 0; k < 8; ++k) {
            const int p = page * 8 + k + 1;
            auto* panel = new QGroupBox(QStringLiteral("%1").arg(p), w);
            panel->setObjectName(QStringLiteral("Panel%1").arg(p));
            auto* g = new QGridLayout(panel);
            auto* cam = new QLineEdit(panel);
            cam->setObjectName(QStringLiteral("Edit%1").arg(++edit));
            cam->setMaxLength(5);
            cam->setFixedWidth(52);
            auto* sub = new QLineEdit(panel);
            sub->setObjectName(QStringLiteral("Edit%1").arg(++edit));
            sub->setMaxLength(3);
            sub->setFixedWidth(40);
            cameraEdits_[static_cast<size_t>(p - 1)] = cam;
            subEdits_[static_cast<size_t>(p - 1)] = sub;
            g->addWidget(new QLabel(text(lang::SequenceTableCamera, "Kamera Nr.:"), panel), 0, 0);
            g->addWidget(cam, 0, 1);
            g->addWidget(new QLabel(text(lang::SequenceTableSub, "Sub-Z.:"), panel), 0, 2);
            g->addWidget(sub, 0, 3);
            g->addWidget(new QLabel(text(lang::SequenceTableDwell, "Standzeit:"), panel), 1, 0);
            auto* factors = new QHBoxLayout;
            auto* group = new QButtonGroup(panel);
            static const char* captions[4] = {"x 1", "x 2", "x 4", "x 8"};
            for (int f = 0; f < 4; ++f) {
                const int n = ++radio;
                auto* rb = makeRadioButton(QStringLiteral("RadioButton%1").arg(n), QString::fromLatin1(captions[f]), panel);
                group->addButton(rb);
                factorButtons_[static_cast<size_t>(p - 1)][static_cast<size_t>(f)] = rb;
                factors->addWidget(rb);
                // The signal clicked follows the user's action, not setChecked(), so load() does
                // not trigger it.
                connect(rb, &QRadioButton::clicked, this, [this, n] { RadioButton1Click(n); });
            }
            g->addLayout(factors, 1, 1, 1, 3);
            grid->addWidget(panel, k / 2, k % 2);
        }
        // The page captions have to be four consecutive language lines, starting at
        // SequenceTablePage1.
        tabs->addTab(w, text(lang::SequenceTablePage1 + page, pageDefaults[page]));
    }
    // Closing stores the table, Cancel too (see reject()): the dialog says so beside its buttons.
    const QString closeNote = text(lang::SequenceCloseNote, "Die Tabelle wird beim Schließen gespeichert, auch mit Abbruch.");
    CloseNote = makeLabel(QStringLiteral("CloseNote"), closeNote, this);
    CancelBtn->setToolTip(closeNote);
    auto* bottom = buttonRow();
    bottom->insertWidget(0, CloseNote);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TUML_DEF_DLG::load() {
    t_ = loadSequenceTable(mem_, table_, type5());
    for (int p = 0; p < SequencePositions; ++p) {
        const uint8_t odd = t_.odd[static_cast<size_t>(p)];
        cameraEdits_[static_cast<size_t>(p)]->setText(QString::number(t_.camera[static_cast<size_t>(p)]));
        subEdits_[static_cast<size_t>(p)]->setText(QString::number(odd & 0x1F));
        // With -1 all four buttons stay unchecked. The odd byte remains in t_, so such a pattern
        // is stored again unchanged in bits 5..7 unless the user picks a button.
        const int f = dwellFactorButton(odd);
        for (int i = 0; i < 4; ++i) {
            // A radio button can only be cleared with its group's exclusivity off.
            QRadioButton* rb = factorButtons_[static_cast<size_t>(p)][static_cast<size_t>(i)];
            rb->group()->setExclusive(false);
            rb->setChecked(i == f);
            rb->group()->setExclusive(true);
        }
    }
}

void TUML_DEF_DLG::RadioButton1Click(int n) {
    if (filling())
        return;
    // Button 8 gives index 1 and remainder 0, hence factor button 3 (x 8) of position 2; button 5
    // gives the same position and factor button 0.
    const int p = (n - 1) / 4;
    static constexpr int byRemainder[4] = {3, 0, 1, 2};  // n mod 4 = 0 → ×8, 1 → ×1, 2 → ×2, 3 → ×4
    t_.odd[static_cast<size_t>(p)] = withDwellFactor(t_.odd[static_cast<size_t>(p)], byRemainder[n % 4]);
}

bool TUML_DEF_DLG::takeEdits() {
    const int maxCamera = type5() ? 0xFFFF : 255;
    // The entries gather in a copy, so an error at position 20 does not leave t_ half updated.
    // Starting from t_ keeps the dwell factors and the bank-3 bytes.
    SequenceTable t = t_;
    for (int p = 0; p < SequencePositions; ++p) {
        bool okCamera = false, okSub = false;
        const int camera = cameraEdits_[static_cast<size_t>(p)]->text().trimmed().toInt(&okCamera, 10);
        const int sub = subEdits_[static_cast<size_t>(p)]->text().trimmed().toInt(&okSub, 10);
        // toInt() also fails on empty text, so each position needs both numbers. A sub-central
        // above 31 passes here and becomes 0 in withSubCentral().
        if (!okCamera || camera < 0 || camera > maxCamera || !okSub || sub < 0) {
            prompts_.message(this, text(lang::MsgSequenceEntryInvalid,
                                        "Position %1: \"%2\" / \"%3\" ist keine gültige Kamera- bzw. Sub-Zentralen-Nummer "
                                        "(Kamera 0..%4). Die Tabelle wurde nicht gespeichert.")
                                       .arg(p + 1)
                                       .arg(cameraEdits_[static_cast<size_t>(p)]->text(), subEdits_[static_cast<size_t>(p)]->text())
                                       .arg(maxCamera));
            return false;
        }
        t.camera[static_cast<size_t>(p)] = camera;
        t.odd[static_cast<size_t>(p)] = withSubCentral(t.odd[static_cast<size_t>(p)], sub);
    }
    t_ = t;
    return true;
}

void TUML_DEF_DLG::okClicked() {
    // Edits that are no number stop OK with a message naming the position; the dialog stays
    // open. After a failed read the fields are empty and the write is refused anyway.
    if (!mem_.readFailedSinceOpening() && !takeEdits())
        return;
    storeAndClose();
}

void TUML_DEF_DLG::reject() {
    if (link_.operationInProgress())
        return;
    // Closing stores the table as well, unless the PIN lock is engaged or the table could not be
    // read (nothing may be written then; the opening said so). A table with an unusable entry is
    // not stored.
    const WriteRefusal refusal = mem_.writeRefusal();
    // The order matters: takeEdits() may show a message, so it runs only when a write is possible
    // and the dialog is visible. Whether it fails or the transfer does, the user is told and the
    // dialog still closes.
    if (refusal != WriteRefusal::Locked && refusal != WriteRefusal::ReadFailed && isVisible() && takeEdits())
        runTransfer([this] { store(); });
    EditorDialog::reject();
}

void TUML_DEF_DLG::store() { storeSequenceTable(mem_, table_, t_, type5()); }

}  // namespace kx
