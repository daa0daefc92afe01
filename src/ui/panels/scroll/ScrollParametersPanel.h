#pragma once

#include "ui/shell/WorkPanel.h"

struct PanelContext;
class QGroupBox;
class QWidget;

// The scroll parameter panel Frame15: how the devices scroll their caption.
class ScrollParametersPanel : public WorkPanel
{
    Q_OBJECT
public:
    ScrollParametersPanel(QWidget* form, PanelContext& context);

    QGroupBox* frame() const override { return m_frame; }

private:
    PanelContext& m_context;
    QGroupBox* m_frame;
};
