// Small files are replaced only once their new contents are whole on the disk: on a full disk
// (here a file size limit) the old file stays byte for byte, a file being created does not
// appear at all, and no temporary file is left behind.
#include "common/atomic_file.h"
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "common/site_settings.h"
#include "tests/files/child_process.h"
#include "tests/files/file_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace kx;
using namespace kxtest;

namespace {

// A writer of one small file: what is there before, and the write (true when it says it wrote).
struct Writer {
    const char* what;
    std::function<void(const QString& root)> before;
    std::function<bool(const QString& root, QString* error)> write;
};

const Writer kWriters[] = {
    {"the PIN file replaced",
     [](const QString& root) { ASSERT_TRUE(writePinFile(root, "11111", nullptr)); },
     [](const QString& root, QString* error) { return writePinFile(root, "12345", error); }},
    {"a kxw.ini record written",
     [](const QString& root) {
         ASSERT_TRUE(SettingsFile(root + "kxw.ini").createIfMissing(SettingsCreator::MainProgram));
     },
     [](const QString& root, QString* error) {
         SettingsFile f(root + "kxw.ini");
         const bool ok = f.write(rec::MatrixAddress, "10.0.0.7") == SettingsFile::WriteResult::Written;
         *error = f.lastError();
         return ok;
     }},
    {"a kxw.ini record appended",
     [](const QString& root) {
         ASSERT_TRUE(SettingsFile(root + "kxw.ini").createIfMissing(SettingsCreator::MainProgram));
     },
     [](const QString& root, QString* error) {
         SettingsFile f(root + "kxw.ini");
         const bool ok = f.write(40, "Lager:0301234") == SettingsFile::WriteResult::Written;
         *error = f.lastError();
         return ok;
     }},
    {"kxw.ini created", [](const QString&) {},
     [](const QString& root, QString* error) {
         SettingsFile f(root + "kxw.ini");
         const bool ok = f.createIfMissing(SettingsCreator::InstallationTool);
         *error = f.lastError();
         return ok;
     }},
    {"kx_site.ini created", [](const QString&) {},
     [](const QString& root, QString* error) {
         const bool ok = SiteSettings::createForVideoApi(root);
         *error = ok ? QString() : QStringLiteral("kx_site.ini not created");
         return ok;
     }},
};

TEST(FileSafetyWrites, AFullDiskLeavesTheOldFileAndNoTraces) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        w.before(root);
        const auto before = snapshot(dir.path());
        // 16 bytes: every one of these files is larger.
        const ChildResult r = runInChild(
            [&] {
                QString error;
                return w.write(root, &error) ? std::string("written") : "failed: " + error.toStdString();
            },
            {10, 16});
        ASSERT_TRUE(r.finished) << "signal " << r.signal;
        EXPECT_EQ(r.out.rfind("failed: ", 0), 0u) << r.out;
        EXPECT_GT(r.out.size(), std::string("failed: ").size()) << "the failure says why";
        EXPECT_EQ(snapshot(dir.path()), before) << "files changed, appeared or were left behind";
    }
}

// Without the limit the same writes go through, and the replaced file keeps its permissions.
TEST(FileSafetyWrites, WritesGoThroughAndKeepPermissions) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        w.before(root);
        QString error;
        EXPECT_TRUE(w.write(root, &error)) << error.toStdString();
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.endsWith('~')) << "temporary file left: " << name.toStdString();
    }
    QTemporaryDir dir;
    const QString path = dir.path() + "/kxw.ini";
    ASSERT_TRUE(SettingsFile(path).createIfMissing(SettingsCreator::MainProgram));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(SettingsFile(path).write(rec::MatrixAddress, "10.0.0.7"), SettingsFile::WriteResult::Written);
    EXPECT_EQ(SettingsFile(path).readText(rec::MatrixAddress), QByteArray("10.0.0.7"));
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // kx_site.ini holds a login: readable by its owner only.
    ASSERT_TRUE(SiteSettings::createForVideoApi(dir.path() + "/"));
    EXPECT_EQ(QFileInfo(dir.path() + "/kx_site.ini").permissions() & modeBits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A link is followed, not replaced; a FIFO in the file's place is refused at once.
TEST(FileSafetyWrites, LinksAreFollowedAndFifosRefused) {
    QTemporaryDir dir;
    const QString real = dir.path() + "/real.ini";
    const QString link = dir.path() + "/kxw.ini";
    ASSERT_TRUE(SettingsFile(real).createIfMissing(SettingsCreator::MainProgram));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_EQ(SettingsFile(link).write(rec::MatrixAddress, "10.0.0.9"), SettingsFile::WriteResult::Written);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(SettingsFile(real).readText(rec::MatrixAddress), QByteArray("10.0.0.9"));

    const QString fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ChildResult r = runInChild(
        [&] {
            QString error;
            const bool a = replaceFileAtomically(fifo, "x", &error);
            const bool b = writeFileDurably(fifo, "x", &error);
            return std::string(a || b ? "written" : "refused");
        },
        {5});
    ASSERT_TRUE(r.finished) << "a write blocked on the FIFO";
    EXPECT_EQ(r.out, "refused");
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

// kx_pino --set-pin on a full disk: exit status 2 with a message; the old PIN file stays, and
// a settings file it could not create is not left empty.
TEST(FileSafetyWrites, SetPinOnAFullDiskExitsTwoAndKeepsThePin) {
    QTemporaryDir withPin;
    ASSERT_TRUE(writePinFile(withPin.path(), "11111", nullptr));
    ASSERT_TRUE(SettingsFile(withPin.path() + "/kxw.ini").createIfMissing(SettingsCreator::InstallationTool));
    QTemporaryDir fresh;
    for (QTemporaryDir* d : {&withPin, &fresh}) {
        SCOPED_TRACE(d == &fresh ? "fresh installation" : "installation with a PIN");
        const auto before = snapshot(d->path());
        const ProgramRun r =
            runLimited(QStringLiteral(KX_PINO_PATH), {"--dir", d->path(), "--set-pin", "12345"}, {20, 16});
        ASSERT_TRUE(r.finished) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("cannot")) << r.err.toStdString();
        EXPECT_EQ(snapshot(d->path()), before);
    }
    EXPECT_TRUE(readPinFile(withPin.path(), nullptr).matches("11111"));
}

}  // namespace
