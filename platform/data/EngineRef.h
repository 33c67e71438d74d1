#pragma once
// Owners of the engine's interface objects, so that every object is given back on every path,
// also when a call on the way throws.
//
// EngineRef<T> holds one reference to an object that is simply released (metadata, builders).
// The handles hold an object that must be ended before it goes (an attachment detached, a
// transaction rolled back, a statement freed, a cursor closed, a blob cancelled): their owner ends
// it through endOrRelease, the one routine that gives such an object back.

#include <firebird/Interface.h>
#include <memory>
#include <utility>

namespace data {

// Gives object back: end(object, status) ends it, which also releases it when it succeeds; when
// the end fails (the connection is lost, say), the reference is released all the same, so that
// nothing is left behind. Never throws: it runs while a failure unwinds.
template <class T, class End> void endOrRelease(Firebird::IMaster* master, T* object, End end) noexcept {
    Firebird::CheckStatusWrapper st(master->getStatus());
    end(object, &st);
    if (st.getState() & Firebird::IStatus::STATE_ERRORS)
        object->release();
    st.dispose();
}

// One owned engine object: move-only; giveBack(object) runs when the owner goes or is reset.
// A call that ends the object and releases it itself when it succeeds (ITransaction::commit,
// IResultSet::close, ...) must be followed by consumed().
template <class T, class GiveBack> class EngineOwner {
public:
    EngineOwner() = default;
    explicit EngineOwner(T* object, GiveBack giveBack = {}) : m_object(object), m_giveBack(giveBack) {}
    // For a handle: the master whose status its end reports to.
    EngineOwner(Firebird::IMaster* master, T* object) : m_object(object), m_giveBack{master} {}
    ~EngineOwner() { reset(); }
    EngineOwner(EngineOwner&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr)), m_giveBack(other.m_giveBack) {}
    EngineOwner& operator=(EngineOwner&& other) noexcept {
        if (this != &other) {
            reset();
            m_object = std::exchange(other.m_object, nullptr);
            m_giveBack = other.m_giveBack;
        }
        return *this;
    }
    EngineOwner(const EngineOwner&) = delete;
    EngineOwner& operator=(const EngineOwner&) = delete;

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Gives the object back now.
    void reset() noexcept {
        if (m_object)
            m_giveBack(std::exchange(m_object, nullptr));
    }
    // The object was ended by a call of its own that released it: nothing is left to give back.
    void consumed() { m_object = nullptr; }

private:
    T* m_object = nullptr;
    [[no_unique_address]] GiveBack m_giveBack;
};

struct EngineRelease {
    template <class T> void operator()(T* object) const noexcept { object->release(); }
};

// One reference to a reference-counted engine object that needs no ending: released when the owner goes.
template <class T> using EngineRef = EngineOwner<T, EngineRelease>;

// Ends an object by End through endOrRelease.
template <class End> struct EngineEnd {
    Firebird::IMaster* master = nullptr;
    template <class T> void operator()(T* object) const noexcept { endOrRelease(master, object, End{}); }
};

struct DetachAttachment {
    void operator()(Firebird::IAttachment* a, Firebird::CheckStatusWrapper* st) const { a->detach(st); }
};
struct RollbackTransaction {
    void operator()(Firebird::ITransaction* t, Firebird::CheckStatusWrapper* st) const { t->rollback(st); }
};
struct FreeStatement {
    void operator()(Firebird::IStatement* s, Firebird::CheckStatusWrapper* st) const { s->free(st); }
};
struct CloseCursor {
    void operator()(Firebird::IResultSet* c, Firebird::CheckStatusWrapper* st) const { c->close(st); }
};
// A blob not closed by its user is cancelled: one being written is dropped, one being read closed.
struct CancelBlob {
    void operator()(Firebird::IBlob* b, Firebird::CheckStatusWrapper* st) const { b->cancel(st); }
};

// The handles, each ended as its kind must be when its owner goes.
using AttachmentHandle = EngineOwner<Firebird::IAttachment, EngineEnd<DetachAttachment>>;
using TransactionHandle = EngineOwner<Firebird::ITransaction, EngineEnd<RollbackTransaction>>;
using StatementHandle = EngineOwner<Firebird::IStatement, EngineEnd<FreeStatement>>;
using CursorHandle = EngineOwner<Firebird::IResultSet, EngineEnd<CloseCursor>>;
using BlobHandle = EngineOwner<Firebird::IBlob, EngineEnd<CancelBlob>>;

// An engine object that is disposed of rather than released (parameter block builders, statuses).
struct EngineDispose {
    template <class T> void operator()(T* object) const { object->dispose(); }
};
template <class T> using EngineDisposable = std::unique_ptr<T, EngineDispose>;

} // namespace data
