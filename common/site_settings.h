// Installation settings that the settings file has no record for, kept in "kx_site.ini" in
// the installation directory (an INI text file). A missing file or key gives the default.
#pragma once

#include <QString>

namespace kx {

inline constexpr const char* SiteSettingsFileName = "kx_site.ini";

struct SiteSettings {
    // The expected PIN that disables the PIN lock.
    QString pinUnlockValue = QStringLiteral("80706");
    // Local address of the UDP sockets (ports 9000 and 9001); empty: any IPv4 address.
    QString udpBindAddress;
    // OEM code page of the camera texts where the system names none ([text] oem_codepage).
    int oemCodePage = 850;

    static SiteSettings load(const QString& installDir);
};

}  // namespace kx
