#include "persist/data_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

namespace kx {

QString companionPath(const QString& mainPath, int bank) {
    if (mainPath.isEmpty())
        return {};
    QString p = mainPath;
    p[p.size() - 1] = QChar('0' + bank);
    return p;
}

QString oldStyleCompanionPath(const QString& mainPath) {
    const int dot = mainPath.size() - 4;
    if (dot > 0 && mainPath.mid(dot).compare(QLatin1String(".dat"), Qt::CaseInsensitive) == 0)
        return mainPath.left(dot) + QLatin1Char('2') + mainPath.mid(dot);
    return mainPath + QStringLiteral("2.dat");
}

QString bareFileName(const QString& path) { return QFileInfo(path).fileName(); }

DataFileCheck checkDataFile(const QString& path, qint64* size, QString* error) {
    QFileInfo fi(path);
    if (!fi.exists())
        return DataFileCheck::Missing;
    QFile f(path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return DataFileCheck::Unreadable;
    }
    if (size)
        *size = f.size();
    return f.size() == DataFileSize ? DataFileCheck::Ok : DataFileCheck::WrongSize;
}

namespace {

bool readWhole(const QString& path, QByteArray* out, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    *out = f.readAll();
    if (out->size() != DataFileSize) {
        *error = QStringLiteral("%1: %2 bytes instead of %3").arg(path).arg(out->size()).arg(DataFileSize);
        return false;
    }
    return true;
}

// A file written beside its target and put in place by commit().
std::unique_ptr<QSaveFile> openSafely(const QString& path, QString* error) {
    auto f = std::make_unique<QSaveFile>(path);
    f->setDirectWriteFallback(false);
    if (!f->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f->errorString());
        return nullptr;
    }
    return f;
}

bool writeAll(QSaveFile& f, const char* data, qint64 n, QString* error) {
    if (f.write(data, n) != n) {
        *error = QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
        return false;
    }
    return true;
}

struct ReadPass {
    int bank;
    int from;
    int to;         // last address
    int blockSize;
    int file;       // index into the output files
};

}  // namespace

DownloadKind downloadKindFor(const MatrixLink& link, bool fullDumpArmed) {
    if (fullDumpArmed)
        return DownloadKind::FullDump;
    return link.Type4Flag ? DownloadKind::Type4 : DownloadKind::Standard;
}

int downloadGaugeRange(DownloadKind kind) {
    switch (kind) {
    case DownloadKind::Type4: return 840;
    case DownloadKind::FullDump: return 128;
    case DownloadKind::Standard: break;
    }
    return 105;
}

TransferOutcome downloadDataFile(MatrixLink& link, const QString& path, DownloadKind kind,
                                 const BlockProgress& progress) {
    TransferOutcome out;
    std::vector<ReadPass> passes;
    std::vector<QString> targets{path};
    switch (kind) {
    case DownloadKind::Standard:
        passes.push_back({1, 0x9800, 0xFFFF, 256, 0});
        break;
    case DownloadKind::FullDump:
        passes.push_back({1, 0x0000, 0x7FFF, 256, 0});
        break;
    case DownloadKind::Type4:
        passes.push_back({1, 0x9800, 0xFFFF, 64, 0});
        passes.push_back({3, 0x9800, 0xFFFF, 64, 1});
        targets.push_back(companionPath(path, 3));
        break;
    }
    for (const ReadPass& p : passes)
        out.blocksPlanned += (p.to - p.from + 1) / p.blockSize;

    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const QString& t : targets) {
        auto f = openSafely(t, &out.message);
        if (!f)
            return out;
        files.push_back(std::move(f));
    }
    for (const ReadPass& p : passes) {
        const QByteArray count = WordToHex(p.blockSize - 1);
        for (int a = p.from; a + p.blockSize - 1 <= p.to; a += p.blockSize) {
            link.ReadMatrixBlock(a, count, p.bank);
            if (!link.LinkOk || link.RequestRefused) {
                out.failedAddress = a;
                out.message = QStringLiteral("block %1 of %2 (address %3, bank %4)")
                                  .arg(out.blocksDone + 1)
                                  .arg(out.blocksPlanned)
                                  .arg(QString::fromLatin1(WordToHex(a)))
                                  .arg(p.bank);
                for (auto& f : files)
                    f->cancelWriting();
                return out;
            }
            if (!writeAll(*files[p.file], reinterpret_cast<const char*>(link.ReceiveBuffer.data()), p.blockSize,
                          &out.message)) {
                for (auto& f : files)
                    f->cancelWriting();
                return out;
            }
            ++out.blocksDone;
            if (progress)
                progress(out.blocksDone);
        }
    }
    // The companion first: a main file never stands beside a stale companion of this download.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!(*it)->commit()) {
            out.message = QStringLiteral("%1: %2").arg((*it)->fileName(), (*it)->errorString());
            return out;
        }
    }
    out.ok = true;
    return out;
}

int uploadBlockCount(const MatrixLink& link) {
    const int perBank = (0xFF00 - 0x9800) / 64;  // 412
    return link.Type4Flag ? 2 * perBank : perBank;
}

TransferOutcome uploadDataFile(MatrixLink& link, const QString& path, const BlockProgress& progress,
                               bool* missingBank3) {
    TransferOutcome out;
    if (missingBank3)
        *missingBank3 = false;
    out.blocksPlanned = uploadBlockCount(link);
    QByteArray image;
    if (!readWhole(path, &image, &out.message))
        return out;
    const bool type4 = link.Type4Flag;
    if (type4) {
        link.WriteMatrixBlock(0x8000, "FFFF", 1);
        if (!link.LinkOk) {
            link.LinkCheckDue = true;
            out.failedAddress = 0x8000;
            out.message = QStringLiteral("the opening write of FFFF at 8000");
            return out;
        }
    }
    // One bank image to 0x9800..0xFEFF (offset moves it for the bank-3 companion).
    auto send = [&](const QByteArray& data, int offset) {
        for (int a = 0x9800; a < 0xFF00; a += 64) {
            const int target = a - offset;
            link.WriteMatrixBlock(target, bytesToHex(QByteArrayView(data).sliced(a - 0x9800, 64)), 1);
            if (!link.LinkOk) {
                link.LinkCheckDue = true;
                out.failedAddress = target;
                out.message = QStringLiteral("block %1 of %2 (address %3)")
                                  .arg(out.blocksDone + 1)
                                  .arg(out.blocksPlanned)
                                  .arg(QString::fromLatin1(WordToHex(target)));
                return false;
            }
            ++out.blocksDone;
            if (progress)
                progress(out.blocksDone);
        }
        return true;
    };
    if (!send(image, 0))
        return out;
    if (type4) {
        QByteArray bank3;
        QString error;
        if (!readWhole(companionPath(path, 3), &bank3, &error)) {
            if (missingBank3)
                *missingBank3 = true;
            out.message = QStringLiteral("Block 3 does not exist !");
            out.ok = true;
            return out;
        }
        if (!send(bank3, 0x8000))
            return out;
    }
    out.ok = true;
    return out;
}

OfflineLoad loadOfflineImages(MatrixLink& link, const QString& path,
                              const std::function<void(const QString&)>& onMissing,
                              const std::function<void(const QString&, const QString&)>& onRename) {
    OfflineLoad r;
    QByteArray image;
    if (!readWhole(path, &image, &r.error))
        return r;
    OfflineImages& images = link.offlineImages();
    auto copyToImage = [&](int bank, const QByteArray& data) {
        auto f = openSafely(images.path(bank), &r.error);
        return f && writeAll(*f, data.constData(), data.size(), &r.error) && f->commit();
    };
    if (!copyToImage(1, image))
        return r;
    images.ImageChanged = false;

    const int type = static_cast<uint8_t>(image[mem::MatrixTypeAddr - mem::ImageBase]);
    link.Type4Flag = type == 4;
    link.Type5Flag = type == 5;
    link.SecondGeneration = type == 4 || type == 5;
    if (!link.SecondGeneration) {
        const QString second = companionPath(path, 2);
        const QString oldStyle = oldStyleCompanionPath(path);
        bool mark = QFileInfo::exists(second);
        if (!mark && QFileInfo::exists(oldStyle)) {
            mark = true;
            if (onRename)
                onRename(oldStyle, second);
            if (QFile::rename(oldStyle, second))
                r.renamedFrom = oldStyle;
            else
                r.error = QStringLiteral("%1 could not be renamed to %2").arg(oldStyle, second);
        }
        if (mark) {
            link.Type5Flag = true;
            link.SecondGeneration = true;
            r.markedType5 = true;
            link.WriteMatrixBlock(mem::MatrixTypeAddr, "05", 1);
        }
    }
    r.secondGeneration = link.SecondGeneration;
    if (link.SecondGeneration) {
        for (int bank = 2; bank <= 4; ++bank) {
            link.Delay(200);
            const QString companion = companionPath(path, bank);
            QByteArray data;
            if (!QFileInfo::exists(companion)) {
                if (onMissing)
                    onMissing(companion);
                data = QByteArray(DataFileSize, '\0');
                auto f = openSafely(companion, &r.error);
                if (!f || !writeAll(*f, data.constData(), data.size(), &r.error) || !f->commit())
                    return r;
                r.createdCompanions << companion;
            } else if (!readWhole(companion, &data, &r.error)) {
                // A damaged companion is left alone and its bank image kept.
                return r;
            }
            if (!copyToImage(bank, data))
                return r;
        }
    }
    r.ok = r.error.isEmpty();
    return r;
}

bool saveOfflineImages(MatrixLink& link, const QString& path, QString* error) {
    OfflineImages& images = link.offlineImages();
    std::vector<std::pair<QString, QString>> copies{{images.path(1), path}};
    if (link.SecondGeneration)
        for (int bank = 2; bank <= 4; ++bank)
            copies.push_back({images.path(bank), companionPath(path, bank)});
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const auto& [from, to] : copies) {
        QByteArray data;
        if (!readWhole(from, &data, error))
            return false;
        auto f = openSafely(to, error);
        if (!f || !writeAll(*f, data.constData(), data.size(), error))
            return false;
        files.push_back(std::move(f));
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!(*it)->commit()) {
            *error = QStringLiteral("%1: %2").arg((*it)->fileName(), (*it)->errorString());
            return false;
        }
    }
    return true;
}

}  // namespace kx
