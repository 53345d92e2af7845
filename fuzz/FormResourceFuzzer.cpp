// Feeds arbitrary bytes to the form-resource reader, as the text of a form of a small class
// with a property of every value type, an event, a data block and nesting. Whatever the
// bytes, the reader gives a form or an error, never a crash; a form it gives is written,
// and the written text reads back to the same text.

#include "ClassRegistry.h"
#include "FormResources.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>

namespace
{
class TFuzzItem : public TComponent
{
public:
    explicit TFuzzItem(TComponent* owner) : TComponent(owner)
    {
        PublishMethod("Ping", &TFuzzItem::Ping);
    }

    static const TClassInfo& ClassInfo()
    {
        static const TClassInfo info = TClassInfo::Describe<TFuzzItem>("TFuzzItem", nullptr)
                                           .Property("Number", &TFuzzItem::GetNumber,
                                                     &TFuzzItem::SetNumber)
                                           .Property("Colour", &TFuzzItem::GetColour,
                                                     &TFuzzItem::SetColour)
                                           .Property("Text", &TFuzzItem::GetText,
                                                     &TFuzzItem::SetText)
                                           .Property("Flag", &TFuzzItem::GetFlag,
                                                     &TFuzzItem::SetFlag)
                                           .Event("OnPing", &TFuzzItem::OnPing);
        return info;
    }

    int GetNumber() const { return FNumber; }
    void SetNumber(int value) { FNumber = value; }
    std::uint32_t GetColour() const { return FColour; }
    void SetColour(std::uint32_t value) { FColour = value; }
    std::string GetText() const { return FText; }
    void SetText(const std::string& value) { FText = value; }
    bool GetFlag() const { return FFlag; }
    void SetFlag(bool value) { FFlag = value; }

    void SetParentComponent(TComponent* parent) override { FParent = parent; }
    TComponent* GetParentComponent() const override { return FParent; }

    void ReadSCUResource(const std::string& name, const void* data, size_t length) override
    {
        if (name != "rnFuzz")
            return TComponent::ReadSCUResource(name, data, length);
        FBlock.assign(static_cast<const char*>(data), length);
        FHasBlock = true;
    }
    bool WriteSCUResource(TResourceWriter& writer) override
    {
        if (FHasBlock)
            writer.WriteBlock("rnFuzz", FBlock.data(), FBlock.size());
        return true;
    }

    TNotifyEvent OnPing;

private:
    void Ping(TObject*) {}

    int FNumber = 0;
    std::uint32_t FColour = 0;
    std::string FText;
    bool FFlag = false;
    TComponent* FParent = nullptr;
    std::string FBlock;
    bool FHasBlock = false;
};

// The text of a form loaded from text, or empty when the reader refused it.
std::string LoadedAndWritten(const std::string& text)
{
    TFuzzItem form(nullptr);
    try
    {
        ReadFormResourceText(form, text, "Fuzz");
    }
    catch (const Exception&)
    {
        return std::string();
    }
    return WriteFormResource(form);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterClasses({&TFuzzItem::ClassInfo()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string written =
        LoadedAndWritten(std::string(reinterpret_cast<const char*>(data), size));
    if (written.empty())
        return 0;
    Check(LoadedAndWritten(written) == written, "a written form reads back to the same text");
    return 0;
}
