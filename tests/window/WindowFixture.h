#pragma once

#include "common/Clock.h"
#include "LineWait.h"
#include "common/ProgramDirs.h"
#include "link/PortMap.h"
#include "ui/widgets/Controls.h"
#include "ui/shell/Form1.h"

#include "FileBytes.h"
#include "RecordingPrompter.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

// The main window in a program folder of its own, with the operator played by a RecordingPrompter.
class WindowTest : public ::testing::Test
{
protected:
    WindowTest() : dirs(home.path()) { dirs.ensureSaveDir(); }

    // The shipped layout unless a test asks for the full one: most window tests check the documented
    // places and visibility.
    Form1& start(WindowLayout layout = WindowLayout::Shipped)
    {
        form = std::make_unique<Form1>(Form1Services{prompter, clock, ports, dirs, layout});
        form->load();
        return *form;
    }
    template <typename T> T* find(const char* name) const { return form->findChild<T*>(QLatin1String(name)); }
    // Lets the window run until every command it queued has ended.
    void waitForLine() { waitForLinesIdle(form->lines()); }

    void write(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(writeFileBytes(dirs.saveFile(name), bytes)); }
    QByteArray read(const QString& name) const { return readFileBytes(dirs.saveFile(name)); }
    QString editorText(const char* name) const
    {
        if (auto* holder = find<QTextEdit>(name))
            return Controls::editorText(holder);
        return Controls::editorText(find<QPlainTextEdit>(name));
    }

    QTemporaryDir home;
    ProgramDirs dirs;
    RecordingPrompter prompter;
    SystemClock clock;
    PortMap ports;
    std::unique_ptr<Form1> form;
};
