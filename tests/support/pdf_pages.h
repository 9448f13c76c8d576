// Looks at a printed PDF file as a reader would: its pages (pdfinfo) and each page as an image
// (pdftoppm), both from poppler-utils (scripts/deps installs it).
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kxtest {

// Runs a poppler tool; a tool that is missing or fails is a test failure, never a skip.
inline bool runPoppler(const QString& tool, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << qPrintable(tool) << " cannot start (poppler-utils; scripts/deps installs it)";
        return false;
    }
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(tool) << " failed: " << p.readAllStandardError().constData();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

struct PdfInfo {
    int pages = -1;
    QSizeF pageSizePoints;  // of the first page
    QString pageSizeName;   // "A4", "A5", ... when pdfinfo names one
};

inline PdfInfo pdfInfo(const QString& path) {
    PdfInfo info;
    QByteArray out;
    if (!runPoppler(QStringLiteral("pdfinfo"), {path}, &out))
        return info;
    const QString text = QString::fromUtf8(out);
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts(?: \\((\\w+)\\))?"),
                                         QRegularExpression::MultilineOption)
                          .match(text);
    if (size.hasMatch()) {
        info.pageSizePoints = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
        info.pageSizeName = size.captured(3);
    }
    return info;
}

// Page n (from 1) rendered in grey at dpi dots per inch; at 72 one pixel is one point.
inline QImage pdfPageImage(const QString& path, int page, int dpi = 72) {
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/page");
    const QString n = QString::number(page);
    if (!runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-r"),
                                                 QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), path, prefix}))
        return {};
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The ink on a page: pixels darker than the threshold and the box around them (empty when blank).
struct Ink {
    int pixels = 0;
    QRect box;
};

inline Ink inkOf(const QImage& page, int threshold = 128, const QRect& within = QRect()) {
    Ink ink;
    const QRect area = within.isNull() ? page.rect() : within.intersected(page.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] >= threshold)
                continue;
            ++ink.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (ink.pixels > 0)
        ink.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

}  // namespace kxtest
