#pragma once
// Runs a function when the scope it was made in is left, by return or by exception: the
// undo step written next to the step it undoes.

#include <utility>

template <class F>
class TScopeExit
{
public:
    explicit TScopeExit(F onExit) : FOnExit(std::move(onExit)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit()
    {
        if (FArmed)
            FOnExit();
    }

    // The scope was left the way it should be: nothing to undo.
    void Release() { FArmed = false; }

private:
    F FOnExit;
    bool FArmed = true;
};
