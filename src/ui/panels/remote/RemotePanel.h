#pragma once

#include "engine/LineCommand.h"

#include <QWidget>

#include <functional>
#include <memory>

class Clock;
class HistoryLog;
class Lines;
class ProgramDirs;
class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RemoteDesk;
class RemoteServer;

// The window "远程": the server's switch, its address and token file, the guest page's QR code, and
// the guests' messages ("观众留言") waiting for the operator with how an approved one goes on air.
class RemotePanel : public QWidget
{
    Q_OBJECT
public:
    RemotePanel(Lines& lines, std::function<LinePlace()> place, HistoryLog* history, const ProgramDirs& dirs,
                Clock& clock, Prompter& prompter, QWidget* owner);
    ~RemotePanel() override;

    // Starts the server at "ADDRESS:PORT" with the token in `tokenFile` (empty: the settings
    // folder's own, made when missing). False after saying why in the window.
    bool startServer(const QString& address, const QString& tokenFile = QString());
    void stopServer();
    RemoteServer& server() { return *m_server; }
    RemoteDesk& desk() { return *m_desk; }
    void showAndRaise();

    // The token file the window makes in the settings folder.
    static QString defaultTokenFile(const ProgramDirs& dirs);

private:
    void build();
    void reload();
    void selectionChanged();
    void approve();
    void reject();
    void rulesChanged();
    quint64 selectedId() const;

    const ProgramDirs& m_dirs;
    Prompter& m_prompter;
    std::unique_ptr<RemoteDesk> m_desk;
    std::unique_ptr<RemoteServer> m_server;
    QString m_tokenFile;

    QGroupBox* m_remoteBox = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_qr = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_approve = nullptr;
    QPushButton* m_reject = nullptr;
    QCheckBox* m_auto = nullptr;
    QLineEdit* m_blocked = nullptr;
    QLineEdit* m_pin = nullptr;
    QComboBox* m_font = nullptr;
    QLineEdit* m_target = nullptr;
    QLineEdit* m_seconds = nullptr;
};
