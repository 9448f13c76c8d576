// Draws the desktop icons of the package: kx_win8 (a matrix switching cameras onto monitors)
// and kx_pino (a keypad with a lock), as PNG files of the given size.
//   draw_icons OUTDIR [SIZE]
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// A transparent square picture with a rounded tile of a vertical gradient; draw(p, s) paints the
// rest on it, s being the side in pixels.
template <class Draw>
QImage icon(int size, const QColor& top, const QColor& bottom, Draw draw) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.16, s * 0.16);
    draw(p, s);
    return img;
}

// Three cameras on the left, a crossbar of lines, two monitors on the right.
void drawMatrix(QPainter& p, qreal s) {
    const qreal inputs[] = {0.27, 0.5, 0.73};
    const qreal outputs[] = {0.36, 0.64};
    QPen line(QColor(0x7f, 0xd1, 0xff), s * 0.028);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    for (qreal y : inputs)
        for (qreal o : outputs)
            p.drawLine(QPointF(s * 0.34, s * y), QPointF(s * 0.64, s * o));
    p.setPen(Qt::NoPen);
    for (qreal y : inputs) {
        // A camera: body and lens.
        p.setBrush(QColor(0xe8, 0xec, 0xf2));
        p.drawRoundedRect(QRectF(s * 0.12, s * (y - 0.06), s * 0.17, s * 0.12), s * 0.025, s * 0.025);
        p.setBrush(QColor(0x7f, 0xd1, 0xff));
        p.drawEllipse(QPointF(s * 0.3, s * y), s * 0.04, s * 0.04);
    }
    for (qreal y : outputs) {
        // A monitor: frame, screen, foot.
        p.setBrush(QColor(0xe8, 0xec, 0xf2));
        p.drawRoundedRect(QRectF(s * 0.64, s * (y - 0.1), s * 0.25, s * 0.18), s * 0.02, s * 0.02);
        p.setBrush(QColor(0x3a, 0x8f, 0x5c));
        p.drawRect(QRectF(s * 0.665, s * (y - 0.078), s * 0.2, s * 0.136));
        p.setBrush(QColor(0xe8, 0xec, 0xf2));
        p.drawRect(QRectF(s * 0.745, s * (y + 0.08), s * 0.04, s * 0.035));
    }
}

// A keypad of nine keys below a padlock.
void drawPinPad(QPainter& p, qreal s) {
    // Padlock: shackle and body.
    QPen shackle(QColor(0xf2, 0xd0, 0x6b), s * 0.05);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(s * 0.39, s * 0.1, s * 0.22, s * 0.24), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.39, s * 0.22), QPointF(s * 0.39, s * 0.28));
    p.drawLine(QPointF(s * 0.61, s * 0.22), QPointF(s * 0.61, s * 0.28));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xd0, 0x6b));
    p.drawRoundedRect(QRectF(s * 0.33, s * 0.26, s * 0.34, s * 0.2), s * 0.03, s * 0.03);
    p.setBrush(QColor(0x2a, 0x1a, 0x38));
    p.drawEllipse(QPointF(s * 0.5, s * 0.35), s * 0.03, s * 0.03);
    // Keys.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            p.setBrush(QColor(0xe8, 0xec, 0xf2));
            p.drawRoundedRect(QRectF(s * (0.25 + 0.175 * c), s * (0.52 + 0.13 * r), s * 0.14, s * 0.1), s * 0.02,
                              s * 0.02);
        }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: draw_icons OUTDIR [SIZE]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int size = argc == 3 ? QByteArray(argv[2]).toInt() : 128;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "draw_icons: SIZE 16..1024\n");
        return 2;
    }
    bool ok = icon(size, QColor(0x2f, 0x4a, 0x6e), QColor(0x16, 0x24, 0x38), drawMatrix)
                  .save(out + QStringLiteral("/kx_win8.png"), "PNG");
    ok = icon(size, QColor(0x5a, 0x3d, 0x6e), QColor(0x2a, 0x1a, 0x38), drawPinPad)
             .save(out + QStringLiteral("/kx_pino.png"), "PNG") && ok;
    if (!ok)
        std::fprintf(stderr, "draw_icons: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
