// TAL_SEL_DLG: the list of up to 200 alarms of an external intrusion system ("0KKKEB00ML":
// core line, slot, detector line) mapped to detector groups of the matrix, and the display
// monitor. One entry at a time: OK writes the entry at once and steps to the next; Cancel
// closes. Created once at start.
#pragma once

#include "editors/editor_support.h"

#include <QLabel>

namespace kx {

inline constexpr int AlarmMapEntries = 200;
inline constexpr uint16_t AlarmMapDisplayAddr = 0xC1FC;  // [01 = alarm master][display monitor]
inline int alarmMapAddress(int n) { return 0xC1F8 + 6 * n; }

// The fields of an entry as the dialog shows them.
struct AlarmMapFields {
    int group = 0;  // detector group in the matrix, 0 = none
    int kkk = 0;    // core line
    int eb = 0;     // installation slot
    int ml = 0;     // detector line
};

// The six bytes of an entry: the digits of "0KKKEB00ML" two per byte, then the group.
QByteArray encodeAlarmMapEntry(const AlarmMapFields& f);
// The fields of an entry's six bytes as the dialog shows them on opening (an empty entry: all 0).
AlarmMapFields decodeAlarmMapEntry(const QByteArray& entry);
// Stepping onto entry n: each field that the entry sets is taken over, the others keep the shown
// value; an entry without a detector line proposes the shown one + 1.
AlarmMapFields takeOverAlarmMapEntry(const QByteArray& entry, AlarmMapFields shown);
// The number "0KKKEB00ML" for fields that fit its digits; empty when one does not.
QString alarmNumberText(const AlarmMapFields& f);

class TAL_SEL_DLG : public EditorDialog {
    Q_OBJECT
public:
    TAL_SEL_DLG(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void SpinEdit1Change(int n);
    void SpinEdit6Change(int monitor);
    void CheckBox1Click();
    // Deletes entry n: writes it empty (six zero bytes) and shows it so.
    void DeleteBtnClick();

    // The mapping's entries as a CSV file (reads only).
    void ExportCsvClick();

    bool displayChanged() const { return displayChanged_; }

    QSpinBox *SpinEdit1, *SpinEdit2, *SpinEdit3, *SpinEdit4, *SpinEdit5, *SpinEdit6;
    QCheckBox* CheckBox1;
    QPushButton* ExportCsv;
    QPushButton* DeleteBtn;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;

protected:
    void load() override;
    void store() override {}
    // OK writes the entry (and the display settings when changed) and steps to the next entry;
    // the dialog stays open.
    void okClicked() override;
    // Enter in the list-number field moves to that entry; it does not press OK.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlarmMapFields shown() const;
    void showFields(const AlarmMapFields& f);
    // The captions from the language file; the dialog lives from before the first language load.
    void showCaptions();

    bool displayChanged_ = false;
};

}  // namespace kx
