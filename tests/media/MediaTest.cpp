/*
 * Checks the media components one at a time by stepping the engine by hand and reading their state
 * back. The walking agent follows the global time scale, while sound runs in real time and answers
 * to the listener's pause instead. Both switches are global, so the tests set them back before
 * going on. Where settings must be in place before playback can start, the object is kept inactive
 * until then.
 */
#include "tests/media/Support.h"

using namespace eng;
using media_test::MediaTest;

TEST_F(MediaTest, MaterialCopiesStayOnTheirRendererWhileSharedChangesReachAll) {
  Write("materials/skin.json", R"({"type": "Material", "color": [1, 0, 0]})");
  std::string error;
  auto skin = Load<Material>("materials/skin.json", &error);
  ASSERT_TRUE(skin) << error;
  auto* a = e.CreateGameObject("A")->AddComponent<MeshRenderer>();
  auto* b = e.CreateGameObject("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(skin);
  b->SetSharedMaterial(skin);

  skin->color = Color::green();  // shared: both see it
  EXPECT_EQ(a->sharedMaterial()->color, Color::green());
  EXPECT_EQ(b->sharedMaterial()->color, Color::green());

  // The first call to material() makes a private copy and puts it in the renderer's shared slot;
  // later calls return that same copy. From here on, changes to skin no longer reach a.
  auto own = a->material();
  EXPECT_NE(own, skin);
  EXPECT_EQ(own, a->material());  // copied once
  EXPECT_EQ(own->name, "skin (Instance)");
  own->color = Color::white();
  EXPECT_EQ(skin->color, Color::green());
  EXPECT_EQ(b->sharedMaterial(), skin);
  EXPECT_EQ(a->sharedMaterial(), own);

  // The asset stays cached, so a later scene gets the changed shared material.
  EXPECT_EQ(Load<Material>("materials/skin.json"), skin);
}

TEST_F(MediaTest, BlendShapesByIndexAndName) {
  Write("meshes/mother.json", R"({"type": "Mesh", "blendShapeNames": ["Belly", "Smile"]})");
  auto* smr = e.CreateGameObject("Mother")->AddComponent<SkinnedMeshRenderer>();
  smr->sharedMesh = Load<Mesh>("meshes/mother.json");
  ASSERT_TRUE(smr->sharedMesh);
  EXPECT_EQ(smr->GetBlendShapeIndex("Smile"), 1);
  EXPECT_EQ(smr->GetBlendShapeIndex("Frown"), -1);
  smr->SetBlendShapeWeight(0, 100);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 100);
  // With two shapes the valid indices are 0 and 1, so 2 is the first one past the end. Bad writes
  // are dropped and bad reads give 0.
  for (int bad : {-1, 2, 1000}) {
    smr->SetBlendShapeWeight(bad, 50);
    EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(bad), 0);
  }
  EXPECT_EQ(e.log().Count("blend shape index"), 3u);
  EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(1), 0);
}

TEST_F(MediaTest, RendererIsVisibleOnlyToAnEnabledCameraLookingAtIt) {
  GameObject* camGo = e.CreateGameObject("Cam");
  auto* cam = camGo->AddComponent<Camera>();
  cam->farClipPlane = 50;
  auto* r = e.CreateGameObject("Coin")->AddComponent<MeshRenderer>();
  struct Case {
    const char* name;
    Vec3 at;
    bool visible;
  };
  // The camera looks along +z from the origin. At a depth of 10 an offset of 4 is still in view,
  // 40 at a depth of 5 is not, and 60 lies past the far plane at 50.
  for (const Case& c : std::vector<Case>{{"ahead", {0, 0, 10}, true},
                                         {"behind", {0, 0, -10}, false},
                                         {"beyond far", {0, 0, 60}, false},
                                         {"far to the side", {40, 0, 5}, false},
                                         {"edge of the view", {4, 0, 10}, true}}) {
    SCOPED_TRACE(c.name);
    r->transform().SetPosition(c.at);
    EXPECT_EQ(r->isVisible(), c.visible);
  }
  // Back to a visible spot, so only the disabled camera or renderer can be the cause.
  r->transform().SetPosition({0, 0, 10});
  cam->SetEnabled(false);
  EXPECT_FALSE(r->isVisible());
  cam->SetEnabled(true);
  r->SetEnabled(false);
  EXPECT_FALSE(r->isVisible());
}

TEST_F(MediaTest, NavAgentWalksStraightAtItsSpeedAndStops) {
  auto* agent = e.CreateGameObject("Pet")->AddComponent<NavMeshAgent>();
  agent->speed = 2;
  agent->SetDestination({10, 0, 0});
  e.RunFor(1, 0.1);
  // Speed 2 for one second covers 2 of the 10 units, leaving 8.
  EXPECT_NEAR(agent->transform().position().x, 2, 1e-3);
  EXPECT_NEAR(agent->remainingDistance(), 8, 1e-3);
  Time::SetTimeScale(0);
  e.RunFor(1, 0.1);
  EXPECT_NEAR(agent->transform().position().x, 2, 1e-3);
  Time::SetTimeScale(1);
  agent->isStopped = true;
  e.RunFor(1, 0.1);
  EXPECT_NEAR(agent->transform().position().x, 2, 1e-3);
  // The destination survives the stop, so no new one is set. Ten seconds at speed 2 would cover 20
  // units with 8 left, so the agent must end on the target, not beyond it.
  agent->isStopped = false;
  e.RunFor(10, 0.1);
  EXPECT_EQ(agent->transform().position(), (Vec3{10, 0, 0}));
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0);
}

TEST_F(MediaTest, AudioPlaysOnEnableStopsAtItsEndAndHonoursTheGlobalPause) {
  auto clip = std::make_shared<AudioClip>();
  clip->length = 1;
  GameObject* go = e.CreateGameObject("Sound");
  go->SetActive(false);
  auto* src = go->AddComponent<AudioSource>();
  src->clip = clip;
  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(src->isAudible());

  AudioListener::SetPause(true);
  EXPECT_FALSE(src->isAudible());
  // Twice the clip's length, so a clock still running under the pause would have ended it.
  e.RunFor(2, 0.1);
  EXPECT_TRUE(src->isPlaying());  // held, not advanced
  AudioListener::SetPause(false);
  Time::SetTimeScale(0);  // sound runs in real time
  e.RunFor(1.2, 0.1);
  EXPECT_FALSE(src->isPlaying());
  Time::SetTimeScale(1);

  src->loop = true;
  src->Play();
  e.RunFor(3, 0.1);
  EXPECT_TRUE(src->isPlaying());
  src->mute = true;
  EXPECT_FALSE(src->isAudible());
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying());

  src->clip = nullptr;
  src->Play();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(MediaTest, ExtremeLoopSettingsKeepOnlyThePhase) {
  // Scene data may hold a clip or an effect far shorter than a frame, or a huge pitch.
  auto clip = std::make_shared<AudioClip>();
  clip->length = 1;
  auto* src = e.CreateGameObject("Sound")->AddComponent<AudioSource>();
  src->clip = clip;
  src->loop = true;
  // A 0.1 s step covers 1e29 clip lengths at this pitch. Taking off one length at a time would
  // never finish, since a float that large doesn't change when 1 is subtracted.
  src->pitch = 1e30f;
  src->Play();
  auto* fx = e.CreateGameObject("Sparks")->AddComponent<ParticleSystem>();
  // Again about 1e29 cycles in a 0.1 s step.
  fx->duration = 1e-30f;
  e.RunFor(0.3, 0.1);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_LT(src->time(), clip->length);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_LT(fx->time(), fx->duration);
}

TEST_F(MediaTest, ParticlesPlayWithChildrenAndEndUnlessLooping) {
  GameObject* root = e.CreateGameObject("Confetti");
  root->SetActive(false);
  auto* fx = root->AddComponent<ParticleSystem>();
  auto* child = e.CreateGameObject("Sparks", &root->transform())->AddComponent<ParticleSystem>();
  // Set before activation, so that neither effect starts until Play is called on the root.
  fx->playOnAwake = child->playOnAwake = false;
  fx->loop = child->loop = false;
  fx->duration = child->duration = 1;
  root->SetActive(true);
  EXPECT_TRUE(fx->isStopped());
  fx->Play();
  EXPECT_TRUE(child->isPlaying());
  e.RunFor(1.2, 0.1);
  EXPECT_TRUE(fx->isStopped());
  // Just the root loops now; the child still ends after its one second.
  fx->loop = true;
  fx->Play();
  e.RunFor(3, 0.1);
  EXPECT_TRUE(fx->isPlaying());
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_FALSE(child->isPlaying());
}
