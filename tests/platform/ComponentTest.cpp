/*
 * Checks who destroys whom among components and controls, and who is told about it. TNamed objects
 * append their name to a shared list when destroyed, so the order of destruction can be compared
 * afterwards; that list outlives each test and has to be cleared before use. TWatcher holds a
 * plain pointer and relies on the Remove notification to reset it.
 */
#include "TComponent.h"
#include "TControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> DestroyedNames;

class TNamed : public TComponent
{
public:
    TNamed(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
    // The name is still readable here because the base class part is destroyed only after this
    // body.
    ~TNamed() override { DestroyedNames.push_back(GetName()); }
};

class TWatcher : public TComponent
{
public:
    using TComponent::TComponent;
    TComponent* Watched = nullptr;
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::Remove && component == Watched)
            Watched = nullptr;
    }
};
} // namespace

TEST(TComponent, OwnedComponentsKeepCreationOrderAndGoWithTheirOwner)
{
    DestroyedNames.clear();
    auto* owner = new TNamed(nullptr, "Owner");
    new TNamed(owner, "First");
    auto* second = new TNamed(owner, "Second");
    new TNamed(owner, "Third");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(0)->GetName(), "First");
    EXPECT_EQ(owner->Components(1)->GetName(), "Second");
    EXPECT_EQ(owner->Components(2)->GetName(), "Third");
    EXPECT_EQ(owner->FindComponent("Second"), second);

    // Deleting an owned component directly also takes it out of its owner's list, so the owner
    // does not delete it again.
    delete second;
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(1)->GetName(), "Third");

    // The owner's own destructor body runs first; then its components go, newest first.
    delete owner;
    EXPECT_EQ(DestroyedNames, (std::vector<std::string>{"Second", "Owner", "Third", "First"}));
}

TEST(TComponent, IndexOutsideTheListRaisesTheListError)
{
    TNamed owner(nullptr, "Owner");
    EXPECT_THROW(owner.Components(0), EListError);
    EXPECT_THROW(owner.Components(-1), EListError);
}

TEST(TComponent, FreeNotificationClearsTheHoldersReference)
{
    TWatcher watcher(nullptr);
    auto* watched = new TNamed(nullptr, "Bar");
    watcher.Watched = watched;
    // Neither object owns the other, so the watcher has to ask to be told.
    watcher.FreeNotification(watched);
    delete watched;
    EXPECT_EQ(watcher.Watched, nullptr);
}

TEST(TControl, ChildControlsAreListedAndGoWithTheirParent)
{
    auto* parent = new TControl(nullptr);
    parent->SetAcceptsChildren(true);
    auto* child = new TControl(nullptr);
    child->SetParent(parent);
    ASSERT_EQ(parent->ControlCount(), 1);
    EXPECT_EQ(parent->Controls(0), child);
    EXPECT_EQ(child->GetParent(), parent);
    // Removing the parent only takes the child off the list; the child lives on and can be added
    // again.
    child->SetParent(nullptr);
    EXPECT_EQ(parent->ControlCount(), 0);
    child->SetParent(parent);
    delete parent; // takes the child with it; a leak checker sees it
}
