#pragma once
// Translations. A translation file (".lng") is a text file of item lines, each an item name
// and its text; TLanguageFile holds one in memory and answers lookups by item name, without
// regard to the case of the ASCII letters, with a default that the caller supplies. Forms
// and units register a callback that takes their texts from a language; the component
// walker translates a form and everything it owns. At start-up the language of LANG becomes
// current; on request a translation file is rewritten from what every callback looks up.
//
// Item line format: name, blank, the text in double quotes with inner quotes doubled, blank,
// marker ("***" for an item the file lacked, else nothing). When read, lines end at CR LF,
// LF or CR, only the first 255 characters of a line count, Ctrl-Z ends the file, and a line
// whose first token is empty or begins with "#" is a comment.

#include "TComponent.h"
#include "TObject.h"
#include "TStringList.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TList;

// One item of a translation file, owned by its TLanguageFile.
class TLanguageItem : public TObject
{
public:
    explicit TLanguageItem(std::string value) : Value(std::move(value)) {}

    std::string Value;
    // Set by every lookup that finds the item; never cleared.
    bool Used = false;
};

class TLanguageFile : public TObject
{
public:
    // Loads the file when one of that name exists; a missing file (or an empty name) gives
    // an empty language, whose every lookup answers the default. An existing file that
    // cannot be opened or read raises EInOutError.
    explicit TLanguageFile(const std::string& fileName);
    ~TLanguageFile() override;

    // The upper-case item names, each with its TLanguageItem, in byte order; a name that
    // the file repeats has one entry per occurrence, in file order.
    TStringList Items;
    // The file read at creation, and the one an update writes.
    std::string FileName;
    // Put before every name that LoadString and LookupString look up.
    std::string Prefix;
    // True from StartRewrite to FinishRewrite: every lookup then writes its item line.
    bool Writing = false;

    // With apply, target takes LookupString's answer; without, target stays as it is.
    void LoadString(bool apply, std::string& target, const std::string& itemName,
                    const std::string& defaultText);
    // The text of the item Prefix + itemName (the item is marked used), or the default when
    // there is none. While Writing, writes the line for it: the text found with no marker,
    // or the default with "***". The name written keeps the caller's case.
    std::string LookupString(const std::string& itemName, const std::string& defaultText);
    // The text of the item at that index of Items; marks the item used.
    void TakeItemValue(int index, std::string& text);
    // Adds one item line to the file being written (EInOutError when none is).
    void WriteItemLine(const std::string& name, const std::string& text, const std::string& marker);

    // Backs the file up (its name with the extension ".bak"), makes sure it can be written,
    // and starts Writing. Raises Exception with "Unable to delete backup language file: "
    // or "Unable to copy to backup language file: " and the backup's name, or EInOutError
    // when the file cannot be created or opened for writing; the file is then untouched.
    void StartRewrite();
    // Adds the items no lookup used, as comment lines after two lines that say so; ends
    // Writing and replaces the file with the lines written, safely: when that fails
    // (EInOutError) the file keeps its previous content.
    void FinishRewrite();

    // Walks the component with an empty key prefix, then sets Prefix to its name and ".",
    // for the message texts its owner looks up next.
    void TranslateComponent(TComponent* component, bool apply);
    // Looks up the texts that the component's class carries under keyPrefix + its name +
    // "." and the text's item name, setting each one found when apply is true; a form
    // passes on to every component it owns. Other components are not entered.
    void WalkComponent(TComponent* component, const std::string& keyPrefix, bool apply);
    // One component text: true, with newText, when the item exists and apply is true. While
    // Writing, writes its line, with the current text and "***" when the item is missing.
    bool LookupComponentItem(const std::string& itemName, const std::string& currentText,
                             bool apply, std::string& newText);

private:
    void ReadFile();
    // The items of the file's bytes.
    void AddItems(std::string_view bytes);

    // The items that Items points to, made in the order of their lines into large blocks:
    // a long file costs no allocation per item, and they go in the order they were made.
    class TItemStore
    {
    public:
        TItemStore() = default;
        TItemStore(const TItemStore&) = delete;
        TItemStore& operator=(const TItemStore&) = delete;
        ~TItemStore();
        // Room for that many items in one block, if no item was added yet.
        void Reserve(size_t count);
        // The new item stays where it is while more are added.
        TLanguageItem& Add(std::string value);

    private:
        struct TBlock
        {
            TLanguageItem* Items;
            size_t Count;
            size_t Capacity;
        };
        std::vector<TBlock> FBlocks;
    };
    TItemStore FItemStore;
    // The lines of the file being written, each ending with CR LF.
    std::string OutputFile;
    bool FOutputOpen = false;
};

// The line WriteItemLine writes, without its line end: cut to 255 characters (a multi-byte
// character is never split), line ends and Ctrl-Z in it written as blanks.
std::string FormatItemLine(const std::string& name, const std::string& text,
                           const std::string& marker);

// With a language, its LoadString; without one (before any language exists), the target
// takes the default when apply is true.
void LoadLanguageString(TLanguageFile* language, bool apply, std::string& target,
                        const std::string& itemName, const std::string& defaultText);

// Translation callbacks: called with the language and apply true whenever a language becomes
// current, and with the file being written and apply false during an update. A form
// registers a method (TLanguageEvent); a unit registers a plain procedure (TLanguageProc),
// which may also be called with no language at all.
using TLanguageEvent = std::function<void(TLanguageFile* Language, bool Apply)>;
using TLanguageProc = void (*)(TLanguageFile* Language, bool Apply);

// One registered callback: exactly one of the two is set. A callback registered for a
// component is withdrawn when that component is destroyed.
class TLanguageCallback : public TObject
{
public:
    static TLanguageCallback* CreateMethod(TLanguageEvent method);
    static TLanguageCallback* CreateProc(TLanguageProc proc);

    void Call(TLanguageFile* language, bool apply) const;

    TLanguageEvent FCallbackMethod;
    TLanguageProc FCallbackProc = nullptr;
    // The component whose life bounds the callback's, or null for one that lasts.
    const TComponent* FOwner = nullptr;
    // Its owner is gone: it is no longer called, and leaves the list.
    bool FWithdrawn = false;

private:
    TLanguageCallback() = default;
};

// The TLanguageCallback objects in registration order; null until the first registration.
extern TList* LanguageCallbacks;
// The language in use; null until the first ApplyLanguage.
extern TLanguageFile* CurrentLanguage;

// Register a callback; when a language is current, it is called at once with it.
void RegisterLanguageEvent(TLanguageEvent method);
void RegisterLanguageProc(TLanguageProc proc);
// The same for a callback that belongs to owner: it is withdrawn when owner is destroyed.
void RegisterLanguageEvent(TComponent* owner, TLanguageEvent method);
// The form's own method: RegisterLanguageEvent(this, &TMyForm::OnLanguageEvent). A
// component's method is withdrawn with the component.
template <class C> void RegisterLanguageEvent(C* object, void (C::*method)(TLanguageFile*, bool))
{
    TLanguageEvent event = [object, method](TLanguageFile* language, bool apply)
    { (object->*method)(language, apply); };
    if constexpr (std::is_base_of_v<TComponent, C>)
        RegisterLanguageEvent(static_cast<TComponent*>(object), std::move(event));
    else
        RegisterLanguageEvent(std::move(event));
}
// Withdraws every callback registered for owner.
void WithdrawLanguageCallbacks(const TComponent* owner);
// Appends to LanguageCallbacks, creating the list on first use.
void AddLanguageCallback(TLanguageCallback* callback);
// Destroys the current language (unless it is this one), makes this one current and calls
// every callback registered so far, in order, with it and apply true. An exception from a
// callback ends it and passes on.
void ApplyLanguage(TLanguageFile* language);
// The exit procedure: destroys every callback and the list. Runs at program end.
void DestroyLanguageCallbacks();

// Makes the language of LANG current ("EN_US" when unset; a POSIX locale's codeset and
// modifier are no part of it): applicationName + "_" + major + "_" + minor + ".lng", then
// applicationName + "_" + major + ".lng"; without either, or when the one found cannot be
// read and no language is current yet, the empty language, so that every text takes its
// built-in default.
void LoadDefaultLanguage(const std::string& applicationName);
// Looks for applicationName + "_" + languageCode + ".lng" in OSDIR's "lang" directory, then
// in the current directory and along ULSPATH, then in the program's directory, and loads
// the first found. True when one was found, whether or not it could be read.
bool LoadAppLanguage(const std::string& applicationName, const std::string& languageCode);
// Creates the language of the file and applies it; when the file cannot be read, the
// current language stays. An empty name gives the empty language.
void LoadLanguage(const std::string& fileName);
// Rewrites the language's file: StartRewrite, every callback in registration order with the
// language and apply false, FinishRewrite. The current language is not touched.
void UpdateLanguageFile(TLanguageFile& language);

// The texts of one component for the walker, each looked up under the component's key prefix.
class TComponentTexts
{
public:
    TComponentTexts(TLanguageFile& language, std::string keyPrefix, bool apply)
        : FLanguage(language), FKeyPrefix(std::move(keyPrefix)), FApply(apply)
    {
    }

    TLanguageFile& Language() const { return FLanguage; }
    const std::string& KeyPrefix() const { return FKeyPrefix; }
    bool Apply() const { return FApply; }

    // set receives the translation when the text is to change.
    template <class TSet>
    void Text(const std::string& itemName, const std::string& currentText, TSet set)
    {
        std::string text;
        if (FLanguage.LookupComponentItem(FKeyPrefix + itemName, currentText, FApply, text))
            set(text);
    }

private:
    TLanguageFile& FLanguage;
    std::string FKeyPrefix;
    bool FApply;
};

// Walker rows for controls of the controls library, which lies above this one: each of its
// units fills its row at initialisation; an empty row matches nothing. Each keeps its place
// in the walker's order: the cool bar's after the check box, the multi-column list box's
// after the group box.
enum class TWalkerSlot
{
    CoolBar,
    MultiColumnListBox
};
using TWalkerMatch = bool (*)(const TComponent* component);
using TWalkerTexts = void (*)(TComponent* component, TComponentTexts& texts);
void SetWalkerSlot(TWalkerSlot slot, TWalkerMatch matches, TWalkerTexts walk);
