/*
 * Turns JSON templates into live objects and checks the result: references written as paths
 * resolve inside the copy that holds them, fields take the written values, and bad input is
 * refused with a message giving the source name and the JSON path. Two local component types give
 * the templates something to name and fill. File-based tests load from the fixture folder, which
 * the fixture sets as resource root before a test and resets after it, while the rest hand text
 * straight to Template::Parse. The World belongs to the fixture, so objects never carry over from
 * one test to the next.
 */
#include "engine/core/Template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Template;

// Small target for typed references: its address shows which object a path reached, and its value
// shows which data was written there.
class CoreMarker : public engine::Component {
  ENGINE_COMPONENT(CoreMarker)
 public:
  int value = 0;
};
ENGINE_REGISTER_COMPONENT(CoreMarker, engine::Component) { fields.Add("value", &CoreMarker::value); }

// Templates store this as a number. The fields test writes 2 and reads back Fly, so reordering the
// enumerators changes what that JSON means.
enum class CoreMode { Walk, Run, Fly };

// Gathers the field shapes a template can fill: object and component references, lists of them,
// numbers, an enum, a vector, a colour, text and a bool.
class CoreRefHolder : public engine::Component {
  ENGINE_COMPONENT(CoreRefHolder)
 public:
  Ref<GameObject> self;
  Ref<GameObject> target;
  Ref<GameObject> none;
  Ref<CoreMarker> marker;
  std::vector<Ref<GameObject>> objects;
  std::vector<Ref<CoreMarker>> markers;
  std::vector<float> weights;
  CoreMode mode = CoreMode::Walk;
  engine::Vector3 offset;
  engine::Color tint;
  std::string title;
  bool flag = false;
  // Not registered as a field, so a template cannot write it. A true value can only come from
  // Awake.
  bool awokeWithRefs = false;
  // Samples self at this moment because a check made after Instantiate could not tell whether the
  // reference was set before or after Awake.
  void Awake() override { awokeWithRefs = static_cast<bool>(self); }
};
ENGINE_REGISTER_COMPONENT(CoreRefHolder, engine::Component) {
  // These strings are the JSON keys, and they also appear in error paths such as
  // /components/0/tint. Renaming one breaks both the template texts and the expected messages
  // below.
  fields.Add("self", &CoreRefHolder::self)
      .Add("target", &CoreRefHolder::target)
      .Add("none", &CoreRefHolder::none)
      .Add("marker", &CoreRefHolder::marker)
      .Add("objects", &CoreRefHolder::objects)
      .Add("markers", &CoreRefHolder::markers)
      .Add("weights", &CoreRefHolder::weights)
      .Add("mode", &CoreRefHolder::mode)
      .Add("offset", &CoreRefHolder::offset)
      .Add("tint", &CoreRefHolder::tint)
      .Add("title", &CoreRefHolder::title)
      .Add("flag", &CoreRefHolder::flag);
}

// True when one single line holds all the parts. Parts spread over several lines do not count, so
// the file name in one message cannot vouch for the JSON path in another. An empty log gives
// false.
bool AnyLineHas(const engine::LogCapture& log, const std::vector<std::string>& parts) {
  for (const auto& l : log.lines()) {
    bool all = true;
    for (const auto& p : parts) all = all && l.text.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

struct TemplateTest : ::testing::Test {
  TemplateTest() { engine::Resources::SetRoots({testing_support::ProjectRoot() / "tests/fixtures/core"}); }
  // The roots are static state. Left as they were, later tests in the same process would still
  // look in the fixture folder.
  ~TemplateTest() override { engine::Resources::SetRoots({engine::Resources::DefaultRoot()}); }
  engine::World world;
};

TEST_F(TemplateTest, ReferencesArePathsFromTheTemplateRoot) {
  auto t = engine::Resources::LoadTemplate("Templates/Holder");
  ASSERT_TRUE(t);
  GameObject* root = t->Instantiate();
  EXPECT_EQ(root->name(), "Holder") << "the copy keeps the template's name";
  auto* h = root->GetComponent<CoreRefHolder>();
  ASSERT_NE(h, nullptr);
  GameObject* arm = &root->transform().Find("Arm")->gameObject();
  GameObject* hand = &root->transform().Find("Arm/Hand")->gameObject();
  GameObject* leg = &root->transform().Find("Leg")->gameObject();
  // These checks compare addresses, not names, because objects in two copies share their names and
  // a reference into the wrong copy would look right by name.
  EXPECT_EQ(h->self.get(), root);
  EXPECT_EQ(h->target.get(), hand);
  EXPECT_FALSE(h->none);
  EXPECT_EQ(h->marker.get(), hand->GetComponent<CoreMarker>());
  EXPECT_EQ(h->marker->value, 7);
  ASSERT_EQ(h->objects.size(), 3u);
  EXPECT_EQ(h->objects[0].get(), arm);
  EXPECT_EQ(h->objects[1].get(), hand);
  EXPECT_EQ(h->objects[2].get(), root);
  ASSERT_EQ(h->markers.size(), 2u);
  EXPECT_EQ(h->markers[1].get(), leg->GetComponent<CoreMarker>()) << "inactive objects are reachable by path";
  EXPECT_TRUE(h->awokeWithRefs) << "references are set before Awake";
  EXPECT_FALSE(leg->activeSelf());
  EXPECT_TRUE(root->transform().Find("Arm")->position() == engine::Vector3(1, 0, 0));

  // Under a parent the paths still start at the copy's root.
  GameObject* parent = GameObject::Create("parent");
  parent->transform().SetPosition({0, 10, 0});
  // The template's own placement becomes local to the given parent: the parent at (0, 10, 0) plus
  // Arm's offset of (1, 0, 0) gives the (1, 10, 0) expected below.
  GameObject* under = t->Instantiate(&parent->transform());
  EXPECT_EQ(under->transform().parent(), &parent->transform());
  EXPECT_EQ(under->transform().GetPath(), "parent/Holder");
  auto* uh = under->GetComponent<CoreRefHolder>();
  EXPECT_EQ(uh->self.get(), under);
  EXPECT_EQ(uh->target.get(), &under->transform().Find("Arm/Hand")->gameObject());
  EXPECT_TRUE(under->transform().Find("Arm")->position() == engine::Vector3(1, 10, 0));
}

TEST_F(TemplateTest, NestedTemplateInstantiatedTwiceGivesIndependentCopies) {
  auto t = engine::Resources::LoadTemplate("Templates/Pair");
  ASSERT_TRUE(t);
  GameObject* a = t->Instantiate();
  GameObject* b = t->Instantiate(engine::Vector3{0, 0, 10}, engine::Quaternion::identity());
  for (GameObject* copy : {a, b}) {
    engine::Transform* left = copy->transform().Find("Left");
    engine::Transform* right = copy->transform().Find("Right");
    ASSERT_TRUE(left && right) << "the nested roots take the names given where they are used";
    auto* lh = left->GetComponent<CoreRefHolder>();
    auto* rh = right->GetComponent<CoreRefHolder>();
    // "." and "Core" inside the nested template mean its own root and child, in this copy.
    EXPECT_EQ(lh->self.get(), &left->gameObject());
    EXPECT_EQ(lh->target.get(), &left->Find("Core")->gameObject());
    EXPECT_EQ(rh->target.get(), &right->Find("Core")->gameObject());
    auto* top = copy->GetComponent<CoreRefHolder>();
    EXPECT_EQ(top->self.get(), copy);
    ASSERT_EQ(top->markers.size(), 2u);
    // The outer template's list reaches into the nested ones, and must land on the very component
    // that the nested holder found through its own path.
    EXPECT_EQ(top->markers[0].get(), lh->marker.get());
    EXPECT_EQ(top->markers[1].get(), rh->marker.get());
  }
  // This copy was placed at (0, 0, 10) without rotation, so Right, 2 along x from its root, ends
  // at (2, 0, 10).
  EXPECT_TRUE(b->transform().Find("Right")->position() == engine::Vector3(2, 0, 10));

  auto* aCore = a->transform().Find("Left/Core")->GetComponent<CoreMarker>();
  auto* bCore = b->transform().Find("Left/Core")->GetComponent<CoreMarker>();
  ASSERT_NE(aCore, bCore);
  // Changing the marker and moving Left in the first copy would show in the second if the two
  // shared any of that data.
  aCore->value = 99;
  a->transform().Find("Left")->SetLocalPosition({5, 5, 5});
  EXPECT_EQ(bCore->value, 1);
  EXPECT_TRUE(b->transform().Find("Left")->localPosition() == engine::Vector3(0, 0, 0));
  // A third copy starts from the template again.
  GameObject* c = t->Instantiate();
  // The first copy's marker now holds 99, so reading 1 shows that Instantiate builds from the
  // template and not from an earlier copy.
  EXPECT_EQ(c->transform().Find("Left/Core")->GetComponent<CoreMarker>()->value, 1);
  // Destroying one copy leaves the other's references alone.
  engine::DestroyImmediate(a);
  EXPECT_TRUE(b->GetComponent<CoreRefHolder>()->markers[0]);
}

TEST_F(TemplateTest, FieldsOfEveryKindAreWritten) {
  std::string error;
  // Vectors come in two spellings here: position is an object with y left out, which reads as 0,
  // while rotation and scale are lists. The false argument asks for a template rather than a
  // scene, and the file name only labels messages since the text is in memory.
  auto t = Template::Parse(
      R"({"name":"R","tag":"Player","layer":"UI","transform":{"position":{"x":1,"z":2},"rotation":[0,90,0],"scale":[2,2,2]},
          "components":[{"type":"CoreRefHolder","enabled":false,"weights":[0.5,2],"mode":2,"offset":[1,2,3],
                         "tint":"#FF000080","title":"你好","flag":true}]})",
      "inline.prefab.json", false, &error);
  ASSERT_TRUE(t) << error;
  GameObject* go = t->Instantiate();
  auto* h = go->GetComponent<CoreRefHolder>();
  EXPECT_EQ(go->tag(), "Player");
  // The layer was given by name, and "UI" resolves to number 5.
  EXPECT_EQ(go->layer(), 5);
  EXPECT_TRUE(go->transform().position() == engine::Vector3(1, 0, 2));
  EXPECT_TRUE(go->transform().eulerAngles() == engine::Vector3(0, 90, 0));
  EXPECT_FALSE(h->enabled());
  EXPECT_EQ(h->weights, (std::vector<float>{0.5f, 2}));
  EXPECT_EQ(h->mode, CoreMode::Fly);
  EXPECT_TRUE(h->offset == engine::Vector3(1, 2, 3));
  // The colour text is red, green, blue, alpha in hex pairs: FF is 255 and gives 1, 00 gives 0,
  // and 80 is 128, giving 128/255 or about 0.5.
  EXPECT_EQ(h->tint, engine::Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(h->title, "你好");
  EXPECT_TRUE(h->flag);
}

TEST_F(TemplateTest, BadTemplateFilesFailNamingTheFileAndTheJsonPath) {
  struct Case {
    const char* path;
    std::vector<std::string> messageParts;
  };
  // The last case loads LoopA but expects the message to name LoopB's file, because that is where
  // the nesting comes back round to Bad/LoopA.
  const Case cases[] = {
      {"Bad/UnknownType", {"UnknownType.prefab.json", "/children/0/components/0/type", "NoSuchComponent"}},
      {"Bad/UnknownField", {"UnknownField.prefab.json", "/components/0/colour", "unknown field"}},
      {"Bad/WrongKind", {"WrongKind.prefab.json", "/components/0/objects/1", "objects"}},
      {"Bad/Malformed", {"Malformed.prefab.json", "not valid JSON"}},
      {"Bad/SelfNest", {"SelfNest.prefab.json", "/children/0/children/0/template", "contains itself"}},
      {"Bad/LoopA", {"LoopB.prefab.json", "/children/0/template", "Bad/LoopA", "contains itself"}},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps a line logged by an earlier file from satisfying this
    // one.
    engine::LogCapture log;
    EXPECT_FALSE(engine::Resources::LoadTemplate(c.path)) << c.path;
    EXPECT_TRUE(AnyLineHas(log, c.messageParts)) << c.path << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
    // A refused template must not leave half-built objects in the world.
    EXPECT_EQ(world.objectCount(), 0u);
  }
}

TEST_F(TemplateTest, BadTemplateTextIsRefusedWithItsJsonPath) {
  struct Case {
    const char* json;
    const char* expected;  // part of the message after the file name
  };
  // Paths count list entries from 0, so the 7 after a good first child is reported at /children/1.
  // In the last case the key a/b~ is escaped as in JSON Pointer, with / as ~1 and ~ as ~0, so a
  // slash inside a key cannot pass for a path separator.
  const Case cases[] = {
      {R"([])", "/: expected an object, got array"},
      {R"({"name":3})", "/name: 'name' expects a string"},
      {R"({"colour":"red"})", "/colour: unknown key"},
      {R"({"layer":40})", "/layer: layer out of range"},
      {R"({"layer":"NoSuchLayer"})", "/layer: unknown layer"},
      {R"({"active":"yes"})", "/active: 'active' expects a bool"},
      {R"({"transform":{"position":[1,2]}})", "/transform/position: expected 3 numbers"},
      {R"({"transform":{"position":[1,"2",3]}})", "/transform/position/1: expected a number"},
      {R"({"transform":{"spin":1}})", "/transform/spin: unknown transform key"},
      {R"({"components":{}})", "/components: expects a list"},
      {R"({"components":[{"value":1}]})", "/components/0/type: a component needs a type name"},
      {R"({"components":[{"type":"CoreMarker","value":1.5}]})", "/components/0/value: field 'value' expects an integer"},
      {R"({"components":[{"type":"CoreRefHolder","tint":"#12"}]})", "/components/0/tint: field 'tint' expects a colour"},
      {R"({"components":[{"type":"CoreRefHolder","weights":1}]})",
       "/components/0/weights: field 'weights' expects a list"},
      {R"({"components":[{"type":"CoreRefHolder","self":3}]})", "/components/0/self: field 'self' expects a path"},
      {R"({"components":[{"type":"CoreRefHolder","enabled":1}]})", "/components/0/enabled: 'enabled' expects a bool"},
      {R"({"children":[{"name":"a"},7]})", "/children/1: expected an object, got integer"},
      {R"({"children":[{"template":"Templates/Missing"}]})", "/children/0/template: no template at 'Templates/Missing'"},
      {R"({"a/b~":1})", "/a~1b~0: unknown key"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Template::Parse(c.json, "T.prefab.json", false, &error)) << c.json;
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test on the name given to Parse.
    EXPECT_EQ(error.rfind("T.prefab.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  // The true argument asks for a scene, whose roots must be a list. Here they are an object.
  EXPECT_FALSE(Template::Parse(R"({"roots":{}})", "S.scene.json", true, &error));
  EXPECT_NE(error.find("S.scene.json: /roots: a scene needs a list of roots"), std::string::npos) << error;
}

TEST_F(TemplateTest, ReferenceToAMissingObjectIsLoggedAndLeftEmpty) {
  std::string error;
  // Parsing succeeds because the text is well formed; whether a path leads anywhere is only known
  // once a copy exists. The two references fail differently: "Nope" finds no object, while "."
  // finds the root, which has no CoreMarker.
  auto t = Template::Parse(R"({"components":[{"type":"CoreRefHolder","target":"Nope","marker":"."}]})", "R.prefab.json",
                           false, &error);
  ASSERT_TRUE(t) << error;
  // Starts after Parse, so the lines checked below come from Instantiate.
  engine::LogCapture log;
  GameObject* go = t->Instantiate();
  auto* h = go->GetComponent<CoreRefHolder>();
  EXPECT_FALSE(h->target);
  EXPECT_FALSE(h->marker);
  EXPECT_TRUE(AnyLineHas(log, {"R.prefab.json", "'Nope'", "target"}));
  EXPECT_TRUE(AnyLineHas(log, {"R.prefab.json", "has no CoreMarker", "marker"}));
}

TEST_F(TemplateTest, EveryMalformedJsonOfTheTestSuiteIsRefusedCleanly) {
  namespace fs = std::filesystem;
  fs::path dir = testing_support::JsonTestSuiteDir();
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int refused = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    std::string text;
    ASSERT_TRUE(engine::Resources::ReadFile(entry.path(), text)) << name;
    // The same text is tried as a template and as a scene, so a malformed file adds two to the
    // refused count.
    for (bool scene : {false, true}) {
      std::string error;
      auto t = Template::Parse(text, name, scene, &error);
      // Valid JSON may or may not be a template; malformed JSON never is.
      if (name.rfind("n_", 0) == 0) {
        EXPECT_FALSE(t) << name;
        EXPECT_EQ(error.rfind(name + ": ", 0), 0u) << name << ": " << error;
        ++refused;
      } else if (!t) {
        // Refusing well-formed JSON is allowed, but not without a reason in the error.
        EXPECT_FALSE(error.empty()) << name;
      }
    }
  }
  // Guards against passing on a folder that holds no n_ files, where no refusal would have been
  // checked.
  EXPECT_GT(refused, 0);
  EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace
