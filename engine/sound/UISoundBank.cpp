/*
 * Turns an event name into a database node and plays or stops that node through the application's
 * sound manager. The node lookup goes through the table, while the manager is fetched afresh on
 * each call, so the bank keeps no pointer to it.
 */
#include "sound/UISoundBank.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"

#include <new>

namespace vost {

namespace {

CSoundManager* GetSoundManager() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetSoundManager() : nullptr;
}

}  // namespace

CUISoundTable::CUISoundTable(const char* path) : m_Node(GetDBNode(CEngineGameApp::Get(), path)) {}

CDBNodePtr CUISoundTable::FindEvent(const char* name) const {
  if (m_Node.IsNull() || !name || !*name) return CDBNodePtr();
  return CDBNode::GetLinkByURL(m_Node, CDBURL(name), CDBNodePtr());
}

// A failed allocation leaves the table null, which Play, Stop and HasNode test before using it.
CUISoundBank::CUISoundBank(const char* path) : m_spTable(new (std::nothrow) CUISoundTable(path)) {}

void CUISoundBank::Play(const char* name, float volume) {
  if (!m_spTable) return;
  const CDBNodePtr node = m_spTable->FindEvent(name);
  CSoundManager* sounds = GetSoundManager();
  if (!node.IsNull() && sounds) sounds->Play(node, volume, 0.0f);
}

void CUISoundBank::Stop(const char* name) {
  if (!m_spTable) return;
  const CDBNodePtr node = m_spTable->FindEvent(name);
  CSoundManager* sounds = GetSoundManager();
  if (!node.IsNull() && sounds) sounds->Stop(node);
}

}  // namespace vost
