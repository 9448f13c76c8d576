// TBASIS_DLG: the base parameters: camera and monitor counts, terminal addressing, camera
// failure handling, collective relay mode, video standard and the on-screen text chip.
#pragma once

#include "editors/editor_support.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

namespace kx {

// SystemBlock bytes of this dialog.
inline constexpr uint16_t IgnoreSignalTestAddr = mem::SystemBlock + 53;
inline constexpr uint16_t LockFailedCamerasAddr = mem::SystemBlock + 58;
inline constexpr uint16_t FixedTerminalsAddr = mem::SystemBlock + 65;
inline constexpr uint16_t LanRouterAddr = mem::SystemBlock + 66;
inline constexpr uint16_t StoreSwitchingStateAddr = mem::SystemBlock + 75;
inline constexpr uint16_t VideoStandardAddr = mem::SystemBlock + 83;
inline constexpr uint16_t RelayModeAddr = mem::SystemBlock + 43;
inline constexpr uint16_t OsdChipAddr = mem::SystemBlock + 1005;
inline constexpr uint16_t TopTerminalAddr = mem::BaseParamBlock + 13;  // 0xBC6B
// The output records end where the camera count begins: 127 records of 16 bytes.
inline constexpr int MaxOutputRecords = (mem::CameraCountAddr - mem::VideoOutputs) / mem::OutputRecordSize;
inline constexpr int CameraLimitOffset = 3;  // camera limit byte inside an output record

// Collective relay mode: bits 2..3 of its byte; the other six bits belong to other settings.
struct RelayByte {
    uint8_t preserved = 0;  // the byte's bits outside 0x0C
    int mode = 0;           // 0, 4 or 12
};
// A stored 8 (bit 3 alone) reads as 12.
RelayByte decodeRelayByte(uint8_t b);
uint8_t encodeRelayByte(const RelayByte& r);
// 0 -> 4 -> 12 -> 0.
int nextRelayMode(int mode);
// The language line of a mode's text.
int relayModeTextLine(int mode);

// The working copy of the dialog.
struct BaseParameters {
    int cameraCount = 0;        // low byte at 0xB7F0; on type 5 the high byte in bank 3
    int monitorCount = 0;       // 0xB7F1
    uint8_t topTerminal = 0;    // 0xBC6B
    uint8_t fixedTerminals = 0;  // SystemBlock+65
    bool lanRouter = false;      // SystemBlock+66
    bool ignoreSignalTest = false;     // SystemBlock+53 == 1
    bool lockFailedCameras = false;    // SystemBlock+58 != 0
    bool storeSwitchingState = false;  // SystemBlock+75 == 1
    bool ntsc = false;                 // SystemBlock+83 != 0
    bool osdChip = false;              // SystemBlock+1005 != 0
    RelayByte relay;                   // SystemBlock+43
};

// Reads in the order of the dialog's show, beginning with ReadBaseParameters.
BaseParameters loadBaseParameters(MatrixAccess& mem);
// Writes in the order of OK. copyToOutputs writes the camera count into the camera limit byte
// of every output (at most the 127 records that exist). Sets the link's counts to the values
// written.
void storeBaseParameters(MatrixAccess& mem, const BaseParameters& p, bool copyToOutputs);
// The largest camera count the matrix can store: two bytes on type 5, one byte otherwise.
int cameraCountMaximum(const LinkState& link);
// The same over the connection in use: 255 when it cannot reach bank 3.
int cameraCountMaximum(const MatrixLink& link);

class TBASIS_DLG : public EditorDialog {
    Q_OBJECT
public:
    TBASIS_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Handlers
    void SpinEdit1Change(int value);
    void SpinEdit2Change(int value);
    void SpinEdit3Change(int value);
    void SpinEdit4Change(int value);
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox4Click();
    void Button1Click();  // steps the relay mode
    void Button2Click();  // signal test per input

    const BaseParameters& working() const { return p_; }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QSpinBox* SpinEdit3;
    QSpinBox* SpinEdit4;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QPushButton* Button1;
    QPushButton* Button2;
    QFrame* Panel1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

protected:
    void load() override;
    void store() override;

private:
    void showRelayMode();

    BaseParameters p_;
    bool copyToOutputs_ = false;  // CheckBox3: the camera count goes into every output too
};

}  // namespace kx
