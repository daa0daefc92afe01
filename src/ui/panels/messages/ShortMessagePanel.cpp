#include "ui/panels/messages/ShortMessagePanel.h"

#include "common/ProgramDirs.h"
#include "common/TextFile.h"
#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {
// The short message font defaults to entry 50 of the installed fonts.
constexpr int kDefaultFontEntry = 50;
} // namespace

ShortMessagePanel::ShortMessagePanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame10"), QStringLiteral("编辑滚动图文短信"), 120, 1260, 9255, 2430);
    // The editor keeps each message line whole: its lines are what gets rendered.
    m_editor = Controls::editor(m_frame, QStringLiteral("Text7"), 120, 360, 6755, 1230);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_fontLabel = label(m_frame, QStringLiteral("Label13"), QStringLiteral("字体"), 6975, 560, 400, 255);
    m_font = list(m_frame, QStringLiteral("Combo11"), {}, 7375, 560, 1800);
    m_size = list(m_frame, QStringLiteral("Combo10(0)"), FormLists::characterSizes(), 120, 2060, 1100);
    m_shift = list(m_frame, QStringLiteral("Combo10(1)"), FormLists::numbers(-10, 10), 1320, 2060, 1500);
    m_zoom = list(m_frame, QStringLiteral("Combo10(2)"), FormLists::numbers(1, 30), 2920, 2060, 1100);
    m_slot = list(m_frame, QStringLiteral("Combo10(3)"), FormLists::numbers(1, 30), 4120, 2060, 800);
    m_frame->hide();

    m_modelFrame = Controls::frame(form, QStringLiteral("Frame11"), QStringLiteral("产品型号"), 120, 4000, 3600, 400);
    m_models[0] = option(m_modelFrame, QStringLiteral("Option4(0)"), QStringLiteral("Type-A"), 60, 100, 1100, 270);
    m_models[1] = option(m_modelFrame, QStringLiteral("Option4(1)"), QStringLiteral("Type-B"), 1200, 100, 1100, 270);
    m_models[2] = option(m_modelFrame, QStringLiteral("Option4(2)"), QStringLiteral("Type-C"), 2400, 100, 1100, 270);
    m_models[1]->setChecked(true);
    m_modelFrame->hide();
    for (int i = 0; i < 3; ++i)
        connect(m_models[i], &QRadioButton::clicked, this, [this, i] { chooseModel(i); });
}

void ShortMessagePanel::initialise(const QStringList& fonts)
{
    m_font->clear();
    m_font->addItems(fonts);
    // With fewer than 51 fonts installed the default falls back to the last one.
    if (m_font->count() > 0)
        m_font->setCurrentIndex(std::min(kDefaultFontEntry, m_font->count() - 1));
    m_size->setCurrentIndex(0);
    m_shift->setCurrentIndex(10);
    m_zoom->setCurrentIndex(10);
}

void ShortMessagePanel::restoreSettings()
{
    const std::optional<QString> model = TextFile::readFirstLine(m_context.dirs.saveFile(QStringLiteral("xinghao.txt")));
    if (!model)
        return;
    const int index = *model == QLatin1String("0") ? 0 : *model == QLatin1String("1") ? 1 : 2;
    m_models[index]->setChecked(true);
    chooseModel(index);
}

void ShortMessagePanel::chooseModel(int index)
{
    const bool adjustable = index == 0;
    m_shift->setEnabled(adjustable);
    m_zoom->setEnabled(adjustable);
    emit adjustableChanged(adjustable);
    m_context.dirs.saveText(QStringLiteral("xinghao.txt"), QString::number(index));
}

void ShortMessagePanel::opened()
{
    m_editor->show();
}
