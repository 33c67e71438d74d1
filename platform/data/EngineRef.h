#pragma once
// Owners of the engine's interface objects, so that every object is given back on every path,
// also when a call on the way throws.

#include <firebird/Interface.h>
#include <memory>
#include <utility>

namespace data {

// One reference to a reference-counted engine object (metadata, builders, statements, cursors,
// blobs, transactions): released when the owner goes. A call that ends the object and releases it
// itself when it succeeds (IResultSet::close, IBlob::close, ...) must be followed by consumed().
template <class T> class EngineRef {
public:
    EngineRef() = default;
    explicit EngineRef(T* object) : p_(object) {}
    ~EngineRef() { reset(); }
    EngineRef(EngineRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    EngineRef& operator=(EngineRef&& other) noexcept {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    EngineRef(const EngineRef&) = delete;
    EngineRef& operator=(const EngineRef&) = delete;

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Releases the object now.
    void reset() {
        if (p_)
            std::exchange(p_, nullptr)->release();
    }
    // The object was ended by a call of its own that released it: nothing is left to give back.
    void consumed() { p_ = nullptr; }

private:
    T* p_ = nullptr;
};

// An engine object that is disposed of rather than released (parameter block builders, statuses).
struct EngineDispose {
    template <class T> void operator()(T* object) const { object->dispose(); }
};
template <class T> using EngineDisposable = std::unique_ptr<T, EngineDispose>;

} // namespace data
