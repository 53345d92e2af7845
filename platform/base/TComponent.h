#pragma once
// Components: objects with an owner that destroys them, a name, and the published methods
// and fields through which form resources bind events and components by name.

#include "Exception.h"
#include "TObject.h"
#include "Types.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TResourceWriter;

// Each class's constructor runs its own SetupDefaults body (the defaults and the children a
// class builds for itself): C++ has already run the base classes' by then, which is the
// inherited-first order the component model wants.
class TComponent : public TObject
{
public:
    // A component created with an owner is destroyed with it, and appears in the owner's
    // component list in creation order.
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    const std::string& GetName() const { return FName; }
    virtual void SetName(const std::string& name) { FName = name; }

    TComponent* GetOwner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    // The owned component with this name (exact), or nullptr.
    TComponent* FindComponent(const std::string& name) const;

    // Asks to be told (Notification with Remove) when other is destroyed; the request is
    // withdrawn with RemoveFreeNotification, and automatically when either side goes.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    // True while the component is edited in a form designer; always false in the program.
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool value) { FDesigning = value; }

    // Parts a composite creates for itself: the form scaler does not descend into them.
    bool IsInternalPart() const { return FInternalPart; }
    void SetInternalPart(bool value) { FInternalPart = value; }

    // Published methods, for event binding by handler name. The stored value is a
    // std::function with the handler's exact signature (Sender first).
    template <class C, class... Args>
    void PublishMethod(const std::string& name, void (C::*method)(Args...))
    {
        C* self = static_cast<C*>(this);
        FPublishedMethods[name] = std::function<void(Args...)>(
            [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); });
    }
    const std::any* FindPublishedMethod(const std::string& name) const;

    // Published fields: the form reader sets them to the component of the same name.
    template <class T>
    void PublishField(const std::string& name, T*& field)
    {
        FPublishedFields[name] = [&field, name](TComponent* component)
        {
            field = dynamic_cast<T*>(component);
            if (!field)
                throw Exception("Component " + name + " has the wrong class for its field");
        };
    }
    // Sets the published field of this name, if there is one.
    void AssignPublishedField(const std::string& name, TComponent* component);

    // Handler names bound from a form resource, by event name; the form writer writes them
    // back.
    std::map<std::string, std::string>& BoundHandlers() { return FBoundHandlers; }

    // True while the component is being read from a form resource.
    bool Loading() const { return FLoading; }
    void SetLoading(bool value) { FLoading = value; }

    // Resource nesting: where this component stands in a form resource. The reader calls
    // SetParentComponent with the component whose entry encloses this one's; the writer
    // nests each component under GetParentComponent (none: directly under the form).
    virtual void SetParentComponent(TComponent*) {}
    virtual TComponent* GetParentComponent() const { return nullptr; }

    // Named data blocks of a form resource. The base knows none: an unknown name is an
    // error. Overrides handle their own names and pass every other one on.
    virtual void ReadSCUResource(const std::string& name, const void* data, size_t length);
    // Writes the component's blocks; false when writing failed.
    virtual bool WriteSCUResource(TResourceWriter& writer);
    // After the whole resource has been read and every reference resolved.
    virtual void Loaded() {}

protected:
    // Called by the owner's destructor before anything of the owner is gone.
    void RemoveComponent(TComponent* component);

private:
    void InsertComponent(TComponent* component);

    std::string FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FDesigning = false;
    bool FInternalPart = false;
    bool FLoading = false;
    std::map<std::string, std::any> FPublishedMethods;
    std::map<std::string, std::function<void(TComponent*)>> FPublishedFields;
    std::map<std::string, std::string> FBoundHandlers;
};
