// TZentrale_Dlg: the number of sub-matrices, edited in the sub-station dialog's working copy
// of the record (nothing is written here).
#pragma once

#include "ui/program_state.h"
#include "editors/editor_support.h"
#include "editors/system/ustation.h"

#include <QDialog>
#include <QLabel>

namespace kx {

class TZentrale_Dlg : public SubDialog {
    Q_OBJECT
public:
    TZentrale_Dlg(const ProgramState& state, SubStationRecord& record, QWidget* parent = nullptr);

    void SpinEdit1Change(int value);

    QLabel* Label1;
    QSpinBox* SpinEdit1;

protected:
    void fill() override;

private:
    SubStationRecord& record_;
};

}  // namespace kx
