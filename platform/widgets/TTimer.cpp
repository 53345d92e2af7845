/*
 * Wraps a QTimer in a component: both setters store a changed value and go through Restart, which
 * decides whether the toolkit timer runs, and a timeout calls OnTimer, inside
 * Application->SafeCall when there is an application. Counting begins in the constructor, with the
 * header's default of 1000 ms.
 */
#include "TTimer.h"

#include "ClassRegistry.h"
#include "TApplication.h"

#include <QTimer>

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>())
{
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(),
                     [this]
                     {
                         // Looked at on each timeout, so a handler may be assigned or cleared
                         // while the timer runs.
                         if (!OnTimer)
                             return;
                         if (Application)
                             Application->SafeCall([this] { OnTimer(this); });
                         else
                             OnTimer(this);
                     });
    Restart();
}

// Defaulted here because the header merely declares QTimer, and unique_ptr needs the full type to
// delete it.
TTimer::~TTimer() = default;

void TTimer::SetInterval(int value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    Restart();
}

void TTimer::SetEnabled(bool value)
{
    // Enabling a running timer leaves its count alone.
    if (value == FEnabled)
        return;
    FEnabled = value;
    Restart();
}

void TTimer::Restart()
{
    FTimer->stop();
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
}

const TClassInfo& TTimer::ClassInfo()
{
    static const TClassInfo info =
        TClassInfo::Describe<TTimer>("TTimer", &ComponentClassInfo())
            .Property("Interval", &TTimer::GetInterval, &TTimer::SetInterval)
            .Property("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled)
            .Event("OnTimer", &TTimer::OnTimer);
    return info;
}
