/*
 * Checks the areas, doors, gold, lottery, balls, cars and breakable walls on their real level
 * templates. PartsWorld builds a player, makes it known to the level manager and listens for
 * energy messages; Place then loads a part, hands over its record and steps one frame so that the
 * part sets itself up. After that a test usually calls the contact callback itself, steps time and
 * reads the player's life and speed. What set-up reads, such as the level manager's site list,
 * must be in place before Place is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "src/characters/ColliderCheck.h"
#include "src/characters/Player.h"
#include "src/game/GameLevelMgr.h"
#include "src/game/GameMain.h"
#include "src/game/LevelConfig.h"
#include "src/parts/PartArea.h"
#include "src/parts/PartBall.h"
#include "src/parts/PartCar.h"
#include "src/parts/PartDoor.h"
#include "src/parts/PartGold.h"
#include "src/parts/PartLottery.h"
#include "tests/common/TestWorld.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Global because the handler is made from a plain function, which cannot carry a counter of its
// own. Each PartsWorld sets it back to zero.
int g_energyEvents = 0;
void CountEnergy(EventMsgArgs*) { ++g_energyEvents; }

// A world on the real resources with a player the parts can reach through the level manager.
struct PartsWorld {
  // Declared before the world, so it exists while the world is built and, as members are destroyed
  // in reverse order, outlives it.
  engine::LogCapture log;
  engine::World world;
  Player* player = nullptr;
  engine::Collider* playerCollider = nullptr;

  explicit PartsWorld(int life = 5, float speed = 7.0f) {
    // The parts come from the game's own templates, so the default resource root has to be set
    // before anything is loaded.
    engine::Resources::SetRoots({engine::Resources::DefaultRoot()});
    engine::GameObject* go = engine::GameObject::Create("player");
    go->SetTag("Player");
    playerCollider = go->AddComponent<engine::CapsuleCollider>();
    player = go->AddComponent<Player>();
    UnitData d;
    d.Life = life;
    d.Speed = speed;
    player->SetData(d, {}, {});
    // Parts find the player through the level manager, so this has to be set before a part is
    // placed.
    GameLevelMgr::Instance()->Own = player;
    g_energyEvents = 0;
    GameMain::Instance()->RegisterMessage(EventMsgID::Energy, GameMain::Handler::Function(&CountEnergy));
  }

  // A part from its level template, set up by the first frame as the level manager does.
  // With a record, the part takes it as the level manager gives it (layer, then SetData).
  template <class P, class Record = PartConfigBase>
  P* Place(const std::string& resName, engine::Vector3 pos = {}, const Record* record = nullptr) {
    // A missing template is reported together with the log lines that tell why, and the caller
    // gets null.
    auto t = engine::Resources::LoadTemplate("LevelPrefab/" + resName);
    if (!t) {
      std::string why;
      for (const auto& line : log.lines()) why += line.text + "\n";
      ADD_FAILURE() << "no template " << resName << "\n" << why;
      return nullptr;
    }
    engine::GameObject* go = t->Instantiate();
    // Placed before the first step, since set-up may take the starting position as its base, as
    // the gold does with its height.
    go->transform().SetPosition(pos);
    P* part = go->GetComponent<P>();
    EXPECT_TRUE(part) << resName;
    // Without a record type this block is not compiled in, and the part keeps the values of its
    // template.
    if constexpr (!std::is_same_v<Record, PartConfigBase>) {
      if (part && record) {
        part->layerEnum = record->layerEnum;
        part->SetData(*record);
      }
    }
    // This frame runs the part's set-up, so the layer and the data have to be in by now. It also
    // counts as time: a freshly placed part is already one frame old.
    world.Step(kFrame);
    return part;
  }

  void StepFor(float seconds) {
    // Steps whole frames until the time is reached, so it can run up to about a frame longer than
    // asked.
    for (float t = 0; t < seconds; t += kFrame) world.Step(kFrame);
  }
  void Tap() {
    // Press and release go into separate frames, so that each is seen by an update of its own.
    engine::Input::QueuePointer(engine::PointerPhase::Down, 100, 100);
    world.Step(kFrame);
    engine::Input::QueuePointer(engine::PointerPhase::Up, 100, 100);
    world.Step(kFrame);
  }
  int life() const { return player->Data->Life; }
  float speed() const { return player->Data->Speed; }
};

// ---- areas ---------------------------------------------------------------------------

struct AreaCase {
  const char* name;
  float leaveAfter;  // seconds inside the box; < 0 stays
  int life;
  float speed;
  int events;
};

class AreaTicks : public testing::TestWithParam<AreaCase> {};

// Each tick adds Value and Speed and sends one energy message. Staying gives three ticks: life
// goes 5, 3, 1 and then 0 instead of -1. Speed would fall from 7 to 6 but stops at its floor of
// 6.5 on the first tick. Leaving after 0.4 s gives one tick, so life ends at 3.
TEST_P(AreaTicks, ChangeLifeAndSpeedOnlyWhileThePlayerIsInside) {
  const AreaCase& c = GetParam();
  PartsWorld w(5, 7.0f);
  PartAreaConfig record;
  record.Value = -2;
  record.Speed = -1;
  PartArea* area = w.Place<PartArea>("area_mud", {0, 0, 0}, &record);
  ASSERT_TRUE(area);
  area->TriggerEnter(*w.playerCollider);
  if (c.leaveAfter >= 0) {
    w.StepFor(c.leaveAfter);
    // No exit callback is called here; moving the player out of the box is what must end the
    // effect.
    w.player->transform().SetPosition({0, 0, 50});
  }
  w.StepFor(1.2f);
  EXPECT_EQ(w.life(), c.life);
  EXPECT_FLOAT_EQ(w.speed(), c.speed);
  EXPECT_EQ(g_energyEvents, c.events);
  // In both cases the area has finished within the 1.2 s, so no later frame changes the player.
  EXPECT_FALSE(area->ticking());
}

INSTANTIATE_TEST_SUITE_P(Parts, AreaTicks,
                         testing::Values(AreaCase{"Stays", -1, 0, 6.5f, 3}, AreaCase{"LeavesAfter04", 0.4f, 3, 6.5f, 1}),
                         [](const auto& i) { return std::string(i.param.name); });

// Two ticks before the second contact and three after it give 20 + 2 + 3 = 25. Merely carrying on
// with the first count would end at 23, and running both counts side by side at 26.
TEST(AreaTicks, ANewContactRestartsTheCount) {
  PartsWorld w(20, 7.0f);
  PartAreaConfig record;
  record.Value = 1;
  PartArea* area = w.Place<PartArea>("area_speed", {}, &record);
  area->TriggerEnter(*w.playerCollider);
  w.StepFor(0.7f);  // two ticks
  area->TriggerEnter(*w.playerCollider);
  w.StepFor(1.2f);
  EXPECT_EQ(w.life(), 25);
}

// ---- doors ---------------------------------------------------------------------------

TEST(PartDoor, ContactsOfAllDoorsShareOneDebounce) {
  PartsWorld w;
  // GapTime is static and outlives a world, so it is put far back; otherwise a contact from an
  // earlier test could block the first one here.
  PartDoor::GapTime = -10;
  PartDoor* a = w.Place<PartDoor>("door_desk");
  PartDoor* b = w.Place<PartDoor>("door_sand", {0, 0, 10});
  ASSERT_TRUE(a && b);
  w.StepFor(0.5f);
  a->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(a->num(), 3);
  w.StepFor(0.1f);
  b->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(b->num(), 0) << "a second door 0.1 s later is ignored";
  w.StepFor(0.15f);
  // Now about 0.25 s after the first accepted contact, so the shared gap has run out and the
  // second door reacts.
  b->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(b->num(), 3);
}

TEST(PartDoor, TakesKindAndValueFromItsRecord) {
  PartsWorld w;
  PartDoorConfig record;
  record.type = PartDoorType::Judge;
  record.Value = 4;
  PartDoor* d = w.Place<PartDoor>("door_desk", {}, &record);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type, PartDoorType::Judge);
  EXPECT_EQ(d->Value, 4);
}

// ---- gold ----------------------------------------------------------------------------

struct SiteCase {
  // Counts from 1 into siteAll, whose entries are names of the gold's children. Zero, or a number
  // past the end of the list, picks nothing.
  int site;
  std::vector<std::string> siteAll;
  const char* shown;  // "" when no child shows
};
// Field by field: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const SiteCase& c, std::ostream* os) { *os << "site " << c.site << " shows '" << c.shown << "'"; }

class GoldSites : public testing::TestWithParam<SiteCase> {};

TEST_P(GoldSites, ShowOnlyTheVariantTheSitePicks) {
  const SiteCase& c = GetParam();
  PartsWorld w;
  // Set before Place, because the variant is chosen during the frame stepped there.
  GameLevelMgr::Instance()->SiteAll = c.siteAll;
  PartGoldConfig record;
  record.Site = c.site;
  PartGold* gold = w.Place<PartGold>("gold", {}, &record);
  ASSERT_TRUE(gold);
  std::vector<std::string> active;
  for (engine::Transform* child : gold->transform().children())
    if (child->gameObject().activeSelf()) active.push_back(child->gameObject().name());
  // Tests the first character, which is the terminator when no child is expected.
  if (*c.shown) {
    EXPECT_EQ(active, std::vector<std::string>{c.shown});
    ASSERT_TRUE(gold->target());
    EXPECT_EQ(gold->target()->name(), c.shown);
  } else {
    EXPECT_TRUE(active.empty());
    EXPECT_FALSE(gold->target());
  }

  // The shared part is found in every case, even when no variant shows.
  ASSERT_TRUE(gold->goldCommon());
}

const std::vector<std::string> kThreeSites = {"site_1", "site_2", "site_3"};
// Site 3 with a list of two names shows nothing, and the last case shows that an entry may be any
// child's name: site 1 picks common.
INSTANTIATE_TEST_SUITE_P(Parts, GoldSites,
                         testing::Values(SiteCase{1, kThreeSites, "site_1"}, SiteCase{2, kThreeSites, "site_2"},
                                         SiteCase{3, kThreeSites, "site_3"}, SiteCase{3, {"site_1", "site_2"}, ""},
                                         SiteCase{0, kThreeSites, ""}, SiteCase{4, kThreeSites, ""},
                                         SiteCase{1, {"common", "site_2"}, "common"}));

TEST(PartGold, BobsBetweenItsSetUpHeightAndTwoTenthsAbove) {
  PartsWorld w;
  GameLevelMgr::Instance()->SiteAll = kThreeSites;
  PartGold* gold = w.Place<PartGold>("gold", {0, 1, 0});
  float lo = 10, hi = -10;
  for (int i = 0; i < 360; ++i) {
    w.world.Step(kFrame);
    float y = gold->transform().localPosition().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
    // Place has already stepped one frame and i = 88 is the 89th step here, so 90 frames, or 1.5
    // s, have passed.
    if (i == 88) {
      EXPECT_NEAR(y, 1.2f, 0.01f) << "top after 1.5 s";
    }
  }
  EXPECT_NEAR(lo, 1.0f, 0.01f);
  EXPECT_NEAR(hi, 1.2f, 0.01f);
}

// ---- lottery -------------------------------------------------------------------------

std::vector<int> Faces(const PartLottery& l) {
  std::vector<int> out;
  for (const auto& item : l.items()) out.push_back(item.m_n);
  return out;
}

// Face n is turned by n times -60 degrees, so face 6 is a full turn and matches face 0.
TEST(PartLottery, FaceRotationsStepBackwardsBySixtyDegrees) {
  EXPECT_LT(engine::Quaternion::Angle(PartLottery::Item::FaceRotation(0), PartLottery::Item::FaceRotation(6)), 0.01f);
  EXPECT_NEAR(engine::Quaternion::Angle(PartLottery::Item::FaceRotation(1), engine::Quaternion::Euler(-60, 0, 0)), 0,
              0.01f);
}

// The number passed in picks the outcome: 0.95 gives three 2s worth 60, 0.05 three different faces
// worth nothing, and 0.3 a pair with one 2 worth 30.
TEST(PartLottery, DrawsDecideTheCombinationAndPrize) {
  PartsWorld w;
  PartLottery* l = w.Place<PartLottery>("lottery");
  ASSERT_TRUE(l);
  // Repeated because the number fixes the pattern, not the exact faces, which may differ from one
  // call to the next.
  for (int i = 0; i < 20; ++i) {
    l->Decide(0.95f);
    EXPECT_EQ(Faces(*l), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(l->money(), 60);
    l->Decide(0.05f);
    std::vector<int> f = Faces(*l);
    // A set drops duplicates, so a size of 3 means that all faces differ.
    EXPECT_EQ(std::set<int>(f.begin(), f.end()).size(), 3u);
    EXPECT_EQ(l->money(), 0);
    l->Decide(0.3f);
    f = Faces(*l);
    EXPECT_EQ(std::count(f.begin(), f.end(), 2), 1) << "x, x, 2 with x from {1, 4, 5, 6}";
    EXPECT_EQ(l->money(), 30);
  }
}

struct LotteryCase {
  float r;
  std::vector<int> faces;  // empty: three different faces
  // Compared with whether money() is above zero at the end of the play.
  bool prizeSound;
};
// Field by field: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const LotteryCase& c, std::ostream* os) {
  *os << "r=" << c.r << " faces=" << c.faces.size() << " prizeSound=" << c.prizeSound;
}

class LotteryPlay : public testing::TestWithParam<LotteryCase> {};

TEST_P(LotteryPlay, PausesTheRunStopsOnTheDecidedFacesAndResumesThreeSecondsAfterTheTap) {
  const LotteryCase& c = GetParam();
  PartsWorld w;
  PartLottery* l = w.Place<PartLottery>("lottery");
  ASSERT_TRUE(l);
  // Decided before the contact, so the reels have a known combination to stop on.
  l->Decide(c.r);
  l->TriggerEnter(*w.playerCollider);
  EXPECT_TRUE(w.log.Contains("抽奖..."));
  EXPECT_TRUE(w.player->paused());

  w.Tap();  // before the prompt: ignored
  // The early tap must not be remembered either, or the reels would stop without the prompt having
  // been answered.
  EXPECT_EQ(l->clickState(), PartLottery::ClickState::None);
  EXPECT_FALSE(l->promptShown());
  w.StepFor(1.5f);
  ASSERT_TRUE(l->promptShown());
  w.StepFor(2.0f);  // waiting longer keeps the run paused
  EXPECT_TRUE(w.player->paused());

  w.Tap();
  EXPECT_EQ(l->clickState(), PartLottery::ClickState::Over);
  EXPECT_FALSE(l->promptShown());
  // The two waits put the end of the pause between about 2.9 and 3.1 s after the tap.
  w.StepFor(2.9f);
  EXPECT_TRUE(w.player->paused());
  w.StepFor(0.2f);
  EXPECT_FALSE(w.player->paused());
  EXPECT_FALSE(l->hit());

  std::vector<int> stopped;
  for (const auto& item : l->items()) {
    EXPECT_FALSE(item.IsUpdate) << "every reel reached its face within 3 s";
    // m_num is the face a reel stopped on, while m_n, read by Faces, is the one decided
    // beforehand; the two lists have to agree.
    stopped.push_back(item.m_num);
    // It rests where it stood when it turned toward its stop face: the face before it.
    EXPECT_LT(engine::Quaternion::Angle(item.m_tf->localRotation(), PartLottery::Item::FaceRotation(item.m_n - 1)), 1.5f);
  }
  EXPECT_EQ(stopped, Faces(*l));
  if (!c.faces.empty()) {
    EXPECT_EQ(stopped, c.faces);
  } else {
    EXPECT_EQ(std::set<int>(stopped.begin(), stopped.end()).size(), 3u);
  }
  // The search text includes the four spaces, so the logged line has to keep them.
  EXPECT_EQ(w.log.Contains("m_money    " + std::to_string(l->money())), true);
  EXPECT_EQ(l->money() > 0, c.prizeSound);
}

INSTANTIATE_TEST_SUITE_P(Parts, LotteryPlay,
                         testing::Values(LotteryCase{0.95f, {2, 2, 2}, true}, LotteryCase{0.05f, {}, false}));

// ---- balls and cars ------------------------------------------------------------------

TEST(PartBall, IsHiddenAfterItsFirstPlayerContact) {
  PartsWorld w(5, 7.0f);
  PartBallConfig record;
  record.Value = 3;
  record.Speed = 0.2f;
  PartBall* ball = w.Place<PartBall>("ball_kulu", {}, &record);
  ASSERT_TRUE(ball);
  ball->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(w.life(), 8);
  EXPECT_FLOAT_EQ(w.speed(), 7.2f);
  EXPECT_FALSE(ball->gameObject().activeSelf());
  EXPECT_EQ(g_energyEvents, 1);
}

TEST(PartBall, AZeroValueCountsAsNegativeAndOtherTagsAreIgnored) {
  PartsWorld w(5, 7.0f);
  PartBallConfig record;
  record.Value = 0;
  PartBall* ball = w.Place<PartBall>("ball_liandao", {}, &record);
  engine::GameObject* girl = engine::GameObject::Create("girl");
  girl->SetTag("Monster");
  // A contact with the wrong tag must not use the ball up; the player's contact after it still
  // hides it.
  ball->TriggerEnter(*girl->AddComponent<engine::CapsuleCollider>());
  EXPECT_TRUE(ball->gameObject().activeSelf());
  ball->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(w.life(), 5);
  EXPECT_FALSE(ball->gameObject().activeSelf());
}

// No record is given, so the template's values apply: each hit takes 2 life and 0.1 speed. Life
// goes 5, 3, 1, 0 and speed 6.75, 6.65, 6.55, 6.5; the last hit would give -1 and 6.45, but both
// stop at their lower limits.
TEST(PartCar, StaysAndCanBeHitAgain) {
  PartsWorld w(5, 6.75f);
  PartCar* car = w.Place<PartCar>("car_red");
  ASSERT_TRUE(car);
  EXPECT_FALSE(car->allHit().empty()) << "the pieces under target become loose pieces";
  car->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(w.life(), 3);
  EXPECT_NEAR(w.speed(), 6.65f, 1e-4f);
  w.StepFor(0.2f);
  car->TriggerEnter(*w.playerCollider);
  EXPECT_TRUE(car->gameObject().activeSelf());
  EXPECT_EQ(w.life(), 1);
  EXPECT_NEAR(w.speed(), 6.55f, 1e-4f);
  // No time passes between this hit and the one before, and it still counts: cars have no debounce
  // like the doors.
  car->TriggerEnter(*w.playerCollider);
  EXPECT_EQ(w.life(), 0);
  EXPECT_FLOAT_EQ(w.speed(), 6.5f);
  for (const auto& piece : car->allHit()) EXPECT_EQ(piece->gameObject().tag(), "Car");
}

// ---- breakable groups ----------------------------------------------------------------

class BreachBursts : public testing::TestWithParam<const char*> {};

// The same contact is made with a different tag each time, and one comparison covers both
// outcomes: burst for Buwawa, whole for the others.
TEST_P(BreachBursts, OnlyForTheThrownRagDoll) {
  const std::string tag = GetParam();
  PartsWorld w;
  auto t = engine::Resources::LoadTemplate("LevelPrefab/breach_wall");
  ASSERT_TRUE(t);
  engine::GameObject* wall = t->Instantiate();
  // One frame lets the wall's components set themselves up before the contact.
  w.world.Step(kFrame);
  Breach* breach = wall->GetComponentInChildren<Breach>();
  ASSERT_TRUE(breach);
  engine::GameObject* hitter = engine::GameObject::Create("hitter");
  hitter->SetTag(tag);
  breach->OnTriggerEnter(*hitter->AddComponent<engine::CapsuleCollider>());
  EXPECT_EQ(breach->burst(), tag == "Buwawa");
}

INSTANTIATE_TEST_SUITE_P(Parts, BreachBursts, testing::Values("Buwawa", "Player", "Monster", "Car"));

}  // namespace
