#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/InputScript.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

// Script taps ("tap": "MainUI/...") reach the UI through this handler.
bool TapFromScript(const std::string& path, float, float) { return UISystem::Tap(path); }
// Exists for its initialiser, which installs the handler during static initialisation, with no
// call from elsewhere.
const bool s_tapInstalled = [] {
  InputScript::SetTapHandler(&TapFromScript);
  return true;
}();

// The rectangle of `rt` on the screen: centre, size and turn from its world matrix.
void ScreenQuad(const RectTransform& rt, UIDraw& d) {
  // Works from the centre, which a turn about it leaves in place; x and y end up as the corner of
  // the unturned box. The first matrix column gives the horizontal scale by its length and the
  // angle by its direction, the second column the vertical scale.
  const Matrix4x4& m = rt.localToWorldMatrix();
  Rect r = rt.rect();
  Vector3 c = m.MultiplyPoint3x4({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
  float sy = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
  d.width = r.width * sx;
  d.height = r.height * sy;
  d.x = c.x - d.width * 0.5f;
  d.y = c.y - d.height * 0.5f;
  float rot = std::atan2(m.m[1], m.m[0]) * Mathf::Rad2Deg;
  // Rounding noise below 0.0001 degrees counts as no turn, so Overlaps keeps its tighter box test.
  d.rotation = std::fabs(rot) < 1e-4f ? 0.0f : rot;
}

// Rectangles that miss each other give a zero size, not a negative one: x spans 0..100 and
// 150..200 give x0 150, x1 100 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Overlaps(const Rect& clip, const UIDraw& d) {
  // A turned element is tested by its bounding circle.
  float rx = d.width * 0.5f, ry = d.height * 0.5f;
  // Half sizes 30 and 40 give a radius of 50, enough to cover the element at whatever angle it
  // has.
  if (d.rotation != 0) rx = ry = std::sqrt(rx * rx + ry * ry);
  float cx = d.x + d.width * 0.5f, cy = d.y + d.height * 0.5f;
  return cx + rx >= clip.xMin() && cx - rx <= clip.xMax() && cy + ry >= clip.yMin() && cy - ry <= clip.yMax();
}

// Searches from the object itself upwards, so a press on a label reaches the button around it.
// Disabled components are passed over, which lets an ancestor take the event. Returns the
// Component, not the interface, so that a Ref can hold it.
template <class I>
Component* FindHandler(GameObject* start) {
  for (GameObject* g = start; g; g = g->parentObject())
    for (const auto& c : g->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return c.get();
  return nullptr;
}

// Checks a stored target at the moment of delivery: null if it has gone, has been disabled or
// lacks the interface.
template <class I>
I* As(const Ref<Component>& r) {
  Component* c = r.get();
  return c && c->isActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

// Makes one world unit equal one screen pixel with the origin at the bottom left: at 1920 by 1080
// the half height is 540 and the camera sits at (960, 540, -dist), looking along z.
void KeepCameraOnCanvas(const Canvas& canvas) {
  Camera* cam = canvas.worldCamera.get();
  if (!cam || canvas.renderMode != RenderMode::ScreenSpaceCamera) return;
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  cam->orthographic = true;
  cam->orthographicSize = h * 0.5f;
  float dist = std::max(canvas.planeDistance, 1.0f);
  // The canvas plane must lie inside the far plane or it would be cut away: distance 100 with a
  // far plane of 50 moves that plane to 200.
  if (cam->farClipPlane <= dist) cam->farClipPlane = dist * 2;
  Vector3 p{w * 0.5f, h * 0.5f, -dist};
  Transform& t = cam->transform();
  if (t.position() != p) t.SetPosition(p);
  if (t.rotation() != Quaternion::identity()) t.SetRotation(Quaternion::identity());
}

}  // namespace

namespace {
// The UI system that path look-ups last found, and its world: a look-up by type hashes the
// type's name, and the bot's parts look paths up several times a frame. Forgotten when that
// system goes (with its world).
const World* g_foundIn = nullptr;
UISystem* g_found = nullptr;
}  // namespace

UISystem::~UISystem() {
  // Besides the dangling pointer, a later world at the same address would otherwise match the
  // cached one.
  if (g_found == this) {
    g_found = nullptr;
    g_foundIn = nullptr;
  }
}

UISystem::UISystem() {
  // The draw list must exist (and clear first) before this system appends to it.
  World::Current().GetSystem<DrawListSystem>();
  // Walk clears these vectors but keeps their capacity, so a walk allocates for them only when it
  // outgrows it.
  m_canvases.reserve(32);
  m_batches.reserve(32);
  m_draws.reserve(512);
  m_hitScratch.reserve(256);
  m_hits.reserve(256);
}

void UISystem::NoteCanvas(Canvas* c) { m_woken.emplace_back(c); }

void UISystem::RegisterCanvas(Canvas* c) {
  // A canvas listed twice would be walked and drawn twice.
  for (const auto& r : m_canvases)
    if (r.get() == c) return;
  m_canvases.emplace_back(c);
}

void UISystem::SetFocus(InputField* field, InputField* onlyIfCurrent) {
  InputField* cur = m_focus.get();
  // With onlyIfCurrent set, `field` is ignored: the focus is dropped if that field still holds it,
  // so a field that ends late can't take the focus from its successor.
  if (onlyIfCurrent) {
    if (cur == onlyIfCurrent) m_focus.reset();
    return;
  }
  if (cur == field) return;
  // Stored before the old field is deactivated, so a conditional release from that call finds the
  // new field and leaves it alone.
  m_focus = field;
  if (cur) cur->DeactivateInputField();
}

// ---- walking the canvases --------------------------------------------------------------

void UISystem::Visit(GameObject& go, State st, bool draw, const Canvas* batchCanvas) {
  // `st` is a copy: what this object changes reaches its children but not its siblings. An
  // inactive object ends the whole branch.
  if (!go.activeSelf()) return;
  auto* rt = dynamic_cast<RectTransform*>(&go.transform());
  if (rt) rt->Apply();
  ContentSizeFitter* fitter = nullptr;
  LayoutGroup* group = nullptr;
  const Mask* mask = nullptr;
  for (const auto& cp : go.components()) {
    Component* c = cp.get();
    if (!c->enabled()) continue;
    if (auto* cv = dynamic_cast<Canvas*>(c)) {
      // Such a canvas is put off to a batch of its own, with the state reached so far. The
      // batchCanvas test lets it through when that batch is walked; without it the canvas would
      // queue itself forever.
      if (cv != batchCanvas && cv->overrideSorting && !cv->isRootCanvas()) {
        m_batches.push_back({cv, cv->sortingOrder, static_cast<int>(m_batches.size()), st});
        return;
      }
    } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
      // Parent alpha 0.5 and own alpha 0.5 give 0.25, or 0.5 when parent groups are ignored. The
      // two flags combine the same way, by "and".
      st.alpha = cg->ignoreParentGroups ? cg->alpha : st.alpha * cg->alpha;
      st.interactable = (cg->ignoreParentGroups || st.interactable) && cg->interactable;
      st.blocksRaycasts = (cg->ignoreParentGroups || st.blocksRaycasts) && cg->blocksRaycasts;
    } else if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) {
      fitter = f;
    } else if (auto* g = dynamic_cast<LayoutGroup*>(c)) {
      group = g;
    } else if (auto* m = dynamic_cast<Mask*>(c)) {
      mask = m;
    }
  }
  // Sizes settle before the group places the children, and both before ScreenQuad reads the
  // rectangle below.
  if (fitter) fitter->Fit();
  if (group) group->Arrange();
  for (const auto& cp : go.components()) {
    auto* s = dynamic_cast<Selectable*>(cp.get());
    if (!s || !s->enabled()) continue;
    // Comes before this object's graphics and its children are visited, so a graphic switched on
    // or off here, or a new tint, already counts in this walk.
    s->RefreshVisual();
    if (Graphic* t = s->target()) {
      bool on = s->interactable && st.interactable;
      t->m_tint = !on ? s->disabledColor : s->isPressed() ? s->pressedColor : s->normalColor;
    }
  }
  if (rt) {
    for (const auto& cp : go.components()) {
      auto* g = dynamic_cast<Graphic*>(cp.get());
      if (!g || !g->enabled()) continue;
      UIDraw d;
      ScreenQuad(*rt, d);
      if (st.clipped && !Overlaps(st.clip, d)) continue;
      // Recorded before the mask and alpha tests, so a fully transparent graphic or a hidden mask
      // image still catches the pointer.
      if (g->raycastTarget && st.blocksRaycasts) m_hitScratch.push_back({g, st.clipped, st.clip});
      if (!draw || (mask && !mask->showMaskGraphic)) continue;
      d.color = g->drawColor();
      d.color.a *= st.alpha;
      if (d.color.a <= 0 || !g->Emit(d)) continue;
      // A text's size is in the canvas's units, as its box is: both scale to the screen.
      if (d.kind == UIDraw::Kind::Text) {
        float h = rt->rect().height;
        // A box 50 units high that covers 100 pixels doubles the font size. A box without height
        // leaves it as it is, avoiding a division by zero.
        if (h > 0) d.fontSize *= d.height / h;
      }
      m_draws.push_back(d);
    }
    // The clip is narrowed after this object's own graphics, so it applies to the children alone.
    // Nested masks intersect.
    if (mask) {
      UIDraw d;
      ScreenQuad(*rt, d);
      Rect r{d.x, d.y, d.width, d.height};
      st.clip = st.clipped ? Intersect(st.clip, r) : r;
      st.clipped = true;
    }
  }
  const auto& kids = go.transform().children();
  for (size_t i = 0; i < kids.size(); ++i) Visit(kids[i]->gameObject(), st, draw, batchCanvas);
}

void UISystem::Walk(bool draw) {
  m_batches.clear();
  m_draws.clear();
  m_hitScratch.clear();
  m_hits.clear();
  // Root canvases first, in the order they appeared; dead ones drop out.
  size_t keep = 0;
  for (size_t i = 0; i < m_canvases.size(); ++i)
    if (m_canvases[i]) m_canvases[keep++] = m_canvases[i];
  m_canvases.resize(keep);
  // A screen of another size or shape (a turned phone, a resized window): the root canvases
  // lay their trees out again.
  const int screen[6] = {Screen::width,     Screen::height,  Screen::safeLeft,
                         Screen::safeRight, Screen::safeTop, Screen::safeBottom};
  const bool relayout = !std::equal(std::begin(screen), std::end(screen), std::begin(m_screenSeen));
  std::copy(std::begin(screen), std::end(screen), std::begin(m_screenSeen));
  for (const auto& r : m_canvases) {
    Canvas* c = r.get();
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    if (relayout)
      if (auto* rt = dynamic_cast<RectTransform*>(&c->transform())) rt->ApplyTree();
    KeepCameraOnCanvas(*c);
    m_batches.push_back({c, c->sortingOrder, static_cast<int>(m_batches.size()), State{}});
  }
  // Nested canvases with their own sorting are found on the way and walked in turn.
  for (size_t i = 0; i < m_batches.size(); ++i) {
    m_batches[i].drawBegin = m_draws.size();
    m_batches[i].hitBegin = m_hitScratch.size();
    Canvas* c = m_batches[i].canvas;
    Visit(c->gameObject(), m_batches[i].state, draw, c);
    m_batches[i].drawEnd = m_draws.size();
    m_batches[i].hitEnd = m_hitScratch.size();
  }
  // Insertion sort: stable, and free of the temporary buffer a library stable sort takes.
  for (size_t i = 1; i < m_batches.size(); ++i)
    for (size_t j = i; j > 0 && m_batches[j].sortingOrder < m_batches[j - 1].sortingOrder; --j)
      std::swap(m_batches[j], m_batches[j - 1]);
  DrawList* list = draw ? &World::Current().GetSystem<DrawListSystem>().list : nullptr;
  std::vector<UIDraw>* out = list ? &list->ui : nullptr;
  for (const Batch& b : m_batches) {
    if (out) {
      size_t first = out->size();
      out->insert(out->end(), m_draws.begin() + static_cast<long>(b.drawBegin),
                  m_draws.begin() + static_cast<long>(b.drawEnd));
      for (size_t i = first; i < out->size(); ++i)
        if ((*out)[i].text) (*out)[i].text = list->KeepText(*(*out)[i].text);
    }
    m_hits.insert(m_hits.end(), m_hitScratch.begin() + static_cast<long>(b.hitBegin),
                  m_hitScratch.begin() + static_cast<long>(b.hitEnd));
  }
  if (draw) m_drawCount = m_draws.size();
}

void UISystem::RefreshLayout() { Walk(false); }

void UISystem::Render() {
  uint64_t pass = World::Current().renderPass();
  // The draw list is appended to, so a second walk in the same pass would put the elements in
  // twice.
  if (m_renderedPass == pass) return;
  // Input walks the tree itself when it needs hits; drawing is all that is left to do here.
  if (!World::Current().GetSystem<DrawListSystem>().collect) return;
  m_renderedPass = pass;
  Walk(true);
}

// ---- hit testing ---------------------------------------------------------------------

GameObject* UISystem::HitTest(Vector2 p) const {
  // Runs from the last drawn to the first, so the topmost match wins; the decrement inside the
  // test lets the unsigned index stop at 0.
  for (size_t i = m_hits.size(); i-- > 0;) {
    const Hit& h = m_hits[i];
    if (h.clipped && !h.clip.Contains(p)) continue;
    RectTransform* rt = h.graphic->rectTransform();
    if (!rt) continue;
    const Matrix4x4& m = rt->localToWorldMatrix();
    // Takes the point back into the element's own space, at the element's depth, so turned and
    // scaled rectangles are tested exactly and not by a bounding box.
    Vector3 local = m.inverse().MultiplyPoint3x4({p.x, p.y, m.m[14]});
    if (rt->rect().Contains({local.x, local.y})) return &h.graphic->gameObject();
  }
  return nullptr;
}

GameObject* UISystem::Raycast(Vector2 screen) {
  Walk(false);
  return HitTest(screen);
}

bool UISystem::ScreenCenter(const GameObject& go, Vector2& out) {
  auto* rt = dynamic_cast<const RectTransform*>(&go.transform());
  // Does no layout itself: a caller that needs current positions must walk first, as Tap does.
  if (!rt) return false;
  Vector3 c = rt->localToWorldMatrix().MultiplyPoint3x4({rt->rect().center().x, rt->rect().center().y, 0});
  Canvas* canvas = rt->canvas();
  out = RectTransformUtility::WorldToScreenPoint(canvas ? canvas->eventCamera() : nullptr, c);
  return true;
}

// ---- pointer routing -----------------------------------------------------------------

void UISystem::ResetPress() {
  m_down.reset();
  m_up.reset();
  m_click.reset();
  m_drag.reset();
  m_dragging = false;
}

void UISystem::EarlyUpdate() {
  bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0), held = Input::GetMouseButton(0);
  // A pointer that merely hovers, or is held after a press that found neither a down nor a drag
  // handler, costs no walk.
  if (!down && !up && !(held && (m_down || m_drag))) return;
  Vector3 mp = Input::mousePosition();
  Vector2 pos{mp.x, mp.y};
  Walk(false);
  // This order lets a press and release that arrive in the same frame still run as a full press.
  if (down) PointerDown(pos);
  if (held || up) PointerMove(pos);
  if (up) PointerUp(pos);
}

void UISystem::PointerDown(Vector2 pos) {
  ResetPress();
  m_pressPos = m_lastPos = pos;
  GameObject* hit = HitTest(pos);
  if (InputField* f = m_focus.get()) {
    bool inside = false;
    for (GameObject* g = hit; g && !inside; g = g->parentObject()) inside = g == &f->gameObject();
    // A press on empty space ends the edit too, as `hit` is then null and the loop finds nothing.
    if (!inside) f->DeactivateInputField();
  }
  if (!hit) return;
  Component* dh = FindHandler<IPointerDownHandler>(hit);
  // The four targets are looked up separately and may sit on different ancestors, such as a button
  // that takes the click inside a list that takes the drag. They're stored before the handler
  // runs.
  m_down = dh;
  m_up = FindHandler<IPointerUpHandler>(hit);
  m_click = FindHandler<IPointerClickHandler>(hit);
  m_drag = FindHandler<IDragHandler>(hit);
  if (dh) {
    PointerEventData e{pos, pos, {}, hit, false};
    dynamic_cast<IPointerDownHandler*>(dh)->OnPointerDown(e);
  }
}

void UISystem::PointerMove(Vector2 pos) {
  Component* dc = m_drag.get();
  if (dc && dc->isActiveAndEnabled()) {
    PointerEventData e{pos, m_pressPos, pos - m_lastPos, nullptr, m_dragging};
    // Pressed at x 100, a move to 103 stays below the threshold of 8; at 109 the drag begins with
    // a delta of 9, not 6.
    if (!m_dragging && (pos - m_pressPos).magnitude() >= kDragThreshold) {
      m_dragging = e.dragging = true;
      e.delta = pos - m_pressPos;  // the movement before the threshold counts too
      if (auto* b = dynamic_cast<IBeginDragHandler*>(dc)) b->OnBeginDrag(e);
      Component* cc = m_click.get();
      // Compares objects, not components: one that both clicks and drags keeps its click.
      if (cc && &cc->gameObject() != &dc->gameObject()) {
        // Someone else drags: the press ends without a click.
        if (auto* u = As<IPointerUpHandler>(m_up)) u->OnPointerUp(e);
        m_click.reset();
        m_up.reset();
        m_down.reset();
      }
    }
    // Looked up again, since the begin-drag or pointer-up call may have destroyed or disabled the
    // target.
    if (m_dragging && (e.delta.x != 0 || e.delta.y != 0))
      if (auto* d = As<IDragHandler>(m_drag)) d->OnDrag(e);
  }
  m_lastPos = pos;
}

void UISystem::PointerUp(Vector2 pos) {
  GameObject* hit = HitTest(pos);
  PointerEventData e{pos, m_pressPos, pos - m_lastPos, hit, m_dragging};
  // Copied out because ResetPress empties the members before the handlers run.
  Ref<Component> click = m_click, drag = m_drag, upTarget = m_up;
  bool dragging = m_dragging;
  ResetPress();
  if (auto* u = As<IPointerUpHandler>(upTarget)) u->OnPointerUp(e);
  // The release must lead to the same handler as the press, so sliding off a button gives no
  // click.
  if (Component* cc = click.get(); cc && hit && FindHandler<IPointerClickHandler>(hit) == cc)
    if (auto* c = As<IPointerClickHandler>(click)) c->OnPointerClick(e);
  if (dragging)
    if (auto* d = As<IEndDragHandler>(drag)) d->OnEndDrag(e);
}

// ---- paths and taps ------------------------------------------------------------------

namespace {
constexpr std::string_view kUIRootName = "UIRoot";
}  // namespace

GameObject* UISystem::FindUIRoot() {
  const auto& roots = World::Current().roots();
  for (GameObject* r : roots)
    if (r->name() == kUIRootName) return r;
  for (GameObject* r : roots)
    if (r->GetComponent<Canvas>()) return r;
  return nullptr;
}

GameObject* UISystem::FindByPath(std::string_view path) {
  if (path.empty()) return nullptr;
  World& world = World::Current();
  const auto& roots = world.roots();
  auto below = [&](GameObject* root) -> GameObject* {
    // Both ends must be active in the hierarchy; Find alone decides on the path between them.
    if (!root || !root->activeInHierarchy()) return nullptr;
    Transform* t = root->transform().Find(path);
    return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
  };
  // One pass over the roots finds the UI root and tells whether the path could name its root
  // too (an active root named as its first part); most paths are found nowhere.
  const std::string_view first = path.substr(0, path.find('/'));
  GameObject* uiRoot = nullptr;
  bool rootNamedFirst = false;
  for (GameObject* r : roots) {
    const std::string_view name = r->name();  // compared by length first: most differ there
    if (!uiRoot && name == kUIRootName) uiRoot = r;
    if (!rootNamedFirst && name == first && r->activeInHierarchy()) rootNamedFirst = true;
  }
  if (!uiRoot) uiRoot = FindUIRoot();
  if (GameObject* g = below(uiRoot)) return g;
  // Below a root with a canvas, the first such root in root order. Every canvas is noted when
  // it wakes, so only the roots holding one are searched, not every root of the scene.
  UISystem* ui = g_foundIn == &world ? g_found : nullptr;
  if (!ui && (ui = world.FindSystem<UISystem>())) {
    g_found = ui;
    g_foundIn = &world;
  }
  if (ui) {
    GameObject* best = nullptr;
    size_t bestAt = roots.size();
    // Must precede the loop, which dereferences the canvases without a test.
    std::erase_if(ui->m_woken, [](const Ref<Canvas>& c) { return !c; });
    for (const Ref<Canvas>& ref : ui->m_woken) {
      const Canvas* c = ref.get();
      GameObject* r = &c->gameObject();
      if (r == uiRoot || c->transform().parent()) continue;  // the UI root was searched first
      GameObject* g = below(r);
      if (!g || !r->GetComponent<Canvas>()) continue;  // its canvas is on its way out
      const size_t at = static_cast<size_t>(std::find(roots.begin(), roots.end(), r) - roots.begin());
      // m_woken is in waking order, so the lowest root index is kept: matches at roots 5 and then
      // 2 give root 2.
      if (at < bestAt) {
        bestAt = at;
        best = g;
      }
    }
    if (best) return best;
  }
  return rootNamedFirst ? GameObject::Find(path) : nullptr;  // a path that names its root too
}

bool UISystem::Tap(std::string_view path) {
  if (!World::HasCurrent()) return false;
  GameObject* go = FindByPath(path);
  if (!go) return false;
  // Brings rectangles up to date before the centre is read.
  World::Current().GetSystem<UISystem>().RefreshLayout();
  Vector2 c;
  if (!ScreenCenter(*go, c)) return false;
  // The tap goes to whatever is topmost at that point, so true means it was queued, not that this
  // object received it.
  Input::QueuePointer(PointerPhase::Down, c.x, c.y);
  Input::QueuePointer(PointerPhase::Up, c.x, c.y);
  return true;
}

}  // namespace engine
