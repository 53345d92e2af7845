// Posted messages, modal loops and exceptions reaching the loop.

#include "Exception.h"
#include "TApplication.h"
#include "TForm.h"
#include "TScreen.h"
#include "TTimer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t WM_FIRST = WM_USER + 100;
constexpr std::uint32_t WM_SECOND = WM_USER + 101;
constexpr std::uint32_t WM_THIRD = WM_USER + 102;
constexpr std::uint32_t WM_THROW = WM_USER + 103;

// Records which messages arrived, in which order, and how deep in modal loops the program was at
// that moment.
class TPostingForm : public TForm
{
public:
    explicit TPostingForm(TComponent* owner) : TForm(owner)
    {
        // Three messages share one handler, which tells them apart by the number inside the
        // message.
        MessageHandler(WM_FIRST, &TPostingForm::WMAny);
        MessageHandler(WM_SECOND, &TPostingForm::WMAny);
        MessageHandler(WM_THIRD, &TPostingForm::WMAny);
        MessageHandler(WM_THROW, &TPostingForm::WMThrow);
    }
    void WMAny(TMessage& message)
    {
        Handled.push_back(message.Msg);
        ModalLevels.push_back(Application->ModalLevel());
    }
    // Throws without recording anything, so WM_THROW does not turn up in Handled.
    void WMThrow(TMessage&) { throw Exception("Something went wrong"); }

    std::vector<std::uint32_t> Handled;
    std::vector<int> ModalLevels;
};

// Runs action inside whatever loop is running, as soon as it gets there.
void Soon(std::function<void()> action)
{
    // A zero timer fires on a later turn of the running loop, not within this call. Whatever the
    // action captures by reference must live until then, which holds when the loop is run in the
    // same test.
    QTimer::singleShot(0, qApp, std::move(action));
}

// Waits inside the loop for a modal box, hands back its text and closes it.
void CloseNextBoxSoon(std::string& text)
{
    // Start this before the code that opens the box: the box blocks its caller in a loop of its
    // own, and only a timer already running can reach it there. The text must outlive the polling.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp,
                     [poll, &text]
                     {
                         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (!box)
                             return;
                         text = box->text().toStdString();
                         box->done(QMessageBox::Ok);
                         // The timer is still sending the signal that runs this lambda, so it may
                         // not be deleted on the spot.
                         poll->deleteLater();
                     });
    poll->start(5);
}
} // namespace

TEST(PostedMessages, AreHandledAfterTheCurrentEventInPostingOrder)
{
    TPostingForm form(nullptr);
    // Posted out of numeric order on purpose: the expected list shows that the order of posting
    // counts, not the message number.
    form.PostMsg(WM_SECOND);
    form.PostMsg(WM_FIRST);
    form.PostMsg(WM_THIRD);
    EXPECT_TRUE(form.Handled.empty()) << "nothing runs before the poster returns";
    Application->ProcessMessages();
    EXPECT_EQ(form.Handled, (std::vector<std::uint32_t>{WM_SECOND, WM_FIRST, WM_THIRD}));
}

TEST(PostedMessages, AreHandledInsideANestedModalLoop)
{
    TPostingForm form(nullptr);
    TDialog dialog(nullptr);
    // These two are waiting before the modal loop starts, so the loop of the dialog has to deliver
    // messages posted outside it.
    form.PostMsg(WM_FIRST);
    form.PostMsg(WM_SECOND);
    std::vector<std::uint32_t> seenInsideLoop;
    Soon(
        [&]
        {
            // Messages posted from inside the loop come after the earlier ones.
            form.PostMsg(WM_THIRD);
            // One more turn of the loop lets WM_THIRD arrive before the list is copied and the
            // dialog ended.
            Soon(
                [&]
                {
                    seenInsideLoop = form.Handled;
                    dialog.SetModalResult(mrOK);
                });
        });
    EXPECT_EQ(dialog.ShowModal(), mrOK);
    EXPECT_EQ(seenInsideLoop, (std::vector<std::uint32_t>{WM_FIRST, WM_SECOND, WM_THIRD}));
    ASSERT_EQ(form.ModalLevels.size(), 3u);
    // ModalLevel counts the modal loops now running; a message handled before or after ShowModal
    // would have recorded 0.
    for (int level : form.ModalLevels)
        EXPECT_EQ(level, 1) << "handled while the dialog's loop ran";
}

TEST(ModalForms, ClosingTheFrameGivesCancelAndHidesTheForm)
{
    TDialog dialog(nullptr);
    // The close has to come from inside the loop, since ShowModal does not return until the dialog
    // ends.
    Soon([&] { dialog.Widget()->close(); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_FALSE(dialog.Showing());
    // The dialog can be shown again.
    Soon([&] { dialog.SetModalResult(mrYes); });
    // The second showing must start without the mrCancel of the first, or Execute could not report
    // success.
    EXPECT_TRUE(dialog.Execute());
}

TEST(ModalForms, CloseQueryCanRefuseTheFrameClose)
{
    TDialog dialog(nullptr);
    int asked = 0;
    dialog.OnCloseQuery = [&](TObject*, bool& canClose)
    {
        ++asked;
        // Refuses the first time, when asked is 1, and agrees the second time, when it is 2.
        canClose = asked > 1;
    };
    Soon(
        [&]
        {
            dialog.Widget()->close();
            // The second close waits for a later turn, when the refused one is completely over and
            // its effect on the dialog can be checked.
            Soon(
                [&]
                {
                    EXPECT_TRUE(dialog.Showing()) << "the refused close keeps it open";
                    dialog.Widget()->close();
                });
        });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST(ModalForms, ShowEventsComeInOrderOnEveryShow)
{
    TDialog dialog(nullptr);
    std::vector<std::string> events;
    dialog.OnSetupShow = [&](TObject*) { events.push_back("SetupShow"); };
    dialog.OnShow = [&](TObject*) { events.push_back("Show"); };
    Soon([&] { dialog.SetModalResult(mrOK); });
    dialog.ShowModal();
    Soon([&] { dialog.SetModalResult(mrOK); });
    dialog.ShowModal();
    // SetupShow comes only at the first showing and ahead of Show; the second showing adds just
    // another Show.
    EXPECT_EQ(events, (std::vector<std::string>{"SetupShow", "Show", "Show"}));
}

TEST(ExceptionsInTheLoop, AreShownAndTheLoopGoesOn)
{
    TPostingForm form(nullptr);
    TDialog dialog(nullptr);
    std::string shownText;
    // The throwing message goes first, so WM_FIRST can be handled only if the loop survives the
    // exception.
    form.PostMsg(WM_THROW);
    form.PostMsg(WM_FIRST);
    CloseNextBoxSoon(shownText);
    Soon(
        [&]
        {
            // Let the throwing handler and the box run, then end the loop.
            auto* wait = new QTimer(qApp);
            QObject::connect(wait, &QTimer::timeout, qApp,
                             [&, wait]
                             {
                                 // WM_FIRST in the list is the sign that the loop went on. Ending
                                 // the dialog at once instead could leave the box or the second
                                 // message unseen.
                                 if (form.Handled.empty())
                                     return;
                                 wait->deleteLater();
                                 dialog.SetModalResult(mrOK);
                             });
            wait->start(5);
        });
    EXPECT_EQ(dialog.ShowModal(), mrOK);
    EXPECT_EQ(shownText, "Something went wrong");
    EXPECT_EQ(form.Handled, (std::vector<std::uint32_t>{WM_FIRST}));
}

// One way for an exception to leave a handler, with the text the user should read. Throw is a
// function because the kinds have no common base type.
struct TEscapingException
{
    // Used as the test's name, where only letters and digits are allowed, so it must stay without
    // blanks.
    const char* Name;
    std::function<void()> Throw;
    const char* Shown;
};

class ExceptionsEscapingAHandler : public ::testing::TestWithParam<TEscapingException>
{
};

TEST_P(ExceptionsEscapingAHandler, AreShownInTheErrorBox)
{
    std::string shownText;
    // Set going before Guarded, which shows the box and does not return until it is closed.
    CloseNextBoxSoon(shownText);
    bool after = false;
    Guarded(
        [&]
        {
            GetParam().Throw();
            after = true;
        });
    // The exception must end the action where it was thrown, yet not leave Guarded: only its text
    // goes on, into the box.
    EXPECT_FALSE(after);
    EXPECT_EQ(shownText, GetParam().Shown);
}

// The three cases are the program's own exception, a standard one shown by its what() text, and a
// plain int that has no text and gets a fixed message. The 28 passed along with "Disk full" does
// not appear in the box.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ExceptionsEscapingAHandler,
    ::testing::Values(
        TEscapingException{"Ours", [] { throw EInOutError("Disk full", 28); }, "Disk full"},
        TEscapingException{"Standard", [] { throw std::runtime_error("Bad state"); }, "Bad state"},
        TEscapingException{"OfNoKnownType", [] { throw 42; }, "Unexpected error"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Geometry, ChildrenKeepTheirBottomWhenTheParentsHeightChanges)
{
    TForm form(nullptr);
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    auto* child = new TControl(&form);
    child->SetParent(&form);
    // The arguments are left, bottom, width and height, with the bottom counted upwards from the
    // parent's lower edge. The toolkit counts down from the top, so the widget's y is 200 - 20 -
    // 30 = 150.
    child->SetWindowPos(10, 20, 50, 30);
    EXPECT_EQ(child->Widget()->geometry(), QRect(10, 200 - 20 - 30, 50, 30));

    // The child keeps its bottom of 20, so its widget has to move down from y 150 to y 250 when
    // the parent grows.
    form.SetClientHeight(300);
    EXPECT_EQ(child->GetBottom(), 20);
    EXPECT_EQ(child->Widget()->geometry(), QRect(10, 300 - 20 - 30, 50, 30));

    child->SetBottom(0);
    // The widget's top is now 300 - 0 - 30 = 270. QRect's bottom is the last row inside, 270 + 30
    // - 1 = 299.
    EXPECT_EQ(child->Widget()->geometry().bottom(), 299) << "bottom 0 touches the lower edge";
}

TEST(Geometry, TopLevelBottomCountsFromTheScreensLowerEdge)
{
    TForm form(nullptr);
    form.SetWindowPos(40, 100, 200, 150);
    const QRect frame = form.Widget()->geometry();
    EXPECT_EQ(frame.x(), 40);
    // On a screen 1080 high the form's top would be 1080 - 100 - 150 = 830, and its lower edge at
    // 980 leaves the 100 asked for.
    EXPECT_EQ(Screen->GetHeight() - (frame.y() + frame.height()), 100);
}

TEST(ModalForms, TheEndOfTheLastModalLoopIsAnnouncedOnceAfterItsEvent)
{
    TDialog outer(nullptr);
    TDialog inner(nullptr);
    std::vector<int> levelsAnnounced;
    // Holds how many announcements had been made by then, not a modal level. The -1 remains if the
    // step inside the outer loop is never reached.
    int levelWhenInnerClosed = -1;
    Application->OnModalEnd = [&](TObject*)
    { levelsAnnounced.push_back(Application->ModalLevel()); };
    Soon(
        [&]
        {
            Soon([&] { inner.SetModalResult(mrOK); });
            inner.ShowModal();
            // Still inside the outer loop: nothing is announced yet.
            Soon(
                [&]
                {
                    levelWhenInnerClosed = static_cast<int>(levelsAnnounced.size());
                    outer.SetModalResult(mrOK);
                });
        });
    outer.ShowModal();
    EXPECT_TRUE(levelsAnnounced.empty()) << "not within the event that closed the dialog";
    // The announcement is queued when the outer loop ends, so it needs a turn of the event loop
    // after ShowModal has returned.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Application is shared by all the tests, and the handler refers to a local vector that is
    // about to go.
    Application->OnModalEnd = nullptr;
    EXPECT_EQ(levelWhenInnerClosed, 0) << "an inner dialog closing is no end";
    EXPECT_EQ(levelsAnnounced, std::vector<int>{0});
}

// A dialog destroyed while its own ShowModal runs: the loop ends and ShowModal comes back
// with the result the dialog had (Cancel when none), touching nothing of the dialog.
struct TDestroyedModalCase
{
    // Has blanks in it, so it serves only for messages; the test names are made from the index, as
    // in "Case0".
    const char* Name;
    // Arranges for the dialog to be destroyed while it is shown modally.
    std::function<void(TDialog*& dialog, TPostingForm& other)> Arrange;
    TModalResult Want;
};

// Google Test finds this overload by the argument's type and uses it to print the parameter.
void PrintTo(const TDestroyedModalCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ModalLoopWithTheFormDestroyed : public ::testing::TestWithParam<TDestroyedModalCase>
{
};

TEST_P(ModalLoopWithTheFormDestroyed, EndsAndReturnsWithoutTheForm)
{
    const TDestroyedModalCase& c = GetParam();
    TPostingForm other(nullptr);
    auto* dialog = new TDialog(nullptr);
    // Each Arrange gets the test's own pointer by reference, and its actions use that variable
    // later, from within the loop. The variable outlives the loop even though the dialog does not.
    c.Arrange(dialog, other);
    const int level = Application->ModalLevel();
    // From here on dialog points at a destroyed object and must not be used or deleted again.
    EXPECT_EQ(dialog->ShowModal(), c.Want) << c.Name;
    // The count has to come back down without help from the form, or later code would believe a
    // modal loop is still running.
    EXPECT_EQ(Application->ModalLevel(), level) << c.Name;
    // The loop after it still works.
    TDialog next(nullptr);
    Soon([&] { next.SetModalResult(mrOK); });
    EXPECT_EQ(next.ShowModal(), mrOK) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModalLoopWithTheFormDestroyed,
    ::testing::Values(
        TDestroyedModalCase{"from an event handler",
                            [](TDialog*& dialog, TPostingForm&)
                            { Soon([&dialog] { delete dialog; }); },
                            mrCancel},
        TDestroyedModalCase{"from a timer",
                            [](TDialog*& dialog, TPostingForm& other)
                            {
                                // Owned by the other form, not by the dialog, so the timer
                                // outlives the object its handler destroys.
                                auto* timer = new TTimer(&other);
                                timer->SetInterval(1);
                                timer->OnTimer = [&dialog, timer](TObject*)
                                {
                                    // Must come before the delete: a second tick would delete the
                                    // same dialog again.
                                    timer->SetEnabled(false);
                                    delete dialog;
                                };
                                timer->SetEnabled(true);
                            },
                            mrCancel},
        TDestroyedModalCase{"from its own OnShow",
                            [](TDialog*& dialog, TPostingForm&)
                            { dialog->OnShow = [&dialog](TObject*) { delete dialog; }; },
                            mrCancel},
        TDestroyedModalCase{"after a result was set",
                            [](TDialog*& dialog, TPostingForm&)
                            {
                                Soon(
                                    [&dialog]
                                    {
                                        // Result and destruction fall within one event, so the
                                        // loop sees the dialog already gone and must still return
                                        // mrYes.
                                        dialog->SetModalResult(mrYes);
                                        delete dialog;
                                    });
                            },
                            mrYes}),
    [](const ::testing::TestParamInfo<TDestroyedModalCase>& info)
    { return "Case" + std::to_string(info.index); });

// Showing a form and activating it bring it forward with the input focus, the same on every
// platform the program runs on.
TEST(Forms, ShowingAndActivatingGiveTheFormTheFocus)
{
    TForm first(nullptr);
    TForm second(nullptr);
    int firstActivated = 0;
    first.OnActivate = [&](TObject*) { ++firstActivated; };
    first.SetVisible(true);
    // Activation is reported by the window system through events, so IsActive can be relied on
    // only after they are processed.
    QApplication::processEvents();
    EXPECT_TRUE(first.IsActive());
    second.SetVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(first.IsActive());
    // How often the form was activated up to here is left open; only the step made by Activate is
    // checked, as exactly one more.
    const int before = firstActivated;
    first.Activate();
    QApplication::processEvents();
    EXPECT_TRUE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(firstActivated, before + 1);
}
