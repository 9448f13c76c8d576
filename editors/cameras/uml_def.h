// TUML_DEF_DLG: one of the 32 sequence tables, 32 positions of camera, sub-central and dwell
// factor. The dialog stores the table whenever it closes, by OK or by Cancel.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <QLineEdit>
#include <array>

namespace kx {

inline constexpr int SequenceTableBase = 0xD78D;
inline constexpr int SequenceTableSize = 64;
inline constexpr int SequencePositions = 32;

inline int sequenceTableAddress(int table) { return SequenceTableBase + SequenceTableSize * (table - 1); }

// The working table: the camera of each position as a 16-bit number (its high byte in bank 3
// on type 5), the odd byte of each position, and on type 5 the bank-3 table as read.
struct SequenceTable {
    std::array<int, SequencePositions> camera{};
    std::array<uint8_t, SequencePositions> odd{};
    std::array<uint8_t, SequenceTableSize> bank3{};
};

SequenceTable loadSequenceTable(MatrixAccess& mem, int table, bool type5);
// Bank 1: [camera low byte][odd byte] per position. Type 5 also bank 3: [camera high byte]
// [bank-3 odd byte as read].
void storeSequenceTable(MatrixAccess& mem, int table, const SequenceTable& t, bool type5);

// Dwell factor buttons 0..3 (×1, ×2, ×4, ×8) ↔ bits 5..7 of the odd byte (000, 001, 011, 111);
// another pattern selects no button (-1).
int dwellFactorButton(uint8_t odd);
uint8_t withDwellFactor(uint8_t odd, int button);
// Bits 0..4 of the odd byte := the sub-central; a value above 31 becomes 0.
uint8_t withSubCentral(uint8_t odd, int subCentral);

class TUML_DEF_DLG : public EditorDialog {
    Q_OBJECT
public:
    TUML_DEF_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int table, QWidget* parent = nullptr);

    // The n-th radio button (1..128 in creation order) sets the dwell factor of its position.
    void RadioButton1Click(int n);
    // Closing by Cancel stores the table too.
    void reject() override;

    const SequenceTable& table() const { return t_; }
    QLabel* CloseNote;  // says that closing stores the table, Cancel too
    QLineEdit* cameraEdit(int position) const { return cameraEdits_[static_cast<size_t>(position - 1)]; }
    QLineEdit* subCentralEdit(int position) const { return subEdits_[static_cast<size_t>(position - 1)]; }

protected:
    void load() override;
    void store() override;

private:
    // Takes the edits into the working table; false (and a message naming the position) when
    // an edit does not hold a number the table can store.
    bool takeEdits();
    void okClicked() override;
    // Type 5 keeps the cameras' high bytes in bank 3: only where the connection reaches it.
    bool type5() const { return link_.MatrixType == 5 && link_.reachable(3, mem::Sequences); }

    int table_;
    SequenceTable t_;
    std::array<QLineEdit*, SequencePositions> cameraEdits_{};
    std::array<QLineEdit*, SequencePositions> subEdits_{};
    std::array<std::array<QRadioButton*, 4>, SequencePositions> factorButtons_{};
};

}  // namespace kx
