// A call that a module makes to one above it, which it does not know: the flush before a
// wait for input, the give-back when the program stops. Console, the one place that knows all
// the parts, wires each; a module's tests give it one of their own, or none.
#pragma once

namespace kit {

class Hook {
public:
    Hook() = default;  // calls nothing

    // A hook that calls (object.*member)().
    template <auto member, class Object>
    static Hook to(Object& object)
    {
        return Hook(&object, [](void* o) { (static_cast<Object*>(o)->*member)(); });
    }

    void operator()() const
    {
        if (call_ != nullptr)
            call_(object_);
    }

private:
    Hook(void* object, void (*call)(void*)) : object_(object), call_(call) {}

    void* object_ = nullptr;
    void (*call_)(void*) = nullptr;
};

}  // namespace kit
