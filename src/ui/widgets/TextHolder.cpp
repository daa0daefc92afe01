#include "ui/widgets/TextHolder.h"

#include "imaging/TextRaster.h"
#include "ui/widgets/Controls.h"

#include <QTextEdit>

TextHolder::TextHolder(QWidget* form)
{
    m_field = Controls::holder(form, QStringLiteral("Text13"), 120, 3480, 5000, 1350);
    m_field->hide();
}

QString TextHolder::text() const
{
    return Controls::editorText(m_field);
}

void TextHolder::setText(const QString& text)
{
    // Nothing watches the holder, and laying out a long text again costs milliseconds each time
    // (start-up sets the same text several times over).
    if (text == Controls::editorText(m_field))
        return;
    Controls::setEditorText(m_field, text);
}

void TextHolder::setWidth(int widthPx)
{
    // Each new width lays the text out again.
    if (widthPx == m_field->width() && widthPx == m_field->lineWrapColumnOrWidth())
        return;
    Controls::setHolderWidth(m_field, widthPx);
}

int TextHolder::width() const
{
    return m_field->width();
}

QStringList TextHolder::lines() const
{
    return EditLines(m_field->document());
}
