#include "ui/panels/fontlibrary/FontLibraryDownload.h"

#include "common/Clock.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "content/FontLibrary.h"
#include "link/SerialLink.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/windows/Form2.h"
#include "ui/windows/SecondaryWindow.h"

#include <QCoreApplication>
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
        const qint64 perBlock = m_block > 0 ? (m_blockStartMs - m_startMs) / m_block
                                            : m_link.msOnLine(5 + kFontBlockSize) + kFontBlockPauseMs;
        const qint64 inBlock = m_clock.nowMs() - m_blockStartMs;
        const qint64 leftMs = std::max<qint64>(0, perBlock - inBlock) + perBlock * (kFontBlocks - 1 - m_block);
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
}

void FontLibraryDownload::download()
{
    m_context.guard.run(QStringLiteral("下载字库"), [this](CommandGuard::Scope& scope) {
        scope.setTargetText(QStringLiteral("广播"));
        Prompter& prompter = m_context.prompter;
        const QString path = prompter.openFile({QStringLiteral("All files (*.bin)"), m_context.dirs.programDir()});
        if (path.isEmpty())
            return;
        emit fileChosen(path);
        if (!QFileInfo(path).isFile())
            return;

        QFile file(path);
        qint64 fileSize = -1;
        const std::optional<QByteArray> library =
            file.open(QIODevice::ReadOnly) ? readFontLibrary(&file, &fileSize) : std::nullopt;
        if (!library) {
            const bool cutOff = fileSize >= 0 && fileSize < kFontLibraryBytes;
            prompter.critical(cutOff ? fontFileTooShortText(fileSize)
                                     : QStringLiteral("无法读取字库文件：") + QFileInfo(path).fileName(),
                              kErrorTitle);
            return;
        }
        file.close();

        SecondaryWindow& windows = m_context.windows;
        BlockPace pace(m_context.link, m_context.clock);
        windows.showProgress(QStringLiteral("正在下载字库，请稍候……"), &m_context.link, true);
        windows.setProgressDetailFormat([&pace](const TransferEstimate&) { return pace.detail(); });
        FontLibraryDownloader downloader(m_context.link, m_context.clock);
        downloader.setBeforeBlock([&](int block) {
            pace.startBlock(block);
            windows.setProgressDetail(pace.detail());
            QCoreApplication::processEvents();
            return !windows.cancelRequested();
        });
        const FontDownloadResult result = downloader.run(*library);
        windows.hideProgress();

        switch (result.end) {
        case FontDownloadEnd::Complete:
            scope.setAcknowledged();
            prompter.critical(QStringLiteral("下载完成"), QStringLiteral("ok"));
            break;
        case FontDownloadEnd::NotAcknowledged: prompter.critical(fontBlockErrorText(result.block), kErrorTitle); break;
        case FontDownloadEnd::Cancelled:
            prompter.inform(fontCancelledText(result.block), MsgIcon::Exclamation, QStringLiteral("字库下载已取消"));
            break;
        case FontDownloadEnd::LinkFailed: break; // the link has told the operator
        }
    });
}
