// TMeld_Dlg: one alarm detector line: active, contact type, automatic timer reset, the alarm
// areas it is armed in, its camera group and alarm positions; on the second generation the
// extension record in bank 3 (4), on type 4 also the alarm positions of cameras 2..8.
#pragma once

#include "editors/alarms/alarm.h"
#include "editors/editor_support.h"

#include <QLabel>
#include <QTabWidget>
#include <array>

namespace kx {

inline constexpr int MaxDetectorLines = 510;

struct DetectorLineAddress {
    int address;
    int bank;           // main record
    int extensionBank;  // second generation
};
DetectorLineAddress detectorLineAddress(int line);
inline int groupPositionAddress(int line) { return mem::GroupAlarmPositions + 8 * (line - 1); }
// The largest camera number a group entry can hold: cameras 1..4 have a high byte on type 5 only.
inline int groupCameraMaximum(const LinkState& link) { return link.Type5Flag ? 999 : 255; }

struct DetectorLine {
    int line = 1;
    std::array<uint8_t, 8> main{};
    std::array<int, 4> cameras{};      // cameras 1..4
    std::array<uint8_t, 8> ext{};      // extension record
    std::array<uint8_t, 8> positions{};  // type 4: byte 1..7 = alarm positions of cameras 2..8
    uint8_t timerBase = 0;
    std::array<AlarmAreaRecord, 16> areas{};

    bool active() const { return main[0] & 0x01; }
    bool breakContact() const { return main[0] & 0x02; }
    int timerFactor() const { return main[0] >> 4; }
    void timerDown() {
        if (main[0] >= 16)
            main[0] -= 16;
    }
    void timerUp() {
        if (main[0] < 240)
            main[0] += 16;
    }
};

DetectorLine loadDetectorLine(MatrixAccess& mem, int line);
void storeDetectorLine(MatrixAccess& mem, const DetectorLine& d);

class TMeld_Dlg : public EditorDialog {
    Q_OBJECT
public:
    TMeld_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int line, QWidget* parent = nullptr);

    void aktual();
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox13Click(int area);  // all sixteen area boxes
    void SpinButton1DownClick();
    void SpinButton1UpClick();

    const DetectorLine& working() const { return d_; }
    QCheckBox* areaBox(int area) const { return areaBoxes_[static_cast<size_t>(area - 1)]; }
    QSpinBox* spinEdit(int n) const { return spins_[static_cast<size_t>(n - 1)]; }

    QCheckBox* CheckBox1;
    QRadioButton *RadioButton1, *RadioButton2;
    SpinButton* SpinButton1;
    QLabel *Label1, *Label2, *Label3, *Label8, *Label13;
    QTabWidget* TabbedNotebook1;

protected:
    void load() override;
    void store() override;

private:
    int line_;
    DetectorLine d_;
    std::array<QCheckBox*, 16> areaBoxes_{};
    std::array<QSpinBox*, 16> spins_{};
    std::vector<QWidget*> qiv2Only_;
};

}  // namespace kx
