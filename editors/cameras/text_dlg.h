// TText_dlg_f: the on-screen text of one camera: twelve lines of 24 columns, the position of
// the text field and of the SCU text, the alarm display, "Aufschalten..." and the multiple
// text. The record codec and the text memory are in camera_text_codec.h / camera_text_memory.h.
#pragma once

#include "editors/cameras/camera_text_memory.h"
#include "editors/editor_support.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <array>

namespace kx {

class TText_dlg_f : public EditorDialog {
    Q_OBJECT
public:
    // camera: 1..510 as selected.
    TText_dlg_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, int camera, QWidget* parent = nullptr);

    // Reads the record of the camera (local number of its bank) and fills the controls.
    void InputCamtext(int n);
    // Encodes the controls and writes the record of camera n (local); true when written.
    bool OutputCamtext(int n);
    // "Start": the multiple text over the current camera .. lastCamera (offline only).
    void multipleText();

    // Handlers
    void Button1Click();
    void Button2Click() { multipleText(); }
    void AlarmTextZeileChange(int value);
    void OffsetTextfeld_HChange(int value);
    void OffsetTextfeld_VChange(int value);
    void OffsetSCU_H_V_Change();
    // "Copy text to camera...": writes the text as it stands to the camera in CopyTarget, through
    // the same encoding and writing as OK.
    void CopyBtnClick();
    // The record's bytes used and available, shown while typing.
    void updateByteCount();

    int camera() const { return camera_; }
    int oldLength() const { return oldLength_; }
    bool managedTextUpdate() const { return managed_; }

    std::array<QLineEdit*, TextLines> Edit{};  // Edit1..Edit12
    QFrame* Panel1;                             // the monitor preview holding the edits
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox3;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    QSpinBox* OffsetTextfeld_H;
    QSpinBox* OffsetTextfeld_V;
    QSpinBox* OffsetSCU_H;
    QSpinBox* OffsetSCU_V;
    QCheckBox* Alarmanzeige;
    QSpinBox* AlarmTextZeile;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* Button1;
    QSpinBox* Monitor;
    QSpinBox* lastCamera;
    QSpinBox* startwert;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QPushButton* Button2;
    QLabel* BytesLabel;               // bytes used / available of the record
    QPushButton* CopyBtn;
    QSpinBox* CopyTarget;             // the camera a copy goes to
    std::array<QLabel*, TextLines> LineNumber{};  // 1..12 beside the lines

protected:
    void load() override;
    void store() override;
    void okClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CameraTextMemory memory();
    void showFreeSpace(int bytes);
    void placeEdits();
    void markAlarmLines();
    QString title() const;
    // Offers to set up a text memory that has never been written; true when it was set up.
    bool offerInitialisation();
    // The encoded text of the controls (not written).
    EncodedText encodeControls(CameraText* text) const;
    // The message for a write that did not go through.
    void reportFailure(const CameraTextMemory& mem, bool textWritten, bool shifted);

    int camera_;             // 1..510
    TextCamera bank_;        // text bank and local number
    CameraText text_;        // what was read: attributes and the Hangul line
    int oldLength_ = 0;
    int freeSpace_ = 0;
    bool managed_ = false;
    int scuH_ = 0;           // the SCU position as stored until the user changes it
    int scuV_ = 0;
    uint8_t scuByte_ = 0;    // the stored byte, written back unchanged unless the fields change
    QByteArray pendingRepair_;  // pointers rebuilt on opening, written with OK
    OemCodePage oem_;
};

}  // namespace kx
