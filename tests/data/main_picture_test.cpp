// The main window's picture: a Windows bitmap of the size the window draws, with the strips
// under the command row and the editor column kept calm so that the buttons stay readable.
#include <QColor>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

const QString kPicture = QStringLiteral(KX_DATA_DIR "/kx900.BMP");

TEST(MainPicture, IsAWindowsBitmapThatFitsTheWindow) {
    QFile f(kPicture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("BM"));
    QImage img;
    ASSERT_TRUE(img.load(kPicture, "BMP"));
    // Client area 899 x 635; drawn at (0, 3) above the status line.
    EXPECT_EQ(img.width(), 899);
    EXPECT_GE(img.height(), 560);
    EXPECT_LE(img.height(), 632 - 3);
}

TEST(MainPicture, ButtonStripsHoldNoDrawing) {
    QImage img;
    ASSERT_TRUE(img.load(kPicture, "BMP"));
    // Under the command row (top 40 rows) and the editor column (left 195 columns) only a
    // soft background: every pixel light and close to a grey-blue.
    auto calm = [&](int x, int y) {
        const QColor c = img.pixelColor(x, y);
        return c.lightness() > 170 && std::abs(c.red() - c.blue()) < 40;
    };
    int busy = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((y < 40 || x < 195) && !calm(x, y))
                ++busy;
    EXPECT_EQ(busy, 0);
}

}  // namespace
