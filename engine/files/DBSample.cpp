/*
 * Turns a node's url and playback parameters into a sample obtained from the platform's audio
 * device. A file url goes to the device with a description built from the parameters; any other
 * url goes through the link walk of CDBResource. Both paths leave their result in m_spObject,
 * which makes a later Load return at once until Unload clears it.
 */
#include "files/DBSample.h"

#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "platform/Platform.h"

namespace vost {

VOST_DEFINE_RTTI(CDBSample, "CDBSample", CDBResource);
VOST_DEFINE_CLASS_RECORD(CDBSample, "DBSA", "sample");

void RegisterDBSample(CDBManager& database) { database.RegisterClass(&CDBSample::ms_ClassRecord); }

namespace {

CAudioDevice* GetAudioDevice() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetAudioDevice() : nullptr;
}

}  // namespace

// The second flag is false, so "nodename" is not declared for this kind.
CDBSample::CDBSample() : CDBResource(true, false) {
  SetBool("loop", false);
  SetReal("volume", 0.0f);
  SetReal("range", 0.0f);
  SetReal("pitch", 0.0f);
  SetReal("cooldown", 0.0f);
  SetBool("smooth", true);
}

TSmartPtr<CDBNode> CDBSample::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBSample()); }

bool CDBSample::Load(CFactoryContext* context, u32) {
  if (m_spObject) return true;
  const String url = GetURL();
  if (url.IsEmpty()) return false;

  if (IsFileURL(url)) {
    CAudioDevice* device = GetAudioDevice();
    if (!device) return false;
    CSample description;
    description.m_bLoop = GetBool("loop", false);
    description.m_fVolume = GetReal("volume", 0.0f);
    description.m_fRange = GetReal("range", 0.0f);
    description.m_fPitch = GetReal("pitch", 0.0f);
    description.m_fCooldown = GetReal("cooldown", 0.0f);
    description.m_bSmooth = GetBool("smooth", true);
    const String path(GetFilePath(url));
    const TSmartPtr<CSample> sample = device->FindSample(path, description);
    // A sample without data counts as a failure too: m_spObject stays null, so the next Load asks
    // the device again.
    if (!sample || !sample->HasData()) {
      // A sound that does not load is silent: say which and why.
      if (CPlatform* platform = CPlatform::Get()) {
        const char* why = sample && !sample->m_sLoadFailure.IsEmpty() ? sample->m_sLoadFailure.GetCStr()
                                                                      : "the audio device could not load it";
        // Logs the node's database address when one can be built, else its bare name.
        CDBURL node;
        const String name = node.SetFromNode(CDBNodePtr(this)) ? node.ToString() : GetName();
        String line;
        line.Format("sound: cannot load '%s' for %s: %s", path.GetCStr(), name.GetCStr(), why);
        platform->Log(line.GetCStr());
      }
      return false;
    }
    m_spObject = sample.Get();
    return true;
  }

  const CDBNodePtr target = ResolveLink(url);
  if (target.IsNull() || target.Get() == this) return false;
  return LoadLinkTarget(target, context);
}

void CDBSample::Unload() {
  CAudioDevice* device = GetAudioDevice();
  // Must come before the base Unload, which resets m_spObject and with it this node's only pointer
  // to the sample.
  if (CSample* sample = KindCast<CSample>(m_spObject.Get()); sample && device) device->RemoveSample(sample);
  CDBResource::Unload();
}

}  // namespace vost
