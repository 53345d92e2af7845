// The system's file dialogs, answered by typing a name as a user would.

#include "TApplication.h"
#include "TFileDialogs.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
// Answers the next file dialog from inside its loop, as a user would: once it shows its
// directory, looks at it, types the name, and presses Enter when the dialog takes it. A
// dialog that never gets there is rejected after a while, so that the test fails.
void AnswerFileDialog(std::function<void(QFileDialog&)> inspect, const QString& name)
{
    auto* poll = new QTimer(qApp);
    auto polls = std::make_shared<int>(0);
    auto typed = std::make_shared<bool>(false);
    // The dialog this answer is for: the first one seen; no later one is touched.
    auto answered = std::make_shared<QPointer<QFileDialog>>();
    QObject::connect(
        poll, &QTimer::timeout, qApp,
        [poll, inspect, name, polls, typed, answered]
        {
            if (*typed && !*answered)
            {
                poll->deleteLater();
                return;
            }
            if (!*answered)
                *answered = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QFileDialog* dialog = answered->data();
            if (++*polls > 2000)
            {
                if (dialog)
                    dialog->reject();
                poll->deleteLater();
                return;
            }
            if (!dialog || !dialog->isVisible())
            {
                if (*typed)
                    poll->deleteLater();
                return;
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            if (!edit || !buttons)
                return;
            if (!*typed)
            {
                // Ready once it has read its directory (the tests' directories hold a file).
                auto* model = dialog->findChild<QFileSystemModel*>();
                if (!model ||
                    model->rowCount(model->index(dialog->directory().absolutePath())) == 0)
                    return;
                // The user types into the file name field of the active dialog.
                if (!dialog->isActiveWindow())
                {
                    dialog->activateWindow();
                    return;
                }
                edit->setFocus(Qt::OtherFocusReason);
                inspect(*dialog);
                edit->clear();
                QTest::keyClicks(edit, name);
                *typed = true;
                return;
            }
            // The completion list the field opens is put away first.
            if (QWidget* popup = QApplication::activePopupWidget())
            {
                QTest::keyClick(popup, Qt::Key_Escape);
                return;
            }
            QPushButton* accept = buttons->button(QDialogButtonBox::Open)
                                      ? buttons->button(QDialogButtonBox::Open)
                                      : buttons->button(QDialogButtonBox::Save);
            if (accept && accept->isEnabled())
                QTest::keyClick(edit, Qt::Key_Return);
        });
    poll->start(5);
}
} // namespace

TEST(TFileDialogs, FiltersBecomeNameFiltersWithEveryFileForStarDotStar)
{
    EXPECT_EQ(FileDialogNameFilters("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
              (std::vector<std::string>{"Text Files (*.txt)", "All Files (*)"}));
    EXPECT_EQ(FileDialogNameFilters("All Files|*.*|Text Files (*.txt)|*.txt"),
              (std::vector<std::string>{"All Files (*)", "Text Files (*.txt)"}));
    EXPECT_EQ(FileDialogNameFilters("Sources|*.cpp;*.h"),
              std::vector<std::string>{"Sources (*.cpp *.h)"});
    EXPECT_TRUE(FileDialogNameFilters("").empty());
}

TEST(TSystemOpenDialog, StartsInThePresetDirectoryAndAnswersTheChosenFullName)
{
    TTemporaryDirectory directory;
    WriteFileBytes(directory.File("notes"), "text");
    TSystemOpenDialog dialog(nullptr);
    dialog.SetFileName(directory.Path() + "/*.*");
    dialog.SetFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    dialog.SetFilterIndex(2);
    dialog.SetTitle("Open File");
    QString shownDirectory;
    QString shownFilter;
    QString shownTitle;
    AnswerFileDialog(
        [&](QFileDialog& d)
        {
            shownDirectory = d.directory().absolutePath();
            shownFilter = d.selectedNameFilter();
            shownTitle = d.windowTitle();
        },
        "notes");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.GetFileName(), directory.File("notes"));
    EXPECT_EQ(shownDirectory, QDir(QString::fromStdString(directory.Path())).absolutePath());
    EXPECT_EQ(shownFilter, "All Files (*)");
    EXPECT_EQ(shownTitle, "Open File");
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
}

TEST(TSystemSaveDialog, DoesNotAskBeforeReplacingAFile)
{
    TTemporaryDirectory directory;
    WriteFileBytes(directory.File("old.txt"), "text");
    TSystemSaveDialog dialog(nullptr);
    dialog.SetFileName(directory.File("new.lng"));
    dialog.SetFilter("All Files|*.*|Text Files (*.txt)|*.txt");
    QString proposed;
    AnswerFileDialog(
        [&](QFileDialog& d)
        {
            auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
            proposed = edit ? edit->text() : QString();
        },
        "old.txt");
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(proposed, "new.lng");
    EXPECT_EQ(dialog.GetFileName(), directory.File("old.txt"));
}
