// Draws the main window's picture "kx900.BMP": cameras feeding a crossbar video matrix that
// switches them to a monitor wall, with alarm detectors, an operator keyboard and the
// parametrization PC. The main window lays a row of command buttons over the top (about 42
// pixels) and a column of editor buttons over the left edge (about 200 pixels), so the drawing
// keeps to the area right of and below those strips.
//
// Usage: draw_main_picture OUTPUT.BMP  (run with QT_QPA_PLATFORM=offscreen on a headless machine)

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The devices are placed at fixed pixel positions further down, so a new picture size moves the
// background but does not scale or shift the drawing.
constexpr int kWidth = 899;
constexpr int kHeight = 600;
// Both strips are two pixels wider than the button areas they lie under.
constexpr int kLeftStrip = 202;  // under the editor buttons
constexpr int kTopStrip = 44;    // under the command buttons

// Which camera (0-based input) each output shows; output 5 carries an alarm picture.
constexpr std::array<int, 6> kRoute = {2, 0, 5, 3, 1, 4};
// Index into kRoute, not a monitor number: output 5 appears as "MON 6" and shows camera index 4,
// which is labelled "CAM 5".
constexpr int kAlarmOutput = 5;
constexpr int kCameras = 6;
// There are two more inputs than cameras, so the last two rows have a connector but no cable and
// no lit crosspoint. A ninth row would lie at y = 462 and run into the connectors at the cabinet's
// bottom edge.
constexpr int kInputs = 8;
// The loops over the outputs index kRoute, so the table needs at least this many entries. Six
// monitors also fill the three rows of the wall.
constexpr int kOutputs = 6;

const QColor kInk(0x24, 0x30, 0x3f);
// Cable colours tell the signals apart: this one for camera and monitor lines, kAlarm for detector
// lines and kData for the keyboard and the PC.
const QColor kVideo(0x1f, 0x7a, 0x9c);
const QColor kAlarm(0xc8, 0x3a, 0x32);
const QColor kData(0xe0, 0x8a, 0x1e);
const QColor kLit(0x3d, 0xdc, 0x84);

// The size is in pixels, not points, so the text fits its fixed boxes whatever resolution the
// platform reports. Qt substitutes another font when this one is not installed.
QFont font(int pixelSize, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// Builds a soft shadow from four faint rounded rectangles, then draws the shape itself. The
// painter is left with the given fill and pen, so callers set their own before drawing on.
void shadowedRoundRect(QPainter& p, const QRectF& r, qreal radius, const QBrush& fill, const QPen& pen) {
    p.setPen(Qt::NoPen);
    // The largest and most distant layer comes first: i = 4 is shifted by 3.6 and 4.8 pixels and
    // grown by 1.6 on each side. The layers overlap near the shape, where four times alpha 14 adds
    // up to about 20 percent darkness.
    for (int i = 4; i >= 1; --i) {
        p.setBrush(QColor(20, 30, 45, 14));
        p.drawRoundedRect(r.translated(i * 0.9, i * 1.2).adjusted(-i * 0.4, -i * 0.4, i * 0.4, i * 0.4), radius + i,
                          radius + i);
    }
    p.setBrush(fill);
    p.setPen(pen);
    p.drawRoundedRect(r, radius, radius);
}

// The gradient is fixed to the coordinates of r, not to the shape later filled with it. A shape
// that covers part of r shows just that part of the colour run.
QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Draws a curved cable from a to b. With horizontal set it leaves and arrives level, otherwise
// upright, which suits ports on the side or on the top and bottom of a device.
void cable(QPainter& p, QPointF a, QPointF b, const QColor& color, qreal width, bool dashed = false,
           bool horizontal = true) {
    QPainterPath path(a);
    if (horizontal) {
        // Half the distance keeps its sign, so cables may also run leftwards. For camera 0 the
        // ends are (322, 104) and (418, 222), dx is 48, and both control points lie at x = 370.
        const qreal dx = (b.x() - a.x()) * 0.5;
        path.cubicTo(a + QPointF(dx, 0), b - QPointF(dx, 0), b);
    } else {
        const qreal dy = (b.y() - a.y()) * 0.5;
        path.cubicTo(a + QPointF(0, dy), b - QPointF(0, dy), b);
    }
    p.setBrush(Qt::NoBrush);
    // A wider, nearly white line goes under the coloured one, so that crossing cables stay
    // distinguishable. It is solid even for dashed cables and shows through their gaps.
    QPen under(QColor(255, 255, 255, 200), width + 2.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(under);
    p.drawPath(path);
    QPen pen(color, width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawPath(path);
}

// Draws a light socket with a dark hole whose radius is 0.38 of the outer one, about 1.4 pixels
// for the default size.
void connector(QPainter& p, QPointF c, qreal r = 3.6) {
    p.setPen(QPen(QColor(0x9a, 0xa6, 0xb5), 1.2));
    p.setBrush(QColor(0xd8, 0xdf, 0xe8));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(0x44, 0x4f, 0x5e));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.38, r * 0.38);
}

// ---------------------------------------------------------------------------------------------
// Background

void drawBackground(QPainter& p) {
    // Fills the complete image. This must come before all other drawing, since a new QImage holds
    // undefined pixels.
    p.fillRect(QRect(0, 0, kWidth, kHeight), vertical(QRectF(0, 0, kWidth, kHeight), QColor(0xf6, 0xf8, 0xfb),
                                                        QColor(0xdc, 0xe5, 0xef)));
    // Faint drawing-paper grid in the drawing area.
    p.setPen(QPen(QColor(0x9d, 0xb3, 0xca, 40), 1));
    // The grid starts from the strip edges, at x = 220 and y = 56, so its lines stay out of the
    // button strips.
    for (int x = kLeftStrip + 18; x < kWidth; x += 24)
        p.drawLine(x, kTopStrip, x, kHeight);
    for (int y = kTopStrip + 12; y < kHeight; y += 24)
        p.drawLine(kLeftStrip, y, kWidth, y);

    // Calm bands under the button strips.
    const QRectF top(0, 0, kWidth, kTopStrip);
    p.fillRect(top, vertical(top, QColor(0xd9, 0xe2, 0xec), QColor(0xcb, 0xd6, 0xe3)));
    // The left band begins below the top one, so the two do not overlap in the corner.
    const QRectF left(0, kTopStrip, kLeftStrip, kHeight - kTopStrip);
    QLinearGradient lg(left.topLeft(), left.topRight());
    lg.setColorAt(0, QColor(0xcf, 0xd9, 0xe5));
    lg.setColorAt(1, QColor(0xdd, 0xe5, 0xee));
    p.fillRect(left, lg);
    p.setPen(QPen(QColor(0xb2, 0xc1, 0xd2), 1));
    // A one-pixel line centred on a half coordinate fills exactly one pixel row under
    // antialiasing. The dark line at 43.5 and the light one at 44.5 therefore form a crisp,
    // engraved edge.
    p.drawLine(QPointF(0, kTopStrip - 0.5), QPointF(kWidth, kTopStrip - 0.5));
    p.drawLine(QPointF(kLeftStrip - 0.5, kTopStrip), QPointF(kLeftStrip - 0.5, kHeight));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawLine(QPointF(0, kTopStrip + 0.5), QPointF(kWidth, kTopStrip + 0.5));
    p.drawLine(QPointF(kLeftStrip + 0.5, kTopStrip), QPointF(kLeftStrip + 0.5, kHeight));
}

// ---------------------------------------------------------------------------------------------
// Cameras (lens to the left, cable out at the back on the right)

QPointF cameraCenter(int i) { return QPointF(282, 100 + i * 62); }
// One offset serves the three camera shapes, so the cables start in a straight column whichever
// camera is drawn.
QPointF cameraPort(int i) { return cameraCenter(i) + QPointF(40, 4); }

// The text box has the same centre and size as the circle, which keeps a single digit in the
// middle.
void numberBadge(QPainter& p, QPointF c, int n) {
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 1.2));
    p.setBrush(QColor(0xf4, 0xf8, 0xfc));
    p.drawEllipse(c, 8, 8);
    p.setFont(font(10, true));
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    p.drawText(QRectF(c.x() - 8, c.y() - 8, 16, 16), Qt::AlignCenter, QString::number(n));
}

// Parts are painted from back to front: bracket, shield, housing, lens, glass and finally the
// badge, which would be covered if it came earlier.
void drawBoxCamera(QPainter& p, QPointF c, int n) {
    // Ceiling bracket.
    p.setPen(QPen(QColor(0x7d, 0x89, 0x98), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(8, -16), c + QPointF(8, -27));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8d, 0x99, 0xa8));
    p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 31, 28, 5), 2, 2);
    // Sun shield and housing.
    const QRectF shield(c.x() - 40, c.y() - 17, 78, 9);
    shadowedRoundRect(p, shield, 3, vertical(shield, QColor(0xfb, 0xfc, 0xfd), QColor(0xd5, 0xdb, 0xe3)),
                      QPen(QColor(0x93, 0xa0, 0xb0), 1));
    const QRectF body(c.x() - 30, c.y() - 9, 66, 24);
    p.setBrush(vertical(body, QColor(0xee, 0xf1, 0xf5), QColor(0xb9, 0xc3, 0xcf)));
    p.setPen(QPen(QColor(0x8a, 0x97, 0xa7), 1));
    p.drawRoundedRect(body, 4, 4);
    // Lens.
    const QRectF lens(c.x() - 44, c.y() - 6, 16, 18);
    p.setBrush(vertical(lens, QColor(0x4a, 0x55, 0x63), QColor(0x1e, 0x25, 0x2e)));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(lens, 3, 3);
    // The bright centre of the gradient lies two pixels above and one to the left of the glass
    // ellipse's centre, which gives an off-centre reflection.
    QRadialGradient glass(QPointF(c.x() - 46, c.y() + 1), 8);
    glass.setColorAt(0, QColor(0x8f, 0xd3, 0xf0));
    glass.setColorAt(0.5, QColor(0x2a, 0x5d, 0x86));
    glass.setColorAt(1, QColor(0x10, 0x1c, 0x2a));
    p.setBrush(glass);
    p.drawEllipse(QPointF(c.x() - 45, c.y() + 3), 4.5, 8);
    // Status LED.
    p.setBrush(kLit);
    p.drawEllipse(QPointF(c.x() + 30, c.y() - 4), 1.8, 1.8);
    numberBadge(p, c + QPointF(6, 3), n);
}

// Draws a flat ceiling base with a half dome hanging from it and a small light reflection on the
// dome.
void drawDomeCamera(QPainter& p, QPointF c, int n) {
    const QRectF base(c.x() - 34, c.y() - 20, 68, 12);
    shadowedRoundRect(p, base, 5, vertical(base, QColor(0xfa, 0xfb, 0xfc), QColor(0xcf, 0xd6, 0xdf)),
                      QPen(QColor(0x93, 0xa0, 0xb0), 1));
    QRadialGradient dome(QPointF(c.x() - 8, c.y() - 4), 30);
    dome.setColorAt(0, QColor(0x6b, 0x7b, 0x8e));
    dome.setColorAt(0.6, QColor(0x2d, 0x38, 0x46));
    dome.setColorAt(1, QColor(0x17, 0x1e, 0x27));
    p.setBrush(dome);
    p.setPen(QPen(QColor(0x55, 0x62, 0x72), 1));
    // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock, so 180
    // to 360 degrees is the lower half. Its flat side lies at c.y - 7, right at the lower edge of
    // the base.
    p.drawChord(QRectF(c.x() - 25, c.y() - 32, 50, 50), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QRectF(c.x() - 16, c.y() - 5, 10, 6));
    numberBadge(p, c + QPointF(24, -14), n);
}

// Draws the hanging camera with a housing above a half dome, and marks its movable head with a
// curved double arrow.
void drawPtzCamera(QPainter& p, QPointF c, int n) {
    // Pendant mount.
    p.setPen(QPen(QColor(0x7d, 0x89, 0x98), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(0, -30), c + QPointF(0, -18));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8d, 0x99, 0xa8));
    p.drawRoundedRect(QRectF(c.x() - 12, c.y() - 34, 24, 5), 2, 2);
    const QRectF housing(c.x() - 22, c.y() - 19, 44, 20);
    shadowedRoundRect(p, housing, 6, vertical(housing, QColor(0xf7, 0xf9, 0xfb), QColor(0xc4, 0xcd, 0xd8)),
                      QPen(QColor(0x8a, 0x97, 0xa7), 1));
    QRadialGradient dome(QPointF(c.x() - 6, c.y() + 4), 24);
    dome.setColorAt(0, QColor(0x63, 0x73, 0x86));
    dome.setColorAt(0.7, QColor(0x24, 0x2e, 0x3b));
    dome.setColorAt(1, QColor(0x14, 0x1a, 0x22));
    p.setBrush(dome);
    p.setPen(QPen(QColor(0x55, 0x62, 0x72), 1));
    p.drawChord(QRectF(c.x() - 20, c.y() - 18, 40, 40), 180 * 16, 180 * 16);
    // Pan / tilt arrows: this camera has a movable head.
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc runs below the dome from 200 to 340 degrees. Its ends lie about 32 pixels to either
    // side of c, where the arrow heads below are placed, so the two must be changed together.
    p.drawArc(QRectF(c.x() - 34, c.y() - 16, 68, 40), 200 * 16, 140 * 16);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    const QPointF l = c + QPointF(-32, 9), r = c + QPointF(32, 9);
    // The second triangle repeats the first with the x offsets negated, so the arrow heads mirror
    // each other.
    p.drawPolygon(QPolygonF({l + QPointF(-3, -4), l + QPointF(3, -3), l + QPointF(-1, 3)}));
    p.drawPolygon(QPolygonF({r + QPointF(3, -4), r + QPointF(-3, -3), r + QPointF(1, 3)}));
    numberBadge(p, c + QPointF(28, -16), n);
}

// ---------------------------------------------------------------------------------------------
// The matrix switcher

const QRectF kCabinet(410, 62, 222, 414);
qreal inputY(int r) { return 222 + r * 30; }
qreal outputX(int c) { return 468 + c * 27; }
// Every column turns right at its own height, 13 pixels below that of its left neighbour. Column 0
// turns at y = 125 and passes above column 1, which ends at 138, so the output lines never cross.
qreal outputBusY(int c) { return 125 + c * 13; }
// Ports lie 8 pixels inside the cabinet. The cables are painted before it, so their last stretch
// disappears under the cabinet and they seem to plug in.
QPointF inputPort(int r) { return QPointF(kCabinet.left() + 8, inputY(r)); }
QPointF outputPort(int c) { return QPointF(kCabinet.right() - 8, outputBusY(c)); }
// The alarm, keyboard and PC ports share the bottom edge, in the same left to right order as the
// devices below.
QPointF alarmPort(int k) { return QPointF(kCabinet.left() + 26 + k * 22, kCabinet.bottom() - 8); }
QPointF keyboardPort() { return QPointF(kCabinet.center().x() + 12, kCabinet.bottom() - 8); }
QPointF pcPort() { return QPointF(kCabinet.right() - 22, kCabinet.bottom() - 8); }

// Draws the cabinet with its header, then the crossbar lines, the crosspoints on those lines, and
// the connectors last so that they cover the line ends.
void drawMatrix(QPainter& p) {
    shadowedRoundRect(p, kCabinet, 8, vertical(kCabinet, QColor(0x3a, 0x47, 0x59), QColor(0x25, 0x2f, 0x3c)),
                      QPen(QColor(0x16, 0x1d, 0x26), 1.2));
    // Front panel inlay.
    const QRectF panel = kCabinet.adjusted(6, 6, -6, -6);
    p.setPen(QPen(QColor(0x55, 0x66, 0x7c), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel, 5, 5);

    // Header: clock display and status LEDs.
    const QRectF display(kCabinet.left() + 16, kCabinet.top() + 16, 92, 26);
    p.setBrush(vertical(display, QColor(0x0c, 0x2a, 0x24), QColor(0x06, 0x1a, 0x16)));
    p.setPen(QPen(QColor(0x6c, 0x7d, 0x92), 1));
    p.drawRoundedRect(display, 3, 3);
    p.setFont(font(16, true));
    p.setPen(kLit);
    p.drawText(display, Qt::AlignCenter, QStringLiteral("12:00:00"));
    const std::array<QColor, 4> leds = {kLit, kLit, QColor(0xff, 0xb3, 0x2e), kAlarm};
    for (int i = 0; i < 4; ++i) {
        // The offset of 29 is the display's top margin of 16 plus half its height of 26, so the
        // LEDs line up with the middle of the clock.
        const QPointF c(kCabinet.left() + 128 + i * 20, kCabinet.top() + 29);
        QRadialGradient g(c, 7);
        g.setColorAt(0, leds[i].lighter(150));
        g.setColorAt(0.45, leds[i]);
        // The colour fades to itself at alpha 0, which gives a glow around a core of about 3
        // pixels instead of a hard edge.
        g.setColorAt(1, QColor(leds[i].red(), leds[i].green(), leds[i].blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 7, 7);
    }
    p.setPen(QPen(QColor(0x55, 0x66, 0x7c), 1));
    p.drawLine(QPointF(panel.left() + 6, kCabinet.top() + 54), QPointF(panel.right() - 6, kCabinet.top() + 54));

    // Crossbar: input rows, output columns that leave upwards and turn to the right edge.
    const qreal gridLeft = kCabinet.left() + 20, gridRight = outputX(kOutputs - 1) + 14;
    const qreal gridTop = inputY(0) - 14, gridBottom = inputY(kInputs - 1) + 14;
    p.setPen(QPen(QColor(0x8c, 0x9c, 0xb2), 1.6));
    for (int r = 0; r < kInputs; ++r)
        p.drawLine(QPointF(gridLeft, inputY(r)), QPointF(gridRight, inputY(r)));
    for (int c = 0; c < kOutputs; ++c) {
        // Each path climbs its column, bends to the right over a 5 pixel corner and stops 4 pixels
        // short of the connector. For output 0 it goes from (468, 446) up to (468, 130), then from
        // (473, 125) to x = 620.
        QPainterPath bus(QPointF(outputX(c), gridBottom));
        bus.lineTo(outputX(c), outputBusY(c) + 5);
        bus.quadTo(outputX(c), outputBusY(c), outputX(c) + 5, outputBusY(c));
        bus.lineTo(outputPort(c).x() - 4, outputBusY(c));
        p.setPen(QPen(QColor(0xa4, 0xc8, 0xd8), 1.6));
        p.drawPath(bus);
    }
    // Output amplifiers where the columns leave the grid.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa4, 0xc8, 0xd8));
    for (int c = 0; c < kOutputs; ++c) {
        // The triangles point upwards, the way the signal leaves the grid, with their base on
        // gridTop at y = 208.
        const QPointF t(outputX(c), gridTop - 4);
        p.drawPolygon(QPolygonF({t + QPointF(-5, 4), t + QPointF(5, 4), t + QPointF(0, -4)}));
    }
    // Crosspoints.
    for (int r = 0; r < kInputs; ++r) {
        for (int c = 0; c < kOutputs; ++c) {
            const QPointF x(outputX(c), inputY(r));
            // One crosspoint lights up per column, since kRoute gives a single input for an
            // output. Output 0 has input 2, so the light is at (468, 282). The alarm output's red
            // one is at (603, 342).
            if (kRoute[c] == r) {
                const QColor lit = c == kAlarmOutput ? QColor(0xff, 0x5a, 0x4a) : kLit;
                QRadialGradient g(x, 11);
                g.setColorAt(0, QColor(255, 255, 255, 230));
                g.setColorAt(0.3, lit);
                g.setColorAt(1, QColor(lit.red(), lit.green(), lit.blue(), 0));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawEllipse(x, 11, 11);
            } else {
                p.setPen(QPen(QColor(0x8c, 0x9c, 0xb2), 1.2));
                p.setBrush(QColor(0x2c, 0x37, 0x46));
                p.drawEllipse(x, 3.6, 3.6);
            }
        }
    }
    // Connectors.
    for (int r = 0; r < kInputs; ++r)
        connector(p, inputPort(r));
    for (int c = 0; c < kOutputs; ++c)
        connector(p, outputPort(c));
    for (int k = 0; k < 3; ++k)
        connector(p, alarmPort(k), 3.2);
    connector(p, keyboardPort(), 3.2);
    connector(p, pcPort(), 3.2);
}

// ---------------------------------------------------------------------------------------------
// Monitor wall with a scene per camera

void sky(QPainter& p, const QRectF& s, qreal horizon) {
    const QRectF top(s.left(), s.top(), s.width(), horizon - s.top());
    p.fillRect(top, vertical(top, QColor(0x7f, 0xb4, 0xe0), QColor(0xc8, 0xe2, 0xf4)));
}

// Paints the view of one camera, given by its 0-based index, into the screen rectangle s.
// Positions are mostly fractions of s mixed with fixed pixel sizes chosen for the 84 by 78 pixel
// screens of the wall.
void drawScene(QPainter& p, const QRectF& s, int camera) {
    p.save();
    // Some shapes reach beyond the screen and rely on this clip. The restore at the end removes it
    // again, without which the next monitor would not appear.
    p.setClipRect(s);
    p.setPen(Qt::NoPen);
    const qreal w = s.width(), h = s.height(), x = s.left(), y = s.top();
    switch (camera) {
    case 0: {  // car park
        sky(p, s, y + h * 0.38);
        p.fillRect(QRectF(x, y + h * 0.38, w, h * 0.62), QColor(0x6d, 0x72, 0x78));
        p.setPen(QPen(QColor(0xf2, 0xf2, 0xf2), 1.5));
        // The markings are 20 pixels apart at the bottom and 18 at the top, which suggests depth.
        // The fifth starts at x + 86, outside the screen, and is cut by the clip.
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(x + 6 + i * 20, y + h), QPointF(x + 14 + i * 18, y + h * 0.5));
        // The line pen has to go, or the cars would get white outlines.
        p.setPen(Qt::NoPen);
        const std::array<QColor, 3> cars = {QColor(0xc0, 0x39, 0x2b), QColor(0x2e, 0x86, 0xc1), QColor(0xf0, 0xf0, 0xf0)};
        for (int i = 0; i < 3; ++i) {
            const QRectF car(x + 8 + i * 27, y + h * 0.58, 20, 11);
            p.setBrush(cars[i]);
            p.drawRoundedRect(car, 3, 3);
            p.setBrush(QColor(0x9e, 0xc9, 0xe6));
            p.drawRect(QRectF(car.left() + 4, car.top() + 2, 12, 4));
            p.setBrush(QColor(0x22, 0x22, 0x22));
            p.drawEllipse(QPointF(car.left() + 4, car.bottom()), 2.4, 2.4);
            p.drawEllipse(QPointF(car.right() - 4, car.bottom()), 2.4, 2.4);
        }
        break;
    }
    case 1: {  // entrance
        sky(p, s, y + h);
        // The facade is painted over a sky that fills the whole screen. The roof then overlaps its
        // upper edge, and the pavement comes last to cover the foot of the wall and the door.
        p.fillRect(QRectF(x + w * 0.1, y + h * 0.2, w * 0.8, h * 0.8), QColor(0xd9, 0xc3, 0xa5));
        p.fillRect(QRectF(x + w * 0.05, y + h * 0.15, w * 0.9, h * 0.08), QColor(0x8e, 0x5b, 0x3e));
        p.setBrush(QColor(0x4d, 0x6b, 0x86));
        // The windows span 0.17 to 0.33 and 0.67 to 0.83 of the width, mirrored about the door in
        // the middle.
        for (int i = 0; i < 2; ++i)
            p.drawRect(QRectF(x + w * 0.17 + i * w * 0.5, y + h * 0.34, w * 0.16, h * 0.2));
        p.setBrush(QColor(0x5b, 0x3a, 0x29));
        p.drawRect(QRectF(x + w * 0.42, y + h * 0.45, w * 0.16, h * 0.55));
        p.setBrush(QColor(0xf5, 0xd7, 0x6e));
        p.drawEllipse(QPointF(x + w * 0.55, y + h * 0.73), 1.3, 1.3);
        p.fillRect(QRectF(x, y + h * 0.94, w, h * 0.06), QColor(0x9a, 0x9a, 0x9a));
        break;
    }
    case 2: {  // perimeter fence
        sky(p, s, y + h * 0.5);
        p.fillRect(QRectF(x, y + h * 0.5, w, h * 0.5), QColor(0x6f, 0xa8, 0x4f));
        p.setBrush(QColor(0x3f, 0x7a, 0x3a));
        // The trees come before the fence, so that its posts and wires pass in front of them.
        p.drawEllipse(QPointF(x + w * 0.78, y + h * 0.38), 11, 13);
        p.drawEllipse(QPointF(x + w * 0.18, y + h * 0.42), 8, 9);
        p.setPen(QPen(QColor(0x55, 0x5f, 0x66), 1.2));
        // Posts stand 12 pixels apart. The eighth lies at x + 88 and falls outside an 84 pixel
        // screen.
        for (int i = 0; i < 8; ++i)
            p.drawLine(QPointF(x + 4 + i * 12, y + h * 0.45), QPointF(x + 4 + i * 12, y + h * 0.85));
        p.setPen(QPen(QColor(0x55, 0x5f, 0x66, 150), 0.8));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(x, y + h * (0.5 + i * 0.1)), QPointF(x + w, y + h * (0.5 + i * 0.1)));
        break;
    }
    case 3: {  // corridor
        p.fillRect(s, QColor(0xe6, 0xe1, 0xd6));
        // The vanishing point. Floor and ceiling run from the screen's edges to the corners of a
        // 16 by 12 pixel end wall around it, and the background left uncovered at the sides serves
        // as the side walls.
        const QPointF v(x + w * 0.5, y + h * 0.45);
        p.setBrush(QColor(0xb9, 0xa8, 0x8c));
        p.drawPolygon(QPolygonF({QPointF(x, y + h), QPointF(x + w, y + h), v + QPointF(8, 6), v + QPointF(-8, 6)}));
        p.setBrush(QColor(0xf7, 0xf5, 0xf0));
        p.drawPolygon(QPolygonF({QPointF(x, y), QPointF(x + w, y), v + QPointF(8, -6), v + QPointF(-8, -6)}));
        p.setBrush(QColor(0xcf, 0xc8, 0xba));
        p.drawRect(QRectF(v.x() - 8, v.y() - 6, 16, 12));
        p.setBrush(QColor(0x8e, 0x6a, 0x4a));
        // The door's near edge spans 0.6 of the height and its far edge 0.38, following the
        // perspective. The second door has the same heights with the x fractions mirrored.
        p.drawPolygon(QPolygonF({QPointF(x + w * 0.12, y + h * 0.2), QPointF(x + w * 0.24, y + h * 0.3),
                                 QPointF(x + w * 0.24, y + h * 0.68), QPointF(x + w * 0.12, y + h * 0.8)}));
        p.drawPolygon(QPolygonF({QPointF(x + w * 0.88, y + h * 0.2), QPointF(x + w * 0.76, y + h * 0.3),
                                 QPointF(x + w * 0.76, y + h * 0.68), QPointF(x + w * 0.88, y + h * 0.8)}));
        p.setBrush(QColor(0xff, 0xf6, 0xc8));
        p.drawRect(QRectF(v.x() - 12, y + 3, 24, 3));
        break;
    }
    case 4: {  // lobby with a visitor
        p.fillRect(s, QColor(0xd4, 0xdc, 0xe4));
        p.fillRect(QRectF(x, y + h * 0.62, w, h * 0.38), QColor(0xa8, 0x9c, 0x88));
        p.setBrush(QColor(0x6b, 0x4f, 0x3b));
        p.drawRoundedRect(QRectF(x + w * 0.08, y + h * 0.48, w * 0.42, h * 0.26), 2, 2);
        p.setBrush(QColor(0x89, 0xa8, 0xc6));
        p.drawRect(QRectF(x + w * 0.58, y + h * 0.12, w * 0.34, h * 0.42));
        p.setBrush(QColor(0x33, 0x3d, 0x4a));
        // The body is placed relative to the head, so moving this point moves the whole visitor.
        const QPointF head(x + w * 0.68, y + h * 0.42);
        p.drawEllipse(head, 4.2, 4.2);
        p.drawRoundedRect(QRectF(head.x() - 6, head.y() + 5, 12, 22), 4, 4);
        break;
    }
    // Camera index 5 arrives here, as would any index without a case of its own.
    default: {  // yard with house and tree
        sky(p, s, y + h * 0.55);
        p.fillRect(QRectF(x, y + h * 0.55, w, h * 0.45), QColor(0x86, 0xb0, 0x5c));
        p.fillRect(QRectF(x + w * 0.35, y + h * 0.75, w * 0.65, h * 0.12), QColor(0x7c, 0x7c, 0x7c));
        p.setBrush(QColor(0xee, 0xe4, 0xd2));
        p.drawRect(QRectF(x + w * 0.45, y + h * 0.32, w * 0.36, h * 0.3));
        p.setBrush(QColor(0xa2, 0x3d, 0x2f));
        // The roof overhangs the walls by 4 percent of the width on both sides and overlaps their
        // top by 2 percent of the height, so no gap shows.
        p.drawPolygon(QPolygonF({QPointF(x + w * 0.41, y + h * 0.34), QPointF(x + w * 0.85, y + h * 0.34),
                                 QPointF(x + w * 0.63, y + h * 0.14)}));
        p.setBrush(QColor(0x6b, 0x48, 0x2e));
        p.drawRect(QRectF(x + w * 0.18, y + h * 0.45, 4, h * 0.22));
        p.setBrush(QColor(0x3f, 0x7a, 0x3a));
        // The crown is centred on the trunk, which is 4 pixels wide, hence the 2.
        p.drawEllipse(QPointF(x + w * 0.18 + 2, y + h * 0.38), 12, 13);
        break;
    }
    }
    // Scan-line sheen and the camera text.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    // Nearly transparent lines every 3 pixels dim nothing noticeably but give the picture the look
    // of a tube screen.
    for (qreal ly = y + 1; ly < y + h; ly += 3)
        p.drawLine(QPointF(x, ly), QPointF(x + w, ly));
    p.setFont(font(9, true));
    const QString text = QStringLiteral("CAM %1").arg(camera + 1);
    p.setPen(QColor(0, 0, 0, 160));
    // The text is drawn twice, dark and then white one pixel up and left, so that it stays
    // readable on light and dark scenes.
    p.drawText(QPointF(x + 5, y + 12), text);
    p.setPen(Qt::white);
    p.drawText(QPointF(x + 4, y + 11), text);
    p.restore();
}

const QRectF kWall(664, 70, 226, 352);
// Two monitors to a row, numbered left to right and then downwards. Monitor 5 has column 1 and row
// 2 and so starts at (788, 308).
QRectF monitorRect(int k) {
    const int col = k % 2, row = k / 2;
    return QRectF(kWall.left() + 24 + col * 100, kWall.top() + 14 + row * 112, 94, 100);
}
// The ports form one column in output order, like the matrix outputs, so the cables between them
// do not cross. Here x = 675 is the middle of the connector strip.
QPointF monitorPort(int k) { return QPointF(kWall.left() + 11, kWall.top() + 64 + k * 40); }

// Draws the wall and its connectors, then each monitor from the bezel inwards: screen, scene,
// outline and, for the alarm output, the red frame and tag.
void drawMonitorWall(QPainter& p) {
    shadowedRoundRect(p, kWall, 7, vertical(kWall, QColor(0x4a, 0x57, 0x69), QColor(0x33, 0x3e, 0x4d)),
                      QPen(QColor(0x1f, 0x27, 0x32), 1.2));
    // Connector strip along the left edge.
    const QRectF strip(kWall.left() + 4, kWall.top() + 18, 14, kWall.height() - 36);
    p.setBrush(QColor(0x2a, 0x33, 0x40));
    p.setPen(QPen(QColor(0x5f, 0x6e, 0x82), 1));
    p.drawRoundedRect(strip, 3, 3);
    for (int k = 0; k < kOutputs; ++k)
        connector(p, monitorPort(k), 3.4);

    for (int k = 0; k < kOutputs; ++k) {
        const QRectF m = monitorRect(k);
        p.setPen(QPen(QColor(0x12, 0x17, 0x1e), 1));
        p.setBrush(vertical(m, QColor(0x2b, 0x31, 0x3a), QColor(0x1a, 0x1f, 0x26)));
        p.drawRoundedRect(m, 4, 4);
        // The deeper margin of 17 pixels at the bottom leaves room for the monitor number and the
        // power LED.
        const QRectF screen = m.adjusted(5, 5, -5, -17);
        drawScene(p, screen, kRoute[k]);
        // Without this the outline's rectangle would be filled with the bezel gradient and hide
        // the scene.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawRect(screen);
        if (k == kAlarmOutput) {
            p.setPen(QPen(QColor(0xff, 0x3b, 0x30), 3));
            // The inset is half the pen width of 3, so the red frame stays inside the screen's
            // outline.
            p.drawRect(screen.adjusted(1.5, 1.5, -1.5, -1.5));
            p.setFont(font(9, true));
            const QRectF tag(screen.right() - 42, screen.bottom() - 15, 38, 12);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xd3, 0x2f, 0x2f));
            p.drawRoundedRect(tag, 2, 2);
            p.setPen(Qt::white);
            p.drawText(tag, Qt::AlignCenter, QStringLiteral("ALARM"));
        }
        // Output number and power LED on the bezel.
        p.setFont(font(9, true));
        p.setPen(QColor(0xc9, 0xd3, 0xdf));
        p.drawText(QRectF(m.left() + 6, m.bottom() - 15, 40, 13), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("MON %1").arg(k + 1));
        p.setPen(Qt::NoPen);
        p.setBrush(k == kAlarmOutput ? QColor(0xff, 0x5a, 0x4a) : kLit);
        p.drawEllipse(QPointF(m.right() - 9, m.bottom() - 8.5), 2.2, 2.2);
    }
}

// ---------------------------------------------------------------------------------------------
// Alarm detectors, operator keyboard, parametrization PC

QPointF detectorPort(int k) {
    // The points belong to the motion detector, the door contact and the beacon, and repeat
    // coordinates used in drawDetectors. Moving a device there requires a change here, or its
    // cable ends in empty space. k must be 0 to 2.
    static const std::array<QPointF, 3> ports = {QPointF(254, 497), QPointF(318, 496), QPointF(386, 515)};
    return ports[k];
}

void drawDetectors(QPainter& p) {
    // Motion detector (wall unit with a faceted lens).
    const QRectF pir(236, 496, 36, 46);
    shadowedRoundRect(p, pir, 10, vertical(pir, QColor(0xff, 0xff, 0xff), QColor(0xd9, 0xdf, 0xe6)),
                      QPen(QColor(0x93, 0xa0, 0xb0), 1));
    // The gradient spans the whole unit while the lens covers roughly 17 to 52 percent of its
    // height, so the lens shows the middle shades and not the darkest one.
    p.setBrush(vertical(pir, QColor(0x5c, 0x66, 0x74), QColor(0x2c, 0x33, 0x3d)));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(pir.left() + 7, pir.top() + 8, 22, 16), 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // Three lines at 5.5 pixel steps divide the 22 pixel lens into four equal facets.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(pir.left() + 7 + i * 5.5, pir.top() + 9), QPointF(pir.left() + 7 + i * 5.5, pir.top() + 23));
    p.setPen(Qt::NoPen);
    p.setBrush(kAlarm);
    p.drawEllipse(QPointF(pir.center().x(), pir.bottom() - 9), 2.2, 2.2);
    // Detection fan.
    p.setBrush(QColor(0xc8, 0x3a, 0x32, 28));
    // The pie's centre is on the unit's left edge, and the 70 degrees from 140 to 210 open to the
    // left, away from the other devices.
    p.drawPie(QRectF(pir.left() - 22, pir.top() - 4, 44, 44), 140 * 16, 70 * 16);

    // Door with a magnetic contact.
    const QRectF frame(294, 497, 48, 90);
    p.setBrush(QColor(0xbf, 0xc8, 0xd3));
    p.setPen(QPen(QColor(0x8a, 0x97, 0xa7), 1));
    p.drawRect(frame);
    // The door is inset at the top and sides only, so it stands on the floor level with the frame.
    const QRectF door = frame.adjusted(5, 5, -5, 0);
    p.setBrush(vertical(door, QColor(0xb2, 0x80, 0x57), QColor(0x8c, 0x5f, 0x3d)));
    p.drawRect(door);
    p.setBrush(QColor(0xe8, 0xc3, 0x6c));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(door.right() - 7, door.center().y() + 6), 2.6, 2.6);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x8a, 0x97, 0xa7), 1));
    // The two halves of the contact sit one on the frame and one on the door, with a gap of one
    // pixel. Both are centred on x = 318, where the cable starts.
    p.drawRect(QRectF(door.left() + 12, frame.top() - 1, 14, 5));
    p.drawRect(QRectF(door.left() + 12, frame.top() + 5, 14, 5));

    // Alarm beacon.
    const QPointF b(372, 510);
    // The glow goes first so that the beacon's dome and base cover its centre.
    QRadialGradient glow(b, 26);
    glow.setColorAt(0, QColor(0xff, 0x6b, 0x5c, 150));
    glow.setColorAt(1, QColor(0xff, 0x6b, 0x5c, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(b, 26, 26);
    p.setBrush(vertical(QRectF(b.x() - 11, b.y() - 14, 22, 24), QColor(0xff, 0x8a, 0x7a), QColor(0xc6, 0x28, 0x28)));
    p.drawChord(QRectF(b.x() - 11, b.y() - 14, 22, 30), 0, 180 * 16);
    p.fillRect(QRectF(b.x() - 11, b.y() + 1, 22, 1), QColor(0xc6, 0x28, 0x28));
    const QRectF base(b.x() - 14, b.y() + 1, 28, 9);
    p.setBrush(QColor(0x5a, 0x65, 0x73));
    p.drawRoundedRect(base, 2, 2);
    p.setPen(QPen(QColor(0xff, 0x6b, 0x5c), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = -1; i <= 1; ++i) {
        // The angle is in radians from the vertical, so the rays point about 34 degrees left,
        // straight up and 34 degrees right. The cosine is negated because y grows downwards.
        const qreal a = i * 0.6;
        p.drawLine(b + QPointF(std::sin(a) * 18, -std::cos(a) * 18 - 2), b + QPointF(std::sin(a) * 24, -std::cos(a) * 24 - 2));
    }
}

const QRectF kKeyboard(440, 500, 190, 78);
QPointF keyboardCablePoint() { return QPointF(kKeyboard.left() + 70, kKeyboard.top()); }

void drawKeyboard(QPainter& p) {
    shadowedRoundRect(p, kKeyboard, 9, vertical(kKeyboard, QColor(0x5b, 0x68, 0x7a), QColor(0x36, 0x40, 0x4e)),
                      QPen(QColor(0x1f, 0x27, 0x32), 1.2));
    // Display.
    const QRectF lcd(kKeyboard.left() + 10, kKeyboard.top() + 9, 92, 16);
    p.setBrush(vertical(lcd, QColor(0x9f, 0xd3, 0xb3), QColor(0x7a, 0xb8, 0x93)));
    p.setPen(QPen(QColor(0x22, 0x2a, 0x34), 1));
    p.drawRoundedRect(lcd, 2, 2);
    p.setFont(font(9, true));
    p.setPen(QColor(0x1c, 0x3a, 0x2a));
    // The numbers agree with kRoute, whose first entry 2 puts "CAM 3" on "MON 1". Adjust the text
    // when that entry changes.
    p.drawText(lcd.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("K 3  >  M 1"));
    // Keys.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) {
            // Keys of 13 by 11 pixels on a 16 by 14 pitch leave gaps of 3 pixels. The last row
            // ends at y = 570, still inside the housing.
            const QRectF key(kKeyboard.left() + 10 + c * 16, kKeyboard.top() + 31 + r * 14, 13, 11);
            const bool accent = (r == 0 && c == 5) || (r == 2 && c == 0);
            p.setBrush(vertical(key, accent ? QColor(0xf6, 0xb0, 0x4a) : QColor(0xee, 0xf1, 0xf5),
                                accent ? QColor(0xd8, 0x86, 0x1c) : QColor(0xbf, 0xc8, 0xd3)));
            p.setPen(QPen(QColor(0x1f, 0x27, 0x32), 0.8));
            p.drawRoundedRect(key, 2, 2);
        }
    }
    // Joystick.
    const QPointF j(kKeyboard.right() - 38, kKeyboard.center().y() + 4);
    p.setBrush(QColor(0x25, 0x2d, 0x38));
    p.setPen(QPen(QColor(0x1a, 0x20, 0x28), 1));
    p.drawEllipse(j, 22, 22);
    p.setPen(QPen(QColor(0x1a, 0x20, 0x28), 5, Qt::SolidLine, Qt::RoundCap));
    // The stick leans slightly to the right. The knob is drawn after it and hides its upper end.
    p.drawLine(j, j + QPointF(3, -16));
    QRadialGradient knob(j + QPointF(1, -19), 9);
    knob.setColorAt(0, QColor(0x8a, 0x96, 0xa6));
    knob.setColorAt(1, QColor(0x2a, 0x32, 0x3d));
    p.setBrush(knob);
    p.setPen(Qt::NoPen);
    p.drawEllipse(j + QPointF(3, -18), 8, 8);
}

const QRectF kPcScreen(704, 470, 150, 94);
// The cable starts at the screen's left edge and runs leftwards to the matrix, so cable() gets a
// negative distance here.
QPointF pcCablePoint() { return QPointF(kPcScreen.left(), kPcScreen.center().y() + 4); }

// Draws the stand, the screen over it, and a miniature program window with a simplified version of
// this same picture.
void drawPc(QPainter& p) {
    // Stand.
    p.setBrush(QColor(0x6e, 0x7a, 0x89));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(kPcScreen.center().x() - 6, kPcScreen.bottom(), 12, 14));
    p.drawRoundedRect(QRectF(kPcScreen.center().x() - 32, kPcScreen.bottom() + 12, 64, 6), 3, 3);
    shadowedRoundRect(p, kPcScreen, 6, vertical(kPcScreen, QColor(0x3a, 0x44, 0x52), QColor(0x27, 0x2f, 0x3a)),
                      QPen(QColor(0x17, 0x1d, 0x25), 1.2));
    // A small view of this program: command row, editor column, picture.
    const QRectF s = kPcScreen.adjusted(6, 6, -6, -6);
    p.fillRect(s, QColor(0xe9, 0xee, 0xf4));
    p.fillRect(QRectF(s.left(), s.top(), s.width(), 8), QColor(0x2e, 0x5d, 0x8a));
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRectF(s.left() + 3 + i * 12, s.top() + 11, 10, 6), QColor(0xb7, 0xc5, 0xd5));
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRectF(s.left() + 3, s.top() + 21 + i * 7, 26, 5), QColor(0xc5, 0xd1, 0xde));
    // The small picture takes the space right of the editor column and below the command row: 100
    // by 57 pixels, with the cabinet in the middle, cameras to the left and monitors to the right.
    const QRectF pic(s.left() + 34, s.top() + 21, s.width() - 38, s.height() - 25);
    p.fillRect(pic, QColor(0xf7, 0xf9, 0xfc));
    p.fillRect(QRectF(pic.center().x() - 10, pic.top() + 6, 20, pic.height() - 12), QColor(0x3a, 0x47, 0x59));
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(pic.left() + 5, pic.top() + 8 + i * 14, 10, 6), QColor(0x9a, 0xa6, 0xb5));
        p.fillRect(QRectF(pic.right() - 17, pic.top() + 6 + i * 14, 12, 9), QColor(0x4d, 0x6b, 0x86));
    }
    p.setBrush(kLit);
    p.drawEllipse(QPointF(pic.center().x(), pic.center().y()), 2, 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Must exist before any text is drawn. It also removes the options it knows, such as
    // -platform, from argc, which is why the argument count is checked afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_main_picture OUTPUT.BMP\n");
        return 2;
    }
    // The image is declared before its painter, since it has to outlive it.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    drawBackground(p);

    // Cables first, so that the devices sit on top of them.
    for (int i = 0; i < kCameras; ++i)
        cable(p, cameraPort(i), inputPort(i), kVideo, 2.2);
    for (int c = 0; c < kOutputs; ++c)
        cable(p, outputPort(c), monitorPort(c), kVideo, 2.2);
    // Detector cables are dashed and use the upright curve, leaving the devices upwards and
    // entering the cabinet from below.
    for (int k = 0; k < 3; ++k)
        cable(p, detectorPort(k), alarmPort(k), kAlarm, 1.8, true, false);
    cable(p, keyboardCablePoint(), keyboardPort(), kData, 2.2, false, false);
    cable(p, pcCablePoint(), pcPort(), kData, 2.2, true);

    // The index picks the shape: 4 is the dome, 5 the camera with the movable head, and the others
    // are box cameras. The badge shows i + 1, matching the "CAM" text on the monitors.
    for (int i = 0; i < kCameras; ++i) {
        if (i == 4)
            drawDomeCamera(p, cameraCenter(i), i + 1);
        else if (i == 5)
            drawPtzCamera(p, cameraCenter(i), i + 1);
        else
            drawBoxCamera(p, cameraCenter(i), i + 1);
    }
    drawMatrix(p);
    drawMonitorWall(p);
    drawDetectors(p);
    drawKeyboard(p);
    drawPc(p);
    // Ends painting before the image is written, so that no painter is active on it during the
    // save.
    p.end();

    // The format is given explicitly, so the file is a BMP whatever its extension. A failure
    // returns 1, while wrong usage returns 2.
    if (!image.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "draw_main_picture: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
