// Draws the pictures of the operator terminal dialogs:
//   0.bmp            the blank key (30 x 26)
//   10.bmp .. 17.bmp pan/tilt arrows: up, down, left, right, up-left, up-right, down-left, down-right
//   18.bmp .. 21.bmp lens: zoom in, zoom out, focus far, focus near
//   kxt32_kl.bmp     small KXT keyboard for the terminal selection buttons (64 x 28)
//   brq_smini.bmp    small BRQ 48/32 keyboard for the same buttons (64 x 28)
//   kxt40.bmp        the KXT 40-key keyboard (560 x 250)
//   brq48.bmp        the BRQ 48/32 keyboard (560 x 250)
//   term0.bmp        terminal 0's panel with its four function keys (300 x 130)
// The key positions on the keyboards are listed in data/README.md.
//
// Usage: draw_terminal_pictures OUTPUT_DIR  (run with QT_QPA_PLATFORM=offscreen when headless)

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

// Paints key caps, keyboards and panels with QPainter and writes them as BMP files. main asks a
// picture function for a finished QImage and hands it to save, which reports a failed write
// without ending the run. A picture function fills a canvas and then paints from back to front,
// since later shapes cover earlier ones. The drawing helpers work on the painter passed to them
// and leave their pen, brush and font set on it, so each one sets what it needs before it draws.
// Symbols take their size from the rectangle they are given, so the same arrow serves a single key
// and a whole keyboard.
const QColor kCase(0x3a, 0x40, 0x48);
const QColor kCaseLight(0x55, 0x5d, 0x68);
const QColor kPanel(0x2b, 0x30, 0x36);
const QColor kKeyTop(0xf4, 0xf4, 0xf0);
const QColor kKeyBottom(0xc9, 0xcb, 0xc6);
const QColor kKeyEdge(0x6c, 0x70, 0x74);
const QColor kInk(0x1d, 0x26, 0x33);
const QColor kArrow(0x1f, 0x5f, 0x9c);

// The size is in pixels, not points, so lettering keeps its proportion to the keys whatever the
// screen resolution. It must be greater than zero.
QFont font(int pixelSize, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A new QImage holds undefined pixels, so the fill has to come before any painting. It also gives
// the translucent shadows an opaque colour to blend with.
QImage canvas(int w, int h, const QColor& fill) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Returns false after printing the path when the write fails. The directory must already exist,
// because QImage::save does not create it. RGB888 stores three bytes per pixel, without the unused
// fourth byte of RGB32.
bool save(const QImage& img, const QString& dir, const char* name) {
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (!img.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A key cap filling r: light top face, darker lower edge, a thin outline.
void keyCap(QPainter& p, const QRectF& r, const QColor& top = kKeyTop, const QColor& bottom = kKeyBottom) {
    // The corner radius follows the key height but never drops below 2: a 23 high key gets 3.22, a
    // 10 high key would get 2 instead of 1.4.
    const qreal radius = std::max<qreal>(2, r.height() * 0.14);
    p.setPen(Qt::NoPen);
    // The shadow goes down first, shifted right and down, so that the body covers all but a thin
    // rim of it. Callers must leave about a pixel free beside and below r.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(r.translated(0.8, 1.2), radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, bottom.darker(115));
    g.setColorAt(1, bottom.darker(140));
    p.setBrush(g);
    p.setPen(QPen(kKeyEdge, 1));
    p.drawRoundedRect(r, radius, radius);
    // The bottom inset (20 % of the height) is larger than the top one (7 %), which leaves a strip
    // of the darker body visible as the front edge of the key. keyFace repeats these fractions, so
    // change both together.
    const QRectF face = r.adjusted(r.width() * 0.09, r.height() * 0.07, -r.width() * 0.09, -r.height() * 0.2);
    QLinearGradient f(face.topLeft(), face.bottomLeft());
    f.setColorAt(0, top);
    f.setColorAt(1, bottom);
    p.setBrush(f);
    p.setPen(QPen(QColor(255, 255, 255, 160), 0.8));
    p.drawRoundedRect(face, radius * 0.8, radius * 0.8);
}

// Gives the light top face that keyCap paints for the same r, so symbols and text are centred on
// the face and not on the whole key. For the single key, r = (1, 1, 27 x 23) gives a face at
// (3.43, 2.61) of 22.14 x 16.79.
QRectF keyFace(const QRectF& r) {
    return r.adjusted(r.width() * 0.09, r.height() * 0.07, -r.width() * 0.09, -r.height() * 0.2);
}

// A filled arrow from the centre of r pointing in direction (dx, dy).
void arrow(QPainter& p, const QRectF& r, qreal dx, qreal dy, const QColor& color = kArrow) {
    // The direction is scaled to length 1, so diagonal arrows come out as long as straight ones:
    // (1, 1) becomes about (0.71, 0.71). It must not be (0, 0), which would divide by zero; the
    // loops that draw key rings skip that case.
    const qreal len = std::hypot(dx, dy);
    dx /= len;
    dy /= len;
    const QPointF c = r.center();
    // s is half the arrow's length, taken from the shorter side so that it fits in any direction.
    // On a 22.14 x 16.79 face s is about 7.05, and the arrow reaches from s behind the centre to s
    // in front of it.
    const qreal s = std::min(r.width(), r.height()) * 0.42;
    const QPointF tip = c + QPointF(dx, dy) * s;
    const QPointF tail = c - QPointF(dx, dy) * s;
    // n is the direction turned by a right angle; the two rear corners of the head lie 0.62 s to
    // either side along it.
    const QPointF n(-dy, dx);
    const QPointF base = tip - QPointF(dx, dy) * s * 0.9;
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(base + n * s * 0.62);
    head.lineTo(base - n * s * 0.62);
    head.closeSubpath();
    // The flat cap ends the shaft exactly at the base of the head. The width has a floor of 2
    // pixels: s = 7.05 gives 2.4, while the 16 x 18 keys of kxt40, with s about 5.5, fall back to
    // 2.
    p.setPen(QPen(color, std::max<qreal>(2.0, s * 0.34), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(tail, base);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

void centeredText(QPainter& p, const QRectF& r, const QString& t, int px, bool bold = true, const QColor& c = kInk) {
    p.setFont(font(px, bold));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, t);
}

// A magnifier with + or - (zoom).
void magnifier(QPainter& p, const QRectF& r, bool in) {
    const qreal s = std::min(r.width(), r.height());
    // The glass sits up and left of the centre to make room for the handle, whose end then lies
    // 0.365 s right of and 0.385 s below the centre of r, still inside the face.
    const QPointF c = r.center() + QPointF(-s * 0.1, -s * 0.08);
    const qreal rad = s * 0.3;
    p.setBrush(QColor(0xe6, 0xf0, 0xfa));
    p.setPen(QPen(kArrow, std::max<qreal>(1.6, s * 0.1)));
    p.drawEllipse(c, rad, rad);
    p.setPen(QPen(kInk, std::max<qreal>(2.4, s * 0.16), Qt::SolidLine, Qt::RoundCap));
    // The handle starts at 0.72 of the radius in both x and y, which is about 1.02 radii along the
    // diagonal, so it begins on the ring and leaves the glass clear for the sign.
    p.drawLine(c + QPointF(rad * 0.72, rad * 0.72), c + QPointF(rad * 1.55, rad * 1.55));
    p.setPen(QPen(kArrow, std::max<qreal>(1.6, s * 0.1), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c - QPointF(rad * 0.55, 0), c + QPointF(rad * 0.55, 0));
    // Both signs share the horizontal bar; the vertical one turns the minus into a plus.
    if (in)
        p.drawLine(c - QPointF(0, rad * 0.55), c + QPointF(0, rad * 0.55));
}

// Focus: a lens ring with a far (mountain) or near (flower) mark.
void focus(QPainter& p, const QRectF& r, bool far) {
    const qreal s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    // Without a brush the ring is only an outline and the key face shows through it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kArrow, std::max<qreal>(1.4, s * 0.08)));
    p.drawEllipse(c, s * 0.42, s * 0.42);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    if (far) {
        // The outline has a higher left peak and a lower right one. Its outer corners are about
        // 0.36 s from the centre, inside the ring's 0.42 s.
        QPainterPath m;
        m.moveTo(c + QPointF(-s * 0.3, s * 0.2));
        m.lineTo(c + QPointF(-s * 0.08, -s * 0.2));
        m.lineTo(c + QPointF(s * 0.04, -s * 0.02));
        m.lineTo(c + QPointF(s * 0.13, -s * 0.12));
        m.lineTo(c + QPointF(s * 0.3, s * 0.2));
        m.closeSubpath();
        p.drawPath(m);
    } else {
        for (int k = 0; k < 5; ++k) {
            // Five petals 72 degrees apart. Since y grows downwards, subtracting a quarter turn
            // puts the first petal at the top.
            const qreal a = k * 2 * M_PI / 5 - M_PI / 2;
            p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * s * 0.13 + QPointF(0, -s * 0.05), s * 0.09, s * 0.09);
        }
        // The yellow centre is painted after the petals so that it covers their inner edges.
        p.setBrush(QColor(0xe0, 0xa0, 0x20));
        p.drawEllipse(c + QPointF(0, -s * 0.05), s * 0.07, s * 0.07);
        p.setPen(QPen(kInk, std::max<qreal>(1.2, s * 0.06)));
        p.drawLine(c + QPointF(0, s * 0.08), c + QPointF(0, s * 0.3));
    }
}

// --- single keys ----------------------------------------------------------------------------

constexpr int kKeyW = 30;
// keyPicture insets the cap from this size: it covers 1 to 28 across and 1 to 24 down, and its
// shadow still ends inside the 30 x 26 picture.
constexpr int kKeyH = 26;
const QColor kDialogGrey(0xf0, 0xf0, 0xf0);

// The number is also the file name that main uses. A number without a case gives a blank key
// rather than an error.
QImage keyPicture(int number) {
    QImage img = canvas(kKeyW, kKeyH, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, kKeyW - 3, kKeyH - 3);
    keyCap(p, r);
    const QRectF face = keyFace(r);
    switch (number) {
    // Directions are in image coordinates, so up is dy = -1.
    case 10: arrow(p, face, 0, -1); break;
    case 11: arrow(p, face, 0, 1); break;
    case 12: arrow(p, face, -1, 0); break;
    case 13: arrow(p, face, 1, 0); break;
    case 14: arrow(p, face, -1, -1); break;
    case 15: arrow(p, face, 1, -1); break;
    case 16: arrow(p, face, -1, 1); break;
    case 17: arrow(p, face, 1, 1); break;
    case 18: magnifier(p, face, true); break;
    case 19: magnifier(p, face, false); break;
    case 20: focus(p, face, true); break;
    case 21: focus(p, face, false); break;
    default: break;  // 0: the blank key
    }
    return img;
}

// --- keyboards ------------------------------------------------------------------------------

void caseBody(QPainter& p, const QRectF& r, qreal radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(r.translated(2, 3), radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kCaseLight);
    g.setColorAt(1, kCase);
    p.setBrush(g);
    p.setPen(QPen(QColor(0x20, 0x24, 0x28), 1.5));
    p.drawRoundedRect(r, radius, radius);
}

void panel(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x1a, 0x1d, 0x21), 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(r, 5, 5);
}

void display(QPainter& p, const QRectF& r, const QString& text) {
    p.setPen(QPen(QColor(0x15, 0x18, 0x1b), 2));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x9c, 0xc8, 0x8a));
    g.setColorAt(1, QColor(0x7d, 0xae, 0x6c));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    // The text height is half the display height, cut to whole pixels: 38 gives 19, 34 gives 17.
    p.setFont(font(static_cast<int>(r.height() * 0.5), true));
    p.setPen(QColor(0x22, 0x3a, 0x1c));
    p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
}

void legend(QPainter& p, const QRectF& r, const QString& t, int px) {
    p.setFont(font(px, true));
    p.setPen(QColor(0xd8, 0xdc, 0xe0));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
}

void joystick(QPainter& p, const QPointF& c, qreal radius) {
    QRadialGradient well(c, radius);
    well.setColorAt(0, QColor(0x18, 0x1a, 0x1d));
    well.setColorAt(1, QColor(0x40, 0x46, 0x4e));
    p.setPen(QPen(QColor(0x15, 0x17, 0x1a), 1.5));
    p.setBrush(well);
    p.drawEllipse(c, radius, radius);
    // The knob's gradient starts up and left of its centre, so the bright spot looks lit from the
    // upper left. Beyond the gradient's radius the last, dark colour continues.
    QRadialGradient knob(c + QPointF(-radius * 0.15, -radius * 0.2), radius * 0.55);
    knob.setColorAt(0, QColor(0x9a, 0xa2, 0xac));
    knob.setColorAt(1, QColor(0x26, 0x2a, 0x30));
    p.setBrush(knob);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, radius * 0.48, radius * 0.48);
}

// KXT 40 (560 x 250): keys 1..32 in four rows of eight at (20 + 44 c, 70 + 42 r), 38 x 34;
// keys 33..40 in two columns of four at (400 + 44 c, 70 + 42 r), 38 x 34, each with its number; the eight fixed
// pan/tilt keys round the joystick at the right.
QImage kxt40() {
    QImage img = canvas(560, 250, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    caseBody(p, QRectF(4, 4, 551, 241), 14);
    display(p, QRectF(20, 16, 250, 38), QStringLiteral("MON 01  CAM 012"));
    legend(p, QRectF(290, 16, 110, 38), QStringLiteral("KXT 40"), 18);
    panel(p, QRectF(12, 62, 370, 176));
    panel(p, QRectF(392, 62, 96, 176));
    // Every key carries its number, so that the dialog's buttons below can be matched to it:
    // 1..32 row by row, 33..40 row by row in the right-hand block (33 34 / 35 36 / ...).
    for (int k = 0; k < 32; ++k) {
        const QRectF r(20 + 44 * (k % 8), 70 + 42 * (k / 8), 38, 34);
        keyCap(p, r);
        centeredText(p, keyFace(r), QString::number(k + 1), 12);
    }
    for (int k = 0; k < 8; ++k) {
        const QRectF r(400 + 44 * (k % 2), 70 + 42 * (k / 2), 38, 34);
        keyCap(p, r);
        centeredText(p, keyFace(r), QString::number(k + 33), 12);
    }
    // The fixed pan/tilt keys: a ring of eight arrows round the joystick.
    panel(p, QRectF(494, 62, 52, 176));
    const QPointF c(520, 150);
    const qreal step = 17;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            const QRectF r(c.x() + dx * step - 8, c.y() + dy * step * 2.4 - 9, 16, 18);
            keyCap(p, r, QColor(0xd6, 0xe4, 0xf2), QColor(0xa9, 0xbd, 0xd2));
            arrow(p, keyFace(r), dx, dy);
        }
    joystick(p, c, 9);
    return img;
}

// BRQ 48/32 (560 x 250): the fixed keypad (digits, MON, input, positions, cycles, clear), the
// function keys F1..F10 in one row at (20 + 52 c, 196), 46 x 36, the joystick with the fixed
// pan/tilt keys and the lens keys.
QImage brq48() {
    QImage img = canvas(560, 250, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    caseBody(p, QRectF(4, 4, 551, 241), 14);
    display(p, QRectF(20, 16, 230, 34), QStringLiteral("BRQ  MON 03"));
    legend(p, QRectF(262, 16, 120, 34), QStringLiteral("BRQ 48/32"), 16);
    // Keypad: 1 2 3 / 4 5 6 / 7 8 9 / C 0 MON
    panel(p, QRectF(12, 58, 164, 130));
    // Labels are listed row by row, matching the k % 3 and k / 3 placement below. MON, at k = 11,
    // gets smaller type because its three letters share the same key width as one digit.
    const char* pad[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", "MON"};
    for (int k = 0; k < 12; ++k) {
        const QRectF r(20 + 52 * (k % 3), 64 + 30 * (k / 3), 46, 26);
        keyCap(p, r);
        centeredText(p, keyFace(r), QLatin1String(pad[k]), k == 11 ? 10 : 13);
    }
    // Fixed function keys: input, store and go to position, cycle start and stop.
    panel(p, QRectF(184, 58, 110, 130));
    const char* fixed[6] = {"IN", "MEM", "POS", "START", "STOP", "C"};
    for (int k = 0; k < 6; ++k) {
        const QRectF r(190 + 50 * (k % 2), 64 + 40 * (k / 2), 46, 34);
        keyCap(p, r);
        centeredText(p, keyFace(r), QLatin1String(fixed[k]), 10);
    }
    // Lens keys.
    panel(p, QRectF(302, 58, 106, 130));
    // The order matters: the first two places take zoom in and out, the last two focus far and
    // near.
    const QRectF lens[4] = {QRectF(310, 64, 44, 36), QRectF(358, 64, 44, 36), QRectF(310, 106, 44, 36),
                            QRectF(358, 106, 44, 36)};
    for (const QRectF& r : lens)
        keyCap(p, r);
    magnifier(p, keyFace(lens[0]), true);
    magnifier(p, keyFace(lens[1]), false);
    focus(p, keyFace(lens[2]), true);
    focus(p, keyFace(lens[3]), false);
    legend(p, QRectF(312, 148, 92, 30), QStringLiteral("ZOOM  FOKUS"), 10);
    // Joystick with the fixed pan/tilt keys.
    panel(p, QRectF(416, 58, 132, 130));
    const QPointF c(482, 123);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            // A pitch of 40 leaves 12 pixels between the joystick's well and the keys left and
            // right of it.
            const QRectF r(c.x() + dx * 40 - 13, c.y() + dy * 40 - 12, 26, 22);
            keyCap(p, r, QColor(0xd6, 0xe4, 0xf2), QColor(0xa9, 0xbd, 0xd2));
            arrow(p, keyFace(r), dx, dy);
        }
    joystick(p, c, 15);
    // F1..F10.
    panel(p, QRectF(12, 192, 536, 44));
    for (int k = 0; k < 10; ++k) {
        const QRectF r(20 + 52 * k, 196, 46, 36);
        keyCap(p, r, QColor(0xfa, 0xee, 0xc8), QColor(0xd8, 0xc7, 0x94));
        // The loop counts from 0 and the labels from 1, so the last key, k = 9, reads F10 and
        // starts at x = 488.
        centeredText(p, keyFace(r), QStringLiteral("F%1").arg(k + 1), 11);
    }
    return img;
}

// Terminal 0 (300 x 130): a small panel with its four function keys F 1 .. F 4 at
// (24 + 66 c, 64), 56 x 44.
QImage term0() {
    QImage img = canvas(300, 130, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    caseBody(p, QRectF(4, 4, 291, 121), 12);
    display(p, QRectF(18, 14, 180, 34), QStringLiteral("T0  MON 01"));
    legend(p, QRectF(210, 14, 80, 34), QStringLiteral("T 0"), 16);
    panel(p, QRectF(14, 56, 272, 62));
    for (int k = 0; k < 4; ++k) {
        // The last key starts at 24 + 66 * 3 = 222 and ends at 278, inside the panel's right edge
        // at 286.
        const QRectF r(24 + 66 * k, 64, 56, 44);
        keyCap(p, r);
        centeredText(p, keyFace(r), QStringLiteral("F %1").arg(k + 1), 13);
    }
    return img;
}

// Small keyboards (64 x 28) for the terminal selection buttons.
QImage smallKxt() {
    QImage img = canvas(64, 28, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    caseBody(p, QRectF(1, 1, 61, 25), 4);
    // caseBody leaves its dark outline pen set; without this line each tiny key would be drawn
    // with that outline.
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            p.setBrush(kKeyTop);
            p.drawRoundedRect(QRectF(4 + 5.4 * c, 5 + 6.4 * r, 4.2, 4.8), 1, 1);
        }
    // The second block starts at x = 49, 3 pixels after the first one ends at 46, so the two
    // groups stay distinct even at this size.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            p.setBrush(QColor(0xa9, 0xbd, 0xd2));
            p.drawRoundedRect(QRectF(49 + 5.4 * c, 5 + 6.4 * r, 4.2, 4.8), 1, 1);
        }
    return img;
}

QImage smallBrq() {
    QImage img = canvas(64, 28, kDialogGrey);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    caseBody(p, QRectF(1, 1, 61, 25), 4);
    p.setPen(Qt::NoPen);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            p.setBrush(kKeyTop);
            p.drawRoundedRect(QRectF(4 + 5.4 * c, 4 + 5.6 * r, 4.2, 4.4), 1, 1);
        }
    // The function key row starts at y = 21, just below the keypad, which ends at 19.6.
    for (int c = 0; c < 5; ++c) {
        p.setBrush(QColor(0xfa, 0xee, 0xc8));
        p.drawRoundedRect(QRectF(4 + 5.4 * c, 21, 4.2, 3), 0.8, 0.8);
    }
    joystick(p, QPointF(50, 13), 8);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before fonts are used to draw text. It also removes the
    // options Qt itself understands from argc and argv, so the count below sees only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_terminal_pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = save(keyPicture(0), dir, "0.bmp");
    for (int n = 10; n <= 21; ++n) {
        // The name is kept in a variable so that the pointer from constData stays valid during the
        // call to save.
        const QByteArray name = QByteArray::number(n) + ".bmp";
        // save stands left of && so that it runs even after an earlier failure; the other way
        // round, the first failure would skip all later pictures.
        ok = save(keyPicture(n), dir, name.constData()) && ok;
    }
    ok = save(smallKxt(), dir, "kxt32_kl.bmp") && ok;
    ok = save(smallBrq(), dir, "brq_smini.bmp") && ok;
    ok = save(kxt40(), dir, "kxt40.bmp") && ok;
    ok = save(brq48(), dir, "brq48.bmp") && ok;
    ok = save(term0(), dir, "term0.bmp") && ok;
    // The exit code is 0 when all pictures were written and 1 when at least one failed; wrong
    // usage has already returned 2.
    return ok ? 0 : 1;
}
