/*
 * Turns form resource values into property values and back, and keeps the registry that finds
 * class descriptions. The conversions check a value's kind and range before they assign, so a
 * refused value throws and leaves the target as it was. Descriptions form a chain through their
 * parent pointers, which property, event and ancestry searches climb from the class itself
 * upwards. Registering a description enters it in two maps, one by name for creating components
 * and one by C++ type for going from a live object back to its description. Both maps hold plain
 * pointers, so a description must outlive its registration.
 */
#include "ClassRegistry.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <typeindex>

namespace
{
// Built at the first call, so a class can be registered even while other static objects are still
// being constructed.
std::map<std::string, const TClassInfo*>& ClassesByName()
{
    static std::map<std::string, const TClassInfo*> classes;
    return classes;
}

std::map<std::type_index, const TClassInfo*>& ClassesByType()
{
    static std::map<std::type_index, const TClassInfo*> classes;
    return classes;
}

// Null means that no lookup is installed; atomic because it may be replaced while another thread
// reads a font.
std::atomic<TResourceFontLookup> ResourceFontLookup = nullptr;

void ExpectKind(const TResourceValue& value, TResourceValue::TKind kind, const char* what)
{
    if (value.Kind != kind)
        throw Exception(std::string("Expected ") + what);
}
} // namespace

TResourceValue TResourceValue::OfInteger(std::int64_t value)
{
    TResourceValue v;
    v.Kind = TKind::Integer;
    v.Integer = value;
    return v;
}

TResourceValue TResourceValue::OfString(std::string value)
{
    TResourceValue v;
    v.Kind = TKind::String;
    v.Text = std::move(value);
    return v;
}

TResourceValue TResourceValue::OfIdentifier(std::string value)
{
    TResourceValue v;
    v.Kind = TKind::Identifier;
    v.Text = std::move(value);
    return v;
}

TResourceValue TResourceValue::OfList(std::vector<std::string> value)
{
    TResourceValue v;
    v.Kind = TKind::List;
    v.List = std::move(value);
    return v;
}

TResourceValue TResourceValue::OfBinary(std::string bytes)
{
    TResourceValue v;
    v.Kind = TKind::Binary;
    v.Text = std::move(bytes);
    return v;
}

void FromResource(const TResourceValue& value, int& out)
{
    ExpectKind(value, TResourceValue::TKind::Integer, "a number");
    // Checked in 64 bits before narrowing: 2147483648 throws here instead of wrapping to a
    // negative int.
    if (value.Integer < INT_MIN || value.Integer > INT_MAX)
        throw Exception("number out of range");
    out = static_cast<int>(value.Integer);
}

void FromResource(const TResourceValue& value, std::uint32_t& out)
{
    // Colours and flags: their hexadecimal form, or the signed one of the same 32 bits.
    ExpectKind(value, TResourceValue::TKind::Integer, "a number");
    // Both 4294967295 and -1 pass and give the same 0xFFFFFFFF.
    if (value.Integer < INT32_MIN || value.Integer > static_cast<std::int64_t>(UINT32_MAX))
        throw Exception("number out of range");
    out = static_cast<std::uint32_t>(value.Integer);
}

// The spelling must match exactly: an identifier "true" or the integer 1 throws.
void FromResource(const TResourceValue& value, bool& out)
{
    if (value.Kind == TResourceValue::TKind::Identifier &&
        (value.Text == "True" || value.Text == "False"))
    {
        out = value.Text == "True";
        return;
    }
    throw Exception("Expected True or False");
}

void FromResource(const TResourceValue& value, std::string& out)
{
    ExpectKind(value, TResourceValue::TKind::String, "a quoted text");
    out = value.Text;
}

void FromResource(const TResourceValue& value, PFont& out)
{
    ExpectKind(value, TResourceValue::TKind::String, "a font such as '8.Helv'");
    out = FontFromResourceText(value.Text);
}

TResourceValue ToResource(int value)
{
    return TResourceValue::OfInteger(value);
}

// Widening keeps the value positive: 0xFFFFFFFF is stored as 4294967295, not as -1.
TResourceValue ToResource(std::uint32_t value)
{
    return TResourceValue::OfInteger(value);
}

TResourceValue ToResource(bool value)
{
    return TResourceValue::OfIdentifier(value ? "True" : "False");
}

TResourceValue ToResource(const std::string& value)
{
    return TResourceValue::OfString(value);
}

TResourceValue ToResource(const PFont& value)
{
    return TResourceValue::OfString(value ? FontToResourceText(*value) : std::string());
}

std::string FontToResourceText(const TFont& font)
{
    return std::to_string(font.GetPointSize()) + "." + font.GetFaceName();
}

PFont FontFromResourceText(const std::string& text)
{
    // The first dot separates, so a face may itself contain dots: '8.Helv' gives 8 points and the
    // face Helv. A text without a dot, or with nothing before it, is refused.
    const auto dot = text.find('.');
    if (dot == std::string::npos || dot == 0)
        throw Exception("Invalid font " + text + " (expected points.face)");
    int points = 0;
    for (size_t i = 0; i < dot; ++i)
    {
        // The size is tested before it grows, so the largest that can result is 10000 * 10 + 9 =
        // 100009 and the int can't overflow.
        if (text[i] < '0' || text[i] > '9' || points > 10000)
            throw Exception("Invalid font " + text + " (expected points.face)");
        points = points * 10 + (text[i] - '0');
    }
    const std::string face = text.substr(dot + 1);
    // Loaded once, so the pointer tested is the one called even if it is replaced meanwhile. A
    // null font from the lookup falls through to the one made below.
    if (const TResourceFontLookup lookup = ResourceFontLookup.load())
        if (PFont font = lookup(face, points))
            return font;
    return std::make_shared<TFont>(face, face, points, true);
}

void SetResourceFontLookup(TResourceFontLookup lookup)
{
    ResourceFontLookup.store(lookup);
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, std::type_index type)
    : FName(std::move(name)), FParent(parent), FType(type)
{
}

TComponent* TClassInfo::Create(TComponent* owner) const
{
    // Describe leaves the factory empty for a class that is abstract or has no constructor taking
    // an owner.
    if (!FCreate)
        throw Exception("Class " + FName + " cannot be created from a form resource");
    return FCreate(owner);
}

// The nearest class wins, so a redescribed property hides its ancestor's. The result points into
// the description's own vector and lasts only as long as that stays unchanged.
const TPropertyInfo* TClassInfo::FindProperty(const std::string& name) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        for (const TPropertyInfo& p : info->FProperties)
            if (p.Name == name)
                return &p;
    return nullptr;
}

const TEventInfo* TClassInfo::FindEvent(const std::string& name) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        for (const TEventInfo& e : info->FEvents)
            if (e.Name == name)
                return &e;
    return nullptr;
}

// Recurses to the root first, then adds this class's own. A redescribed property moves to the
// later place: ancestors' A, B and an own A give B, A.
std::vector<const TPropertyInfo*> TClassInfo::AllProperties() const
{
    std::vector<const TPropertyInfo*> result;
    if (FParent)
        result = FParent->AllProperties();
    for (const TPropertyInfo& p : FProperties)
    {
        // A redescribed property replaces the ancestor's.
        std::erase_if(result, [&](const TPropertyInfo* q) { return q->Name == p.Name; });
        result.push_back(&p);
    }
    return result;
}

std::vector<const TEventInfo*> TClassInfo::AllEvents() const
{
    std::vector<const TEventInfo*> result;
    if (FParent)
        result = FParent->AllEvents();
    for (const TEventInfo& e : FEvents)
    {
        std::erase_if(result, [&](const TEventInfo* q) { return q->Name == e.Name; });
        result.push_back(&e);
    }
    return result;
}

// A class counts as inheriting from itself. Descriptions are compared by address, so each class
// needs a single description object.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        if (info == &other)
            return true;
    return false;
}

const TClassInfo& ComponentClassInfo()
{
    static const TClassInfo info = TClassInfo::Describe<TComponent>("TComponent", nullptr);
    return info;
}

void RegisterClass(const TClassInfo& info)
{
    // Assignment, not insertion: a later description of the same name or type replaces the earlier
    // one.
    ClassesByName()[info.Name()] = &info;
    ClassesByType()[info.Type()] = &info;
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes)
{
    for (const TClassInfo* info : classes)
        RegisterClass(*info);
}

const TClassInfo* FindClass(const std::string& name)
{
    auto it = ClassesByName().find(name);
    return it == ClassesByName().end() ? nullptr : it->second;
}

const TClassInfo* ClassInfoOf(const TComponent* component)
{
    if (!component)
        return nullptr;
    // Looks up the object's dynamic type exactly: an instance of an unregistered subclass gives
    // nullptr, not its ancestor's description.
    auto it = ClassesByType().find(std::type_index(typeid(*component)));
    return it == ClassesByType().end() ? nullptr : it->second;
}

