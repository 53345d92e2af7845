/*
 * Keeps one table from property classes to editor factories and runs the matching editor on a
 * component's property. EditComponentProperty resolves the component's class, the property and its
 * current object before it looks for an editor, and raises an Exception at the first of these
 * steps that fails.
 */
#include "TClassPropertyEditor.h"

#include "ClassRegistry.h"
#include "Exception.h"

#include <map>

namespace
{
std::map<const TClassInfo*, TClassPropertyEditorFactory>& Editors()
{
    // Built on the first call, so a registration made during static initialization finds a ready
    // map.
    static std::map<const TClassInfo*, TClassPropertyEditorFactory> editors;
    return editors;
}
} // namespace

void RegisterClassPropertyEditor(const TClassInfo& propertyClass,
                                 TClassPropertyEditorFactory factory)
{
    Editors()[&propertyClass] = std::move(factory);
}

std::unique_ptr<TClassPropertyEditor> FindClassPropertyEditor(const TClassInfo& propertyClass)
{
    for (const TClassInfo* info = &propertyClass; info; info = info->Parent())
        if (auto found = Editors().find(info); found != Editors().end())
            return found->second();
    return nullptr;
}

int EditComponentProperty(TComponent* component, const std::string& propertyName)
{
    const TClassInfo* info = ClassInfoOf(component);
    if (!info)
        throw Exception("The class of " + (component ? component->GetName() : std::string("nothing")) +
                        " is not registered");
    const std::string what = info->Name() + "." + propertyName;
    const TPropertyInfo* property = info->FindProperty(propertyName);
    if (!property || !property->ObjectClass)
        throw Exception(what + " is no published object property");
    TObject* value = property->GetObject(component);
    if (!value)
        throw Exception(what + " holds no object");
    // The search starts at the property's declared class, so an editor registered only for a class
    // derived from it is not found, even when the value is of that class.
    std::unique_ptr<TClassPropertyEditor> editor = FindClassPropertyEditor(*property->ObjectClass);
    if (!editor)
        throw Exception(what + " has no property editor for " + property->ObjectClass->Name());
    return editor->Execute(value);
}
