// The help window: panels of an HTML help file found by their context number.

#include "TApplication.h"
#include "TForm.h"
#include "THelpWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A help file whose panels lie far apart, so that showing one must scroll.
std::string HelpText()
{
    // The anchors' names are the context numbers. Context 2 has its anchor around the heading's
    // text and context 6 an empty anchor in front of the heading, so both ways of marking a panel
    // are covered. Filler after the last panel leaves room to scroll it to the top.
    std::string filler;
    for (int i = 0; i < 80; ++i)
        filler += "<p>Filler line " + std::to_string(i) + "</p>\n";
    return "<html><body><h1>Text Editor</h1>\n" + filler +
           "<h2><a name=\"2\">Find panel</a></h2>\n" + filler +
           "<a name=\"6\"></a><h2>Keys panel</h2>\n" + filler + "</body></html>\n";
}

// The file and the title are in place before the window is opened. Help is declared after
// Directory and so destroyed first, while the file still exists. Open may give null, hence the
// check of Help at the start of a test.
struct TFixture
{
    TTemporaryDirectory Directory;
    std::unique_ptr<THelpWindow> Help;

    TFixture()
    {
        WriteFileBytes(Directory.File("qe.hlp"), HelpText());
        Application->SetHelpTitle("Text Editor Help");
        Help.reset(THelpWindow::Open(Directory.File("qe.hlp")));
    }
};
} // namespace

TEST(THelpWindow, ShowsThePanelOfAContextAtTheTop)
{
    TFixture f;
    ASSERT_TRUE(f.Help);
    // Context 6 comes first, so that showing 2 has to scroll back up.
    for (const auto& [context, heading] : {std::pair{6, "Keys panel"}, std::pair{2, "Find panel"}})
    {
        EXPECT_TRUE(f.Help->HasContext(context));
        f.Help->ShowContext(context);
        QTextBrowser* browser = f.Help->Browser();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
        EXPECT_TRUE(browser->isVisible());
        EXPECT_EQ(browser->windowTitle().toStdString(), "Text Editor Help");
        EXPECT_GT(browser->verticalScrollBar()->value(), 0);
        EXPECT_EQ(TopTextLine(browser), heading) << "context " << context;
    }
}

TEST(THelpWindow, ContentsShowsTheStartAndAnUnknownContextToo)
{
    TFixture f;
    ASSERT_TRUE(f.Help);
    QTextBrowser* browser = f.Help->Browser();
    f.Help->ShowContext(6);
    // Scrolling away beforehand makes the return to the start visible; the same is done again
    // before the unknown context 99.
    f.Help->Contents();
    EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopTextLine(browser), "Text Editor");

    f.Help->ShowContext(6);
    EXPECT_FALSE(f.Help->HasContext(99));
    f.Help->ShowContext(99);
    EXPECT_EQ(TopTextLine(browser), "Text Editor");
}

TEST(THelpWindow, AnUnreadableFileGivesNoHelpWindow)
{
    TTemporaryDirectory directory;
    EXPECT_FALSE(THelpWindow::CanRead(directory.File("missing.hlp")));
    EXPECT_EQ(THelpWindow::Open(directory.File("missing.hlp")), nullptr);
    EXPECT_FALSE(THelpWindow::CanRead(directory.Path())) << "a directory is no help file";
    EXPECT_EQ(THelpWindow::Open(directory.Path()), nullptr);
    WriteFileBytes(directory.File("qe.hlp"), HelpText());
    EXPECT_TRUE(THelpWindow::CanRead(directory.File("qe.hlp")));
}

TEST(THelpWindow, AFileWithoutReadPermissionIsUnreadable)
{
    TTemporaryDirectory directory;
    const std::string file = directory.File("secret.hlp");
    WriteFileBytes(file, HelpText());
    // Mode 0600 shuts out the unprivileged child, while 0755 on the directory lets it reach the
    // file, so a refusal comes from the file itself.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);
    if (geteuid() != 0)
    {
        ASSERT_EQ(chmod(file.c_str(), 0000), 0);
        EXPECT_FALSE(THelpWindow::CanRead(file));
        return;
    }
    // As root every file is readable; a child without privileges tries instead.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group has to change first, because a process that has given up root may no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        // _exit ends the child without running the exit handlers and buffer flushes it inherited
        // from the test process.
        _exit(THelpWindow::CanRead(file) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was readable; 2: privileges not dropped";
}

TEST(THelpWindow, TakesInputWhileAModalDialogAsksForHelp)
{
    TFixture f;
    ASSERT_TRUE(f.Help);
    TDialog dialog(nullptr);
    dialog.SetWindowPos(100, 100, 200, 120);
    int before = -1;
    int after = -1;
    // ShowModal blocks, so the steps are queued beforehand and run inside the dialog's own event
    // loop.
    QTimer::singleShot(0, qApp,
                       [&]
                       {
                           f.Help->ShowContext(2);
                           QTextBrowser* browser = f.Help->Browser();
                           // ADD_FAILURE records the failure and goes on, so SetModalResult is
                           // still reached; returning early would leave ShowModal waiting.
                           if (!QTest::qWaitForWindowExposed(browser))
                               ADD_FAILURE() << "the help window did not show";
                           before = browser->verticalScrollBar()->value();
                           // The key goes to the window rather than the widget, so it takes the
                           // path on which Qt holds back input for windows blocked by a modal one.
                           QTest::keyClick(browser->windowHandle(), Qt::Key_PageDown);
                           after = browser->verticalScrollBar()->value();
                           dialog.SetModalResult(mrOK);
                       });
    EXPECT_EQ(dialog.ShowModal(), mrOK);
    EXPECT_GT(before, 0);
    EXPECT_GT(after, before) << "the key reached the help window";
}
