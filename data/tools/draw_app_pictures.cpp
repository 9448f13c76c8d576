// Draws the main program's own small pictures:
// - "pin_zu.bmp" and "pin_auf.bmp" (24 x 24): the PIN button's padlock, closed (the PIN lock is
//   on, the program only reads) and open (released);
// - "flag_dt.bmp", "flag_eng.bmp", "flag_sp.bmp", "flag_fr.bmp" (48 x 30): the flags the options
//   dialog shows beside its language choice.
//
// Usage: draw_app_pictures OUTPUT_DIR  (run with QT_QPA_PLATFORM=offscreen on a headless machine)

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kFace(0xF0, 0xF0, 0xF0);  // button face behind the padlock

// A padlock: the body with a keyhole, the shackle closed into the body or swung open.
QImage padlock(bool closed) {
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor metal = closed ? QColor(0xB0, 0x20, 0x20) : QColor(0x20, 0x90, 0x30);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (closed) {
        shackle.moveTo(7, 12);
        shackle.lineTo(7, 8);
        shackle.arcTo(QRectF(7, 3, 10, 10), 180, -180);
        shackle.lineTo(17, 12);
    } else {
        // Swung up and to the left: the right leg is out of the body.
        shackle.moveTo(7, 12);
        shackle.lineTo(7, 6);
        shackle.arcTo(QRectF(7, 1, 10, 10), 180, -180);
        shackle.lineTo(17, 8);
    }
    p.drawPath(shackle);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(4.5, 11.5, 15, 11), 2, 2);
    // Keyhole.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(12, 16), 1.8, 1.8);
    p.drawRect(QRectF(11.3, 16.5, 1.4, 3.5));
    return img;
}

QImage frame(QImage img) {
    QPainter p(&img);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    return img;
}

// Three horizontal stripes, heights in parts of the flag's height.
QImage horizontalStripes(const QColor (&colours)[3], const int (&parts)[3]) {
    QImage img(48, 30, QImage::Format_RGB32);
    QPainter p(&img);
    const int total = parts[0] + parts[1] + parts[2];
    int y = 0;
    for (int i = 0; i < 3; ++i) {
        const int h = i == 2 ? 30 - y : 30 * parts[i] / total;
        p.fillRect(0, y, 48, h, colours[i]);
        y += h;
    }
    p.end();
    return frame(img);
}

QImage verticalStripes(const QColor (&colours)[3]) {
    QImage img(48, 30, QImage::Format_RGB32);
    QPainter p(&img);
    for (int i = 0; i < 3; ++i)
        p.fillRect(i * 16, 0, 16, 30, colours[i]);
    p.end();
    return frame(img);
}

// Blue field, white and red diagonals, white cross with a red cross on it.
QImage unionFlag() {
    QImage img(48, 30, QImage::Format_RGB32);
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    img.fill(blue);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6));
    p.drawLine(QPointF(0, 0), QPointF(48, 30));
    p.drawLine(QPointF(0, 30), QPointF(48, 0));
    // The red diagonals lie off the centre line of the white ones, turning round the middle.
    p.setPen(QPen(red, 2));
    p.drawLine(QPointF(0, 1), QPointF(24, 16));
    p.drawLine(QPointF(24, 14), QPointF(48, 29));
    p.drawLine(QPointF(1, 30), QPointF(24, 15.5));
    p.drawLine(QPointF(24, 14.5), QPointF(47, 0));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(19, 0, 10, 30, Qt::white);
    p.fillRect(0, 10, 48, 10, Qt::white);
    p.fillRect(21, 0, 6, 30, red);
    p.fillRect(0, 12, 48, 6, red);
    p.end();
    return frame(img);
}

bool save(const QImage& img, const QString& dir, const char* name) {
    const QString path = dir + QLatin1Char('/') + QLatin1String(name);
    if (!img.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_app_pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QColor de[3] = {Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)};
    const QColor es[3] = {QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0x00), QColor(0xAA, 0x15, 0x1B)};
    const QColor fr[3] = {QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)};
    bool ok = save(padlock(true), dir, "pin_zu.bmp");
    ok = save(padlock(false), dir, "pin_auf.bmp") && ok;
    ok = save(horizontalStripes(de, {1, 1, 1}), dir, "flag_dt.bmp") && ok;
    ok = save(unionFlag(), dir, "flag_eng.bmp") && ok;
    ok = save(horizontalStripes(es, {1, 2, 1}), dir, "flag_sp.bmp") && ok;
    ok = save(verticalStripes(fr), dir, "flag_fr.bmp") && ok;
    return ok ? 0 : 1;
}
