// TOpt_Dlg: connection, line settings, language and matrix type.
#pragma once

#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <map>

namespace kx {

// A label that reports clicks and double-clicks (the hidden controls of the dialog).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TOpt_Dlg : public QDialog {
    Q_OBJECT
public:
    TOpt_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    // Handlers
    void FormShow();
    void ConnectionClick();         // COM, UDP, baud and format buttons
    void RadioButton5Click();       // offline
    void LanguageClick(QRadioButton* button);
    void MatrixTypeClick(int code);
    void Edit1Change(const QString& text);
    void OKBtnClick();
    void HelpBtnClick();
    void LinkTest();
    QString firmwareText();

    // The radio button of COM port n (1..20).
    QRadioButton* comButton(int n) const;
    QRadioButton* radio(int number) const;  // RadioButton<number>

    QLabel* Label1;
    ClickLabel* Label2;
    QLabel* Label3;
    ClickLabel* Label5;
    ClickLabel* Label6;
    QLineEdit* Edit1;
    QPushButton* OKBtn;
    QPushButton* BitBtn1;
    QPushButton* HelpBtn;
    QGroupBox* typeGroup;

protected:
    // Fills the dialog once it is on screen: the link's waits let the window run, which must not
    // happen inside a show event (the window is not mapped yet and would stay blank).
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QRadioButton* addRadio(int number, const QString& caption, QWidget* parent);
    void setTypeGroupEnabled(bool on);
    bool matrixWritable() const;
    void writeRecord(int n, const QByteArray& text);
    void checkLanguageOfRecord(const QByteArray& keyword);
    void showFlag(const QByteArray& keyword);

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    bool guard_ = false;
    std::map<int, QRadioButton*> radios_;
    QGroupBox* connectionGroup_;
    QGroupBox* baudGroup_;
    QGroupBox* formatGroup_;
    QGroupBox* languageGroup_;
    ClickLabel* flag_;
    int flagIndex_ = 0;

public:
    // The language whose flag is shown.
    const QByteArray& flagKeyword() const { return flagKeyword_; }

private:
    QByteArray flagKeyword_;
};

}  // namespace kx
