// TText_sel_f: the camera grid of the camera texts: five pages of buttons for cameras 1..512;
// a button opens the text dialog of its camera.
#pragma once

#include "editors/editor_support.h"

#include <QTabWidget>
#include <vector>

namespace kx {

class TText_sel_f : public FormDialog {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 512;
    static constexpr int LastTextCamera = 510;  // cameras 511 and 512 have no text memory

    TText_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Reads the base parameters and shows the buttons of the cameras that exist.
    void FormShow() override;
    // A camera button: opens the text dialog of its camera modally.
    void RadioButton1Click(int camera);

    QTabWidget* TabbedNotebook1;
    std::vector<QPushButton*> buttons;  // Button101.. for cameras 1..512

private:
    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
};

}  // namespace kx
