// Data files, companions and offline images that are not what their names promise: a name
// that is also its own companion's, directories, FIFOs, devices, sparse giants and files of
// the wrong size. Each is refused with its reason, and every file and image stays as it was.
#include "link/image_file.h"
#include "persist/data_files.h"
#include "tests/link/link_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kx;
using namespace kxtest;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

QByteArray pattern(int seed, int size = DataFileSize) {
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 7 + seed * 31 + (i >> 9)) & 0xFF);
    return b;
}

// A main file of the given matrix type.
QByteArray mainOfType(int seed, int type) {
    QByteArray b = pattern(seed);
    b[mem::MatrixTypeAddr - mem::ImageBase] = static_cast<char>(type);
    return b;
}

// The kinds of thing a name can point at instead of a data file.
enum class Bad { Directory, Fifo, DevZero, Sparse3G, Short };

struct BadCase {
    Bad kind;
    const char* what;
    const char* reason;  // what the message must say
};

const BadCase kBadCases[] = {
    {Bad::Directory, "a directory", "is a directory"},
    {Bad::Fifo, "a FIFO", "is not a regular file"},
    {Bad::DevZero, "a link to /dev/zero", "is not a regular file"},
    {Bad::Sparse3G, "a 3 GB sparse file", "is 3221225472 bytes, not 26624"},
    {Bad::Short, "a file one byte short", "is 26623 bytes, not 26624"},
};

void makeBad(const QString& path, Bad kind) {
    switch (kind) {
    case Bad::Directory:
        ASSERT_TRUE(QDir().mkpath(path));
        break;
    case Bad::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Bad::DevZero:
        ASSERT_TRUE(QFile::link("/dev/zero", path));
        break;
    case Bad::Sparse3G: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3LL << 30));
        break;
    }
    case Bad::Short:
        writeFile(path, pattern(9, DataFileSize - 1));
        break;
    }
}

// Every regular file under a directory with its bytes, to show that nothing changed.
std::map<QString, QByteArray> snapshot(const QString& dirPath) {
    std::map<QString, QByteArray> out;
    const QDir d(dirPath);
    for (const QString& name : d.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        const QFileInfo fi(d.filePath(name));
        out[name] = fi.isFile() && !fi.isSymLink() && fi.size() <= DataFileSize ? readFile(fi.filePath())
                                                                                 : QByteArray("size ") + QByteArray::number(fi.size());
    }
    return out;
}

class BadDataFiles : public LinkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("sets"));
        // Offline images holding an earlier type-4 set.
        for (int b = 1; b <= 4; ++b)
            writeFile(link->offlineImages().path(b), b == 1 ? mainOfType(40, 4) : pattern(40 + b));
        link->setMatrixType(4);
        link->OfflineImageLoaded = true;
        link->offlineImages().ImageChanged = true;
    }
    void goOffline() { link->OfflineMode = true; }
    QString set(const QString& name) const { return dir.path() + "/sets/" + name; }
    QString sets() const { return dir.path() + "/sets"; }
    // The images, the generation flags and the image-changed mark as the fixture left them.
    void expectOfflineStateUnchanged() {
        EXPECT_EQ(readFile(link->offlineImages().path(1)), mainOfType(40, 4));
        for (int b = 2; b <= 4; ++b)
            EXPECT_EQ(readFile(link->offlineImages().path(b)), pattern(40 + b)) << "image of bank " << b;
        EXPECT_TRUE(link->Type4Flag && link->SecondGeneration);
        EXPECT_FALSE(link->Type5Flag);
        EXPECT_TRUE(link->offlineImages().ImageChanged);
    }
    int framesSent() { return static_cast<int>(takeSent().size()); }
};

// A main file whose last character is a bank digit is also the name of that bank's companion:
// saving under it would let one bank overwrite the other, loading under it would read one
// file for two banks. Refused before anything is read, sent or written.
TEST_F(BadDataFiles, NameThatIsItsOwnCompanionIsRefused) {
    goOffline();
    for (const char* name : {"NEW.da2", "NEW.da3", "NEW.da4"}) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(saveOfflineImages(*link, set(name), &error));
        EXPECT_TRUE(error.contains("own bank")) << error.toStdString();
        EXPECT_TRUE(snapshot(sets()).empty()) << "nothing was written";
    }
    // Loading a type-5 set kept under such a name.
    writeFile(set("OLD.da3"), mainOfType(1, 5));
    writeFile(set("OLD.da2"), pattern(2));
    writeFile(set("OLD.da4"), pattern(4));
    const auto before = snapshot(sets());
    OfflineLoad r = loadOfflineImages(*link, set("OLD.da3"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("own bank 3 companion")) << r.error.toStdString();
    // A plain set named like the bank-2 companion would find itself as that companion.
    writeFile(set("P.da2"), mainOfType(5, 0));
    r = loadOfflineImages(*link, set("P.da2"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("own bank 2 companion")) << r.error.toStdString();
    expectOfflineStateUnchanged();
    QFile::remove(set("P.da2"));
    EXPECT_EQ(snapshot(sets()), before);
}

TEST_F(BadDataFiles, PlainSetWithoutCompanionsMayEndInADigit) {
    goOffline();
    writeFile(set("PLAIN.da3"), mainOfType(6, 0));
    const OfflineLoad r = loadOfflineImages(*link, set("PLAIN.da3"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(link->SecondGeneration);
    EXPECT_EQ(readFile(link->offlineImages().path(1)), mainOfType(6, 0));
    link->setMatrixType(0);
    QString error;
    EXPECT_TRUE(saveOfflineImages(*link, set("COPY.da4"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(set("COPY.da4")), mainOfType(6, 0));
}

TEST_F(BadDataFiles, OnlineType4TransfersRefuseTheirOwnCompanionName) {
    // The matrix is type 4: a download writes .da3, an upload reads it.
    for (int a = 0x9800; a <= 0xFFFF; ++a)
        sim.poke(3, static_cast<uint16_t>(a), 0x33);
    takeSent();
    TransferOutcome r = downloadDataFile(*link, set("BAD.da3"), DownloadKind::Type4);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedAddress, -1) << "a file error, not a link failure";
    EXPECT_TRUE(r.message.contains("own bank 3 companion")) << r.message.toStdString();
    EXPECT_EQ(framesSent(), 0) << "refused before the first read";
    EXPECT_FALSE(QFile::exists(set("BAD.da3")));

    writeFile(set("UP.da3"), mainOfType(7, 4));
    r = uploadDataFile(*link, set("UP.da3"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("own bank 3 companion")) << r.message.toStdString();
    EXPECT_EQ(framesSent(), 0) << "nothing was written into the matrix";
    EXPECT_EQ(sim.peek(3, 0xA000), 0x33);
    const ParameterFiles files = readParameterFiles(set("UP.da3"), {1, 3});
    EXPECT_FALSE(files.ok());
    EXPECT_FALSE(files.set.holds(1));
}

// The main data file: checked without being opened, and the message says what is wrong.
TEST_F(BadDataFiles, MainFileCheckNamesTheReason) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        const QString path = set(QStringLiteral("main%1.dat").arg(int(c.kind)));
        makeBad(path, c.kind);
        QString error;
        const DataFileCheck check = checkDataFile(path, nullptr, &error);
        EXPECT_NE(check, DataFileCheck::Ok);
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        const ParameterFiles files = readParameterFiles(path, {1});
        EXPECT_FALSE(files.ok());
        EXPECT_TRUE(files.error.contains(c.reason)) << files.error.toStdString();
    }
}

// A companion of a type-5 set that is not a data file stops the load before anything is
// taken (it would hang on a FIFO, grow without bound on /dev/zero, or fill the memory with a
// sparse giant if read whole), and the load changes nothing.
TEST_F(BadDataFiles, BadCompanionStopsTheLoadAndChangesNothing) {
    goOffline();
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        QDir(sets()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sets()));
        writeFile(set("N.dat"), mainOfType(1, 5));
        writeFile(set("N.da2"), pattern(2));
        makeBad(set("N.da3"), c.kind);
        writeFile(set("N.da4"), pattern(4));
        const auto before = snapshot(sets());
        const OfflineLoad r = loadOfflineImages(*link, set("N.dat"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("N.da3")) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.reason)) << r.error.toStdString();
        expectOfflineStateUnchanged();
        EXPECT_EQ(snapshot(sets()), before);

        // The same companion in an upload's or a comparison's read of the set.
        const ParameterFiles files = readParameterFiles(set("N.dat"), {1, 2, 3, 4});
        EXPECT_TRUE(files.ok());
        EXPECT_FALSE(files.set.holds(3));
        ASSERT_EQ(files.companionErrors.size(), 1);
        EXPECT_TRUE(files.companionErrors[0].contains(c.reason)) << files.companionErrors[0].toStdString();
    }
}

// An offline save whose target, or one of its companions' targets, is not a regular file
// writes nothing at all.
TEST_F(BadDataFiles, SaveOverSomethingThatIsNotAFileWritesNothing) {
    goOffline();
    for (const BadCase& c : kBadCases) {
        if (c.kind == Bad::Short || c.kind == Bad::Sparse3G)
            continue;  // regular files: a save replaces them
        for (const char* target : {"S.dat", "S.da3"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + target);
            QDir(sets()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(sets()));
            writeFile(set("S.dat"), pattern(70));
            if (QString(target) == "S.dat")
                QFile::remove(set("S.dat"));
            makeBad(set(target), c.kind);
            const auto before = snapshot(sets());
            QString error;
            EXPECT_FALSE(saveOfflineImages(*link, set("S.dat"), &error));
            EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
            EXPECT_EQ(snapshot(sets()), before);
        }
    }
}

// The offline images themselves are checked the same way before every read and write.
TEST_F(BadDataFiles, BadOfflineImageFailsTheTransferVisibly) {
    goOffline();
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        const QString image = link->offlineImages().path(2);
        QFile::remove(image);
        QDir(image).removeRecursively();
        makeBad(image, c.kind);
        ui.messages.clear();
        link->ReceiveBuffer.fill(0x5A);
        link->ReadMatrixBlock(0xA000, "000F", 2);
        EXPECT_TRUE(link->BlockFailed);
        EXPECT_EQ(link->ReceiveBuffer[0], 0x5A);
        EXPECT_TRUE(ui.messages.contains(c.reason)) << ui.messages.toStdString();
        link->WriteMatrixBlock(0xA000, "0102", 2);
        EXPECT_TRUE(link->BlockFailed);
        if (c.kind == Bad::Short) {
            EXPECT_EQ(readFile(image), pattern(9, DataFileSize - 1)) << "a short image is not extended";
        }
        if (c.kind == Bad::Sparse3G) {
            EXPECT_EQ(QFileInfo(image).size(), 3LL << 30);
        }
        QFile::remove(image);
        QDir(image).removeRecursively();
    }
}

TEST(ImageFile, ReadsExactlyTheExpectedSizeOfARegularFile) {
    QTemporaryDir d;
    const QString path = d.path() + "/x";
    writeFile(path, pattern(3, 10000));
    QByteArray out = "kept";
    QString error;
    ASSERT_TRUE(readImageFile(path, 10000, &out, &error)) << error.toStdString();
    EXPECT_EQ(out, pattern(3, 10000));
    out = "kept";
    EXPECT_FALSE(readImageFile(path, 9999, &out, &error));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(error.contains("is 10000 bytes, not 9999")) << error.toStdString();
    EXPECT_FALSE(readImageFile(d.path() + "/none", 10, &out, &error));
    EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
    EXPECT_EQ(checkImageFile(path, -1).size, 10000);
}

}  // namespace
