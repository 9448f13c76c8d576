// TTermshow: the 40 keys of a KXT terminal on its 80-byte key table, the terminal's PIN code,
// the standard table or a copy of another terminal's table, and printing.
#pragma once

#include "editors/editor_support.h"
#include "editors/terminals/key_codes.h"
#include "editors/terminals/termopt.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <array>
#include <vector>

namespace kx {

// A terminal's key table as the keyboard dialogs hold it.
struct KeyTableCopy {
    int address = 0;     // table address of the terminal
    QByteArray table;    // the 80 bytes as read (after the repair)
    QByteArray working;  // keys 33..40 at positions 32..39
};

// Table address of terminal t (0..19).
int terminalTableAddress(int terminal);
// Reads the table; with repair, writes bytes 32..44 when a fixed pan/tilt byte is wrong.
KeyTableCopy loadKeyTable(MatrixAccess& mem, int terminal, bool repair);
// Writes all 80 bytes to terminal's table; terminal 0 in three blocks around bytes 13 and 61,
// which belong to the base parameters and the interface dialog.
void writeWholeKeyTable(MatrixAccess& mem, int terminal, const QByteArray& table);
// Reads the table again in a round of its own (after a bulk write, whatever it managed); false
// and t unchanged when the read failed.
bool reloadKeyTable(MatrixAccess& mem, int terminal, KeyTableCopy& t);
// Opens the key options dialog on a key of the table; true when it wrote.
// name: how the dialog names the key (the BRQ dialog's "F1"); empty: its number.
bool editTableKey(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent, KeyTableCopy& t,
                  int key, const QString& name = QString());
// The question before "Standard !" (source 0) or "Copy #" n overwrites terminal's whole table.
QString bulkWriteQuestion(const ProgramState& state, int terminal, int source);
// "Standard !" (source 0) or "Copy #" n (n = 1..15): the bytes to write.
QByteArray keyTableSource(MatrixAccess& mem, int source);

// A key table CSV (the columns of kxctl keys export) read against a terminal's working copy by
// the key options dialog's rules: the keys whose code or option it changes. Label, picture and
// hint are not read (they follow from code and option). Keys 33..40 take option 0 and, without
// the service unlock, only the kinds the dialog offers them; terminal 0's key 14 is never
// written (skippedKey14). False with the file's line and a reason; nothing is to be written then.
struct KeyChange {
    int key = 0;
    int code = 0;
    int option = 0;
};
struct KeyImportPlan {
    std::vector<KeyChange> changes;
    bool skippedKey14 = false;
    int errorLine = 0;
    int errorLineKind = 0;  // the language line of the reason
    QString detail;         // for a CSV syntax error
};
bool planKeyImport(const QByteArray& csv, const QByteArray& working, int terminal, bool serviceUnlocked,
                   KeyImportPlan* plan);
// Keys whose code or option differ from the standard table.
bool keyDiffersFromStandard(const QByteArray& working, int key);

// "Kopieren nach ...": the terminals to copy a table to (1..13 but the source).
class KeyCopyTargets : public QDialog {
    Q_OBJECT
public:
    KeyCopyTargets(const ProgramState& state, int source, QWidget* parent = nullptr);
    std::vector<int> targets() const;
    QCheckBox* target(int terminal) const { return boxes_[static_cast<size_t>(terminal)]; }
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    std::array<QCheckBox*, 14> boxes_{};
};

class TTermshow : public EditorDialog {
    Q_OBJECT
public:
    TTermshow(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void BitBtn1Click(int key);
    void Button1Click();
    void SpinEdit2Change();
    void BitBtn41Click();
    void CopyToManyClick();
    void ExportCsvClick();
    void ImportCsvClick();
    void MarkDifferingClick();

    QToolButton* key(int k) const { return keys_[static_cast<size_t>(k)]; }
    const QByteArray& working() const { return t_.working; }
    const KeyTexts& keyTexts() const { return texts_; }

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QLabel* SourceLabel;  // caption of the copy source
    QPushButton* Button1;
    QPushButton* BitBtn41;
    QCheckBox* MarkDiffering;   // marks keys that differ from the standard table
    QPushButton* CopyToMany;    // copies this table to several terminals
    QPushButton* ExportCsv;
    QPushButton* ImportCsv;

protected:
    void load() override;
    void store() override;

private:
    void relabel(int k);
    void relabelAll();

    std::array<QToolButton*, TerminalKeyCount + 1> keys_{};
    KeyTableCopy t_;
    KeyTexts texts_;
    int terminal_ = 1;
    int pin_ = 0;
    bool pinChanged_ = false;  // the user changed the PIN field since the opening
};

}  // namespace kx
