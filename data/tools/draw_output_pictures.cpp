// Draws the pictures of the video output diagram into a directory:
//   "moni_sl.bmp"  a single monitor             64 x 56
//   "moni_mas.bmp" the first monitor of a group 64 x 56 (blue screen, group marks)
//   "moni_al.bmp"  an alarm monitor             64 x 56 (red screen, alarm lamp)
//   "s_pfeil.bmp"  an arrow pointing down       14 x 18
//   "zyklus.bmp"   the sequence symbol          16 x 16
//   "zyklus_a.bmp" sequence started at power-on 16 x 16
// The diagram sets its monitors at a pitch of 78 pixels, so a monitor stays below 70 wide.
//
// Usage: draw_output_pictures DIRECTORY  (run with QT_QPA_PLATFORM=offscreen on a headless machine)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBackground(0xF0, 0xF0, 0xF0);  // the dialog face the pictures sit on
const QColor kCase(0x3a, 0x3f, 0x47);
const QColor kCaseLight(0x6b, 0x72, 0x7d);

QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kBackground);
    return img;
}

// A monitor: case with a screen, a foot and a power lamp. The output number is written on the
// screen by the diagram, so the screen stays dark enough for white text.
QImage monitor(const QColor& screenTop, const QColor& screenBottom, const QColor& lamp, bool groupMarks) {
    QImage img = canvas(64, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // foot
    p.setPen(Qt::NoPen);
    p.setBrush(kCaseLight);
    p.drawRect(QRectF(26, 44, 12, 6));
    p.setBrush(kCase);
    p.drawRoundedRect(QRectF(16, 49, 32, 6), 2, 2);
    // case
    p.setBrush(kCase);
    p.drawRoundedRect(QRectF(1, 1, 62, 44), 4, 4);
    // screen
    QLinearGradient g(0, 5, 0, 37);
    g.setColorAt(0, screenTop);
    g.setColorAt(1, screenBottom);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(5, 5, 54, 33), 2, 2);
    // power lamp
    p.setBrush(lamp);
    p.drawEllipse(QPointF(55, 41.5), 1.8, 1.8);
    if (groupMarks) {
        // Small neighbour screens at the lower left: this monitor leads a row.
        p.setBrush(QColor(0xc8, 0xd8, 0xf0));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(7 + i * 6, 40, 4, 3));
    }
    return img;
}

QImage arrow() {
    QImage img = canvas(14, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRect(QRectF(5, 0, 4, 10));
    QPainterPath head;
    head.moveTo(0, 9);
    head.lineTo(14, 9);
    head.lineTo(7, 18);
    head.closeSubpath();
    p.drawPath(head);
    return img;
}

// A circular arrow; with power-on start a small lightning mark in the middle.
QImage cycle(bool powerOn) {
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = powerOn ? QColor(0xc0, 0x3a, 0x2b) : QColor(0x1d, 0x8a, 0x3c);
    p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    // arrow head at the arc's end (top right)
    QPainterPath head;
    head.moveTo(9.5, 0.5);
    head.lineTo(14.5, 3.5);
    head.lineTo(9.5, 6.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(head);
    if (powerOn) {
        QPainterPath bolt;
        bolt.moveTo(8.5, 4.5);
        bolt.lineTo(6, 8.5);
        bolt.lineTo(8, 8.5);
        bolt.lineTo(7, 11.5);
        bolt.lineTo(10, 7.5);
        bolt.lineTo(8, 7.5);
        bolt.closeSubpath();
        p.drawPath(bolt);
    }
    return img;
}

bool save(const QImage& img, const QString& dir, const char* name) {
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    if (!img.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_output_pictures DIRECTORY\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = save(monitor(QColor(0x2c, 0x3e, 0x50), QColor(0x12, 0x1c, 0x26), QColor(0x3d, 0xdc, 0x84), false), dir,
                   "moni_sl.bmp");
    ok = save(monitor(QColor(0x1f, 0x5f, 0xa8), QColor(0x0d, 0x2c, 0x55), QColor(0x3d, 0xdc, 0x84), true), dir,
              "moni_mas.bmp") && ok;
    ok = save(monitor(QColor(0xb0, 0x2a, 0x22), QColor(0x5a, 0x10, 0x0c), QColor(0xff, 0x40, 0x30), false), dir,
              "moni_al.bmp") && ok;
    ok = save(arrow(), dir, "s_pfeil.bmp") && ok;
    ok = save(cycle(false), dir, "zyklus.bmp") && ok;
    ok = save(cycle(true), dir, "zyklus_a.bmp") && ok;
    return ok ? 0 : 1;
}
