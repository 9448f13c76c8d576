// Replays the seed corpus of every fuzz target through it: each file, including every input
// that once found a fault, must pass the target's rules. A broken rule aborts with its
// message after the name of the file being replayed.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

// The fuzz sources shown each define LLVMFuzzerTestOneInput, a symbol one program can hold only
// once, so the replay calls every target under a name of its own. C linkage carries no parameter
// types, so the linker would not notice a differing signature.
#define KX_FUZZ_TARGET(name) extern "C" int name(const uint8_t* data, size_t size);
KX_FUZZ_TARGET(fuzz_settings_file)
KX_FUZZ_TARGET(fuzz_language_file)
KX_FUZZ_TARGET(fuzz_pin_file)
KX_FUZZ_TARGET(fuzz_data_files)
KX_FUZZ_TARGET(fuzz_hex_codec)
KX_FUZZ_TARGET(fuzz_udp_datagram)
KX_FUZZ_TARGET(fuzz_sim_frames)
KX_FUZZ_TARGET(fuzz_serial_receive)
KX_FUZZ_TARGET(fuzz_camera_text)
KX_FUZZ_TARGET(fuzz_net_messages)
KX_FUZZ_TARGET(fuzz_document)

namespace {

struct Target {
    // Serves both as the corpus subdirectory and as the test's name suffix, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryInputKeepsTheRules) {
    const Target& t = GetParam();
    // KX_FUZZ_CORPUS must be a string literal, since it is joined to the slash at compile time.
    const QDir dir(QStringLiteral(KX_FUZZ_CORPUS "/") + QLatin1String(t.name));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // A missing directory also lists as empty; without this stop the loop would run zero times and
    // the test would pass.
    ASSERT_FALSE(files.isEmpty()) << "no seed corpus in " << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        // Printed before the run because a broken rule aborts the whole process, leaving later
        // files and targets unrun.
        std::fprintf(stderr, "replaying %s/%s\n", t.name, qPrintable(name));
        EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())), 0);
    }
}

// A new target needs a declaration above and an entry here; the lambda makes names such as
// Targets/FuzzCorpus.EveryInputKeepsTheRules/fuzz_pin_file for filtering.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::Values(Target{"fuzz_settings_file", fuzz_settings_file},
                                           Target{"fuzz_language_file", fuzz_language_file},
                                           Target{"fuzz_pin_file", fuzz_pin_file},
                                           Target{"fuzz_data_files", fuzz_data_files},
                                           Target{"fuzz_hex_codec", fuzz_hex_codec},
                                           Target{"fuzz_udp_datagram", fuzz_udp_datagram},
                                           Target{"fuzz_sim_frames", fuzz_sim_frames},
                                           Target{"fuzz_serial_receive", fuzz_serial_receive},
                                           Target{"fuzz_camera_text", fuzz_camera_text},
                                           Target{"fuzz_net_messages", fuzz_net_messages},
                                           Target{"fuzz_document", fuzz_document}),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
