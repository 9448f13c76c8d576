// TTermopt: the function of one terminal key or macro step, its code and option byte. OK writes
// both straight into the key table (bank 1) or, in macro mode, into the macro (bank 3).
#pragma once

#include "editors/editor_support.h"

#include <QByteArray>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>
#include <array>

namespace kx {

// The key the opening dialog hands to TTermopt, and what comes back.
struct KeyEdit {
    int key = 1;            // 1..40 terminal key, 1..48 macro step
    int code = 0;
    int option = 0;
    int tableAddress = 0;   // terminal mode: start of the key table
    int macroAddress = 0;   // macro mode: start of the macro
    bool macroMode = false;
    QByteArray* working = nullptr;  // the opener's working copy; updated on OK
    bool written = false;           // OK wrote: the opener relabels the key
    QString name;                   // how the opener names the key ("F1"); empty: its number
};

inline constexpr int MacroBank = 3;
// Code byte 13 of terminal 0's table is the top terminal address of the base parameters.
inline constexpr int ProtectedKeyCodeAddress = 0xBC6B;

// Table offset of key k's code (keys 1..40).
int keyCodeOffset(int key);
// Writes code and option of the key as OK does; false when nothing may be written (terminal 0,
// key 14). Updates the working copy and the written flag.
bool storeKeyEdit(MatrixAccess& mem, KeyEdit& k);

// True when the key options dialog offers the code on terminal keys 33..40 without the service
// unlock (the option-free kinds and the keypad).
bool codeOfferedOnUpperKeys(int code);

// Spin button steps of the code inside its family; codes outside the table stay unchanged.
int keyCodeStepUp(int code);
int keyCodeStepDown(int code);

class TTermopt : public EditorDialog {
    Q_OBJECT
public:
    TTermopt(ProgramState& state, MatrixLink& link, UserPrompts& prompts, KeyEdit& edit, QWidget* parent = nullptr);

    // Makes the controls show the current code and option. After a kind change (guard set) it
    // first clears the texts and sets the ranges.
    void Aktual();

    void RadioButtonClick(int n);     // function kinds RadioButton1..RadioButton43
    void KeypadClick(int code);       // Button1..Button11
    void Button12Click();             // direct output: option 255 <-> 0
    void SpinChange(int which);       // Spin1 (1) or Spin2 (2)
    void SpinButton1Click(bool up);
    void RelayModeClick(int n);       // 41 "dauernd setzen", 43 "Toggeln", 42 "Impuls"
    void Image5DblClick();

    const KeyEdit& edit() const { return k_; }
    QRadioButton* radio(int n) const { return radios_[static_cast<size_t>(n)]; }

    QScrollBar* Spin1;
    QScrollBar* Spin2;
    SpinButton* SpinButton1;
    QPushButton* Button12;
    QFrame* Panel1;
    std::array<QLabel*, 7> labels{};  // Label1..Label6
    QLabel* KeyLabel;       // the key or step edited, and its face when the dialog opened
    QLabel* ProtectedNote;  // shown for terminal 0, key 14

protected:
    void load() override;
    void store() override;

private:
    QString L(int line) const;
    void setKind(int code, int option);
    bool restrictedKey() const;
    bool protectedKey() const;
    QString faceText() const;
    void check(int radio);

    KeyEdit& k_;
    bool guard_ = false;
    std::array<QRadioButton*, 44> radios_{};
};

}  // namespace kx
