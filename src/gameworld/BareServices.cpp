/*
 * Hands out the engine application's database, parser, factory context, managers, device, platform
 * and tile map by asking m_pApp on each call, and null while there is no application. Nothing is
 * cached here, so a caller has to test each answer and sees whatever the application holds at that
 * moment.
 */
#include "gameworld/BareServices.h"

#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"

namespace vost {

CDBManager* CBareServices::GetDBManager() { return m_pApp ? m_pApp->GetDBManager() : nullptr; }

CDBParser* CBareServices::GetParser() { return m_pApp ? m_pApp->GetParser() : nullptr; }

CFactoryContext* CBareServices::GetFactoryContext() const { return m_pApp ? m_pApp->GetFactoryContext() : nullptr; }

CParticleManager* CBareServices::GetParticleManager() const { return m_pApp ? m_pApp->GetParticleManager() : nullptr; }

CSoundManager* CBareServices::GetSoundManager() const { return m_pApp ? m_pApp->GetSoundManager() : nullptr; }

CRenderDevice* CBareServices::GetRenderDevice() const { return m_pApp ? m_pApp->GetRenderDevice() : nullptr; }

CPlatform* CBareServices::GetPlatform() const { return m_pApp ? m_pApp->GetPlatform() : nullptr; }

CTileMap* CBareServices::GetPlateRegistry() const { return m_pApp ? m_pApp->GetPlateRegistry() : nullptr; }

TSmartPtr<CDraw2D> CBareServices::CreateDraw2D(const Rect&, bool, u32) { return TSmartPtr<CDraw2D>(); }

}  // namespace vost
