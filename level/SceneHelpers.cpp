/*
 * Runs the small scene components that answer engine callbacks by switching objects, scaling UI,
 * playing a timeline or invoking wired action lists. A callback acts at once or starts a routine
 * that waits in scaled seconds and then acts on the component's own references. A routine needs
 * its object active, so an action that falls due after deactivation goes through an engine frame
 * hook instead. The registration blocks at the end tie the types to their stored names and fields.
 */
#include "level/SceneHelpers.h"

#include <memory>

#include "level/LevelCommon.h"
#include "level/LevelHandeler.h"
#include "platform/engine/Engine.h"
#include "platform/io/Registry.h"
#include "platform/media/NavMesh.h"
#include "platform/media/Renderer.h"
#include "platform/media/Timeline.h"
#include "platform/tween/Tween.h"

namespace {
constexpr double kSwitchToDrivingSeconds = 1.0;
constexpr float kUiRevealSeconds = 1.0f;
// Fixed, whatever the length of the timeline that testScript plays.
constexpr double kPlayerHiddenSeconds = 2.5;
using level::IsPlayer;
}  // namespace

// ---- EnablerDisabler ----------------------------------------------------------------------------------------

void EnablerDisabler::Start() {
  // The player's UI is hidden by scale and its object stays active, while the other five targets
  // are switched through SetActive. The flags default to false, so a target whose flag was left
  // alone is turned off here.
  level::ScaleNow(PlayerUI, playerUIFlag ? 1.0f : 0.0f);
  level::SetActive(playerCam, playercamFlag);
  level::SetActive(Player, PlayerFlag);
  level::SetActive(car, carFlag);
  level::SetActive(carCam, carcamFlag);
  level::SetActive(carUI, carUIFlag);
}

eng::Routine EnablerDisabler::ActivateGC() {
  co_await eng::WaitSeconds(delay);
  level::ScaleNow(mobileUIBasic, show ? 1.0f : 0.0f);
}

// ---- Events -------------------------------------------------------------------------------------------------

void Events::OnEnable() {
  // The wired list runs before the wait begins, so its actions come a second ahead of the camera
  // switch.
  onEnable.Invoke();
  StartCoroutine(SwitchToDriving());
}

eng::Routine Events::SwitchToDriving() {
  co_await eng::WaitSeconds(kSwitchToDrivingSeconds);
  // The car's camera goes on before the player's goes off, so the step never passes through a
  // state with both off.
  level::SetActive(CarCamera, true);
  level::SetActive(CarUi, true);
  level::SetActive(PlayerCamera, false);
  level::SetActive(MoileUIBasic, false);
}

// ---- action lists on enabling, disabling and triggers ---------------------------------------------------------

void EventsTrigger::OnEnable() { Onenable.Invoke(); }
void EventsTrigger::OnDisable() { Ondisable.Invoke(); }
void EventsTrigger::OnTriggerEnter(eng::Collider&) { Ontrigger.Invoke(); }

// On the first activation both startEvent and enableEvent are queued with the same delay. Later
// activations queue enableEvent alone, because Start runs once.
void EnableDisableEventTriggerer::Start() { StartCoroutine(RunLater(startEvent)); }

void EnableDisableEventTriggerer::OnEnable() { StartCoroutine(RunLater(enableEvent)); }

void EnableDisableEventTriggerer::OnDisable() {
  // Still active means that only this component was disabled, and its object can carry the
  // routine. Otherwise the object or one of its parents went inactive, and the frame hook below
  // does the waiting.
  if (gameObject()->activeInHierarchy()) {
    StartCoroutine(RunLater(disableEvent));
    return;
  }
  // A deactivated object runs no routines of its own, so the engine's frame counts the wait, in the same
  // scaled seconds from the next frame on; a component destroyed meanwhile runs nothing.
  eng::Engine& engine = eng::Engine::Current();
  // The hook can outlive the component, so it holds a reference it can test instead of a bare
  // pointer.
  eng::Ref<EnableDisableEventTriggerer> self(this);
  // Each disabling gets its own countdown, shared with the hook because this call returns long
  // before the time is up. Enabling the component again does not cancel it.
  auto left = std::make_shared<float>(delayTime);
  // The id is known only once AddFrameHook has returned, after the lambda was built, so the lambda
  // shares this box and reads the id from it later.
  auto hook = std::make_shared<int>(0);
  int64_t scheduled = eng::Time::frameCount();
  *hook = engine.AddFrameHook(eng::FramePhase::AfterUpdate, [&engine, self, left, hook, scheduled] {
    // The frame that scheduled the hook does not count. With delayTime 1 and frames of 0.25 s,
    // disabling in frame 50 leaves 0.75 after frame 51 and 0 after frame 54, when the list runs. A
    // delay of 0 runs it in frame 51.
    if (eng::Time::frameCount() == scheduled) return;
    *left -= eng::Time::deltaTime();
    // Waiting goes on only while the component exists and time remains. When either ends, the hook
    // is taken off, so one disabling runs the list at most once.
    if (self && *left > 0) return;
    engine.RemoveFrameHook(*hook);
    if (self) self->disableEvent.Invoke();
  });
}

// The list is taken by reference and read after the wait, so it has to live as long as the
// routine. The callers here pass members of this same component.
eng::Routine EnableDisableEventTriggerer::RunLater(io::EventList& list) {
  co_await eng::WaitSeconds(delayTime);
  list.Invoke();
}

void onEnableDisable::OnEnable() { onEnableoBject.Invoke(); }
void onEnableDisable::OnDisable() { onDisableoBject.Invoke(); }

// These three pass on contact with any collider, without the IsPlayer test used by other triggers
// here. The stay list can run again and again during one contact, so its actions must stand
// repetition.
void triggerevents::OnTriggerEnter(eng::Collider&) { ontriggerenter.Invoke(); }
void triggerevents::OnTriggerStay(eng::Collider&) { ontriggerstay.Invoke(); }
void triggerevents::OnTriggerExit(eng::Collider&) { ontriggerexit.Invoke(); }

void enableEvents::OnEnable() {
  level::ScaleOver(MobileUI, 1, kUiRevealSeconds);
  level::ScaleOver(ScreenUI, 1, kUiRevealSeconds);
  eng::Debug::Log("enableEvents: controls shown again");
}

void timelieContectActivator::OnTriggerEnter(eng::Collider& other) {
  // Each entry by the player starts its own wait. Overlapping waits do no more than switch the
  // same object on again.
  if (IsPlayer(other)) StartCoroutine(ActivateLater());
}

eng::Routine timelieContectActivator::ActivateLater() {
  co_await eng::WaitSeconds(delay);
  level::SetActive(activateThis, true);
}

// ---- cameras --------------------------------------------------------------------------------------------------

void CameraOffForTimneline::Awake() {
  // The level's own player camera replaces the wired one when a LevelHandeler is registered by
  // now; otherwise the wired cam stays. A handler that registers after this Awake is not picked
  // up.
  if (LevelHandeler::InstanceLevelH) cam = LevelHandeler::InstanceLevelH->playerCam;
}

void CameraOffForTimneline::OnEnable() { level::SetActive(cam, true); }

void CameraOffForTimneline::OnDisable() {
  // cam may be unset here, for example with no handler and nothing wired.
  if (cam) cam->SetActive(false);
}

// The cameras follow this component: on while it is enabled, off while it is not.
void thirdtpcamera::OnEnable() { level::SetActive(tpcameras, true); }
void thirdtpcamera::OnDisable() { level::SetActive(tpcameras, false); }

// The reverse of thirdtpcamera: the camera is off while this component is enabled and comes back
// when it is disabled.
void tpcamraonoff::OnEnable() { level::SetActive(tpcamera, false); }
void tpcamraonoff::OnDisable() { level::SetActive(tpcamera, true); }

// ---- small switches -------------------------------------------------------------------------------------------

void openEnv::Awake() { level::SetActive(environment, true); }

void actionbutton::OnEnable() { level::SetActive(Actionbutton, false); }

void disableobjects::OnDisable() { level::SetActive(parcel, false); }

void CloseCarAssasoroes::OnTriggerEnter(eng::Collider& other) {
  if (IsPlayer(other)) level::SetActive(carAssasories, false);
}

void destroyp::Start() { StartCoroutine(DestroyLater()); }

eng::Routine destroyp::DestroyLater() {
  // Counted from Start. The routine runs on the very object it destroys, so nothing may follow the
  // Destroy call.
  co_await eng::WaitSeconds(time);
  eng::Destroy(gameObject());
}

void SCScaleTween::OnEnable() {
  if (!scalFlag) return;
  // The target depth is 0, so the object flattens along z as it scales. With sDelay 0.5 and stime
  // 2 it begins after half a second and arrives at 2.5 s.
  eng::Tween t = eng::DOScale(transform(), eng::Vec3{vScale.x, vScale.y, 0}, stime).SetDelay(sDelay);
  // A loop count of -1 never ends, and Yoyo runs each second pass backwards, so the object swings
  // between its starting scale and vScale. Without the flag it goes there once and stays.
  if (sloopFlag) t.SetEase(eng::Ease::InElastic).SetLoops(-1, eng::LoopType::Yoyo);
  else t.SetEase(eng::Ease::InBounce);
}

void temp::Update() {
  // The destination is set again every frame, so the agent follows a moving target and not the
  // spot where it stood at first.
  if (agent && paleyr) agent->SetDestination(paleyr->transform().position());
}

// ---- one-shot cut-scene trigger --------------------------------------------------------------------------------

void testScript::Start() { dir = GetComponent<eng::PlayableDirector>(); }

void testScript::OnTriggerEnter(eng::Collider& other) {
  if (!IsPlayer(other)) return;
  // Start has replaced any wired dir with the director on this object. If there is none, the
  // player is still hidden for the full time.
  if (dir) dir->Play();
  level::SetActive(player, false);
  // With its collider off the trigger cannot fire again, which makes the scene a one-shot.
  level::DisableOwnBoxCollider(*gameObject());
  // Only the mesh is hidden. Deactivating the whole object would stop ShowPlayerLater, and the
  // player would stay switched off.
  if (auto* mesh = GetComponent<eng::MeshRenderer>()) mesh->SetEnabled(false);
  StartCoroutine(ShowPlayerLater());
}

eng::Routine testScript::ShowPlayerLater() {
  co_await eng::WaitSeconds(kPlayerHiddenSeconds);
  level::SetActive(player, true);
}

// ---- registration ----------------------------------------------------------------------------------------------

IO_REGISTER(EnablerDisabler) {
  using E = EnablerDisabler;
  r.Component<E>("EnablerDisabler")
      IO_FIELDS(E, mobileUIBasic, show, delay, PlayerFlag, Player, playercamFlag, playerCam, playerUIFlag,
                   PlayerUI, carFlag, car, carcamFlag, carCam, carUIFlag, carUI);
}

IO_REGISTER(Events) {
  r.Component<Events>("Events")
      IO_FIELDS(Events, MoileUIBasic, PlayerCamera, CarUi, CarCamera, onEnable);
}

IO_REGISTER(EventsTrigger) {
  r.Component<EventsTrigger>("EventsTrigger")
      IO_FIELDS(EventsTrigger, Onenable, Ondisable, Ontrigger);
}

IO_REGISTER(EnableDisableEventTriggerer) {
  r.Component<EnableDisableEventTriggerer>("EnableDisableEventTriggerer")
      IO_FIELDS(EnableDisableEventTriggerer, delayTime, startEvent, enableEvent, disableEvent);
}

IO_REGISTER(onEnableDisable) {
  r.Component<onEnableDisable>("onEnableDisable")
      IO_FIELDS(onEnableDisable, onEnableoBject, onDisableoBject);
}

IO_REGISTER(triggerevents) {
  r.Component<triggerevents>("triggerevents")
      IO_FIELDS(triggerevents, ontriggerenter, ontriggerstay, ontriggerexit);
}

IO_REGISTER(enableEvents) {
  r.Component<enableEvents>("enableEvents")
      IO_FIELDS(enableEvents, onenable, ondisable, MobileUI, ScreenUI);
}

IO_REGISTER(timelieContectActivator) {
  r.Component<timelieContectActivator>("timelieContectActivator")
      IO_FIELDS(timelieContectActivator, activateThis, delay);
}

IO_REGISTER(CameraOffForTimneline) {
  r.Component<CameraOffForTimneline>("CameraOffForTimneline") IO_FIELDS(CameraOffForTimneline, cam);
}

IO_REGISTER(thirdtpcamera) { r.Component<thirdtpcamera>("thirdtpcamera") IO_FIELDS(thirdtpcamera, tpcameras); }
IO_REGISTER(tpcamraonoff) { r.Component<tpcamraonoff>("tpcamraonoff") IO_FIELDS(tpcamraonoff, tpcamera); }
IO_REGISTER(openEnv) { r.Component<openEnv>("openEnv") IO_FIELDS(openEnv, environment); }
IO_REGISTER(actionbutton) { r.Component<actionbutton>("actionbutton") IO_FIELDS(actionbutton, Actionbutton); }
IO_REGISTER(disableobjects) { r.Component<disableobjects>("disableobjects") IO_FIELDS(disableobjects, parcel); }

IO_REGISTER(CloseCarAssasoroes) {
  r.Component<CloseCarAssasoroes>("CloseCarAssasoroes") IO_FIELDS(CloseCarAssasoroes, carAssasories);
}

IO_REGISTER(destroyp) { r.Component<destroyp>("destroyp") IO_FIELDS(destroyp, time); }

IO_REGISTER(SCScaleTween) {
  using S = SCScaleTween;
  r.Component<S>("SCScaleTween")
      IO_FIELDS(S, scalFlag, sloopFlag, vScale, sDelay, stime, moveX, vMoveX, mXDelay, mXtime, moveY, vMoveY,
                   mYDelay, mYtime, rotateZ, vRotateZ, rDelay, rtime);
}

IO_REGISTER(temp) { r.Component<temp>("temp") IO_FIELDS(temp, agent, paleyr); }

IO_REGISTER(testScript) {
  r.Component<testScript>("testScript")
      IO_FIELDS(testScript, dir, player, thirdcamera);
}

IO_REGISTER(MeshCombinerScript) {
  r.Component<MeshCombinerScript>("MeshCombinerScript") IO_FIELDS(MeshCombinerScript, objectMaterial);
}

IO_REGISTER(cameradrive) { r.Component<cameradrive>("cameradrive") IO_FIELDS(cameradrive, CameraDrive); }
IO_REGISTER(onawake) { r.Component<onawake>("onawake"); }
IO_REGISTER(onenables) { r.Component<onenables>("onenables"); }

// The nested type is stored under a dotted name, "test2dArray.rowData", not its C++ spelling.
IO_REGISTER(test2dArray::rowData) {
  r.Struct<test2dArray::rowData>("test2dArray.rowData") IO_FIELDS(test2dArray::rowData, column);
}

IO_REGISTER(test2dArray) { r.Struct<test2dArray>("test2dArray") IO_FIELDS(test2dArray, row); }
