// Main and popup menus: shortcuts, hints, check marks, and the queued running of items.

#include "TApplication.h"
#include "TEdit.h"
#include "TForm.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Owner and parent play separate parts: the owner keeps the item in its component list, and the
// parent decides its place in the menu. Add appends, so the order of calls is the order of the
// items. An empty shortCut becomes 0, the value for no shortcut.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const std::string& caption,
                   const std::string& shortCut = "", const std::string& hint = "")
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->SetShortCut(TextToShortCut(shortCut));
    item->SetHint(hint);
    parent->Add(item);
    return item;
}

// A main window with a File menu: New (Ctrl+N) and a separator.
struct TMenuWindow
{
    // Everything made here is owned by form, which is why the raw pointers are not deleted one by
    // one. The click handler keeps this, so a window must stay where it was built and not be
    // copied or moved.
    TMenuWindow()
    {
        form.SetWindowPos(100, 100, 400, 300);
        menu = new TMainMenu(&form);
        file = NewItem(&form, menu->Items(), "~File");
        fileNew = NewItem(&form, file, "~New\tCtrl+N", "Ctrl+N", "Clear the editor");
        // A caption of a single dash makes the item a separator, which the menu bar test checks on
        // the toolkit's action.
        NewItem(&form, file, "-");
        edit = new TEdit(&form);
        edit->SetParent(&form);
        edit->SetWindowPos(5, 5, 200, 22);
        form.SetMenu(menu);
        fileNew->OnClick = [this](TObject* sender)
        {
            EXPECT_EQ(sender, fileNew);
            ++runs;
        };
        // The key tests send their keys to this edit, not to the menu, so a shortcut has to be
        // found from the focused control.
        edit->SetFocus();
    }
    TForm form{nullptr};
    TMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* fileNew = nullptr;
    TEdit* edit = nullptr;
    int runs = 0;
};

// Collects each hint the application announces while the recorder lives. Create it after the
// window is shown, so that only hints from the menu steps are in the list.
struct THintRecorder
{
    THintRecorder()
    {
        saved = Application->OnHint;
        // Set before the handler goes in, so this text is not recorded. Being nonempty, it also
        // lets a test tell a hint that was cleared from one that was never touched.
        Application->SetHint("Last message");
        Application->OnHint = [this](TObject*) { hints.push_back(Application->GetHint()); };
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // otherwise the handler would point at a dead recorder.
    ~THintRecorder() { Application->OnHint = saved; }
    TNotifyEvent saved;
    std::vector<std::string> hints;
};
} // namespace

TEST(TMenuItem, ShortCutTextsAreReadAndWrittenInTheirUsualForm)
{
    struct TCase
    {
        const char* Text;
        const char* Written;
    };
    // Several spellings are read but one is written: "Alt+BkSp" comes back as "Alt+Backspace",
    // while "Shift+Delete" and "Ctrl+Insert" come back in their short forms.
    for (const TCase& c :
         {TCase{"Ctrl+N", "Ctrl+N"}, TCase{"Alt+F4", "Alt+F4"},
          TCase{"Alt+Backspace", "Alt+Backspace"}, TCase{"Alt+BkSp", "Alt+Backspace"},
          TCase{"Shift+Del", "Shift+Del"}, TCase{"Shift+Delete", "Shift+Del"},
          TCase{"Ctrl+Ins", "Ctrl+Ins"}, TCase{"Ctrl+Insert", "Ctrl+Ins"},
          TCase{"Shift+Ins", "Shift+Ins"}, TCase{"Ctrl+A", "Ctrl+A"}})
        EXPECT_EQ(ShortCutToText(TextToShortCut(c.Text)), c.Written) << c.Text;
    // A shortcut is the toolkit's key code with the modifier bits set on top of it.
    EXPECT_EQ(TextToShortCut("Ctrl+N"), scCtrl | static_cast<TShortCut>(Qt::Key_N));
    EXPECT_EQ(TextToShortCut(""), 0u);
    EXPECT_THROW(TextToShortCut("Ctrl+Nonsense"), EConvertError);
}

TEST(TMainMenu, AShortCutRunsItsItemOnceAfterTheKeyEventAndNotWhenDisabled)
{
    TMenuWindow window;
    window.form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.Widget()));
    // keyClick delivers the key before it returns, yet the count is still 0 on the next line: the
    // shortcut only queues the item, and ProcessMessages runs it.
    QTest::keyClick(window.edit->Widget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(window.runs, 0) << "the item runs after the key event";
    Application->ProcessMessages();
    EXPECT_EQ(window.runs, 1);

    window.fileNew->SetEnabled(false);
    QTest::keyClick(window.edit->Widget(), Qt::Key_N, Qt::ControlModifier);
    Application->ProcessMessages();
    EXPECT_EQ(window.runs, 1);
    window.form.Hide();
}

TEST(TMainMenu, AnItemMayDestroyTheControlWhoseKeyChoseIt)
{
    TMenuWindow window;
    // Replaces the handler of the fixture. Deleting the edit here works only because the item runs
    // from the queue, when the edit's key event is already over; run directly, it would destroy
    // the widget still handling the key.
    window.fileNew->OnClick = [&](TObject*)
    {
        delete window.edit;
        // The fixture's pointer would dangle otherwise, and the test reads it below.
        window.edit = nullptr;
        ++window.runs;
    };
    window.form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.Widget()));
    QTest::keyClick(window.edit->Widget(), Qt::Key_N, Qt::ControlModifier);
    Application->ProcessMessages();
    EXPECT_EQ(window.runs, 1);
    EXPECT_EQ(window.edit, nullptr);
    window.form.Hide();
}

TEST(TMainMenu, TheFormShowsTheMenuBarWithCaptionsAndShortCutTexts)
{
    TMenuWindow window;
    QMenuBar* bar = MenuBarOf(window.menu);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), window.form.Widget());
    ASSERT_EQ(bar->actions().size(), 1);
    // The tilde marking the mnemonic in a caption turns into the toolkit's ampersand, so "~File"
    // is shown as "&File".
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    QMenu* fileMenu = bar->actions()[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    ASSERT_EQ(fileMenu->actions().size(), 2);
    EXPECT_EQ(fileMenu->actions()[0]->text(), "&New\tCtrl+N");
    EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());
    // MainMenuOf hands a main menu back as itself and answers null for a component of another
    // kind, here the edit.
    EXPECT_EQ(MainMenuOf(window.menu), window.menu);
    EXPECT_EQ(MainMenuOf(window.edit), nullptr);
}

TEST(TPopupMenu, TheHighlightedItemsHintIsTheApplicationHintUntilTheMenuCloses)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 200);
    auto* popup = new TPopupMenu(&form);
    NewItem(&form, popup->Items(), "Cu~t", "", "Cut selected text");
    NewItem(&form, popup->Items(), "~Copy");
    form.Show();
    THintRecorder recorder;

    // Popup returns while the menu is still open, which lets the test drive it with keys.
    popup->Popup(150, 400);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Escape);
    // One entry for each key: Down reaches Cut, Down reaches Copy, which has no hint, Up returns
    // to Cut, and Escape clears the hint.
    EXPECT_EQ(recorder.hints,
              (std::vector<std::string>{"Cut selected text", "", "Cut selected text", ""}));
    EXPECT_EQ(Application->GetHint(), "");
    form.Hide();
}

TEST(TPopupMenu, TheMenuKeyOverAControlOpensItsPopupAndTheChosenItemRunsAfterwards)
{
    TForm form(nullptr);
    form.SetWindowPos(100, 100, 300, 200);
    auto* popup = new TPopupMenu(&form);
    TMenuItem* cut = NewItem(&form, popup->Items(), "Cu~t");
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetWindowPos(5, 5, 200, 22);
    edit->SetPopupMenu(popup);
    int cuts = 0;
    cut->OnClick = [&](TObject*) { ++cuts; };
    cut->SetChecked(true);
    form.Show();

    // A request with the Keyboard reason stands for the menu key. It carries the same point twice,
    // in the edit's coordinates and in the screen's.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10),
                              edit->Widget()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(edit->Widget(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(popup->GetPopupComponent(), edit);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // Return closes the menu and queues the item, as a shortcut does, so nothing has run yet.
    EXPECT_EQ(cuts, 0);
    Application->ProcessMessages();
    EXPECT_EQ(cuts, 1);
    // The toolkit flips a checkable action when it is triggered. The mark belongs to the program,
    // so both the item and its action must still say checked.
    EXPECT_TRUE(cut->GetChecked()) << "choosing an item does not change its check mark";
    EXPECT_TRUE(cut->Action()->isChecked());

    // The popup remembers the control it was opened for and has to forget it when that control is
    // destroyed.
    delete edit;
    EXPECT_EQ(popup->GetPopupComponent(), nullptr);
    form.Hide();
}

TEST(TMenuItem, ItemsNestAndGoWithTheirParent)
{
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    TMenuItem* options = NewItem(&form, menu->Items(), "~Options");
    TMenuItem* f3 = NewItem(&form, options, "F3 ~key action");
    TMenuItem* exitItem = NewItem(&form, f3, "E~xit");
    TMenuItem* findAgain = NewItem(&form, f3, "Find A~gain");
    EXPECT_EQ(f3->Count(), 2);
    EXPECT_EQ(f3->Items(1), findAgain);
    EXPECT_EQ(exitItem->GetMenu(), menu);
    // A top item reports the menu itself as its parent component, while a deeper item reports the
    // item above it.
    EXPECT_EQ(options->GetParentComponent(), menu);
    EXPECT_EQ(exitItem->GetParentComponent(), f3);
    EXPECT_THROW(f3->Items(2), EListError);
    // options is an ancestor of exitItem, so adding it there would close a ring in the tree.
    EXPECT_THROW(exitItem->Add(options), Exception);

    // Inserting an item that already has a parent moves it: f3 drops from two items to one.
    options->Insert(0, findAgain);
    EXPECT_EQ(f3->Count(), 1);
    EXPECT_EQ(options->Items(0), findAgain);
    const int before = form.ComponentCount();
    delete options;
    // The four are options, findAgain, f3 and exitItem. Deleting an item takes its whole subtree,
    // though the form owns each of them.
    EXPECT_EQ(form.ComponentCount(), before - 4);
    EXPECT_EQ(menu->Items()->Count(), 0);
}

TEST(TMainMenu, OpeningAMenuWithItsMnemonicShowsTheHintsOfItsItems)
{
    TMenuWindow window;
    window.form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.Widget()));
    THintRecorder recorder;
    QTest::keyClick(window.edit->Widget(), Qt::Key_F, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, window.file->Action()->menu());
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Escape);
    // File has no hint, so opening it replaces "Last message" with an empty one; Down then shows
    // the hint of New, and Escape clears it.
    EXPECT_EQ(recorder.hints, (std::vector<std::string>{"", "Clear the editor", ""}));
    EXPECT_EQ(window.runs, 0);
    window.form.Hide();
}
