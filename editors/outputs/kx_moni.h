// TMonitore: the painted diagram of one page of sixteen video outputs with their switching
// groups, sequence marks and terminal assignments. It reads the page into the program-wide
// output page on show and writes it back on OK or "In KX laden". Created once at start with the
// main window as parent; the output dialog (TMoni_dlg1) opens on a click on a monitor.
#pragma once

#include "editors/editor_support.h"
#include "editors/outputs/output_record.h"

#include <QImage>
#include <QLabel>
#include <QRect>
#include <array>
#include <functional>
#include <vector>

namespace kx {

namespace outputs {

// Layout of the diagram: eight monitors to a row at a pitch of 78 pixels, the second row 180
// pixels below the first. A frame that runs past x = 635 continues in the next row.
inline constexpr int DiagramLeft = 14;
inline constexpr int DiagramTop = 36;
inline constexpr int MonitorPitch = 78;
inline constexpr int RowDistance = 180;
inline constexpr int MonitorsPerRow = 8;
inline constexpr int MonitorWidth = 64;
inline constexpr int MonitorHeight = 56;
inline constexpr int MonitorTop = 50;    // below the terminal picture and its arrow
inline constexpr int FrameRightLimit = 635;
inline constexpr int TerminalEntries = 32;

// The rectangle of monitor i (0..15) of the page.
QRect monitorRect(int i);
// The monitor (0..15) under a point, -1 for none.
int monitorAt(const QPoint& p);
// The frame around monitors i .. i + count − 1 of the page, one rectangle per row it touches
// (the page ends at monitor 15); inset pixels further in.
std::vector<QRect> groupFrame(int i, int count, int inset);
// The terminals (0..31) assigned to an output, joined by "+", at most 10 characters.
QString terminalList(const std::array<uint8_t, TerminalEntries>& table, int output);

// The picture files of the diagram, in the installation directory.
inline constexpr const char* BitmapFiles[] = {"s_pfeil.bmp",  "kxt32_kl.bmp", "moni_sl.bmp", "moni_mas.bmp",
                                              "moni_al.bmp", "zyklus.bmp",   "zyklus_a.bmp"};
enum Bitmap { Arrow, Terminal, PlainMonitor, GroupMonitor, AlarmMonitor, Sequence, SequenceAuto, BitmapCount };

}  // namespace outputs

class TMonitore : public EditorDialog {
    Q_OBJECT
public:
    TMonitore(ProgramState& state, MatrixLink& link, UserPrompts& prompts, QWidget* parent = nullptr);

    void FormPaint(QPainter& p);
    void FormMouseDown(const QPoint& pos);
    void Button1Click();  // "Terminal-Zuordnung"
    void BitBtn1Click();  // print
    void BitBtn2Click();  // "In KX laden"

    // Opens the terminal display dialog; set by whoever creates the diagram. Unset: the
    // button does nothing.
    std::function<void(QWidget*)> openTerminalDisplay;

    // The terminal-to-output table as read on show.
    const std::array<uint8_t, outputs::TerminalEntries>& terminalTable() const { return terminals_; }
    // The picture files that could not be loaded (full paths).
    const QStringList& missingBitmaps() const { return missing_; }

    QPushButton *Button1, *BitBtn1, *BitBtn2;
    QLabel* Label1;

protected:
    void load() override;
    void store() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void loadBitmaps();
    void drawBitmap(QPainter& p, outputs::Bitmap b, const QPoint& at);
    bool type5() const { return link_.MatrixType == 5; }
    int shownMonitors() const;

    std::array<QImage, outputs::BitmapCount> bitmaps_;
    bool bitmapsLoaded_ = false;
    QStringList missing_;
    std::array<uint8_t, outputs::TerminalEntries> terminals_{};
};

}  // namespace kx
