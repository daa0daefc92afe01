/*
 * Lets the operator choose a font library file, reads it in full before anything is queued, then
 * submits a line command that sends it block by block to every device through
 * FontLibraryDownloader. BlockPace supplies the progress window's remaining-time text, restarted
 * before each block from the downloader's callback. The end state of the download picks the box
 * shown and the outcome recorded in the history.
 */
#include "ui/panels/fontlibrary/FontLibraryDownload.h"

#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "content/FontLibrary.h"
#include "engine/LineSession.h"
#include "link/SerialLink.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

const QString kErrorTitle = QStringLiteral("错误");

// How far the download has got and what it still needs: the blocks done so far give the pace once
// there are any; before that, the line's rate and the pause after each block.
class BlockPace
{
public:
    BlockPace(const SerialLink& link, const Clock& clock) : m_link(link), m_clock(clock), m_startMs(clock.nowMs()) {}

    void startBlock(int block)
    {
        m_block = block;
        m_blockStartMs = m_clock.nowMs();
    }

    QString detail() const
    {
        // Once blocks are done, the pace is their average: e.g. block 4 starting 8000 ms after the
        // start gives 2000 ms a block; before that it is estimated from the line's time for one
        // block plus the pause.
        const qint64 perBlock = m_block > 0 ? (m_blockStartMs - m_startMs) / m_block
                                            : m_link.msOnLine(5 + kFontBlockSize) + kFontBlockPauseMs;
        const qint64 inBlock = m_clock.nowMs() - m_blockStartMs;
        // With 2000 ms a block, 500 ms into the current block and three blocks after it, left =
        // 1500 + 6000 = 7500 ms; an overrunning block counts as 0.
        const qint64 leftMs = std::max<qint64>(0, perBlock - inBlock) + perBlock * (kFontBlocks - 1 - m_block);
        // Seconds are rounded up, so 7500 ms shows as 8.
        return QStringLiteral("第 %1 块，共 %2 块，约剩 %3 秒").arg(m_block + 1).arg(kFontBlocks).arg((leftMs + 999) / 1000);
    }

private:
    const SerialLink& m_link;
    const Clock& m_clock;
    qint64 m_startMs;
    qint64 m_blockStartMs = 0;
    int m_block = 0;
};

} // namespace

FontLibraryDownload::FontLibraryDownload(QWidget* form, PanelContext& context) : QObject(form), m_context(context)
{
    // Beyond the window's width in the shipped layout.
    m_button = Controls::button(form, QStringLiteral("Command18"), QStringLiteral("下载字库"), 12000, 840, 1200, 495);
    connect(m_button, &QPushButton::clicked, this, &FontLibraryDownload::download);
    m_context.guard.addCommandControl(m_button);
}

void FontLibraryDownload::download()
{
    const QString what = QStringLiteral("下载字库");
    const QString everyDevice = QStringLiteral("广播");
    Prompter& prompter = m_context.prompter;
    const QString path = prompter.openFile({QStringLiteral("All files (*.bin)"), m_context.dirs.programDir()});
    // An empty path means the file dialog was closed without a choice.
    if (path.isEmpty())
        return m_context.guard.refused(what, everyDevice);
    // Emitted before the file is checked, so listeners see the chosen path even when it is not a
    // file.
    emit fileChosen(path);
    if (!QFileInfo(path).isFile())
        return m_context.guard.refused(what, everyDevice);

    QFile file(path);
    // Stays -1 unless readFontLibrary reports the size.
    qint64 fileSize = -1;
    const std::optional<QByteArray> library =
        file.open(QIODevice::ReadOnly) ? readFontLibrary(&file, &fileSize) : std::nullopt;
    if (!library) {
        // Only a known size below the library's length gets the too-short text; any other failure
        // names the file as unreadable.
        const bool cutOff = fileSize >= 0 && fileSize < kFontLibraryBytes;
        prompter.critical(cutOff ? fontFileTooShortText(fileSize)
                                 : QStringLiteral("无法读取字库文件：") + QFileInfo(path).fileName(),
                          kErrorTitle);
        return m_context.guard.refused(what, everyDevice);
    }
    file.close();

    LineCommand command = m_context.guard.command(what);
    command.target = everyDevice;
    command.summary = QFileInfo(path).fileName();
    // The library bytes are carried into the run, and the file is closed before queueing.
    command.run = [library = *library](LineSession& session) {
        // Stopped between blocks only, so the message can say exactly how many blocks are stored.
        session.cancelBetweenStepsOnly();
        BlockPace pace(session.link(), session.clock());
        session.showProgress(QStringLiteral("正在下载字库，请稍候……"));
        // The transfer estimate passed in is ignored; the text always comes from the block pace.
        session.followTransfer([&pace](const TransferEstimate&) { return pace.detail(); });
        FontLibraryDownloader downloader(session.link(), session.clock());
        // Called before each block: the pace restarts on it, and returning false stops the
        // download before that block is sent.
        downloader.setBeforeBlock([&](int block) {
            pace.startBlock(block);
            session.setDetail(pace.detail());
            session.setCount(block, kFontBlocks);
            return !session.cancelled();
        });
        const FontDownloadResult result = downloader.run(library);
        session.hideProgress();

        Prompter& prompter = session.prompter();
        switch (result.end) {
        case FontDownloadEnd::Complete:
            prompter.critical(QStringLiteral("下载完成"), QStringLiteral("ok"));
            return session.result(Outcome::Confirmed);
        case FontDownloadEnd::NotAcknowledged:
            prompter.critical(fontBlockErrorText(result.block), kErrorTitle);
            return session.result(Outcome::ReplyError);
        case FontDownloadEnd::Cancelled:
            prompter.inform(fontCancelledText(result.block), MsgIcon::Exclamation, QStringLiteral("字库下载已取消"));
            // result.block gives how many blocks were sent before the stop.
            return CommandResult::of(Outcome::Cancelled,
                                     QStringLiteral("已发送 %1/%2 块").arg(result.block).arg(kFontBlocks));
        // A link failure falls through to a refusal, without a box from here.
        case FontDownloadEnd::LinkFailed: break; // the link has told the operator
        }
        return session.result(Outcome::Refused);
    };
    m_context.guard.submit(std::move(command));
}
