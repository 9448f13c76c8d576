// The matrix link: the only way into the matrix controller's parameter memory.
//
// ReadMatrixBlock and WriteMatrixBlock choose the transport from the connection state in a
// fixed order (pending UDP exchange, client mode, UDP mode, serial port, offline images); the
// order and the flags live here, the wire work of UDP and client mode in their transports.
// Failures are flags, never exceptions: a failed transfer clears LinkOk and sets LinkCheckDue.
#pragma once

#include "link/hex_codec.h"
#include "link/link_clock.h"
#include "link/link_ui.h"
#include "link/memory_map.h"
#include "link/offline_images.h"
#include "link/serial_device.h"
#include "link/serial_transport.h"
#include "link/transport.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace kx {

inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t NAK = 0x15;
inline constexpr uint8_t DC1 = 0x11;
inline constexpr uint8_t DC3 = 0x13;

inline constexpr int ReceiveBufferSize = 1000;
inline constexpr int MaxPorts = 20;
// While the link waits for the matrix, the window gets its events at least this often.
inline constexpr int KeepAliveIntervalMs = 30;
// A byte of an answer that is this late means the answer has stalled: the wait lets the window
// run from then on, since no ACK is due soon.
inline constexpr int StalledAnswerMs = 30;

class MatrixLink;
class UdpLink;

// What a block call did, beside the described flags (BlockFailed is set for every result but Ok).
enum class BlockResult {
    Ok,           // every byte arrived (read) or was acknowledged (write)
    Busy,         // another block operation was in progress: nothing was sent
    Unreachable,  // the connection cannot name this bank and address: nothing sent or written
    Refused,      // the arguments are not a block (count, address, hex text): nothing was sent
    Locked,       // a write while writes are locked (the PIN lock): nothing was sent
    LinkFailed,   // the transfer failed on the connection (time-out, NAK, no port, UDP ended)
    FileError,    // offline: no loaded set, an image missing or damaged, or outside the images
};

// How far the last WriteMatrixBlock got. acknowledged: bytes of data frames the matrix
// acknowledged (they are in its memory). sent: bytes whose data frame went out, acknowledged or
// not (they may be in its memory). Offline, UDP and client writes land whole or not at all as
// far as the program can tell: both are the whole block or 0.
struct WriteProgress {
    int acknowledged = 0;
    int sent = 0;
};

// The program-wide link state, under the names the whole program uses.
struct LinkState {
    // Connection
    int CurrentPort = 0;          // 0 offline, 1..20 COM port, 9000 UDP
    int BaudCode = 192;           // baud / 100
    QByteArray LineFormat = ",e,8,2";
    bool UdpMode = false;
    bool ClientMode = false;
    bool ServerMode = false;
    bool OfflineMode = false;
    bool OfflineImageLoaded = false;
    bool ModemInstalled = false;

    // Supervision
    bool LinkOk = false;
    bool LinkCheckDue = true;
    bool TransferBusy = false;
    bool FramedMode = false;
    bool SendHeader = false;
    bool SlowLink = false;
    bool SlowLinkActive = false;
    int PollInterval = 30;
    bool ReceiveTimedOut = false;
    bool ReceiveFailed = false;   // the last ReceiveByte gave up (its 0 is no data)
    bool RequestRefused = false;  // the last block call was refused: its arguments, or another
                                  // block operation was still in progress
    bool BlockFailed = false;     // the last block call did not deliver its bytes (read) or did
                                  // not land them all (write): refused, link failure, or an
                                  // offline image that could not be read or written

    // Base parameters
    int CameraCount = 0;
    int MonitorCount = 0;
    int StationNumber = 0;
    uint8_t AlarmCycleOutput = 0;
    std::array<uint8_t, 10> TerminalOutputs{};  // terminal-to-output entries 0..9
    int MatrixType = 0;
    bool SysFamily = false;
    bool QivFamily = false;
    bool SecondGeneration = false;
    bool Type1Flag = false;
    bool Type2Flag = false;
    bool Type4Flag = false;
    bool Type5Flag = false;

    std::array<uint8_t, ReceiveBufferSize> ReceiveBuffer{};
};

class MatrixLink : public LinkState {
public:
    using DeviceFactory = std::function<std::unique_ptr<SerialDevice>()>;
    // Maps a COM port number to a device path.
    using PortNamer = std::function<QString(int port)>;

    MatrixLink(LinkClock& clock, DeviceFactory devices, LinkUi& ui, QString installDir = {});
    ~MatrixLink();

    // --- block operations ------------------------------------------------------------------
    // Reads count + 1 bytes (count: four hex digits naming the last offset) into ReceiveBuffer.
    BlockResult ReadMatrixBlock(int address, const QByteArray& count, int bank);
    // Writes the bytes given as hex pairs.
    BlockResult WriteMatrixBlock(int address, const QByteArray& hexPairs, int bank);
    // Writes a command the matrix executes when its data arrive (the managed text update, the
    // modem commands): header and data frames are sent once, never again after a NAK or a lost
    // ACK, since a second copy would run the command twice. lastWriteProgress() then tells
    // whether the data frame went out; the caller reads back to learn whether it ran.
    BlockResult WriteMatrixCommand(int address, const QByteArray& hexPairs, int bank);
    // Waits for the acknowledgement of the writes sent so far where it comes after the write
    // returned (a server copy's "Write ok"). False when they are not known to have landed: the
    // server answered that a write failed, or did not answer in time, or another block
    // operation is in progress.
    bool confirmWrites();
    // True while WriteMatrixCommand runs: the transports send each frame once.
    bool sendingOnce() const { return sendOnce_; }
    // The result of the last block call, and how far the last write got.
    BlockResult lastResult() const { return lastResult_; }
    const WriteProgress& lastWriteProgress() const { return writeProgress_; }

    // Writes locked (the PIN lock): every WriteMatrixBlock is refused with Locked, nothing sent.
    void setWritesLocked(bool locked) { writesLocked_ = locked; }
    // The program's PIN lock flag, followed from now on: writes are locked while it is set (as
    // well as while setWritesLocked holds them), so no caller can miss a change of the lock.
    void setWriteLockSource(const bool* engaged) { lockSource_ = engaged; }
    bool writesLocked() const { return writesLocked_ || (lockSource_ && *lockSource_); }

    // Names the connection the link uses now: an epoch that the connection owner below bumps
    // whenever it switches the connection (offline, a port opened again, UDP, client), and that
    // also moves on when the connection flags were changed by other means. A dialog keeps the id
    // it read with and refuses to write once the id differs.
    quint64 connectionId() const;

    // --- the connection: its one owner -----------------------------------------------------
    // Offline: the COM port closed, UDP off, CurrentPort 0, OfflineMode set.
    void goOffline();
    // COM port n (UDP off): true when it is open. The connect probe takes the link online.
    // False, and offline, when it cannot be opened.
    bool useSerial(int n);
    // UDP to the network matrix at host (empty: the address the UDP transport already has).
    void useUdp(const QString& host);
    // Client mode through a server copy that reaches the matrix on its line (a COM number).
    void useClient(int line);
    // Client mode: the server copy let this client go or stopped answering. What was read in
    // that session belongs to another connection than any later one, also on the same line.
    void clientSessionEnded() { bumpConnection(); }
    // The network role from the settings or the network dialog (neither, server or client).
    void setNetworkRole(bool server, bool client);

    // Holds TransferBusy while it lives and puts back what it found (a caller that holds the
    // link for longer keeps its hold).
    class TransferBusyGuard {
    public:
        explicit TransferBusyGuard(MatrixLink& link) : link_(link), before_(link.TransferBusy) { link.TransferBusy = true; }
        ~TransferBusyGuard() { link_.TransferBusy = before_; }
        TransferBusyGuard(const TransferBusyGuard&) = delete;
        TransferBusyGuard& operator=(const TransferBusyGuard&) = delete;

    private:
        MatrixLink& link_;
        bool before_;
    };

    // Whether the connection in use reaches address of bank (the transports' wire address);
    // an editor shows what it cannot reach as such and neither reads nor writes it.
    bool reachable(int bank, int address) const;
    // The matrix type the bank rules go by: a UDP data answer makes the matrix a type 4.
    int bankRuleType() const;
    // The transport the described order picks now, or nullptr (online without a port).
    Transport* transport() const;
    // A remote-control command: over UDP to the matrix's command port, else as SendRaw.
    void sendRemoteCommand(const QByteArray& text);
    // Refreshes the base-parameter state. Stops at the first failed read and keeps the values
    // that read would have changed; BlockFailed then tells.
    void ReadBaseParameters();
    // Tests whether a matrix answers on CurrentPort; result in LinkOk.
    void ConnectProbe();

    // --- ports and primitives --------------------------------------------------------------
    int OpenPort(int n);
    void ClosePort();
    bool portIsOpen(int n) const;
    void SendByte(uint8_t b, int n);
    void SendRaw(const QByteArray& text);
    void SendFrame(const QByteArray& text, int n);
    uint8_t ReceiveByte(int n);
    uint8_t ReceiveByteShort();
    // A byte already waiting on CurrentPort, taken without waiting; false when there is none
    // (or the port is not open, or a block operation holds the line).
    bool pollByte(uint8_t* b);
    void Delay(int ms);

    // Sets the type flags for a matrix type code (any code above 5 sets none).
    void setMatrixType(int code);
    // Marks the matrix as a second-generation type 4 (a UDP data answer does this).
    void markType4SecondGeneration();

    // True while a block operation runs (or the window's events run inside one of its waits).
    // A second block operation meanwhile is refused; timers that use the link skip their work.
    bool operationInProgress() const { return operationDepth_ > 0 || keepAliveDepth_ > 0; }
    // Lets the window's events (not user input) run during a transport's wait. Window handlers
    // that reach the link meanwhile find it busy.
    void keepWindowAlive();
    // keepWindowAlive() when KeepAliveIntervalMs have passed since the last time.
    void keepAliveIfDue();

    // --- configuration ---------------------------------------------------------------------
    const QString& installDir() const { return installDir_; }
    void setInstallDir(const QString& dir);
    void setPortNamer(PortNamer namer) { portNamer_ = std::move(namer); }
    QString portDeviceName(int n) const;
    void setUdpTransport(UdpLink* t);
    UdpLink* udpTransport() const { return udpLink_; }
    void setClientTransport(Transport* t) { client_ = t; }
    OfflineImages& offlineImages() { return images_; }
    LinkClock& clock() { return clock_; }
    LinkUi& ui() { return ui_; }
    // Why the last OpenPort failed, for messages of the command-line front.
    const QString& lastPortError() const { return lastPortError_; }

private:
    friend class SerialTransport;
    struct Port {
        std::unique_ptr<SerialDevice> device;
        bool open = false;
    };

    SerialDevice* device(int n) const;
    bool validCount(const QByteArray& count, int address, int* c);
    void probeOnce();
    // The result of a block call that the transport t ran on the connection `id`.
    BlockResult finish(const Transport& t, quint64 id);
    BlockResult refuseUnreachable(const char* what, int bank, int address);
    void bumpConnection();
    quint64 connectionFlags() const;
    // Type 5 over a connection that cannot reach bank 3: said once per connection.
    void noteCameraHighByteUnreachable();

    // Marks a block operation for operationInProgress().
    // A nested call refused during its waits leaves RequestRefused set for its own caller;
    // the operation takes the flag back for itself when the transport returns (transports
    // refuse their own arguments before they wait, so the flag is theirs only without nested
    // refusals).
    struct Operation {
        explicit Operation(MatrixLink& l) : link(l), refusalsAtStart(l.nestedRefusals_) { ++link.operationDepth_; }
        ~Operation() { --link.operationDepth_; }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        void forgetNestedRefusals() {
            if (link.nestedRefusals_ != refusalsAtStart)
                link.RequestRefused = false;
        }
        MatrixLink& link;
        int refusalsAtStart;
    };
    void refuseNested();

    LinkClock& clock_;
    DeviceFactory makeDevice_;
    LinkUi& ui_;
    QString installDir_;
    PortNamer portNamer_;
    OfflineImages images_;
    std::array<Port, MaxPorts + 1> ports_;
    SerialTransport serial_{*this};
    OfflineTransport offline_;
    UdpLink* udpLink_ = nullptr;
    Transport* udp_ = nullptr;
    Transport* client_ = nullptr;
    mutable quint64 epoch_ = 1;
    mutable quint64 epochFlags_ = 0;
    quint64 cameraNoteEpoch_ = 0;
    QString lastPortError_;
    int operationDepth_ = 0;
    int nestedRefusals_ = 0;
    int keepAliveDepth_ = 0;
    int64_t lastKeepAliveMs_ = 0;
    BlockResult lastResult_ = BlockResult::Ok;
    WriteProgress writeProgress_;
    bool writesLocked_ = false;
    const bool* lockSource_ = nullptr;
    bool sendOnce_ = false;  // WriteMatrixCommand: no frame is sent twice
};

}  // namespace kx
