/*
 * Runs the main window's load and save commands offline and online, then the service menu, and
 * checks files, offline images, matrix memory, messages and the last-file record. A load takes its
 * path from prompts.openAnswers, a save from prompts.saveAnswers, and questions are answered from
 * prompts.confirmAnswers, so these are filled before the click. Transfers run inside the click,
 * because a callback starts them as soon as their dialog is shown. The recurring rule is that a
 * refused, failed or cancelled transfer leaves the file in use and the record alone. Faults and
 * cancels are placed at a counted block or command, which makes the partial results exact.
 */
#include "tests/app/app_fixture.h"

#include "app/service_dlg.h"
#include "app/transfer_dialogs.h"
#include "common/language_lines.h"
#include "document/document_commands.h"
#include "editors/terminals/key_codes.h"
#include "document/parameter_document.h"
#include "persist/data_files.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <functional>

using namespace kx;
using namespace kxtest;

namespace {

// A file that cannot be opened reads as empty. The comparisons with a parameter set still fail
// then, because a set is never empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion returns only from this helper. A failed open marks the test as failed, but the
// caller carries on with its next line.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Makes a set whose bytes depend on position and seed, so shifted, mixed or half-replaced data
// shows up. Offset 0 is matrix address 0x9800, which is why addresses are written minus 0x9800.
// Two different seeds below 256 differ at every offset except the four fixed ones.
QByteArray parameterSet(int seed) {
    QByteArray b(DataFileSize, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    b[0xB7F0 - 0x9800] = 40;   // cameras
    b[0xB7F1 - 0x9800] = 9;    // monitors
    // The station is stored as decimal digits in hex form: 0x12 is read back as station 12, not
    // 18. The camera count above is a plain number.
    b[0xB8AD - 0x9800] = 0x12; // station
    b[0xBC12 - 0x9800] = 0;    // type
    return b;
}

// create() is left to the tests, because the online ones must store the connection record before
// the program starts.
class LoadSave : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Transfer dialogs run their transfer when shown.
        prompts.onDialog = [](QDialog& d) {
            // Calling the timer's handler runs the whole transfer before the dialog call returns,
            // so outcome() is final once LOADClick() or SAVEClick() is back. Other dialogs give a
            // null cast and are left alone.
            if (auto* t = qobject_cast<TransferDialog*>(&d))
                t->Timer1Timer();
        };
    }
    QString set(const char* name) { return root + name; }
};

TEST_F(LoadSave, WrongSizeIsRefusedWithItsSize) {
    ASSERT_TRUE(create());
    tick();
    // One byte more than a full set of 26624 bytes (0x9800 to 0xFFFF). The size is checked
    // exactly, and the message ends with the size found.
    writeFile(set("big.dat"), QByteArray(26625, 'x'));
    prompts.openAnswers = {set("big.dat")};
    window->LOADClick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], state.text(lang::WrongFileSize) + "26625");
    EXPECT_FALSE(link->OfflineImageLoaded);
    // The refusal comes before any image file is made, so not even an empty one may be left
    // behind.
    EXPECT_FALSE(QFile::exists(link->offlineImages().path(1)));
    EXPECT_EQ(record(rec::LastDataFile), "ALARM2.DAT");
}

TEST_F(LoadSave, OfflineLoadMakesTheSetTheImageAndRemembersItsName) {
    ASSERT_TRUE(create());
    tick();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    writeFile(set("ANLAGE.dat"), parameterSet(1));
    prompts.openAnswers = {set("ANLAGE.dat")};
    window->LOADClick();
    // The load says that it is done, in the status line and in a short message.
    const QString done = state.text(lang::LoadDone).arg(QDir::toNativeSeparators(set("ANLAGE.dat")));
    EXPECT_EQ(prompts.messages, std::vector<QString>{done});
    EXPECT_EQ(window->UHRZEIT->text(), done);
    EXPECT_TRUE(link->OfflineImageLoaded);
    EXPECT_EQ(readFile(link->offlineImages().path(1)), parameterSet(1));
    // The record keeps the bare file name, whereas state.OfflineFileName holds the full path.
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
    EXPECT_EQ(link->CameraCount, 40);
    EXPECT_EQ(link->StationNumber, 12);
    EXPECT_FALSE(link->TransferBusy);

    // Editing offline, then saving under a new name writes the edited image.
    link->WriteMatrixBlock(0xB000, "ABCD", 1);
    EXPECT_TRUE(link->offlineImages().ImageChanged);
    prompts.saveAnswers = {set("NEU.dat")};
    window->SAVEClick();
    QByteArray expected = parameterSet(1);
    expected[0xB000 - 0x9800] = char(0xAB);
    expected[0xB001 - 0x9800] = char(0xCD);
    EXPECT_EQ(readFile(set("NEU.dat")), expected);
    EXPECT_FALSE(link->offlineImages().ImageChanged);
    EXPECT_EQ(record(rec::LastDataFile), "NEU.dat");
}

// Parameter documents beside the data files, offline.
class ParameterDocumentLoadSave : public LoadSave {};

// Saved from the program, a document is what kxctl export writes of the same images; loaded
// again with a field changed, it changes that field's byte in the images and nothing else.
TEST_F(ParameterDocumentLoadSave, SavedDocumentEqualsTheExportAndLoadsBack) {
    ASSERT_TRUE(create());
    tick();
    writeFile(set("ANLAGE.dat"), parameterSet(1));
    prompts.openAnswers = {set("ANLAGE.dat")};
    window->LOADClick();
    ASSERT_TRUE(link->OfflineImageLoaded);
    // The load left its own done message. Clearing it makes the count below speak for the save
    // alone.
    prompts.messages.clear();
    // The .json ending is what makes the save write a parameter document instead of a binary set.
    prompts.saveAnswers = {set("ANLAGE.json")};
    window->SAVEClick();
    ASSERT_EQ(prompts.messages.size(), 1u) << "only the done message";
    EXPECT_TRUE(prompts.messages[0].contains("ANLAGE.json")) << prompts.messages[0].toStdString();
    const QByteArray saved = readFile(set("ANLAGE.json"));
    // kxctl export labels the keys from the language file the settings select, as the program does.
    const KeyTexts labels = Beschriften(state.Texts);
    DocumentCommand exportCmd{"export", {}, true, {}};
    exportCmd.labels = &labels;
    // The export gets the program's own link, key labels and code page, so any difference between
    // the two outputs comes from the way the document is written.
    const DocumentCommandResult exported = runDocumentCommand(*link, exportCmd, OemCodePage(state.Site.oemCodePage));
    ASSERT_EQ(exported.exitCode, 0) << exported.error.toStdString();
    EXPECT_EQ(saved, exported.output);
    EXPECT_TRUE(saved.contains("\"label\": ")) << "the keys' faces";
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.json");

    // monitors 9 -> 10 in the document, loaded into the images.
    QByteArray changed = saved;
    // The search text runs on into the next line, so that it matches the monitor count that stands
    // right before "top_terminal" and not a field of the same name elsewhere.
    changed.replace("\"monitors\": 9,\n    \"top_terminal\"", "\"monitors\": 10,\n    \"top_terminal\"");
    // replace() changes nothing when the text is not found. Without this check a new layout of the
    // document would only show up later as a puzzling failure.
    ASSERT_NE(changed, saved);
    writeFile(set("NEU.json"), changed);
    prompts.openAnswers = {set("NEU.json")};
    prompts.messages.clear();
    window->LOADClick();
    ASSERT_EQ(prompts.messages.size(), 1u) << "only the done message";
    EXPECT_TRUE(prompts.messages[0].contains("NEU.json")) << prompts.messages[0].toStdString();
    // The expected image is the original set with a single byte changed, so a field that does not
    // survive the way through the document would be seen here.
    QByteArray expected = parameterSet(1);
    expected[0xB7F1 - 0x9800] = 10;
    EXPECT_EQ(readFile(link->offlineImages().path(1)), expected);
    EXPECT_EQ(state.OfflineFileName, set("NEU.json"));
}

// A document with a value no dialog could store is refused with the field's path; the images
// and the file in use stay as they were.
TEST_F(ParameterDocumentLoadSave, RefusedDocumentChangesNothing) {
    ASSERT_TRUE(create());
    tick();
    writeFile(set("ANLAGE.dat"), parameterSet(1));
    prompts.openAnswers = {set("ANLAGE.dat")};
    window->LOADClick();
    // The monitors value is acceptable, but the start value of the area is not. The document is
    // refused as a whole, with no field taken over, and the message points to the area as number
    // 1, not as index 0.
    writeFile(set("BAD.json"), R"({"format": "kx-parameter-set", "version": 1, "base": {"monitors": 9},
        "alarm_areas": [{"number": 1, "start": "25:7"}]})");
    prompts.openAnswers = {set("BAD.json")};
    prompts.messages.clear();
    window->LOADClick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("alarm_areas[1].start")) << prompts.messages[0].toStdString();
    EXPECT_EQ(readFile(link->offlineImages().path(1)), parameterSet(1));
    EXPECT_EQ(state.OfflineFileName, set("ANLAGE.dat"));
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
}

TEST_F(LoadSave, SavingOverAnExistingFileAsksFirst) {
    ASSERT_TRUE(create());
    tick();
    writeFile(set("ANLAGE.dat"), parameterSet(1));
    prompts.openAnswers = {set("ANLAGE.dat")};
    window->LOADClick();
    // The file has another seed than the set in use, so an overwrite in spite of the answer "no"
    // would change its bytes.
    writeFile(set("OLD.dat"), parameterSet(2));
    prompts.saveAnswers = {set("OLD.dat")};
    prompts.confirmAnswers = {false};
    window->SAVEClick();
    ASSERT_EQ(prompts.confirms.size(), 1u);
    EXPECT_EQ(prompts.confirms[0], state.text(lang::ConfirmOverwrite));
    EXPECT_EQ(readFile(set("OLD.dat")), parameterSet(2));
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
}

// Goes both ways through the matrix: the set is uploaded after a question, then read back into a
// new file. Saving asks nothing, because BACK.dat does not exist yet.
TEST_F(LoadSave, OnlineLoadAsksAndUploadsThenSaveDownloads) {
    settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    writeFile(set("ANLAGE.dat"), parameterSet(3));
    prompts.openAnswers = {set("ANLAGE.dat")};
    prompts.confirmAnswers = {true};
    window->LOADClick();
    ASSERT_EQ(prompts.confirms.size(), 1u);
    EXPECT_EQ(prompts.confirms[0], state.text(lang::ConfirmUpload));
    // 412 blocks of 64 bytes are 26368 bytes, or 0x6700, so the upload covers 0x9800 to 0xFEFF and
    // leaves the last 256 bytes of the set out.
    EXPECT_EQ(window->LADEN->outcome().blocksDone, 412);
    EXPECT_EQ(window->LADEN->windowTitle(), state.text(lang::UploadTitle));
    // Samples the memory instead of comparing all of it. The set's pattern repeats every 256
    // bytes, so a step of 0x100 would meet the same value again and again; 0x111 moves 17 places
    // on in the pattern each time.
    for (int a = 0x9800; a < 0xFF00; a += 0x111)
        ASSERT_EQ(sim.peek(1, static_cast<uint16_t>(a)), static_cast<uint8_t>(parameterSet(3)[a - 0x9800])) << a;
    EXPECT_EQ(link->CameraCount, 40);
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");

    prompts.saveAnswers = {set("BACK.dat")};
    window->SAVEClick();
    // The download reads 256 bytes per block, and 104 of them make the full 26624. It goes up to
    // 0xFFFF, further than the upload.
    EXPECT_EQ(window->Speichern->outcome().blocksDone, 104);
    const QByteArray back = readFile(set("BACK.dat"));
    ASSERT_EQ(back.size(), DataFileSize);
    // Only the first 0x6700 bytes came from the file. The rest is what the matrix held at the top
    // of its memory, so it is not compared.
    EXPECT_EQ(back.left(0x6700), parameterSet(3).left(0x6700));
    EXPECT_FALSE(link->TransferBusy);
    // Both said when they were done, and both files are offered again, newest first.
    const std::vector<QString> done{state.text(lang::LoadDone).arg(QDir::toNativeSeparators(set("ANLAGE.dat"))),
                                    state.text(lang::SaveDone).arg(QDir::toNativeSeparators(set("BACK.dat")))};
    EXPECT_EQ(prompts.messages, done);
    EXPECT_EQ(window->recentFiles(), (QStringList{set("BACK.dat"), set("ANLAGE.dat")}));
}

TEST_F(LoadSave, CancelledUploadQuestionWritesNothing) {
    settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    writeFile(set("ANLAGE.dat"), parameterSet(3));
    // The wire log grows with traffic in both directions. An unchanged size shows that the refused
    // question caused no exchange at all, not even a read.
    const size_t before = dev->wire.size();
    prompts.openAnswers = {set("ANLAGE.dat")};
    prompts.confirmAnswers = {false};
    window->LOADClick();
    EXPECT_EQ(dev->wire.size(), before);
    EXPECT_EQ(record(rec::LastDataFile), "ALARM2.DAT");
}

TEST_F(LoadSave, FailedOnlineSaveKeepsTheEarlierFile) {
    settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    writeFile(set("KEEP.dat"), parameterSet(5));
    // The fault counts from the commands seen so far, so what the start has sent does not matter.
    // The matrix stops answering at the 20th command from here, well inside the 104 blocks of the
    // download.
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 20});
    prompts.saveAnswers = {set("KEEP.dat")};
    prompts.confirmAnswers = {true};
    window->SAVEClick();
    EXPECT_FALSE(window->Speichern->outcome().ok);
    // A save may replace the old file only after all blocks have arrived. Here the old bytes must
    // still be there in full, with no partly written file.
    EXPECT_EQ(readFile(set("KEEP.dat")), parameterSet(5));
    EXPECT_FALSE(prompts.messages.empty());
    EXPECT_TRUE(link->LinkCheckDue);
}

// A type-5 set: the main file and its three companions.
void writeType5Set(const QString& main, int seed) {
    QByteArray b = parameterSet(seed);
    b[0xBC12 - 0x9800] = 5;
    writeFile(main, b);
    for (int bank = 2; bank <= 4; ++bank)
        writeFile(companionPath(main, bank), parameterSet(seed + bank));
}

TEST_F(LoadSave, FailedOfflineLoadKeepsTheSetInUse) {
    ASSERT_TRUE(create());
    tick();
    writeType5Set(set("GOOD.dat"), 1);
    prompts.openAnswers = {set("GOOD.dat")};
    window->LOADClick();
    ASSERT_EQ(prompts.messages.size(), 1u);  // done
    prompts.messages.clear();
    // The index is the bank number, so entry 0 stays unused.
    QByteArray images[5];
    for (int b = 1; b <= 4; ++b)
        images[b] = readFile(link->offlineImages().path(b));

    writeType5Set(set("BAD.dat"), 7);
    // Only the file of bank 3 is damaged; the main file and bank 2 are good. A load that took over
    // bank by bank would already have replaced the first two images when it met this one.
    writeFile(set("BAD.da3"), QByteArray(100, 'x'));  // damaged companion
    prompts.openAnswers = {set("BAD.dat")};
    window->LOADClick();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("BAD.da3")) << prompts.messages[0].toStdString();
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(readFile(link->offlineImages().path(b)), images[b]) << "bank " << b;
    EXPECT_EQ(state.OfflineFileName, set("GOOD.dat"));
    EXPECT_EQ(record(rec::LastDataFile), "GOOD.dat");
    EXPECT_TRUE(link->OfflineImageLoaded);
    EXPECT_FALSE(link->TransferBusy);
    // The tick refreshes the status line, which must still begin with the path of the set in use.
    tick();
    EXPECT_TRUE(window->UHRZEIT->text().startsWith(set("GOOD.dat"))) << window->UHRZEIT->text().toStdString();
}

// Every load that ends without a set taken leaves the file in use and record 7 as they were.
struct RefusedLoadCase {
    const char* name;
    bool online;
    // Selects how the load is brought to fail. The two upload cases need `online`, because the
    // question and the transfer exist only with a connected matrix.
    enum { Missing, WrongSize, UploadCancelled, UploadFails } what;
};

// GoogleTest finds this function by its signature and uses it to print the parameter. Without it
// the case would appear as raw bytes.
void PrintTo(const RefusedLoadCase& c, std::ostream* os) { *os << c.name; }

class RefusedLoad : public LoadSave, public ::testing::WithParamInterface<RefusedLoadCase> {};

TEST_P(RefusedLoad, LeavesTheFileInUseAndRecord7Alone) {
    const RefusedLoadCase c = GetParam();
    // The connection has to be stored before create(), as the program opens its link when it
    // starts.
    if (c.online)
        settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    const QString before = state.OfflineFileName;
    // Pins the starting point: the state holds the full path of the default file, while the record
    // checked at the end holds only its name.
    ASSERT_EQ(before, root + "ALARM2.DAT");
    // Remembered rather than assumed, since the online and offline cases need not start with the
    // same value.
    const bool loadedBefore = link->OfflineImageLoaded;
    // A good set is written first, and each case then changes one thing, so the refusal can be
    // traced to that change.
    writeFile(set("NEW.dat"), parameterSet(3));
    switch (c.what) {
    case RefusedLoadCase::Missing:
        QFile::remove(set("NEW.dat"));
        break;
    case RefusedLoadCase::WrongSize:
        writeFile(set("NEW.dat"), QByteArray(100, 'x'));
        break;
    case RefusedLoadCase::UploadCancelled:
        prompts.confirmAnswers = {false};
        break;
    case RefusedLoadCase::UploadFails:
        prompts.confirmAnswers = {true};
        // Armed only now, after the start has done its own exchange, so that the count begins with
        // the load.
        sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 20});
        break;
    }
    prompts.openAnswers = {set("NEW.dat")};
    window->LOADClick();
    EXPECT_EQ(state.OfflineFileName, before);
    EXPECT_EQ(record(rec::LastDataFile), "ALARM2.DAT");
    EXPECT_EQ(link->OfflineImageLoaded, loadedBefore);
    EXPECT_FALSE(link->TransferBusy);
}

INSTANTIATE_TEST_SUITE_P(
    LoadSave, RefusedLoad,
    ::testing::Values(RefusedLoadCase{"MissingFile", false, RefusedLoadCase::Missing},
                      RefusedLoadCase{"WrongSize", false, RefusedLoadCase::WrongSize},
                      RefusedLoadCase{"UploadQuestionCancelled", true, RefusedLoadCase::UploadCancelled},
                      RefusedLoadCase{"UploadFails", true, RefusedLoadCase::UploadFails}),
    [](const ::testing::TestParamInfo<RefusedLoadCase>& i) { return std::string(i.param.name); });

// Checks the numbers in the message. With 19 blocks done, block 20 is the one that failed, and it
// starts at 0x9800 + 19 * 64 = 0x9CC0. The user learns from this which part of the matrix is new
// and which is old.
TEST_F(LoadSave, AnUploadThatFailsPartWaySaysHowFarItCame) {
    settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    state.PinLockEngaged = false;  // the PIN entered: this test writes
    writeFile(set("NEW.dat"), parameterSet(3));
    prompts.confirmAnswers = {true};
    // The matrix falls silent at the 20th write: 19 blocks of 64 bytes have landed by then.
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 20});
    prompts.openAnswers = {set("NEW.dat")};
    window->LOADClick();
    // The caller tells success from failure by this result, so a broken transfer has to end as
    // rejected.
    EXPECT_EQ(window->LADEN->result(), QDialog::Rejected) << "the progress dialog did not close as if it worked";
    EXPECT_EQ(window->LADEN->outcome().blocksDone, 19);
    ASSERT_FALSE(prompts.messages.empty());
    const QString m = prompts.messages[0];
    EXPECT_TRUE(m.contains("abgebrochen bei block 20 of 412 (address 9CC0)")) << qPrintable(m);
    EXPECT_TRUE(m.contains("19 Blöcke davor sind geschrieben")) << qPrintable(m);
}

// Cancel during a download: the file that was there stays as it was, and the set in use too.
TEST_F(LoadSave, CancelledDownloadKeepsTheOldFile) {
    online();
    tick();
    state.PinLockEngaged = false;
    writeFile(set("OLD.dat"), parameterSet(9));
    prompts.saveAnswers = {set("OLD.dat")};
    prompts.confirmAnswers = {true};  // overwrite
    // The hook is called after each block, inside the running transfer. The click therefore lands
    // at a known point, and the transfer has to notice it before it asks for block 11.
    window->Speichern->blockReported = [this](int block) {
        if (block == 10)
            window->Speichern->CancelBtn->click();
    };
    window->SAVEClick();
    // The window keeps this dialog and uses it again. A hook left in place would cancel the second
    // save at block 10 as well.
    window->Speichern->blockReported = {};
    EXPECT_TRUE(window->Speichern->cancelled());
    EXPECT_FALSE(window->Speichern->outcome().ok);
    EXPECT_EQ(window->Speichern->outcome().blocksDone, 10);
    EXPECT_EQ(readFile(set("OLD.dat")), parameterSet(9));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], state.text(lang::DownloadCancelled) + "\n" +
                                       state.text(lang::MsgFileUnchanged).arg(QDir::toNativeSeparators(set("OLD.dat"))));
    EXPECT_NE(state.OfflineFileName, set("OLD.dat")) << "a cancelled save names no file";
    EXPECT_FALSE(link->TransferBusy);

    // The next save runs to its end again.
    prompts.saveAnswers = {set("OLD.dat")};
    // The old file is still there, so the second save asks about overwriting again and needs a
    // fresh answer. It also shows that the cancelled mark is reset when a new transfer starts.
    prompts.confirmAnswers = {true};
    window->SAVEClick();
    EXPECT_TRUE(window->Speichern->outcome().ok);
    EXPECT_FALSE(window->Speichern->cancelled());
}

// Cancel during an upload: the blocks the matrix acknowledged are written, no block after them
// is sent, and the message says how many.
TEST_F(LoadSave, CancelledUploadSaysWhatWasWritten) {
    online();
    tick();
    state.PinLockEngaged = false;
    writeFile(set("UP.dat"), parameterSet(4));
    prompts.openAnswers = {set("UP.dat")};
    prompts.confirmAnswers = {true};
    // Reads the simulator's memory directly and not over the link, so the snapshots add no
    // commands of their own.
    auto memory = [this] {
        QByteArray m(DataFileSize, '\0');
        for (int i = 0; i < DataFileSize; ++i)
            m[i] = static_cast<char>(sim.peek(1, static_cast<uint16_t>(0x9800 + i)));
        return m;
    };
    const QByteArray before = memory();
    // Cancel comes when the seventh block has been acknowledged. What is written stays written, so
    // the message has to give the number 7.
    window->LADEN->blockReported = [this](int block) {
        if (block == 7)
            window->LADEN->CancelBtn->click();
    };
    window->LOADClick();
    window->LADEN->blockReported = {};
    EXPECT_TRUE(window->LADEN->cancelled());
    EXPECT_EQ(window->LADEN->result(), QDialog::Rejected) << "no close as if it worked";
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], state.text(lang::UploadCancelled) + "\n" + state.text(lang::MsgUploadBlocksBefore).arg(7));
    // 7 blocks of 64 bytes from 0x9800 hold the file's bytes, the rest of memory its old ones.
    const QByteArray now = memory();
    // 7 * 64 = 448 bytes, from 0x9800 to 0x99BF. The second comparison would fail if an eighth
    // block had gone out after the cancel.
    EXPECT_EQ(now.left(7 * 64), parameterSet(4).left(7 * 64));
    EXPECT_EQ(now.mid(7 * 64), before.mid(7 * 64));
    EXPECT_NE(state.OfflineFileName, set("UP.dat"));
    EXPECT_FALSE(link->TransferBusy);
}

TEST_F(LoadSave, FailedSaveKeepsTheFileInUseAndRecord7) {
    settings({{rec::Connection, "1"}});
    ASSERT_TRUE(create());
    tick();
    const QString before = state.OfflineFileName;
    sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 20});
    // The target does not exist yet, so no question is asked and no answer is queued. After the
    // failure there must be no file of that name, not even a part of one.
    prompts.saveAnswers = {set("NEW.dat")};
    window->SAVEClick();
    EXPECT_FALSE(window->Speichern->outcome().ok);
    EXPECT_FALSE(QFile::exists(set("NEW.dat")));
    EXPECT_EQ(state.OfflineFileName, before);
    EXPECT_EQ(record(rec::LastDataFile), "ALARM2.DAT");
}

class ServiceMenu : public AppFixture {
protected:
    // The start is online on port 1, since the menu reads and writes the matrix directly. The lock
    // is released because OK may write the "Live !" byte; the lock test engages it again for
    // itself.
    void SetUp() override {
        AppFixture::SetUp();
        settings({{rec::Connection, "1"}});
        ASSERT_TRUE(create());
        state.PinLockEngaged = false;  // the PIN entered
    }
};

TEST(ServiceDump, LineFormat) {
    uint8_t b[16];
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<uint8_t>(i + 1);
    // The sixteen bytes appear in two groups of eight, joined by two underscores. The values 1 to
    // 16 show the order as well as the leading zeros and capital letters.
    EXPECT_EQ(serviceDumpLine(0xB85E, b), "B85E : 01.02.03.04.05.06.07.08__09.0A.0B.0C.0D.0E.0F.10");
}

// The function turns a typed character into the one to insert: hex digits come back in capitals,
// the minus sign passes, and a null character means that the key is dropped.
TEST(ServiceDump, AddressKeys) {
    EXPECT_EQ(serviceAddressKey('b'), QChar('B'));
    EXPECT_EQ(serviceAddressKey('7'), QChar('7'));
    EXPECT_EQ(serviceAddressKey('-'), QChar('-'));
    EXPECT_TRUE(serviceAddressKey('G').isNull());
    EXPECT_TRUE(serviceAddressKey('g').isNull());
    EXPECT_TRUE(serviceAddressKey(' ').isNull());
}

TEST_F(ServiceMenu, OkReadsAndAutoIncrements) {
    for (int i = 0; i < 16; ++i)
        sim.poke(1, static_cast<uint16_t>(0xB85E + i), static_cast<uint8_t>(0xA0 + i));
    sim.poke(1, LiveSwitchAddr, 1);
    TService_Dlg d(state, *link, prompts, *window->Speichern);
    d.FormShow();
    EXPECT_EQ(d.Edit1->text(), "8000");
    EXPECT_TRUE(d.CheckBox2->isChecked());
    d.Edit1->setText("B85E");
    d.OKBtnClick();
    EXPECT_EQ(d.Labels[0]->text(), "B85E : A0.A1.A2.A3.A4.A5.A6.A7__A8.A9.AA.AB.AC.AD.AE.AF");
    // One OK reads 256 bytes and shows them in 16 lines of 16, so the second line starts at 0xB85E
    // + 0x10 = 0xB86E.
    EXPECT_TRUE(d.Labels[1]->text().startsWith("B86E : "));
    // After a read the input field offers the first four bytes, ready to be changed and sent.
    EXPECT_EQ(d.Edit2->text(), "A0A1A2A3");
    EXPECT_EQ(sim.peek(1, LiveSwitchAddr), 1);

    d.Edit1->setText("8000");
    // CheckBox1 turns on the advance of the address and CheckBox2 is the "Live !" switch. OK reads
    // first and then writes the switch, so unticking it must leave 0 in the matrix.
    d.CheckBox1->setChecked(true);
    d.CheckBox2->setChecked(false);
    // The address in the field is the one read, and it moves on by 0x100 afterwards. Three reads
    // show 8000, 8100 and 8200 and leave 8300 waiting.
    for (const char* expected : {"8000", "8100", "8200"}) {
        d.OKBtnClick();
        EXPECT_TRUE(d.Labels[0]->text().startsWith(QLatin1String(expected))) << expected;
    }
    EXPECT_EQ(d.Edit1->text(), "8300");
    EXPECT_EQ(sim.peek(1, LiveSwitchAddr), 0);
}

// A read that brings no bytes says so and shows none of the previous read's bytes.
TEST_F(ServiceMenu, ReadWithoutDataSaysSoAndShowsNoStaleBytes) {
    struct Case {
        const char* what;
        const char* address;
        std::function<void()> setUp;
    };
    // 0xFF01 + 255 is 0x10000, one past the last address, so 0xFF00 would be the highest start
    // that fits. The offline case asks for 0x8000, while the image begins at 0x9800.
    const Case cases[] = {
        {"refused: 256 bytes from FF01 pass FFFF", "FF01", [] {}},
        {"refused at the top address", "FFFF", [] {}},
        {"matrix silent", "B000", [this] { sim.setSilent(true); }},
        {"offline below the image", "8000",
         [this] {
             link->OfflineMode = true;
             link->OfflineImageLoaded = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so silence, offline mode and the failed link from the case
        // before are undone first; otherwise the good read below would fail.
        sim.setSilent(false);
        link->OfflineMode = false;
        link->LinkOk = true;
        prompts.messages.clear();
        for (int i = 0; i < 256; ++i)
            sim.poke(1, static_cast<uint16_t>(0xB800 + i), 0xA5);
        TService_Dlg d(state, *link, prompts, *window->Speichern);
        d.FormShow();
        d.Edit1->setText("B800");
        // A good read comes first and fills the lines with A5. These are the old bytes that must
        // not be seen after the failed read.
        d.OKBtnClick();
        ASSERT_TRUE(d.Labels[0]->text().contains("A5.A5")) << d.Labels[0]->text().toStdString();
        ASSERT_TRUE(prompts.messages.empty());

        c.setUp();
        // The advance is switched on so that the last check means something: the address stays
        // because the read failed, not because the option was off.
        d.CheckBox1->setChecked(true);
        d.Edit1->setText(c.address);
        d.OKBtnClick();
        // The read's message first; the "Live !" write that follows may have its own (a silent
        // matrix, a connection that is no longer the one the menu opened on).
        ASSERT_GE(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].contains(QLatin1String(c.address))) << qPrintable(prompts.messages[0]);
        const int a = HexToWord(QByteArray(c.address));
        // With a null pointer the line shows dashes in place of the bytes. All sixteen lines must
        // carry the new addresses, with none left over from the read at B800.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(d.Labels[k]->text(), serviceDumpLine(a + 16 * k, nullptr)) << "line " << k;
        EXPECT_TRUE(d.Labels[0]->text().startsWith(QLatin1String(c.address) + " : --.--"));
        EXPECT_TRUE(d.Edit2->text().isEmpty()) << d.Edit2->text().toStdString();
        EXPECT_EQ(d.Edit1->text(), c.address) << "a failed read does not advance the address";
    }
}

TEST_F(ServiceMenu, TypingInTheAddressField) {
    TService_Dlg d(state, *link, prompts, *window->Speichern);
    d.show();
    d.Edit1->clear();
    d.Edit1->setFocus();
    // The events carry only text and no key code, so the filter has to go by the character: b
    // becomes B, 1 is kept, G and x are no hex digits and are dropped.
    for (QChar c : QStringLiteral("bG1x")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(d.Edit1, &press);
    }
    EXPECT_EQ(d.Edit1->text(), "B1");
}

TEST_F(ServiceMenu, TxWritesAndReadsBack) {
    TService_Dlg d(state, *link, prompts, *window->Speichern);
    d.FormShow();
    d.Edit1->setText("B000");
    d.Edit2->setText("0102a0");
    d.Button2Click();
    EXPECT_EQ(sim.peek(1, 0xB000), 0x01);
    EXPECT_EQ(sim.peek(1, 0xB002), 0xA0);
    // The lines come from a read after the write, so they show what the matrix really holds. An
    // ordinary OK would have replaced the input with the first four bytes; after TX it keeps what
    // was typed.
    EXPECT_TRUE(d.Labels[0]->text().startsWith("B000 : 01.02.A0."));
    EXPECT_EQ(d.Edit2->text(), "0102a0") << "TX leaves the input alone";
}

// Under the PIN lock the menu reads and shows, and nothing leaves for the matrix: neither TX nor
// the "Live !" byte of OK, also when the switch was clicked.
TEST_F(ServiceMenu, UnderThePinLockItReadsButWritesNothing) {
    state.PinLockEngaged = true;
    sim.poke(1, 0xB000, 0x5A);
    sim.poke(1, LiveSwitchAddr, 1);
    TService_Dlg d(state, *link, prompts, *window->Speichern);
    // The dialog is really shown here, because isVisible() is false for the hint as long as its
    // window is not.
    d.show();
    EXPECT_TRUE(d.LockHint->isVisible());
    EXPECT_FALSE(d.Button2->isEnabled());
    const size_t from = dev->wire.size();
    d.Edit1->setText("B000");
    // The switch now differs from the 1 in the matrix, so OK would have a reason to write.
    d.CheckBox2->setChecked(false);
    d.OKBtnClick();
    EXPECT_TRUE(d.Labels[0]->text().startsWith("B000 : 5A."));
    d.Edit2->setText("0102");
    // The button is disabled, so the handler is called directly. This shows that the handler
    // itself refuses under the lock and does not rely on the button's state.
    d.Button2Click();
    // Write commands start with '!'. Looking only from `from` onwards leaves out what the start
    // and the opening of the menu have sent.
    EXPECT_TRUE(dev->commandAddresses('!', from).empty());
    EXPECT_EQ(sim.peek(1, 0xB000), 0x5A);
    EXPECT_EQ(sim.peek(1, LiveSwitchAddr), 1);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].contains("PIN")) << qPrintable(prompts.messages[0]);
}

// A "Live !" byte that could not be read is not written back from the unread value.
TEST_F(ServiceMenu, AnUnreadLiveSwitchIsNotWrittenByOk) {
    sim.poke(1, LiveSwitchAddr, 1);
    TService_Dlg d(state, *link, prompts, *window->Speichern);
    // The matrix is silent just while the menu opens, so the switch is never read. It answers
    // again afterwards, and LinkOk is set by hand because the failed read counts as a lost link.
    sim.setSilent(true);
    d.FormShow();
    sim.setSilent(false);
    link->LinkOk = true;
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(d.CheckBox2->isEnabled());
    const size_t from = dev->wire.size();
    d.Edit1->setText("B000");
    // The read at B000 can work now, but the tick in the disabled box is no value from the matrix.
    // Writing it could turn off the 1 stored there.
    d.OKBtnClick();
    EXPECT_TRUE(dev->commandAddresses('!', from).empty());
    EXPECT_EQ(sim.peek(1, LiveSwitchAddr), 1);
}

TEST_F(ServiceMenu, EpromDumpWritesTheLower32KAndIsDisarmedOnClose) {
    // This fixture does not start transfers by itself as the load and save one does, so the
    // callback is set here.
    prompts.onDialog = [](QDialog& d) {
        if (auto* t = qobject_cast<TransferDialog*>(&d))
            t->Timer1Timer();
    };
    for (int a = 0; a < 0x8000; a += 0x400)
        sim.poke(1, static_cast<uint16_t>(a), static_cast<uint8_t>(a >> 10));
    {
        TService_Dlg d(state, *link, prompts, *window->Speichern);
        d.FormShow();
        prompts.saveAnswers = {root + "EPROM.DAT"};
        d.Button1Click();
        EXPECT_TRUE(state.FullDumpArmed);
    }
    // The end of the inner block destroys the menu, and that disarms the full dump. An ordinary
    // save afterwards would otherwise use the dump's address range.
    EXPECT_FALSE(state.FullDumpArmed);
    const QByteArray dump = readFile(root + "EPROM.DAT");
    ASSERT_EQ(dump.size(), 0x8000);
    EXPECT_EQ(static_cast<uint8_t>(dump[0x2C00]), 0x0B);
    // 128 blocks of 256 bytes make the 0x8000 bytes of the dump. The menu uses the main window's
    // own save dialog, which is why the outcome is found there.
    EXPECT_EQ(window->Speichern->outcome().blocksDone, 128);
}

TEST_F(ServiceMenu, OpensOnceFromBitBtn5AfterTheUnlock) {
    tick();
    state.ServiceMenuUnlocked = true;
    window->EditorButtonClick("BitBtn5");
    EXPECT_EQ(std::count(prompts.dialogs.begin(), prompts.dialogs.end(), "Service_Dlg"), 1);
    // The unlock is used up by opening the menu once; the next opening needs a new one.
    EXPECT_FALSE(state.ServiceMenuUnlocked);
}

}  // namespace
