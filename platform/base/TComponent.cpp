/*
 * Maintains the ownership tree and the mutual destruction notices between components, and looks up
 * published methods and fields by name. A component enters its owner's list when constructed and
 * leaves it in its destructor, which first notifies the registered components, then deletes the
 * owned ones, and last detaches from the owner.
 */
#include "TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Tell everyone who asked, then forget them.
    std::vector<TComponent*> notifies;
    // The list is moved out first, so a Notification override that calls RemoveFreeNotification
    // does not alter the vector being walked.
    notifies.swap(FFreeNotifies);
    for (TComponent* other : notifies)
    {
        // Requests are held on both sides; this one is dropped before the call so that the other
        // component keeps no pointer to a destroyed one.
        auto& theirs = other->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        other->Notification(this, TOperation::Remove);
    }

    // Owned components go newest first, as each leaves the list itself.
    while (!FComponents.empty())
        delete FComponents.back();

    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    // Unnamed components may be in the list, but an empty name finds none of them.
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (component->GetName() == name)
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    // Reached from the owned component's own destructor, so this erase is what lets the owner's
    // deletion loop end.
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component),
                      FComponents.end());
    component->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    // Each side is entered once in the other's list, however often this is called, so one
    // RemoveFreeNotification undoes repeated requests.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) ==
        other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other)
        return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), other),
                        FFreeNotifies.end());
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

const std::any* TComponent::FindPublishedMethod(const std::string& name) const
{
    auto it = FPublishedMethods.find(name);
    // The pointer leads into the map's own entry: publishing the same name again changes the value
    // behind it.
    return it == FPublishedMethods.end() ? nullptr : &it->second;
}

void TComponent::AssignPublishedField(const std::string& name, TComponent* component)
{
    // An unknown name is ignored, but a known field throws when the component is null or of the
    // wrong class, having already been set to null.
    auto it = FPublishedFields.find(name);
    if (it != FPublishedFields.end())
        it->second(component);
}

void TComponent::ReadSCUResource(const std::string& name, const void*, size_t)
{
    throw Exception("Unknown data block \"" + name + "\" for " + FName);
}

bool TComponent::WriteSCUResource(TResourceWriter&)
{
    return true;
}
