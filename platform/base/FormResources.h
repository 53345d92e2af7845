#pragma once
// Form resources: the text form of a designed form. Example:
//
//   object MainForm: TMainForm
//     Caption = 'QE'
//     ClientWidth = 390
//     Color = $8000001A
//     OnCreate = MainFormOnCreate
//     object StatusBar: TStatusBar
//       Panels = ('Message|200' 'INS|50')
//     end
//     object Headers: TSomeControl
//       data 'rnHeaders' = {0200000005...}
//     end
//   end
//
// Values: integers (decimal, or hexadecimal after "$"), quoted texts ('' for a quote,
// #13#10 style codes may join quoted parts), identifiers (True, False, names), lists of
// texts in parentheses, and binary data in braces as hexadecimal. Components nest under
// their parent (a control's parent control, a menu item's menu); every component is owned
// by the form. Events name published methods of the form. An unknown class, property or
// handler is a load error that says which.

#include "ClassRegistry.h"
#include "TComponent.h"

#include <memory>
#include <string>
#include <vector>

// Makes a resource known under a name (the form's name, e.g. "MainForm").
void RegisterFormResource(const std::string& name, const char* text, size_t length);
const std::string& FormResourceText(const std::string& name);

// Reads the named resource into an existing root component (a form): its properties,
// components, events, published fields and data blocks.
void LoadFormResource(TComponent& root, const std::string& resourceName);
// The same, from the text itself; sourceName names it in error messages.
void ReadFormResourceText(TComponent& root, const std::string& text,
                          const std::string& sourceName);

// The text of a root component and everything it owns, in the format above.
std::string WriteFormResource(TComponent& root);

// Collects the named data blocks of one component while a resource is written.
class TResourceWriter
{
public:
    void WriteBlock(const std::string& name, const void* data, size_t size);
    struct TBlock
    {
        std::string Name;
        std::string Data;
    };
    const std::vector<TBlock>& Blocks() const { return FBlocks; }

private:
    std::vector<TBlock> FBlocks;
};
