/*
 * Drives a World frame by frame and compares the exact order in which component callbacks run
 * through creation, activation, destruction, fixed steps and scene loads. Probe components append
 * lines to the shared g_events list, and tests clear it just before the stretch they want to look
 * at. GameObject::Create takes no world, so objects land in the World alive at that moment and one
 * has to exist before a probe is made. LifecycleTest holds one world per test, while the
 * FrameCalls tests build a new one for each round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Ref;

std::vector<std::string> g_events;

// Writes every callback as "<label> <callback>@<frame>" so tests read the whole order.
class CoreSceneProbe : public engine::Component {
  ENGINE_COMPONENT(CoreSceneProbe)
 public:
  std::string label = "probe";
  std::function<void(CoreSceneProbe&)> onUpdate;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    // The hook runs after the note, so whatever it causes is listed after this probe's own Update
    // line.
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // The frame numbers in the expected lists rely on frameCount starting again with each World:
  // FrameCalls builds several in one test and looks for "@2" every time.
  void Note(const char* what) { g_events.push_back(label + " " + what + "@" + std::to_string(engine::Time::frameCount)); }
};

// Registering label lets a scene file set it, and it is set before Awake: the scene load test
// expects "actor Awake", not "probe Awake".
ENGINE_REGISTER_COMPONENT(CoreSceneProbe, engine::Component) { fields.Add("label", &CoreSceneProbe::label); }

CoreSceneProbe* MakeProbe(const std::string& label, engine::Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(label, parent);
  auto* p = go->AddComponent<CoreSceneProbe>();
  // On an active object AddComponent has already run Awake and OnEnable, so those two lines carry
  // the default label "probe" and only later ones carry this label.
  p->label = label;
  return p;
}

// Counts before it waits, so the first tick comes without waiting for a frame. The counter belongs
// to the caller and must outlive the routine.
engine::Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame();
  }
}

struct LifecycleTest : ::testing::Test {
  // The list is global, so events of an earlier test would otherwise stand in front of this one's.
  LifecycleTest() { g_events.clear(); }
  // The resource roots are shared by the whole process; tests that point them at the fixtures
  // would otherwise change what later tests load.
  ~LifecycleTest() override { engine::Resources::SetRoots({engine::Resources::DefaultRoot()}); }
  void Step() { world.Step(1.0f / 60.0f); }
  engine::World world;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtCreationAndStartRunsBeforeTheFirstUpdate) {
  GameObject* go = GameObject::Create("a");
  auto* p = go->AddComponent<CoreSceneProbe>();
  // Awake ran with the default label: the component is awake before the caller touches it.
  EXPECT_EQ(g_events, (Events{"probe Awake@0", "probe OnEnable@0"}));
  p->label = "a";
  Step();
  Step();
  EXPECT_EQ(g_events, (Events{"probe Awake@0", "probe OnEnable@0", "a Start@1", "a Update@1", "a LateUpdate@1",
                              "a Update@2", "a LateUpdate@2"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsOnTheNextFrameBeforeItsFirstUpdate) {
  CoreSceneProbe* maker = MakeProbe("maker");
  maker->onUpdate = [](CoreSceneProbe&) {
    // The frame check keeps this to a single new probe; without it every Update would make
    // another.
    if (engine::Time::frameCount == 2) MakeProbe("late");
  };
  Step();
  g_events.clear();
  Step();
  Step();
  // Pending starts run ahead of the frame's Update calls, so "late Start@3" stands before "maker
  // Update@3" although maker is older. In frame 2 the new probe only wakes: it gets neither Update
  // nor LateUpdate.
  EXPECT_EQ(g_events, (Events{"maker Update@2", "probe Awake@2", "probe OnEnable@2", "maker LateUpdate@2", "late Start@3",
                              "maker Update@3", "late Update@3", "maker LateUpdate@3", "late LateUpdate@3"}));
}

TEST_F(LifecycleTest, ComponentOfAnInactiveObjectWakesWhenTheObjectActivates) {
  GameObject* go = GameObject::Create("sleeper");
  go->SetActive(false);
  // Awake has not run yet on an inactive object, so here the label is in place in time and the
  // waking lines read "sleeper".
  go->AddComponent<CoreSceneProbe>()->label = "sleeper";
  Step();
  EXPECT_TRUE(g_events.empty());
  go->SetActive(true);
  Step();
  // SetActive wakes the component at once, still in frame 1; Start waits for the next step.
  EXPECT_EQ(g_events, (Events{"sleeper Awake@1", "sleeper OnEnable@1", "sleeper Start@2", "sleeper Update@2",
                              "sleeper LateUpdate@2"}));
}

TEST_F(LifecycleTest, DeactivationCallsOnDisableBelowAndStopsRoutinesAndReactivationDoesNotStartAgain) {
  CoreSceneProbe* parent = MakeProbe("parent");
  CoreSceneProbe* child = MakeProbe("child", &parent->transform());
  int ticks = 0;
  child->StartRoutine(Forever(&ticks));
  Step();
  // One tick comes from StartRoutine, which runs the routine up to its first wait, and one from
  // the step.
  EXPECT_EQ(ticks, 2);
  parent->gameObject().SetActive(false);
  // activeInHierarchy needs every parent to be on as well, while activeSelf is the object's own
  // switch and is left alone by a change above it. That is how the child comes back with its
  // parent.
  EXPECT_FALSE(child->gameObject().activeInHierarchy());
  EXPECT_TRUE(child->gameObject().activeSelf());
  Step();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(world.routineCount(), 0u);
  g_events.clear();
  parent->gameObject().SetActive(true);
  Step();
  EXPECT_EQ(ticks, 2) << "a stopped routine stays stopped";
  // There is no Start line: both probes started in frame 1, and waking again brings only OnEnable,
  // parent first.
  EXPECT_EQ(g_events, (Events{"parent OnEnable@2", "child OnEnable@2", "parent Update@3", "child Update@3",
                              "parent LateUpdate@3", "child LateUpdate@3"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndThenRefsReadEmpty) {
  CoreSceneProbe* a = MakeProbe("a");
  CoreSceneProbe* kid = MakeProbe("kid", &a->transform());
  // Refs are taken because the raw pointers a and kid must not be used once the objects are gone.
  Ref<GameObject> objectRef(&a->gameObject());
  Ref<CoreSceneProbe> kidRef(kid);
  Step();
  a->onUpdate = [](CoreSceneProbe& self) { engine::Destroy(&self.gameObject()); };
  g_events.clear();
  Step();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(kidRef);
  EXPECT_TRUE(objectRef == nullptr);
  EXPECT_EQ(world.objectCount(), 0u);
  // The call came from Update, yet both still get LateUpdate in that frame. After that OnDisable
  // runs through the whole subtree before the first OnDestroy.
  EXPECT_EQ(g_events, (Events{"a Update@2", "kid Update@2", "a LateUpdate@2", "kid LateUpdate@2", "a OnDisable@2",
                              "kid OnDisable@2", "a OnDestroy@2", "kid OnDestroy@2"}));
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsThatMuchGameTime) {
  CoreSceneProbe* a = MakeProbe("a");
  Ref<GameObject> ref(&a->gameObject());
  engine::Destroy(&a->gameObject(), 0.5f);
  // 29 frames make 0.483 s, short of the 0.5 s delay; the 30th step reaches it.
  world.StepFrames(29, 1.0f / 60.0f);
  EXPECT_TRUE(ref);
  Step();
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateRunsTheCallbacksAtOnce) {
  CoreSceneProbe* a = MakeProbe("a");
  MakeProbe("kid", &a->transform());
  CoreSceneProbe* other = MakeProbe("other");
  Ref<CoreSceneProbe> ref(a);
  Step();
  g_events.clear();
  engine::DestroyImmediate(&a->gameObject());
  EXPECT_FALSE(ref);
  // No step has run since, so the lines still carry frame 1. As with the delayed form, the subtree
  // is disabled completely before anything in it is destroyed.
  EXPECT_EQ(g_events, (Events{"a OnDisable@1", "kid OnDisable@1", "a OnDestroy@1", "kid OnDestroy@1"}));
  EXPECT_EQ(world.roots().size(), 1u);
  EXPECT_EQ(world.roots()[0], &other->gameObject());
  Step();  // nothing left dangling in the update list
  EXPECT_EQ(g_events.back(), "other LateUpdate@2");
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
  CoreSceneProbe* a = MakeProbe("a");
  Ref<CoreSceneProbe> ref(a);
  Ref<GameObject> objectRef(&a->gameObject());
  engine::Destroy(a);
  // Destroying a component is deferred to the end of the frame as well, so the reference still
  // holds until the step.
  EXPECT_TRUE(ref);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(objectRef);
  EXPECT_EQ(objectRef->GetComponent<CoreSceneProbe>(), nullptr);
}

// A change made by an earlier component's Update reaches the later ones in the same loop, and
// undoing it does too: the loops must never call what is switched off, nor skip what is back on.
TEST(FrameCalls, AnUpdateSwitchingOthersOffOrOnIsSeenLaterInTheSameLoop) {
  struct Case {
    const char* what;
    std::function<void(CoreSceneProbe&)> change;
    // Whether the victim's Update is expected in the very frame in which the change is made.
    bool called;
  };
  const std::vector<Case> cases = {
      {"disabled", [](CoreSceneProbe& v) { v.SetEnabled(false); }, false},
      {"disabled and enabled again",
       [](CoreSceneProbe& v) {
         v.SetEnabled(false);
         v.SetEnabled(true);
       },
       true},
      {"its object deactivated", [](CoreSceneProbe& v) { v.gameObject().SetActive(false); }, false},
      {"its parent deactivated and reactivated",
       [](CoreSceneProbe& v) {
         v.transform().parent()->gameObject().SetActive(false);
         v.transform().parent()->gameObject().SetActive(true);
       },
       true},
      {"destroyed at once", [](CoreSceneProbe& v) { engine::DestroyImmediate(&v); }, false},
      {"its object destroyed at once", [](CoreSceneProbe& v) { engine::DestroyImmediate(&v.gameObject()); }, false},
      {"to be destroyed at the end of the frame", [](CoreSceneProbe& v) { engine::Destroy(&v); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_events.clear();
    engine::World w;
    // Made before the victim, so its Update runs earlier in the same loop and the change lands
    // while the victim's turn is still to come.
    CoreSceneProbe* first = MakeProbe("first");
    // A parent of its own for the victim, so that the parent case can be switched without touching
    // first.
    GameObject* holder = GameObject::Create("holder");
    CoreSceneProbe* victim = MakeProbe("victim", &holder->transform());
    // Gets both Start calls out of the way; the change then happens in frame 2, among probes
    // already running.
    w.Step(1.0f / 60.0f);
    g_events.clear();
    bool done = false;
    first->onUpdate = [&](CoreSceneProbe&) {
      // std::exchange returns the old value, so the change is applied on the first call only.
      if (!std::exchange(done, true)) c.change(*victim);
    };
    w.Step(1.0f / 60.0f);
    // Looks for the one line that matters, since the callbacks around it differ from case to case.
    bool called = std::find(g_events.begin(), g_events.end(), "victim Update@2") != g_events.end();
    EXPECT_EQ(called, c.called);
  }
}

class CoreFixedProbe : public engine::Component {
  ENGINE_COMPONENT(CoreFixedProbe)
 public:
  int fixedSteps = 0;
  int fixedThisFrame = 0;
  std::vector<int> perFrame;
  bool sawFixedDelta = true;
  void FixedUpdate() override {
    ++fixedSteps;
    ++fixedThisFrame;
    // Once false it stays false, so a single step with the wrong delta or flag shows at the end.
    sawFixedDelta = sawFixedDelta && engine::Time::deltaTime == 0.02f && engine::Time::inFixedTimeStep;
  }
  void Update() override {
    // Fixed steps come before Update, so the count gathered here belongs to this frame; it is then
    // reset for the next.
    perFrame.push_back(fixedThisFrame);
    fixedThisFrame = 0;
  }
};
ENGINE_REGISTER_COMPONENT(CoreFixedProbe, engine::Component) {}

TEST_F(LifecycleTest, FixedStepsRunFiftyTimesASecondOfGameTimeBeforeUpdate) {
  auto* p = GameObject::Create("fixed")->AddComponent<CoreFixedProbe>();
  Step();  // Start; fixed steps begin once started
  // Sixty frames make one second of game time, which holds 50 steps of 0.02 s.
  world.StepFrames(60, 1.0f / 60.0f);
  EXPECT_EQ(p->fixedSteps, 50);
  EXPECT_TRUE(p->sawFixedDelta);
  EXPECT_EQ(engine::Time::deltaTime, 1.0f / 60.0f) << "restored after the fixed steps";
  // At 60 frames a second, five of every six frames take one fixed step.
  std::vector<int> lastSix(p->perFrame.end() - 6, p->perFrame.end());
  EXPECT_EQ(std::count(lastSix.begin(), lastSix.end(), 1), 5);
  EXPECT_EQ(std::count(lastSix.begin(), lastSix.end(), 0), 1);
  engine::Time::timeScale = 0;
  world.StepFrames(30, 1.0f / 60.0f);
  EXPECT_EQ(p->fixedSteps, 50) << "no fixed steps while game time is frozen";
  // timeScale is static, so it is put back before the test ends.
  engine::Time::timeScale = 1;
}

// Components that keep the empty frame calls stay out of the frame's loops; every kind of
// override must still be called, in creation order.
class CoreNoCalls : public engine::Component {
  ENGINE_COMPONENT(CoreNoCalls)
};
ENGINE_REGISTER_COMPONENT(CoreNoCalls, engine::Component) {}
class CoreLateOnly : public engine::Component {
  ENGINE_COMPONENT(CoreLateOnly)
 public:
  void LateUpdate() override { g_events.push_back("late"); }
};
ENGINE_REGISTER_COMPONENT(CoreLateOnly, engine::Component) {}
class CoreFixedOnly : public engine::Component {
  ENGINE_COMPONENT(CoreFixedOnly)
 public:
  void FixedUpdate() override { g_events.push_back("fixed"); }
};
ENGINE_REGISTER_COMPONENT(CoreFixedOnly, engine::Component) {}
class CorePrivateUpdate : public engine::Component {
  ENGINE_COMPONENT(CorePrivateUpdate)
 private:
  // Access plays no part in a virtual call through the base class, so a private override has to be
  // found and called like a public one.
  void Update() override { g_events.push_back("private"); }
};
ENGINE_REGISTER_COMPONENT(CorePrivateUpdate, engine::Component) {}
// Derived without a type record of its own: made by AddComponent<T> only.
class CoreDerivedUpdate : public CoreNoCalls {
 public:
  // The base class overrides no frame call, so judging this component by its base would leave this
  // Update out.
  void Update() override { g_events.push_back("derived"); }
};

TEST(FrameCalls, ReachEveryComponentThatOverridesOneInCreationOrder) {
  for (bool byType : {false, true}) {
    SCOPED_TRACE(byType ? "made from the type record" : "made by AddComponent<T>");
    g_events.clear();
    engine::World w;
    GameObject* go = GameObject::Create("calls");
    // typed is a null pointer that is never read; only its type matters, and it names the template
    // argument for the second way of adding.
    auto add = [&](const engine::TypeInfo& t, auto* typed) {
      if (byType)
        go->AddComponent(t);
      else
        go->AddComponent<std::remove_pointer_t<decltype(typed)>>();
    };
    add(CoreNoCalls::StaticType(), static_cast<CoreNoCalls*>(nullptr));
    add(CoreLateOnly::StaticType(), static_cast<CoreLateOnly*>(nullptr));
    add(CorePrivateUpdate::StaticType(), static_cast<CorePrivateUpdate*>(nullptr));
    // Added through the template in both rounds, as it has no type record to be made from.
    go->AddComponent<CoreDerivedUpdate>();
    add(CoreFixedOnly::StaticType(), static_cast<CoreFixedOnly*>(nullptr));
    w.StepFrames(2, 0.02f);  // fixed steps begin with the second frame, once started
    // Creation order holds within each loop, not across them: CoreLateOnly is second on the
    // object, but "late" follows both updates because the Update loop ends before the LateUpdate
    // loop begins. "fixed" is missing from the first frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"private", "derived", "late", "fixed", "private", "derived", "late"}));
  }
}

TEST_F(LifecycleTest, LoadingASceneDestroysEverythingNotKeptAcrossLoads) {
  engine::Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/core"});
  ASSERT_TRUE(world.LoadSceneNow("Scenes/First"));
  ASSERT_NE(GameObject::Find("Level/Floor"), nullptr);
  CoreSceneProbe* kept = MakeProbe("kept");
  CoreSceneProbe* keptChild = MakeProbe("keptChild", &kept->transform());
  engine::DontDestroyOnLoad(&keptChild->gameObject());  // keeps its whole root
  Ref<GameObject> level(GameObject::Find("Level"));
  Ref<GameObject> loose(&MakeProbe("loose")->gameObject());
  Step();
  g_events.clear();

  ASSERT_TRUE(world.LoadSceneNow("Scenes/Second"));
  EXPECT_FALSE(level);
  EXPECT_FALSE(loose);
  EXPECT_EQ(GameObject::Find("Level"), nullptr);
  EXPECT_NE(GameObject::Find("kept/keptChild"), nullptr);
  EXPECT_NE(GameObject::Find("Stage/Actor"), nullptr);
  EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "inactive roots are not found by path";
  ASSERT_NE(world.FindRoot("Hidden"), nullptr);
  EXPECT_FALSE(world.FindRoot("Hidden")->activeSelf());
  std::vector<std::string> names;
  for (GameObject* r : world.roots()) names.push_back(r->name());
  // The kept root stays in front and the new scene's roots follow. The kept probes also leave no
  // line in the events below, since a load neither disables nor wakes them, and everything there
  // reads frame 1 because LoadSceneNow needs no step.
  EXPECT_EQ(names, (Events{"kept", "Stage", "Hidden"}));
  // The old scene went down with its callbacks; the new one woke up (not the hidden root).
  EXPECT_EQ(g_events, (Events{"level OnDisable@1", "floor OnDisable@1", "level OnDestroy@1", "floor OnDestroy@1",
                              "loose OnDisable@1", "loose OnDestroy@1", "actor Awake@1", "actor OnEnable@1"}));
}

TEST_F(LifecycleTest, DeferredSceneLoadHappensAtTheEndOfTheFrame) {
  engine::Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/core"});
  CoreSceneProbe* a = MakeProbe("a");
  Ref<CoreSceneProbe> ref(a);
  EXPECT_TRUE(world.LoadScene("Scenes/First"));
  // LoadScene has only noted the request, so the old objects are still there until the frame ends.
  EXPECT_TRUE(ref);
  Step();
  EXPECT_FALSE(ref);
  EXPECT_NE(GameObject::Find("Level"), nullptr);
  engine::LogCapture log;
  // An unknown scene is refused at the call itself, so no load is left waiting for the end of the
  // frame.
  EXPECT_FALSE(world.LoadScene("Scenes/Nowhere"));
  // The message names the source file of the caller, so moving this file changes the expected
  // text. The match stops before the line number.
  EXPECT_TRUE(log.Mentions("scene not found: Scenes/Nowhere (asked by tests/engine/core/LifecycleTest.cpp:"));
  EXPECT_NE(GameObject::Find("Level"), nullptr) << "a failed load loses nothing";
}

}  // namespace
