// Conversion between QString and the 8-bit Windows code page (1252) that the settings file
// and older language text files use.
#pragma once

#include <QByteArray>
#include <QString>

namespace kx {

QString fromWindows1252(const QByteArray& bytes);
// Characters the code page cannot hold become '?'.
QByteArray toWindows1252(const QString& s);
// True when every character of s has a place in the code page.
bool fitsWindows1252(const QString& s);

}  // namespace kx
