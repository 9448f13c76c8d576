// The offline images are replaced as one set: a load killed at any moment leaves the old set or
// the new one, never a mix, once the next start has looked at the journal; a failed load leaves
// the old set and no traces; a set that is neither is said and left alone.
#include "persist/data_files.h"
#include "tests/files/child_process.h"
#include "tests/files/file_support.h"
#include "tests/link/link_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>

#include <csignal>

using namespace kx;
using namespace kxtest;

namespace {

// Bank b of set s: a type-5 (second-generation) set, every bank different.
QByteArray bankOf(char s, int b) {
    QByteArray bytes(DataFileSize, static_cast<char>(s * 16 + b));
    if (b == 1)
        bytes[mem::MatrixTypeAddr - mem::ImageBase] = 5;
    return bytes;
}

class FileSafetyOfflineSet : public LinkFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkdir("sets"));
        for (char s : {'A', 'B'})
            for (int b = 1; b <= 4; ++b)
                writeFile(setFile(s, b), bankOf(s, b));
        // The images hold set A.
        for (int b = 1; b <= 4; ++b)
            writeFile(image(b), bankOf('A', b));
        link->OfflineMode = true;
    }
    QString setFile(char s, int b) const {
        const QString main = dir.path() + "/sets/" + QChar(s) + ".dat";
        return b == 1 ? main : companionPath(main, b);
    }
    QString image(int b) const { return link->offlineImages().path(b); }
    // Which set each image holds: "AAAA", "BBAA", ... ('?' for neither).
    std::string imagesHold() const {
        std::string r;
        for (int b = 1; b <= 4; ++b) {
            const QByteArray bytes = readFile(image(b));
            r += bytes == bankOf('A', b) ? 'A' : bytes == bankOf('B', b) ? 'B' : '?';
        }
        return r;
    }
    // Names in the installation directory besides the four images.
    QStringList leftovers() const {
        QStringList r;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (!name.startsWith("tmp_file.da") || name.size() != 12)
                r << name;
        return r;
    }
};

// A child process loads set B and set A in turn until it is killed at a random moment; after
// each kill the recovery the next start runs must leave one whole set, and must say so exactly
// when it found the images half-replaced.
TEST_F(FileSafetyOfflineSet, KilledLoadLeavesOneWholeSet) {
    QElapsedTimer elapsed;
    elapsed.start();
    std::map<FileSetRecovery::Outcome, int> seen;
    int kills = 0, mixed = 0;
    while (elapsed.elapsed() < 3000 && kills < 400) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i) {
                const OfflineLoad r = loadOfflineImages(*link, setFile(i % 2 ? 'A' : 'B', 1));
                if (!r.ok)
                    _exit(3);
            }
        }
        ::usleep(QRandomGenerator::global()->bounded(1000, 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the loading child stopped by itself: " << WEXITSTATUS(status);
        ++kills;

        const std::string found = imagesHold();
        const bool half = found != "AAAA" && found != "BBBB";
        mixed += half ? 1 : 0;
        const FileSetRecovery rec = recoverOfflineImages(*link);
        ++seen[rec.outcome];
        const std::string after = imagesHold();
        ASSERT_TRUE(after == "AAAA" || after == "BBBB") << "found " << found << ", left " << after << ": " << rec.message.toStdString();
        ASSERT_NE(rec.outcome, FileSetRecovery::Outcome::Damaged) << rec.message.toStdString();
        if (half) {
            EXPECT_EQ(rec.outcome, FileSetRecovery::Outcome::Completed) << found;
            EXPECT_FALSE(rec.message.isEmpty());
        }
        if (rec.outcome == FileSetRecovery::Outcome::Clean)
            EXPECT_FALSE(half);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
    }
    std::printf("%d kills in %lld ms: %d with the images mixed; recovery clean %d, rolled back %d, completed %d\n",
                kills, static_cast<long long>(elapsed.elapsed()), mixed, seen[FileSetRecovery::Outcome::Clean],
                seen[FileSetRecovery::Outcome::RolledBack], seen[FileSetRecovery::Outcome::Completed]);
    EXPECT_GT(kills, 20);
}

// A load that fails while it writes (a full disk: the journal, a staged image, an image half
// written) leaves the old set and nothing else.
TEST_F(FileSafetyOfflineSet, FailedLoadLeavesTheOldSetAndNoTraces) {
    for (long limit : {16L, 400L, 26000L}) {
        SCOPED_TRACE(limit);
        const ChildResult r = runInChild(
            [&] {
                const OfflineLoad l = loadOfflineImages(*link, setFile('B', 1));
                return l.ok ? std::string("loaded") : "failed: " + l.error.toStdString();
            },
            {10, limit});
        ASSERT_TRUE(r.finished) << r.signal;
        EXPECT_EQ(r.out.rfind("failed: ", 0), 0u) << r.out;
        EXPECT_EQ(imagesHold(), "AAAA");
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_EQ(recoverOfflineImages(*link).outcome, FileSetRecovery::Outcome::Clean);
    }
    const OfflineLoad l = loadOfflineImages(*link, setFile('B', 1));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(imagesHold(), "BBBB");
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

// A journal past its commit point whose files are neither the old nor the new set (changed by
// hand since): said, and everything left as found; a load refuses to start over it.
TEST_F(FileSafetyOfflineSet, ASetThatIsNeitherIsSaidAndLeftAlone) {
    QByteArray journal = "kx-file-set 1 commit\n";
    for (int b = 1; b <= 4; ++b)
        journal += QCryptographicHash::hash(bankOf('B', b), QCryptographicHash::Sha256).toHex() + ' ' +
                   QFile::encodeName(image(b)) + '\n';
    writeFile(link->offlineImages().journalPath(), journal);
    writeFile(image(1) + ".new", bankOf('B', 1));
    writeFile(image(3), QByteArray(DataFileSize, 'x'));
    const FileSetRecovery rec = recoverOfflineImages(*link);
    EXPECT_EQ(rec.outcome, FileSetRecovery::Outcome::Damaged);
    EXPECT_TRUE(rec.message.contains(image(3))) << rec.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(link->offlineImages().journalPath()));
    const OfflineLoad l = loadOfflineImages(*link, setFile('A', 1));
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, rec.message);
}

}  // namespace
