// TVergleich_Dlg: before a parameter file (a data file or a parameter document) is sent to the
// matrix, the main window's LOAD offers to compare it with the matrix's set. The comparison
// reads the matrix as a download does and lists the differing fields by name, grouped by area,
// with the matrix's and the file's value and a tick each; the runs of differing bytes by region
// stay as a detail view. The user then sends the ticked fields, everything, only the 64-byte
// blocks that differ, or nothing. Without the comparison the upload question follows.
#pragma once

#include "document/parameter_document.h"
#include "persist/data_files.h"
#include "persist/parameter_diff.h"
#include "ui/program_state.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <optional>
#include <vector>

namespace kx {

enum class CompareChoice {
    Skip,         // no comparison: the upload question decides
    SendAll,      // the full upload
    SendChanged,  // only the blocks that differ
    SendSelected, // only the blocks of the ticked fields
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
    void SelBtnClick();  // "Ausgewählte senden": the ticked fields

    // Skip until the comparison ran, Cancel afterwards, unless a button chose otherwise.
    CompareChoice choice() const { return choice_; }
    bool compared() const { return compared_; }
    const ParameterDiff& diff() const { return diff_; }
    // The blocks that differ, for SendChanged.
    const UploadPlan& changedPlan() const { return plan_; }
    // What the chosen button sends: the blocks of the ticked fields, the blocks that differ, and
    // for a document also everything (its set is made here); nothing means the file as it is.
    std::optional<UploadPlan> uploadPlan() const;
    // The named changes, in document order.
    const std::vector<FieldChange>& changes() const { return changes_; }

    QLabel* Label1;   // the file
    QLabel* Label2;   // the offer, then the outcome of the comparison
    QLabel* Label3;   // what sending only the differences writes; banks not compared
    QProgressBar* Gauge1;
    QLabel* Label4;   // the warning when the file is of another matrix
    QTabWidget* Tabs;
    QTreeWidget* ListView2;  // the named changes
    QTreeWidget* ListView1;  // the regions
    QPushButton* SelBtn;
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
    bool document_ = false;
    ParameterSet matrix_;
    ParameterSet file_;
    DocNode fileDoc_;
    std::vector<FieldChange> changes_;
    UploadPlan selectedPlan_;
};

}  // namespace kx
