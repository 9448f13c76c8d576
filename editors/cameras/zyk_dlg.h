// TZyk_dlg_f: the cameras excluded from one monitor's camera sequence. One bit per camera,
// cameras 1..255 in bank 1 and 256..510 in bank 2 at the same address.
#pragma once

#include "editors/editor_support.h"

#include <array>

namespace kx {

inline constexpr int CameraMaskBase = 0xC7AD;
inline constexpr int CameraMaskSize = 32;
inline constexpr int MaskCameras = 510;

inline int cameraMaskAddress(int monitor) { return CameraMaskBase + CameraMaskSize * (monitor - 1); }

// The working mask: bytes 0..31 from bank 1 (cameras 1..255), 32..63 from bank 2 (256..510).
using CameraMask = std::array<uint8_t, 2 * CameraMaskSize>;

// Byte and bit of camera c (1..510) in the working mask.
inline int maskByte(int camera) { return camera <= 255 ? (camera - 1) / 8 : CameraMaskSize + (camera - 256) / 8; }
inline int maskBit(int camera) { return camera <= 255 ? (camera - 1) % 8 : (camera - 256) % 8; }
inline bool cameraExcluded(const CameraMask& m, int camera) {
    return (m[static_cast<size_t>(maskByte(camera))] >> maskBit(camera)) & 1;
}
inline void toggleCamera(CameraMask& m, int camera) {
    m[static_cast<size_t>(maskByte(camera))] ^= static_cast<uint8_t>(1 << maskBit(camera));
}
// Bank 2 holds cameras 256..510; it is used when the matrix has 256 cameras or more.
inline bool maskUsesBank2(int cameraCount) { return cameraCount >= 256; }

CameraMask loadCameraMask(MatrixAccess& mem, int monitor, int cameraCount);
void storeCameraMask(MatrixAccess& mem, int monitor, const CameraMask& m, int cameraCount);

class TZyk_dlg_f : public EditorDialog {
    Q_OBJECT
public:
    TZyk_dlg_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int monitor, QWidget* parent = nullptr);

    void CheckBox1Click(int camera);
    void Button1Click();  // "Alle frei"
    void Button2Click();  // "Alle sperren"

    const CameraMask& mask() const { return mask_; }
    QCheckBox* cameraBox(int camera) const { return boxes_[static_cast<size_t>(camera - 1)]; }

protected:
    void load() override;
    void store() override;

private:
    void setBoxes();
    void setAll(uint8_t value);

    int monitor_;
    CameraMask mask_{};
    std::array<QCheckBox*, MaskCameras> boxes_{};
};

}  // namespace kx
