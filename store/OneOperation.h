#pragma once
// The frame of every operation of the local store that talks to a supplier's server: one at a time,
// one read of the supplier's row, one deadline over all its remote calls.

#include "serverlink/uDMSync.h"
#include "store/uDMMain.h"

// Holds the one running operation for a scope; refused() when another one already runs.
class TdmMain::OneOperation {
public:
    explicit OneOperation(TdmMain& dm)
        : m_running(dm.m_operationRunning), m_refused(dm.m_operationRunning), m_step(dm) {
        m_running = true;
    }
    ~OneOperation() {
        if (!m_refused)
            m_running = false;
    }
    OneOperation(const OneOperation&) = delete;
    OneOperation& operator=(const OneOperation&) = delete;
    bool refused() const { return m_refused; }

private:
    bool& m_running;
    bool m_refused;
    // The operation reads its supplier's row once, for the store and the server link.
    SupplierStep m_step;
};

template <class Work, class Refused>
auto TdmMain::asOneOperation(int RemoteLimits::*limit, Work&& work, Refused&& refused) {
    const OneOperation operation(*this);
    if (operation.refused())
        return refused();
    const TdmSync::Operation deadline(sync(), sync().limits().*limit);
    return work();
}
