/*
 * Asks a question with an OK and a cancel button and gives the answer as the dialog result,
 * accepted or rejected. The caller sets the question before running the dialog. The program state
 * is held by reference, so it must outlive the form.
 */
#include "ui/msg_form.h"

#include "ui/program_state.h"
#include "common/language_lines.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kx {

TmsgForm::TmsgForm(const ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TmsgForm"));
    setModal(true);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("Question"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(360);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbruch"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);
}

void TmsgForm::setQuestion(const QString& question) {
    setWindowTitle(question);
    text_->setText(question);
}

void TmsgForm::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// Fetching the caption at each show rather than in the constructor lets a form that is shown again
// follow a change of language. An empty language line gives the fallback.
void TmsgForm::FormShow() { BitBtn2->setText(state_.text(lang::CancelCaption, QStringLiteral("Abbruch"))); }

}  // namespace kx
