// The interface-picture catalogue and the picture look-ups.
//
// Sections:
//   1. The Simg\ catalogue (constant) and its handle table
//   2. Story and gallery pictures, explanation pages (last record wins)
//   3. Character pictures and faces (first record wins)
#include "frame/image_catalogue.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "platform/kit.h"

// ---------------------------------------------------------------------------
// 1. The Simg\ catalogue and its handle table
// ---------------------------------------------------------------------------
// Some files are listed under two ids (154/194, 234/255, 298/301): each id
// keeps its own handle.
const ImageCatalogueRecord ImageCatalogue[kImageCatalogueRecords] = {
    {0, "戻る.png"}, {1, "次.png"}, {2, "YUZUSTITLEBACK.jpg"}, {3, "ADMOUSEPT.png"},
    {4, "セーブ確認.png"}, {5, "ロード確認.png"}, {6, "YNBOTANS.png"}, {7, "OKS.png"},
    {9, "STSYURYO.png"}, {10, "STHAJIME.png"}, {11, "STTUDUKI.png"}, {13, "STOMAKE.png"},
    {14, "STSETUMEI.png"}, {15, "STACTONLY.png"}, {16, "VSNET.png"}, {17, "ITEMSET.png"},
    {18, "KGBANGAI.png"}, {19, "FULLSDSX.png"}, {20, "MENUSBACK.png"}, {21, "MBTNS.png"},
    {22, "LOBTNS.png"}, {23, "LOBTNSCK.png"}, {24, "CONFSELECTDT.png"}, {25, "SCREEENDT.png"},
    {26, "SCREENSELBT.png"}, {27, "HENKOBTN.png"}, {28, "MENUSNLINE.png"}, {30, "REIZ4.png"},
    {31, "REIZ3.png"}, {32, "log_btn.png"}, {33, "auto_btn.png"}, {34, "clozew_btn.png"},
    {35, "MENUG.png"}, {36, "BLOGBACK.png"}, {37, "BLOG.png"}, {38, "BLOGPARTS.png"},
    {40, "NBACK.png"}, {41, "NETMENU.png"}, {43, "NPLATE.png"}, {44, "NCPLATE.png"},
    {45, "NETCOMAND.png"}, {46, "POINT.png"}, {47, "UPPERAY.png"}, {48, "UPPERAYSN.png"},
    {49, "UNDERAY.png"}, {50, "UNDERAYSN.png"}, {51, "MONITORCKRBD.png"}, {52, "MONITORCKR.png"},
    {53, "SETUBTN.png"}, {54, "save_btn.png"}, {55, "load_btn.png"}, {56, "SAVEE.png"},
    {57, "CGMPLACE.png"}, {58, "CGMPLATEBK.png"}, {60, "SAVEPT.png"}, {61, "CURSORCHKP.png"},
    {62, "CURSORCHK.png"}, {63, "KEYPUSHCUR.png"}, {64, "PAGENOS.png"}, {65, "MENUBTN.png"},
    {66, "TITLEBTN.png"}, {67, "RETURNBTN.png"}, {68, "GENDBTN.png"}, {69, "LORDE.png"},
    {70, "SETU3.png"}, {71, "GPOINT.png"}, {72, "おみくじ.png"}, {73, "セーブポイント.png"},
    {75, "大広間.jpg"}, {76, "MYHOUSESEL.png"}, {77, "勝敗表.png"}, {78, "PLFSET.png"},
    {79, "NCONNECTBG.png"}, {83, "DOKUTUA.jpg"}, {84, "BUYSERI.png"}, {85, "OSINAG.png"},
    {88, "SHOPMENU.png"}, {89, "BPHJ.png"}, {91, "GSAVEPT.png"}, {93, "STAGENOS.png"},
    {94, "VS.png"}, {95, "VSLGFACES.png"}, {96, "VSLGFACEC.png"}, {97, "VSFACESITM.png"},
    {98, "千代基本.png"}, {99, "CASELS.png"}, {101, "常世野.jpg"}, {102, "SRJKS.png"},
    {103, "FLMYOULOSE.png"}, {104, "SAORI2.jpg"}, {105, "SAORI3.jpg"}, {106, "SAORI4.jpg"},
    {107, "SAORI5.jpg"}, {108, "CC_PLATE.png"}, {109, "DICESET.png"}, {110, "RETSELECT.png"},
    {111, "JINJYAMENU.png"}, {112, "ROADMENU.png"}, {113, "ITEMSELECT.png"}, {114, "SAVEMENU.png"},
    {115, "WMARK.png"}, {116, "MPLASE.png"}, {117, "MPLASECK.png"}, {118, "TKSKILLUSE.png"},
    {119, "ステータス画面.png"}, {120, "紗織楽.png"}, {121, "NANAMINA.png"}, {122, "SY2KZLAY.png"},
    {123, "WTFACE.png"}, {124, "WTFACE2.png"}, {125, "TENBO.png"}, {126, "常世野.png"},
    {127, "SHOPSET.png"}, {128, "SY2SCHAR.png"}, {129, "MODESELECTBD.png"}, {130, "SELECTER.png"},
    {131, "MODESELECT.png"}, {132, "右.png"}, {133, "左.png"}, {134, "MIKEN.png"},
    {135, "MIKENP.png"}, {136, "NAMEPLATE.png"}, {139, "SRTAKU楽.png"}, {140, "BIGINANANAMI.jpg"},
    {141, "KGstory.png"}, {142, "KGminige.png"}, {143, "KGomake.png"}, {144, "KGsyuryo.png"},
    {145, "VSGSETU.png"}, {146, "NPLATEHF.png"}, {148, "YESNOMKL.png"}, {149, "FRMSETYN.png"},
    {150, "NXTEHHYOUJI.png"}, {151, "KZDORA.png"}, {152, "TNO.png"}, {153, "MARUBATU.png"},
    {154, "MHAICKS.png"}, {155, "KAPSETSP.png"}, {156, "KAPSETSPN.png"}, {157, "KGfreevs.png"},
    {158, "MODESLCHK.png"}, {159, "訂正.png"}, {160, "MODESELMK.png"}, {161, "STORYBACK.jpg"},
    {162, "LASTVS.png"}, {163, "SETUHYODAI.png"}, {164, "SETUSKY.png"}, {165, "MENUBACK.png"},
    {166, "KGhajime.png"}, {167, "KGtuduki.png"}, {168, "KGsetume.png"}, {169, "CGMODES.png"},
    {170, "black.png"}, {171, "OPENW.png"}, {172, "hotaruko_01.png"}, {173, "chisato_01.png"},
    {174, "シーンリプレイBACK.jpg"}, {175, "NANIDOLG.png"}, {176, "YUZUSTITLELOGO.png"}, {177, "CSELECTR.png"},
    {178, "VSSELECTALL.png"}, {179, "VS画面PLSET.png"}, {180, "VS画面NPLSET.png"}, {181, "MENTUYN.png"},
    {182, "STBACKG.png"}, {183, "柚千里普前腕.png"}, {184, "柚螢子普.png"}, {185, "舞花先生楽2.png"},
    {186, "日向子楽.png"}, {187, "tamaki喜.png"}, {188, "ITEMSMINI.png"}, {189, "ITEMSETPRM.png"},
    {190, "FONTCHGMK.png"}, {191, "DN1PSET.png"}, {192, "BPAGE.bmp"}, {193, "BAHYPOUJI2.png"},
    {194, "MHAICKS.png"}, {195, "DTPCG.png"}, {196, "pirka-HS2.png"}, {197, "pirka-MS.png"},
    {198, "NUMLSET.png"}, {199, "MINIHAI.png"}, {200, "SCOREDPGS.png"}, {201, "NAKISEETS.png"},
    {202, "TIICKS2P.png"}, {203, "LICHBARS.png"}, {204, "AGARIITA.png"}, {205, "AGARIITAH2.png"},
    {206, "AGTENBOU.png"}, {207, "AGADORAITA.png"}, {208, "AGAUDORAITA.png"}, {209, "ENTOKUTENDT.png"},
    {210, "YOURTOKUTEN.png"}, {211, "AGARIWAKU.png"}, {212, "YAKUGRAAL2.png"}, {213, "HANOSP.png"},
    {214, "MAT.png"}, {215, "APVSFPLT.png"}, {216, "AN1PSET.png"}, {217, "ANHN1PSET.png"},
    {218, "ANNN1PSET.png"}, {219, "ANTN1PSET.png"}, {220, "AN2PSET.png"}, {221, "ANHN2PSET.png"},
    {222, "ANNN2PSET.png"}, {223, "ANTN2PSET.png"}, {224, "AN3PSET.png"}, {225, "ANHN3PSET.png"},
    {226, "ANNN3PSET.png"}, {227, "ANTN3PSET.png"}, {228, "AN4PSET.png"}, {229, "ANHN4PSET.png"},
    {230, "ANNN4PSET.png"}, {231, "ANTN4PSET.png"}, {232, "MHAICKS4GS.png"}, {233, "MHAICKS4G.png"},
    {234, "SY2SKILL.png"}, {235, "VSFACES.png"}, {236, "DN2PTHSET.png"}, {237, "APLBARS1.png"},
    {238, "SMAT.png"}, {239, "FUHYO.png"}, {240, "LOADINGSTR.png"}, {241, "AGARIITAH.png"},
    {242, "YOU.png"}, {243, "C1.png"}, {244, "NOTEN.png"}, {245, "TENPA.png"},
    {246, "SAISENC.png"}, {247, "VSMKS.png"}, {248, "YOURCCK.png"}, {249, "TKSYTNSP.png"},
    {250, "TKSYTNJI.png"}, {251, "DPVSUNDERBLACK.png"}, {252, "場終了.png"}, {253, "NGPLATE.png"},
    {254, "ITEMUSEMES.png"}, {255, "SY2SKILL.png"}, {256, "USEFLG.png"}, {257, "メニューLN.png"},
    {258, "APLBARS2.png"}, {259, "CSELECT.png"}, {260, "BHYOUJI.png"}, {261, "C2.png"},
    {262, "C3.png"}, {263, "KOUZAOAD.png"}, {264, "VSSERIFU.png"}, {265, "KK確認.png"},
    {266, "HKKC.png"}, {267, "HKKCAP.png"}, {268, "MDICE.png"}, {269, "TIICKSAP.png"},
    {270, "SELECT.png"}, {271, "NAMEPLATEX.png"}, {272, "GMYZHK01.png"}, {273, "GMYZHK02.png"},
    {274, "GMYZHK03.png"}, {275, "GMYZHK04.png"}, {276, "GMYZHK06.png"}, {277, "GMすずな1ERO.png"},
    {278, "GMすずな2ERO.png"}, {279, "GMすずな3ERO.png"}, {280, "GMev01.png"}, {281, "GMev02.png"},
    {282, "GMev03.png"}, {283, "GMYZHK08.png"}, {284, "GMYZCH.png"}, {285, "STSM1.png"},
    {286, "DNHN1PSET.png"}, {287, "MAGICLOST.png"}, {288, "SRWLIFEWAKU.png"}, {289, "SRWLIFEBAR.png"},
    {290, "FOG.jpg"}, {291, "YOULOST.jpg"}, {292, "YOULOSTSELC.png"}, {293, "YOULOSTSELCP.png"},
    {294, "MBVSEFE.png"}, {295, "AGARIGBHWT.png"}, {296, "ALLIMG.png"}, {297, "COLLECTDTHAI.png"},
    {298, "MIOBAIND.png"}, {299, "GSTATEPLUS.png"}, {300, "SKILLPATAN.png"}, {301, "MIOBAIND.png"},
    {302, "MAKERSET.png"}, {303, "KWDAT.png"}, {304, "MPBDHG.png"}, {305, "RITICHK.png"},
    {306, "原点表.png"}, {307, "BTDNANAMIEX.png"}, {308, "ADVNNMSEL.png"}, {309, "USEDCHARICON.png"},
    {310, "ICKT確認.png"},
};

// Indexed by catalogue id. A 0 entry means "not loaded yet" and is filled on first use; any other
// value, including a failed load's -1, is kept as it is.
int32_t ImageHandleTable[kImageIdCount];
// Compared with each picture record's kind in FindPictureRecord, so changing it switches every
// later story or gallery look-up to another set of records.
uint8_t CurrentPictureKind = PICTURE_BACKGROUND;
// Read only by FindPictureRecord. Any value other than 1 gives the normal kind matching.
uint8_t AddonPictureMode = 0;

namespace {

// A fixed buffer held by value, so a vector of them can keep several paths alive at once. The
// "Simg\" prefix plus a file name of at most 31 characters fits well inside 50.
struct CataloguePath { char text[50]; };

CataloguePath PathOf(const ImageCatalogueRecord& r) {
  CataloguePath p;
  std::snprintf(p.text, sizeof p.text, "Simg\\%s", r.file);
  return p;
}

}  // namespace

// Three values mean "nothing to draw": 0 (no record, or never loaded), -1 (a failed load) and
// kNoFace (a face look-up with no record).
bool HoldsPicture(int32_t handle) { return handle != 0 && handle != -1 && handle != kNoFace; }

// Returns the kit's result when the handle holds a picture and -1 otherwise, so callers cannot
// tell a skipped draw from a kit failure by the result alone.
int DrawPicture(int x, int y, int32_t picture, int transparent) {
  return HoldsPicture(picture) ? DrawImage(x, y, picture, transparent) : -1;
}

int DrawPicturePart(int x, int y, int srcX, int srcY, int width, int height, int32_t picture, int transparent,
                    int mirror) {
  return HoldsPicture(picture) ? DrawImagePart(x, y, srcX, srcY, width, height, picture, transparent, mirror) : -1;
}

int DrawPictureStretched(int x1, int y1, int x2, int y2, int32_t picture, int transparent) {
  return HoldsPicture(picture) ? DrawImageStretched(x1, y1, x2, y2, picture, transparent) : -1;
}

// Screens load their pictures in bulk as they open (a story scene a dozen
// full-screen ones), most of them drawn only later or never: a large picture
// is read now and decoded when it is first drawn, so the frame that loads
// them does not decode them all. A picture decoded ahead for this frame
// (PrepareCatalogueImages) is taken as it is.
void LoadCatalogueImage(int32_t id) {
  // Ids outside the table are ignored, so a bad id can never index past ImageHandleTable.
  if (id < 0 || id >= kImageIdCount) return;
  // Walks every record, including the unfilled tail. After the first record with this id has
  // stored a handle, the non-zero check skips the rest, so for a listed id the first record wins.
  for (const ImageCatalogueRecord& r : ImageCatalogue) {
    if (r.id != id || ImageHandleTable[id] != 0) continue;
    // Stores whatever the deferred load answers, -1 included, so a failed file is not tried again
    // on later calls.
    ImageHandleTable[id] = LoadImageFileDeferred(PathOf(r).text);
  }
}

// Paths are gathered first and pointed into only afterwards. Pointers taken while `paths` was
// still growing could dangle when the vector reallocates.
void PrepareCatalogueImages(const int32_t* ids, int count) {
  std::vector<CataloguePath> paths;
  for (int i = 0; i < count; ++i) {
    const int32_t id = ids[i];
    // The same skip rules as LoadCatalogueImage, so no id that already holds a handle is decoded a
    // second time.
    if (id < 0 || id >= kImageIdCount || ImageHandleTable[id] != 0) continue;
    // The record LoadCatalogueImage would load: the first with the id.
    for (const ImageCatalogueRecord& r : ImageCatalogue)
      if (r.id == id) {
        paths.push_back(PathOf(r));
        break;
      }
  }
  // Built only after `paths` is complete, so each char pointer stays valid through the
  // PrepareImageFiles call.
  std::vector<const char*> names;
  for (const CataloguePath& p : paths) names.push_back(p.text);
  PrepareImageFiles(names.data(), static_cast<int>(names.size()));
}

// Never loads anything. A 0 answer means either an out-of-range id or one not loaded yet.
int32_t ImageHandleOf(int32_t id) {
  return (id >= 0 && id < kImageIdCount) ? ImageHandleTable[id] : 0;
}

// For an out-of-range id the load is skipped and 0 comes back. A failed load answers -1 on this
// call and on every later one.
int32_t Picture(int32_t id) {
  if (ImageHandleOf(id) == 0) LoadCatalogueImage(id);
  return ImageHandleOf(id);
}

// Only zeroes the table: every id then reads as unloaded and reloads on its next use. The handles
// held before are not released here.
void ResetImageHandles() {
  std::memset(ImageHandleTable, 0, sizeof ImageHandleTable);
}

// ---------------------------------------------------------------------------
// 2. Story and gallery pictures, explanation pages
// ---------------------------------------------------------------------------
namespace {

// MATCH_PICTURE ignores add-on records outside add-on mode. MATCH_THUMBNAIL accepts both kinds of
// record.
enum PictureMatch { MATCH_PICTURE, MATCH_THUMBNAIL };

// The last matching record, so an add-on record read later wins; -1 none.
int FindPictureRecord(int32_t id, PictureMatch how) {
  // Id 0 is "no picture" (a script's background before its first one); the
  // catalogue's unused records carry it too and must not answer for it.
  if (id == 0) return -1;
  // Holds the last match so far, so a later record overrides an earlier one with the same id.
  int found = -1;
  // Scans the whole capacity, unused records included, so no count of filled records is needed.
  for (int i = 0; i < kPictureCapacity; ++i) {
    const PictureRecord& r = PictureCatalogue[i];
    if (r.id != id) continue;
    bool match;
    // In add-on mode the kind is not checked at all, and records with addon 0 never match.
    if (AddonPictureMode == 1)
      match = r.addon == 1;
    else if (how == MATCH_THUMBNAIL)
      match = r.kind == CurrentPictureKind;
    else
      match = r.kind == CurrentPictureKind && r.addon == 0;
    // Example: records 5 and 9 both carry the id and the current kind with addon 0. Record 5
    // matches first, then 9 replaces it, and 9 is returned.
    if (match) found = i;
  }
  // Updated only on a hit, so a miss leaves the position of the previous successful look-up in
  // place.
  if (found >= 0) LastFoundCataloguePosition = found;
  return found;
}

// Backgrounds, event pictures and faces: decoded at their first draw, as
// the interface pictures are.
int32_t LoadOnce(int32_t& handle, const char* path) {
  // Takes the record's field by reference, so the handle is cached in the catalogue itself. A -1
  // is non-zero and therefore never reloaded.
  if (handle == 0) handle = LoadImageFileDeferred(path);
  return handle;
}

}  // namespace

// Returns the cached full picture of the matching record, or 0 when no record matches the id, kind
// and add-on rules.
int32_t GetPicture(int32_t id) {
  int i = FindPictureRecord(id, MATCH_PICTURE);
  if (i < 0) return 0;
  return LoadOnce(PictureCatalogue[i].picture, PictureCatalogue[i].path);
}

// Outside add-on mode, an add-on record later in the catalogue wins the thumbnail even though
// GetPicture for the same id would skip it.
int32_t GetPictureThumbnail(int32_t id) {
  int i = FindPictureRecord(id, MATCH_THUMBNAIL);
  if (i < 0) return 0;
  return LoadOnce(PictureCatalogue[i].thumbnail, PictureCatalogue[i].thumbPath);
}

// On a hit the answer is the id passed in, so this is an existence test. It still moves
// LastFoundCataloguePosition.
int32_t FindPictureId(int32_t id) {
  int i = FindPictureRecord(id, MATCH_PICTURE);
  return i < 0 ? 0 : PictureCatalogue[i].id;
}

// Same last-record-wins rule as the picture look-ups, but with no kind or add-on filtering.
int32_t GetExplanationPicture(int32_t id) {
  int found = -1;
  for (int i = 0; i < kExplanationPageCapacity; ++i)
    if (ExplanationPageCatalogue[i].id == id) found = i;
  if (found < 0) return 0;
  ExplanationPageRecord& r = ExplanationPageCatalogue[found];
  return LoadOnce(r.picture, r.path);
}

// ---------------------------------------------------------------------------
// 3. Character pictures and faces
// ---------------------------------------------------------------------------
namespace {

// Unlike the picture look-ups, the first record with this character and pose wins, and the scan
// stops there.
CharacterPictureRecord* FindCharacterPicture(int32_t character, int32_t pose) {
  // Character 0 is nobody (a script line before any sprite command); the
  // catalogue's unused records carry it too and must not answer for it.
  if (character == 0) return nullptr;
  for (CharacterPictureRecord& r : CharacterPictureCatalogue)
    if (r.character == character && r.pose == pose) return &r;
  return nullptr;
}

}  // namespace

// Each face size has its own cached handle and path in the record, so loading one size loads none
// of the others.
int32_t GetCharacterFaceSmall(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? LoadOnce(r->smallFace, r->smallFacePath) : kNoFace;
}

int32_t GetCharacterFaceMedium(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? LoadOnce(r->mediumFace, r->mediumFacePath) : kNoFace;
}

int32_t GetCharacterFaceLarge(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? LoadOnce(r->largeFace, r->largeFacePath) : kNoFace;
}

int32_t GetSpeakerFace() {
  CharacterPictureRecord* r =
      FindCharacterPicture(ScriptPlayerState.speakerCharacter, ScriptPlayerState.speakerPose);
  return r ? LoadOnce(r->face, r->facePath) : kNoFace;
}

int32_t IsCharacterFaceMediumLoaded(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  // A failed load (-1) is non-zero and so reports 1. The value 1 means "attempted", not "usable";
  // use HoldsPicture for that.
  return r ? (r->mediumFace != 0 ? 1 : 0) : kNoFace;
}

int32_t IsCharacterFaceSmallLoaded(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? (r->smallFace != 0 ? 1 : 0) : kNoFace;
}

int32_t IsCharacterFaceLargeLoaded(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? (r->largeFace != 0 ? 1 : 0) : kNoFace;
}

namespace {

// Centred, standing on the bottom edge of the screen.
void PlaceStanding(CharacterPictureRecord& r) {
  int w = 0, h = 0;
  // Runs once per record. Without a decoded size (GetImageSize failing) the record stays unplaced,
  // and the next call tries again.
  if (r.placed || !HoldsPicture(r.standing) || GetImageSize(r.standing, &w, &h) != 0) return;
  // Assumes an 800 x 600 screen. Example: a 400 x 500 picture gets drawX (800-400)/2 = 200 and
  // drawY 600-500 = 100.
  r.drawX = (800 - w) / 2;
  r.drawY = 600 - h;
  r.placed = 1;
}

CharacterPictureRecord* LoadStanding(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  // An already loaded picture, failed or not, is returned untouched. Placement then happens only
  // through the callers that place it.
  if (!r || r->standing != 0) return r;
  r->standing = LoadImageFileDeferred(r->standingPath);
  // Its size is known at once when the load read its header; the scene
  // loader's load leaves that to a worker, so the picture is placed at its
  // first use, frames later, rather than the worker waited for now.
  if (!KitReadying()) PlaceStanding(*r);
  return r;
}

}  // namespace

// Answers 0 when there is no record. Unlike SetSpeakerPicture, it leaves the speaker's position
// and name unchanged.
int32_t LoadCharacterStanding(int32_t character, int32_t pose) {
  const CharacterPictureRecord* r = LoadStanding(character, pose);
  return r ? r->standing : 0;
}

// With no record this answers -1, where the face checks answer kNoFace.
int32_t IsCharacterStandingLoaded(int32_t character, int32_t pose) {
  const CharacterPictureRecord* r = FindCharacterPicture(character, pose);
  return r ? (r->standing != 0 ? 1 : 0) : -1;
}

int32_t SetSpeakerPicture(int32_t character, int32_t pose) {
  CharacterPictureRecord* r = LoadStanding(character, pose);
  if (!r) return 0;
  // Placement is attempted here even while the kit is readying. If the size is still unknown,
  // speakerX/Y take whatever drawX/drawY the record already held.
  PlaceStanding(*r);
  ScriptPlayerState.speakerX = r->drawX;
  ScriptPlayerState.speakerY = r->drawY;
  // Copies the name through snprintf, so a name longer than speakerName is cut off to fit.
  std::snprintf(ScriptPlayerState.speakerName, sizeof ScriptPlayerState.speakerName, "%s", r->name);
  return r->standing;
}

// Uses the first record of the character in any pose, and places it only if its standing picture
// is already loaded. An unplaced record's drawY is returned all the same; 0 when there is no
// record.
int32_t GetCharacterPictureY(int32_t character) {
  for (CharacterPictureRecord& r : CharacterPictureCatalogue)
    if (r.character == character) {
      PlaceStanding(r);
      return r.drawY;
    }
  return 0;
}

// The last record of the character supplies the name, where GetCharacterPictureY takes the first.
// With no record the current speaker name is left unchanged.
void SetSpeakerName(int32_t character) {
  const CharacterPictureRecord* last = nullptr;
  for (const CharacterPictureRecord& r : CharacterPictureCatalogue)
    if (r.character == character) last = &r;
  if (last)
    std::snprintf(ScriptPlayerState.speakerName, sizeof ScriptPlayerState.speakerName, "%s",
                  last->name);
}
