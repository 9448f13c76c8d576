// kxctl export, import FILE and diff --named FILE on offline images: what they print, their exit
// status, and that export and diff leave the images as they were.
#include "link/memory_map.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The memory map gives matrix addresses, while an image file starts at ImageBase, so the index of
// a byte in the file is its address minus Base.
constexpr int Base = kx::mem::ImageBase;

// The two streams stay apart so that a test can compare the result on stdout exactly while
// messages go to stderr.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Each test gets its own directory with a fresh image, so an import in one cannot affect another.
// All bytes but the two counts are zero, the matrix type among them.
class ParameterDocumentCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QByteArray image(kx::mem::ImageSize, '\0');
        image[kx::mem::CameraCountAddr - Base] = 16;
        image[kx::mem::MonitorCountAddr - Base] = 8;
        put("tmp_file.dat", image);
    }
    QString path(const QString& name) const { return dir.path() + '/' + name; }
    // ASSERT_TRUE leaves only put, not the test that called it; the failure is recorded and the
    // caller runs on.
    void put(const QString& name, const QByteArray& data) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // A file that cannot be opened reads as empty, the same as a file of no bytes.
    QByteArray get(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the built program as a child process and blocks until it ends. Running over 60 seconds
    // fails the test, but a result is still returned.
    CliRun kxctl(const QStringList& args) const {
        QProcess p;
        p.start(QStringLiteral(KXCTL_PATH), QStringList{"--dir", dir.path(), "--offline"} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    QTemporaryDir dir;
};

// The key faces come from the language file of the installation; without it the export leaves
// them out and says so, and still succeeds.
TEST_F(ParameterDocumentCli, ExportLabelsTheKeysFromTheInstallationsLanguageFile) {
    // This run has to come before the copy below, while the directory holds no language file.
    const CliRun bare = kxctl({"export"});
    ASSERT_EQ(bare.exitCode, 0) << bare.err.toStdString();
    EXPECT_FALSE(bare.out.contains("\"label\""));
    EXPECT_TRUE(bare.err.contains("key labels left out")) << bare.err.toStdString();
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_dt.txt"), path("dm_dt.txt")));
    const CliRun labelled = kxctl({"export"});
    ASSERT_EQ(labelled.exitCode, 0) << labelled.err.toStdString();
    EXPECT_TRUE(labelled.out.contains("\"label\": ")) << labelled.out.left(400).toStdString();
    EXPECT_FALSE(labelled.err.contains("key labels left out")) << labelled.err.toStdString();
    put("labelled.json", labelled.out);
    EXPECT_EQ(kxctl({"diff", "--named", path("labelled.json")}).out, "0 fields differ\n");
}

TEST_F(ParameterDocumentCli, ExportDiffAndImportWithTheirExitCodes) {
    // Content and time are taken before the first run, so the checks further down cover the export
    // and both diffs.
    const QByteArray image = get("tmp_file.dat");
    const QDateTime modified = QFileInfo(path("tmp_file.dat")).lastModified();
    const CliRun exported = kxctl({"export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.startsWith("{\n  \"format\": \"kx-parameter-set\",\n  \"version\": 1,\n"));
    EXPECT_TRUE(exported.out.contains("\n    \"monitors\": 8,\n"));
    put("set.json", exported.out);

    EXPECT_EQ(kxctl({"diff", "--named", path("set.json")}).out, "0 fields differ\n");
    QByteArray changed = exported.out;
    // The pattern includes the line's indentation and both line breaks; if the export's layout
    // changed, nothing would be replaced and the diff would find no change.
    changed.replace("\n    \"monitors\": 8,\n", "\n    \"monitors\": 9,\n");
    put("changed.json", changed);
    const CliRun diff = kxctl({"diff", "--named", path("changed.json")});
    // Status 3 means that fields differ, apart from 0 for equal sets and 2 for a refusal. The
    // image's value stands left of the arrow, the file's right.
    EXPECT_EQ(diff.exitCode, 3);
    EXPECT_TRUE(diff.out.startsWith("base.monitors: 8 -> 9\n")) << diff.out.toStdString();
    EXPECT_TRUE(diff.out.endsWith(" fields differ\n"));
    // Neither wrote.
    EXPECT_EQ(get("tmp_file.dat"), image);
    // A rewrite with identical bytes would pass the content check; the time can reveal it.
    EXPECT_EQ(QFileInfo(path("tmp_file.dat")).lastModified(), modified);

    const CliRun imported = kxctl({"import", path("changed.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, "import " + path("changed.json").toUtf8() + ": wrote 1 of 412 blocks\n");
    // The whole file is compared with the old image plus one changed byte, so a stray write
    // elsewhere fails too.
    QByteArray expected = image;
    expected[kx::mem::MonitorCountAddr - Base] = 9;
    EXPECT_EQ(get("tmp_file.dat"), expected);
    EXPECT_EQ(kxctl({"diff", "--named", path("changed.json")}).exitCode, 0);
}

TEST_F(ParameterDocumentCli, RefusedDocumentAndBadFilesWriteNothing) {
    const QByteArray image = get("tmp_file.dat");
    struct Case {
        const char* name;
        QByteArray text;
        const char* says;  // on stderr
    };
    // The first document has valid changes to the monitors and a camera beside one bad time,
    // "7:5", so it shows that a refusal takes nothing at all. Its message names the area by its
    // number, 3, not by its place in the list.
    const Case cases[] = {
        {"line.json", R"({"format": "kx-parameter-set", "version": 1, "base": {"monitors": 9},
           "cameras": [{"number": 1, "signal_evaluated": false}], "alarm_areas": [{"number": 3, "stop": "7:5"}]})",
         "line.json: alarm_areas[3].stop: a time is"},
        {"notjson.json", "not a document", "not a JSON document"},
        {"other.json", R"({"format": "something else", "version": 1})", "format: "},
        {"type.json", R"({"format": "kx-parameter-set", "version": 1, "matrix": {"type": 5}})", "matrix.type: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.name, c.text);
        const CliRun r = kxctl({"import", path(c.name)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(get("tmp_file.dat"), image);
        EXPECT_EQ(kxctl({"diff", "--named", path(c.name)}).exitCode, 2);
    }
    // A missing file, a surplus argument and an option without its value end with the same status
    // as a refused document.
    EXPECT_EQ(kxctl({"import", path("missing.json")}).exitCode, 2);
    EXPECT_EQ(kxctl({"export", "extra"}).exitCode, 2);
    EXPECT_EQ(kxctl({"diff", "--named"}).exitCode, 2);
}

}  // namespace
