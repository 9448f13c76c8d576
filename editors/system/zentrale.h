// TZentrale_Dlg: the number of sub-matrices, edited in the sub-station dialog's working copy
// of the record (nothing is written here).
#pragma once

#include "ui/program_state.h"
#include "editors/editor_support.h"
#include "editors/system/ustation.h"

#include <QDialog>
#include <QLabel>

namespace kx {

class TZentrale_Dlg : public QDialog {
    Q_OBJECT
public:
    TZentrale_Dlg(const ProgramState& state, SubStationRecord& record, QWidget* parent = nullptr);

    void FormShow();
    void SpinEdit1Change(int value);

    QLabel* Label1;
    QSpinBox* SpinEdit1;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    SubStationRecord& record_;
    bool filling_ = false;
};

}  // namespace kx
