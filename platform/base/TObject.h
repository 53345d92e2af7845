#pragma once
// The root of every platform and program class: a virtual destructor, so that class tests
// (dynamic_cast) and destruction through a base pointer work.

class TObject
{
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Class test in the platform's style: Is<TButton>(component).
template <class T, class U>
inline bool Is(const U* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}
