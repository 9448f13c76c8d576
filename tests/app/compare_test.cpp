// LOAD online: the comparison offered before the upload question.
#include "tests/app/app_fixture.h"

#include "app/compare_dlg.h"
#include "app/transfer_dialogs.h"
#include "common/language_lines.h"
#include "common/language_text.h"
#include "persist/memory_regions.h"

#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

using namespace kx;
using namespace kxtest;

namespace {

// Bytes 0x80..0xFF: written data never looks like the "!M" of a command frame.
QByteArray parameterSet() {
    QByteArray b(DataFileSize, '\0');
    // Each byte lies 7 above the one before it, modulo 128, so a shifted or repeated block shows
    // up. Offset 0x1800 (address B000) gives 43011 & 0x7F = 3, stored as 0x83.
    for (int i = 0; i < b.size(); ++i)
        b[i] = static_cast<char>(0x80 | ((i * 7 + 3) & 0x7F));
    // These four fall below 0x80, but none of them is '!' (0x21), so the set still cannot imitate
    // a command frame.
    b[0xB7F0 - 0x9800] = 40;
    b[0xB7F1 - 0x9800] = 9;
    b[0xB8AD - 0x9800] = 0x12;
    b[0xBC12 - 0x9800] = 0;
    return b;
}

// ASSERT_TRUE needs a void function and leaves only this helper; the calling test carries on after
// a failed open.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

class ParameterDiffLoad : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        settings({{rec::Connection, "1"}});
        ASSERT_TRUE(create());
        tick();
        state.PinLockEngaged = false;  // the PIN entered: these tests write
        // The matrix holds the set; the file differs from it in three places.
        matrixSet = parameterSet();
        for (int i = 0; i < DataFileSize; ++i)
            sim.poke(1, static_cast<uint16_t>(0x9800 + i), static_cast<uint8_t>(matrixSet[i]));
        fileSet = matrixSet;
        for (int a : {0xB000, 0xB002, 0xB85F, 0xFF20})
            fileSet[a - 0x9800] = static_cast<char>(fileSet[a - 0x9800] ^ 0x11);
        path = root + "ANLAGE.dat";
        writeFile(path, fileSet);
        prompts.openAnswers = {path};
        // The comparison dialog is scripted by `compare`, the upload runs when shown.
        prompts.onDialog = [this](QDialog& d) {
            if (auto* c = qobject_cast<TVergleich_Dlg*>(&d)) {
                seen = true;
                if (compare)
                    compare(*c);
                choiceSeen = c->choice();  // the dialog is gone once the load returns
            } else if (auto* t = qobject_cast<TransferDialog*>(&d)) {
                t->Timer1Timer();
            }
        };
    }
    // Write frames ("!M" and the address) the program sent since the mark.
    std::vector<int> writesSince(size_t mark) { return dev->commandAddresses('!', mark); }
    uint8_t matrixByte(int a) { return sim.peek(1, static_cast<uint16_t>(a)); }

    QByteArray matrixSet, fileSet;
    QString path;
    std::function<void(TVergleich_Dlg&)> compare;
    bool seen = false;
    CompareChoice choiceSeen = CompareChoice::Cancel;
};

TEST_F(ParameterDiffLoad, CompareListsRegionsFirstAndSendsOnlyTheDifferences) {
    std::vector<CompareRow> rows;
    QString summary, blocks;
    int gaugeMax = 0, gaugeLast = 0;
    compare = [&](TVergleich_Dlg& c) {
        EXPECT_TRUE(c.VergleichBtn->isVisible());
        EXPECT_TRUE(c.WeiterBtn->isVisible());
        EXPECT_FALSE(c.DiffBtn->isVisible());
        QObject::connect(c.Gauge1, &QProgressBar::valueChanged, [&](int v) {
            gaugeLast = v;
            gaugeMax = c.Gauge1->maximum();
        });
        c.VergleichBtn->click();
        rows = compareRows(c.diff(), state);
        summary = c.Label2->text();
        blocks = c.Label3->text();
        ASSERT_EQ(c.ListView1->topLevelItemCount(), 3);
        EXPECT_EQ(c.ListView1->headerItem()->text(0), state.text(lang::CompareColumnRegion));
        EXPECT_EQ(c.ListView1->topLevelItem(0)->text(0), state.text(lang::RegionFirst + 8));  // video outputs
        EXPECT_TRUE(c.DiffBtn->isVisible());
        c.DiffBtn->click();
    };
    const size_t mark = dev->wire.size();
    window->LOADClick();

    ASSERT_TRUE(seen);
    // The list: region captions first, then the differing bytes of each run.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].region, QString::fromUtf8("Videoausgänge"));
    EXPECT_EQ(rows[0].bytes, 2);
    EXPECT_EQ(rows[0].addresses, "B000-B002");
    EXPECT_EQ(rows[1].region, "Systemparameter");
    EXPECT_EQ(rows[2].region, state.text(lang::CompareNoRegion));
    EXPECT_EQ(rows[2].addresses, "FF20-FF20");
    EXPECT_EQ(summary, "4 Bytes in 3 Bereichen verschieden");
    EXPECT_EQ(blocks, QString::fromUtf8("Nur Unterschiede senden schreibt 2 von 412 Blöcken."));
    // Progress on the read, as on a download.
    EXPECT_EQ(gaugeMax, 104);
    EXPECT_EQ(gaugeLast, 104);

    // Sending the differences asks nothing more and writes only their two blocks.
    EXPECT_TRUE(prompts.confirms.empty());
    EXPECT_EQ(writesSince(mark), (std::vector<int>{0xB000, 0xB840}));
    EXPECT_EQ(window->LADEN->outcome().blocksDone, 2);
    for (int a = 0x9800; a < 0xFF00; ++a)
        ASSERT_EQ(matrixByte(a), static_cast<uint8_t>(fileSet[a - 0x9800])) << std::hex << a;
    EXPECT_EQ(matrixByte(0xFF20), static_cast<uint8_t>(matrixSet[0xFF20 - 0x9800])) << "the top page is never written";
    // The load took the set.
    EXPECT_EQ(state.OfflineFileName, path);
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
    EXPECT_FALSE(link->TransferBusy);
}

TEST_F(ParameterDiffLoad, SendAllAfterComparingWritesTheWholeSetWithoutAnotherQuestion) {
    compare = [](TVergleich_Dlg& c) {
        c.VergleichBtn->click();
        c.AllesBtn->click();
    };
    const size_t mark = dev->wire.size();
    window->LOADClick();
    // Choosing a send button after the comparison counts as the consent, so the upload question is
    // left out.
    EXPECT_TRUE(prompts.confirms.empty());
    EXPECT_EQ(writesSince(mark).size(), 412u);
    EXPECT_EQ(window->LADEN->outcome().blocksDone, 412);
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
}

TEST_F(ParameterDiffLoad, WithoutComparingTheUploadQuestionFollowsAsBefore) {
    // Going on without comparing gives no such consent, so the question has to come between the
    // two dialogs.
    compare = [](TVergleich_Dlg& c) { c.WeiterBtn->click(); };
    prompts.confirmAnswers = {true};
    const size_t mark = dev->wire.size();
    window->LOADClick();
    EXPECT_EQ(prompts.dialogs, (std::vector<QString>{"Vergleich_Dlg", "LADEN"}));
    ASSERT_EQ(prompts.confirms.size(), 1u);
    EXPECT_EQ(prompts.confirms[0], state.text(lang::ConfirmUpload));
    EXPECT_EQ(writesSince(mark).size(), 412u);
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
}

TEST_F(ParameterDiffLoad, EqualSetSendsNothingAndIsTakenAsLoaded) {
    // Replaces the file from SetUp with the matrix's own bytes, which leaves no difference.
    writeFile(path, matrixSet);
    QString summary;
    compare = [&](TVergleich_Dlg& c) {
        c.VergleichBtn->click();
        summary = c.Label2->text();
        EXPECT_FALSE(c.ListView1->isVisible());
        c.DiffBtn->click();
    };
    const size_t mark = dev->wire.size();
    window->LOADClick();
    EXPECT_EQ(summary, state.text(lang::CompareEqual));
    EXPECT_TRUE(writesSince(mark).empty());
    // No block is sent, yet the outcome is ok and the file name is recorded: an empty difference
    // is a completed load.
    EXPECT_EQ(window->LADEN->outcome().blocksDone, 0);
    EXPECT_TRUE(window->LADEN->outcome().ok);
    EXPECT_EQ(record(rec::LastDataFile), "ANLAGE.dat");
}

// Cancelled after comparing, or the comparison's read failed: nothing is written and the load
// leaves the set in use as it was.
TEST_F(ParameterDiffLoad, CancelOrAFailedReadWritesNothing) {
    for (const bool failRead : {false, true}) {
        SCOPED_TRACE(failRead ? "read fails" : "cancelled");
        // Both passes share one simulator and one link, so the working state and the file answer
        // are set up again.
        sim.setSilent(false);
        link->LinkOk = true;
        prompts.openAnswers = {path};
        // Starts as true, so the failing pass cannot succeed when the script never ran.
        bool sendOffered = true;
        QString shown;
        compare = [&](TVergleich_Dlg& c) {
            // The fault is armed inside the dialog, so the twentieth frame counts from the start
            // of the comparison and falls well before its 104 blocks are read.
            if (failRead)
                sim.addFault({kxsim::FaultKind::Silent, kxsim::FaultEvent::CommandFrame, sim.commandFramesSeen() + 20});
            c.VergleichBtn->click();
            shown = c.Label2->text();
            sendOffered = c.AllesBtn->isVisible() || c.DiffBtn->isVisible();
            c.CancelBtn->click();
        };
        const size_t mark = dev->wire.size();
        window->LOADClick();
        EXPECT_TRUE(writesSince(mark).empty());
        EXPECT_TRUE(prompts.confirms.empty());
        EXPECT_EQ(std::count(prompts.dialogs.begin(), prompts.dialogs.end(), "LADEN"), 0);
        EXPECT_EQ(record(rec::LastDataFile), "ALARM2.DAT");
        EXPECT_EQ(state.OfflineFileName, root + "ALARM2.DAT");
        EXPECT_FALSE(link->TransferBusy);
        EXPECT_EQ(sendOffered, !failRead);
        if (failRead) {
            EXPECT_TRUE(shown.startsWith(state.text(lang::CompareFailed))) << shown.toStdString();
            EXPECT_TRUE(link->LinkCheckDue);
        }
        // One address from each of the two blocks that a send of the differences would have
        // written.
        for (int a : {0xB000, 0xB85F})
            EXPECT_EQ(matrixByte(a), static_cast<uint8_t>(matrixSet[a - 0x9800]));
    }
}

// The comparison's named list, on the same matrix and file.
class ParameterDocumentCompare : public ParameterDiffLoad {};

// The named list: a group per area with the matrix's and the file's value; "Ausgewählte senden"
// writes the 64-byte upload blocks of the ticked fields and nothing of the others.
TEST_F(ParameterDocumentCompare, TickedFieldsAreSentAndNothingElse) {
    // Beside the fixture's differences: the monitor count, terminal 2's key 7 and the output of
    // permanent clock 3.
    fileSet[0xB7F1 - 0x9800] = 10;
    fileSet[0xBD04 - 0x9800] = 0x0C;
    fileSet[0xB869 - 0x9800] = 2;
    writeFile(path, fileSet);
    QStringList groups;
    QString monitorsRow;
    compare = [&](TVergleich_Dlg& c) {
        c.VergleichBtn->click();
        EXPECT_FALSE(c.Label4->isVisible()) << "same type, cameras and station";
        EXPECT_TRUE(c.SelBtn->isVisible());
        QTreeWidget* list = c.ListView2;
        for (int g = 0; g < list->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = list->topLevelItem(g);
            groups << group->text(0);
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem* item = group->child(i);
                if (item->text(0) == "base.monitors")
                    monitorsRow = item->text(0) + " " + item->text(1) + " " + item->text(2);
                const bool keep = item->text(0) == "base.monitors" || item->text(0) == "terminals[2].keys[7].code";
                item->setCheckState(0, keep ? Qt::Checked : Qt::Unchecked);
            }
        }
        c.SelBtn->click();
    };
    const size_t mark = dev->wire.size();
    window->LOADClick();
    ASSERT_TRUE(seen);
    EXPECT_EQ(choiceSeen, CompareChoice::SendSelected);
    // One group per area, in document order (the outputs: the fixture's changes at 0xB000 and
    // 0xB002, and output 10 that the file's monitor count adds, as it adds monitor 10's camera
    // mask).
    EXPECT_EQ(groups.join(", ").toStdString(),
              QString::fromUtf8("Basisparameter, Videoausgänge, Bildumlauf-Kameras, Bediengeräte, Daueruhren, Nicht zugeordnete Bytes").toStdString());
    EXPECT_EQ(monitorsRow, "base.monitors 9 10");
    // The upload blocks (64 bytes from 0x9800) that hold 0xB7F1 and 0xBD04, nothing else.
    EXPECT_EQ(writesSince(mark), (std::vector<int>{0xB7C0, 0xBD00}));
    EXPECT_EQ(matrixByte(0xB7F1), 10);
    EXPECT_EQ(matrixByte(0xBD04), 0x0C);
    for (int a : {0xB869, 0xB85F, 0xB000, 0xB002})
        EXPECT_EQ(matrixByte(a), static_cast<uint8_t>(matrixSet[a - 0x9800])) << std::hex << a;
}

// A file of another matrix (here another camera count) says so above the list; nothing ticked
// sends nothing and keeps the dialog open.
TEST_F(ParameterDocumentCompare, OtherMatrixIsWarnedAndNothingTickedSendsNothing) {
    fileSet[0xB7F0 - 0x9800] = 41;
    writeFile(path, fileSet);
    QString warning, note;
    bool stillOpen = false;
    compare = [&](TVergleich_Dlg& c) {
        c.VergleichBtn->click();
        warning = c.Label4->isVisible() ? c.Label4->text() : QString();
        for (int g = 0; g < c.ListView2->topLevelItemCount(); ++g)
            c.ListView2->topLevelItem(g)->setCheckState(0, Qt::Unchecked);  // the group's tick clears its fields
        c.SelBtn->click();
        note = c.Label3->text();
        stillOpen = c.result() == 0 && c.choice() == CompareChoice::Cancel;
        c.CancelBtn->click();
    };
    const size_t mark = dev->wire.size();
    window->LOADClick();
    EXPECT_TRUE(warning.contains("Kameras 40 / 41")) << warning.toStdString();
    EXPECT_EQ(note, state.text(lang::CompareNothingTicked));
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(writesSince(mark).empty());
}

// The region captions are the German file's lines, and the English file names every region.
TEST(ParameterDiffRegionCaptions, ComeFromTheLanguageFiles) {
    LanguageText german, english;
    ASSERT_TRUE(german.load(QStringLiteral(KX_DATA_DIR "/dm_dt.txt")));
    ASSERT_TRUE(english.load(QStringLiteral(KX_DATA_DIR "/dm_eng.txt")));
    int line = lang::RegionFirst;
    // The table must follow the language file line by line. A region added, dropped or moved
    // without its caption line breaks the running count here or the end check after the loop.
    for (const MemoryRegion& r : memoryRegions()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.captionLine, line++);
        EXPECT_EQ(german.line(r.captionLine), QString::fromUtf8(r.caption));
        EXPECT_FALSE(english.line(r.captionLine).isEmpty());
    }
    EXPECT_EQ(line, lang::RegionLast + 1);
}

}  // namespace
