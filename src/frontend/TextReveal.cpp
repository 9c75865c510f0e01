#include "frontend/TextReveal.h"

#include "foundation/Random.h"
#include "platform/Platform.h"

namespace vost {

namespace {

/// Letters A to Y: the draw is below 25.
constexpr u32 kLetters = 25;

u32 FullLength(const StringW& text) { return static_cast<u32>(text.GetLength()); }

char16_t RandomCapital() {
  // The platform's generator, which the whole run draws from in turn.
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  return static_cast<char16_t>(u'A' + (random ? random->Rand(kLetters) : 0));
}

}  // namespace

void CTextReveal::SetText(const StringW& text) {
  m_sFull = text;
  m_uiCount = 0;
  m_fTimer = 0.0f;
}

void CTextReveal::Update(float dt) {
  if (m_sFull.GetLength() == 0 || m_uiCount > FullLength(m_sFull)) return;
  m_fTimer += dt;
  if (m_fTimer > kStep) {
    ++m_uiCount;
    m_fTimer -= kStep;
  }
}

const StringW& CTextReveal::GetShownText() {
  Refresh();
  return m_sShown;
}

bool CTextReveal::IsDone() const { return m_uiCount != 0 && m_uiCount > FullLength(m_sFull); }

void CTextReveal::Finish() {
  m_sShown = m_sFull;
  // Past the last flickering step: a finished text shows whole at once.
  m_uiCount = FullLength(m_sFull) + 1;
}

void CTextReveal::Refresh() {
  if (m_uiCount > FullLength(m_sFull)) {
    m_sShown = m_sFull;
    return;
  }
  m_sShown = StringW();
  for (u32 i = 0; i < m_uiCount; ++i) {
    // A letter is drawn for every place; all but the last give way to the
    // revealed part, so one letter flickers at its end.
    const char16_t letter = RandomCapital();
    m_sShown.AppendChar(i + 1 < m_uiCount ? m_sFull[static_cast<i32>(i)] : letter);
  }
}

}  // namespace vost
