#pragma once

#include "content/StaticDownload.h"

#include <QString>

class SecondaryWindow;
class SerialLink;

// Form2 as the please-wait window of a download: the large label with the text, and once the data
// block goes out, how far it has got on the line and the time it still needs.
class ProgressWindow final : public DownloadProgress
{
public:
    ProgressWindow(SecondaryWindow& windows, const SerialLink& link, QString text);

    void show() override;
    void followBlock() override;
    void hide() override;

private:
    SecondaryWindow& m_windows;
    const SerialLink& m_link;
    QString m_text;
};
