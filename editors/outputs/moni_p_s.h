// TPre_sel_mon: picks the page of sixteen monitors (its first monitor F) and opens the output
// diagram on it (context 8) or the alarm output diagram (context 14); its "SUB-Station" button
// opens the sub-station dialog. The diagrams and the sub-station dialog live for the run as
// children of the main window; the picker finds them there.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>
#include <array>

namespace kx {

namespace outputs {

// The first monitor the group button b (1..8, "Mon. 1..16" .. "Mon. 112..127") sets.
int groupButtonFirst(int button, int monitorCount);
// Group button b is offered for this many monitors.
bool groupButtonVisible(int button, int monitorCount);
// The last first monitor a page may have.
int lastPageFirst(int monitorCount);
// F after the spin button: down not below 1, up not above MonitorCount − 15.
int stepPageFirst(int first, bool up, int monitorCount);

}  // namespace outputs

class TPre_sel_mon : public FormDialog {
    Q_OBJECT
public:
    // owner: the main window, whose children are the diagrams and the sub-station dialog.
    TPre_sel_mon(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget& owner,
                 QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click(int button);  // the group buttons Button1..Button8
    void SpinButton1Click(bool up);
    void Button9Click();   // "Darstellen"
    void Button10Click();  // "SUB-Station"
    void HelpBtnClick();

    QLabel* Label1;
    std::array<QPushButton*, 8> groupButtons{};
    QPushButton *Button9, *Button10, *HelpBtn;

private:
    void showFirst();
    void openDiagram();

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    QWidget& owner_;
};

}  // namespace kx
