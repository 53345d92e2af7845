// Translation callbacks, the component walker, the choice of the language at start-up and the
// rewrite of a translation file.

#include "KIPLanguageUnit.h"

#include "KIPFileUtility.h"
#include "KIPStringUtility.h"
#include "KIPTraceUtility.h"
#include "KIPUtility.h"
#include "Runtime.h"
#include "ScopeExit.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TFileDialogs.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TLifetimeWatch.h"
#include "TList.h"
#include "TMenuItem.h"
#include "TNoteBook.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TStringList.h"
#include "TTabSet.h"
#include "TTabbedNotebook.h"

#include <cstdlib>
#include <sys/stat.h>

// Keeps the program's texts in step with one current translation. Registered callbacks sit in a
// list; ApplyLanguage swaps the current language and calls them through CallEveryCallback. A
// callback that hands a component to TranslateComponent reaches the walker, which picks a table
// row by class and looks up each text under a dotted key. The start-up functions turn LANG into
// file names and end in ApplyLanguage by way of LoadLanguage. UpdateLanguageFile runs the same
// callbacks with apply false, so that their lookups write the new file. The shared state is plain
// globals without locking, so calls must not overlap between threads.
TList* LanguageCallbacks = nullptr;
TLanguageFile* CurrentLanguage = nullptr;

namespace
{
// Anything but a directory counts as a file. A failing stat, whatever its cause, reads as "not
// there", so the search moves on to the next place.
bool FileExists(const std::string& fileName)
{
    struct stat info;
    return stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string Environment(const char* name)
{
    // An unset variable gives a null pointer, from which a std::string must not be built; callers
    // see unset and empty as the same.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
} // namespace

// Callbacks

TLanguageCallback* TLanguageCallback::CreateMethod(TLanguageEvent method)
{
    auto* callback = new TLanguageCallback();
    callback->FCallbackMethod = std::move(method);
    callback->FCallbackProc = nullptr;
    return callback;
}

TLanguageCallback* TLanguageCallback::CreateProc(TLanguageProc proc)
{
    auto* callback = new TLanguageCallback();
    callback->FCallbackMethod = nullptr;
    callback->FCallbackProc = proc;
    return callback;
}

void TLanguageCallback::Call(TLanguageFile* language, bool apply) const
{
    // A withdrawn callback can still be in the list while a call through it is under way, so the
    // mark has to be tested here.
    if (FWithdrawn)
        return;
    if (FCallbackMethod)
        FCallbackMethod(language, apply);
    else if (FCallbackProc)
        FCallbackProc(language, apply);
}

namespace
{
// Withdrawn callbacks leave the list at once, except while the list is being called through
// (a callback may destroy a form, even its own): then they are only marked, and leave when
// the call is done.
int CallingDepth = 0;
TLifetimeWatch* CallbackOwners = nullptr;

void RemoveWithdrawnCallbacks()
{
    // Deleting during a call would shift the indexes CallEveryCallback is counting through, and
    // could destroy the very callback that is running.
    if (!LanguageCallbacks || CallingDepth > 0)
        return;
    // Runs backwards so that a deletion only moves entries that were already looked at.
    for (int i = LanguageCallbacks->Count() - 1; i >= 0; --i)
    {
        auto* callback = static_cast<TLanguageCallback*>(LanguageCallbacks->Items(i));
        if (callback->FWithdrawn)
        {
            LanguageCallbacks->Delete(i);
            delete callback;
        }
    }
}
} // namespace

void AddLanguageCallback(TLanguageCallback* callback)
{
    // List and exit procedure are set up together, so the procedure is added once per list and not
    // once per callback. From here on the list owns the callback.
    if (!LanguageCallbacks)
    {
        LanguageCallbacks = new TList();
        AddExitProc(DestroyLanguageCallbacks);
    }
    LanguageCallbacks->Add(callback);
}

// The callback joins the list before its first call, so it stays registered even if that call
// throws. With no current language, its first call comes from the next ApplyLanguage.
void RegisterLanguageEvent(TLanguageEvent method)
{
    TLanguageCallback* callback = TLanguageCallback::CreateMethod(std::move(method));
    AddLanguageCallback(callback);
    if (CurrentLanguage)
        callback->Call(CurrentLanguage, true);
}

void RegisterLanguageEvent(TComponent* owner, TLanguageEvent method)
{
    TLanguageCallback* callback = TLanguageCallback::CreateMethod(std::move(method));
    callback->FOwner = owner;
    // One watch serves all owners and is made at the first registration that has one. It reports a
    // component back to WithdrawLanguageCallbacks, which finds that component's callbacks by
    // address.
    if (!CallbackOwners)
        CallbackOwners = new TLifetimeWatch([](const TComponent* component)
                                            { WithdrawLanguageCallbacks(component); });
    CallbackOwners->Watch(owner);
    AddLanguageCallback(callback);
    if (CurrentLanguage)
        callback->Call(CurrentLanguage, true);
}

void RegisterLanguageProc(TLanguageProc proc)
{
    TLanguageCallback* callback = TLanguageCallback::CreateProc(proc);
    AddLanguageCallback(callback);
    if (CurrentLanguage)
        callback->Call(CurrentLanguage, true);
}

void WithdrawLanguageCallbacks(const TComponent* owner)
{
    // Callbacks registered without an owner have a null FOwner, so a null argument would match and
    // withdraw them all.
    if (!LanguageCallbacks || !owner)
        return;
    for (int i = 0; i < LanguageCallbacks->Count(); ++i)
    {
        auto* callback = static_cast<TLanguageCallback*>(LanguageCallbacks->Items(i));
        if (callback->FOwner != owner)
            continue;
        callback->FWithdrawn = true;
        // The entry may stay listed until the outermost call ends, and must not keep the address
        // of a component that is gone by then.
        callback->FOwner = nullptr;
    }
    RemoveWithdrawnCallbacks();
}

namespace
{
// Callbacks registered while these run (a form created by one of them) were called at
// their registration already, so only those present at the start are called.
void CallEveryCallback(TLanguageFile* language, bool apply)
{
    if (!LanguageCallbacks)
        return;
    // The count stays valid through the loop: while CallingDepth is above zero withdrawn entries
    // are only marked, and new ones are appended behind it.
    const int count = LanguageCallbacks->Count();
    ++CallingDepth;
    // Runs on an exception too; otherwise the depth would stay raised and withdrawn callbacks
    // would never leave the list. In nested calls only the outermost brings the depth to zero and
    // removes them.
    const TScopeExit leave(
        []
        {
            --CallingDepth;
            RemoveWithdrawnCallbacks();
        });
    for (int i = 0; i < count; ++i)
        static_cast<const TLanguageCallback*>(LanguageCallbacks->Items(i))->Call(language, apply);
}
} // namespace

void ApplyLanguage(TLanguageFile* language)
{
    // Applying the language that is already current must not delete it; it only calls the
    // callbacks again.
    if (CurrentLanguage && CurrentLanguage != language)
        delete CurrentLanguage;
    CurrentLanguage = language;
    CallEveryCallback(language, true);
}

// Both pointers go back to null, so that a later withdrawal finds no list and returns, and a later
// registration builds a new list and watch.
void DestroyLanguageCallbacks()
{
    delete CallbackOwners;
    CallbackOwners = nullptr;
    if (!LanguageCallbacks)
        return;
    for (int i = 0; i < LanguageCallbacks->Count(); ++i)
        delete LanguageCallbacks->Items(i);
    delete LanguageCallbacks;
    LanguageCallbacks = nullptr;
}

// The component walker

namespace
{
// A class of component and the texts it carries. The first row whose class the component
// is an instance of decides.
struct TWalkerRow
{
    TWalkerMatch Matches;
    TWalkerTexts Walk;
    // A row that a unit of the controls library fills (Matches and Walk unused here).
    const TWalkerRow* Slot = nullptr;
};

// Indexed by TWalkerSlot, so a new slot needs a larger array. The array is constant-initialised,
// before any dynamic initialiser runs, so a row that another unit fills during its own
// initialisation is not overwritten afterwards.
TWalkerRow SlotRows[2] = {};

constexpr TWalkerRow SlotRow(TWalkerSlot slot)
{
    return {nullptr, nullptr, &SlotRows[static_cast<int>(slot)]};
}

// WalkTexts is a template argument, so neither lambda captures anything and both convert to plain
// function pointers. The cast in the second is valid only after the first has returned true for
// the same component.
template <class T, void (*WalkTexts)(T&, TComponentTexts&)> constexpr TWalkerRow Row()
{
    return {[](const TComponent* component) { return Is<T>(component); },
            [](TComponent* component, TComponentTexts& texts)
            { WalkTexts(*static_cast<T*>(component), texts); }};
}

std::string Numbered(const char* itemName, int index)
{
    return itemName + std::to_string(index);
}

template <class T> void WalkCaptionAndHint(T& control, TComponentTexts& texts)
{
    // Text calls the setter before it returns, so the lambdas here and in the other walkers can
    // capture locals by reference.
    texts.Text("Caption", control.GetCaption(),
               [&](const std::string& text) { control.SetCaption(text); });
    texts.Text("Hint", control.GetHint(), [&](const std::string& text) { control.SetHint(text); });
}

// A separator line has no texts, not even its hint.
void WalkMenuItem(TMenuItem& item, TComponentTexts& texts)
{
    if (item.GetCaption() == "-")
        return;
    WalkCaptionAndHint(item, texts);
}

void WalkRadioGroup(TRadioGroup& group, TComponentTexts& texts)
{
    texts.Text("Caption", group.GetCaption(),
               [&](const std::string& text) { group.SetCaption(text); });
    TStrings& items = group.Items();
    // Keys go by position: the first item is "Item0", the second "Item1". Inserting an item in the
    // group therefore shifts the translations of those after it.
    for (int i = 0; i < items.Count(); ++i)
        texts.Text(Numbered("Item", i), items.Strings(i),
                   [&](const std::string& text) { items.SetString(i, text); });
}

void WalkTabSet(TTabSet& tabSet, TComponentTexts& texts)
{
    TStrings& tabs = tabSet.Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        texts.Text(Numbered("Tab", i), tabs.Strings(i),
                   [&](const std::string& text) { tabs.SetString(i, text); });
}

void WalkTabbedNotebook(TTabbedNotebook& notebook, TComponentTexts& texts)
{
    TStrings& pages = notebook.Pages();
    for (int i = 0; i < pages.Count(); ++i)
    {
        const std::string tab = Numbered("Tab", i);
        texts.Text(tab + ".Caption", pages.Strings(i),
                   [&](const std::string& text) { pages.SetString(i, text); });
        TPage* page = notebook.Page(i);
        texts.Text(tab + ".Hint", page->GetHint(),
                   [&](const std::string& text) { page->SetHint(text); });
    }
}

template <class T> void WalkFileDialog(T& dialog, TComponentTexts& texts)
{
    texts.Text("OKName", dialog.GetOkName(),
               [&](const std::string& text) { dialog.SetOkName(text); });
    texts.Text("Title", dialog.GetTitle(), [&](const std::string& text) { dialog.SetTitle(text); });
}

// A form walks everything it owns, in the order it owns it, under its own key prefix.
void WalkForm(TForm& form, TComponentTexts& texts)
{
    texts.Text("Caption", form.GetCaption(),
               [&](const std::string& text) { form.SetCaption(text); });
    // Each owned component gets the form's prefix, whatever control it sits in: Button1 owned by
    // Form1 is looked up as "Form1.Button1.Caption", even inside a group box.
    for (int i = 0; i < form.ComponentCount(); ++i)
        texts.Language().WalkComponent(form.Components(i), texts.KeyPrefix(), texts.Apply());
}

// The search stops at the first match, so a row for a derived class must stand before the row of
// its base class, or it is never reached.
const TWalkerRow WalkerRows[] = {
    Row<TMenuItem, WalkMenuItem>(),
    Row<TButton, WalkCaptionAndHint<TButton>>(),
    Row<TLabel, WalkCaptionAndHint<TLabel>>(),
    Row<TRadioGroup, WalkRadioGroup>(),
    Row<TTabSet, WalkTabSet>(),
    Row<TTabbedNotebook, WalkTabbedNotebook>(),
    Row<TForm, WalkForm>(),
    Row<TRadioButton, WalkCaptionAndHint<TRadioButton>>(),
    Row<TCheckBox, WalkCaptionAndHint<TCheckBox>>(),
    SlotRow(TWalkerSlot::CoolBar),
    Row<TGroupBox, WalkCaptionAndHint<TGroupBox>>(),
    SlotRow(TWalkerSlot::MultiColumnListBox),
    Row<TSystemOpenDialog, WalkFileDialog<TSystemOpenDialog>>(),
    Row<TSystemSaveDialog, WalkFileDialog<TSystemSaveDialog>>(),
};
} // namespace

void TLanguageFile::TranslateComponent(TComponent* component, bool apply)
{
    WalkComponent(component, std::string(), apply);
    // Set after the walk, which passes its own prefix along and does not read this one. For Form1
    // later LoadString calls look up "Form1." plus their item name.
    Prefix = component->GetName() + ".";
}

void TLanguageFile::WalkComponent(TComponent* component, const std::string& keyPrefix, bool apply)
{
    TComponentTexts texts(*this, keyPrefix + component->GetName() + ".", apply);
    for (const TWalkerRow& entry : WalkerRows)
    {
        const TWalkerRow& row = entry.Slot ? *entry.Slot : entry;
        // A slot that no unit has filled has a null Matches and is passed over. A component that
        // fits no row is left alone, with nothing looked up or written.
        if (row.Matches && row.Matches(component))
        {
            row.Walk(component, texts);
            return;
        }
    }
}

void SetWalkerSlot(TWalkerSlot slot, TWalkerMatch matches, TWalkerTexts walk)
{
    SlotRows[static_cast<int>(slot)] = {matches, walk};
}

bool TLanguageFile::LookupComponentItem(const std::string& itemName, const std::string& currentText,
                                        bool apply, std::string& newText)
{
    // The name arrives complete, so Prefix is not added. Only a to z are folded, to fit the
    // upper-case names in Items; bytes of multi-byte characters stay as they are.
    int index = 0;
    std::string key = itemName;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    const bool found = Items.Find(key, index);
    if (found)
    {
        // Done even when apply is false: an update relies on the used mark to tell which items
        // FinishRewrite must list as unused.
        TakeItemValue(index, newText);
        if (Writing)
            WriteItemLine(itemName, newText, std::string());
    }
    else if (Writing)
        WriteItemLine(itemName, currentText, "***");
    return found && apply;
}

// Choosing and loading the language

void LoadLanguage(const std::string& fileName)
{
    TLanguageFile* language = nullptr;
    try
    {
        // Only the construction is guarded. The current language is untouched until it succeeds,
        // while an exception from a callback inside ApplyLanguage passes on to the caller.
        language = new TLanguageFile(fileName);
    }
    catch (...)
    {
        return;
    }
    ApplyLanguage(language);
}

// True ends the caller's search: if App_de_DE.lng exists but cannot be read, App_de.lng is not
// tried.
bool LoadAppLanguage(const std::string& applicationName, const std::string& languageCode)
{
    const std::string fileName = applicationName + "_" + languageCode + ".lng";

    const std::string osDir = Environment("OSDIR");
    if (!osDir.empty())
    {
        const std::string inOsDir = AddTrailingSlash(osDir) + "lang/" + fileName;
        if (FileExists(inOsDir))
        {
            LoadLanguage(inOsDir);
            return true;
        }
    }

    std::string fullName;
    if (SearchEnvironmentPath("ULSPATH", fileName, fullName))
    {
        LoadLanguage(fullName);
        return true;
    }

    const std::string inProgramDir = GetApplicationDir() + fileName;
    if (FileExists(inProgramDir))
    {
        LoadLanguage(inProgramDir);
        return true;
    }
    return false;
}

void LoadDefaultLanguage(const std::string& applicationName)
{
    TraceEvent("LoadDefaultLanguage");
    std::string language = Environment("LANG");
    TraceEvent("  LANG=" + language);
    // A POSIX locale name ("de_DE.UTF-8@euro") carries its codeset and modifier after the
    // language and territory; the translation files are named by the two alone.
    language = language.substr(0, language.find_first_of(".@"));
    if (language.empty())
        language = "EN_US";
    // Each call takes the next part off the front of language: "de_DE" gives major "de" and minor
    // "DE", hence App_de_DE.lng and then App_de.lng. A plain "de" leaves minor empty, and only the
    // second name is tried.
    const std::string major = SplitOffTrimmedItem(language, "_");
    const std::string minor = SplitOffTrimmedItem(language, "_");
    TraceEvent("  MajorLanguage=" + major);
    TraceEvent("  MinorLanguage=" + minor);

    bool found = false;
    if (!minor.empty())
    {
        TraceEvent("  Trying Major_Minor");
        found = LoadAppLanguage(applicationName, major + "_" + minor);
    }
    if (!found)
    {
        TraceEvent("  Trying Major only");
        found = LoadAppLanguage(applicationName, major);
    }
    if (found)
    {
        TraceEvent("    Found");
        // The file found could not be read and there is no language yet: without one no
        // callback would run and the message texts would stay empty, so the built-in texts
        // take their place.
        if (!CurrentLanguage)
            LoadLanguage(std::string());
        return;
    }
    TraceEvent("    No language found, using default");
    // Unlike the case above, this replaces a language that is already current.
    LoadLanguage(std::string());
}

// Rewriting a translation file

void UpdateLanguageFile(TLanguageFile& language)
{
    // The rewrite must be started first, since writing an item line raises an error when no output
    // is open. The unused items can be told only after every callback has made its lookups, so
    // finishing comes last.
    language.StartRewrite();
    CallEveryCallback(&language, false);
    language.FinishRewrite();
}
