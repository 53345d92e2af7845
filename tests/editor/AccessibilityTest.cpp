// What an assistive tool meets in the running editor, read through the toolkit's accessibility
// interfaces: window roles and names, the text control's name and caret, the status panels.

#include "MainFormFixture.h"

#include "CustomMemo.h"
#include "KIPDialogs.h"
#include "TApplication.h"
#include "TStatusBar.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QThread>
#include <QWidget>

#include <string>
#include <vector>

namespace
{
// One accessibility notification, copied field by field because Qt lends the event object to the
// handler just for the call. The two pointers are kept for comparing identity and are not followed
// later, so it does no harm if the control has gone by then.
struct TRecordedEvent
{
    QAccessible::Event Type;
    QObject* Object;
    QAccessibleInterface* Interface;
    // The caret position of a TextCaretMoved event; -1 for other event types, which carry no
    // position that Record reads.
    int Cursor;
};

// The list lives in a function-local static because Qt's update handler is a plain function
// pointer and can capture nothing. Record appends to it, the tests read it, and
// AccessibilityEvents::SetUp empties it.
std::vector<TRecordedEvent>& Recorded()
{
    static std::vector<TRecordedEvent> events;
    return events;
}

// Takes the place of Qt's own delivery while installed: events end up in the list and are not
// passed on to the previous handler.
void Record(QAccessibleEvent* event)
{
    int cursor = -1;
    // The cast is valid only for an event of this type, so the type is checked first.
    if (event->type() == QAccessible::TextCaretMoved)
        cursor = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
    Recorded().push_back({event->type(), event->object(), event->accessibleInterface(), cursor});
}

// Qt keeps and owns the returned interface, so callers must not delete it. It belongs to the
// control's present widget; after the control is replaced, ask again.
QAccessibleInterface* Accessible(TControl* control)
{
    return QAccessible::queryAccessibleInterface(control->Widget());
}

// The accessible of the editing control's focus widget (where typed keys go).
QWidget* EditorFocusWidget(TMainForm& window)
{
    // The editing control may hand the focus to an inner widget, and the input-method events must
    // go to that one. With no focus widget at all, for instance when the window is not active, the
    // control's own widget is returned.
    window.Editor->SetFocus();
    ProcessPendingEvents();
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window.Editor->Widget();
}

// The last caret position reported for the object, or -1.
int LastCaret(QObject* object)
{
    // Runs through the whole list and lets later events overwrite earlier ones, so typing "ab"
    // gives 2 although 1 may have been reported before it.
    int caret = -1;
    for (const TRecordedEvent& event : Recorded())
        if (event.Type == QAccessible::TextCaretMoved && event.Object == object)
            caret = event.Cursor;
    return caret;
}

using Accessibility = MainFormFixture;

// Events reach a tool only while one listens: a platform with an accessibility bridge (the
// X11 one with a session bus) turns it on a moment after start-up; the offscreen one has
// none, so these run in the end-to-end run under a real display (e2e.Accessibility).
class AccessibilityEvents : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "no accessibility bridge offscreen (see e2e.Accessibility)";
        // Waits at most 300 rounds of 10 ms, about three seconds plus the time for events. The
        // events must be processed in each round, or the bridge could not finish turning itself
        // on.
        for (int i = 0; i < 300 && !QAccessible::isActive(); ++i)
        {
            ProcessPendingEvents();
            QThread::msleep(10);
        }
        if (!QAccessible::isActive())
            GTEST_SKIP() << "no accessibility bridge on this platform (see e2e.Accessibility)";
        // Emptied before the handler goes in, so the list holds nothing from an earlier test.
        Recorded().clear();
        FOldHandler = QAccessible::installUpdateHandler(Record);
        FInstalled = true;
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too. The handler is put back before the window is
        // taken down, so what the shutdown reports stays out of the list.
        if (FInstalled)
            QAccessible::installUpdateHandler(FOldHandler);
        MainFormFixture::TearDown();
    }

private:
    QAccessible::UpdateHandler FOldHandler = nullptr;
    // Needed beside FOldHandler because null is a valid earlier handler: it means Qt's default
    // delivery.
    bool FInstalled = false;
};
} // namespace

TEST_F(Accessibility, MainWindowIsAFrameNamedByItsCaption)
{
    QAccessibleInterface* window = Accessible(&Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Text Editor-(Untitled)");
}

TEST_F(Accessibility, AMessageBoxIsADialogNamedByItsCaption)
{
    // Role and name are copied out while the box is open, since it has closed by the time they are
    // compared. NoRole and the empty name make the test fail if the box never came up.
    QAccessible::Role role = QAccessible::NoRole;
    std::string name;
    // Must be set up before ShowInfoMessage, which does not return until the Enter sent here
    // closes the box.
    WhenModalFormShows(
        [&](TForm* form)
        {
            if (QAccessibleInterface* box = Accessible(form))
            {
                role = box->role();
                name = box->text(QAccessible::Name).toStdString();
            }
            SendKey(form, "Enter");
        });
    ShowInfoMessage("Open File", "Opened");
    ProcessPendingEvents();
    EXPECT_EQ(role, QAccessible::Dialog);
    EXPECT_EQ(name, "Open File");
}

// The expected name is the full path for a loaded file and "Text" for an untitled document. The
// accessible is asked for anew at each step, because a change of word wrap replaces the control
// and an interface held from before would belong to the old one.
TEST_F(Accessibility, TextControlIsNamedByTheDocumentAndFollowsTheTitle)
{
    QAccessibleInterface* editor = Accessible(Window().Editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->role(), QAccessible::EditableText);
    EXPECT_EQ(editor->text(QAccessible::Name).toStdString(), "Text") << "untitled";

    const std::string dir = MakeTemporaryDirectory("qe-a11y");
    const std::string file = dir + "/notes.txt";
    WriteFileBytes(file, "hello\r\n");
    ASSERT_EQ(Window().LoadFile(file, true), TLoadOutcome::Loaded);
    ProcessPendingEvents();
    EXPECT_EQ(Accessible(Window().Editor)->text(QAccessible::Name).toStdString(), file);

    // Word wrap makes a new control: it keeps the name.
    Window().SetWordWrap(!Window().WordWrap);
    ProcessPendingEvents();
    EXPECT_EQ(Accessible(Window().Editor)->text(QAccessible::Name).toStdString(), file);

    Window().NewDocument();
    ProcessPendingEvents();
    EXPECT_EQ(Accessible(Window().Editor)->text(QAccessible::Name).toStdString(), "Text");
}

TEST_F(Accessibility, StatusPanelsReadAsLabelsAndReportNewTexts)
{
    QAccessibleInterface* bar = Accessible(Window().StatusBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    // A fatal check, because the loop below uses the same index for the accessible children and
    // for Panel(i).
    ASSERT_EQ(bar->childCount(), Window().StatusBar->PanelCount());
    for (int i = 0; i < bar->childCount(); ++i)
    {
        QAccessibleInterface* panel = bar->child(i);
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel->role(), QAccessible::StaticText) << i;
        EXPECT_EQ(panel->text(QAccessible::Name).toStdString(), Panel(i)) << i;
        // Child and index must agree both ways: child(i) gives the panel, and the panel is found
        // again at i under the same parent.
        EXPECT_EQ(bar->indexOfChild(panel), i);
        EXPECT_EQ(panel->parent(), bar);
        EXPECT_FALSE(panel->rect().isEmpty()) << i;
    }
}

TEST_F(AccessibilityEvents, ANewStatusMessageIsReportedAsTheMessagePanelsNewName)
{
    QAccessibleInterface* bar = Accessible(Window().StatusBar);
    ASSERT_NE(bar, nullptr);
    // No events are processed between this call and the check of the list, so the name change has
    // to be reported during the call itself.
    Window().SetStatusMessage("Saved: a.txt");
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name).toStdString(), "Saved: a.txt");
    bool named = false;
    for (const TRecordedEvent& event : Recorded())
        named = named ||
                (event.Type == QAccessible::NameChanged && event.Interface == bar->child(0));
    EXPECT_TRUE(named) << "a tool hears of the message panel's new text";
}

TEST_F(AccessibilityEvents, CaretIsReportedAfterTypingAndAfterAnInputMethodCommit)
{
    QWidget* focus = EditorFocusWidget(Window());
    QAccessibleInterface* editor = Accessible(Window().Editor);
    ASSERT_NE(editor, nullptr);
    QObject* object = editor->object();
    // A tool reads the text before it follows the caret.
    ASSERT_NE(editor->textInterface(), nullptr);
    EXPECT_EQ(editor->textInterface()->characterCount(), 0);

    SendKey(Window().Editor, "a");
    SendKey(Window().Editor, "b");
    ProcessPendingEvents();
    EXPECT_EQ(LastCaret(object), 2) << "typed characters move the caret";

    // Preedit text is shown while composing and is not yet part of the document; the commit then
    // puts U+D55C in its place. That character is three bytes in UTF-8 but one caret step, so the
    // caret goes from 2 to 3 while the text grows from two bytes to five.
    QInputMethodEvent preedit(QStringLiteral("\u1112"), {});
    QApplication::sendEvent(focus, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\uD55C"));
    QApplication::sendEvent(focus, &commit);
    ProcessPendingEvents();
    EXPECT_EQ(Text(), "ab\xED\x95\x9C");
    EXPECT_EQ(LastCaret(object), 3) << "an input-method commit moves the caret";

    // Moves the caret without changing the text, which must be reported as well.
    SendKey(Window().Editor, "Home");
    ProcessPendingEvents();
    EXPECT_EQ(LastCaret(object), 0);
}
