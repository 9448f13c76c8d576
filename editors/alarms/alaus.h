// TAl_Aus_Dlg: how one video output reacts to alarms (alarm switching, areas, chain, cameras
// per alarm, push or series, recorder output, terminal, reset reach, after-alarm picture).
// Edits the alarm output diagram's copy of the output record; writes nothing to the matrix.
#pragma once

#include "editors/alarms/alarm_output_bytes.h"
#include "editors/editor_support.h"

#include <QLabel>
#include <array>

namespace kx {

class TAl_Aus_Dlg : public SubDialog {
    Q_OBJECT
public:
    // position: 1..16 on the page; the output is page.First + position − 1.
    TAl_Aus_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, OutputPageState& page, int position,
                QWidget* parent = nullptr);

    void Aktual();
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox10Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormDblClick();

    const alarmout::AlarmSwitching& working() const { return w_; }
    int maxChain() const { return maxChain_; }
    QCheckBox* areaBox(int area) const { return areaBoxes_[static_cast<size_t>(area - 1)]; }

    QCheckBox *CheckBox1, *CheckBox10;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *Button1, *Button2, *Button3;
    SpinButton *SpinButton1, *SpinButton2, *SpinButton3, *SpinButton4, *SpinButton5;
    QLabel *Label2, *Label3, *Label8, *Label9, *Label10, *Label11, *Label12, *Label13;

protected:
    void fill() override;
    // Puts the working copy into the page copy, marks the page changed, closes.
    void okClicked() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void stepped(const std::function<void()>& change);
    int output() const { return page_.First + position_ - 1; }

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    OutputPageState& page_;
    int position_;
    alarmout::AlarmSwitching w_;
    int maxChain_ = 12;
    std::array<QCheckBox*, 16> areaBoxes_{};
};

}  // namespace kx
