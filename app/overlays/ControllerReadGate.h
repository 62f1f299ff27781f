#pragma once
// ControllerReadGate: lets the kite thread read the platform controller's
// state while another thread may be scanning it. The SDL back end keeps no
// lock (only one thread may touch it at a time), and during a session the
// native client's "InputPollingThread" scans it, so a reader from the kite
// thread first stops that thread's scans and lets them go again after.
//
// Kite thread. BeginControllerRead returns once no scan of the other thread
// is in progress; EndControllerRead undoes exactly what the matching begin
// did.

namespace VorteluneConnection {
class CVNInputTarget;
}

class ControllerReadGate {
public:
    virtual ~ControllerReadGate() = default;
    virtual void BeginControllerRead() = 0;
    virtual void EndControllerRead() = 0;
};

// The gate of a session's input target (not owned; it must outlive the
// gate): suspends the target's controller polling for the read and resumes
// it afterwards unless it was already suspended (the scene's own states
// suspend it while the kite thread scans).
class InputTargetReadGate : public ControllerReadGate {
public:
    explicit InputTargetReadGate(VorteluneConnection::CVNInputTarget* target) : m_target(target) {}

    void BeginControllerRead() override;
    void EndControllerRead() override;

private:
    VorteluneConnection::CVNInputTarget* m_target;
    bool m_wasSuspended = false;
};
