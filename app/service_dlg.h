// TService_Dlg: the technician's view of raw matrix memory: a hex dump of 256 bytes, a field
// to write bytes, the "Live !" switch and the full dump of the lower 32 KB into a file. Its writes
// pass MatrixAccess like every editor's: under the PIN lock it reads and writes nothing, and
// the "Live !" byte is written only when it was read on opening, over the same connection.
#pragma once

#include "editors/matrix_access.h"
#include "ui/program_state.h"
#include "ui/user_prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace kx {

class TSpeichern;

// One dump line: "B85E : 01.02.03.04.05.06.07.08__09.0A.0B.0C.0D.0E.0F.10". Without bytes
// (nullptr: nothing was read) every byte shows as "--".
QString serviceDumpLine(int address, const uint8_t* bytes16);
// The address field's key filter: the character to insert, or a null QChar to drop the key.
QChar serviceAddressKey(QChar c);

inline constexpr uint16_t LiveSwitchAddr = mem::SystemBlock + 258;  // 0xB960

class TService_Dlg : public QDialog {
    Q_OBJECT
public:
    TService_Dlg(ProgramState& state, MatrixLink& link, UserPrompts& prompts, TSpeichern& download,
                 QWidget* parent = nullptr);
    ~TService_Dlg() override;

    void FormShow();
    void OKBtnClick();
    void Button2Click();  // "TX !"
    void Button1Click();  // "EPROM sichern"

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    std::array<QLabel*, 16> Labels{};  // Label1..Label16
    QPushButton* OKBtn;
    QPushButton* Button2;
    QPushButton* Button1;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;
    QCheckBox* CheckBox1;  // Auto-Increment
    QCheckBox* CheckBox2;  // Live !
    QLabel* LockHint;      // shown under the PIN lock

protected:
    // Fills the dialog once it is on screen: the link's waits let the window run, which must not
    // happen inside a show event (the window is not mapped yet and would stay blank).
    void setVisible(bool visible) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int address() const;
    // Reads 256 bytes and shows them; false (with a message, and the lines marked unread)
    // when nothing could be read there.
    bool fillDump(int address);
    QByteArray dump_;  // the 256 bytes of the last read that delivered them
    void autoIncrement();

    ProgramState& state_;
    MatrixLink& link_;
    UserPrompts& prompts_;
    TSpeichern& download_;
    MatrixAccess mem_;
};

}  // namespace kx
