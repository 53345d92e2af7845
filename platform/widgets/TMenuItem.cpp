/*
 * Keeps a tree of menu items and mirrors it in Qt: an item carries one QAction, and an item that
 * gets items of its own also gets a QMenu. A menu holds a root item whose container is the menu
 * bar or popup itself, so inserting and removing work the same way at every level. Choosing an
 * action leads through Chosen to a queued Click, while opening a submenu runs Click of its parent
 * item at once. Widgets are held by QPointer, because Qt may destroy them before the items.
 */
#include "TMenuItem.h"

#include "ClassRegistry.h"
#include "QtBridge.h"
#include "TApplication.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace
{
void SetApplicationHint(const std::string& hint)
{
    // Without an application object the hint is dropped.
    if (Application)
        Application->SetHint(hint);
}

// The constructor stores the item in its action as a void pointer to TMenuItem, so the cast back
// must name exactly that type. An action with no such data gives nullptr.
TMenuItem* ItemOfAction(const QAction* action)
{
    return action ? static_cast<TMenuItem*>(action->data().value<void*>()) : nullptr;
}

// Needs the menu's font to be stored already; a null menu, as for an item not yet placed in one,
// gives the desktop's menu font.
QFont MenuFontOf(const TMenu* menu)
{
    if (menu && menu->GetFont())
        return ToQFont(*menu->GetFont());
    return QApplication::font("QMenu");
}

// A menu window that shows items: the highlighted item's hint is the application's hint
// until the menu closes.
void FollowHints(QMenu* menu)
{
    QObject::connect(menu, &QMenu::hovered, menu,
                     [](QAction* action)
                     {
                         const TMenuItem* item = ItemOfAction(action);
                         SetApplicationHint(item && !item->IsSeparator() ? item->GetHint()
                                                                         : std::string());
                     });
    // Hiding empties the hint even if no other item was highlighted after the last one.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] { SetApplicationHint(std::string()); });
}
} // namespace

// Parses a text such as "Ctrl+N" into Qt's combined key code, which uses the same modifier bits as
// scShift, scCtrl and scAlt: Ctrl is 0x04000000 and N is 0x4E, giving 0x0400004E.
TShortCut TextToShortCut(const std::string& text)
{
    if (text.empty())
        return 0;
    // Splitting "Ctrl++" gives "Ctrl" and two empty parts; one empty part is dropped and the other
    // becomes "+", so that joining restores "Ctrl++".
    QStringList parts = ToQString(text).split(QLatin1Char('+'));
    // "Ctrl++" names the plus key.
    if (parts.size() >= 2 && parts.last().isEmpty())
    {
        parts.removeLast();
        parts.last() = QStringLiteral("+");
    }
    // Only the part after the last plus is translated, in any letter case: "Alt+BkSp" is parsed as
    // "Alt+Backspace".
    QString& key = parts.last();
    if (key.compare(QLatin1String("Delete"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("Del");
    else if (key.compare(QLatin1String("Insert"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("Ins");
    else if (key.compare(QLatin1String("BkSp"), Qt::CaseInsensitive) == 0)
        key = QStringLiteral("Backspace");
    const QKeySequence sequence =
        QKeySequence::fromString(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
    // A shortcut is exactly one key press, so a sequence such as "Ctrl+K, Ctrl+B" is refused along
    // with unknown keys.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown || sequence[0].key() == 0)
        throw EConvertError("'" + text + "' is not a valid shortcut");
    return static_cast<TShortCut>(sequence[0].toCombined());
}

// Goes back through the same portable format that TextToShortCut parses, so 0x0400004E gives
// "Ctrl+N" whatever the user's language.
std::string ShortCutToText(TShortCut shortCut)
{
    if (shortCut == 0)
        return std::string();
    const QKeySequence sequence(QKeyCombination::fromCombined(static_cast<int>(shortCut)));
    return FromQString(sequence.toString(QKeySequence::PortableText));
}

// TMenuItem

struct TMenuItem::TImpl
{
    // Made without a Qt parent, so the item's destructor deletes both the action and the submenu.
    QPointer<QAction> Action;
    QPointer<QMenu> Submenu;
    // The menu bar or popup of a menu's root item.
    QPointer<QWidget> RootContainer;
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FItemImpl(std::make_unique<TImpl>())
{
    auto* action = new QAction();
    action->setData(QVariant::fromValue(static_cast<void*>(this)));
    action->setShortcutContext(Qt::WindowShortcut);
    FItemImpl->Action = action;
    // The action is the connection's context, so the captured item is no longer called once its
    // action is deleted.
    QObject::connect(action, &QAction::triggered, action, [this] { Chosen(); });
}

TMenuItem::~TMenuItem()
{
    // Each deleted item removes itself from FItems through its own destructor, which is what ends
    // this loop. Going from the back leaves the others in place.
    while (!FItems.empty())
        delete FItems.back();
    // Must come before the action is deleted, since Remove still needs it to take the entry out of
    // the parent's container.
    if (FParentItem)
        FParentItem->Remove(this);
    delete FItemImpl->Submenu.data();
    delete FItemImpl->Action.data();
}

QAction* TMenuItem::Action() const
{
    return FItemImpl->Action.data();
}

// Turns an item into a menu's root. Only a popup follows hints here; a menu bar is no QMenu, and
// the submenus opened from it are connected in ItemContainer.
void TMenuItem::MakeRoot(TMenu* menu, QWidget* container)
{
    FMenu = menu;
    FItemImpl->RootContainer = container;
    if (auto* popup = qobject_cast<QMenu*>(container))
        FollowHints(popup);
}

void TMenuItem::SetCaption(const std::string& value)
{
    // IsSeparator reads FCaption, so the caption is stored before the action is brought up to
    // date.
    FCaption = value;
    QAction* action = Action();
    action->setSeparator(IsSeparator());
    action->setText(IsSeparator() ? QString() : ToQtMnemonic(value));
}

void TMenuItem::SetChecked(bool value)
{
    FChecked = value;
    UpdateCheck();
}

void TMenuItem::UpdateCheck()
{
    // Only a ticked item shows a check mark; choosing it does not untick it.
    QAction* action = Action();
    // An unticked item is made not checkable at all, so Qt neither draws an empty box for it nor
    // ticks it when it is chosen.
    action->setCheckable(FChecked);
    action->setChecked(FChecked);
}

void TMenuItem::SetEnabled(bool value)
{
    FEnabled = value;
    Action()->setEnabled(value);
}

void TMenuItem::SetVisible(bool value)
{
    FVisible = value;
    Action()->setVisible(value);
}

void TMenuItem::SetShortCut(TShortCut value)
{
    FShortCut = value;
    Action()->setShortcut(
        value == 0 ? QKeySequence()
                   : QKeySequence(QKeyCombination::fromCombined(static_cast<int>(value))));
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("Menu index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    // Walks from this item up to the root. Allowing an ancestor in would close a ring, and the
    // walk to the root in GetMenu would never end.
    for (const TMenuItem* up = this; up; up = up->FParentItem)
        if (up == item)
            throw Exception("A menu item cannot lie inside itself");
    if (item->FParentItem)
        item->FParentItem->Remove(item);
    if (index < 0 || index > Count())
        throw EListError("Menu index out of bounds (" + std::to_string(index) + ")");
    // The first item inserted makes the submenu here. For a root whose bar or popup is gone this
    // is null, and the item is kept in the list only.
    QWidget* container = ItemContainer();
    // Read before the list changes: the action now at that index is the one to insert in front of.
    // At the end it is nullptr, which makes Qt append.
    QAction* before = index < Count() ? FItems[static_cast<size_t>(index)]->Action() : nullptr;
    FItems.insert(FItems.begin() + index, item);
    item->FParentItem = this;
    if (container)
        container->insertAction(before, item->Action());
    // The item may have come from another menu or from none, so its submenus take over the font of
    // the menu they now lie in.
    item->ApplyFont();
}

void TMenuItem::Remove(TMenuItem* item)
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParentItem = nullptr;
    // Looks the container up directly, because ItemContainer would create a submenu just to remove
    // something from it.
    QWidget* container =
        FItemImpl->RootContainer ? FItemImpl->RootContainer.data() : FItemImpl->Submenu.data();
    if (container && item->Action())
        container->removeAction(item->Action());
}

// Only a root item has FMenu set, so the answer is found at the top of the parent chain; it is
// nullptr for a tree that lies in no menu.
TMenu* TMenuItem::GetMenu() const
{
    const TMenuItem* item = this;
    while (item->FParentItem)
        item = item->FParentItem;
    return item->FMenu;
}

QWidget* TMenuItem::ItemContainer()
{
    // A root item shows its items in the menu's own widget and never gets a submenu.
    if (FMenu)
        return FItemImpl->RootContainer.data();
    if (!FItemImpl->Submenu)
    {
        auto* submenu = new QMenu();
        submenu->setFont(MenuFontOf(GetMenu()));
        FollowHints(submenu);
        // Runs the handler directly, not queued, so it can still change the items before the
        // submenu appears. The parent's own hint stands until an entry is highlighted.
        QObject::connect(submenu, &QMenu::aboutToShow, submenu,
                         [this]
                         {
                             SetApplicationHint(FHint);
                             if (OnClick)
                                 Guarded([this] { Click(); });
                         });
        FItemImpl->Submenu = submenu;
        Action()->setMenu(submenu);
    }
    return FItemImpl->Submenu.data();
}

// Goes down the whole tree, since each submenu is a separate widget that has its font set
// explicitly.
void TMenuItem::ApplyFont()
{
    if (FItemImpl->Submenu)
        FItemImpl->Submenu->setFont(MenuFontOf(GetMenu()));
    for (TMenuItem* item : FItems)
        item->ApplyFont();
}

void TMenuItem::Chosen()
{
    // Qt toggles a checkable action before it reports the choice. With FChecked true the action
    // arrives here unticked, and this ticks it again, so only SetChecked changes the mark.
    UpdateCheck();
    // After the event that chose the item: the handler may destroy the focused control.
    QMetaObject::invokeMethod(
        Action(), [this] { Guarded([this] { Click(); }); }, Qt::QueuedConnection);
}

void TMenuItem::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
    else
        throw Exception("The menu item " + GetName() + " must lie in a menu or a menu item");
}

TComponent* TMenuItem::GetParentComponent() const
{
    // The root item is internal to the menu, so items directly below it name the menu as their
    // parent, matching what SetParentComponent accepts.
    if (FParentItem && FParentItem->FMenu)
        return FParentItem->FMenu;
    return FParentItem;
}

const TClassInfo& TMenuItem::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMenuItem>("TMenuItem", &ComponentClassInfo())
            .Property("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption)
            .CustomProperty(
                "ShortCut",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    auto* item = static_cast<TMenuItem*>(c);
                    // A resource may give the combined key code as a number or the shortcut as
                    // text; it is written back as text.
                    if (v.Kind == TResourceValue::TKind::Integer)
                        item->SetShortCut(static_cast<TShortCut>(v.Integer));
                    else if (v.Kind == TResourceValue::TKind::String)
                        item->SetShortCut(TextToShortCut(v.Text));
                    else
                        throw Exception("Expected a shortcut such as 'Ctrl+N'");
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const TShortCut shortCut = static_cast<TMenuItem*>(c)->GetShortCut();
                    // No value is given for an item without a shortcut.
                    if (shortCut == 0)
                        return std::nullopt;
                    return TResourceValue::OfString(ShortCutToText(shortCut));
                })
            .Property("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint)
            .Property("HelpContext", &TMenuItem::GetHelpContext, &TMenuItem::SetHelpContext)
            .Property("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked)
            .Property("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled)
            .Property("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible)
            .Event("OnClick", &TMenuItem::OnClick);
    return info;
}

// TMenu

struct TMenu::TImpl
{
    QPointer<QWidget> Container;
};

// The root item gets no owner component, because the menu's unique_ptr alone deletes it. FFont is
// still empty here, so the container starts with the desktop's menu font.
TMenu::TMenu(TComponent* AOwner, QWidget* container)
    : TComponent(AOwner), FMenuImpl(std::make_unique<TImpl>()),
      FItems(std::make_unique<TMenuItem>(nullptr))
{
    FMenuImpl->Container = container;
    container->setFont(MenuFontOf(this));
    FItems->MakeRoot(this, container);
}

TMenu::~TMenu()
{
    // The items go first, so that their actions are taken out of the container while it still
    // exists.
    FItems.reset();
    // The container may already have gone with the window it was placed in.
    delete FMenuImpl->Container.data();
}

QWidget* TMenu::Container() const
{
    return FMenuImpl->Container.data();
}

void TMenu::SetFont(const PFont& font)
{
    // Stored first, because MenuFontOf reads it back for the container and for every submenu.
    FFont = font;
    if (QWidget* container = Container())
        container->setFont(MenuFontOf(this));
    FItems->ApplyFont();
}

const TClassInfo& TMenu::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TMenu>("TMenu", &ComponentClassInfo())
            .CustomProperty(
                "Font",
                [](TComponent* c, const TResourceValue& v, TResourceContext&)
                {
                    PFont font;
                    FromResource(v, font);
                    static_cast<TMenu*>(c)->SetFont(font);
                },
                [](TComponent* c) -> std::optional<TResourceValue>
                {
                    const PFont font = static_cast<TMenu*>(c)->GetFont();
                    // A menu that uses the desktop's font gives no value, so that font is not
                    // fixed in the resource.
                    if (!font)
                        return std::nullopt;
                    return ToResource(font);
                });
    return info;
}
