#pragma once
// Menu items and the base of the main and popup menus. A caption's "~" marks the mnemonic
// letter and a tab (code 9) separates the shortcut text shown at the right edge; the
// caption "-" makes a separator line. Items nest: an item with items is a submenu.
//
// While a menu is open, the highlighted item's hint is the application's hint (empty for
// an item without one); when the menu closes the hint is emptied. A chosen item's OnClick
// runs after the key or mouse event that chose it has been handled, so it may destroy the
// control that had the focus.

#include "TComponent.h"
#include "TFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;
class TMenu;

// A key with modifiers: the platform's key code (as TForm::DeliverKey receives it) joined
// with the modifier bits below; 0 for none.
using TShortCut = std::uint32_t;
constexpr TShortCut scShift = 0x02000000;
constexpr TShortCut scCtrl = 0x04000000;
constexpr TShortCut scAlt = 0x08000000;

// "Ctrl+N", "Alt+F4", "Alt+Backspace", "Shift+Del", "Ctrl+Ins", "Shift+Ins", ... ("Delete",
// "Insert" and "BkSp" are understood too); an empty text is no shortcut. Unknown keys:
// EConvertError.
TShortCut TextToShortCut(const std::string& text);
std::string ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TComponent* AOwner);
    // Its items go with it.
    ~TMenuItem() override;
    static const class TClassInfo& ClassInfo();

    const std::string& GetCaption() const { return FCaption; }
    void SetCaption(const std::string& value);
    bool IsSeparator() const { return FCaption == "-"; }
    const std::string& GetHint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    int GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    // A disabled item can be neither chosen nor run by its shortcut.
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    TShortCut GetShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Index outside 0..Count-1: EListError.
    TMenuItem* Items(int index) const;
    int IndexOf(const TMenuItem* item) const;
    // The item leaves its earlier parent item, if any.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* GetParentItem() const { return FParentItem; }
    // The menu the item lies in, or nullptr.
    TMenu* GetMenu() const;

    // Runs OnClick now.
    virtual void Click();

    // In a form resource an item lies inside its menu or its parent item.
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    // An item with items runs it right before its submenu opens.
    TNotifyEvent OnClick;

    // For the platform's own use.
    QAction* Action() const;
    // Where this item's items are shown: its submenu (made on first use), or the menu
    // bar or popup of a menu's root item.
    QWidget* ItemContainer();
    void ApplyFont();

private:
    friend class TMenu;
    void MakeRoot(TMenu* menu, QWidget* container);
    void Chosen();
    void UpdateCheck();

    std::string FCaption;
    std::string FHint;
    int FHelpContext = 0;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    TShortCut FShortCut = 0;
    TMenuItem* FParentItem = nullptr;
    std::vector<TMenuItem*> FItems;
    // Set on the root item of a menu.
    TMenu* FMenu = nullptr;
    struct TImpl;
    std::unique_ptr<TImpl> FItemImpl;
};

// What the main menu and the popup menu share: a root item holding the items, and a font.
class TMenu : public TComponent
{
public:
    ~TMenu() override;
    static const class TClassInfo& ClassInfo();

    // The root item: the menu's items are its items.
    TMenuItem* Items() const { return FItems.get(); }

    // The menu's font; none: the desktop's menu font.
    PFont GetFont() const { return FFont; }
    void SetFont(const PFont& font);

protected:
    // The widget the top-level items are shown in (a menu bar, a popup); the menu owns it.
    TMenu(TComponent* AOwner, QWidget* container);
    QWidget* Container() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FMenuImpl;
    std::unique_ptr<TMenuItem> FItems;
    PFont FFont;
};
