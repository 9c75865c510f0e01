/*
 * Page changes run through two entry points, a push by name and a return by depth. Both only read
 * the history: they tell the listener first, then the page being left, then have the derived menu
 * show the new page, and activate that page last. Message pages live in a separate stack that this
 * code does change, and it leaves the page history alone. Fader, keyboard and listener are
 * optional, and a null one is skipped.
 */
#include "ui/MenuPageStack.h"

#include "ui/KeyboardRequest.h"
#include "ui/MenuFader.h"
#include "ui/MenuPage.h"
#include "ui/MenuPageListener.h"

#include <cstring>

namespace vost {

namespace {

/// A page's name against a given one: the same pointer, or both present
/// and equal.
bool IsNamed(const CMenuPage* page, const char* name) {
  const char* own = page->GetName().GetCStr();
  if (own == name) return true;
  return own && name && std::strcmp(own, name) == 0;
}

const char* NameOf(const CMenuPage* page) { return page ? page->GetName().GetCStr() : nullptr; }

}  // namespace

CMenuPage* CMenuPageStack::GetCurrentPage() const {
  return m_aStack.IsEmpty() ? nullptr : m_aStack[m_aStack.GetCount() - 1];
}

CMenuPage* CMenuPageStack::FindPage(const char* name) const {
  for (CMenuPage* page : m_aPages) {
    if (page && IsNamed(page, name)) return page;
  }
  return nullptr;
}

void CMenuPageStack::PushPage(const char* name, u32 flags) {
  CMenuPage* current = GetCurrentPage();
  CMenuPage* page = FindPage(name);
  // Checked before anything is told or reset, so an unknown name or a repeated push has no side
  // effects at all.
  if (!page || page == current) return;
  // Taken before ResetStack, which may empty the stack that `current` was read from.
  CMenuPage* from = (flags & kPushNoSource) ? nullptr : current;
  if (flags & (kPushRoot | kPushResetWithFade)) ResetStack(page, flags);
  if (m_pListener) m_pListener->OnPagePush(NameOf(from), name, (flags & kPushRoot) != 0, (flags & kPushNotAdded) == 0);
  if (from) LeavePage(from, false);
  ShowPage(name);
  page->OnActivate(true, 0);
  if (flags & kPushResetWithFade) FadeWithCallback(TSmartPtr<CMenuCallback>(), true, kPushFadeSeconds);
}

void CMenuPageStack::Back(u32 steps, bool force) {
  const u32 depth = m_aStack.GetCount();
  // Keeps the unsigned index below from wrapping: with three pages, steps 2 reaches entry 0, while
  // steps 3 is refused.
  if (depth < 2 || steps >= depth) return;
  CMenuPage* top = m_aStack[depth - 1];
  if (!force && !top->CanLeave()) return;
  // Fetched before ShowPage, which may rearrange the stack; the same pointer is activated
  // afterwards.
  CMenuPage* target = m_aStack[depth - 1 - steps];
  if (m_pListener) m_pListener->OnPageBack(NameOf(top), NameOf(target), steps);
  LeavePage(top, true);
  ShowPage(NameOf(target));
  target->OnActivate(false, 0);
}

void CMenuPageStack::LeavePage(CMenuPage* page, bool back) {
  if (!page) return;
  page->OnLeave(back);
  for (IMenuPageChild* child : page->m_apChildren) {
    if (child) child->OnLeave(back);
  }
}

void CMenuPageStack::ShowMessage(const char* name, i32 a, i32 b, i32 c) {
  // Only the top message is compared, so one lying deeper can be shown again on top.
  if (!m_aMessages.IsEmpty() && IsNamed(m_aMessages[m_aMessages.GetCount() - 1], name)) return;
  if (m_bReplaceMessage) {
    // Only the first message of replace mode takes the place of the one
    // before it; the flag is never cleared.
    if (!m_bReplaceDone && !m_aMessages.IsEmpty()) {
      const u32 top = m_aMessages.GetCount() - 1;
      m_aMessages[top]->OnClose(true);
      m_aMessages.RemoveAt(top);
      // After the removal `top` equals the new count, so top - 1 is the message uncovered: of
      // three, entry 2 goes and entry 1 is activated again.
      if (!m_aMessages.IsEmpty()) m_aMessages[top - 1]->OnActivate(false, 0);
    }
    // Set even when there was no message to close, so a later message then simply stacks on top.
    m_bReplaceDone = true;
  }
  CMenuPage* page = m_MessagePages.Find(CMenuMessageKey::Borrow(name), nullptr);
  if (!page) return;
  page->m_aiMessageArgs[0] = a;
  page->m_aiMessageArgs[1] = b;
  page->m_aiMessageArgs[2] = c;
  // The arguments are stored first, so OnActivate can read them; the page joins the message stack
  // only after it returns.
  page->OnActivate(true, 0);
  m_aMessages.Append(page);
}

void CMenuPageStack::FadeWithCallback(const TSmartPtr<CMenuCallback>& callback, bool flag, float duration) {
  if (m_pFader) m_pFader->Start(callback, flag, duration);
}

TSmartPtr<CMenuCallback> CMenuPageStack::FindCallback(const String& name) const {
  return m_Callbacks.Find(name, TSmartPtr<CMenuCallback>());
}

void CMenuPageStack::ShowKeyboard(const String& paramURL, u32 maxLength, IKeyboardHandler* handler, u32 flags,
                                  const char* heading, u32 minLength) {
  if (!m_pKeyboard || m_pKeyboard->IsActive()) return;
  m_pKeyboard->Start(paramURL, maxLength, handler, flags, heading, minLength, GetCurrentPage());
}

void CMenuPageStack::NotifyEvent(i32 code) {
  if (m_bEventsEnabled) OnEvent(code);
}

}  // namespace vost
