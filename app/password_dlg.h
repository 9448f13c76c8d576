// TPasswordDlg: asks for the access PIN; releases or engages the PIN lock.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"
#include "common/pin_file.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kx {

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    TPasswordDlg(ProgramState& state, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormShow();
    void OKBtnClick();
    void Button13Click();
    void Timer1Timer();
    void digitClick(int digit);
    void clearClick();  // the "C" keys

    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* Button13;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ProgramState& state_;
    UserPrompts& prompts_;
    StoredPin expected_;
    bool noEntryMatches_ = false;  // the PIN file is missing or damaged
};

}  // namespace kx
