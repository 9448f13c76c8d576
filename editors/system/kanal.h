// TKanal_dlg: the channel range of one sub-station, edited in the sub-station dialog's
// working copy of the record (nothing is written here).
#pragma once

#include "ui/program_state.h"
#include "editors/editor_support.h"
#include "editors/system/ustation.h"

#include <QDialog>
#include <QLabel>

namespace kx {

class TKanal_dlg : public SubDialog {
    Q_OBJECT
public:
    TKanal_dlg(const ProgramState& state, SubStationRecord& record, int subStation, QWidget* parent = nullptr);

    void SpinEdit1Change(int value);  // lowest channel
    void SpinEdit2Change(int value);  // highest channel

    QLabel* Label1;
    QLabel* Label2;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;

protected:
    void fill() override;

private:
    SubStationRecord& record_;
    int subStation_;
};

}  // namespace kx
