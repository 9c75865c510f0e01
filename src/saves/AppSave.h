#pragma once

// CAppSave: the game's save object. It keeps the database subtree "/savegame"
// on the platform's save-file device in two alternating slot files named
// after the client version, "gorran<version>.bin" (slot 0) and
// "gorran<version>.bam" (slot 1). A slot file is
//   u32 32, the 32-byte SHA-256 of (key bytes + compressed data), u32 N,
//   N bytes: the payload through the compressed stream ("QvZP" + zlib),
// and the payload is the chunk header {'GORR', 1} followed by the "savegame"
// node as an object file. The key comes from the device identifier, so a
// file verifies only on the device that wrote it; a file that does not
// verify still loads, but its "protected" child never reaches the database.
//
// Start-up: LoadLocal removes the temporary slot files of runs that ended in
// the middle of a save, then picks the newest acceptable slot file, looking
// through older client versions and finally the older single file "gorran.dat",
// and keeps it as a document; Resolve merges the document into "/savegame" and
// enables saving. Before Resolve every Save answers 5. Each save advances the
// revision and alternates the slot (the first save of a run writes ".bin"), and
// replaces the slot file only once the new one is completely written. Revisions
// never tie and never wrap: a save that finds the top revision (2^64-1, reached
// only by an edited or foreign file) numbers both slots again, the other slot 1
// and its own 2, so the newest save still sorts first. A slot that holds the
// better copy is kept out of the alternation for the run: a verified file
// beside the unverified one applied (a save taken over from another device),
// and a verified file of a newer client, which this client passes over. When
// both slots are kept, the run saves nothing and says so. A slot file this
// client refused (damaged, cut, of another kind, or passed over as a newer
// client's) is never lost to a save: before the first save of the run goes
// over it, a copy of it is kept beside it as "<slot name>.refused-<n>" (a
// file larger than any save is moved there whole instead), and a slot whose
// file cannot be kept aside is not written. A slot whose file this run
// cannot read (another user's, a folder) is named and kept out of the run's
// saves: what it holds may be a good save once it can be read again.
//
// The cloud copy: after each local save the uncompressed payload goes to the
// platform's cloud storage as "gorranc.dat" (with the user's permission,
// and only when it is below the size the cloud read takes).
// StartLoad asks for it together with the local load; it arrives as an event
// and is read, as outside input, into a second document. Resolve applies the
// local and the cloud document in the order of their revisions, the higher
// last, so a stale cloud copy never takes progress back; the cloud copy never
// brings "protected", nor "settings" when a local file is applied. A copy
// from a newer client version is dropped and stops cloud writes for the run.
//
// Counted. The database manager and the platform are not owned. Allocates
// the key, the documents and the payload buffers. Main thread only, except a
// save made while the application is inactive, which runs on a worker while
// no frame runs (its cloud write is only handed to the storage there); the
// cloud storage's events arrive on the main thread.

#include "database/DBNodePtr.h"
#include "files/KeepAside.h"
#include "files/SaveKey.h"
#include "files/SaveManagerBase.h"
#include "foundation/Array.h"
#include "foundation/ByteBuffer.h"
#include "foundation/Event.h"
#include "foundation/File.h"
#include "foundation/FourCC.h"
#include "foundation/MemoryStream.h"
#include "foundation/RefObject.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Version.h"
#include "online/CloudStorage.h"
#include "saves/SaveDocument.h"

namespace vost {

class CContext;
class CDBManager;
class CFileSystem;
class IStream;

class CAppSave : public CSaveManagerBase {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kTag = FourCC("GORR");
  static constexpr u32 kVersion = 1;
  static constexpr const char* kLegacyFileName = "gorran.dat";
  static constexpr const char* kCloudFileName = "gorranc.dat";
  static constexpr u32 kDigestSize = 32;
  /// Bytes of a slot file before the compressed data.
  static constexpr u32 kSignedHeaderSize = 4 + kDigestSize + 4;
  /// Versions one search examines, and searches one load makes.
  static constexpr u32 kSearchDepth = 100;
  /// Largest device name "device_name" decodes to, in bytes.
  static constexpr i32 kMaxDeviceNameBytes = 1024;

  explicit CAppSave(CDBManager* database);

  /// Builds the digest key from `text` (the device identifier) with
  /// `constants` (see SSaveKeyConstants). An empty text leaves the key as it
  /// was.
  void SetIntegrityKey(const String& text, const SSaveKeyConstants& constants = SSaveKeyConstants());
  const CByteBuffer& GetIntegrityKey() const { return m_Key; }

  /// 0 saved; 5 before Resolve; 1 the temporary file cannot be opened; 6 the
  /// slot file could not be written, or would be too large to load, or the
  /// refused file it holds could not be kept aside (the slot keeps its
  /// previous file either way), or both slots are kept. The
  /// revision and the slot advance before anything is written, whatever the
  /// outcome; a kept slot is never written. A slot the save finds it must
  /// keep (every name for its refused file's copy taken) sends this save to
  /// the other slot at once.
  u32 Save(u32 arg) override;
  /// Whether the last save did not reach its slot for a reason another try
  /// may mend (a full disk, a folder that cannot be written); false before
  /// the first save, and while both slots are kept.
  bool IsSavePending() const { return m_bSavePending; }
  /// The CRC-framed file of the base is never read: nothing, 0.
  u32 Load(u32) override { return kResultOk; }
  /// Writes "/savegame" with this device's revision, client version, model
  /// and name; 0, or 6 when the node could not be written.
  u32 WriteBody(CChunkWriter& writer, u32 arg) override;
  u32 ReadBody(CChunkReader&, u32, u32) override { return kResultOk; }

  /// Registers the cloud listeners with the platform's cloud storage; a
  /// second call registers nothing twice.
  void Init() override;

  /// Chooses the local document (see the class comment): 0 when one was
  /// chosen, 1 when none.
  u32 LoadLocal();
  /// LoadLocal, then, with the user's permission, asks the cloud storage for
  /// the cloud copy: 1 when a read was started, else 0.
  u32 StartLoad();
  /// Applies the local and the cloud document (see the class comment) and
  /// enables saving; always 1.
  u32 Resolve();
  /// Whether the cloud storage still has work in flight (Resolve waits).
  bool IsCloudBusy() const;

  /// Takes the bytes of an arrived cloud copy as the cloud document, or
  /// drops the cloud document when they are not a readable payload.
  void OnCloudRead(const Event_CloudFileRead& event, CContext* context);
  void OnCloudWrite(const Event_CloudFileWritten& event, CContext* context);
  /// Tells the cloud storage that the copy of `document`'s device was taken
  /// over.
  void ReportCloudDevice(const CSaveDocument& document);

  /// Lists the slot files to try, starting `steps` versions below the
  /// client's: the existing ".bin" and ".bam" files of the first version
  /// that has any (true), else "gorran.dat" (false).
  bool FindSaveFiles(u32 steps, TArray<String>& names);
  static String MakeSlotFileName(const CVersion& version, u32 slot);
  /// 0; 1 no file; 2 size, frame, data or node unreadable; 4 tag or version.
  u32 LoadFile(IFile* file, bool verify, bool compressed, CSaveDocument& document);
  /// LoadFile's checks on bytes in memory: 0, 2 or 4.
  u32 ParseFile(CStream& stream, bool verify, bool compressed, CSaveDocument& document);
  /// Appends the slot file layout of `data` to `out`; false when the digest
  /// cannot be made (no data) or a write fails.
  static bool WriteSignedFile(IStream& out, const CStream& data, const CByteBuffer& key);
  /// Copies the compressed data of a slot file from `in` (at its position)
  /// into `out`, leaving `out` at the start of the copy, and sets *valid to
  /// whether the digest matched. False for a malformed file; a digest that
  /// does not match is not a failure.
  static bool ReadSignedFile(CMemoryStream& out, CStream& in, const CByteBuffer& key, bool* valid);
  /// The document's "client_version" is not above the client's.
  bool IsClientVersionAccepted(const CSaveDocument* document) const;
  /// Merges the document into "/savegame" (without its "protected" child
  /// unless its digest matched) and takes over its revision.
  bool ApplyDocument(CSaveDocument& document);
  /// Sets "device_name" to the Base64 text of the device name's UTF-16LE
  /// bytes; nothing for an empty name.
  static void WriteDeviceName(const CDBNodePtr& node);
  static StringW ReadDeviceName(const CSaveDocument& document);

  u32 GetSlot() const { return m_uiSlot; }
  /// Whether no save of this run writes slot `slot` of this client version.
  bool IsSlotKept(u32 slot) const { return (m_uKeptSlots >> slot & 1) != 0; }
  /// Whether slot `slot` of this client version holds a file this run
  /// refused and has not yet kept aside.
  bool IsSlotRefused(u32 slot) const { return (m_uRefusedSlots >> slot & 1) != 0; }
  u64 GetRevision() const { return m_uiRevision; }
  CSaveDocument* GetLocalDocument() const { return m_spLocal.Get(); }
  CSaveDocument* GetCloudDocument() const { return m_spCloud.Get(); }
  bool IsCloudWriteEnabled() const { return m_bCloudWrite; }

 private:
  /// m_uKeptSlots when both slots are kept.
  static constexpr u32 kBothSlots = 3;
  static constexpr u64 kTopRevision = ~u64{0};
  /// FindSlot's answer for a name that is no slot of this client version.
  static constexpr u32 kNoSlot = 2;
  /// What the copy of a refused slot file is marked with (KeepFileAside).
  static constexpr const char* kRefusedMark = "refused";

  /// A save that finds the top revision (see the class comment).
  u32 SaveAtTheTop(u32 slot, u32 arg);
  /// Builds, signs and writes the slot `slot` at m_uiRevision, naming a
  /// failure in the log; hands the payload to the cloud when `toCloud` and
  /// the slot was written. Sets m_bSlotWritten.
  u32 WriteSlot(u32 slot, u32 arg, bool toCloud);
  /// Notes whether the save that ended with `result` is pending, and says
  /// so when it ends a pending one; `result`.
  u32 RecordOutcome(u32 result);

  /// Removes the temporary slot files of runs that ended in the middle of a
  /// save (ReplaceFile's, of any client version), and says how many.
  void RemoveStaleTempSlots();
  /// One search: loads the files FindSaveFiles lists and picks the newest
  /// acceptable one. Sets *fellBack when the list was the older single file.
  TSmartPtr<CSaveDocument> LoadAttempt(u32 steps, bool* fellBack, TArray<String>& named);
  /// Keeps the slot file `name`, which holds `revision`, from this run's
  /// saves when it is one of this client version's two.
  void KeepSlot(const String& name, u64 revision);
  /// Notes that the slot file `name` was refused when it is one of this
  /// client version's two.
  void MarkRefused(const String& name);
  /// Which of this client version's slots `name` is: 0, 1 or kNoSlot.
  static u32 FindSlot(const String& name);
  /// Keeps the refused file in slot `slot`, named `name`, aside
  /// (KeepFileAside) and says so; the slot is written only after kKept or
  /// kNothing.
  EKeepAside KeepRefusedAside(CFileSystem& device, u32 slot, const String& name);
  /// Says that no save of this run is written, both slots being kept.
  static void ReportBothKept();
  /// Logs one line naming the slot file and `why` (size, digest, version,
  /// data, a newer client), unless `named` lists it already; lists it.
  static void NameSlotOnce(TArray<String>& named, const String& name, const char* why);
  /// One line "game: " + `text` in the platform's log.
  static void Report(const String& text);
  /// "/savegame", created when the database has none.
  CDBNodePtr GetSaveNode() const;
  /// The client version, model and name of this device on `node`.
  static void WriteDeviceInfo(const CDBNodePtr& node);
  static CVersion GetClientVersion();
  /// The payload of a save, plain and compressed; false when it could not be
  /// made.
  bool BuildPayload(CMemoryStream& payload, CMemoryStream& compressed, u32 arg, u32* bodyResult);
  /// Hands the payload of a completed save to the cloud storage, unless it
  /// is too large for OnCloudRead to take (the previous copy stays).
  void WriteCloudCopy(CMemoryStream& payload);
  /// Applies the local document and the cloud document, the lower revision
  /// first; whether either was applied.
  bool ApplyLocalAndCloud();
  static CCloudStorage* GetCloudStorage();

  CDBManager* m_pDBManager;
  CByteBuffer m_Key;
  u32 m_uiSlot = 0;
  /// The slots of this client version that hold a better copy than this run
  /// can write, or one it cannot read or keep aside (bit 0 ".bin", bit 1
  /// ".bam"): a verified one beside the unverified document applied, a
  /// verified one a newer client wrote, a file that does not open, a refused
  /// file for whose copy every name tried was taken.
  /// They are kept for the run; the next start-up finds this run's own
  /// verified save beside them.
  u32 m_uKeptSlots = 0;
  /// The revision each kept slot holds (0 when it is not known).
  u64 m_auKeptRevision[2] = {0, 0};
  /// The slots of this client version whose file the start-up refused, or
  /// passed over without keeping it (bit 0 ".bin", bit 1 ".bam"), until a
  /// copy of the file is kept aside.
  u32 m_uRefusedSlots = 0;
  u64 m_uiRevision = 0;
  /// The highest revision of every document read (the applied ones, the
  /// other slot, the cloud copy): no save writes one below it.
  u64 m_uiHighestRevisionRead = 0;
  TSmartPtr<CSaveDocument> m_spLocal;
  TSmartPtr<CSaveDocument> m_spCloud;
  bool m_bCloudWrite = true;
  /// The last WriteSlot put its file in place (its folder's sync aside).
  bool m_bSlotWritten = false;
  bool m_bSavePending = false;
  TEventListener<Event_CloudFileRead> m_CloudReadListener;
  TEventListener<Event_CloudFileWritten> m_CloudWriteListener;
};

}  // namespace vost
