// TSCU_IN_F: the SCU settings of one camera: its SCU address, the SCU flags of its camera-table
// entry, its telemetry port (second-generation types) and its QUORBIT live input.
#pragma once

#include "editors/editor_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <array>

namespace kx {

inline constexpr int ScuAddressBase = 0xC6AE;
inline constexpr int QuorbitInputBase = 0xC2EF;
inline constexpr int QuorbitNumberBase = 0xC42F;
inline constexpr int QuorbitKwBase = 0xC56F;
inline constexpr int TelemetryPortBase = 0x9850;  // bank 3
inline constexpr int CameraTableBase = 0x9800;
// The bits of the camera-table byte this dialog owns: 1 SCU, 2 electronic only, 3 position,
// 5 variable speed.
inline constexpr uint8_t ScuHasScu = 0x02, ScuElectronic = 0x04, ScuPosition = 0x08, ScuVariableSpeed = 0x20;
inline constexpr uint8_t ScuOwnedBits = ScuHasScu | ScuElectronic | ScuPosition | ScuVariableSpeed;

inline int cameraTableAddress(int camera) { return CameraTableBase + 2 * (camera - 1); }

struct ScuCamera {
    int address = 1;       // 1..254; a stored 0 reads as the camera number
    uint8_t flags = 0;     // the camera-table byte as read, edited in the owned bits
    uint8_t quorbitInput = 0, quorbitNumber = 0, quorbitKw = 0;
    int port = 0;          // 0..4 ("Port1".."Port 4", "TTY out")
};

ScuCamera loadScuCamera(MatrixAccess& mem, int camera, int matrixType);
// In the order of OK: address, camera-table byte (read again, only the owned bits replaced),
// the three QUORBIT bytes, on type 4 the port.
void storeScuCamera(MatrixAccess& mem, int camera, const ScuCamera& c, int matrixType);
// Without an SCU the camera is neither SCU- nor electronically controlled (bits 1 and 2 clear).
uint8_t scuFlagsRefreshed(uint8_t flags);
// prefix ("2.SCU-Kreis:Nr." in the design language) and address − 127 from 128 on, else empty.
QString secondCircuitText(int address, const QString& prefix = QStringLiteral("2.SCU-Kreis:Nr."));
// Protocol names of the telemetry port codes 1..8; other codes give an empty text.
QString telemetryProtocolName(uint8_t code);

class TSCU_IN_F : public EditorDialog {
    Q_OBJECT
public:
    TSCU_IN_F(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int camera,
              const std::array<uint8_t, 4>& protocols, QWidget* parent = nullptr);

    void aktual();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void SpinEdit1Change(int v);
    void SpinEdit2Change(int v);

    const ScuCamera& work() const { return c_; }

    QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit3, *SpinEdit4, *SpinEdit5;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    QLabel *Label1, *Label2;
    QGroupBox *Panel1, *Panel2;
    std::array<QRadioButton*, 5> portButtons{};
    std::array<QLabel*, 4> protocolLabels{};

protected:
    void load() override;
    void store() override;

private:
    bool secondGeneration() const { return link_.MatrixType == 4 || link_.MatrixType == 5; }

    int camera_;
    std::array<uint8_t, 4> protocols_;
    ScuCamera c_;
};

}  // namespace kx
