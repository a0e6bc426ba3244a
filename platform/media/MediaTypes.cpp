#include "platform/engine/GameObject.h"
#include "platform/media/FieldHelpers.h"
#include "platform/media/Media.h"

namespace eng {

void RegisterMediaTypes(io::Registry& r) {
  using detail::Property;

  // ---- textures and sprites ----
  r.Enum<TextureFormat>("TextureFormat", {IO_ENUM_VALUES(TextureFormat, Alpha8, R8, RGB24, RGBA32)});
  r.Struct<Rect>("Rect") IO_FIELDS(Rect, x, y, width, height);
  r.AssetType<Texture2D>("Texture2D");
  r.AssetType<Sprite>("Sprite")
      IO_FIELDS(Sprite, texture, rect, pivot, pixelsPerUnit);
  auto decode = [](const std::string& bytes, io::LoadContext& ctx) -> std::shared_ptr<io::Asset> {
    std::string error;
    auto t = Texture2D::Decode(bytes, &error);
    if (!t) ctx.Error("not a valid image: " + error);
    return t;
  };
  r.AssetExtension(".png", decode);
  r.AssetExtension(".jpg", decode);

  // ---- audio ----
  r.AssetType<AudioClip>("AudioClip")
      IO_FIELDS(AudioClip, length, frequency, channels);
  r.Component<AudioSource>("AudioSource")
      IO_FIELDS(AudioSource, clip, volume, pitch, loop, playOnAwake, mute, ignoreListenerPause)
      IO_OPS(AudioSource, Play, Stop, Pause, UnPause);
  r.Component<AudioListener>("AudioListener");

  // ---- animation ----
  r.Enum<AnimatorControllerParameterType>("AnimatorControllerParameterType", {
      IO_ENUM_VALUES(AnimatorControllerParameterType, Float, Int, Bool, Trigger)});
  r.Enum<AnimatorConditionMode>("AnimatorConditionMode", {
      IO_ENUM_VALUES(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)});
  r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {IO_ENUM_VALUES(AnimatorUpdateMode, Normal, UnscaledTime)});
  r.Struct<AnimatorControllerParameter>("AnimatorControllerParameter")
      IO_FIELDS(AnimatorControllerParameter, name, type, defaultFloat, defaultInt, defaultBool);
  r.Struct<AnimationEvent>("AnimationEvent")
      IO_FIELDS(AnimationEvent, time, functionName, arg);
  r.Struct<AnimatorState>("AnimatorState")
      IO_FIELDS(AnimatorState, name, length, speed, loop, events);
  r.Struct<AnimatorCondition>("AnimatorCondition")
      IO_FIELDS(AnimatorCondition, mode, parameter, threshold);
  r.Struct<AnimatorTransition>("AnimatorTransition")
      IO_FIELDS(AnimatorTransition, from, to, conditions, hasExitTime, exitTime);
  r.AssetType<AnimatorController>("AnimatorController")
      IO_FIELDS(AnimatorController, parameters, states, transitions, defaultState);
  {
    auto b = r.Component<Animator>("Animator");
    b IO_FIELDS(Animator, speed, updateMode);
    Property<std::shared_ptr<AnimatorController>>(b, "runtimeAnimatorController",
        [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetRuntimeAnimatorController(std::move(c)); });
    b.OpFn("Play", io::ArgKind::String, [](Animator& a, const io::Arg& arg) { a.Play(std::get<std::string>(arg)); });
    b IO_OPS(Animator, SetTrigger, ResetTrigger);
  }

  // ---- materials, renderers, meshes, cameras ----
  r.AssetType<Material>("Material")
      IO_FIELDS(Material, color, mainTexture, shader);
  r.Struct<Bounds>("Bounds") IO_FIELDS(Bounds, center, size);
  {
    auto b = r.Component<Renderer>("Renderer");
    b IO_FIELDS(Renderer, sharedMaterials, localBounds);
    Property<std::shared_ptr<Material>>(b, "sharedMaterial",
        [](Renderer& x, std::shared_ptr<Material> m) { x.SetSharedMaterial(std::move(m)); });
  }
  r.Component<MeshRenderer>("MeshRenderer").Base<Renderer>();
  r.AssetType<Mesh>("Mesh")
      IO_FIELDS(Mesh, blendShapeNames, bounds, vertexCount);
  r.Component<SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<Renderer>()
      IO_FIELDS(SkinnedMeshRenderer, sharedMesh);
  r.Component<Camera>("Camera")
      IO_FIELDS(Camera, fieldOfView, aspect, nearClipPlane, farClipPlane, depth);

  // ---- effects, timelines, navigation ----
  r.Component<ParticleSystem>("ParticleSystem")
      IO_FIELDS(ParticleSystem, duration, loop, playOnAwake)
      IO_OPS(ParticleSystem, Play, Stop, Pause, Clear);

  r.Enum<DirectorWrapMode>("DirectorWrapMode", {IO_ENUM_VALUES(DirectorWrapMode, Hold, Loop, None)});
  r.Enum<DirectorUpdateMode>("DirectorUpdateMode", {
      IO_ENUM_VALUES(DirectorUpdateMode, GameTime, UnscaledGameTime, Manual)});
  r.Struct<TimelineSignal>("TimelineSignal") IO_FIELDS(TimelineSignal, name, time);
  r.AssetType<TimelineAsset>("TimelineAsset")
      IO_FIELDS(TimelineAsset, duration, signals);
  r.Struct<SignalReaction>("SignalReaction")
      IO_FIELDS(SignalReaction, signal, reaction);
  r.Component<PlayableDirector>("PlayableDirector")
      IO_FIELDS(PlayableDirector, playableAsset, signalReactions, extrapolationMode, timeUpdateMode,
                                  playOnAwake, initialTime)
      .OpFn("Play", io::ArgKind::None, [](PlayableDirector& d, const io::Arg&) { d.Play(); })
      IO_OPS(PlayableDirector, Stop, Pause, Resume);

  {
    auto b = r.Component<NavMeshAgent>("NavMeshAgent");
    b IO_FIELDS(NavMeshAgent, speed, stoppingDistance, isStopped, updateRotation)
        IO_OPS(NavMeshAgent, ResetPath);
    Property<Vec3>(b, "destination", [](NavMeshAgent& a, Vec3 v) { a.SetDestination(v); });
  }
}

}  // namespace eng
