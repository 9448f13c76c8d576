// The demo parameter set that kx_matrix_sim starts with: a text memory that is valid as the
// matrix defines it, keyboards with the standard table, plausible counts, alarms and outputs,
// the same bytes in demo.dat, and every editor opening on it.
#include "app/editor_screenshots.h"
#include "demo/demo_set.h"
#include "editors/cameras/camera_text_memory.h"
#include "tests/editors/editor_window_fixture.h"
#include "tests/link/link_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using kxtest::LinkRig;

constexpr int PointerTable = 0x9A00;
constexpr int AreaFirst = 0xDF8D;
constexpr int AreaLast = 0xFEFF;
constexpr int MaxRecord = 105;

int bcdValue(uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9 ? (b >> 4) * 10 + (b & 0x0F) : -1; }

struct DemoMatrix : LinkRig {
    DemoMatrix() { kxdemo::applyDemoSet(sim); }
    int peek(int address) const { return sim.peek(1, static_cast<uint16_t>(address)); }
    int pointer(int camera) const {
        return peek(PointerTable + 2 * (camera - 1)) << 8 | peek(PointerTable + 2 * (camera - 1) + 1);
    }
};

// Every camera's pointer in order from the start of the text area, each slot at most one
// record long and ending with the record's terminator, camera 255's record terminated below
// 0xFF00; read back by the project's own text memory code without a repair and without a write.
TEST(DemoSet, TextMemoryIsValidAndNeedsNoRepair) {
    DemoMatrix m;
    ASSERT_EQ(m.pointer(1), AreaFirst);
    for (int n = 1; n < 255; ++n) {
        SCOPED_TRACE(n);
        const int s = m.pointer(n), e = m.pointer(n + 1);
        ASSERT_GE(s, AreaFirst);
        ASSERT_LT(s, e);
        ASSERT_LE(e, s + MaxRecord);
        ASSERT_LE(e, AreaLast);
        for (int a = s; a < e - 1; ++a)
            ASSERT_NE(m.peek(a), 0xFF) << "a terminator inside the record at " << a;
        ASSERT_EQ(m.peek(e - 1), 0xFF);
    }
    const int last = m.pointer(255);
    int end = last;
    while (end <= AreaLast && end < last + MaxRecord && m.peek(end) != 0xFF)
        ++end;
    ASSERT_LE(end, AreaLast);
    ASSERT_EQ(m.peek(end), 0xFF) << "camera 255's record is not terminated";

    kx::CameraTextMemory mem(*m.link, 1);
    int rebuilt = 0;
    mem.onPointersRebuilt = [&rebuilt](int n) { rebuilt += n; };
    const kx::OemCodePage oem(850);
    const int cameras = m.peek(0xB7F0);
    ASSERT_GT(cameras, 0);
    int named = 0;
    for (int n = 1; n <= 255; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(mem.ReadTextSlot(n).invalid);
        const kx::LoadedCameraText t = kx::loadCameraText(mem, n, oem);
        ASSERT_FALSE(mem.failed()) << mem.failure().toStdString();
        if (!t.text.lines[0].trimmed().isEmpty())
            ++named;
        if (n > cameras)
            EXPECT_EQ(t.oldLength, 1) << "a camera beyond the count has a text";
    }
    EXPECT_EQ(named, cameras) << "every camera of the matrix is named";
    EXPECT_GT(mem.FreeTextSpace(), 0);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(m.sim.dataFramesSeen(), 0) << "reading the texts wrote";
}

// The standard key table of the key dialog's "Standard !" on every terminal up to the highest
// terminal address.
TEST(DemoSet, KeyboardsCarryTheStandardTable) {
    const uint8_t standard[80] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x60, 0x3F, 0x3E, 0x61, 0x3D, 0x3C,
        0x52, 0x3A, 0x3A, 0x3A, 0x3A, 0x35, 0x0B, 0x0C, 0x0D, 0x0E, 0x36, 0x44, 0x45, 0x51, 0x47, 0x46,
        0x49, 0x3F, 0x3C, 0x41, 0x3E, 0x4B, 0x40, 0x4C, 0x3D, 0x43, 0x4D, 0x44, 0x42, 0x45, 0x47, 0x46,
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0,    0x01, 0x02, 0x03, 0x04, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    DemoMatrix m;
    const int top = m.peek(0xBC6B);
    ASSERT_GE(top, 1);
    for (int t = 1; t <= top; ++t) {
        SCOPED_TRACE(t);
        for (int i = 0; i < 80; ++i)
            ASSERT_EQ(m.peek(0xBCAE + (t - 1) * 80 + i), standard[i]) << "byte " << i;
    }
}

// What makes the set look like a real installation, each by the matrix's own encoding: a
// firmware date, cameras and monitors, outputs on existing cameras, alarm areas released with
// BCD times, active detector lines switching existing cameras, a sequence of existing cameras.
TEST(DemoSet, LooksLikeARealInstallation) {
    DemoMatrix m;
    const int cameras = m.peek(0xB7F0), monitors = m.peek(0xB7F1);
    EXPECT_GE(cameras, 16);
    EXPECT_GE(monitors, 4);
    const int day = bcdValue(static_cast<uint8_t>(m.peek(0x7CA0)));
    const int month = bcdValue(static_cast<uint8_t>(m.peek(0x7CA1)));
    const int year = bcdValue(static_cast<uint8_t>(m.peek(0x7CA2)));
    EXPECT_TRUE(day >= 1 && day <= 31) << day;
    EXPECT_TRUE(month >= 1 && month <= 12) << month;
    EXPECT_GE(year, 4);
    EXPECT_NE(m.peek(0x7FFE) << 8 | m.peek(0x7FFF), 0) << "the check value";

    for (int k = 1; k <= monitors; ++k) {
        const int first = m.peek(0xB000 + 16 * (k - 1) + 2);
        EXPECT_TRUE(first >= 1 && first <= cameras) << "output " << k << " starts with camera " << first;
        EXPECT_EQ(m.peek(0xB000 + 16 * (k - 1) + 3), cameras) << "output " << k << "'s highest camera";
    }

    int released = 0;
    for (int a = 0; a < 8; ++a) {
        const int r = 0xB819 + 8 * a;
        if (!(m.peek(r) & 0x01))
            continue;
        ++released;
        EXPECT_NE(m.peek(r) & 0xFE, 0) << "area " << a + 1 << " released on no weekday";
        for (int i = 1; i <= 4; ++i) {
            const int v = bcdValue(static_cast<uint8_t>(m.peek(r + i)));
            EXPECT_TRUE(v >= 0 && v <= (i % 2 ? 23 : 59)) << "area " << a + 1 << " time byte " << i;
        }
    }
    EXPECT_GE(released, 2);

    const int lines = m.peek(0xB886);
    EXPECT_GE(lines, 4);
    for (int n = 1; n <= lines; ++n) {
        const int r = 0xA800 + 8 * (n - 1);
        EXPECT_TRUE(m.peek(r) & 0x01) << "line " << n << " is not active";
        const int camera = m.peek(r + 1);
        EXPECT_TRUE(camera >= 1 && camera <= cameras) << "line " << n << " switches camera " << camera;
        EXPECT_NE(m.peek(r + 5), 0) << "line " << n << " is armed in no area";
    }

    int positions = 0;
    for (int p = 0; p < 32; ++p) {
        const int camera = m.peek(0xD78D + 2 * p);
        if (camera == 0)
            continue;
        ++positions;
        EXPECT_LE(camera, cameras);
    }
    EXPECT_GE(positions, 4) << "sequence table 1";
}

// demo.dat, the parameter data file the installation carries, holds the same set, and the
// simulator loads it as a parameter file.
TEST(DemoSet, DataFileHoldsTheSetAndLoads) {
    QFile f(QStringLiteral(KX_DEMO_DAT));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    ASSERT_EQ(file.size(), 0x6800);
    EXPECT_EQ(file, kxdemo::demoSetImage());
    kxsim::MatrixSimEngine engine;
    QString error;
    ASSERT_TRUE(engine.loadParameterFile(QStringLiteral(KX_DEMO_DAT), &error)) << error.toStdString();
    DemoMatrix demo;
    for (int a = 0x9800; a < 0xFFF8; ++a)
        ASSERT_EQ(engine.peek(1, static_cast<uint16_t>(a)), demo.peek(a)) << a;
}

// The window in an installation with the shipped pictures, as the dialogs find them there.
class DemoSetWindow : public kxtest::EditorWindowFixture {
protected:
    void SetUp() override {
        EditorWindowFixture::SetUp();
        const QDir data(QStringLiteral(KX_DATA_DIR));
        for (const QString& f : data.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.BMP")}, QDir::Files))
            QFile::copy(data.filePath(f), root + f);
    }
};

// Online on the demo matrix, every editor button of the main window opens its dialog, and
// none of them says anything (no failed read, no rebuilt text pointers).
TEST_F(DemoSetWindow, EveryEditorButtonOpensOnTheDemoMatrix) {
    kxdemo::applyDemoSet(sim);
    online();
    for (int b = 4; b <= 18; ++b) {
        const QString button = QStringLiteral("BitBtn%1").arg(b);
        SCOPED_TRACE(button.toStdString());
        const size_t before = prompts.dialogs.size();
        window->EditorButtonClick(button);
        EXPECT_GT(prompts.dialogs.size(), before) << "no dialog opened";
        for (const QString& m : prompts.messages)
            ADD_FAILURE() << "message: " << m.toStdString();
        prompts.messages.clear();
    }
    EXPECT_TRUE(link->LinkOk);
}

// The screenshot program's walk through every editor dialog, on the demo set: each one shows,
// the camera text dialog with camera 1's name.
TEST_F(DemoSetWindow, EveryEditorDialogRendersOnTheSet) {
    offline();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QSet<QString> files;
    QString cameraOne;
    const bool ok = kx::renderEditorScreenshots(*window, out.path(), kxdemo::demoSetImage(),
                                                [&](QWidget* w, const QString& path) {
                                                    files.insert(QFileInfo(path).fileName());
                                                    if (w->objectName() == QLatin1String("Text_dlg_f"))
                                                        if (auto* e = w->findChild<QLineEdit*>("Edit1"))
                                                            cameraOne = e->text();
                                                    return w->isVisible();
                                                });
    EXPECT_TRUE(ok);
    for (const char* f : {"basis_dialog.png", "camera_text_grid.png", "camera_text_dialog.png",
                          "terminal_keys_dialog.png", "alarm_base_dialog.png", "alarm_base_areas.png",
                          "detector_line_dialog.png", "output_diagram.png", "sequence_table_dialog.png"})
        EXPECT_TRUE(files.contains(QLatin1String(f))) << f;
    EXPECT_FALSE(cameraOne.trimmed().isEmpty()) << "camera 1 has no name";
    // The walk pictures one dialog whose read fails on purpose; it says so once.
    int readFailureShown = 0;
    for (const QString& m : prompts.messages) {
        if (m.contains(QStringLiteral("Neu lesen")))
            ++readFailureShown;
        else
            ADD_FAILURE() << "message: " << m.toStdString();
    }
    EXPECT_EQ(readFailureShown, 1);
}

}  // namespace
