/*
 * Relays component removal notices to a callback given at construction; Watch and Unwatch only
 * register and deregister for them.
 */
#include "TLifetimeWatch.h"

TLifetimeWatch::TLifetimeWatch(TDestroyedEvent onDestroyed)
    : TComponent(nullptr), FOnDestroyed(std::move(onDestroyed))
{
}

void TLifetimeWatch::Watch(TComponent* component)
{
    FreeNotification(component);
}

void TLifetimeWatch::Unwatch(TComponent* component)
{
    RemoveFreeNotification(component);
}

void TLifetimeWatch::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Calling an empty std::function would throw, so a watch without a callback stays silent.
    if (Operation == TOperation::Remove && FOnDestroyed)
        FOnDestroyed(AComponent);
}
