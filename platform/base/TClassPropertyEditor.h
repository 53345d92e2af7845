#pragma once
// Design-time property editors: a unit registers an editor for a class of property values (a
// section collection, say); a form designer asks for the editor of a component's published
// object property and runs it on the property's current object. The program has no
// designer; what it has is the registry, its lookup and the one call a designer would make.

#include "TObject.h"

#include <functional>
#include <memory>
#include <string>

class TClassInfo;
class TComponent;

// Execute's answers.
constexpr int cpeOK = 0;      // closed with OK
constexpr int cpeCancel = 1;  // closed any other way
constexpr int cpeRefused = 3; // the value cannot be edited; nothing was shown

class TClassPropertyEditor : public TObject
{
public:
    // Edits value, an object of the property's class, in place.
    virtual int Execute(TObject* value) = 0;
};

// Makes a new editor for each use.
using TClassPropertyEditorFactory = std::function<std::unique_ptr<TClassPropertyEditor>()>;

template <class T> std::unique_ptr<TClassPropertyEditor> MakeClassPropertyEditor()
{
    return std::make_unique<T>();
}

// A later registration for the same class replaces the earlier one.
void RegisterClassPropertyEditor(const TClassInfo& propertyClass,
                                 TClassPropertyEditorFactory factory);
// A new editor from the registration of that class, else of its nearest registered
// ancestor; none without either.
std::unique_ptr<TClassPropertyEditor> FindClassPropertyEditor(const TClassInfo& propertyClass);
// Runs the editor of the declared class of the component's published object property of
// that name (its ancestors' properties included) on the property's current object, and
// answers Execute's result. An unknown property, one that holds no object, or no editor for
// its class: an Exception naming the class and the property.
int EditComponentProperty(TComponent* component, const std::string& propertyName);
