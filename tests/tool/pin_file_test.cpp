/*
 * Checks the PIN file and the key derivation under it. Published PBKDF2-HMAC-SHA256 vectors come
 * first and use no files; the fixture tests then write a PIN with writePinFile, read it back with
 * readPinFile and ask the resulting StoredPin which entries it matches. Other tests put raw bytes
 * or a directory in the file's place to drive the reader into failure, or give the writer bad
 * input. Each fixture test has its own temporary directory, so no file left by one test reaches
 * another.
 */
#include "common/pin_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void setFileBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    // ASSERT_ returns only from this helper, so the test goes on after a failed write. Truncate
    // matters because a shorter file must not keep the tail of a longer one before it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(b), b.size());
}

// True when the digits of pin, as byte values 0..9, sit in order at the same positions in both
// files: what a file that stores the digits at fixed positions among filler would show.
bool digitsAtCommonPositions(const QByteArray& a, const QByteArray& b, const QByteArray& pin) {
    // Index of the digit still looked for. Taking the earliest match is enough to find any
    // in-order placement, and one position serves only one digit. With pin "01234" the scan first
    // wants byte 0 in both files, then byte 1 further on.
    int next = 0;
    for (qsizetype i = 0; i < qMin(a.size(), b.size()) && next < pin.size(); ++i) {
        const char digit = static_cast<char>(pin[next] - '0');
        if (a[i] == digit && b[i] == digit)
            ++next;
    }
    return next == pin.size();
}

class PinFileTest : public ::testing::Test {
protected:
    QString dirPath() const { return dir.path() + "/"; }
    QString pinPath() const { return dir.filePath(PinFileName); }
    QTemporaryDir dir;
};

// Lengths are stated because password and salt may hold NUL bytes: "pass\0word" read as a C string
// would end after 4 of its 9 bytes.
struct Pbkdf2Vector {
    const char* password;
    int passwordLength;
    const char* salt;
    int saltLength;
    int rounds;
    int keyLength;
    const char* keyHex;
};

}  // namespace

TEST(Pbkdf2HmacSha256, PublishedVectors) {
    // RFC 7914 section 11 and the widely published HMAC-SHA256 counterparts of the RFC 6070
    // vectors (a multi-block key and embedded NUL bytes included).
    const Pbkdf2Vector vectors[] = {
        {"password", 8, "salt", 4, 1, 32,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", 8, "salt", 4, 2, 32,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", 8, "salt", 4, 4096, 32,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", 24, "saltSALTsaltSALTsaltSALTsaltSALTsalt", 36, 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {"pass\0word", 9, "sa\0lt", 5, 4096, 16, "89b69d0516f829893c696226650a8687"},
        {"passwd", 6, "salt", 4, 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Pbkdf2Vector& v : vectors) {
        const QByteArray key = pbkdf2HmacSha256(QByteArray(v.password, v.passwordLength),
                                                QByteArray(v.salt, v.saltLength), v.rounds, v.keyLength);
        EXPECT_EQ(key.toHex(), QByteArray(v.keyHex))
            << "password " << v.password << ", rounds " << v.rounds << ", length " << v.keyLength;
    }
}

TEST_F(PinFileTest, RoundTripMatchesOnlyTheFiveDigitPin) {
    QString error;
    ASSERT_TRUE(writePinFile(dirPath(), "60918", &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(pinPath()).size(), PinFileSize);

    const StoredPin pin = readPinFile(dirPath(), &error);
    ASSERT_EQ(pin.state, StoredPin::State::Ok) << error.toStdString();
    EXPECT_EQ(pin.salt.size(), PinSaltSize);
    EXPECT_EQ(pin.key.size(), PinKeySize);
    EXPECT_TRUE(pin.matches("60918"));
    // 609180 begins with the right five digits and still fails: matches() does not shorten its
    // argument, so a caller must cut a longer entry first.
    for (const char* wrong : {"60919", "06918", "6091", "609180", "", "60918 ", "EXIT", "80706"})
        EXPECT_FALSE(pin.matches(wrong)) << wrong;
}

TEST_F(PinFileTest, OnlyTheFirstFiveDigitsOfALongerPinCount) {
    ASSERT_TRUE(writePinFile(dirPath(), "1234567", nullptr));
    const StoredPin pin = readPinFile(dirPath(), nullptr);
    EXPECT_TRUE(pin.matches("12345"));
    // 23456 is also five digits in a row of 1234567; refusing it shows that the cut starts at the
    // first digit.
    EXPECT_FALSE(pin.matches("23456"));
}

TEST_F(PinFileTest, FileDoesNotGiveThePinAway) {
    const QByteArray digits = "01234";
    ASSERT_TRUE(writePinFile(dirPath(), digits, nullptr));
    const QByteArray first = fileBytes(pinPath());
    ASSERT_TRUE(writePinFile(dirPath(), digits, nullptr));
    const QByteArray second = fileBytes(pinPath());

    ASSERT_EQ(first.size(), PinFileSize);
    ASSERT_EQ(second.size(), PinFileSize);
    // Salt, key and filler are drawn anew for every write...
    EXPECT_NE(first.left(PinSaltSize), second.left(PinSaltSize));
    EXPECT_NE(first.mid(PinSaltSize + PinKeySize), second.mid(PinSaltSize + PinKeySize));
    // ...so no position carries the digits in both files.
    EXPECT_FALSE(digitsAtCommonPositions(first, second, digits));
    for (const QByteArray& file : {first, second}) {
        EXPECT_FALSE(file.contains(digits));
        EXPECT_FALSE(file.contains(QByteArray::fromHex("0001020304")));
    }
    // Both files stand for the same PIN.
    QString error;
    // Putting the first file back after the second was written shows that the salt comes from the
    // file itself, not from the last write.
    setFileBytes(pinPath(), first);
    EXPECT_TRUE(readPinFile(dirPath(), &error).matches(digits));
    setFileBytes(pinPath(), second);
    EXPECT_TRUE(readPinFile(dirPath(), &error).matches(digits));
}

TEST_F(PinFileTest, MissingShortAndUnreadableFiles) {
    QString error;
    StoredPin pin = readPinFile(dirPath(), &error);
    EXPECT_EQ(pin.state, StoredPin::State::Missing);
    EXPECT_FALSE(pin.matches("60918"));
    EXPECT_TRUE(error.contains(PinFileName)) << error.toStdString();

    // 47 bytes lack the last byte of the key; 48 hold salt and key.
    const QByteArray salt(PinSaltSize, '\x11');
    // Built without writePinFile, so this fixes the layout: salt first, key right after it. The
    // 48-byte case also shows that the reader needs no filler.
    const QByteArray key = pbkdf2HmacSha256("60918", salt, PinKeyRounds, PinKeySize);
    const struct {
        int size;
        StoredPin::State state;
    } cases[] = {{0, StoredPin::State::Damaged},
                 {20, StoredPin::State::Damaged},
                 {47, StoredPin::State::Damaged},
                 {48, StoredPin::State::Ok}};
    for (const auto& c : cases) {
        setFileBytes(pinPath(), (salt + key).left(c.size));
        error.clear();
        pin = readPinFile(dirPath(), &error);
        EXPECT_EQ(pin.state, c.state) << c.size << " bytes";
        EXPECT_EQ(pin.matches("60918"), c.state == StoredPin::State::Ok) << c.size << " bytes";
        if (c.state == StoredPin::State::Damaged) {
            EXPECT_TRUE(error.contains(PinFileName)) << error.toStdString();
        }
    }

    ASSERT_TRUE(QFile::remove(pinPath()));
    // A directory of that name exists but cannot be read as a file, so the state is Damaged, not
    // Missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(PinFileName));
    pin = readPinFile(dirPath(), &error);
    EXPECT_EQ(pin.state, StoredPin::State::Damaged);
    EXPECT_FALSE(pin.matches("60918"));
}

TEST_F(PinFileTest, FailedWriteKeepsThePreviousFile) {
    ASSERT_TRUE(writePinFile(dirPath(), "60918", nullptr));
    const QByteArray before = fileBytes(pinPath());

    // The last entry is a full-width digit one, three UTF-8 bytes, before 2345: five characters,
    // but not five ASCII digits. Its literal is split because \x91 would otherwise take 2345 as
    // more hex digits.
    for (const char* bad : {"", "1234", "12a45", "-1234", " 12345", "\xef\xbc\x91" "2345"}) {
        QString error;
        EXPECT_FALSE(writePinFile(dirPath(), QString::fromUtf8(bad), &error)) << bad;
        EXPECT_TRUE(error.contains(PinFileName)) << error.toStdString();
    }
    // The salt is drawn anew for every write, so equal bytes mean that no write replaced the file,
    // not even one of the same PIN.
    EXPECT_EQ(fileBytes(pinPath()), before);

    QString error;
    EXPECT_FALSE(writePinFile(dir.filePath("no/such/dir/"), "11111", &error));
    EXPECT_TRUE(error.contains(PinFileName)) << error.toStdString();
    EXPECT_EQ(fileBytes(pinPath()), before);
}
