// A callable passed down a call without owning it: two words (the object and a
// function that calls it), no allocation, no virtual call. It refers to a
// callable that must outlive it, so it is for parameters and for short-lived
// structs built where the callables live; never keep one beyond its call.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

template <class Signature>
class FunctionRef;

// An object and the member function `Fn` to call on it, for a FunctionRef.
template <auto Fn, class T>
struct Bound {
  T* obj;
};

// bound<&Page::reset>(page): a FunctionRef to page.reset(), with no lambda to
// keep alive.
template <auto Fn, class T>
Bound<Fn, T> bound(T& obj) {
  return {std::addressof(obj)};
}

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  // Empty: calling it is a fault; test it with `if (f)` first.
  FunctionRef() = default;
  FunctionRef(std::nullptr_t) {}

  // A plain function: the pointer itself is kept, nothing else must live on.
  FunctionRef(R (*fn)(Args...)) {
    if (fn == nullptr) return;
    target_.fn = reinterpret_cast<void (*)()>(fn);
    call_ = [](Target t, Args... args) -> R {
      return reinterpret_cast<R (*)(Args...)>(t.fn)(std::forward<Args>(args)...);
    };
  }

  // Any other callable (a lambda, a function object), by reference.
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
           !std::is_pointer_v<std::remove_cvref_t<F>> && std::is_invocable_r_v<R, F&, Args...>)
      FunctionRef(F&& f) {
    target_.obj = const_cast<void*>(static_cast<const void*>(std::addressof(f)));
    call_ = [](Target t, Args... args) -> R {
      return std::invoke(*static_cast<std::remove_reference_t<F>*>(t.obj),
                         std::forward<Args>(args)...);
    };
  }

  // A member function `Fn` of an object (or a function taking it first),
  // known when compiling and so called directly: see base::bound.
  template <auto Fn, class T>
  requires std::is_invocable_r_v<R, decltype(Fn), T&, Args...> FunctionRef(Bound<Fn, T> b) {
    target_.obj = const_cast<void*>(static_cast<const void*>(b.obj));
    call_ = [](Target t, Args... args) -> R {
      return std::invoke(Fn, *static_cast<T*>(t.obj), std::forward<Args>(args)...);
    };
  }

  explicit operator bool() const { return call_ != nullptr; }

  R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

 private:
  union Target {
    void* obj = nullptr;
    void (*fn)();
  };
  Target target_;
  R (*call_)(Target, Args...) = nullptr;
};

}  // namespace base
