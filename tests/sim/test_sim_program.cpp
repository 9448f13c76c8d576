// kx_matrix_sim as a program: a pseudo-terminal behind a link path, spoken to with
// plain POSIX calls as a serial port would be.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Starts the simulator as a child process and talks to it through its link path, so that
// arguments, ready line, exit codes and timing are tested from outside. SimProcess comes first:
// its start waits for the ready line, after which Port can open the link. readBlock then runs one
// read over a Port: a command frame, then data in chunks, with ACKs in both directions. The two
// timing tests compare the wall-clock time of an exchange with the time its bits need on the line.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint8_t ACK = 0x06;

// Address and count go high byte first, followed by the sum of the six bytes modulo 256. For
// address 0xB7F0 and count 1 the sum is 0x3F + 0x4D + 0xB7 + 0xF0 + 0x00 + 0x01 = 0x234, so 0x34
// is sent. The count is one less than the number of bytes wanted.
Bytes readFrame(uint16_t addr, uint16_t count)
{
    Bytes f = {'?', 'M', static_cast<uint8_t>(addr >> 8), static_cast<uint8_t>(addr), static_cast<uint8_t>(count >> 8),
               static_cast<uint8_t>(count)};
    uint8_t sum = 0;
    for (uint8_t b : f)
        sum = static_cast<uint8_t>(sum + b);
    f.push_back(sum);
    return f;
}

class SimProcess {
public:
    ~SimProcess() { stop(); }

    // Starts the program (with the empty memory unless demo is set); returns the first line of
    // its standard output.
    std::string start(const std::vector<std::string>& args, bool demo = false)
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> all = {KX_MATRIX_SIM_PATH};
        if (!demo)
            all.push_back("--blank");
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = ::posix_spawn(&pid_, KX_MATRIX_SIM_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(pipeFds[0]);
            return {};
        }
        out_ = pipeFds[0];
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (::read(out_, &c, 1) != 1)
                break;  // the program ended without a line
            if (c == '\n')
                return line;
            line += c;
        }
        return line;
    }

    // Sends a signal and returns the exit code, -1 if it did not exit normally in time.
    int stop(int sig = SIGTERM)
    {
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, sig);
        return waitExit();
    }

    // Collects the child without signalling it first and returns its exit code. A child ended by a
    // signal, or killed here after 10 seconds, gives -1.
    int waitExit()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (Clock::now() < deadline) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                if (out_ >= 0)
                    ::close(out_);
                out_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class Port {
public:
    explicit Port(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0)
            return;
        // Raw mode turns off echo, line buffering and character translation, which would alter or
        // hold back binary bytes. The speed set here does not slow a pseudo-terminal; the pacing
        // comes from the simulator.
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B19200);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~Port()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void send(const Bytes& b)
    {
        // One write may take only part of a long burst, so the rest goes out in further rounds. An
        // error other than EINTR ends the sending without a report and shows up as a missing
        // answer in receive.
        size_t done = 0;
        while (done < b.size()) {
            const ssize_t n = ::write(fd_, b.data() + done, b.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // Reads exactly n bytes unless timeoutMs passes first.
    Bytes receive(size_t n, int timeoutMs = 3000)
    {
        Bytes got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < n) {
            // The remaining time is worked out anew each round, so many small pieces cannot
            // stretch the total wait. On timeout the bytes received so far are returned, so
            // callers must check the size.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            uint8_t buf[512];
            const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0)
                got.insert(got.end(), buf, buf + r);
        }
        return got;
    }

private:
    int fd_ = -1;
};

// A complete read as the program does it; returns the data, empty on any deviation.
Bytes readBlock(Port& port, uint16_t addr, uint16_t count)
{
    port.send(readFrame(addr, count));
    if (port.receive(1) != Bytes{ACK})
        return {};
    port.send({ACK});
    Bytes data;
    // Held as an int, so a count of 0xFFFF gives 65536 instead of wrapping to 0. A count of 0x00C7
    // means 200 bytes: twelve chunks of 16 and one of 8, each followed by its checksum.
    int remaining = count + 1;
    while (remaining > 0) {
        const int n = std::min(16, remaining);
        Bytes chunk = port.receive(static_cast<size_t>(n + 1));
        if (chunk.size() != static_cast<size_t>(n + 1))
            return {};
        uint8_t sum = 0;
        for (int i = 0; i < n; ++i)
            sum = static_cast<uint8_t>(sum + chunk[static_cast<size_t>(i)]);
        if (sum != chunk.back())
            return {};
        data.insert(data.end(), chunk.begin(), chunk.end() - 1);
        // The matrix answers this ACK with one of its own, also after the last chunk. Left unread,
        // it would be taken for the first byte of the next chunk.
        port.send({ACK});
        if (port.receive(1) != Bytes{ACK})
            return {};
        remaining -= n;
    }
    return data;
}

std::string linkPath(const QTemporaryDir& dir) { return dir.filePath("COM1").toStdString(); }

// The program started on a link path of its own with args, and a port open on that link.
struct SimOnPort {
    explicit SimOnPort(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--link", path});
        if (dir.isValid() && sim.start(args) == "ready " + path)
            port = std::make_unique<Port>(path);
    }
    bool up() const { return port && port->isOpen(); }

    QTemporaryDir dir;
    const std::string path = linkPath(dir);
    SimProcess sim;
    std::unique_ptr<Port> port;
};

}  // namespace

TEST(SimProgram, AnswersAReadOnItsLinkAndCleansUpOnTerm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = linkPath(dir);
    // A stale link from an earlier run is replaced.
    ASSERT_EQ(::symlink("/nonexistent/pts", path.c_str()), 0);

    SimProcess sim;
    ASSERT_EQ(sim.start({"--link", path, "--cameras", "40", "--monitors", "9", "--managed-texts"}), "ready " + path);
    {
        Port port(path);
        ASSERT_TRUE(port.isOpen());
        // Count 1 asks for two bytes, the camera and monitor counts; the third byte received is
        // their checksum, 40 + 9 = 49.
        port.send(readFrame(0xB7F0, 0x0001));
        EXPECT_EQ(port.receive(1), Bytes{ACK});
        port.send({ACK});
        EXPECT_EQ(port.receive(3), (Bytes{40, 9, 49}));
        port.send({ACK});
        EXPECT_EQ(port.receive(1), Bytes{ACK});
    }
    {
        // Closing and reopening the port is what the program does; the line stays up.
        Port port(path);
        ASSERT_TRUE(port.isOpen());
        EXPECT_EQ(readBlock(port, 0x52FE, 0x0001), (Bytes{0x8A, 0x9B}));
    }
    EXPECT_EQ(sim.stop(SIGTERM), 0);
    // isSymLink looks at the link itself, so one left behind with its terminal gone is still
    // noticed; an existence check would follow it.
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isSymLink()) << "link removed on exit";
}

TEST(SimProgram, RefusesBadArgumentsAndForeignFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("COM2").toStdString();
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    QFile wrongSize(dir.filePath("SHORT.dat"));
    ASSERT_TRUE(wrongSize.open(QIODevice::WriteOnly));
    wrongSize.write(QByteArray(100, 0));
    wrongSize.close();

    const std::vector<std::string> cases[] = {
        {"--link", file},                                            // a regular file is not replaced
        {"--link", dir.filePath("SUB").toStdString() + "/"},         // not a link path either
        {"--link", linkPath(dir), "--fault", "sometimes"},
        {"--link", linkPath(dir), "--load", dir.filePath("SHORT.dat").toStdString()},
        {"--baud", "19200"},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("SUB"));
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        SimProcess sim;
        EXPECT_EQ(sim.start(args), "");
        // Waits without sending a signal, so the 2 is the program's own exit code and not the
        // effect of a SIGTERM.
        EXPECT_EQ(sim.waitExit(), 2);
    }
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("COM1")));
}

TEST(SimProgram, RefusesASetUpItCannotServeWithOneLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList cases[] = {
        {"--link", dir.filePath("COM1"), "--type", "5", "--cameras", "300"},
        {"--udp", "127.0.0.2", "--fault", "silent@cmd:1"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // QProcess is used because standard error is checked too, while SimProcess captures
        // standard output only.
        QProcess p;
        p.start(QStringLiteral(KX_MATRIX_SIM_PATH), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no ready line";
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith("kx_matrix_sim: ")) << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("COM1")));
}

TEST(SimProgram, PacedReadTakesTheLineTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = linkPath(dir);
    SimProcess sim;
    ASSERT_EQ(sim.start({"--link", path, "--baud", "19200", "--format", ",e,8,2"}), "ready " + path);
    Port port(path);
    ASSERT_TRUE(port.isOpen());

    // A read of 200 bytes: 13 chunks. Every byte of the exchange waits for the one
    // before it (handshake), so the whole read lasts as long as all its bytes on the
    // line: in 7 + 1 + 13 ACKs, out 1 ACK + 200 data + 13 checksums + 13 extra bytes.
    const auto t0 = Clock::now();
    const Bytes data = readBlock(port, 0x9800, 0x00C7);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(data.size(), 200u);
    const double lineSeconds = (7 + 1 + 13 + 1 + 200 + 13 + 13) * 12.0 / 19200.0;
    // 248 bytes of 12 bits at 19200 baud take 0.155 s. Unpaced bytes would fall below the lower
    // bound; the wider upper one leaves room for scheduling delays.
    EXPECT_GT(seconds, 0.9 * lineSeconds);
    EXPECT_LT(seconds, 1.5 * lineSeconds);
    EXPECT_EQ(sim.stop(), 0);
}

TEST(SimProgram, PacingDoesNotDriftOverThirtyThousandBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = linkPath(dir);
    SimProcess sim;
    ASSERT_EQ(sim.start({"--link", path, "--baud", "115200", "--format", ",n,8,1"}), "ready " + path);
    Port port(path);
    ASSERT_TRUE(port.isOpen());

    // 30 000 bytes the matrix ignores, then a command frame: its ACK can only come
    // once all 30 007 bytes have crossed the line and the ACK has crossed back.
    Bytes burst(30000, 0x00);
    const Bytes frame = readFrame(0x52FE, 1);
    burst.insert(burst.end(), frame.begin(), frame.end());
    const auto t0 = Clock::now();
    port.send(burst);
    // The line time of about 2.6 s comes close to the default timeout of 3 s, so 10 s are allowed.
    ASSERT_EQ(port.receive(1, 10000), Bytes{ACK});
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const double lineSeconds = (30007 + 1) * 10.0 / 115200.0;
    // The 1 % allowed here is about 26 ms over the run, or less than 1 us per byte, so even a
    // small timing error repeated in each byte would add up and fail.
    EXPECT_GT(seconds, 0.99 * lineSeconds);
    EXPECT_LT(seconds, 1.05 * lineSeconds);
    EXPECT_EQ(sim.stop(SIGINT), 0);
}

// With --latency the bytes the matrix sends reach the port as through a USB adapter: each
// answer of the read is handed on MS after its first byte crossed the line (no answer of a
// read fills a 62-byte packet). The bytes to the matrix are not held.
TEST(LinkLatencyProgram, PacedReadWaitsForTheAdapterAtEveryAnswer)
{
    SimOnPort s({"--baud", "19200", "--format", ",e,8,2", "--latency", "16"});
    ASSERT_TRUE(s.up());

    // 200 bytes in 13 chunks (12 of 16 bytes, one of 8), each with its checksum.
    // To the matrix: the frame, the ACK, one ACK per chunk. From it, one answer after each:
    // the frame's ACK, the first chunk, then the ACK of a chunk together with the next
    // chunk, and the last ACK. Each answer is shorter than the latency on the line, so it
    // arrives MS after its first byte has crossed.
    const double byteSeconds = 12.0 / 19200.0, latency = 0.016;
    std::vector<int> answers = {1, 17};
    for (int k = 1; k < 13; ++k)
        answers.push_back(1 + (k < 12 ? 17 : 9));
    answers.push_back(1);
    double expected = (7 + 1 + 13) * byteSeconds;
    for (int n : answers)
        expected += std::max(n * byteSeconds, byteSeconds + latency);
    const auto t0 = Clock::now();
    const Bytes data = readBlock(*s.port, 0x9800, 0x00C7);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(data.size(), 200u);
    EXPECT_GT(seconds, 0.97 * expected);
    EXPECT_LT(seconds, 1.3 * expected);
    EXPECT_EQ(s.sim.stop(), 0);
}

// An answer longer than one USB packet: the first 62 bytes go as soon as they are held, the
// remaining four only when the latency has passed.
TEST(LinkLatencyProgram, AFullPacketGoesAtOnceTheRestAfterTheLatency)
{
    SimOnPort s({"--cameras", "255", "--latency", "255"});
    ASSERT_TRUE(s.up());

    // Camera status of 255 cameras: "V", 64 status bytes, CR.
    const auto t0 = Clock::now();
    s.port->send({'#', 'V', '\r'});
    const Bytes packet = s.port->receive(62);
    const double packetSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const Bytes rest = s.port->receive(4);
    const double restSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_EQ(packet.size(), 62u);
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(packet.front(), 'V');
    EXPECT_EQ(rest.back(), '\r');
    EXPECT_LT(packetSeconds, 0.5 * 0.255) << "a full packet is not held";
    EXPECT_GE(restSeconds, 0.255);
    EXPECT_LT(restSeconds, 2 * 0.255);
    EXPECT_EQ(s.sim.stop(), 0);
}

TEST(LinkLatencyProgram, RefusedWithoutTheSerialLinkOrWithABadTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QStringList args;
        bool oneLine;  // a set-up the simulator cannot serve; else a bad option with the usage
    } cases[] = {
        {{"--udp", "127.0.0.2", "--latency", "16"}, true},
        {{"--link", dir.filePath("COM1"), "--latency", "0"}, false},
        {{"--link", dir.filePath("COM1"), "--latency", "300"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(QStringLiteral(KX_MATRIX_SIM_PATH), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "no ready line";
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.startsWith("kx_matrix_sim: ")) << err.toStdString();
        EXPECT_TRUE(err.contains("latency")) << err.toStdString();
        if (c.oneLine)
            EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        else
            EXPECT_TRUE(err.contains("usage: kx_matrix_sim")) << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("COM1")));
}

// Without --blank or --load the program starts with the demo set: a firmware date at 0x7CA0
// (BCD day 01..31), camera 1's text pointer at the start of the text area (0xDF8D), a camera
// count. --blank gives the empty memory, --load a file's set over the empty memory.
TEST(SimProgram, StartsWithTheDemoSetUnlessBlankOrLoad)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = linkPath(dir);
    const QString set = dir.filePath("zero.dat");
    {
        QFile f(set);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(0x6800, '\0'));
    }
    const struct {
        std::vector<std::string> args;
        bool demo;
    } cases[] = {
        {{}, true},
        {{"--blank"}, false},
        {{"--load", set.toStdString()}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(default)") : c.args.front());
        SimProcess sim;
        std::vector<std::string> args = {"--link", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(sim.start(args, true), "ready " + path);
        Port port(path);
        ASSERT_TRUE(port.isOpen());
        const Bytes firmware = readBlock(port, 0x7CA0, 4);
        ASSERT_EQ(firmware.size(), 5u);
        const bool bcdDay = firmware[0] >= 0x01 && firmware[0] <= 0x31 && (firmware[0] & 0x0F) <= 9;
        EXPECT_EQ(bcdDay, c.demo);
        const Bytes pointer = readBlock(port, 0x9A00, 1);
        ASSERT_EQ(pointer.size(), 2u);
        EXPECT_EQ(pointer == (Bytes{0xDF, 0x8D}), c.demo);
        const Bytes cameras = readBlock(port, 0xB7F0, 0);
        ASSERT_EQ(cameras.size(), 1u);
        if (c.demo)
            EXPECT_GT(cameras[0], 0);
        EXPECT_EQ(sim.stop(), 0);
    }
}
