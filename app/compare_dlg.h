// TVergleich_Dlg: before a parameter file is sent to the matrix, the main window's LOAD offers
// to compare it with the matrix's set. The comparison reads the matrix as a download does and
// lists the runs of differing bytes by region; the user then sends everything, only the
// 64-byte blocks that differ, or nothing. Without the comparison the upload question follows.
#pragma once

#include "persist/data_files.h"
#include "persist/parameter_diff.h"
#include "ui/program_state.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <vector>

namespace kx {

enum class CompareChoice {
    Skip,         // no comparison: the upload question decides
    SendAll,      // the full upload
    SendChanged,  // only the blocks that differ
    Cancel,       // nothing is sent
};

// One line of the list, region first, for readers who do not know the addresses.
struct CompareRow {
    QString region;     // the region's caption in the program's language
    int bytes = 0;      // differing bytes in the run
    int bank = 1;
    QString addresses;  // "XXXX-YYYY"
};
std::vector<CompareRow> compareRows(const ParameterDiff& diff, const ProgramState& state);

class TVergleich_Dlg : public QDialog {
    Q_OBJECT
public:
    TVergleich_Dlg(ProgramState& state, MatrixLink& link, const QString& path, QWidget* parent = nullptr);

    void VergleichBtnClick();  // reads the matrix and shows the differences
    void WeiterBtnClick();     // without comparison
    void AllesBtnClick();
    void DiffBtnClick();
    void CancelBtnClick();

    // Skip until the comparison ran, Cancel afterwards, unless a button chose otherwise.
    CompareChoice choice() const { return choice_; }
    bool compared() const { return compared_; }
    const ParameterDiff& diff() const { return diff_; }
    // The blocks that differ, for SendChanged.
    const UploadPlan& changedPlan() const { return plan_; }

    QLabel* Label1;   // the file
    QLabel* Label2;   // the offer, then the outcome of the comparison
    QLabel* Label3;   // what sending only the differences writes; banks not compared
    QProgressBar* Gauge1;
    QTreeWidget* ListView1;
    QPushButton* VergleichBtn;
    QPushButton* WeiterBtn;
    QPushButton* AllesBtn;
    QPushButton* DiffBtn;
    QPushButton* CancelBtn;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void finish(CompareChoice choice);
    void showFailure(const QString& what);
    void showResult(const QStringList& notCompared);

    ProgramState& state_;
    MatrixLink& link_;
    QString path_;
    CompareChoice choice_ = CompareChoice::Skip;
    bool compared_ = false;
    bool reading_ = false;
    ParameterDiff diff_;
    UploadPlan plan_;
};

}  // namespace kx
