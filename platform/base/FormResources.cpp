/*
 * Turns the text form of a component tree into live components and back. Reading has two stages:
 * TParser builds a complete TResourceObject tree, so a syntax error is raised before the root
 * component is touched, and TLoadContext then walks that tree, creating components and setting
 * their properties. References to components by name wait in a pending list until the whole tree
 * exists, and Loaded is called only after they are resolved. Writing goes straight from the live
 * components to a stream. The registered texts sit in one map shared by the whole program.
 */
#include "FormResources.h"

#include "ScopeExit.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>

namespace
{
// Being a local static, the map is built at the first call, so a resource can be registered from
// another file's static initialiser whatever order those run in.
std::map<std::string, std::string>& Resources()
{
    static std::map<std::string, std::string> resources;
    return resources;
}

// One "object ... end" of the text. It holds no live component, only names and values; the lines
// are kept so that an error met while loading can still point into the text.
struct TResourceObject
{
    std::string Name;
    std::string ClassName;
    int Line = 0;
    struct TEntry
    {
        std::string Name;
        TResourceValue Value;
        int Line = 0;
    };
    std::vector<TEntry> Properties;
    std::vector<TEntry> Blocks; // Value.Text holds the bytes
    std::vector<std::unique_ptr<TResourceObject>> Children;
};

// Reads the text format into a tree of objects.
class TParser
{
public:
    TParser(const std::string& text, const std::string& source) : FText(text), FSource(source) {}

    // The text must hold exactly one outermost object; after its 'end' only blanks and comments
    // may follow.
    std::unique_ptr<TResourceObject> ParseRoot()
    {
        SkipSpace();
        auto root = ParseObject();
        SkipSpace();
        if (FPos < FText.size())
            Fail("text after the final 'end'");
        return root;
    }

    // Reports the line the parser has reached, which can lie after the cause: a missing 'end' is
    // noticed only at the end of the text.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Exception("Form resource " + FSource + ", line " + std::to_string(FLine) + ": " +
                        what);
    }

private:
    // Lines are counted here and nowhere else. That is enough because QuotedText refuses a line
    // break inside quotes, so no other method steps over one.
    void SkipSpace()
    {
        while (FPos < FText.size())
        {
            const char c = FText[FPos];
            if (c == '\n')
            {
                ++FLine;
                ++FPos;
            }
            else if (c == ' ' || c == '\t' || c == '\r')
                ++FPos;
            else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/')
            {
                // Stops on the line break, not after it, so that the next turn of the outer loop
                // counts it.
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            }
            else
                break;
        }
    }

    static bool IsIdentStart(char c)
    {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    }
    // A dot belongs to the name, so a dotted property name is read as one word and later looked up
    // as a whole.
    static bool IsIdentChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    }

    std::string Identifier()
    {
        SkipSpace();
        if (FPos >= FText.size() || !IsIdentStart(FText[FPos]))
            Fail("a name was expected");
        const size_t start = FPos;
        while (FPos < FText.size() && IsIdentChar(FText[FPos]))
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    void Expect(char c)
    {
        SkipSpace();
        if (FPos >= FText.size() || FText[FPos] != c)
            Fail(std::string("'") + c + "' was expected");
        ++FPos;
    }

    // Skips blanks but leaves the character itself unread; the caller must step over it.
    bool Peek(char c)
    {
        SkipSpace();
        return FPos < FText.size() && FText[FPos] == c;
    }

    // Reads from the word 'object' to its matching 'end', calling itself for nested objects. The
    // words 'end', 'object' and 'data' are recognised in lower case only and cannot be property
    // names.
    std::unique_ptr<TResourceObject> ParseObject(int depth = 1)
    {
        auto object = std::make_unique<TResourceObject>();
        // Callers have already skipped the blanks, so this is the line of the word 'object'
        // itself.
        object->Line = FLine;
        if (Identifier() != "object")
            Fail("'object' was expected");
        // "object : TClass" gives a component without a name.
        if (!Peek(':'))
            object->Name = Identifier();
        Expect(':');
        object->ClassName = Identifier();
        // Reading, loading and freeing a tree all go down it one call per level: a damaged
        // resource must not take the stack with it.
        if (depth > MaxNesting)
            Fail("the object " + object->Name + " is nested more than " +
                 std::to_string(MaxNesting) + " levels deep");
        for (;;)
        {
            SkipSpace();
            // Tested before Identifier is called, whose own message would not say which object is
            // still open.
            if (FPos >= FText.size())
                Fail("'end' is missing for " + object->Name);
            // Identifier consumes the word, but a nested ParseObject wants to read 'object'
            // itself, so position and line are kept and put back together.
            const size_t save = FPos;
            const int line = FLine;
            const std::string word = Identifier();
            if (word == "end")
                return object;
            if (word == "object")
            {
                FPos = save;
                FLine = line;
                object->Children.push_back(ParseObject(depth + 1));
            }
            else if (word == "data")
            {
                SkipSpace();
                TResourceValue name = Value();
                if (name.Kind != TResourceValue::TKind::String)
                    Fail("a quoted block name was expected");
                Expect('=');
                TResourceValue data = Value();
                if (data.Kind != TResourceValue::TKind::Binary)
                    Fail("block data in braces was expected");
                // The entry gets the line of the word 'data', even when its bytes run over many
                // lines.
                object->Blocks.push_back({name.Text, data, line});
            }
            else
            {
                Expect('=');
                // Set only while the value is read, so that Integer can name the property in its
                // range error; cleared afterwards so that a later data block is not blamed on it.
                FProperty = word;
                object->Properties.push_back({word, Value(), line});
                FProperty.clear();
            }
        }
    }

    // The first character alone decides the kind of value; whatever does not start a text, number,
    // list or binary block must be an identifier.
    TResourceValue Value()
    {
        SkipSpace();
        if (FPos >= FText.size())
            Fail("a value was expected");
        const char c = FText[FPos];
        if (c == '\'' || c == '#')
            return TResourceValue::OfString(QuotedText());
        if (c == '-' || c == '$' || std::isdigit(static_cast<unsigned char>(c)))
            return TResourceValue::OfInteger(Integer());
        if (c == '(')
        {
            ++FPos;
            std::vector<std::string> items;
            // Items are separated by blanks alone: 'a'#13'b' is one item, 'a' 'b' are two. A
            // number in a list is kept as decimal text, so $10 becomes "16".
            while (!Peek(')'))
            {
                SkipSpace();
                if (FPos >= FText.size())
                    Fail("')' was expected");
                if (FText[FPos] == '\'' || FText[FPos] == '#')
                    items.push_back(QuotedText());
                else
                    items.push_back(std::to_string(Integer()));
            }
            ++FPos;
            return TResourceValue::OfList(std::move(items));
        }
        if (c == '{')
        {
            ++FPos;
            std::string bytes;
            // The first digit of a pair waits here, with -1 meaning none is waiting. For 4F, high
            // becomes 4 and then the byte is 4 * 16 + 15 = 79. Blanks and line breaks may stand
            // between any digits.
            int high = -1;
            for (;;)
            {
                SkipSpace();
                if (FPos >= FText.size())
                    Fail("'}' was expected");
                const char h = FText[FPos++];
                if (h == '}')
                    break;
                const int digit = HexDigit(h);
                if (digit < 0)
                    Fail("a hexadecimal digit was expected");
                if (high < 0)
                    high = digit;
                else
                {
                    bytes.push_back(static_cast<char>(high * 16 + digit));
                    high = -1;
                }
            }
            if (high >= 0)
                Fail("binary data has an odd number of digits");
            return TResourceValue::OfBinary(std::move(bytes));
        }
        return TResourceValue::OfIdentifier(Identifier());
    }

    // Returns -1 for a character that is no hexadecimal digit, which Integer takes as the end of
    // the number and a binary block as an error.
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The caller must make sure a character is left, since the first one is read unchecked. The
    // sign comes before the "$": -$10 is -16.
    std::int64_t Integer()
    {
        bool negative = false;
        if (FText[FPos] == '-')
        {
            negative = true;
            ++FPos;
        }
        const bool hexadecimal = FPos < FText.size() && FText[FPos] == '$';
        if (hexadecimal)
            ++FPos;
        const std::uint64_t base = hexadecimal ? 16 : 10;
        constexpr auto Largest = static_cast<std::uint64_t>(INT64_MAX);
        std::uint64_t value = 0;
        int digits = 0;
        for (; FPos < FText.size(); ++FPos)
        {
            const int digit = hexadecimal ? HexDigit(FText[FPos])
                              : std::isdigit(static_cast<unsigned char>(FText[FPos]))
                                  ? FText[FPos] - '0'
                                  : -1;
            if (digit < 0)
                break;
            // Tests before multiplying, so value never overflows. With 922337203685477580 read so
            // far, a next digit 7 gives exactly INT64_MAX and passes; for 8 the limit drops to
            // 922337203685477579 and the number is refused.
            if (value > (Largest - static_cast<std::uint64_t>(digit)) / base)
                Fail((FProperty.empty() ? std::string() : FProperty + ": ") +
                     "number out of range");
            value = value * base + static_cast<std::uint64_t>(digit);
            ++digits;
        }
        if (digits == 0)
            Fail("a number was expected");
        // The magnitude is at most INT64_MAX, so negating it cannot overflow.
        const auto result = static_cast<std::int64_t>(value);
        return negative ? -result : result;
    }

    // Joins quoted parts and # codes that touch each other, and ends at the first other character:
    // 'It''s'#13 gives It's and a carriage return. Blanks are not skipped, which is what keeps
    // list items apart.
    std::string QuotedText()
    {
        std::string result;
        for (;;)
        {
            if (FPos >= FText.size())
                break;
            const char c = FText[FPos];
            if (c == '\'')
            {
                ++FPos;
                for (;;)
                {
                    if (FPos >= FText.size() || FText[FPos] == '\n')
                        Fail("unterminated text");
                    if (FText[FPos] == '\'')
                    {
                        // Two quotes in a row stand for one quote in the text; a single one closes
                        // the part.
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'')
                        {
                            result.push_back('\'');
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    result.push_back(FText[FPos++]);
                }
            }
            else if (c == '#')
            {
                ++FPos;
                int code = 0;
                int digits = 0;
                while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
                {
                    code = code * 10 + (FText[FPos++] - '0');
                    // At most three digits and at most 255, so each code makes exactly one byte
                    // and code cannot overflow. A fourth digit is refused even if it is a leading
                    // zero, as in #0255.
                    if (++digits > 3 || code > 255)
                        Fail("character code out of range");
                }
                if (digits == 0)
                    Fail("a character code was expected after #");
                result.push_back(static_cast<char>(code));
            }
            else
                break;
        }
        return result;
    }

    // Deeper than any designed form goes.
    static constexpr int MaxNesting = 64;

    // Held by reference, so the caller's text must outlive the parser.
    const std::string& FText;
    std::string FSource;
    // The property whose value is being read, for the messages.
    std::string FProperty;
    // Moves together with FLine: whoever sets the position back over a line break must restore
    // both.
    size_t FPos = 0;
    int FLine = 1;
};

// Applies a parsed tree to the live root. Property setters receive it as their context and can use
// Defer for a component that may come later in the text. Load must have handled the whole tree
// before Finish is called.
class TLoadContext : public TResourceContext
{
public:
    TLoadContext(TComponent& root, const std::string& source) : FRoot(root), FSource(source) {}

    // Meant to be called from inside a property's Set: FLine is then the line of that property, so
    // a name that proves unknown in Finish is reported where it was written.
    void Defer(const std::string& componentName, std::function<void(TComponent*)> resolve) override
    {
        FPending.push_back({componentName, std::move(resolve), FLine});
    }

    [[noreturn]] void Fail(int line, const std::string& what) const
    {
        throw Exception("Form resource " + FSource + ", line " + std::to_string(line) + ": " +
                        what);
    }

    // Fills one component in a fixed order: properties and events as they stand in the text, then
    // data blocks, then children, each by a further call. The info must be that of the target's
    // class.
    void Load(const TResourceObject& object, TComponent& target, const TClassInfo& info)
    {
        for (const auto& entry : object.Properties)
        {
            FLine = entry.Line;
            // Events are looked up first, so an event would win over a property of the same name.
            if (const TEventInfo* event = info.FindEvent(entry.Name))
            {
                if (entry.Value.Kind != TResourceValue::TKind::Identifier)
                    Fail(entry.Line, "the event " + entry.Name + " needs a handler name");
                // Handlers are sought in the root, not in the target: a button's click handler is
                // a published method of the form.
                const std::any* method = FRoot.FindPublishedMethod(entry.Value.Text);
                if (!method)
                    Fail(entry.Line, "unknown handler " + entry.Value.Text + " for " +
                                         entry.Name);
                try
                {
                    event->Bind(&target, *method);
                }
                catch (const Exception& error)
                {
                    Fail(entry.Line, entry.Value.Text + ": " + error.Message());
                }
                // WriteObject takes the events from this map, so a binding not noted here would be
                // missing from the written text.
                target.BoundHandlers()[entry.Name] = entry.Value.Text;
                continue;
            }
            const TPropertyInfo* property = info.FindProperty(entry.Name);
            if (!property)
                Fail(entry.Line, "unknown property " + entry.Name + " of class " + info.Name());
            try
            {
                property->Set(&target, entry.Value, *this);
            }
            catch (const Exception& error)
            {
                // Catching here adds the line and property name, which the setter does not put in
                // its message.
                Fail(entry.Line, entry.Name + ": " + error.Message());
            }
        }
        // Blocks come after the properties even when the text has them in between, so
        // ReadSCUResource finds the properties already set.
        for (const auto& block : object.Blocks)
        {
            try
            {
                target.ReadSCUResource(block.Name, block.Value.Text.data(),
                                       block.Value.Text.size());
            }
            catch (const Exception& error)
            {
                Fail(block.Line, error.Message());
            }
        }
        for (const auto& child : object.Children)
        {
            const TClassInfo* childInfo = FindClass(child->ClassName);
            if (!childInfo)
                Fail(child->Line, "unknown class " + child->ClassName);
            TComponent* component = nullptr;
            try
            {
                // The root is passed here even for a deeply nested component; its place in the
                // tree is given separately by SetParentComponent.
                component = childInfo->Create(&FRoot);
            }
            catch (const Exception& error)
            {
                Fail(child->Line, error.Message());
            }
            // Noted before any later step can fail, so that EndLoading also reaches a component
            // that was only half read.
            FLoaded.push_back(component);
            component->SetLoading(true);
            if (!child->Name.empty())
                component->SetName(child->Name);
            // The parent is set before the recursive call, so the child's own properties are
            // applied with the parent in place.
            component->SetParentComponent(&target);
            try
            {
                // An entry without a name keeps the name its class gives it, and binds
                // to the field of that name.
                if (!component->GetName().empty())
                    FRoot.AssignPublishedField(component->GetName(), component);
            }
            catch (const Exception& error)
            {
                Fail(child->Line, error.Message());
            }
            Load(*child, *component, *childInfo);
        }
    }

    // Resolves the deferred references first, in the order they were deferred, so that no Loaded
    // runs while one is still open.
    void Finish()
    {
        for (const auto& pending : FPending)
        {
            // A reference may name the root itself, so its name is compared before its components
            // are searched.
            TComponent* target = pending.Name == FRoot.GetName()
                                     ? &FRoot
                                     : FRoot.FindComponent(pending.Name);
            if (!target)
                Fail(pending.Line, "unknown component " + pending.Name);
            try
            {
                pending.Resolve(target);
            }
            catch (const Exception& error)
            {
                Fail(pending.Line, error.Message());
            }
        }
        // Runs in creation order, a parent before its children. Each component leaves the loading
        // state just before its own Loaded, so those later in the list are still loading at that
        // moment.
        for (TComponent* component : FLoaded)
        {
            component->SetLoading(false);
            component->Loaded();
        }
    }

    // Every component read so far, out of the loading state.
    void EndLoading()
    {
        for (TComponent* component : FLoaded)
            component->SetLoading(false);
    }

private:
    struct TPending
    {
        std::string Name;
        std::function<void(TComponent*)> Resolve;
        int Line;
    };
    TComponent& FRoot;
    std::string FSource;
    int FLine = 0;
    std::vector<TPending> FPending;
    // Pointers only; the context does not free the components.
    std::vector<TComponent*> FLoaded;
};

void WriteValue(std::ostream& out, const TResourceValue& value);

// Writes text so that QuotedText reads back the same bytes. Control characters go outside the
// quotes as codes: a, line feed, b becomes 'a'#10'b'. Bytes from 0x80 up stay as they are, which
// keeps UTF-8 intact.
void WriteQuoted(std::ostream& out, const std::string& text)
{
    // The loop would write nothing for an empty text, and the reader needs a value after "=".
    if (text.empty())
    {
        out << "''";
        return;
    }
    bool open = false;
    // Taken as unsigned: with a signed char, bytes from 0x80 up would be negative and pass for
    // control characters.
    for (unsigned char c : text)
    {
        if (c < 0x20 || c == 0x7F)
        {
            if (open)
            {
                out << '\'';
                open = false;
            }
            out << '#' << static_cast<int>(c);
            continue;
        }
        if (!open)
        {
            out << '\'';
            open = true;
        }
        if (c == '\'')
            out << "''";
        else
            out << static_cast<char>(c);
    }
    if (open)
        out << '\'';
}

void WriteValue(std::ostream& out, const TResourceValue& value)
{
    switch (value.Kind)
    {
    case TResourceValue::TKind::Integer:
        // Values with the top bit of 32 set are written as eight hexadecimal digits, such as
        // $8000001A; others are decimal. Integer reads both forms to the same number.
        if (value.Integer >= 0x80000000LL && value.Integer <= 0xFFFFFFFFLL)
        {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "$%08llX",
                          static_cast<unsigned long long>(value.Integer));
            out << buffer;
        }
        else
            out << value.Integer;
        break;
    case TResourceValue::TKind::String:
        WriteQuoted(out, value.Text);
        break;
    case TResourceValue::TKind::Identifier:
        out << value.Text;
        break;
    case TResourceValue::TKind::List:
        out << '(';
        for (size_t i = 0; i < value.List.size(); ++i)
        {
            if (i)
                out << ' ';
            WriteQuoted(out, value.List[i]);
        }
        out << ')';
        break;
    case TResourceValue::TKind::Binary:
    {
        static const char digits[] = "0123456789ABCDEF";
        out << '{';
        for (size_t i = 0; i < value.Text.size(); ++i)
        {
            const unsigned char b = static_cast<unsigned char>(value.Text[i]);
            // High half first, the order in which the parser pairs the digits.
            out << digits[b >> 4] << digits[b & 15];
        }
        out << '}';
        break;
    }
    }
}

// Writes a component and, by calling itself, those parented to it. One without a name gives
// "object : TClass", a form ParseObject accepts.
void WriteObject(std::ostream& out, TComponent& root, TComponent& component, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const TClassInfo* info = ClassInfoOf(&component);
    if (!info)
        throw Exception("Cannot write " + component.GetName() + ": its class is not registered");
    out << indent << "object " << component.GetName() << ": " << info->Name() << "\n";

    // Only what differs from a new object of the class is stored.
    std::unique_ptr<TComponent> defaults;
    // Created without an owner, so it does not join the tree being written, and freed on return.
    // For a class that cannot be created there is nothing to compare with, and every value its
    // getters return is written.
    if (info->CanCreate())
        defaults.reset(info->Create(nullptr));
    for (const TPropertyInfo* property : info->AllProperties())
    {
        // A property without a getter, or whose getter returns no value, is left out.
        if (!property->Get)
            continue;
        const std::optional<TResourceValue> value = property->Get(&component);
        if (!value)
            continue;
        if (defaults)
        {
            const std::optional<TResourceValue> standard = property->Get(defaults.get());
            if (standard && *standard == *value)
                continue;
        }
        out << indent << "  " << property->Name << " = ";
        WriteValue(out, *value);
        out << "\n";
    }
    for (const auto& [event, handler] : component.BoundHandlers())
        out << indent << "  " << event << " = " << handler << "\n";

    TResourceWriter writer;
    if (!component.WriteSCUResource(writer))
        throw Exception("Cannot write the data blocks of " + component.GetName());
    for (const auto& block : writer.Blocks())
    {
        out << indent << "  data ";
        WriteQuoted(out, block.Name);
        out << " = ";
        WriteValue(out, TResourceValue::OfBinary(block.Data));
        out << "\n";
    }

    // The root's component list is flat, so each level scans it whole and picks those whose parent
    // is this component. Directly under the root also come components that have no parent.
    for (int i = 0; i < root.ComponentCount(); ++i)
    {
        TComponent* child = root.Components(i);
        TComponent* parent = child->GetParentComponent();
        const bool underThis =
            (&component == &root) ? (parent == nullptr || parent == &root) : parent == &component;
        if (underThis)
            WriteObject(out, root, *child, depth + 1);
    }
    out << indent << "end\n";
}
} // namespace

// Copies the text, so the caller's buffer need not live on. A name registered again replaces the
// earlier text.
void RegisterFormResource(const std::string& name, const char* text, size_t length)
{
    Resources()[name] = std::string(text, length);
}

// The reference stays good while other resources are added, because std::map does not move its
// elements; registering the same name again changes the text behind it.
const std::string& FormResourceText(const std::string& name)
{
    auto it = Resources().find(name);
    if (it == Resources().end())
        throw Exception("No form resource named " + name);
    return it->second;
}

// Parsing and the class check come before the first change to the root, so a malformed text or one
// for another class leaves it as it was. Later errors can leave it partly filled.
void ReadFormResourceText(TComponent& root, const std::string& text, const std::string& sourceName)
{
    TParser parser(text, sourceName);
    const std::unique_ptr<TResourceObject> object = parser.ParseRoot();
    const TClassInfo* info = ClassInfoOf(&root);
    if (!info)
        throw Exception("Form resource " + sourceName + ": the class of the form is not registered");
    if (object->ClassName != info->Name())
        throw Exception("Form resource " + sourceName + " is for class " + object->ClassName +
                        ", not " + info->Name());
    root.SetLoading(true);
    TLoadContext context(root, sourceName);
    // A load that fails part way leaves nothing in the loading state.
    TScopeExit endLoading(
        [&]
        {
            context.EndLoading();
            root.SetLoading(false);
        });
    // Must come before Finish, which compares deferred names with the root's current name.
    if (!object->Name.empty())
        root.SetName(object->Name);
    context.Load(*object, root, *info);
    context.Finish();
    // Finish has taken the loaded components out of the loading state and the next line does it
    // for the root, so the guard has nothing left to do. The root's Loaded runs last, after those
    // of its components.
    endLoading.Release();
    root.SetLoading(false);
    root.Loaded();
}

void LoadFormResource(TComponent& root, const std::string& resourceName)
{
    ReadFormResourceText(root, FormResourceText(resourceName), resourceName);
}

std::string WriteFormResource(TComponent& root)
{
    std::ostringstream out;
    WriteObject(out, root, root, 0);
    return out.str();
}

// The bytes are copied, so the component may free its buffer after the call. Blocks are written in
// the order they were added.
void TResourceWriter::WriteBlock(const std::string& name, const void* data, size_t size)
{
    FBlocks.push_back({name, std::string(static_cast<const char*>(data), size)});
}
