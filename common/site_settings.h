// Installation settings that the settings file has no record for, kept in "kx_site.ini" in
// the installation directory (an INI text file). A missing file or key gives the default.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kx {

inline constexpr const char* SiteSettingsFileName = "kx_site.ini";

struct SiteSettings {
    // The expected PIN that disables the PIN lock.
    QString pinUnlockValue = QStringLiteral("80706");
    // Local address of the UDP sockets (ports 9000 and 9001); empty: any IPv4 address.
    QString udpBindAddress;
    // Server and client copies: the UDP port both use (below 1024 needs privileges on Linux),
    // the local address, and the client addresses a server accepts (empty: every address).
    int networkPort = 101;
    QString networkBindAddress;
    QStringList allowedClients;
    // Seconds of silence after which a server releases its client's session; 0: never.
    int sessionTimeoutS = 60;
    // The video interface library's login; never shown or logged.
    QByteArray videoApiUser;
    QByteArray videoApiPassword;
    // OEM code page of the camera texts where the system names none ([text] oem_codepage).
    int oemCodePage = 850;

    // Why kx_site.ini was not read (a directory, FIFO, device or oversized file in its place):
    // the defaults stand. Empty when it was read or does not exist.
    QString fileError;

    static SiteSettings load(const QString& installDir);
    // Creates kx_site.ini with empty [videoapi] entries when it does not exist, readable and
    // writable by its owner only, since it holds the login. False when it cannot be created.
    static bool createForVideoApi(const QString& installDir);
};

}  // namespace kx
