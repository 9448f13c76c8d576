// Every reader of the programs' files takes regular files only, and only up to the limit of
// their kind: a FIFO, a device, a directory or a giant in a file's place is refused by what the
// name points at, with the file named, before anything blocks or fills the memory.
#include "common/bounded_file.h"
#include "common/language_text.h"
#include "common/pin_file.h"
#include "common/settings_file.h"
#include "common/site_settings.h"
#include "helpviewer/help_profile.h"
#include "tests/files/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kx;
using namespace kxtest;

namespace {

enum class Bad { Fifo, DevZero, Directory, Giant };

struct BadKind {
    Bad kind;
    const char* what;
    const char* reason;  // what the refusal must say
};

const BadKind kBadKinds[] = {
    {Bad::Fifo, "a FIFO", "FIFO"},
    {Bad::DevZero, "a link to /dev/zero", "device"},
    {Bad::Directory, "a directory", "is a directory"},
    {Bad::Giant, "a 64 MiB sparse file", "bytes, more than"},
};

void makeBad(const QString& path, Bad kind) {
    switch (kind) {
    case Bad::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Bad::DevZero:
        ASSERT_TRUE(QFile::link("/dev/zero", path));
        break;
    case Bad::Directory:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case Bad::Giant: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64LL << 20));
        break;
    }
    }
}

// A reader of one kind of file: the file's name in the directory, and what reading it gives
// ("read" or "refused: " and the message).
struct Reader {
    const char* what;
    const char* fileName;
    std::function<std::string(const QString& dir)> read;
};

std::string refused(const QString& message) { return "refused: " + message.toStdString(); }

const Reader kReaders[] = {
    {"language file", "dm_dt.txt",
     [](const QString& dir) {
         LanguageText t;
         QString error;
         return t.load(dir + "dm_dt.txt", &error) ? std::string("read") : refused(error);
     }},
    {"settings file", "kxw.ini",
     [](const QString& dir) {
         SettingsFile f(dir + "kxw.ini");
         return f.read(0) ? std::string("read") : refused(f.lastError());
     }},
    {"PIN file", "moni_s.bmp",
     [](const QString& dir) {
         QString error;
         const StoredPin pin = readPinFile(dir, &error);
         return pin.state == StoredPin::State::Ok ? std::string("read") : refused(error);
     }},
    {"site settings", "kx_site.ini",
     [](const QString& dir) {
         const SiteSettings s = SiteSettings::load(dir);
         return s.fileError.isEmpty() ? std::string("read") : refused(s.fileError);
     }},
    {"help profile", "profile.xml",
     [](const QString& dir) {
         QString error;
         HelpProfile::load(dir + "profile.xml", &error);
         return error.isEmpty() ? std::string("read") : refused(error);
     }},
};

TEST(FileSafetyReader, EveryReaderRefusesWhatIsNoRegularFile) {
    for (const Reader& reader : kReaders) {
        for (const BadKind& bad : kBadKinds) {
            SCOPED_TRACE(std::string(reader.what) + " that is " + bad.what);
            QTemporaryDir dir;
            const QString root = dir.path() + "/";
            makeBad(root + reader.fileName, bad.kind);
            const ChildResult r = runInChild([&] { return reader.read(root); }, {5});
            ASSERT_TRUE(r.finished) << "the reader blocked or ran out of memory (signal " << r.signal << ")";
            EXPECT_EQ(r.out.rfind("refused: ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find(reader.fileName), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(bad.reason), std::string::npos) << r.out;
        }
    }
}

// The same readers take the sound files they are given.
TEST(FileSafetyReader, SoundFilesAreRead) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_DATA_DIR "/dm_dt.txt"), root + "dm_dt.txt"));
    ASSERT_TRUE(SettingsFile(root + "kxw.ini").createIfMissing(SettingsCreator::MainProgram));
    QString error;
    ASSERT_TRUE(writePinFile(root, "12345", &error)) << error.toStdString();
    {
        QFile f(root + "kx_site.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[network]\nport=4711\n");
    }
    {
        QFile f(root + "profile.xml");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<helpprofile><title>Hilfe</title></helpprofile>\n");
    }
    for (const Reader& reader : kReaders)
        EXPECT_EQ(reader.read(root), "read") << reader.what;
    EXPECT_EQ(SiteSettings::load(root).networkPort, 4711);
    // Read again at once with other contents of the same size: the new value, not a cached one.
    {
        QFile f(root + "kx_site.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[network]\nport=4712\n");
    }
    EXPECT_EQ(SiteSettings::load(root).networkPort, 4712);
}

// The limit: a file of exactly the limit is read whole, one byte more is refused; an exact size
// refuses every other size. Nothing of a refused file is handed out.
TEST(FileSafetyReader, LimitsAndExactSizes) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/f";
    const struct {
        qint64 size;
        qint64 limit;
        qint64 exact;
        bool taken;
    } cases[] = {
        {100, 100, -1, true}, {101, 100, -1, false}, {0, 100, -1, true},
        {26624, -1, 26624, true}, {26623, -1, 26624, false}, {26625, -1, 26624, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit << ", exact " << c.exact);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray data(static_cast<qsizetype>(c.size), 'x');
        f.write(data);
        f.close();
        QByteArray out = "untouched";
        QString error;
        FileStatus status;
        EXPECT_EQ(readBoundedFile(path, c.limit, &out, &error, &status, c.exact), c.taken) << error.toStdString();
        EXPECT_EQ(out, c.taken ? data : QByteArray("untouched"));
        EXPECT_EQ(error.isEmpty(), c.taken);
        if (!c.taken)
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    QByteArray out;
    QString error;
    FileStatus status;
    EXPECT_FALSE(readBoundedFile(dir.path() + "/none", 10, &out, &error, &status));
    EXPECT_EQ(status.check, FileCheck::Missing);
}

}  // namespace
