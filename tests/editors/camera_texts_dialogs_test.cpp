// The camera text dialogs opened through BitBtn9 of the main window, online against the
// simulated matrix (with and without the managed text update) and offline on the images.
#include "app/editor_registry.h"
#include "common/language_lines.h"
#include "editors/cameras/text_dlg.h"
#include "editors/cameras/text_sel.h"
#include "tests/app/app_fixture.h"
#include "tests/editors/camera_text_fixture.h"
#include "tests/editors/editor_test_support.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <map>

using namespace kx;
using namespace kxtest;

namespace {

// Opens the real dialogs and drives them from callbacks: prompts.onDialog looks up the dialog's
// object name in actions and runs the function stored there. Results are then read from the
// simulator's memory, the recorded line traffic or the image files.
class CameraTextDialog : public AppFixture {
protected:
    void online(const std::map<int, QByteArray>& texts, bool managed = false) {
        // The texts go straight into the simulator's memory, and the update mode is set, before
        // the program connects, so it finds both in place from its first read.
        packTexts(texts, [this](int a, uint8_t v) { sim.poke(1, static_cast<uint16_t>(a), v); });
        sim.setManagedTexts(managed);
        AppFixture::online();
        ready();
    }
    // Writes the bank images first and creates the program afterwards, without a connection. An
    // empty argument leaves that bank as create() made it.
    void offline(const QByteArray& bank1, const QByteArray& bank2 = {}, const QByteArray& bank3 = {}) {
        files().create();
        put(1, bank1);
        if (!bank2.isEmpty())
            put(2, bank2);
        if (!bank3.isEmpty())
            put(3, bank3);
        ASSERT_TRUE(create());
        ASSERT_TRUE(link->OfflineMode);
        // Marks the image as loaded by hand, since no test step goes through loading it.
        link->OfflineImageLoaded = true;
        ready();
    }
    void put(int bank, const QByteArray& img) {
        QFile f(files().path(bank));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(img);
    }
    // Shared last step of online() and offline(). It switches the PIN lock off, so a test that
    // needs the lock must set it after this call.
    void ready() {
        registerEditors(*window);
        tick();
        state.PinLockEngaged = false;
        // The lookup happens when a dialog opens, so a test may replace an action between two
        // openings. A dialog without an entry is left untouched.
        prompts.onDialog = [this](QDialog& d) {
            auto it = actions.find(d.objectName());
            if (it != actions.end())
                it->second(d);
        };
    }
    // The grid opens the text dialog of camera n and closes afterwards.
    void openCamera(int n, std::function<void(TText_dlg_f&)> action) {
        // The button names start at 101, so camera 2 is Button102. The click returns after the
        // text dialog has closed, and the second click then closes the grid.
        actions["Text_sel_f"] = [n](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("Button%1").arg(100 + n))->click();
            d.findChild<QPushButton*>("OKBtn")->click();
        };
        // The cast is to a reference and throws if another class carries this object name, so a
        // wrong dialog cannot pass unnoticed.
        actions["Text_dlg_f"] = [action](QDialog& d) { action(dynamic_cast<TText_dlg_f&>(d)); };
        window->EditorButtonClick("BitBtn9");
    }
    ImageFiles files() const { return ImageFiles(root); }
    QString line(int n) const { return state.Texts.line(n); }
    // Copies 0x9800 to 0xFEFF out of the simulator, leaving out the bytes from 0xFF00 on as the
    // command line test does. An address maps to the index address - ImageBase, the same as in a
    // bank image.
    QByteArray simBank1() const {
        QByteArray b;
        for (int a = mem::ImageBase; a < 0xFF00; ++a)
            b.append(static_cast<char>(sim.peek(1, static_cast<uint16_t>(a))));
        return b;
    }

    // Keyed by object name. Entries stay until replaced or cleared, also across several openings
    // in one test.
    std::map<QString, std::function<void(QDialog&)>> actions;
};

// The records take 10, 17 and 9 bytes, so camera 2 starts at 0xDF97, camera 3 at 0xDFA8 and the
// empty camera 4 at 0xDFB1.
const std::map<int, QByteArray> kTexts{{1, textRecord(8, 14, 0, 4, "CAM 1")},
                                       {2, textRecord(8, 14, 0, 0x24, "EINGANG NORD")},
                                       {3, textRecord(8, 14, 0, 4, "DREI")}};

TEST_F(CameraTextDialog, OnlineInPlaceWritesAShorterTextAndRefusesALongerOne) {
    online(kTexts);
    const QByteArray before = simBank1();
    // Two bytes per camera, so offset 2 is camera 2's pointer, high byte first.
    const int at = TextPointerTable + 2;
    const int start = sim.peek(1, at) << 8 | sim.peek(1, at + 1);
    bool accepted = false;
    openCamera(2, [&](TText_dlg_f& d) {
        EXPECT_EQ(d.windowTitle(), line(lang::TextTitle) + " 2");
        EXPECT_EQ(d.Edit[0]->text(), "EINGANG NORD");
        // The alarm line is the upper half of the flags byte 0x24.
        EXPECT_EQ(d.AlarmTextZeile->value(), 2);
        EXPECT_EQ(d.Label2->text(), line(lang::TextLabel2Alarm));
        EXPECT_FALSE(d.managedTextUpdate());
        EXPECT_FALSE(d.GroupBox5->isEnabled()) << "the multiple text is offline only";
        EXPECT_TRUE(d.Button1->isEnabled());
        // Longer: refused, the dialog stays open, nothing written.
        d.Edit[0]->setText("EINGANG NORD WEST");
        // 17 characters need 4 + 17 + 1 = 22 bytes, but camera 2's place has 17.
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages.back(), line(lang::TextLongerInPlace));
        EXPECT_EQ(simBank1(), before);
        // Shorter: padded with blanks in place, the dialog closes.
        d.Edit[0]->setText("NORD");
        d.OKBtn->click();
        // Noted while the dialog still exists; after openCamera() it is out of reach.
        accepted = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(accepted);
    QByteArray expected = before;
    // "NORD" and 8 blanks make the former 12 characters, so the record keeps its 17 bytes and
    // camera 3 need not move.
    expected.replace(start - mem::ImageBase, 17, textRecord(8, 14, 0, 0x24, "NORD        "));
    // OK writes the SCU position together with the text, so the expected image has to set it
    // although the test never touches those fields.
    expected[0x9D03 - mem::ImageBase] = 0;  // camera 2's SCU text position
    EXPECT_EQ(simBank1(), expected);
}

TEST_F(CameraTextDialog, OnlineManagedUpdateGrowsTheTextAndTheMatrixMovesTheRest) {
    online(kTexts, true);
    openCamera(1, [&](TText_dlg_f& d) {
        EXPECT_TRUE(d.managedTextUpdate());
        d.Edit[0]->setText("Kamera Eins");
        d.Edit[1]->setText("Ä");
        // H is set before V on purpose: 17 is put in while V is still low, and raising V to 10
        // must then pull H down.
        d.OffsetSCU_H->setValue(17);
        d.OffsetSCU_V->setValue(10);
        EXPECT_EQ(d.OffsetSCU_H->value(), 5) << "at V 10 H is at most 5";
        d.OKBtn->click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(sim.textUpdatesDone(), 1);
    // The appended 0x100 bytes bring the copy back to the length of a full bank image.
    const QByteArray img = simBank1() + QByteArray(0x100, '\0');
    // The record grows from 10 to 18 bytes: 4 header bytes, 11 characters, the 0x00 between the
    // lines, 0x8E for Ä and the closing 0xFF. Cameras 2 and 3 must therefore be found through
    // moved pointers.
    EXPECT_EQ(recordIn(img, 1), textRecord(8, 14, 0, 4, QByteArray("Kamera Eins") + '\0' + '\x8E'));
    EXPECT_EQ(recordIn(img, 2), textRecord(8, 14, 0, 0x24, "EINGANG NORD"));
    EXPECT_EQ(recordIn(img, 3), textRecord(8, 14, 0, 4, "DREI"));
    // The clamped fields give 10 * 24 + 5 = 245.
    EXPECT_EQ(sim.peek(1, ScuTextPositions), 245);
}

TEST_F(CameraTextDialog, AufschaltenWritesThenSwitchesTheCameraOverTheLine) {
    // Set before connecting, so that the link already has type 5 when the assertion below looks at
    // it.
    sim.poke(1, mem::MatrixTypeAddr, 5);
    online(kTexts);
    ASSERT_EQ(link->MatrixType, 5);
    // Text bank 2 (cameras above 255) is out of reach over the line: camera 200 is in bank 1.
    link->CameraCount = 200;
    // Taken before the dialog is built, so that its read of the pointer falls into the examined
    // part of the traffic.
    const size_t from = dev->wire.size();
    TText_dlg_f dlg(state, *link, prompts, 200, window.get());
    // Replaces the dispatcher set by ready(), because this dialog is opened directly and not
    // through the grid.
    prompts.onDialog = [](QDialog& d) {
        auto& t = dynamic_cast<TText_dlg_f&>(d);
        t.Monitor->setValue(2);
        t.Button1->click();
        t.CancelBtn->click();
    };
    prompts.runDialog(dlg);
    const std::vector<Transfer> t = transfersOn(dev->wire, from);
    EXPECT_NE(std::find(addressesOf(t, 'R').begin(), addressesOf(t, 'R').end(), TextPointerTable + 2 * 199),
              addressesOf(t, 'R').end());
    // Gathers the bytes sent by the program alone, so an answer from the matrix cannot supply the
    // match. The command names camera 200 as input and monitor 2 as output.
    QByteArray sent;
    for (size_t i = from; i < dev->wire.size(); ++i)
        if (dev->wire[i].fromProgram)
            sent.append(static_cast<char>(dev->wire[i].byte));
    EXPECT_TRUE(sent.contains("I200O2\r")) << sent.toHex(' ').toStdString();
}

TEST_F(CameraTextDialog, OfflineShiftsTheFollowingTextsInTheImage) {
    const QByteArray before = imageWithTexts(kTexts);
    offline(before);
    openCamera(1, [&](TText_dlg_f& d) {
        // The reverse of the online case: switching a camera needs the line, while the multiple
        // text works on the images.
        EXPECT_FALSE(d.Button1->isEnabled());
        EXPECT_TRUE(d.GroupBox5->isEnabled());
        d.Edit[2]->setText("  neu");
        d.OKBtn->click();
        EXPECT_FALSE(d.isVisible());
    });
    const QByteArray img = files().all(1);
    EXPECT_EQ(recordIn(img, 1), textRecord(8, 14, 0, 4, QByteArray("CAM 1") + '\0' + '\0' + "  neu"));
    // Runs through camera 255, so the empty records behind the three texts are checked to have
    // moved as well.
    for (int camera = 2; camera <= 255; ++camera) {
        EXPECT_EQ(pointerIn(img, camera), pointerIn(before, camera) + 7) << camera;  // 0x00, the blank line, "  neu"
        EXPECT_EQ(recordIn(img, camera), recordIn(before, camera)) << camera;
    }
}

// A dialog opened online whose link has dropped to offline since: OK must not shift the offline
// image's texts with the length read online. It is refused with a message, the dialog stays open
// and the image is as it was.
TEST_F(CameraTextDialog, AConnectionChangedSinceTheReadRefusesTheWrite) {
    online(kTexts);
    files().create();
    // The image holds the same texts as the simulator, so a write let through by mistake would
    // find a valid layout and show up as a change.
    put(1, imageWithTexts(kTexts));
    const QByteArray image = files().all(1);
    openCamera(1, [&](TText_dlg_f& d) {
        link->OfflineMode = true;  // the link dropped to offline after the read
        // With the image marked as loaded, a missing image cannot be the cause of the refusal.
        link->OfflineImageLoaded = true;
        d.Edit[2]->setText("  neu");
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible()) << "a refused write does not close the dialog";
        // The refused OK leaves the dialog open, so the test has to close it to let openCamera()
        // return.
        d.reject();
    });
    EXPECT_EQ(files().all(1), image);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_TRUE(prompts.messages.back().contains("Verbindung")) << qPrintable(prompts.messages.back());
}

TEST_F(CameraTextDialog, MultipleTextNumbersTheCamerasAndStopsWhereATextDoesNotFit) {
    for (bool fits : {true, false}) {
        SCOPED_TRACE(fits);
        // Without room, camera 3's empty text cannot grow to 11 bytes.
        std::map<int, QByteArray> texts = kTexts;
        if (!fits) {
            // Camera 3 would need 11 bytes for "CAM 11" instead of 1, so 10 more. Camera 2 shrinks
            // from 17 to 11 bytes when it becomes "CAM 10", which turns the 2 free bytes into 8,
            // still too few.
            texts[3] = kxtest::rec({0xFF});
            // packTexts() runs with a poke that does nothing, just to learn where the layout ends.
            // A filler record has 4 + 95 + 1 = 100 bytes in place of 1, so a round uses 99, until
            // at most 100 are free. Camera 255 takes the rest: with 60 free it gets 54 letters, a
            // record of 59 bytes instead of 1, and 2 remain.
            for (int camera = 100; TextAreaEnd - packTexts(texts, [](int, uint8_t) {}) > 100; ++camera)
                texts[camera] = textRecord(1, 1, 0, 4, QByteArray(95, 'Y'));
            // Two bytes free behind camera 255.
            texts[255] = textRecord(1, 1, 0, 4, QByteArray(TextAreaEnd - packTexts(texts, [](int, uint8_t) {}) - 6, 'Z'));
        }
        // The fixture is shared by both rounds, and the message counts below hold for one round
        // alone.
        prompts.messages.clear();
        actions.clear();
        offline(imageWithTexts(texts));
        openCamera(2, [&](TText_dlg_f& d) {
            // The @ stands for a number that starts at startwert and rises by one per camera: 10,
            // 11 and 12 for cameras 2 to 4.
            d.Edit[0]->setText("CAM @");
            d.startwert->setValue(10);
            d.lastCamera->setValue(4);
            d.Button2->click();
            EXPECT_EQ(d.windowTitle(), line(lang::TextTitle) + " 2") << "the caption is restored";
            EXPECT_EQ(d.Edit[0]->text(), "CAM 10") << "the current camera reloaded, as written";
            d.CancelBtn->click();
        });
        const QByteArray img = files().all(1);
        EXPECT_EQ(recordIn(img, 2), textRecord(8, 14, 0, 0x24, "CAM 10"));
        if (fits) {
            // Camera 3 had flags 4 and now has 0x24: the header of camera 2 is taken over along
            // with the text.
            EXPECT_EQ(recordIn(img, 3), textRecord(8, 14, 0, 0x24, "CAM 11"));
            EXPECT_EQ(recordIn(img, 4), textRecord(8, 14, 0, 0x24, "CAM 12"));
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages.back(), line(lang::TextMultipleDone) + "  2 ... 4");
        } else {
            EXPECT_EQ(recordIn(img, 3), kxtest::rec({0xFF}));
            // The run ends at the first text that does not fit, so camera 4 is not tried.
            EXPECT_EQ(recordIn(img, 4), kxtest::rec({0xFF}));
            // First the reason, then the camera where the run stopped.
            ASSERT_EQ(prompts.messages.size(), 2u);
            EXPECT_TRUE(prompts.messages[0].startsWith(line(lang::TextTooLong1))) << qPrintable(prompts.messages[0]);
            EXPECT_EQ(prompts.messages[1], line(lang::TextMultipleFailed) + "  3");
        }
        // offline() creates the window and the link anew in the next round, so both are released
        // here, the window first.
        window.reset();
        link.reset();
    }
}

TEST_F(CameraTextDialog, GridShowsTheCamerasOfTheMatrixType) {
    // Type 5 with 300 cameras: the high byte of the count in bank 3, texts of 256.. in bank 2.
    QByteArray bank1 = imageWithTexts(kTexts, 300 & 0xFF);
    bank1[mem::MatrixTypeAddr - mem::ImageBase] = 5;
    QByteArray bank3(mem::ImageSize, '\0');
    // Bank 3 holds the high byte at the address where bank 1 has the low one: 1 * 256 + 44 = 300.
    bank3[mem::CameraCountAddr - mem::ImageBase] = 1;
    // Bank 2 starts with camera 256 as its record 1, so camera 300 is record 300 - 255 = 45.
    offline(bank1, imageWithTexts({{45, textRecord(8, 14, 0, 4, "BANK ZWEI")}}), bank3);
    std::vector<QString> tabs;
    bool shown300 = false, shown301 = false;
    actions["Text_sel_f"] = [&](QDialog& d) {
        auto& g = dynamic_cast<TText_sel_f&>(d);
        for (int i = 0; i < g.TabbedNotebook1->count(); ++i)
            tabs.push_back(g.TabbedNotebook1->tabText(i));
        // The buttons are indexed from 0, so 299 is camera 300, the last one that exists, and 300
        // is the first that must stay hidden.
        shown300 = !g.buttons[299]->isHidden();
        shown301 = !g.buttons[300]->isHidden();
        // Runs the text dialog to its end before the grid is closed by the next line.
        g.buttons[299]->click();
        g.OKBtn->click();
    };
    QString text300;
    actions["Text_dlg_f"] = [&](QDialog& d) {
        text300 = dynamic_cast<TText_dlg_f&>(d).Edit[0]->text();
        dynamic_cast<TText_dlg_f&>(d).CancelBtn->click();
    };
    window->EditorButtonClick("BitBtn9");
    // The tabs follow the limit of the matrix type, 512 for type 5, and not the 300 cameras
    // present.
    EXPECT_EQ(tabs, (std::vector<QString>{"1..100", "101..200", "201..300", "301..400", "401..512"}));
    EXPECT_TRUE(shown300);
    EXPECT_FALSE(shown301);
    EXPECT_EQ(text300, "BANK ZWEI");
}

TEST_F(CameraTextDialog, GridBelowType5StopsAtCamera255) {
    online(kTexts);
    sim.poke(1, mem::CameraCountAddr, 255);
    std::vector<QString> tabs;
    bool shown255 = false, shown256 = false;
    actions["Text_sel_f"] = [&](QDialog& d) {
        auto& g = dynamic_cast<TText_sel_f&>(d);
        for (int i = 0; i < g.TabbedNotebook1->count(); ++i)
            tabs.push_back(g.TabbedNotebook1->tabText(i));
        shown255 = !g.buttons[254]->isHidden();
        shown256 = !g.buttons[255]->isHidden();
        g.OKBtn->click();
    };
    window->EditorButtonClick("BitBtn9");
    // Below type 5 the limit is 255, which cuts the third caption short. The notebook keeps its
    // five pages, the last two without a caption.
    EXPECT_EQ(tabs, (std::vector<QString>{"1..100", "101..200", "201..255", "", ""}));
    EXPECT_TRUE(shown255);
    EXPECT_FALSE(shown256);
}

TEST_F(CameraTextDialog, PinLockDisablesWritingAndCancelWritesNothing) {
    // The managed update is on so that the longer text would be accepted. In place it would be
    // refused anyway, and the unchanged memory would prove nothing about the lock or Cancel.
    online(kTexts, true);
    const QByteArray before = simBank1();
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        // Has to follow online(), which switches the lock off through ready().
        state.PinLockEngaged = locked;
        openCamera(3, [&](TText_dlg_f& d) {
            EXPECT_EQ(d.OKBtn->isEnabled(), !locked);
            EXPECT_EQ(d.Button1->isEnabled(), !locked);
            d.Edit[0]->setText("GEAENDERT");
            if (locked)
                d.OKBtn->click();
            // A click on a disabled button has no effect in Qt, so the locked dialog is still open
            // here. In the unlocked round OK is not clicked at all, and Cancel has to drop the
            // edit.
            d.CancelBtn->click();
        });
        EXPECT_EQ(simBank1(), before);
    }
}


TEST_F(CameraTextDialog, GridShowsFirstLinesMarksTextsAndFindsThemWithoutWriting) {
    online({{1, textRecord(8, 14, 0, 4, "CAM 1")},
            {3, textRecord(8, 14, 0x01, 4, QByteArray("Tor Nord Einfahrt") + '\0' + "Pforte")},
            {150, textRecord(8, 14, 0, 4, "Lager")}});
    // Raises the count so that camera 150, the target of the search, is within the grid.
    sim.poke(1, mem::CameraCountAddr, 200);
    const QByteArray before = simBank1();
    // Traffic up to here belongs to connecting; the check for writes starts behind it.
    size_t from = dev->wire.size();
    QString face1, face2, face3, tip3, style2, style3, style150;
    int page = -1;
    actions["Text_sel_f"] = [&](QDialog& d) {
        auto& g = dynamic_cast<TText_sel_f&>(d);
        face1 = g.buttons[0]->text();
        face2 = g.buttons[1]->text();
        face3 = g.buttons[2]->text();
        tip3 = g.buttons[2]->toolTip();
        style2 = g.buttons[1]->styleSheet();
        // Read before the search, so that it holds the plain mark of a camera with a text. The
        // style of camera 150 is read after it.
        style3 = g.buttons[2]->styleSheet();
        // Typed in lower case although the text is "Lager": the search ignores case.
        g.SearchEdit->setText("lager");
        style150 = g.buttons[149]->styleSheet();
        page = g.TabbedNotebook1->currentIndex();
        g.OKBtn->click();
    };
    window->EditorButtonClick("BitBtn9");
    EXPECT_EQ(face1, "1\nCAM 1");
    EXPECT_EQ(face2, "2") << "the empty text: the number only";
    EXPECT_EQ(face3, QString("3\nTor Nord E") + QChar(0x2026)) << "the first line that is not blank, cut to the button";
    EXPECT_EQ(tip3, "Tor Nord Einfahrt\nPforte");
    EXPECT_TRUE(style2.isEmpty());
    EXPECT_FALSE(style3.isEmpty()) << "a camera with a text is marked";
    EXPECT_NE(style150, style3) << "a match of the search is marked apart";
    EXPECT_EQ(page, 1) << "the page of the first match: 101..200";
    EXPECT_TRUE(writesOf(transfersOn(dev->wire, from)).empty()) << "the grid reads, never writes";
    EXPECT_EQ(simBank1(), before);
}

TEST_F(CameraTextDialog, GridExportsAndImportsTheTextsAsCsv) {
    QByteArray bank1 = imageWithTexts({{1, textRecord(8, 14, 0, 4, "CAM 1")}, {2, textRecord(3, 5, 0, 4, "ZWEI")}}, 3);
    // 2 * 24 + 4 = 52, exported as scu_h 4 and scu_v 2.
    bank1[0x9D03 - mem::ImageBase] = static_cast<char>(2 * 24 + 4);  // camera 2's SCU position
    offline(bank1);
    QTemporaryDir out;
    const QString csv = out.path() + "/texte.csv";
    // The answer must be queued before the export button asks for a file name.
    prompts.saveAnswers.push_back(csv);
    actions["Text_sel_f"] = [&](QDialog& d) {
        dynamic_cast<TText_sel_f&>(d).ExportBtn->click();
        d.findChild<QPushButton*>("OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn9");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray exported = f.readAll();
    f.close();
    const QList<QByteArray> rows = exported.split('\n');
    // The header and three camera rows. The file is split at the line feed, so the carriage return
    // stays at the end of a row and is part of the expected text.
    ASSERT_GE(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith("camera,h,v,alarm_display,alarm_line,scu_h,scu_v,line1"));
    EXPECT_EQ(rows[2], "2,3,5,1,0,4,2,ZWEI,,,,,,,,,,,\r");
    EXPECT_EQ(prompts.messages.size(), 1u);

    // Edited and imported through the same rules as the dialog's OK.
    QByteArray edited = exported;
    edited.replace("2,3,5,1,0,4,2,ZWEI", "2,3,5,1,0,4,2,ZWEI NEU");
    const QString in = out.path() + "/neu.csv";
    {
        QFile g(in);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(edited);
    }
    // Drops the message of the export, so that the count below covers the import alone.
    prompts.messages.clear();
    prompts.openAnswers.push_back(in);
    QString face2;
    actions["Text_sel_f"] = [&](QDialog& d) {
        auto& g = dynamic_cast<TText_sel_f&>(d);
        g.ImportBtn->click();
        // Read while the grid is still open: the caption has to change without reopening it.
        face2 = g.buttons[1]->text();
        d.findChild<QPushButton*>("OKBtn")->click();
    };
    window->EditorButtonClick("BitBtn9");
    QFile img(files().path(1));
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    const QByteArray now = img.readAll();
    EXPECT_EQ(recordIn(now, 2), textRecord(3, 5, 0, 4, "ZWEI NEU"));
    EXPECT_EQ(recordIn(now, 1), textRecord(8, 14, 0, 4, "CAM 1"));
    EXPECT_EQ(face2, "2\nZWEI NEU") << "the grid shows what it imported";
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The file has rows for all three cameras, and the unedited ones are imported too.
    EXPECT_TRUE(prompts.messages[0].contains("3")) << qPrintable(prompts.messages[0]);
}


TEST_F(CameraTextDialog, ANeverWrittenMemoryIsOfferedItsSetUp) {
    // A cleared controller: no byte of the text area ends a text.
    for (bool locked : {true, false}) {
        // The locked round comes first. The memory and the pointers are cleared again in both
        // rounds, so neither depends on what the other left.
        SCOPED_TRACE(locked);
        for (int a = TextAreaStart; a < TextAreaEnd; ++a)
            sim.poke(1, static_cast<uint16_t>(a), 0);
        // 510 bytes are the 255 pointers of two bytes each.
        for (int a = TextPointerTable; a < TextPointerTable + 510; ++a)
            sim.poke(1, static_cast<uint16_t>(a), 0);
        // Connects in the first round and keeps that link for the second.
        if (!link)
            AppFixture::online();
        ready();
        // Set after ready(), which would otherwise switch the lock off again.
        state.PinLockEngaged = locked;
        prompts.messages.clear();
        prompts.questions.clear();
        // Yes is prepared in both rounds, so under the lock the missing set-up cannot be explained
        // by a refusal.
        prompts.yesNoAnswers = {true};
        const size_t from = dev->wire.size();
        QString shown;
        openCamera(4, [&](TText_dlg_f& d) {
            shown = d.Edit[0]->text();
            d.CancelBtn->click();
        });
        if (locked) {
            EXPECT_TRUE(prompts.questions.empty()) << "no offer under the lock";
            ASSERT_FALSE(prompts.messages.empty());
            EXPECT_TRUE(prompts.messages[0].contains("1")) << qPrintable(prompts.messages[0]);
            for (const Transfer& w : writesOf(transfersOn(dev->wire, from)))
                EXPECT_NE(w.address, TextAreaStart) << "no set-up under the lock";
        } else {
            ASSERT_EQ(prompts.questions.size(), 1u);
            // Compares the first 20 characters, enough to recognise the question without depending
            // on the rest of its wording.
            EXPECT_TRUE(prompts.questions[0].startsWith(line(lang::MsgTextMemoryNeverWritten).arg(1).left(20)));
            for (int n : {1, 4, 255}) {
                const int p = sim.peek(1, static_cast<uint16_t>(TextPointerTable + 2 * (n - 1))) << 8 |
                              sim.peek(1, static_cast<uint16_t>(TextPointerTable + 2 * (n - 1) + 1));
                // Empty records are one byte long, so the pointers rise by 1 from 0xDF8D.
                EXPECT_EQ(p, 0xDF8D + n - 1) << n;
                EXPECT_EQ(sim.peek(1, static_cast<uint16_t>(p)), 0xFF) << n;
            }
            EXPECT_TRUE(shown.isEmpty());
        }
    }
}

TEST_F(CameraTextDialog, CountsBytesNamesTheLimitAndKeepsAStoredScuPosition) {
    online(kTexts);
    sim.poke(1, 0x9D03, 250);  // camera 2: V 10, H 10, a position the fields cannot show
    QString counter, tooLong;
    openCamera(2, [&](TText_dlg_f& d) {
        counter = d.BytesLabel->text();
        // 12 full lines cannot fit a record of 105 bytes, whatever memory is free.
        for (int k = 0; k < TextLines; ++k)
            d.Edit[static_cast<size_t>(k)]->setText(QString(24, QLatin1Char('X')));
        // 12 * 24 characters, 11 separators, the header of 4 and the 0xFF make 304 bytes, far
        // above the limit of 105.
        d.OKBtn->click();
        // Fetched before the second OK, which could add a message of its own.
        tooLong = prompts.messages.empty() ? QString() : prompts.messages.back();
        // The other lines must be emptied as well, otherwise the text would still be over the
        // limit. "EINGANG" needs 12 bytes and fits into the place of 17.
        d.Edit[0]->setText("EINGANG");
        for (int k = 1; k < TextLines; ++k)
            d.Edit[static_cast<size_t>(k)]->clear();
        d.OKBtn->click();
    });
    // "EINGANG NORD" is 4 + 12 + 1 = 17 bytes; the place is its own 17, shrinking allowed.
    EXPECT_EQ(counter, line(lang::TextBytesUsed).arg(17).arg(17));
    EXPECT_TRUE(tooLong.contains(line(lang::MsgTextRecordLimit).arg(105))) << qPrintable(tooLong);
    // Calculated from the fields the byte would be at most 10 * 24 + 5 = 245. As the test does not
    // touch them, the stored 250 has to survive.
    EXPECT_EQ(sim.peek(1, 0x9D03), 250) << "the stored SCU byte is written back as it was";
}

TEST_F(CameraTextDialog, CopiesItsTextToAnotherCamera) {
    QByteArray bank1 = imageWithTexts(kTexts, 8);
    // Positions are two bytes apart, so camera 5 has 0x9D01 + 2 * 4 = 0x9D09.
    bank1[0x9D09 - mem::ImageBase] = 77;  // camera 5's own SCU position
    offline(bank1);
    openCamera(1, [&](TText_dlg_f& d) {
        // The edit is not saved before the copy, so camera 5 must receive what stands in the
        // fields and not the stored "CAM 1".
        d.Edit[0]->setText("Tor Nord");
        d.CopyTarget->setValue(5);
        d.CopyBtn->click();
        d.CancelBtn->click();
    });
    QFile f(files().path(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray img = f.readAll();
    // Camera 5 was empty, so its header also comes from the dialog of camera 1.
    EXPECT_EQ(recordIn(img, 5), textRecord(8, 14, 0, 4, "Tor Nord"));
    EXPECT_EQ(recordIn(img, 1), textRecord(8, 14, 0, 4, "CAM 1")) << "Cancel: the camera's own text unchanged";
    EXPECT_EQ(recordIn(img, 3), textRecord(8, 14, 0, 4, "DREI")) << "the texts around it moved, not changed";
    EXPECT_EQ(static_cast<uint8_t>(img[0x9D09 - mem::ImageBase]), 77) << "the target keeps its SCU position";
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back(), line(lang::MsgTextCopied).arg(5));
}


TEST_F(CameraTextDialog, PointersRebuiltOnOpeningAreWrittenOnlyWithOk) {
    online(kTexts);
    // Kept from the intact table, as the value the rebuilt pointer must reach.
    const int second = sim.peek(1, TextPointerTable + 2) << 8 | sim.peek(1, TextPointerTable + 3);
    sim.poke(1, TextPointerTable + 2, 0);  // camera 2's pointer lost
    sim.poke(1, TextPointerTable + 3, 0);
    const QByteArray before = simBank1();
    // Starts the count of writes behind the connection; it is set again before the second opening
    // so that each check sees its own dialog.
    size_t from = dev->wire.size();
    QString shown;
    openCamera(2, [&](TText_dlg_f& d) {
        shown = d.Edit[0]->text();
        d.CancelBtn->click();
    });
    EXPECT_EQ(shown, "EINGANG NORD") << "read where the rebuilt pointer leads";
    EXPECT_TRUE(writesOf(transfersOn(dev->wire, from)).empty()) << "opening and Cancel write nothing";
    EXPECT_EQ(simBank1(), before);

    from = dev->wire.size();
    openCamera(2, [&](TText_dlg_f& d) {
        d.Edit[0]->setText("EINGANG");
        d.OKBtn->click();
    });
    const std::vector<Transfer> w = writesOf(transfersOn(dev->wire, from));
    ASSERT_FALSE(w.empty());
    // The write starts at the head of the table, not at camera 2's entry. Done before the text, it
    // gives the matrix a valid pointer to the record that follows.
    EXPECT_EQ(w.front().address, TextPointerTable) << "the rebuilt pointers first";
    EXPECT_EQ(sim.peek(1, TextPointerTable + 2) << 8 | sim.peek(1, TextPointerTable + 3), second);
    EXPECT_EQ(recordIn(simBank1(), 2), textRecord(8, 14, 0, 0x24, "EINGANG     ")) << "then the text, in place";
}

}  // namespace
