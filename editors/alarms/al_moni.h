// TAl_Monitore: the alarm output diagram. Sixteen outputs of the shared output page as monitor
// symbols in two rows, with their alarm state, alarm chains, recorder outputs, accepted areas and
// the alarm picture cycle; a click on a symbol opens TAl_Aus_Dlg for that output. Lives for the
// whole run (objectName "Al_monitore"); every show reloads the page.
#pragma once

#include "editors/editor_support.h"

#include <QImage>
#include <QLabel>
#include <array>

namespace kx {

// The diagram position (1..16) under a click, 0 outside the hit areas.
int alarmDiagramPosition(int x, int y);

class TAl_Monitore : public EditorDialog {
    Q_OBJECT
public:
    TAl_Monitore(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormMouseDown(int x, int y);
    void Button1Click();  // "Reset-Dialog"
    void BitBtn1Click();  // print
    void BitBtn2Click();  // "In KX laden"

    // Where the pictures come from (the installation directory unless set).
    void setPictureDir(const QString& dir) { pictureDir_ = dir; }
    // The chain marks of the last paint.
    const std::array<bool, 16>& marks() const { return marks_; }

    QPushButton *Button1, *BitBtn1, *BitBtn2;
    QLabel* Label1;

protected:
    void load() override;
    void store() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // FormPaint: draws the page and recomputes the chain marks.
    void paintDiagram(QPainter& p);
    bool loadPictures();

    QString pictureDir_;
    enum Picture { Arrow, Terminal, MonitorOff, MonitorMaster, MonitorOn, Cycle, Recorder, PictureCount };
    std::array<QImage, PictureCount> pictures_;
    bool picturesLoaded_ = false;
    std::array<bool, 16> marks_{};
};

}  // namespace kx
