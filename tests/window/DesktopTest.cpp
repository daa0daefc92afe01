// The program as a Linux desktop citizen: Qt's own texts in Chinese, and a port list that says
// which device each entry stands for and whether it is there.
#include "ui/widgets/PortListView.h"
#include "ui/widgets/QtChinese.h"

#include "PtyPair.h"
#include "WindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

TEST(QtChinese, MessageBoxesAndTheFileDialogSpeakChinese)
{
    ASSERT_TRUE(QtChinese::install(*qApp)) << "Debian's qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("串口已被占用"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    // Qt's own file dialog, the one the desktop shows when it brings none of its own.
    QFileDialog dialog(nullptr, QString(), QDir::tempPath(), QStringLiteral("Pictures (*.bmp *.jpg)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    QStringList buttons;
    for (const QDialogButtonBox* row : dialog.findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* b : row->buttons())
            buttons.append(b->text().remove(QLatin1Char('&')));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开(O)"), QStringLiteral("取消")}))
        << buttons.join(QLatin1Char(' ')).toStdString();
}

class PortList : public WindowTest
{
protected:
    QComboBox* openList()
    {
        find<QPushButton>("Command10")->click();
        auto* list = find<QComboBox>("Combo1");
        list->hidePopup();
        return list;
    }
    static QString detail(QComboBox* list, int row) { return list->itemData(row, PortListView::DetailRole).toString(); }
    static QVariant present(QComboBox* list, int row) { return list->itemData(row, PortListView::PresentRole); }

    PtyPair pty;
};

TEST_F(PortList, ShowsWhatEachEntryStandsForReadAfreshAtEachOpening)
{
    QTemporaryDir nodes;
    const QString later = nodes.filePath("ttyUSB-later");
    ports.set(1, pty.slavePath());
    ports.set(2, later);
    ports.set(3, QStringLiteral("rfc2217://127.0.0.1:4001"));
    start();
    QComboBox* list = openList();

    // The entries keep their texts: script mode and COM.TXT know the list by them.
    EXPECT_EQ(list->itemText(0), QStringLiteral("关闭"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("COM1"));
    EXPECT_TRUE(detail(list, 0).isEmpty());
    EXPECT_EQ(detail(list, 1), pty.slavePath() + QStringLiteral("（伪终端）  已接入"));
    EXPECT_EQ(present(list, 1), QVariant(true));
    EXPECT_EQ(detail(list, 2), later + QStringLiteral("  未接入"));
    EXPECT_EQ(present(list, 2), QVariant(false));
    EXPECT_EQ(detail(list, 3), QStringLiteral("rfc2217://127.0.0.1:4001（网络串口，RFC 2217）"));
    EXPECT_FALSE(present(list, 3).isValid()); // a network address is not probed
    // Unmapped entries show their default nodes (what this machine has there is the unit tests' part).
    EXPECT_TRUE(detail(list, 12).startsWith(QStringLiteral("/dev/ttyS3"))) << detail(list, 12).toStdString();
    EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), detail(list, 1));
    // The drop-down is wide enough for the details, wider than the button it opens under.
    const QFontMetrics fm(list->view()->font());
    EXPECT_GE(list->view()->minimumWidth(), fm.horizontalAdvance(QStringLiteral("COM12 ") + detail(list, 2)));
    EXPECT_GT(list->view()->minimumWidth(), list->width());

    // An adapter plugged in after the first opening.
    QFile node(later);
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    list = openList();
    EXPECT_EQ(detail(list, 2), later + QStringLiteral("  已接入"));
    EXPECT_EQ(present(list, 2), QVariant(true));
    EXPECT_TRUE(prompter.messages.isEmpty());
}

} // namespace
