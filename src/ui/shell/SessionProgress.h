#pragma once

#include "content/StaticDownload.h"
#include "engine/LineSession.h"

// A download's please-wait window, shown by the command on its line: the text at once, and how far
// the data block has got once it goes out.
class SessionProgress final : public DownloadProgress
{
public:
    SessionProgress(LineSession& session, QString text) : m_session(session), m_text(std::move(text)) {}

    void show() override { m_session.showProgress(m_text); }
    void followBlock() override
    {
        m_session.showProgress(m_text);
        m_session.followTransfer();
    }
    void hide() override { m_session.hideProgress(); }

private:
    LineSession& m_session;
    QString m_text;
};
