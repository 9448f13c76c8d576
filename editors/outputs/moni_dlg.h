// TMoni_dlg1: the switching behaviour of one video output (manual switching, automatic camera
// sequence, camera text). It edits one record of the program-wide output page; nothing reaches
// the matrix until the output diagram writes the page.
#pragma once

#include "editors/editor_support.h"
#include "editors/outputs/output_record.h"

#include <QLabel>
#include <QSpinBox>

namespace kx {

namespace outputs {

// Byte 4 bits 0..1 after "freigegeben" is clicked: 0 → 1, 1 → 0, 2 → 0, 3 → 1; other bits kept.
uint8_t toggleReleased(uint8_t sequenceByte);
// Byte 4 bits 0..1 after "Auto Start nach Power -On" is clicked: 2 → 0, anything else → 2.
uint8_t toggleAutoStart(uint8_t sequenceByte);
// The monitors-together count (low nibble) up to 8; down to 1, then the cameras count is
// brought down to it when it exceeds it (both nibbles become the monitors count).
uint8_t monitorsUp(uint8_t countByte);
uint8_t monitorsDown(uint8_t countByte);
// The cameras-per-switching count (high nibble): up while below the monitors count and below
// 4; down while at least 2.
uint8_t camerasUp(uint8_t countByte);
uint8_t camerasDown(uint8_t countByte);

// The dialog's texts for output m; prefixes are the language lines 259..263.
struct OutputLabelTexts {
    QString single;      // 259: one monitor
    QString range;       // 260: a row of monitors
    QString oneCamera;   // 263
    QString camerasPre;  // 261
    QString camerasPost; // 262
};
QString manualMonitorsText(const OutputLabelTexts& t, int output, uint8_t countByte);
QString autoMonitorsText(const OutputLabelTexts& t, int output, uint8_t countByte);
QString camerasText(const OutputLabelTexts& t, uint8_t countByte);

}  // namespace outputs

class TMoni_dlg1 : public EditorDialog {
    Q_OBJECT
public:
    // Edits output `output`, the record at `index` (0..15) of state.OutputPage.
    TMoni_dlg1(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int output, int index,
               QWidget* parent = nullptr);

    void aktual();  // the label refresh
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox6Click();
    void CheckBox7Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void SpinButton1Click(bool up);
    void SpinButton2Click(bool up);
    void SpinButton3Click(bool up);
    void SpinButton4Click(bool up);
    void SpinEdit1Change(int v);
    void SpinEdit2Change(int v);
    void SpinEdit5Change(int v);

    // The working copy: the record, and on type 5 the bank-3 record (its byte 3 is the limit's
    // high byte).
    const OutputBytes& record() const { return rec_; }
    const OutputBytes& bank3() const { return bank3_; }

    QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit5;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5, *RadioButton6;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox6, *CheckBox7;
    SpinButton *SpinButton1, *SpinButton2, *SpinButton3, *SpinButton4;
    QLabel *Label2, *Label3, *Label7, *Label9, *Label10;

protected:
    void load() override;
    // Copies the working record back into the page and marks the page changed.
    void store() override;

private:
    bool type5() const { return link_.MatrixType == 5; }
    void setControls();

    int output_;
    int index_;
    OutputBytes rec_{};
    OutputBytes bank3_{};
    outputs::OutputLabelTexts texts_;
};

}  // namespace kx
