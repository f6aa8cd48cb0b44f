#pragma once
// Weak references between scene objects and components.
//
// Everything a scene owns (objects, components) derives from Living. A Ref<T> is a weak handle to
// one: it reads as empty once its target is destroyed, even if the old memory is still held
// somewhere, so a reference into an unloaded scene behaves as absent. Using an empty Ref throws
// MissingReference; the engine catches it at the hook, routine step or binding that used it and
// logs one error line, so broken content never crashes the game.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace sky {

/// Base of everything a scene owns. `destroyed()` turns true at the end of the frame in which
/// the owner was destroyed; from then on every Ref to it reads empty.
class Living : public std::enable_shared_from_this<Living> {
public:
    virtual ~Living() = default;
    bool destroyed() const { return destroyed_; }

protected:
    void markDestroyed() { destroyed_ = true; }

private:
    bool destroyed_ = false;
};

/// Thrown when an empty reference is used; carries what was missing.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// Readable name of a type for log lines ("sky::Button" reads "Button").
std::string prettyTypeName(const std::type_info& type);
/// Readable name of the type a pointer type points at: typeid(T*) names T where T is only declared.
std::string prettyPointeeName(const std::type_info& pointerType);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { assign(target); }
    Ref(T& target) { assign(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : weak_(other.weak_), raw_(other.raw_), living_(other.living_) {}

    /// A reference to `target`, which is `owner` seen as T. For code that sees T only declared
    /// (a scene file's field reader) and so cannot convert a T* to its Living itself.
    static Ref adopt(T* target, Living& owner) {
        Ref ref;
        if (target == nullptr) return ref;
        ref.weak_ = owner.weak_from_this();
        ref.raw_ = target;
        ref.living_ = &owner;
        return ref;
    }

    /// True while the target exists and has not been destroyed. Needs only T's declaration.
    bool valid() const { return living_ != nullptr && !weak_.expired() && !living_->destroyed(); }
    explicit operator bool() const { return valid(); }

    /// The target; throws MissingReference when empty. Needs only T's declaration.
    T* get() const {
        if (!valid()) throw MissingReference("empty reference to " + prettyPointeeName(typeid(T*)));
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    /// The target or nullptr, for code that checks presence on purpose.
    T* tryGet() const { return valid() ? raw_ : nullptr; }
    /// The target as the Living it is, or nullptr when empty (for code that sees T only declared).
    Living* living() const { return valid() ? living_ : nullptr; }

    void reset() {
        weak_.reset();
        raw_ = nullptr;
        living_ = nullptr;
    }
    /// Same target (both empty counts as the same).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return tryGet() == other.tryGet();
    }
    bool operator==(const T* other) const { return tryGet() == other; }

private:
    template <class U>
    friend class Ref;

    void assign(T* target) {
        if (target == nullptr) return;
        living_ = static_cast<Living*>(target);
        weak_ = living_->weak_from_this();
        raw_ = target;
    }

    std::weak_ptr<const Living> weak_;
    T* raw_ = nullptr;
    Living* living_ = nullptr;  // raw_ as a Living; null exactly when raw_ is
};

}  // namespace sky
