#pragma once
// Run-time class information: the published properties and events of each class, the
// registry through which form resources find classes by name, and a factory per class.
//
// A class describes itself once, in a static ClassInfo() function:
//
//   const TClassInfo& TButton::ClassInfo()
//   {
//       static const TClassInfo info = TClassInfo::Describe<TButton>("TButton", &TControl::ClassInfo())
//           .Property("Caption", &TButton::GetCaption, &TButton::SetCaption)
//           .Event("OnClick", &TButton::OnClick);
//       return info;
//   }
//
// and a unit makes it known to the form reader with RegisterClasses({&TButton::ClassInfo()}).

#include "Exception.h"
#include "TComponent.h"
#include "TFont.h"

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

class TStringList;

// A value as a form resource holds it.
struct TResourceValue
{
    enum class TKind
    {
        Integer,
        String,
        Identifier, // true, false, enumeration names, component names
        List,       // ('a' 'b' ...)
        Binary      // { hex bytes }
    };
    TKind Kind = TKind::Integer;
    std::int64_t Integer = 0;
    std::string Text; // String, Identifier, Binary bytes
    std::vector<std::string> List;

    static TResourceValue OfInteger(std::int64_t value);
    static TResourceValue OfString(std::string value);
    static TResourceValue OfIdentifier(std::string value);
    static TResourceValue OfList(std::vector<std::string> value);
    static TResourceValue OfBinary(std::string bytes);
    friend bool operator==(const TResourceValue&, const TResourceValue&) = default;
};

// Reading side of a property: references to other components are resolved once every
// component of the resource exists.
class TResourceContext
{
public:
    virtual ~TResourceContext() = default;
    // Calls resolve with the component of that name once all components exist.
    virtual void Defer(const std::string& componentName,
                       std::function<void(TComponent*)> resolve) = 0;
};

class TClassInfo;

struct TPropertyInfo
{
    std::string Name;
    std::function<void(TComponent*, const TResourceValue&, TResourceContext&)> Set;
    // The value to write; std::nullopt when there is nothing to store.
    std::function<std::optional<TResourceValue>(TComponent*)> Get;
    // Object properties only: the class the property is declared with, and its object now.
    const TClassInfo* ObjectClass = nullptr;
    std::function<TObject*(TComponent*)> GetObject;
};

struct TEventInfo
{
    std::string Name;
    // Binds the published method (a std::function inside std::any); throws when the
    // method's signature does not fit the event.
    std::function<void(TComponent*, const std::any&)> Bind;
};

// Conversions between property types and resource values.
void FromResource(const TResourceValue& value, int& out);
void FromResource(const TResourceValue& value, std::uint32_t& out);
void FromResource(const TResourceValue& value, bool& out);
void FromResource(const TResourceValue& value, std::string& out);
void FromResource(const TResourceValue& value, PFont& out);
TResourceValue ToResource(int value);
TResourceValue ToResource(std::uint32_t value);
TResourceValue ToResource(bool value);
TResourceValue ToResource(const std::string& value);
TResourceValue ToResource(const PFont& value);

// A font in a resource: "<points>.<face>", as in '8.Helv'.
std::string FontToResourceText(const TFont& font);
PFont FontFromResourceText(const std::string& text);
// The screen's own font of a face at a size (or its stand-in), nullptr when there is none:
// asked first by FontFromResourceText. The widget part fills it in while the screen exists;
// without it a resource's font is made of its name alone.
using TResourceFontLookup = PFont (*)(const std::string& face, int points);
void SetResourceFontLookup(TResourceFontLookup lookup);

// A class's picture in a form designer's component palette: 24 x 24 pixels in 16 colours,
// rows from the top, each pixel a hexadecimal digit indexing the standard colours (0 black,
// 1 dark blue, 2 dark green, 3 dark cyan, 4 dark red, 5 dark magenta, 6 brown, 7 light grey,
// 8 dark grey, 9 blue, A green, B cyan, C red, D magenta, E yellow, F white).
using TPaletteBitmap = std::array<const char*, 24>;

class TClassInfo
{
public:
    template <class T>
    static TClassInfo Describe(std::string name, const TClassInfo* parent)
    {
        TClassInfo info(std::move(name), parent, typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>)
            info.FCreate = [](TComponent* owner) -> TComponent* { return new T(owner); };
        return info;
    }

    const std::string& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    std::type_index Type() const { return FType; }
    bool CanCreate() const { return static_cast<bool>(FCreate); }
    TComponent* Create(TComponent* owner) const;
    // Searches this class and its ancestors.
    const TPropertyInfo* FindProperty(const std::string& name) const;
    const TEventInfo* FindEvent(const std::string& name) const;
    // Every property and event, ancestors' first.
    std::vector<const TPropertyInfo*> AllProperties() const;
    std::vector<const TEventInfo*> AllEvents() const;
    bool InheritsFrom(const TClassInfo& other) const;
    // The class's own palette picture, or nullptr.
    const TPaletteBitmap* PaletteBitmap() const { return FPaletteBitmap; }
    TClassInfo&& Palette(const TPaletteBitmap& bitmap) &&
    {
        FPaletteBitmap = &bitmap;
        return std::move(*this);
    }

    // A property with a getter and a setter of the same value type.
    template <class T, class V, class W>
    TClassInfo&& Property(std::string name, V (T::*getter)() const, void (T::*setter)(W)) &&
    {
        using Value = std::remove_cvref_t<W>;
        TPropertyInfo p;
        p.Name = std::move(name);
        p.Set = [setter](TComponent* c, const TResourceValue& v, TResourceContext&)
        {
            Value value{};
            FromResource(v, value);
            (static_cast<T*>(c)->*setter)(value);
        };
        p.Get = [getter](TComponent* c) -> std::optional<TResourceValue>
        { return ToResource(static_cast<Value>((static_cast<T*>(c)->*getter)())); };
        FProperties.push_back(std::move(p));
        return std::move(*this);
    }

    // An enumeration property, written and read by its names.
    template <class T, class E>
    TClassInfo&& EnumProperty(std::string name, E (T::*getter)() const, void (T::*setter)(E),
                              std::vector<std::pair<std::string, E>> names) &&
    {
        TPropertyInfo p;
        p.Name = name;
        p.Set = [setter, names, name](TComponent* c, const TResourceValue& v, TResourceContext&)
        {
            for (const auto& [text, value] : names)
                if (text == v.Text || (v.Kind == TResourceValue::TKind::Integer &&
                                       static_cast<std::int64_t>(value) == v.Integer))
                {
                    (static_cast<T*>(c)->*setter)(value);
                    return;
                }
            throw Exception("Invalid value " + v.Text + " for property " + name);
        };
        p.Get = [getter, names](TComponent* c) -> std::optional<TResourceValue>
        {
            const E value = (static_cast<T*>(c)->*getter)();
            for (const auto& [text, e] : names)
                if (e == value)
                    return TResourceValue::OfIdentifier(text);
            return TResourceValue::OfInteger(static_cast<std::int64_t>(value));
        };
        FProperties.push_back(std::move(p));
        return std::move(*this);
    }

    // A reference to another component of the same resource, by name.
    template <class T, class R>
    TClassInfo&& ReferenceProperty(std::string name, R* (T::*getter)() const,
                                   void (T::*setter)(R*)) &&
    {
        TPropertyInfo p;
        p.Name = name;
        p.Set = [setter, name](TComponent* c, const TResourceValue& v, TResourceContext& context)
        {
            context.Defer(v.Text,
                          [c, setter, name](TComponent* target)
                          {
                              R* typed = dynamic_cast<R*>(target);
                              if (!typed)
                                  throw Exception("Property " + name + ": " + target->GetName() +
                                                  " has the wrong class");
                              (static_cast<T*>(c)->*setter)(typed);
                          });
        };
        p.Get = [getter](TComponent* c) -> std::optional<TResourceValue>
        {
            R* target = (static_cast<T*>(c)->*getter)();
            if (!target)
                return std::nullopt;
            return TResourceValue::OfIdentifier(target->GetName());
        };
        FProperties.push_back(std::move(p));
        return std::move(*this);
    }

    // An object the component holds (a collection, say), declared as of class declared. A
    // designer edits it in place; a resource never stores it, and one that sets it is in error.
    template <class T, class R>
    TClassInfo&& ObjectProperty(std::string name, R* (T::*getter)(), const TClassInfo& declared) &&
    {
        TPropertyInfo p;
        p.Name = name;
        p.Set = [name](TComponent*, const TResourceValue&, TResourceContext&)
        { throw Exception("the object property " + name + " is not read from a resource"); };
        p.Get = [](TComponent*) -> std::optional<TResourceValue> { return std::nullopt; };
        p.ObjectClass = &declared;
        p.GetObject = [getter](TComponent* c) -> TObject* { return (static_cast<T*>(c)->*getter)(); };
        FProperties.push_back(std::move(p));
        return std::move(*this);
    }

    // Anything else: a setter and a getter on resource values directly.
    TClassInfo&& CustomProperty(
        std::string name,
        std::function<void(TComponent*, const TResourceValue&, TResourceContext&)> set,
        std::function<std::optional<TResourceValue>(TComponent*)> get) &&
    {
        TPropertyInfo p;
        p.Name = std::move(name);
        p.Set = std::move(set);
        p.Get = std::move(get);
        FProperties.push_back(std::move(p));
        return std::move(*this);
    }

    // An event: a std::function member of the class.
    template <class T, class F>
    TClassInfo&& Event(std::string name, F T::*member) &&
    {
        TEventInfo e;
        e.Name = name;
        e.Bind = [member, name](TComponent* c, const std::any& handler)
        {
            const F* f = std::any_cast<F>(&handler);
            if (!f)
                throw Exception("The handler for " + name + " has the wrong parameters");
            static_cast<T*>(c)->*member = *f;
        };
        FEvents.push_back(std::move(e));
        return std::move(*this);
    }

    // An event that is an inner part's: binding it binds the member that part gives.
    template <class T, class F>
    TClassInfo&& PartEvent(std::string name, F& (*part)(T* component)) &&
    {
        TEventInfo e;
        e.Name = name;
        e.Bind = [part, name](TComponent* c, const std::any& handler)
        {
            const F* f = std::any_cast<F>(&handler);
            if (!f)
                throw Exception("The handler for " + name + " has the wrong parameters");
            part(static_cast<T*>(c)) = *f;
        };
        FEvents.push_back(std::move(e));
        return std::move(*this);
    }

private:
    TClassInfo(std::string name, const TClassInfo* parent, std::type_index type);

    std::string FName;
    const TClassInfo* FParent = nullptr;
    std::type_index FType;
    std::function<TComponent*(TComponent*)> FCreate;
    std::vector<TPropertyInfo> FProperties;
    std::vector<TEventInfo> FEvents;
    const TPaletteBitmap* FPaletteBitmap = nullptr;
};

// The base of every description.
const TClassInfo& ComponentClassInfo();

// Makes classes known to the form reader by name; repeats are harmless.
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
void RegisterClass(const TClassInfo& info);
// The registered class of that name, or nullptr.
const TClassInfo* FindClass(const std::string& name);
// The description of an object's own class (registered or described), or nullptr.
const TClassInfo* ClassInfoOf(const TComponent* component);
