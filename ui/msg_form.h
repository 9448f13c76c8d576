// TmsgForm: the program's OK/cancel question box. The caller sets its caption to the question.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kx {

struct ProgramState;

class TmsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TmsgForm(const ProgramState& state, QWidget* parent = nullptr);
    // Sets the caption (and the text shown inside) to the question.
    void setQuestion(const QString& question);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    const ProgramState& state_;
    QLabel* text_;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

}  // namespace kx
