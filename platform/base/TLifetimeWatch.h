#pragma once
// Lets an object that keeps pointers to components forget each one when it is destroyed:
// the watch is told through the component's free notification, after the component's own
// destructor body has run and before its owned components go.

#include "TComponent.h"

#include <functional>

class TLifetimeWatch : public TComponent
{
public:
    using TDestroyedEvent = std::function<void(const TComponent* Component)>;

    explicit TLifetimeWatch(TDestroyedEvent onDestroyed);

    // Watching the same component twice is watching it once.
    void Watch(TComponent* component);
    void Unwatch(TComponent* component);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDestroyedEvent FOnDestroyed;
};
