// TPrint_dlg: prints the parameter lists of the matrix for documentation, in the order base
// parameters, alarm detectors, SCU addresses, camera texts, on the printer chosen in printer
// set-up (or into a PDF file when it prints to one). Nothing is written to the matrix.
#pragma once

#include "editors/editor_support.h"
#include "editors/print/print_lists.h"

#include <QDateTime>
#include <functional>

namespace kx {

class TPrint_dlg : public FormDialog {
    Q_OBJECT
public:
    TPrint_dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormShow() override;
    // Prints the checked lists as one print; a failure (printer, or a read from the matrix) is
    // shown in a message and ends the print there.
    void BitBtn1Click();
    void HelpBtnClick();

    // Converts a camera text line's bytes to text for the camera text list: the matrix's OEM
    // code page, as the camera text dialog reads them.
    TextLineDecoder decodeTextLine;
    // Gives a camera's entry in the text list; by default read from the matrix and split with
    // decodeTextLine.
    CameraTextSource cameraTexts;
    // The time printed in the page headers; tests set a fixed one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QLabel* Label1;
    QCheckBox* CheckBox1;  // base parameters
    QCheckBox* CheckBox2;  // SCU addresses
    QCheckBox* CheckBox4;  // alarm detectors
    QFrame* Panel1;
    QCheckBox* CheckBox3;  // camera texts
    QLabel* Label2;
    QLabel* Label3;
    QSpinBox* SpinEdit1;   // from
    QSpinBox* SpinEdit2;   // to
    QPushButton* BitBtn1;  // "Print"
    QPushButton* HelpBtn;

private:
    QByteArray pointerTable_;  // the camera text pointers, read once per print

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    MatrixAccess mem_;
};

}  // namespace kx
