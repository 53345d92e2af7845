// Buttons, labels, entry fields, check boxes, radio buttons, the status bar, the timer and
// pictures, driven through real key and mouse events inside real form loops.

#include "ClassRegistry.h"
#include "TApplication.h"
#include "TBevel.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TImage.h"
#include "TLabel.h"
#include "TNoteBook.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TStatusBar.h"
#include "TStringList.h"
#include "TTabSet.h"
#include "TTabbedNotebook.h"
#include "TTimer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Runs the action inside whatever loop is running, as soon as it gets there.
void Soon(std::function<void()> action)
{
    // A zero timer fires only when an event loop runs. An action queued before ShowModal is
    // therefore carried out inside the modal loop, where a direct call would come before the loop
    // had started.
    QTimer::singleShot(0, qApp, std::move(action));
}

// Ends a modal loop that a broken control would leave running, so that a failing test
// fails instead of hanging.
constexpr TModalResult mrStuck = 0x7777;
void EndIfStuck(TForm& form)
{
    // The form's widget is the timer's context object, so the callback is dropped when the widget
    // goes and the captured reference is not used after the form's end. After ten seconds
    // ShowModal returns mrStuck, which no test expects.
    QTimer::singleShot(10000, form.Widget(),
                       [&form]
                       {
                           // A form that has left its loop by then, or never had one, is not
                           // touched.
                           if (form.InModalLoop())
                               form.SetModalResult(mrStuck);
                       });
}

// Clicks where a user clicks a check box or radio button: on its indicator.
void ClickIndicator(TControl* control)
{
    QWidget* widget = control->Widget();
    QStyleOptionButton option;
    // The option carries the widget's size, state and direction. The style works out the rectangle
    // from these, so the click hits the indicator in whichever style is running. The check box's
    // rectangle serves for radio buttons too.
    option.initFrom(widget);
    const QRect indicator =
        widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, indicator.center());
}

// Makes a control with the form as both owner and parent. The second number is the distance of the
// lower edge from the bottom, so a larger value lies higher up.
template <class T> T* Place(TForm& form, int left, int bottom, int width, int height)
{
    auto* control = new T(&form);
    control->SetParent(&form);
    control->SetWindowPos(left, bottom, width, height);
    return control;
}

// A dialog with an entry field and three buttons that log their clicks in order. The handlers
// capture this object, so it must not be copied or moved.
struct TDialogWithButtons
{
    TDialogWithButtons()
    {
        form.SetWindowPos(100, 100, 300, 150);
        edit = Place<TEdit>(form, 10, 80, 200, 22);
        ok = Place<TButton>(form, 10, 10, 80, 30);
        ok->SetCaption("~OK");
        ok->SetModalResult(mrOK);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { clicks.push_back("OK"); };
        cancel = Place<TButton>(form, 100, 10, 80, 30);
        cancel->SetCaption("Cancel");
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        cancel->OnClick = [this](TObject*) { clicks.push_back("Cancel"); };
        help = Place<TButton>(form, 190, 10, 80, 30);
        help->SetCaption("~Help");
        // A command instead of an ordinary result: pressing this button asks for help and does not
        // end the modal loop.
        help->SetModalResult(cmHelp);
        help->OnClick = [this](TObject*) { clicks.push_back("Help"); };
        // With the focus in the entry field, Enter and Esc arrive at a control that is not a
        // button, and the form has to pass them on.
        edit->SetFocus();
        EndIfStuck(form);
    }
    TDialog form{nullptr};
    TEdit* edit = nullptr;
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    TButton* help = nullptr;
    std::vector<std::string> clicks;
};
} // namespace

TEST(TButton, EnterPressesTheDefaultButtonAndEscTheCancelButtonInAModalForm)
{
    struct TCase
    {
        Qt::Key Key;
        TModalResult Result;
        const char* Clicked;
    };
    for (const TCase& c :
         {TCase{Qt::Key_Return, mrOK, "OK"}, TCase{Qt::Key_Escape, mrCancel, "Cancel"}})
    {
        // A new dialog for each key, because the first one's loop has ended and its log is no
        // longer empty.
        TDialogWithButtons dialog;
        EXPECT_EQ(dialog.form.GetDefaultButton(), dialog.ok);
        EXPECT_EQ(dialog.form.GetCancelButton(), dialog.cancel);
        Soon([&] { QTest::keyClick(dialog.edit->Widget(), c.Key); });
        EXPECT_EQ(dialog.form.ShowModal(), c.Result);
        // One entry exactly: the key runs the button's OnClick once as well as setting the result,
        // and no other button reacts.
        EXPECT_EQ(dialog.clicks, std::vector<std::string>{c.Clicked});
    }
}

TEST(TButton, TheHelpCommandLeavesTheModalFormOpen)
{
    TTestHelp help;
    TDialogWithButtons dialog;
    dialog.form.SetHelpContext(4);
    Soon(
        [&]
        {
            QTest::mouseClick(dialog.help->Widget(), Qt::LeftButton);
            // Queued from inside the first action, so it needs a loop that is still running after
            // Help was clicked. Had Help closed the form, Cancel would be missing from the log and
            // the result would differ.
            Soon([&] { QTest::mouseClick(dialog.cancel->Widget(), Qt::LeftButton); });
        });
    EXPECT_EQ(dialog.form.ShowModal(), mrCancel);
    EXPECT_EQ(dialog.clicks, (std::vector<std::string>{"Help", "Cancel"}));
}

TEST(TButton, AModalResultDoesNotCloseAFormShownWithoutALoop)
{
    TDialogWithButtons dialog;
    dialog.form.Show();
    QTest::mouseClick(dialog.ok->Widget(), Qt::LeftButton);
    // A close that was only posted gets its chance to run here, before the form is checked for
    // still showing.
    Application->ProcessMessages();
    EXPECT_TRUE(dialog.form.Showing());
    EXPECT_EQ(dialog.clicks, std::vector<std::string>{"OK"});
    dialog.form.Hide();
}

TEST(TButton, OneDefaultButtonPerFormAndNoneAfterItIsDestroyed)
{
    TDialogWithButtons dialog;
    // Giving one button the default role takes it from the button that had it.
    dialog.cancel->SetDefault(true);
    EXPECT_EQ(dialog.form.GetDefaultButton(), dialog.cancel);
    EXPECT_FALSE(dialog.ok->GetDefault());
    // This button holds both roles by now, so one deletion must clear both. The OK button does not
    // get the default role back.
    delete dialog.cancel;
    EXPECT_EQ(dialog.form.GetDefaultButton(), nullptr);
    EXPECT_EQ(dialog.form.GetCancelButton(), nullptr);
}

TEST(TBitBtn, KindsGiveTheRolesAndResultsAndABitBtnIsAButton)
{
    TDialog form(nullptr);
    auto* ok = new TBitBtn(&form);
    ok->SetParent(&form);
    ok->SetKind(TBitBtnKind::OK);
    auto* cancel = new TBitBtn(&form);
    cancel->SetParent(&form);
    // The caption is set before the kind, so this shows that the kind does not overwrite it.
    cancel->SetCaption("~Cancel");
    cancel->SetKind(TBitBtnKind::Cancel);
    auto* help = new TBitBtn(&form);
    help->SetParent(&form);
    help->SetKind(TBitBtnKind::Help);

    EXPECT_EQ(ok->GetModalResult(), mrOK);
    EXPECT_EQ(form.GetDefaultButton(), ok);
    EXPECT_EQ(cancel->GetModalResult(), mrCancel);
    EXPECT_EQ(form.GetCancelButton(), cancel);
    EXPECT_EQ(cancel->GetCaption(), "~Cancel") << "an explicit caption stays";
    // The help kind has no modal result, so such a button cannot end a loop by that route.
    EXPECT_EQ(help->GetModalResult(), mrNone);
    // The cast to the base class hides the static type, so the answer has to come from the object
    // itself.
    EXPECT_TRUE(Is<TButton>(static_cast<TComponent*>(help)));
}

TEST(TEdit, NumbersOnlyDropsTypedCharactersOtherThanDigitsSignsAndFullStop)
{
    TForm form(nullptr);
    auto* edit = Place<TEdit>(form, 5, 5, 150, 22);
    edit->SetNumbersOnly(true);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    // Of the ten characters typed, a, b, c and the space are dropped. The six left each fire
    // OnChange once, and a dropped one fires nothing. The filter looks at single characters only,
    // so "12+-.3" passes although it is no number.
    QTest::keyClicks(edit->Widget(), "1a2+b-.c 3");
    EXPECT_EQ(edit->GetText(), "12+-.3");
    EXPECT_EQ(changes, 6);
    // Editing keys are not characters and get past the filter.
    QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(edit->GetText(), "12+-.");

    edit->SetNumbersOnly(false);
    QTest::keyClicks(edit->Widget(), "x");
    EXPECT_EQ(edit->GetText(), "12+-.x");
    form.Hide();
}

TEST(TEdit, AClickOnAReadOnlyFieldFiresOnClick)
{
    TForm form(nullptr);
    auto* edit = Place<TEdit>(form, 5, 5, 150, 22);
    edit->SetText("example.org");
    edit->SetReadOnly(true);
    edit->SetBorderStyle(TBorderStyle::None);
    int clicks = 0;
    edit->OnClick = [&](TObject*) { ++clicks; };
    form.Show();
    // Read-only stops the typing below but not the click, so such a field can act as a link.
    QTest::mouseClick(edit->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    QTest::keyClicks(edit->Widget(), "abc");
    EXPECT_EQ(edit->GetText(), "example.org");
    form.Hide();
}

TEST(TEdit, AutoSizeGivesTheHeightOfTheFontAndKeepsTheBottom)
{
    TForm form(nullptr);
    // Both fields start 5 high, too low for a line of text, so a field that resizes differs
    // clearly from one that does not.
    auto* sized = Place<TEdit>(form, 5, 40, 150, 5);
    auto* fixed = Place<TEdit>(form, 5, 10, 150, 5);
    fixed->SetAutoSize(false);
    form.Show();
    // The size hint depends on font and style, so the expected height is asked of the widget. As
    // the bottom stays at 40, the field grows upwards.
    EXPECT_EQ(sized->GetHeight(), static_cast<QLineEdit*>(sized->Widget())->sizeHint().height());
    EXPECT_EQ(sized->GetBottom(), 40);
    EXPECT_EQ(fixed->GetHeight(), 5);
    form.Hide();
}

TEST(TRadioButton, TickingOneClearsTheOthersWithTheSameParentOnly)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 200);
    auto* a = Place<TRadioButton>(form, 5, 100, 100, 20);
    auto* b = Place<TRadioButton>(form, 5, 75, 100, 20);
    auto* c = Place<TRadioButton>(form, 5, 50, 100, 20);
    auto* group = Place<TGroupBox>(form, 150, 10, 140, 100);
    auto* other = new TRadioButton(&form);
    // The form owns this button but the group box is its parent. That separates the two relations:
    // the grouping goes by parent.
    other->SetParent(group);
    other->SetWindowPos(5, 5, 100, 20);
    other->SetChecked(true);
    std::vector<TObject*> clicked;
    // The button in the group box has no handler, so the log holds only clicks on these three.
    for (TRadioButton* r : {a, b, c})
        r->OnClick = [&](TObject* sender) { clicked.push_back(sender); };

    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_TRUE(clicked.empty()) << "setting from code fires nothing";

    form.Show();
    ClickIndicator(c);
    EXPECT_FALSE(b->GetChecked());
    EXPECT_TRUE(c->GetChecked());
    // The second click leaves the button ticked but still fires OnClick, which is why the log
    // below holds it twice.
    ClickIndicator(c);
    EXPECT_TRUE(c->GetChecked()) << "a click never clears a ticked button";
    EXPECT_EQ(clicked, (std::vector<TObject*>{c, c}));
    EXPECT_TRUE(other->GetChecked()) << "another parent, another group";

    // Code may clear the ticked button and leave the group with none, which a click cannot do.
    c->SetChecked(false);
    EXPECT_FALSE(a->GetChecked() || b->GetChecked() || c->GetChecked());
    form.Hide();
}

TEST(TCheckBox, AUserClickTogglesAndFiresOnClickButCodeFiresNothing)
{
    TForm form(nullptr);
    auto* box = Place<TCheckBox>(form, 5, 5, 150, 20);
    box->SetCaption("~Header");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // Ticked from code first, so the user's click below must clear it, and the single count
    // belongs to that click.
    box->SetChecked(true);
    EXPECT_EQ(clicks, 0);
    form.Show();
    ClickIndicator(box);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(clicks, 1);
    form.Hide();
}

TEST(TLabel, TheMnemonicFocusesTheFocusControlAndAutoSizeFitsTheText)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 150);
    // Far too small for the caption, so the sizes checked later can only come from the automatic
    // sizing.
    auto* label = Place<TLabel>(form, 5, 100, 10, 10);
    auto* edit = Place<TEdit>(form, 80, 95, 150, 22);
    auto* button = Place<TButton>(form, 5, 5, 80, 30);
    label->SetCaption("F~ind:");
    label->SetFocusControl(edit);
    label->SetAutoSize(true);
    button->SetFocus();
    form.Show();
    // Mnemonics work only in the active window, and activation arrives some time after Show.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Widget()));
    const QFontMetrics metrics = label->Widget()->fontMetrics();
    EXPECT_EQ(label->GetHeight(), metrics.height());
    // The tilde marks the mnemonic and is not drawn, so the width is measured for "Find:". It is a
    // lower limit because the label may add some margin.
    EXPECT_GE(label->GetWidth(), metrics.horizontalAdvance("Find:"));
    EXPECT_EQ(label->GetBottom(), 100);

    EXPECT_FALSE(edit->Focused());
    QTest::keyClick(form.Widget(), Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(edit->Focused());

    // The label only refers to the field, and must drop the reference when the field goes.
    delete edit;
    EXPECT_EQ(label->GetFocusControl(), nullptr);
    form.Hide();
}

TEST(TStatusBar, PanelsLieSideBySideAlongTheBottomAndTakeTheirTexts)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 400, 200);
    auto* bar = new TStatusBar(&form);
    bar->SetParent(&form);
    bar->SetSpacing(3);
    for (auto [text, width] : {std::pair{"Message", 200}, {"INS", 50}, {"1:3", 50}})
    {
        TStatusPanel* panel = bar->AddPanel();
        panel->SetText(text);
        panel->SetWidth(width);
    }
    form.Show();
    EXPECT_EQ(bar->GetBottom(), 0);
    EXPECT_EQ(bar->GetWidth(), form.GetClientWidth());
    ASSERT_EQ(bar->PanelCount(), 3);
    // The right and top edges are inclusive: a panel 200 wide covers 0 to 199.
    EXPECT_EQ(bar->PanelRect(0), (TRect{0, 0, 199, bar->GetHeight() - 1}));
    // Two panels and two gaps lie before the third one: 200 + 3 + 50 + 3 = 256.
    EXPECT_EQ(bar->PanelRect(2).Left, 200 + 3 + 50 + 3);
    bar->Panels(0)->SetText("Found");
    EXPECT_EQ(bar->Panels(0)->GetText(), "Found");
    // The valid indices are 0 to 2.
    EXPECT_THROW(bar->Panels(3), EListError);

    bar->SetHeight(30);
    // Changing the height of the form's inner area must move the bar along without changing its
    // own height.
    form.SetClientHeight(250);
    EXPECT_EQ(bar->GetBottom(), 0) << "the bar stays along the bottom";
    EXPECT_EQ(bar->GetHeight(), 30);
    form.Hide();
}

TEST(TTimer, TicksArriveInsideAModalLoop)
{
    TDialog form(nullptr);
    TTimer timer(nullptr);
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&](TObject*)
    {
        // The result is set on the third tick alone. The count below is still 3, so the loop ends
        // before another tick gets in.
        if (++ticks == 3)
            form.SetModalResult(mrOK);
    };
    EndIfStuck(form);
    EXPECT_EQ(form.ShowModal(), mrOK);
    EXPECT_EQ(ticks, 3);
}

TEST(TTimer, AnIntervalOfZeroOrBelowAndADisabledTimerDoNotRun)
{
    for (const auto& [interval, enabled] : {std::pair{0, true}, {-5, true}, {10, false}})
    {
        TDialog form(nullptr);
        TTimer timer(nullptr);
        timer.SetInterval(interval);
        timer.SetEnabled(enabled);
        int ticks = 0;
        timer.OnTimer = [&](TObject*) { ++ticks; };
        // The form closes itself after 60 ms, time for several ticks at 10 ms if the disabled
        // timer did run.
        QTimer::singleShot(60, form.Widget(), [&] { form.SetModalResult(mrOK); });
        form.ShowModal();
        EXPECT_EQ(ticks, 0) << "interval " << interval;
    }
}

TEST(TImage, TakesAPictureFromImageBytesAndRefusesOtherBytes)
{
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The picture is encoded in memory, so the test needs no file beside it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    TImage image(nullptr);
    image.SetPicture(std::string(png.constData(), static_cast<size_t>(png.size())));
    EXPECT_EQ(image.PictureWidth(), 40);
    EXPECT_EQ(image.PictureHeight(), 40);
    // A failed load throws and also drops the earlier picture: the width falls from 40 to 0 and
    // the stored bytes are gone.
    EXPECT_THROW(image.SetPicture("not a picture"), EConvertError);
    EXPECT_EQ(image.PictureWidth(), 0);
    EXPECT_TRUE(image.GetPicture().empty());
}

TEST(TRadioGroup, OneButtonPerItemAndOneTicked)
{
    TRadioGroup group(nullptr);
    group.Items().Add("One");
    group.Items().Add("Two");
    group.Items().Add("Three");
    // Adding items ticks none of them, and -1 stands for that state both when read and when set.
    EXPECT_EQ(group.GetItemIndex(), -1);
    group.SetItemIndex(1);
    EXPECT_EQ(group.GetItemIndex(), 1);
    // Changing the text of another item must not lose the tick.
    group.Items().SetString(2, "Drei");
    EXPECT_EQ(group.GetItemIndex(), 1);
    group.SetItemIndex(-1);
    EXPECT_EQ(group.GetItemIndex(), -1);
}

TEST(TTabbedNotebook, PagesHoldControlsAndTheTabSetAndNotebookAreInnerParts)
{
    TForm form(nullptr);
    auto* book = new TTabbedNotebook(&form);
    book->SetParent(&form);
    // Adding a name makes a page and a tab together, both with that text.
    book->Pages().Add("First");
    book->Pages().Add("Second");
    ASSERT_EQ(book->PageCount(), 2);
    EXPECT_EQ(book->Page(1)->GetCaption(), "Second");
    EXPECT_EQ(book->TabSet()->Tabs().Strings(1), "Second");
    EXPECT_TRUE(book->TabSet()->IsInternalPart());
    EXPECT_TRUE(book->NoteBook()->IsInternalPart());
    EXPECT_TRUE(book->Page(0)->AcceptsChildren());
    book->Page(0)->SetHint("Hint of the first page");

    book->SetTabHeight(26);
    EXPECT_EQ(book->TabSet()->GetHeight(), 26);
    // The tabs and the notebook share the height, so what the tabs take is missing from the
    // notebook.
    EXPECT_EQ(book->NoteBook()->GetHeight(), book->GetHeight() - 26);

    // The page index drives two things at once: which page is visible and which tab is selected.
    book->SetPageIndex(1);
    EXPECT_FALSE(book->Page(0)->GetVisible());
    EXPECT_TRUE(book->Page(1)->GetVisible());
    EXPECT_EQ(book->TabSet()->GetTabIndex(), 1);
    EXPECT_TRUE(TBevel(nullptr).AcceptsChildren());
}
