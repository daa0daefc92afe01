/*
 * Holds the ten scroll parameters: eight are combo lists indexed by `ScrollList`, and two
 * (vertical line and pause) are typed. `choice` checks them into a `ScrollParameterChoice`.
 * `SetScrollParameters` queues a line command that writes the address frame and then the parameter
 * block, and after a report that went out it may keep the choice in GDCS.txt. `opened` loads that
 * file back into the lists and line, and `previewWrites` builds the same two writes without
 * prompting, reading the file until the panel has been opened.
 */
#include "ui/panels/scroll/ScrollParametersPanel.h"

#include "common/NotePrompter.h"
#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "engine/LineSession.h"
#include "link/SerialLink.h"
#include "ui/shell/AddressSource.h"
#include "ui/shell/CommandGuard.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/InputRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kErrorTitle = QStringLiteral("错误");
const QString kGdcsFile = QStringLiteral("GDCS.txt");

// The ten parameters in label order; `list` is the Combo7 index, -1 for the two typed fields.
struct Parameter
{
    const char* caption;
    int list;
};
// The array position is the caption's label index; `list` picks the combo slot. The two -1
// entries, 1 and 9, are the line and pause fields.
constexpr Parameter kParameters[10] = {
    {"滚动次数", 0},       {"滚动垂直位置", -1}, {"字符亮度", 1}, {"背景条效果", 2}, {"背景条上部高度", 3},
    {"背景条下部高度", 4}, {"滚动速度", 5},      {"水平偏移", 6}, {"视频选择", 7},   {"循环间歇时间(秒)", -1},
};

// The top and bottom bar heights share one list; a value outside the enum gives an empty list.
QStringList listEntries(int list)
{
    switch (ScrollList(list)) {
    case ScrollList::Count: return FormLists::scrollCounts();
    case ScrollList::Brightness: return FormLists::scrollBrightness();
    case ScrollList::Background: return FormLists::backgrounds();
    case ScrollList::BarTop:
    case ScrollList::BarBottom: return FormLists::numbers(0, 45);
    case ScrollList::Speed: return FormLists::scrollSpeeds();
    case ScrollList::Offset: return FormLists::numbers(0, 63);
    case ScrollList::Video: return FormLists::videoInputs();
    }
    return {};
}

} // namespace

ScrollParametersPanel::ScrollParametersPanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame15"), QStringLiteral("滚动参数设置"), 120, 1260, 9255, 2430);
    // Two rows of five parameters, each caption above its control.
    constexpr int kColumnWidth = 1800;
    // Column is i % 5 and row is i < 5. For example, i = 7 sits at left 120 + 2 * 1800 = 3720 and
    // top 1020, with its list 270 below.
    for (int i = 0; i < 10; ++i) {
        const int left = 120 + (i % 5) * kColumnWidth;
        const int top = i < 5 ? 300 : 1020;
        // Captions stay empty until `opened` fills them.
        m_labels[i] = label(m_frame, QStringLiteral("Label12(%1)").arg(i), QString(), left, top, kColumnWidth - 100, 255);
        const int list = kParameters[i].list;
        if (list >= 0) {
            m_lists[list] = Controls::list(m_frame, QStringLiteral("Combo7(%1)").arg(list), listEntries(list), left,
                                           top + 270, kColumnWidth - 200);
            m_lists[list]->setCurrentIndex(kScrollListDefaults[size_t(list)]);
        }
    }
    // Placed under captions 1 (column 1, 300 + 270) and 9 (column 4, 1020 + 270), matching the -1
    // entries.
    m_line = field(m_frame, QStringLiteral("Text16"), QStringLiteral("400"), 120 + kColumnWidth, 570, 1000, 330);
    m_pause = field(m_frame, QStringLiteral("Text17"), QStringLiteral("30"), 120 + 4 * kColumnWidth, 1290, 1000, 330);
    m_keep = check(m_frame, QStringLiteral("Check6"), QStringLiteral("保存"), 5520, 1860, 1200, 330);
    m_keep->setChecked(true);
    m_set = button(m_frame, QStringLiteral("Command45"), QStringLiteral("设置参数"), 7320, 1800, 1600, 450);
    m_frame->hide();

    bindInputRule(m_line, m_context.prompter);
    bindInputRule(m_pause, m_context.prompter);
    connect(m_set, &QPushButton::clicked, this, &ScrollParametersPanel::SetScrollParameters);
    m_context.guard.addCommandControl(m_set);
    // A scrolling caption's preview moves as these say.
    for (QComboBox* list : m_lists)
        connect(list, &QComboBox::currentIndexChanged, this, &WorkPanel::previewChanged);
    for (QLineEdit* f : {m_line, m_pause})
        connect(f, &QLineEdit::textChanged, this, &WorkPanel::previewChanged);
}

// `m_opened` tells `previewWrites` that the lists now show what was kept. A missing or unreadable
// file shows the defaults, and the pause field is never loaded from the file.
void ScrollParametersPanel::opened()
{
    m_opened = true;
    for (int i = 0; i < 10; ++i)
        m_labels[i]->setText(QString::fromUtf8(kParameters[i].caption));

    const QString path = m_context.dirs.saveFile(kGdcsFile);
    if (!QFileInfo::exists(path)) {
        showDefaults();
        return;
    }
    const std::optional<KeptScrollParameters> saved = kept();
    if (!saved) {
        // A file the panel did not write (cut short, edited by hand) is not applied.
        qWarning("%s does not hold the scroll parameters; the panel shows the defaults", qPrintable(path));
        showDefaults();
        return;
    }
    for (int i = 0; i < kScrollListCount; ++i)
        m_lists[i]->setCurrentIndex(saved->lists[size_t(i)]);
    m_line->setText(QString::number(saved->line));
}

// The lines are joined with no separator before parsing; nullopt when the file cannot be read or
// parsed.
std::optional<KeptScrollParameters> ScrollParametersPanel::kept() const
{
    const std::optional<QStringList> lines = TextFile::readLines(m_context.dirs.saveFile(kGdcsFile));
    return lines ? parseGdcs(lines->join(QString())) : std::nullopt;
}

// A quiet prompter makes bad input produce an empty list instead of a dialog.
QList<QByteArray> ScrollParametersPanel::previewWrites()
{
    NotePrompter quiet;
    std::optional<ScrollParameterChoice> c = choice(quiet);
    if (!c)
        return {};
    // Until the panel opens its lists show the defaults, not what the operator kept.
    if (!m_opened) {
        if (const std::optional<KeptScrollParameters> saved = kept()) {
            c->lists = saved->lists;
            c->line = saved->line;
        }
    }
    // The preview uses a default-constructed address target.
    return {scrollParametersFrame(AddressTarget{}), scrollParametersBlock(*c)};
}

void ScrollParametersPanel::showDefaults()
{
    // The typed line and pause stay as they are.
    for (int i = 0; i < kScrollListCount; ++i)
        m_lists[i]->setCurrentIndex(kScrollListDefaults[size_t(i)]);
}

std::optional<ScrollParameterChoice> ScrollParametersPanel::choice()
{
    return choice(m_context.prompter);
}

// Each failed check prompts once and returns nullopt; a list with no current item (-1) counts as
// index 0.
std::optional<ScrollParameterChoice> ScrollParametersPanel::choice(Prompter& prompter)
{
    if (m_line->text().isEmpty()) {
        prompter.critical(QStringLiteral("滚动垂直位置的参数不能为空"), kErrorTitle);
        return std::nullopt;
    }
    // The entry rules let a negative number or an empty pause through; no parameter byte carries those.
    const std::optional<qint64> line = TextFile::parseRounded(m_line->text());
    if (!line || *line < 0 || *line > kMaxScrollLine) {
        prompter.critical(QStringLiteral("滚动垂直位置必须为0-590的十进制数"), kErrorTitle);
        return std::nullopt;
    }
    const std::optional<qint64> pause = TextFile::parseRounded(m_pause->text());
    if (!pause || *pause < 0 || *pause > kMaxScrollPause) {
        prompter.critical(QStringLiteral("循环间隔时间必须为0-60000的十进制数"), kErrorTitle);
        return std::nullopt;
    }
    ScrollParameterChoice c;
    for (int i = 0; i < kScrollListCount; ++i)
        c.lists[size_t(i)] = std::max(0, m_lists[i]->currentIndex());
    c.line = int(*line);
    c.pauseSeconds = int(*pause);
    c.keep = m_keep->isChecked();
    return c;
}

// Refused when the input is invalid or no address resolves. The save folder is made before the
// command is queued.
void ScrollParametersPanel::SetScrollParameters()
{
    const QString what = QStringLiteral("设置滚动参数");
    const std::optional<ScrollParameterChoice> c = choice();
    if (!c)
        return m_context.guard.refused(what);
    m_context.dirs.ensureSaveDir();
    const std::optional<AddressTarget> to = m_context.addresses.resolve();
    if (!to)
        return m_context.guard.refused(what);
    LineCommand command = m_context.guard.command(what);
    command.target = targetText(*to);
    // The command runs later in a line session, so it captures the target and the finished block
    // by value. Failing to open the port gives Refused; the output is drained only when both
    // writes succeed, and the port is always closed.
    command.run = [to = *to, block = scrollParametersBlock(*c)](LineSession& session) {
        SerialLink& link = session.link();
        if (!link.OpenPort())
            return session.result(Outcome::Refused);
        if (link.WriteBytes(scrollParametersFrame(to)) && link.WriteBytes(block))
            link.DrainOutput();
        link.ClosePort();
        // The devices do not confirm their scroll parameters.
        return session.result(Outcome::Unconfirmed);
    };
    QPointer<ScrollParametersPanel> self(this);
    m_context.guard.submit(std::move(command), [self, c = *c](const CommandReport& report) {
        if (!self || !wentOut(report.result.outcome))
            return;
        // The file keeps what the operator chose: yellow stays yellow over the background picked.
        if (c.keep)
            self->m_context.dirs.saveText(kGdcsFile, gdcsText(c));
        // After each command that went out, the background list shows `sentBackground(c)`, saved
        // or not.
        self->m_lists[int(ScrollList::Background)]->setCurrentIndex(sentBackground(c));
    });
}
