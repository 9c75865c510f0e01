#pragma once

// CDrawBase: the engine's 2D drawer. Menus, the HUD, text, fades and loading
// screens all become textured, coloured quads that the drawer writes into one
// locked vertex buffer between Draw_Begin and Draw_End and draws in batches:
// a batch is a run of quads sharing one texture, blend mode, shader type and
// clip rectangle. Closing a batch records an SDrawCall; Draw_End plays every
// record on the render device at once (queue RQ_IMMEDIATE), so the buffer can
// be refilled straight away when it fills up mid-frame (RestartBatch).
//
// Coordinates are drawing units (target pixels divided by the pixel scale),
// growing rightwards and downwards; angles are radians, clockwise on screen.
// Every quad is four vertices (top left, top right, bottom right, bottom left)
// drawn as the triangles 0-1-2 and 0-2-3 of a 16-bit index buffer written
// once by Init.
//
// Allocation: Init creates the two device buffers; the draw-call list keeps
// its memory between frames (room for 32, growing by 8). Nothing is allocated
// per quad. Ownership: the drawer counts its tile map, the bound texture, the
// textures of its recorded batches and the shader-parameter node; the bound
// plate and the tiles drawn are not counted (the tile map keeps them). Main
// thread only, like the render device it draws through.
//
// The operations are split by subject: DrawBase.cpp (set-up, frame, batches,
// render modes, colours), DrawBaseTiles.cpp (tiles, textures, emitters, clip,
// anchors), DrawBaseShapes.cpp (outlines, free quads, fades, rings, lines)
// and DrawBaseFrames.cpp (bars, frames, boxes).

#include "database/DBNodePtr.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "platform/PlatformEvents.h"
#include "render/IndexStream.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

#include <cstdarg>

namespace vost {

class CDrawPlate;
class CFontRegistry;
class CGlyphFont;
struct SGlyph;
class CPlateTile;
class CTexture;
class CTileMap;

class CDrawBase : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// The most quads whose indices the u16 fields of SDrawCall can address.
  static constexpr u32 kMaxQuadCapacity = 10922;
  /// Vertex format: 2D float position, colour bytes, one float UV set.
  static constexpr u32 kVertexFormat = kVertexPosition2Float | kVertexColor | kVertexUV0Float;  // 0x2103

  /// `quads` above kMaxQuadCapacity is lowered to it. Creates no device
  /// object; Init does.
  CDrawBase(u32 quads, bool yDown, float pixelScaleX, float pixelScaleY);
  CDrawBase(const CDrawBase&) = delete;
  CDrawBase& operator=(const CDrawBase&) = delete;
  ~CDrawBase() override;

  // --- Set-up ------------------------------------------------------------------------------

  /// Takes the font set and the tile map (null clears either). The first call also
  /// creates the buffers, joins the platform's display event and reads the
  /// screen from the device; later calls only swap the two references.
  void Init(CFontRegistry* fonts, CTileMap* tiles, bool notify);
  /// Off-screen drawers: pixel scale (1, 1) and a drawing area of rect's w by
  /// h (x and y are ignored).
  void SetScreenSize(const Rect& rect, bool notify);
  /// The drawing area from the device's target size and the pixel scale.
  void UpdateScreenFromDevice(bool notify);
  /// The platform's display event: the target may have changed size.
  void OnDeviceReset(const Event_Orientation& event, CContext* context);

  // --- Frame and batches -------------------------------------------------------------------

  void DrawBegin(const char* file, const char* function, int line);
  /// Flags bit 0 keeps the device's view and projection (the 3D drawer).
  void DrawEnd(const char* file, const char* function, int line, u32 flags);
  void DrawBeginUntracked();
  void DrawEndUntracked(u32 flags);
  /// Initialised, with a tile map holding at least one tile.
  bool CanDraw() const;
  /// Closes the pending batch into a recorded draw call and unbinds.
  void Flush();
  /// Unlocks and plays every recorded draw call on the device, then empties
  /// the list.
  void SubmitBatches(u32 flags);
  /// A full buffer: draws everything so far and starts again at vertex 0
  /// with the same texture bound. False when restarting is off or no vertex
  /// memory is locked: the caller drops its quad.
  bool RestartBatch();
  /// Makes `plate`'s texture the batch texture (flushing on a change); null
  /// or the bound plate changes nothing.
  void BindPlate(CDrawPlate* plate);
  /// Makes a bare texture the batch texture (flushing on a change); null
  /// binds no texture.
  void BindTexture(CTexture* texture);
  /// Appends one vertex (through the vertex callback when one is set).
  /// Nothing outside the bracket or beyond the vertex capacity.
  virtual void AddVertex(u32 color, float x, float y, float u, float v);
  /// Lasts at most until the next Draw_Begin or Draw_End.
  void SetVertexCallback(DrawVertexCallback callback, void* data);
  void ClearVertexCallback();
  /// Plays one recorded batch; a record with no indices is skipped.
  virtual void RenderBatch(const SDrawCall& call);

  // --- Render modes ------------------------------------------------------------------------

  /// Flushes when either differs from the current value.
  void SetRenderMode(i32 blendMode, i32 shaderType);
  /// "normal", "default", "add", "replace", "sub", "multiply", "mul", "mod"
  /// without regard to case; any other name selects 0. Resets the shader type.
  void SetBlendModeByName(const String& name);
  void SetRenderParam(i32 shaderType);
  void ClearRenderParam();
  void SetShaderParam(const CDBNodePtr& node);
  /// Sets a 2-vector parameter of the shader-parameter node; the batches
  /// read it when they are played.
  void SetShaderValue(const char* name, const Vec2& value);
  /// The render blend word of a drawer blend code (1 for unknown codes).
  static u32 GetBlendWord(i32 blendMode);
  /// The blend code of a name, or -1 when the name is not in the table.
  static i32 FindBlendMode(const char* name);

  // --- Fonts -------------------------------------------------------------------------------
  // The set in use is the scaled copy when one exists and UseGlobalFontSet
  // is false, else the global set given to Init. The base drawer always uses
  // the global set; a UI-scaled drawer builds and uses a scaled one.

  /// Builds the scaled set first when the drawer scales fonts and has none
  /// yet. An index outside the set in use changes nothing.
  void SetFont(i32 index);
  /// The set's debug font.
  void SetDefaultFont();
  /// A name missing from the set changes nothing; builds no scaled set.
  void SetFontByName(const char* name);
  /// 0 when the name is not in the set.
  u32 GetFontIndex(const char* name);
  /// Null before the first selection and after an invalidation took effect.
  CGlyphFont* GetCurrentFont() const { return m_pFont; }
  /// The next Draw_Begin drops the scaled set and the current font.
  void InvalidateFontSet() { m_bFontSetInvalid = true; }
  /// The font set text is drawn from; null without one.
  CFontRegistry* GetFontSet();
  virtual bool UseGlobalFontSet() { return true; }
  virtual bool CanScaleFontSet() { return false; }
  virtual float GetFontSetScale() { return 0.5f; }

  // --- Colours, tiles, snap ----------------------------------------------------------------

  /// Saves colours 0 and 1 (one level) and makes both white, keeping alpha.
  void PushShadowColor();
  void PopColor();
  void SetPixelSnap(bool on) { m_bPixelSnap = on; }
  /// A solid tile: the bound plate's, else the first plate's in load order
  /// that has one (which is then bound); null without one or a tile map.
  CPlateTile* GetFlatTile();
  CPlateTile* FindTile(const char* name) const;
  /// A polyline through `values` scaled into `area`, in the bound plate's
  /// flat tile.
  void DrawLineGraph(const Rect& area, const TArray<float>& values, float thickness);

  // --- Tiles and textures (DrawBaseTiles.cpp) ----------------------------------------------
  // Float results are the width drawn after scaling, 0 when nothing is drawn.

  float DrawTile(const Rect& rect, CPlateTile* tile, u32 flags, u32 mask);
  float DrawTileAt(CPlateTile* tile, u32 flags, u32 mask, float x, float y, float w, float h);
  float DrawRect(const Rect& rect, u32 flags, u32 mask);
  float DrawFlatTile(u32 flags, u32 mask, float x, float y, float w, float h);
  float DrawFlatRect(const Vec2& position, const Vec2& size, u32 flags, u32 mask);
  /// The tile at its stored pixel size.
  float DrawTileScaled(CPlateTile* tile, u32 flags, u32 mask, float x, float y);
  float DrawTileScaledAt(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask);
  /// The part fx by fy of the tile; the part kept follows the alignment word.
  float DrawTileCropped(CPlateTile* tile, u32 flags, u32 mask, float x, float y, float fx, float fy);
  float DrawTextureRect(const Rect& rect, CTexture* texture, u32 flags);
  /// The texture's image area at its pixel size.
  float DrawTexture(const Vec2& position, CTexture* texture, u32 flags);
  /// A null texture draws the quad with no texture bound.
  float DrawTextureUV(const Rect& rect, const Rect& uv, CTexture* texture, u32 flags);
  float DrawTextureUV(float x, float y, float w, float h, float u, float v, float du, float dv, CTexture* texture,
                      u32 flags);
  float GetTileFitScale(const Rect& rect, CPlateTile* tile) const;
  /// Centred in `rect` at the largest scale that fits; leaves the alignment
  /// word at 0x14 and the uniform scale at the fitting scale.
  Vec2 DrawTileFitted(const Rect& rect, CPlateTile* tile, u32 flags);
  Vec2 DrawTextureFitted(const Rect& rect, CTexture* texture, u32 flags);
  void EmitQuad(const Rect& rect, const Rect& uv, u32 flags);
  /// The rectangle's pivot point lands on (x, y) and the quad turns about it.
  void EmitRotatedQuad(const Rect& rect, const Rect& uv, const Vec2& pivot, u32 flags, float angle);
  void GetAlignPivot(float w, float h, Vec2& pivot) const;
  /// In drawing units; stored in whole target pixels. An unchanged rectangle
  /// does nothing, a changed one flushes.
  void SetClipRect(const Rect& rect);
  void ResetClipRect();
  i32 GetTileWidth(const CPlateTile* tile) const;
  i32 GetTileHeight(const CPlateTile* tile) const;
  /// The anchor a name gives (letter case ignored), kAnchorTopLeft for null
  /// or an unknown name.
  static EDrawAnchor GetAnchorCode(const char* name);
  void AnchorRect(Rect& rect, EDrawAnchor code) const;
  /// AnchorRect in the view `view` instead of the drawer's own.
  static void AnchorRectIn(Rect& rect, EDrawAnchor code, const Rect& view);
  void AnchorRectByName(Rect& rect, const char* name) const;

  /// The tile at its pixel size at `position`.
  virtual float DrawTile(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask);
  /// Stores `scale` as the uniform scale and draws with kTileScaled.
  virtual float DrawTileScaled(float scale, const Vec2& position, CPlateTile* tile, u32 flags, u32 mask);
  /// Stores `scales` as the scale pair and draws with kTileScalePair.
  virtual float DrawTileStretched(const Vec2& position, const Vec2& scales, CPlateTile* tile, u32 flags, u32 mask);
  virtual Vec2 GetTileSize(CPlateTile* tile);

  // --- Shapes (DrawBaseShapes.cpp) ---------------------------------------------------------

  /// The `sides` (ERectSides) inside the rectangle.
  void DrawRectOutline(const Rect& rect, u32 sides, float thickness);
  void DrawColoredQuad(const SColoredVertex (&corners)[4]);
  void DrawColoredQuadTile(const SColoredVertex (&corners)[4], CPlateTile* tile);
  void DrawTexturedQuad(const STexturedVertex (&corners)[4], CPlateTile* tile, CTexture* texture);
  /// Black at `alpha` over the full-screen rectangle.
  void DrawFade(float alpha);
  void DrawFadeColor(float alpha, u32 color);
  float DrawVignette(u32 color, u32 flags, float innerAlpha, float outerAlpha);
  /// A disc of radius r showing the circle of radius tr (pixels) about the
  /// texture's centre. A null texture draws nothing.
  float DrawTexturedCircle(CTexture* texture, u32 flags, float cx, float cy, float r, float tr);
  float DrawRingSolid(u32 flags, float x, float y, float inner, float outer, float sweep, float squash);
  float DrawRingTiled(const Vec2& position, CPlateTile* tile, u32 flags, float inner, float outer, float sweep,
                      float squash);
  float DrawSegmentedRing(u32 count, u32 flags, float x, float y, float inner, float outer, float segment,
                          float detail);
  /// The tile stands across the segment, its top at the start point.
  void DrawTileLine(const SLineSegment& segment, CPlateTile* tile, u32 flags, float thickness);
  void DrawTileLineAB(const Vec2& a, const Vec2& b, CPlateTile* tile, u32 flags, float thickness);
  /// One quad A, B, C, D with the UV rectangle's corners; no capacity check.
  void EmitQuadPoints(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Rect& uv, u32 flags);
  void EmitQuadPointsUV(const Vec2 (&points)[4], const Vec2 (&uvs)[4], u32 flags);

  // --- Frames, bars and boxes (DrawBaseFrames.cpp) -----------------------------------------

  float DrawStretchBar(CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags, u32 middleFlags,
                       u32 rightFlags, float x, float y, float width);
  float DrawStretchBarAt(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags,
                         u32 middleFlags, u32 rightFlags, float width);
  float DrawTiledBar(CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags, u32 middleFlags,
                     u32 rightFlags, float x, float y, float width);
  float DrawTiledBarAt(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags,
                       u32 middleFlags, u32 rightFlags, float width);
  Vec2 GetThreePartSize(float width, CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 flags) const;
  Rect DrawFrame(const Rect& rect, CPlateTile* corner, CPlateTile* edgeH, CPlateTile* edgeV, CPlateTile* centre,
                 i32 fillCentre, u32 cornerOptions, u32 flags);
  Rect DrawFrameDefault(const Rect& rect, CPlateTile* corner, CPlateTile* edgeH, CPlateTile* edgeV, i32 fillCentre,
                        u32 cornerOptions, u32 flags);
  Rect DrawRoundedBox(const Rect& rect, CPlateTile* corner, u32 cornerMask);

  // --- Text (DrawBaseText.cpp) ------------------------------------------------------------
  // Text is drawn in the current font, one glyph quad per character, with
  // the text flags (m_uTextFlags) as the quads' tile flags. The printf-style
  // entry points format into two buffers shared by every drawer, valid until
  // the next text call; they never take data or translated text as the
  // format (pass "%s"). Results are the width drawn, 0 when nothing is.

  /// Units of each shared format buffer, terminator included.
  static constexpr i32 kTextBufferSize = 2048;

  /// Unscaled width in the current font, masked when the text flags say so.
  float GetTextWidthW(const char16_t* text);
  /// Formats, then measures as GetTextWidthW; a whole number.
  float GetTextWidthfW(const char16_t* format, ...);
  /// Masking from `flags`; with kTileScaled times the uniform scale.
  float GetTextWidthFlagsfW(u32 flags, const char16_t* format, ...);
  /// Line height of the current font, rounded (scaled with kTileScaled).
  float GetFontHeight(u32 flags);
  float GetWrappedTextHeight(const char16_t* text, float width);
  /// Height the wrapped layout of `text` in `width` needs.
  float MeasureWrappedHeight(u32 flags, const char16_t* text, float width);

  float DrawTextf(float x, float y, const char* format, ...);
  float DrawTextf(const Vec2& pos, const char* format, ...);
  float DrawTextFlagsf(const Vec2& pos, u32 flags, const char* format, ...);
  float DrawTextf(float x, float y, const char16_t* format, ...);
  float DrawTextFlagsf(float x, float y, u32 flags, const char16_t* format, ...);
  float DrawTextf(const Vec2& pos, const char16_t* format, ...);
  float DrawTextFlagsf(const Vec2& pos, u32 flags, const char16_t* format, ...);
  /// Returns the wrapped height.
  float DrawTextWrappedf(float x, float y, float width, const char16_t* format, ...);
  /// Nothing below a width of 1.
  float DrawTextWrappedFlagsf(float x, float y, float width, u32 flags, const char16_t* format, ...);
  /// Shrinks text wider than maxWidth to fit; leaves the uniform scale at 1.
  float DrawTextFittedf(float x, float y, float maxWidth, const char16_t* format, ...);
  /// As DrawTextFittedf; a uniform scale already asked for (kTileScaled in
  /// `flags`) is kept.
  float DrawTextFittedFlagsf(float x, float y, float maxWidth, u32 flags, const char16_t* format, ...);
  float DrawTextFittedf(const Vec2& pos, float maxWidth, const char16_t* format, ...);
  /// Text wider than maxWidth is cut and ends in three `mark`s.
  float DrawTextTruncatedf(float x, float y, float maxWidth, char16_t mark, u32 flags, const char16_t* format, ...);

  float DrawTextCoreA(float x, float y, const char* format, va_list args);
  float DrawTextCoreW(float x, float y, const char16_t* format, va_list args);
  float DrawTextWrappedCore(float x, float y, float width, const char16_t* format, va_list args);
  float DrawTextFitted(float x, float y, float maxWidth, const char16_t* format, va_list args);
  float DrawTextTruncatedCore(float x, float y, float maxWidth, char16_t mark, const char16_t* format, va_list args);

  /// One line of `count` characters; bytes are codes 0 to 255.
  float DrawStringW(float x, float y, const char16_t* text, i32 count);
  float DrawStringA(float x, float y, const char* text, i32 count);
  /// Returns the measured height.
  float DrawStringWrapped(float x, float y, float width, const char16_t* text);
  /// Characters [start, end) as one wrapped line; 1 when the range is not
  /// empty (drawn or off screen), else 0.
  float DrawStringLine(float x, float y, float lineWidth, const char16_t* text, i32 start, i32 end, float lineStep);
  float DrawStringTruncated(float x, float y, float maxWidth, char16_t mark, const char16_t* text);
  /// One glyph quad; the width emitted, 0 without a tile.
  float EmitGlyph(const Vec2& pos, const SGlyph& glyph, u32 flags, u32 mask);

  /// The shared 16-bit buffer: the last formatted (or truncated) text.
  static const char16_t* GetFormattedTextW();

  /// The drawer's own text builder, pointing back at the drawer.
  CTextBuilder& GetTextBuilder() { return m_TextBuilder; }

  // --- Hooks -------------------------------------------------------------------------------

  virtual bool CreateVertexStream(u32 count);
  virtual void BeginPrimitive() {}
  virtual void OnBeforeLastFlush() {}
  virtual void OnAfterSubmit() {}
  virtual void OnScreenSize(const Vec2& /*size*/) {}

  // --- State -------------------------------------------------------------------------------
  // Public as the drawers' users read and set it directly between draws.

  u32 m_uQuadCount = 0;
  bool m_bYDown;
  bool m_bRestartAllowed = true;
  float m_fItalicSkew = 5.0f;
  float m_fUniformScale = 1.0f;
  float m_fAngle = 0.0f;
  Vec2 m_vScalePair{1.0f, 1.0f};
  SDrawIntRect m_rcScreen{0, 0, 640, 480};
  Rect m_rcView;
  TSmartPtr<CFontRegistry> m_spFontSet;
  TSmartPtr<CFontRegistry> m_spScaledFontSet;
  TSmartPtr<CTileMap> m_spTileMap;
  bool m_bInitialised = false;
  i32 m_iBlendMode = 0;
  i32 m_iShaderType = 0;
  TSmartPtr<CTexture> m_spTexture;
  CDrawPlate* m_pPlate = nullptr;
  i32 m_iSavedAlign = 0;
  u32 m_uQuadCapacity;
  u32 m_uIndexCapacity;
  u32 m_uVertexCapacity;
  u32 m_uVertexCount = 0;
  CVertexStream m_VertexStream;
  CIndexStream m_IndexStream;
  /// The locked vertex memory; null outside the bracket.
  u8* m_pVertices = nullptr;
  Mat44 m_Projection;
  Matrix43 m_View;
  /// Valid while its font set lives.
  CGlyphFont* m_pFont = nullptr;
  i32 m_iAlign = 0;
  u32 m_uTextFlags = 0;
  u32 m_uSavedTextFlags = 0;
  bool m_bPixelSnap = false;
  /// 0 turns off the shapes that are not plain tile quads (textured
  /// circles, rings, quads with a colour per corner): the 3D drawer has no
  /// plane for them.
  u8 m_uShapeOption = 1;
  u32 m_uColor0 = 0xffffffffu;
  u32 m_uColor1 = 0xffccccccu;
  u32 m_auSavedColors[2] = {0xffffffffu, 0xffccccccu};
  /// The screen size one unit larger each way.
  SDrawIntRect m_rcFullScreen;
  /// In target pixels from the top left.
  SDrawIntRect m_rcClip;
  bool m_bClip = false;
  bool m_bDrawing = false;
  DrawVertexCallback m_pfnVertexCallback = nullptr;
  void* m_pVertexCallbackData = nullptr;
  Vec2 m_vProjectionUnit{256.0f, 256.0f};
  Vec2 m_vPixelScale;
  Vec2 m_vInvPixelScale;
  i32 m_iNesting = 0;
  TArray<SDrawCall> m_aDrawCalls;
  u32 m_uPendingFirstIndex = 0;
  TEventListener<Event_Orientation> m_ResetListener;
  CDBNodePtr m_ShaderParam;
  String m_sBeginSite;
  String m_sEndSite;
  bool m_bFontSetInvalid = false;
  CTextBuilder m_TextBuilder;

 protected:
  /// Steps 2 to 5 of the screen set-up for a W by H drawing area.
  void ApplyScreen(float width, float height, bool notify);
  /// Room for one more quad: restarts a full batch; false drops the quad.
  bool CheckBatch() { return m_uQuadCount < m_uQuadCapacity || RestartBatch(); }
  /// The caller's flags with the defaults, less the mask, toggled by the
  /// tile's own flag word.
  static u32 EffectiveFlags(u32 flags, u32 mask, const CPlateTile* tile);
  /// Moves (x, y) of a w by h box by the alignment word.
  void AlignBox(float& x, float& y, float w, float h) const;
  /// What the figures drawn from parts begin with: moves (x, y) of the whole
  /// w by h figure by the alignment word (AlignBox), parks the word in
  /// m_iSavedAlign and sets `parts`, the word the parts are drawn with. The
  /// figure restores the word from m_iSavedAlign when done.
  void AlignFigure(float& x, float& y, float w, float h, i32 parts);
  /// Steps 4 to 8 shared by the single-quad draws: quarter turns (moving by
  /// the table when `turnMoves`), rotated or aligned and culled emission.
  /// Binds `plate` when given, else `texture` as a bare texture when `bare`.
  float PlaceQuad(Rect rect, const Rect& uv, u32 flags, bool turnMoves, CDrawPlate* plate, CTexture* texture,
                  bool bare);
  /// Colour 0 over the full-screen rectangle, whatever the alignment word.
  void FillFullScreen();
  void ApplyQuarterTurns(Rect& rect, u32& flags, bool turnMoves);
  void MoveForQuarterTurn(Rect& rect, bool plus) const;
  /// Adds the four vertices of one quad with its colours.
  void WriteQuad(const Vec2 (&points)[4], const Vec2 (&uvs)[4], const u32 (&colors)[4]);

 private:
  /// The shadow pass (text flag kTextShadow), then `draw` at (x, y).
  template <typename DrawAt>
  float DrawWithShadow(float x, float y, DrawAt draw);
  template <typename Unit>
  float DrawLine(float x, float y, const Unit* text, i32 count);
  /// The wrapped walk; draws when `draw`, returns the line count.
  i32 WalkWrapped(u32 flags, float x, float y, float width, const char16_t* text, bool draw);
};

/// The drawing bracket with the caller's source position.
#define Draw_Begin(drawer) (drawer)->DrawBegin(__FILE__, __func__, __LINE__)
#define Draw_End(drawer, flags) (drawer)->DrawEnd(__FILE__, __func__, __LINE__, (flags))

}  // namespace vost
