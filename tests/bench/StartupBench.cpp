// Start-up with every settings and memo file at the size cap of its kind, against the same settings
// in files of ordinary size and against a first start with no files at all (a megabyte memo once
// took minutes). Two measures: the whole program as the
// operator starts it (here in script mode with an empty script, offscreen: process, toolkit, fonts,
// window, files, shutdown), and the main window alone built and loaded in this process, which
// shows what the files themselves add.
#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "ui/shell/Form1.h"

#include "FileBytes.h"
#include "RecordingPrompter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A number padded to the settings cap of 64 bytes.
QByteArray setting(const char* number)
{
    const QByteArray value(number);
    return value + QByteArray(64 - value.size(), ' ');
}

// Eleven parameter lines padded to the 1,024 bytes of their cap.
QByteArray parameters()
{
    const QByteArray lines = "255\r\n0\r\n1\r\n32\r\n5\r\n3\r\n150\r\n20\r\n0\r\n16\r\n0";
    return lines + QByteArray(1024 - lines.size(), ' ');
}

// The worst memo within its 4,200-byte cap: one line of 2,100 double-byte characters ("中").
QByteArray memo()
{
    QByteArray bytes;
    for (int i = 0; i < 2100; ++i)
        bytes += "\xD6\xD0";
    return bytes;
}

enum class Files { None, Ordinary, AtCaps };

// The same settings as an operator keeps them, each file of an ordinary size.
void fillOrdinary(const ProgramDirs& dirs)
{
    dirs.ensureSaveDir();
    const auto put = [&](const char* name, const QByteArray& bytes) {
        writeFileBytes(dirs.saveFile(QLatin1String(name)), bytes);
    };
    for (const auto& [name, value] : {std::pair{"COM.TXT", "0"}, {"BTL.TXT", "7"}, {"xinghao.txt", "0"}, {"end_fs_mode.txt", "6"}})
        put(name, value);
    for (const char* name : {"Fszk_Gdd.TXT", "Fszk_Gdx.TXT", "Fszk_jzd.TXT", "Fszk_jzx.TXT", "Fs_User_JzChar.TXT"})
        put(name, "\xCA\xD3\xC6\xB5\xB2\xCA\xC9\xAB\xD7\xD6\xC4\xBB"); // 视频彩色字幕
    for (const char* name : {"user_char_cs.txt", "ls_pic_cs.txt", "jz_zkda_cs.txt", "jz_zkxia_cs.txt"})
        put(name, "255\r\n0\r\n1\r\n32\r\n5\r\n3\r\n150\r\n20\r\n0\r\n16\r\n0");
    put("PORTS.TXT", "COM1=/dev/ttyS7");
}

void fillToCaps(const ProgramDirs& dirs)
{
    dirs.ensureSaveDir();
    const auto put = [&](const char* name, const QByteArray& bytes) {
        writeFileBytes(dirs.saveFile(QLatin1String(name)), bytes);
    };
    put("COM.TXT", setting("0"));
    put("BTL.TXT", setting("7"));
    put("xinghao.txt", setting("0"));
    // The custom-font mode: start-up opens the send panel with its memo, parameters and holder text.
    put("end_fs_mode.txt", setting("6"));
    for (const char* name : {"Fszk_Gdd.TXT", "Fszk_Gdx.TXT", "Fszk_jzd.TXT", "Fszk_jzx.TXT", "Fs_User_JzChar.TXT"})
        put(name, memo());
    for (const char* name : {"user_char_cs.txt", "ls_pic_cs.txt", "jz_zkda_cs.txt", "jz_zkxia_cs.txt"})
        put(name, parameters());
    put("PORTS.TXT", "COM1=/dev/ttyS7\r\n" + QByteArray(16 * 1024 - 17, '#'));
}

void fill(const ProgramDirs& dirs, Files files)
{
    QDir(dirs.saveDir()).removeRecursively();
    if (files == Files::Ordinary)
        fillOrdinary(dirs);
    else if (files == Files::AtCaps)
        fillToCaps(dirs);
}

void startUp(benchmark::State& state, Files files)
{
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    RecordingPrompter prompter;
    SystemClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        fill(dirs, files);
        state.ResumeTiming();
        PortMap ports;
        ports.loadFile(dirs.saveFile(QStringLiteral("PORTS.TXT")));
        Form1 form({prompter, clock, ports, dirs});
        form.load();
        QCoreApplication::processEvents();
    }
    if (!prompter.messages.isEmpty())
        state.SkipWithError("start-up showed a message");
}

void BM_WindowStartWithDefaults(benchmark::State& state)
{
    startUp(state, Files::None);
}
BENCHMARK(BM_WindowStartWithDefaults)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WindowStartWithOrdinaryFiles(benchmark::State& state)
{
    startUp(state, Files::Ordinary);
}
BENCHMARK(BM_WindowStartWithOrdinaryFiles)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_WindowStartWithEveryFileAtItsCap(benchmark::State& state)
{
    startUp(state, Files::AtCaps);
}
BENCHMARK(BM_WindowStartWithEveryFileAtItsCap)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The program started as an operator would, until it has loaded its window and ended the script.
void programStart(benchmark::State& state, Files files)
{
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        state.PauseTiming();
        fill(dirs, files);
        state.ResumeTiming();
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(CAPTIONDESK_BIN), {"--home", home.path(), "--script", "-"});
        program.closeWriteChannel();
        if (!program.waitForFinished(60000) || program.exitCode() != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
}

void BM_ProgramStartWithDefaults(benchmark::State& state)
{
    programStart(state, Files::None);
}
BENCHMARK(BM_ProgramStartWithDefaults)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

void BM_ProgramStartWithOrdinaryFiles(benchmark::State& state)
{
    programStart(state, Files::Ordinary);
}
BENCHMARK(BM_ProgramStartWithOrdinaryFiles)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

void BM_ProgramStartWithEveryFileAtItsCap(benchmark::State& state)
{
    programStart(state, Files::AtCaps);
}
BENCHMARK(BM_ProgramStartWithEveryFileAtItsCap)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

} // namespace
