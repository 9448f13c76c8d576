// The shipped language text files hold every line the programs ask for.
#include "common/language_lines.h"
#include "common/language_text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

// Checks the translated text files against the table of lines the programs use. The parameterised
// cases look at each file alone: its bytes, that used lines are filled and fit their limit, and
// that unused ones are empty. The plain tests then check meaning: known texts at known lines,
// blanks at the end of prefix messages, and the same placeholders as in German. A new line in the
// table therefore has to be filled in every file listed here.
const char* const kLanguageFiles[] = {"dm_dt.txt", "dm_eng.txt", "dm_sp.txt", "dm_fr.txt"};

QString dataPath(const char* name) { return QStringLiteral(KX_DATA_DIR "/") + QLatin1String(name); }

class LanguageFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LanguageFileTest, IsValidUtf8WithPlainLineEnds) {
    QFile f(dataPath(GetParam()));
    // Opened without text mode, so a carriage return is not converted away before it can be found.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    EXPECT_FALSE(utf8.hasError());
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF))) << "byte order mark";
    EXPECT_FALSE(bytes.contains('\r')) << "line ends are LF";
    // The last line needs its line end too; an empty file also fails here.
    EXPECT_TRUE(bytes.endsWith('\n'));
}

TEST_P(LanguageFileTest, EveryUsedLineIsPresentAndWithinItsLimit) {
    kx::LanguageText text;
    QString error;
    ASSERT_TRUE(text.load(dataPath(GetParam()), &error)) << qPrintable(error);
    for (const kx::lang::LineUse& use : kx::lang::usedLanguageLines()) {
        SCOPED_TRACE(testing::Message() << GetParam() << " line " << use.line);
        const QString line = text.line(use.line);
        // A line of nothing but blanks counts as missing.
        EXPECT_FALSE(line.trimmed().isEmpty());
        // A limit of zero or less means that the line may have any length.
        if (use.maxLength > 0) {
            // Counts QString characters, not bytes: "Freigabe löschen" is 16 long although it
            // takes 17 bytes in UTF-8. Blanks at the end and "&" count as well.
            EXPECT_LE(line.size(), use.maxLength) << qPrintable(line);
        }
    }
}

// A line written at the wrong position would show up under the wrong role.
TEST_P(LanguageFileTest, LinesNobodyUsesStayEmpty) {
    kx::LanguageText text;
    ASSERT_TRUE(text.load(dataPath(GetParam())));
    // A set, because a line may be listed for more than one use.
    QSet<int> used;
    for (const kx::lang::LineUse& use : kx::lang::usedLanguageLines())
        used.insert(use.line);
    for (int n = 0; n < text.count(); ++n) {
        if (!used.contains(n)) {
            // Stricter than the check for used lines: even a single blank is reported.
            EXPECT_TRUE(text.line(n).isEmpty()) << GetParam() << " line " << n << ": " << qPrintable(text.line(n));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest, ::testing::ValuesIn(kLanguageFiles));

// Spot checks that each role carries its own text, so that a shift by one line is caught.
TEST(LanguageFileRoles, LinesCarryTheirRoles) {
    struct Case {
        const char* file;
        int line;
        const char* text;
    };
    // The line numbers come from the programs' own constants, so the table follows a renumbering.
    // Only the German and English files are sampled.
    const Case cases[] = {
        {"dm_dt.txt", kx::lang::CaptionBase, "&Basisparameter"},
        {"dm_dt.txt", kx::lang::HintSave, "Parameter auf Festplatte sichern."},
        {"dm_dt.txt", kx::lang::HelpCaption, "Hilfe"},
        {"dm_dt.txt", kx::lang::CancelCaption, "Abbruch"},
        {"dm_dt.txt", kx::lang::PinReleaseButton, "Freigabe löschen"},
        {"dm_dt.txt", kx::lang::UploadTitle, "Laden von der Festplatte"},
        {"dm_dt.txt", kx::lang::DownloadTitle, "Sichern der Daten auf Festplatte"},
        {"dm_dt.txt", kx::lang::OptionsTitle, "Programm-Optionen"},
        {"dm_eng.txt", kx::lang::CaptionBase, "&Base parameters"},
        {"dm_eng.txt", kx::lang::HelpCaption, "Help"},
        {"dm_eng.txt", kx::lang::CancelCaption, "Cancel"},
        {"dm_eng.txt", kx::lang::OptionsLabel5, "Matrix type"},
        {"dm_dt.txt", kx::lang::CaptionExit, "Ende"},
        {"dm_dt.txt", kx::lang::CaptionNetwork, "TCP/IP"},
        {"dm_dt.txt", kx::lang::HintPrinter, "Drucker einrichten: Drucker oder PDF-Datei wählen."},
        {"dm_dt.txt", kx::lang::PinWrong, "Falsche PIN ! Bitte noch einmal eingeben."},
        {"dm_eng.txt", kx::lang::EditorHintFirst, "Cameras, monitors and terminals of the system."},
        {"dm_eng.txt", kx::lang::EditorHintLast, "Print parameter lists."},
        {"dm_eng.txt", kx::lang::CaptionExit, "Exit"},
        {"dm_eng.txt", kx::lang::CaptionOptions, "Options"},
        {"dm_eng.txt", kx::lang::HintExit, "Exit the program."},
    };
    for (const Case& c : cases) {
        kx::LanguageText text;
        ASSERT_TRUE(text.load(dataPath(c.file)));
        // An exact comparison, with "&", punctuation and blanks included.
        EXPECT_EQ(text.line(c.line), QString::fromUtf8(c.text)) << c.file << " line " << c.line;
    }
}

// Messages that the programs follow with a file name or a number end in a blank.
TEST(LanguageFileRoles, PrefixMessagesEndInABlank) {
    for (const char* file : kLanguageFiles) {
        kx::LanguageText text;
        ASSERT_TRUE(text.load(dataPath(file)));
        // The blank must survive both editing and loading, since otherwise the name or number
        // would run into the message.
        for (int n : {kx::lang::FileMissing, kx::lang::WrongFileSize, kx::lang::SettingsUnreadable})
            EXPECT_TRUE(text.line(n).endsWith(' ')) << file << " line " << n;
    }
}

// A translation that loses or adds a "%1" shows a message with a value missing or a stray
// "%2": every line carries the German line's placeholders.
TEST(LanguageFileRoles, TranslationsKeepThePlaceholders) {
    // Matches one digit from 1 to 9, so "%10" would be seen as "%1".
    const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    auto placeholders = [&](const QString& line) {
        QStringList r;
        for (auto it = placeholder.globalMatch(line); it.hasNext();)
            r << it.next().captured();
        // Sorting allows a translation to change the order: "%2 von %1" and "%1 of %2" both give
        // "%1 %2". Repeats are kept, so "%1 %1" is not equal to "%1".
        r.sort();
        // A std::string is printed readably by the test library when a comparison fails.
        return r.join(QLatin1Char(' ')).toStdString();
    };
    kx::LanguageText german;
    ASSERT_TRUE(german.load(dataPath("dm_dt.txt")));
    int withPlaceholders = 0;
    // The list includes the German file, which is compared with itself and so always agrees.
    for (const char* file : kLanguageFiles) {
        kx::LanguageText text;
        ASSERT_TRUE(text.load(dataPath(file)));
        for (const kx::lang::LineUse& use : kx::lang::usedLanguageLines()) {
            const std::string expected = placeholders(german.line(use.line));
            // Counted once per file and line, so one German line with a placeholder adds four.
            // Only zero matters below: without any placeholder all comparisons would be between
            // empty strings.
            withPlaceholders += expected.empty() ? 0 : 1;
            EXPECT_EQ(placeholders(text.line(use.line)), expected)
                << file << " line " << use.line << ": " << qPrintable(text.line(use.line));
        }
    }
    EXPECT_GT(withPlaceholders, 0) << "no line with a placeholder: the check saw nothing";
}

}  // namespace
