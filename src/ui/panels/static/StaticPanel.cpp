#include "ui/panels/static/StaticPanel.h"

#include "ui/shell/PanelContext.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/FormLists.h"
#include "ui/widgets/InputRules.h"
#include "ui/widgets/TextHolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

StaticPanel::StaticPanel(QWidget* form, PanelContext& context) : WorkPanel(form), m_context(context)
{
    using namespace Controls;
    m_frame = Controls::frame(form, QStringLiteral("Frame12"), QStringLiteral("图形、文字编辑下载"), 120, 1260, 9255, 3980);
    m_editor = Controls::editor(m_frame, QStringLiteral("RichTextBox4"), 120, 300, 5000, 1350);
    auto* clear = clickLabel(m_frame, QStringLiteral("Label15"), QStringLiteral("<< 清除"), 5200, 300, 900, 255);
    connect(clear, &ClickLabel::clicked, m_editor, &QPlainTextEdit::clear);
    m_font = list(m_frame, QStringLiteral("Combo16"), {}, 6300, 300, 2800);
    m_dotSize = field(m_frame, QStringLiteral("Text12"), QStringLiteral("48"), 6300, 700, 600, 300);
    m_lineSpacing = list(m_frame, QStringLiteral("Combo4"), FormLists::numbers(0, 16), 7000, 700, 700);
    m_shift = list(m_frame, QStringLiteral("Combo15"), {}, 7800, 700, 1300);
    m_heightIncrease = list(m_frame, QStringLiteral("Combo17"), {}, 6300, 1100, 1300);
    m_bold = check(m_frame, QStringLiteral("Check4"), QStringLiteral("粗体"), 7800, 1100, 900, 300);
    m_background = list(m_frame, QStringLiteral("Combo13"), FormLists::backgrounds(), 120, 1800, 2000);
    m_brightness = list(m_frame, QStringLiteral("Combo27"), FormLists::pictureBrightness(), 2200, 1800, 1500);
    m_savePosition = list(m_frame, QStringLiteral("Combo14"), FormLists::savePositions(), 3800, 1800, 1500);
    m_savePosition->hide();
    m_x = field(m_frame, QStringLiteral("Text22"), QStringLiteral("8"), 120, 2300, 700, 300);
    m_y = field(m_frame, QStringLiteral("Text9"), QStringLiteral("80"), 900, 2300, 700, 300);
    m_grayAdjustment = field(m_frame, QStringLiteral("Text23"), QStringLiteral("0"), 1700, 2300, 700, 300);
    for (QLineEdit* f : {m_dotSize, m_x, m_y, m_grayAdjustment})
        bindInputRule(f, context.prompter);
    m_frame->hide();
}

void StaticPanel::initialise(const QStringList& fonts)
{
    m_background->setCurrentIndex(16);
    m_savePosition->setCurrentIndex(0);
    m_lineSpacing->setCurrentIndex(5);
    m_brightness->setCurrentIndex(4);
    m_font->clear();
    m_font->addItems(fonts);
    if (m_font->count() > 0)
        m_font->setCurrentIndex(0);
    m_heightIncrease->clear();
    m_heightIncrease->addItems(FormLists::heightIncrease());
    m_heightIncrease->setCurrentIndex(0);
    m_shift->clear();
    m_shift->addItems(FormLists::shifts(QStringLiteral("上移"), QStringLiteral("下移")));
    m_shift->setCurrentIndex(20);
}

void StaticPanel::opened()
{
    TextHolder& holder = m_context.holder;
    holder.setWidth(m_editor->width());
    const QString text = Controls::editorText(m_editor);
    holder.setText(text);
    m_horizontalText = text;
}
