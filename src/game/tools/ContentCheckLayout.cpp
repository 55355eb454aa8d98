// content-check's layout check: every UI template is built on a phone canvas of each size the
// game is tried at and laid out by the engine's own rect transforms and layout groups, without
// running any of its components. A text must fit its box at the size the renderer draws it
// (after best fit), and two siblings must not overlap unless one of them says it means to
// (IntendedOverlap). Deactivated objects are laid out and checked like active ones: each of
// them shows at some point, beside the siblings that stay. Buttons in one row share one caption
// size. A screen that shows under an ad view keeps its controls out of the view's area, and
// every control of a screen lies on it and inside the masks above it. The body text of a
// pop-up reads at the smallest size the game is drawn at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Overlap.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "src/game/tools/ContentCheck.h"
#include "src/core/TableData.h"
#include "src/nft/api/NFTTips.h"
#include "src/nft/screens/NFT_ForgetWallet.h"
#include "src/nft/screens/NFT_WalletRegister.h"
#include "src/nft/screens/QrPicture.h"
#include "src/ui/ImageText.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;

// The screens' canvas (the scene's UI root): 720x1280 reference pixels, matched on the width
// (a taller screen gives the UI more height).
constexpr float kReferenceWidth = 720, kReferenceHeight = 1280;

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  return std::string(buf) == "-0" ? "0" : buf;
}
std::string Num1(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  std::string s = buf;
  if (s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

std::string Show(const Rect& r) {
  return "[" + Num(r.xMin()) + "," + Num(r.yMin()) + " " + Num(r.width) + "x" + Num(r.height) + "]";
}

// Objects by the names their template gives them (a screen may rename its parts once made).
class Names {
 public:
  Names(const engine::Template& t, const GameObject& root) : m_template(t) {
    const auto& nodes = t.nodes();
    m_children.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].parent >= 0) m_children[static_cast<size_t>(nodes[i].parent)].push_back(static_cast<int>(i));
    Map(root, 0);
  }
  const std::vector<int>& children(int node) const { return m_children[static_cast<size_t>(node)]; }
  std::string Of(const GameObject& go) const {
    auto it = m_node.find(&go);
    return it == m_node.end() ? go.name() : m_template.nodes()[static_cast<size_t>(it->second)].name;
  }
  std::string Path(const GameObject& go, const GameObject& from) const {
    std::string path = Of(go);
    for (const GameObject* p = &go; p != &from && (p = p->parentObject());) path = Of(*p) + "/" + path;
    return path;
  }

 private:
  // The template made its objects in the order of its nodes.
  void Map(const GameObject& go, int node) {
    m_node[&go] = node;
    const auto& kids = children(node);
    for (size_t i = 0; i < go.childCount() && i < kids.size(); ++i) Map(go.child(i), kids[i]);
  }
  const engine::Template& m_template;
  std::vector<std::vector<int>> m_children;
  std::map<const GameObject*, int> m_node;
};

// Runs the layout the UI system runs before drawing (size fitters, then layout groups, from
// the top down) on every object, deactivated ones too; and the size rule of labels that keep
// their own (ImageText), which would run as they wake.
void LayOut(GameObject& go) {
  if (auto* it = go.GetComponent<ImageText>()) {
    it->rect = dynamic_cast<RectTransform*>(&go.transform());
    if (RectTransform* r = it->rect.get()) it->originWidth = r->rect().width;
    it->NFontSize(it->fontSize);
  }
  if (auto* f = go.GetComponent<engine::ContentSizeFitter>(); f && f->enabled()) f->Fit();
  if (auto* g = go.GetComponent<engine::LayoutGroup>(); g && g->enabled()) g->Arrange();
  for (size_t i = 0; i < go.childCount(); ++i) LayOut(go.child(i));
}

// Where an object sits on the canvas, in reference pixels (axis-aligned bounds).
Rect CanvasRect(const RectTransform& rt, float canvasScale) {
  engine::Vector3 c[4];
  rt.GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0 / canvasScale, y0 / canvasScale, (x1 - x0) / canvasScale, (y1 - y0) / canvasScale};
}

// Screen pixels per unit of an object's own rectangle.
float ScreenScale(const RectTransform& rt) {
  const engine::Matrix4x4& m = rt.localToWorldMatrix();
  return std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
}

// Whether an object itself shows something or takes taps: a graphic that draws or catches the
// pointer, or a control.
bool Shows(const GameObject& go) {
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    if (auto* g = dynamic_cast<const engine::Graphic*>(c.get()); g && (g->color.a > 0 || g->raycastTarget)) return true;
    if (dynamic_cast<const engine::Selectable*>(c.get())) return true;
  }
  return false;
}

// What an object puts on the canvas, as rectangles: its own when it shows something (what lies
// inside it is its own business), else those of its children (a plain holder has no look of
// its own, and the space between its children is free).
struct Piece {
  const GameObject* go;
  Rect r;
};

// Whether an object says it may overlap whatever is around it (a mark that names no sibling).
bool OverlapsAnything(const GameObject& go) {
  std::vector<engine::IntendedOverlap*> marks;
  go.GetComponents(marks);
  return std::any_of(marks.begin(), marks.end(),
                     [](const engine::IntendedOverlap* m) { return m->enabled() && m->with.empty() && !m->children; });
}

void PiecesOf(const GameObject& go, float canvasScale, std::vector<Piece>& out, bool top = true) {
  auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
  // Inside a holder, a part that may overlap anything (a backdrop) overlaps its holder's
  // neighbours as well.
  if (!rt || (!top && OverlapsAnything(go))) return;
  if (Shows(go)) {
    out.push_back({&go, CanvasRect(*rt, canvasScale)});
    return;
  }
  for (size_t i = 0; i < go.childCount(); ++i) PiecesOf(go.child(i), canvasScale, out, false);
}

// Whether the marks of two siblings or of their parent allow them to overlap (an object may
// carry more than one mark).
bool MeansToOverlap(const Names& names, const GameObject& parent, const GameObject& a, const GameObject& b) {
  std::vector<engine::IntendedOverlap*> marks;
  parent.GetComponents(marks);
  for (const auto* m : marks)
    if (m->enabled() && m->children) return true;
  for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    marks.clear();
    self->GetComponents(marks);
    for (const auto* m : marks)
      if (m->enabled() && m->Allows(names.Of(*other))) return true;
  }
  return false;
}

// Pop-ups: screens that open over the game, a root over the whole canvas whose own graphic
// catches the pointer (the shade that keeps taps from what lies under it). Their body text is
// every text they show, titles and button captions too, in placed templates (rows, cards) as
// well; it is drawn at this many screen pixels or more on the smallest screen.
constexpr float kBodyTextPixels = 18;
const std::pair<int, int> kBodyTextScreen = {540, 960};

bool IsPopUp(const GameObject& root) {
  auto* rt = dynamic_cast<const RectTransform*>(&root.transform());
  if (!rt || rt->anchorMin() != engine::Vector2{0, 0} || rt->anchorMax() != engine::Vector2{1, 1} ||
      std::fabs(rt->sizeDelta().x) > 0.5f || std::fabs(rt->sizeDelta().y) > 0.5f)
    return false;
  for (const auto& c : root.components())
    if (auto* g = dynamic_cast<const engine::Graphic*>(c.get()); g && c->enabled() && g->raycastTarget) return true;
  return false;
}

struct Finding {
  std::string file, what;
  std::string key;  // the same finding at another size: the message's measured part may differ
};

class LayoutWalk {
 public:
  // `bodyText`: whether the body texts' size is checked (a pop-up, on the smallest screen).
  LayoutWalk(std::string file, std::string size, const engine::Template& t, const GameObject& root, float canvasScale,
             bool bodyText, std::vector<Finding>& out)
      : m_file(std::move(file)),
        m_size(std::move(size)),
        m_template(t),
        m_names(t, root),
        m_root(root),
        m_scale(canvasScale),
        m_bodyText(bodyText),
        m_out(out) {}

  // The object made of `node`, which the template made in the order of its nodes.
  void Visit(const GameObject& go, int node) {
    if (node == 0) CheckBodyTexts(go);
    // A template placed inside this one is checked in its own file; here only where it sits.
    if (node != 0 && m_template.nodes()[static_cast<size_t>(node)].refRoot == node) return;
    CheckText(go);
    CheckSiblings(go);
    const auto& kids = m_names.children(node);
    for (size_t i = 0; i < go.childCount() && i < kids.size(); ++i) Visit(go.child(i), kids[i]);
  }

  const std::string& file() const { return m_file; }

  // The texts the game puts into `object` (a path from the root) at run time, one by one.
  void CheckFilled(const std::string& object, const std::vector<std::string>& texts) {
    engine::Transform* t = m_root.transform().Find(object);
    auto* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    const std::string before = text->text;
    for (const std::string& s : texts) {
      text->SetText(s);
      CheckText(t->gameObject());
      CheckBodySize(t->gameObject());
    }
    text->SetText(before);
  }

 private:
  // Every body text under `go`, placed templates included: a row or a card shows at the size
  // of the pop-up it is placed in.
  void CheckBodyTexts(const GameObject& go) {
    if (!m_bodyText) return;
    CheckBodySize(go);
    for (size_t i = 0; i < go.childCount(); ++i) CheckBodyTexts(go.child(i));
  }

  // A body text as drawn with its text (an empty one, filled at run time, at its largest size).
  void CheckBodySize(const GameObject& go) {
    auto* text = go.GetComponent<engine::Text>();
    auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
    if (!m_bodyText || !text || !rt || !text->enabled()) return;
    float px = text->DrawnPixelSize(ScreenScale(*rt));
    if (px >= kBodyTextPixels) return;
    std::string shown = text->text.empty() ? "(empty, filled in at run time)" : "\"" + Escaped(text->text) + "\"";
    std::string key = m_names.Path(go, m_root) + ": body text " + shown + " is drawn under " + Num(kBodyTextPixels) +
                      " px";
    std::string what = key + ": " + Num(px) + " px at " + m_size + " (size " + std::to_string(text->fontSize);
    if (text->resizeTextForBestFit)
      what += ", best fit " + std::to_string(text->resizeTextMinSize) + ".." + std::to_string(text->resizeTextMaxSize);
    m_out.push_back({m_file, what + ")", key});
  }

  void CheckText(const GameObject& go) {
    auto* text = go.GetComponent<engine::Text>();
    auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
    if (!text || !rt || !text->enabled() || text->text.empty()) return;
    float scale = ScreenScale(*rt);
    engine::TextMetrics::Block b = text->DrawnBlock(scale);
    Rect box = rt->rect();
    // Half a screen pixel of slack: the renderer places text on whole pixels.
    float slack = scale > 0 ? 0.5f / scale : 0.5f;
    bool wide = b.width > box.width + slack, tall = b.height > box.height + slack;
    if (!b.brokenWord && !wide && !tall) return;
    std::string what = m_names.Path(go, m_root) + ": text \"" + Escaped(text->text) + "\" does not fit its box " +
                       Num1(box.width) + "x" + Num1(box.height) + ": ";
    std::string key = what;
    if (b.brokenWord) what += "a word is broken across lines, ";
    what += "it needs " + Num1(b.width) + "x" + Num1(b.height) + " (" + std::to_string(b.lines) +
            (b.lines == 1 ? " line" : " lines") + " at size " + std::to_string(text->drawnFontSize()) + ", " +
            Num(text->DrawnPixelSize(scale)) + " px at " + m_size;
    if (text->resizeTextForBestFit)
      what += ", best fit " + std::to_string(text->resizeTextMinSize) + ".." + std::to_string(text->resizeTextMaxSize);
    what += ")";
    m_out.push_back({m_file, what, key});
  }

  // Buttons side by side (siblings of one height on one line) write their captions at one
  // size, whatever best fit makes of each.
  void CheckRow(const GameObject& parent) {
    struct Captioned {
      const GameObject* button;
      Rect r;
      int px;
    };
    std::vector<Captioned> row;
    for (size_t i = 0; i < parent.childCount(); ++i) {
      const GameObject& b = parent.child(i);
      auto* rt = dynamic_cast<const RectTransform*>(&b.transform());
      if (!rt || !b.GetComponent<engine::Button>()) continue;
      for (size_t k = 0; k < b.childCount(); ++k) {
        auto* t = b.child(k).GetComponent<engine::Text>();
        auto* trt = dynamic_cast<const RectTransform*>(&b.child(k).transform());
        if (!t || !trt || !t->enabled() || t->text.empty()) continue;
        row.push_back({&b, CanvasRect(*rt, m_scale), static_cast<int>(std::lround(t->DrawnPixelSize(ScreenScale(*trt))))});
        break;
      }
    }
    for (size_t i = 0; i < row.size(); ++i)
      for (size_t j = i + 1; j < row.size(); ++j) {
        const Captioned &a = row[i], &b = row[j];
        if (std::fabs(a.r.center().y - b.r.center().y) > 1 || std::fabs(a.r.height - b.r.height) > 1 || a.px == b.px)
          continue;
        std::string key = m_names.Path(*a.button, m_root) + " and " + m_names.Of(*b.button) +
                          " stand in one row with captions of two sizes";
        m_out.push_back(
            {m_file, key + ": " + std::to_string(a.px) + " and " + std::to_string(b.px) + " px at " + m_size, key});
      }
  }

  void CheckSiblings(const GameObject& parent) {
    CheckRow(parent);
    size_t n = parent.childCount();
    if (n < 2) return;
    std::vector<std::vector<Piece>> pieces(n);
    for (size_t i = 0; i < n; ++i) PiecesOf(parent.child(i), m_scale, pieces[i]);
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        const GameObject &ga = parent.child(i), &gb = parent.child(j);
        if (pieces[i].empty() || pieces[j].empty() || MeansToOverlap(m_names, parent, ga, gb)) continue;
        // The largest overlap of what the two show.
        const Piece *pa = nullptr, *pb = nullptr;
        float best = 0, bw = 0, bh = 0;
        for (const Piece& a : pieces[i])
          for (const Piece& b : pieces[j]) {
            float w = std::min(a.r.xMax(), b.r.xMax()) - std::max(a.r.xMin(), b.r.xMin());
            float h = std::min(a.r.yMax(), b.r.yMax()) - std::max(a.r.yMin(), b.r.yMin());
            // Touching edges (and less than a pixel) are not an overlap.
            if (w <= 1 || h <= 1 || w * h <= best) continue;
            best = w * h;
            bw = w;
            bh = h;
            pa = &a;
            pb = &b;
          }
        if (!pa) continue;
        std::string what = Named(*pa, ga) + " and " + Named(*pb, gb, false) + " overlap by " + Num(bw) + "x" + Num(bh);
        m_out.push_back({m_file, what, what});
      }
  }

  // A sibling by its path (only its name for the second of a pair), and the part of it that
  // overlaps when that is one of its children.
  std::string Named(const Piece& p, const GameObject& sibling, bool full = true) const {
    std::string s = full ? m_names.Path(sibling, m_root) : m_names.Of(sibling);
    if (p.go != &sibling) s += " (its " + m_names.Path(*p.go, sibling).substr(m_names.Of(sibling).size() + 1) + ")";
    return s + " " + Show(p.r);
  }

  static std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    return out;
  }

  std::string m_file;
  std::string m_size;
  const engine::Template& m_template;
  Names m_names;
  const GameObject& m_root;
  float m_scale;
  bool m_bodyText;
  std::vector<Finding>& m_out;
};

// The ad views, where the test ad network's template puts them, and the screens that show
// while each is up: the banner through a level (any screen, the HUD's hub opens the NFT ones),
// the MREC from a level's end to the next level (the result screens, the wallet, stamina and
// health screens that the earnings screen opens, and the screens the wallet opens in turn). No
// control of such a screen may lie under the view.
const char* const kAdTemplate = "UtilityUI/TestAdUI";
struct AdView {
  const char* object;  // in the ad template
  const char* name;    // in findings
  std::vector<std::string> screens;  // resource paths; one ending in '/' is a whole folder
  bool Over(const std::string& path) const {
    return std::any_of(screens.begin(), screens.end(), [&](const std::string& s) {
      return s.ends_with('/') ? path.starts_with(s) : path == s;
    });
  }
};
const std::vector<AdView>& AdViews() {
  static const std::vector<AdView> v = {
      {"Banner", "banner", {"UI/"}},
      // The earnings screen opens the wallet and the potions, and the wallet opens the rest.
      {"Mrec",
       "MREC",
       {"UI/SucceedUI", "UI/FailUI", "UI/LotteryUI", "UI/NFT_Result", "UI/NFT_Blance", "UI/NFT_BuyStamina",
        "UI/NFT_Renew", "UI/NFT_Transfer", "UI/NFT_TransferConfirm", "UI/NFT_Trade", "UI/NFT_Receive",
        "UI/NFT_Setting", "UI/NFT_Backup", "UI/NFT_ExportPrivateKey", "UI/NFT_Community",
        "UI/NFT_QuestionMarkTips"}},
  };
  return v;
}

// Where each ad view lies on the canvas (by its object's name), from the ad template.
std::map<std::string, Rect> AdAreas(const engine::Template* ads, engine::Transform& parent, float canvasScale) {
  std::map<std::string, Rect> out;
  GameObject* go = ads ? ads->Instantiate(&parent) : nullptr;
  if (!go) return out;
  LayOut(*go);
  for (const AdView& v : AdViews())
    if (engine::Transform* t = go->transform().Find(v.object))
      if (auto* rt = dynamic_cast<const RectTransform*>(t)) out[v.object] = CanvasRect(*rt, canvasScale);
  engine::DestroyImmediate(go);
  return out;
}

// Every control of a screen (switched off or not, in placed templates too) that an ad view
// covers, by more than a pixel each way. A control around the whole view (a tap area over the
// screen) is still reached beside it.
void ControlsUnderAd(const GameObject& go, const Names& names, const GameObject& root, const AdView& view,
                     const Rect& area, float canvasScale, std::vector<Finding>& out) {
  auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
  if (rt && go.GetComponent<engine::Selectable>()) {
    Rect r = CanvasRect(*rt, canvasScale);
    float w = std::min(r.xMax(), area.xMax()) - std::max(r.xMin(), area.xMin());
    float h = std::min(r.yMax(), area.yMax()) - std::max(r.yMin(), area.yMin());
    bool around = r.xMin() <= area.xMin() && r.yMin() <= area.yMin() && r.xMax() >= area.xMax() &&
                  r.yMax() >= area.yMax();
    if (w > 1 && h > 1 && !around) {
      std::string key = names.Path(go, root) + " lies under the " + view.name + " ad";
      out.push_back({"", key + " " + Show(area) + ": " + Show(r) + ", covered " + Num(w) + "x" + Num(h), key});
    }
  }
  for (size_t i = 0; i < go.childCount(); ++i)
    ControlsUnderAd(go.child(i), names, root, view, area, canvasScale, out);
}

// Every control of a screen (switched off or not) that does not lie wholly on the screen, or
// inside each mask above it (a scroll view's window), by more than a pixel: a player cannot
// see all of it, nor may reach it. Where a switched-off placed template lies says nothing: it
// is what a list copies its rows from, and its holder places the copies.
void ControlsOffScreen(const GameObject& go, int node, const engine::Template& t, const Names& names,
                       const GameObject& root, const Rect& screen, std::vector<std::pair<const GameObject*, Rect>>& masks,
                       float canvasScale, std::vector<Finding>& out) {
  auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
  const auto& self = t.nodes()[static_cast<size_t>(node)];
  if (!rt || (node != 0 && self.refRoot == node && !self.active)) return;
  Rect r = CanvasRect(*rt, canvasScale);
  auto outside = [&](const Rect& a) {
    return r.xMin() < a.xMin() - 1 || r.yMin() < a.yMin() - 1 || r.xMax() > a.xMax() + 1 || r.yMax() > a.yMax() + 1;
  };
  if (go.GetComponent<engine::Selectable>()) {
    if (outside(screen)) {
      std::string key = names.Path(go, root) + " lies off the screen";
      out.push_back({"", key + " " + Show(screen) + ": " + Show(r), key});
    } else {
      for (const auto& [mask, area] : masks)
        if (outside(area)) {
          std::string key = names.Path(go, root) + " is cut off by the mask of " + names.Path(*mask, root);
          out.push_back({"", key + " " + Show(area) + ": " + Show(r), key});
          break;
        }
    }
  }
  auto* mask = go.GetComponent<engine::Mask>();
  if (mask && mask->enabled()) masks.emplace_back(&go, r);
  const auto& kids = names.children(node);
  for (size_t i = 0; i < go.childCount() && i < kids.size(); ++i)
    ControlsOffScreen(go.child(i), kids[i], t, names, root, screen, masks, canvasScale, out);
  if (mask && mask->enabled()) masks.pop_back();
}

}  // namespace

std::vector<ContentCheck::FilledText> ContentCheck::FilledTexts() {
  std::vector<FilledText> out;
  // The guide's names on its buttons.
  if (auto guides = engine::Resources::LoadText(NFT::GuideFlowConfig::kResource))
    if (auto list = engine::JsonMap::Read<NFT::GuideFlowConfig>(guides->text)) {
      FilledText names{"UI/NFT_GuideFlowButton", "NameBack/Name", {}};
      for (const auto& g : list->GameList) names.texts.push_back(g.name);
      out.push_back(std::move(names));
    }
  // The skin shop's cards and lines, with each skin's name and price.
  if (auto skins = engine::Resources::LoadText("Cfg/SkinTable"))
    if (auto table = engine::JsonMap::Read<TableList<SkinTable>>(skins->text)) {
      FilledText inUse{"UI/ShopUI", "CostMax", {}}, cost{"UI/ShopUI", "Btn1/Cost/Txt", {}},
          missing{"UI/ShopUI", "Convert/Text2", {}};
      for (const SkinTable& row : table->tables) {
        const std::string price = std::to_string(row.Price);
        out.push_back({"UI/ShopUI",
                       "Scroll/Content/Pillar_" + std::to_string(row.ID) + "/Pillar/Txt",
                       {"IN USE", "OWNED", price + " \u25C6"}});
        inUse.texts.push_back(row.Name + " IN USE");
        cost.texts.push_back(price);
        missing.texts.push_back(price + " MORE");
      }
      for (FilledText* f : {&inUse, &cost, &missing}) out.push_back(std::move(*f));
    }
  // The wallet's words at their widest: the word list's widest word ("mushroom") in a backup
  // box, a phrase of wide words in its lines, an address in its groups.
  const std::string wide = "mushroom remember december document ";
  out.push_back({"UI/NFT_Backup", "Words/Word1/Text", {"mushroom"}});
  out.push_back({"UI/NFT_WalletRegister", "SecretText", {NFT::NFT_WalletRegister::PhraseLines(wide + wide + wide)}});
  out.push_back({"UI/NFT_Receive", "AddressText", {NFT::qr::Grouped("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed")}});
  // The questions before a wallet is forgotten, for a log-out and for an import.
  FilledText title{"UI/NFT_ForgetWallet", "TitleText", {}}, body{"UI/NFT_ForgetWallet", "BodyText", {}},
      forget{"UI/NFT_ForgetWallet", "ForgetBtn/Txt", {}}, sure{"UI/NFT_ForgetWallet", "SureBtn/Txt", {}};
  for (auto purpose : {NFT::NFT_ForgetWallet::Purpose::LogOut, NFT::NFT_ForgetWallet::Purpose::Import})
    for (bool second : {false, true}) {
      const NFT::NFT_ForgetWallet::Wording w = NFT::NFT_ForgetWallet::Says(purpose, second);
      title.texts.emplace_back(w.title);
      body.texts.emplace_back(w.body);
      forget.texts.emplace_back(w.forget);
      sure.texts.emplace_back(w.sure);
    }
  for (FilledText* f : {&title, &body, &forget, &sure}) out.push_back(std::move(*f));
  auto text = engine::Resources::LoadText(NFT::NFTTips::kResource);
  auto tips = text ? engine::JsonMap::Read<NFT::NFTTips>(text->text) : std::nullopt;
  if (!tips) return out;
  FilledText titles{"UI/NFT_QuestionMarkTips", "TitelText", {}}, contexts{"UI/NFT_QuestionMarkTips", "ContextText", {}};
  for (const auto& tip : tips->TipsList) {
    titles.texts.push_back(tip.titel);
    contexts.texts.push_back(tip.context);
  }
  out.push_back(std::move(titles));
  out.push_back(std::move(contexts));
  // The e-mail notice and the account's e-mail line show one tip each.
  for (auto [path, object, id] :
       {std::tuple{"UI/NFT_EmailTips", "TitelText", 1002}, std::tuple{"UI/NFT_User", "EmailBtn/EmailText", 1004}})
    if (const auto* tip = tips->Find(id)) out.push_back({path, object, {tip->context}});
  return out;
}

const std::vector<std::pair<int, int>>& ContentCheck::CanvasSizes() {
  // The two 9:16 sizes the game draws at, and a tall phone's screen (19.5:9).
  static const std::vector<std::pair<int, int>> s = {{540, 960}, {720, 1280}, {1080, 2340}};
  return s;
}

void ContentCheck::CheckLayouts() {
  // Only UI templates: those whose root is a rectangle.
  std::vector<std::pair<std::string, std::shared_ptr<const engine::Template>>> screens;
  for (auto& [path, t] : m_templates)
    if (t && !t->nodes().empty() && t->nodes().front().rect) screens.emplace_back(path, t);
  if (screens.empty()) return;

  const int oldW = engine::Screen::width, oldH = engine::Screen::height;
  // A world of its own unless one is running (a test's), whose objects are left alone.
  std::unique_ptr<engine::World> own;
  if (!engine::World::HasCurrent()) own = std::make_unique<engine::World>();

  std::vector<FilledText> filled = FilledTexts();
  // Findings by file and text, with the sizes each was seen at.
  std::vector<std::pair<Finding, std::vector<std::string>>> found;
  for (auto [w, h] : CanvasSizes()) {
    engine::Screen::width = w;
    engine::Screen::height = h;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    GameObject* canvasObject = GameObject::CreateUI("LayoutCheckCanvas");
    // The scaler first: the canvas takes it up as it wakes.
    auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {kReferenceWidth, kReferenceHeight};
    scaler->matchWidthOrHeight = 0;
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    // Templates are built under a switched-off holder, so none of their components runs.
    GameObject* holder = GameObject::CreateUI("Holder", &canvasObject->transform());
    auto& hrt = static_cast<RectTransform&>(holder->transform());
    hrt.SetAnchors({0, 0}, {1, 1});
    hrt.SetSizeDelta({0, 0});
    holder->SetActive(false);
    const engine::Template* adTemplate = nullptr;
    for (auto& [path, t] : screens)
      if (path == kAdTemplate) adTemplate = t.get();
    const std::map<std::string, Rect> adAreas = AdAreas(adTemplate, holder->transform(), canvas->scaleFactor());
    const Rect screen = CanvasRect(hrt, canvas->scaleFactor());
    for (auto& [path, t] : screens) {
      GameObject* go = t->Instantiate(&holder->transform());
      if (!go) continue;
      LayOut(*go);
      LayOut(*go);  // groups inside fitted boxes settle on the second pass, as over two frames
      std::vector<Finding> out;
      const bool bodyText = std::pair{w, h} == kBodyTextScreen && IsPopUp(*go);
      LayoutWalk walk(FileOf(path, engine::ResourceExtensions(engine::ResourceKind::Template)), size, *t, *go,
                      canvas->scaleFactor(), bodyText, out);
      walk.Visit(*go, 0);
      for (const FilledText& f : filled)
        if (f.templatePath == path) walk.CheckFilled(f.object, f.texts);
      // Only screens (a root over the whole canvas): a part's template is placed by its holder.
      if (auto* rootRect = dynamic_cast<const RectTransform*>(&go->transform());
          rootRect && std::fabs(CanvasRect(*rootRect, canvas->scaleFactor()).width - screen.width) <= 1 &&
          std::fabs(CanvasRect(*rootRect, canvas->scaleFactor()).height - screen.height) <= 1) {
        const size_t first = out.size();
        std::vector<std::pair<const GameObject*, Rect>> masks;
        ControlsOffScreen(*go, 0, *t, Names(*t, *go), *go, screen, masks, canvas->scaleFactor(), out);
        for (size_t i = first; i < out.size(); ++i) out[i].file = walk.file();
      }
      for (const AdView& v : AdViews()) {
        auto area = adAreas.find(v.object);
        if (area == adAreas.end() || !v.Over(path)) continue;
        const size_t first = out.size();
        ControlsUnderAd(*go, Names(*t, *go), *go, v, area->second, canvas->scaleFactor(), out);
        for (size_t i = first; i < out.size(); ++i) out[i].file = walk.file();
      }
      for (Finding& f : out) {
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const auto& e) { return e.first.file == f.file && e.first.key == f.key; });
        if (same == found.end())
          found.push_back({std::move(f), {size}});
        else if (same->second.back() != size)
          same->second.push_back(size);
      }
      engine::DestroyImmediate(go);
    }
    engine::DestroyImmediate(canvasObject);
  }
  own.reset();
  engine::Screen::width = oldW;
  engine::Screen::height = oldH;
  for (auto& [f, sizes] : found) {
    std::string at;
    for (const std::string& s : sizes) at += (at.empty() ? "" : " and ") + s;
    m_layout.push_back({f.file, "at " + at + ": " + f.what});
  }
}
