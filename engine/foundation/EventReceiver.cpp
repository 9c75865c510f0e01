/*
 * Supplies inert defaults for the device operations; the constructor's binding is the one lasting
 * effect, and a pointer to virtual Write dispatches to overrides.
 */
#include "foundation/EventReceiver.h"

namespace vost {

CEventReceiver::CEventReceiver() { m_TextListener.Bind(this, &CEventReceiver::Write); }

CEventReceiver::~CEventReceiver() = default;

bool CEventReceiver::Open(u32) { return false; }

void CEventReceiver::Close() {}

void CEventReceiver::Update() {}

void CEventReceiver::Write(const String&, CContext*) {}

void CEventReceiver::WritePendingLine() {}

u32 CEventReceiver::GetPort() { return 0; }

}  // namespace vost
