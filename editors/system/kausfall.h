// TKausfall_f: which camera inputs are evaluated for signal loss. Bit 4 of the first byte of a
// camera's entry in the camera table is set when the input is not evaluated.
#pragma once

#include "editors/editor_support.h"

#include <QCheckBox>
#include <QTabWidget>
#include <array>

namespace kx {

inline constexpr int SignalTestInputs = 255;
inline constexpr uint8_t NoSignalTestBit = 0x10;
// The camera table is handled in two blocks of 255 bytes: cameras 1..128 and 129..255.
inline constexpr int SignalBlockSize = 255;
inline constexpr uint16_t SignalBlock1 = mem::CameraTable;          // cameras 1..128
inline constexpr uint16_t SignalBlock2 = mem::CameraTable + 0x100;  // cameras 129..255
inline constexpr int SignalBlock2First = 129;

struct SignalTestStates {
    int cameraCount = 0;
    std::array<bool, SignalTestInputs + 1> evaluated{};  // index = camera 1..255
};

// The camera count (on type 5 with its high byte from bank 3) and the states of the cameras
// the count covers; the block of cameras 129..255 is read only when the count reaches it.
// Sets the link's CameraCount.
SignalTestStates loadSignalTest(MatrixAccess& mem);
// Sets bit 4 of each camera's first byte in a block: cameras first..last, the block starting
// with camera first.
void applySignalStates(QByteArray& block, const SignalTestStates& s, int first, int last);
// Reads each block again, changes bit 4 of its cameras and writes it in two halves; the block
// of cameras 129..255 only when the count reaches it. Stops at a failed read.
void storeSignalTest(MatrixAccess& mem, const SignalTestStates& s);

class TKausfall_f : public EditorDialog {
    Q_OBJECT
public:
    TKausfall_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // The shared handler of CheckBox1..CheckBox255.
    void CheckBox1Click(int camera);

    QCheckBox* checkBox(int camera) const { return boxes_[static_cast<size_t>(camera)]; }
    const SignalTestStates& working() const { return s_; }

    QTabWidget* TabbedNotebook1;

protected:
    void load() override;
    void store() override;

private:
    std::array<QCheckBox*, SignalTestInputs + 1> boxes_{};
    SignalTestStates s_;
};

}  // namespace kx
