// The help that ships with the program: a panel for every help context, and the help
// commands of the main window and the dialogs reaching it.

#include "FindFormUnit.h"
#include "MainFormFixture.h"
#include "TApplication.h"
#include "THelpWindow.h"
#include "TMenuItem.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <memory>
#include <set>
#include <string>

namespace
{
// Checks the built help file against the forms that refer to it, then asks for help as a user
// would and reads the first line of the panel shown. UsedHelpContexts gathers the context numbers
// from the form sources, and the first test looks each of them up in the file. The other tests
// find the help window among the application's top-level widgets by its object name, so they need
// no access to the code that opens it. Help windows are hidden and not destroyed between steps,
// which is why visibility counts in the search.
const char* const ShippedHelpFile = QE_BINARY_DIR "/editor/qe.hlp";

// Every help context a designed form or menu item names, and the keys help that the Help
// menu asks for in code.
std::set<int> UsedHelpContexts()
{
    std::set<int> contexts{6};
    // Multiline mode lets ^ and $ match at each line, so a line "  HelpContext = 2" gives 2, while
    // a line with anything after the number is passed over.
    static const QRegularExpression line(QStringLiteral(R"(^\s*HelpContext\s*=\s*(\d+)\s*$)"),
                                         QRegularExpression::MultilineOption);
    const QDir forms(QStringLiteral(QE_SOURCE_DIR "/editor/forms"));
    for (const QString& name : forms.entryList({QStringLiteral("*.frm")}, QDir::Files))
    {
        QFile file(forms.filePath(name));
        // The failure is recorded and the loop goes on; reading the unopened file gives no text
        // and so adds no numbers.
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = line.globalMatch(text); it.hasNext();)
            contexts.insert(it.next().captured(1).toInt());
    }
    // Being a set, it holds a context shared by several items once.
    return contexts;
}

// Gives null when no help window is visible, which the tests also use to show that none was
// opened.
QTextBrowser* ShownHelpWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("qeHelpWindow") && window->isVisible())
            return qobject_cast<QTextBrowser*>(window);
    return nullptr;
}

std::string ShownHelpTop()
{
    ProcessPendingEvents();
    QTextBrowser* browser = ShownHelpWindow();
    // A text in place of a missing window lets the caller's comparison fail with a readable
    // message instead of a null pointer.
    if (!browser)
        return "(no help window)";
    // The top line depends on how the text is laid out and scrolled, so it is read after the
    // window has come up.
    QTest::qWaitForWindowExposed(browser);
    return TopTextLine(browser);
}

class Help : public MainFormFixture
{
};
} // namespace

TEST(ShippedHelp, HasAPanelForEveryHelpContextOfTheFormsAndMenus)
{
    // The size is checked first because the loop below would pass on an empty or nearly empty set,
    // as when the form directory is not found.
    const std::set<int> contexts = UsedHelpContexts();
    // The designed forms name at least Find, Replace, Autosave, Print, Read-only, Font and
    // Colors and the large-file warning.
    EXPECT_GE(contexts.size(), 8u);
    ASSERT_TRUE(THelpWindow::CanRead(ShippedHelpFile)) << "no help file beside the program";
    std::unique_ptr<THelpWindow> help(THelpWindow::Open(ShippedHelpFile));
    ASSERT_TRUE(help);
    for (const int context : contexts)
        EXPECT_TRUE(help->HasContext(context)) << "no panel for help context " << context;
}

TEST_F(Help, TheHelpCommandsShowTheirPanels)
{
    struct TCase
    {
        const char* Command;
        std::function<void()> Run;
        std::string Top;
    };
    const TCase cases[] = {
        {"F1 in the main window", [&] { SendKey(&Window(), "F1"); }, "Text Editor"},
        {"Help > Keys help", [&] { Window().HelpKeysMI->Click(); }, "Keys"},
        {"Help > Contents", [&] { Window().HelpContentsMI->Click(); }, "Text Editor"},
    };
    for (const TCase& c : cases)
    {
        c.Run();
        EXPECT_EQ(ShownHelpTop(), c.Top) << c.Command;
        // Hidden before the next case, which could otherwise read the panel left over from this
        // one.
        if (QTextBrowser* browser = ShownHelpWindow())
            browser->hide();
    }
}

TEST_F(Help, F1InADialogShowsItsPanelAndLeavesItOpen)
{
    std::string top;
    bool openAfterHelp = false;
    WhenModalFormShows(
        [&](TForm* form)
        {
            SendKey(form, "F1");
            top = ShownHelpTop();
            // Noted before Close, which ends the loop and would make both conditions false.
            openAfterHelp = form->InModalLoop() && form->Showing();
            form->Close();
        });
    FindForm->ShowModal();
    EXPECT_EQ(top, "Find and Find Again");
    EXPECT_TRUE(openAfterHelp);
}

TEST_F(Help, WithoutAHelpFileAHelpCommandSaysSoInABox)
{
    // The application object is shared by the whole test executable, so its help file is put back
    // and connected again at the end.
    const std::string shipped = Application->GetHelpFile();
    struct TCase
    {
        std::string File;
        std::string Text;
    };
    TTemporaryDirectory directory;
    const TCase cases[] = {
        {"", "No help file was found."},
        {directory.File("missing.hlp"), "Application failed to initialize help."},
    };
    for (const TCase& c : cases)
    {
        Application->SetHelpFile(c.File);
        std::vector<std::string> boxes;
        // Each box is answered from inside its own loop; the connection and the command
        // below both tell.
        std::function<void()> answer;
        answer = [&]
        {
            // The box may not be up yet when the timer fires. Until it is the active modal widget,
            // the function schedules itself again every 10 ms.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
            {
                QTimer::singleShot(10, qApp, answer);
                return;
            }
            boxes.push_back(box->text().toStdString());
            box->accept();
        };
        // Scheduled before the call, because the call does not return until its box has been
        // answered.
        QTimer::singleShot(0, qApp, answer);
        Application->ConnectHelp();
        QTimer::singleShot(0, qApp, answer);
        SendKey(&Window(), "F1");
        // The text is expected twice, once from connecting and once from F1.
        EXPECT_EQ(boxes, (std::vector<std::string>{c.Text, c.Text})) << "file '" << c.File << "'";
        EXPECT_EQ(ShownHelpWindow(), nullptr);
    }
    Application->SetHelpFile(shipped);
    Application->ConnectHelp();
}
