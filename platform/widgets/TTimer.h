#pragma once
// A timer: OnTimer fires every Interval milliseconds while it is enabled, also while a
// modal dialog runs its loop. An interval of 0 or below does not run.

#include "TComponent.h"

#include <limits>
#include <memory>

class QTimer;

class TTimer : public TComponent
{
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    static const class TClassInfo& ClassInfo();

    // The longest interval a timer runs (about 24.8 days).
    static constexpr int MaxInterval = std::numeric_limits<int>::max();

    int GetInterval() const { return FInterval; }
    // A changed interval counts from now.
    void SetInterval(int value);
    // Running (when the interval is above 0) or stopped.
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);

    TNotifyEvent OnTimer;

private:
    void Restart();

    int FInterval = 1000;
    bool FEnabled = true;
    std::unique_ptr<QTimer> FTimer;
};
