// Draws the two pictures of the alarm output diagram: "al_zykl.bmp" (the alarm picture cycle:
// two arrows chasing each other round a small monitor) and "vtr_al.bmp" (a video recorder with
// two tape reels and a red recording lamp).
//
// Usage: draw_alarm_pictures OUTPUT_DIR  (run with QT_QPA_PLATFORM=offscreen on a headless machine)

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kFace(0xF0, 0xF0, 0xF0);  // the diagram's background

void arrowHead(QPainter& p, QPointF tip, double angleDeg, const QColor& c) {
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-6, -4);
    head.lineTo(-6, 4);
    head.closeSubpath();
    p.save();
    p.translate(tip);
    p.rotate(angleDeg);
    p.fillPath(head, c);
    p.restore();
}

QImage cyclePicture() {
    QImage img(24, 24, QImage::Format_RGB32);
    img.fill(kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xC0, 0x10, 0x10);
    // The small screen in the middle.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x30, 0x60, 0xA0));
    p.drawRect(QRectF(8.5, 9.5, 7, 5));
    // Two half circles with arrow heads: the pictures go round.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(red, 2.2, Qt::SolidLine, Qt::FlatCap));
    const QRectF ring(3, 3, 18, 18);
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    arrowHead(p, QPointF(4.2, 8.5), 110, red);
    arrowHead(p, QPointF(19.8, 15.5), -70, red);
    return img;
}

QImage recorderPicture() {
    QImage img(40, 24, QImage::Format_RGB32);
    img.fill(kFace);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Housing.
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(QColor(0x50, 0x50, 0x58));
    p.drawRoundedRect(QRectF(1, 3, 38, 18), 2, 2);
    // Tape window with two reels.
    p.setBrush(QColor(0x20, 0x20, 0x24));
    p.drawRect(QRectF(6, 6, 22, 10));
    p.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 1));
    p.setBrush(QColor(0x90, 0x90, 0x98));
    for (double cx : {12.0, 22.0}) {
        p.drawEllipse(QPointF(cx, 11), 3.6, 3.6);
        p.drawLine(QPointF(cx - 2.5, 11), QPointF(cx + 2.5, 11));
        p.drawLine(QPointF(cx, 8.5), QPointF(cx, 13.5));
    }
    // Recording lamp and two keys.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawEllipse(QPointF(33.5, 8.5), 2, 2);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    p.drawRect(QRectF(31, 13, 3, 3));
    p.drawRect(QRectF(35, 13, 3, 3));
    return img;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_alarm_pictures OUTPUT_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    if (!cyclePicture().save(dir + QStringLiteral("al_zykl.bmp"), "BMP") ||
        !recorderPicture().save(dir + QStringLiteral("vtr_al.bmp"), "BMP")) {
        std::fprintf(stderr, "draw_alarm_pictures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
