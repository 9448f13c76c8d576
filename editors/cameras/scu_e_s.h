// TSCU_IN_Sel: the grid of camera buttons; a button opens the SCU settings of its camera.
#pragma once

#include "editors/editor_support.h"

#include <QTabWidget>
#include <array>

namespace kx {

inline constexpr int ScuGridCameras = 512;
inline constexpr int TelemetryProtocolsAddr = 0x9810;  // bank 3, ports 1..4

class TSCU_IN_Sel : public FormDialog {
    Q_OBJECT
public:
    TSCU_IN_Sel(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormShow() override;
    void RadioButton1Click(int camera);

    QPushButton* cameraButton(int camera) const { return buttons_[static_cast<size_t>(camera - 1)]; }
    QTabWidget* TabbedNotebook1;

private:
    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    std::array<QPushButton*, ScuGridCameras> buttons_{};
    std::array<uint8_t, 4> protocols_{};
};

}  // namespace kx
