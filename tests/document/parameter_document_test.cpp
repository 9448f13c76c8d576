// The parameter document: a set exported and imported again, fields changed through a document,
// the named comparison and its refusals.
#include "document/parameter_document.h"
#include "link/memory_map.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using kx::ParameterSet;

constexpr int Base = kx::mem::ImageBase;

// A set of random bytes of a matrix type: bank 1 alone for the first generation, banks 1..4 for
// types 4 and 5.
ParameterSet randomSet(int type, quint32 seed) {
    QRandomGenerator rng(seed);
    ParameterSet s;
    const int banks = type >= 4 ? 4 : 1;
    for (int b = 1; b <= banks; ++b) {
        s.bank[b].resize(kx::mem::ImageSize);
        for (char& c : s.bank[b])
            c = static_cast<char>(rng.bounded(256));
    }
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    return s;
}

// A set of zero bytes with the type, camera and monitor counts set.
ParameterSet plainSet(int type, int cameras = 16, int monitors = 8) {
    ParameterSet s;
    const int banks = type >= 4 ? 4 : 1;
    for (int b = 1; b <= banks; ++b)
        s.bank[b] = QByteArray(kx::mem::ImageSize, '\0');
    s.bank[1][kx::mem::MatrixTypeAddr - Base] = static_cast<char>(type);
    s.bank[1][kx::mem::CameraCountAddr - Base] = static_cast<char>(cameras);
    s.bank[1][kx::mem::MonitorCountAddr - Base] = static_cast<char>(monitors);
    return s;
}

const kx::OemCodePage& oem() {
    static const kx::OemCodePage page(850);
    return page;
}

QJsonObject jsonOf(const kx::DocNode& doc) { return QJsonDocument::fromJson(kx::writeDocument(doc)).object(); }

// The addresses (bank, address) below 0xFF00 where a and b differ.
std::vector<std::pair<int, int>> differences(const ParameterSet& a, const ParameterSet& b) {
    std::vector<std::pair<int, int>> r;
    for (int bank = 1; bank <= 4; ++bank) {
        if (!a.holds(bank) || !b.holds(bank))
            continue;
        for (int i = 0; i < kx::DocumentEnd - Base; ++i)
            if (a.bank[bank][i] != b.bank[bank][i])
                r.push_back({bank, Base + i});
    }
    return r;
}

QString describe(const std::vector<std::pair<int, int>>& d) {
    QStringList parts;
    for (size_t i = 0; i < d.size() && i < 12; ++i)
        parts << QStringLiteral("%1:%2").arg(d[i].first).arg(d[i].second, 4, 16, QLatin1Char('0'));
    return QStringLiteral("%1 bytes differ: %2").arg(d.size()).arg(parts.join(' '));
}

class ParameterDocumentRoundTrip : public ::testing::TestWithParam<int> {};

// An export imported into another random set of the same type gives back every byte below 0xFF00.
TEST_P(ParameterDocumentRoundTrip, ExportImportIsByteIdenticalOnRandomImages) {
    const int type = GetParam();
    const ParameterSet source = randomSet(type, 1000 + static_cast<quint32>(type));
    const ParameterSet target = randomSet(type, 2000 + static_cast<quint32>(type));
    const kx::DocumentResult exported = kx::exportDocument(source, oem());
    ASSERT_TRUE(exported.ok) << exported.error.toStdString();
    const kx::ImportResult imported = kx::importDocument(target, jsonOf(exported.doc), oem());
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    const auto d = differences(imported.set, source);
    EXPECT_TRUE(d.empty()) << describe(d).toStdString();
    // The clock bytes and everything from 0xFF00 stay the target's.
    EXPECT_EQ(imported.set.bank[1].mid(kx::DocumentEnd - Base), target.bank[1].mid(kx::DocumentEnd - Base));
}

INSTANTIATE_TEST_SUITE_P(Types, ParameterDocumentRoundTrip, ::testing::Values(0, 4, 5));

}  // namespace
