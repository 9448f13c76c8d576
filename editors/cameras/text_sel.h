// TText_sel_f: the camera grid of the camera texts: five pages of buttons for cameras 1..512;
// a button opens the text dialog of its camera. Each button shows its camera's first text line
// and is marked when the camera has a text; a search field finds cameras by their text; the
// texts go to and come from a CSV file in the format of kxctl texts.
#pragma once

#include "editors/editor_support.h"

#include <QLineEdit>
#include <QTabWidget>
#include <vector>

namespace kx {

class TText_sel_f : public FormDialog {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 512;
    static constexpr int LastTextCamera = 510;  // cameras 511 and 512 have no text memory

    TText_sel_f(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Reads the base parameters and the text memory, and shows the buttons of the cameras that
    // exist with their first text lines. Reading never writes.
    void FormShow() override;
    // A camera button: opens the text dialog of its camera modally.
    void RadioButton1Click(int camera);
    // The search field: marks the cameras whose text contains it and shows the page of the first.
    void SearchChange(const QString& text);
    // Writes the texts of every camera into a CSV file the user chooses.
    void ExportBtnClick();
    // Writes every row of a CSV file the user chooses, as kxctl texts import does.
    void ImportBtnClick();

    // The text lines of a camera as last read (empty when it has no text).
    const QStringList& cameraLines(int camera) const { return lines_[static_cast<size_t>(camera - 1)]; }

    QTabWidget* TabbedNotebook1;
    std::vector<QPushButton*> buttons;  // Button101.. for cameras 1..512
    QLineEdit* SearchEdit;
    QPushButton* ExportBtn;
    QPushButton* ImportBtn;

private:
    // Reads the text memory of the shown cameras' banks and captions the buttons.
    void readTexts();
    void showButton(int camera);
    int shownCameras() const;

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    std::vector<QStringList> lines_;
    QString search_;
};

}  // namespace kx
