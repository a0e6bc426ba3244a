#include "platform/engine/GameObject.h"
#include "platform/media/FieldHelpers.h"
#include "platform/media/Media.h"

namespace eng {

void RegisterMediaTypes(io::Registry& r) {
  using detail::Property;

  // ---- textures and sprites ----
  r.Enum<TextureFormat>("TextureFormat", {{"Alpha8", 0}, {"R8", 1}, {"RGB24", 2}, {"RGBA32", 3}});
  r.Struct<Rect>("Rect").Field("x", &Rect::x).Field("y", &Rect::y).Field("width", &Rect::width)
      .Field("height", &Rect::height);
  r.AssetType<Texture2D>("Texture2D");
  r.AssetType<Sprite>("Sprite")
      .Field("texture", &Sprite::texture)
      .Field("rect", &Sprite::rect)
      .Field("pivot", &Sprite::pivot)
      .Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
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
      .Field("length", &AudioClip::length)
      .Field("frequency", &AudioClip::frequency)
      .Field("channels", &AudioClip::channels);
  r.Component<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause);
  r.Component<AudioListener>("AudioListener");

  // ---- animation ----
  r.Enum<AnimatorControllerParameterType>("AnimatorControllerParameterType",
                                          {{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}});
  r.Enum<AnimatorConditionMode>("AnimatorConditionMode", {{"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3},
                                                          {"Equals", 4}, {"NotEqual", 5}});
  r.Enum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Normal", 0}, {"UnscaledTime", 1}});
  r.Struct<AnimatorControllerParameter>("AnimatorControllerParameter")
      .Field("name", &AnimatorControllerParameter::name)
      .Field("type", &AnimatorControllerParameter::type)
      .Field("defaultFloat", &AnimatorControllerParameter::defaultFloat)
      .Field("defaultInt", &AnimatorControllerParameter::defaultInt)
      .Field("defaultBool", &AnimatorControllerParameter::defaultBool);
  r.Struct<AnimationEvent>("AnimationEvent")
      .Field("time", &AnimationEvent::time)
      .Field("functionName", &AnimationEvent::functionName)
      .Field("arg", &AnimationEvent::arg);
  r.Struct<AnimatorState>("AnimatorState")
      .Field("name", &AnimatorState::name)
      .Field("length", &AnimatorState::length)
      .Field("speed", &AnimatorState::speed)
      .Field("loop", &AnimatorState::loop)
      .Field("events", &AnimatorState::events);
  r.Struct<AnimatorCondition>("AnimatorCondition")
      .Field("mode", &AnimatorCondition::mode)
      .Field("parameter", &AnimatorCondition::parameter)
      .Field("threshold", &AnimatorCondition::threshold);
  r.Struct<AnimatorTransition>("AnimatorTransition")
      .Field("from", &AnimatorTransition::from)
      .Field("to", &AnimatorTransition::to)
      .Field("conditions", &AnimatorTransition::conditions)
      .Field("hasExitTime", &AnimatorTransition::hasExitTime)
      .Field("exitTime", &AnimatorTransition::exitTime);
  r.AssetType<AnimatorController>("AnimatorController")
      .Field("parameters", &AnimatorController::parameters)
      .Field("states", &AnimatorController::states)
      .Field("transitions", &AnimatorController::transitions)
      .Field("defaultState", &AnimatorController::defaultState);
  {
    auto b = r.Component<Animator>("Animator");
    b.Field("speed", &Animator::speed).Field("updateMode", &Animator::updateMode);
    Property<std::shared_ptr<AnimatorController>>(b, "runtimeAnimatorController",
        [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetRuntimeAnimatorController(std::move(c)); });
    b.OpFn("Play", io::ArgKind::String, [](Animator& a, const io::Arg& arg) { a.Play(std::get<std::string>(arg)); });
    b.Op("SetTrigger", &Animator::SetTrigger).Op("ResetTrigger", &Animator::ResetTrigger);
  }

  // ---- materials, renderers, meshes, cameras ----
  r.AssetType<Material>("Material")
      .Field("color", &Material::color)
      .Field("mainTexture", &Material::mainTexture)
      .Field("shader", &Material::shader);
  r.Struct<Bounds>("Bounds").Field("center", &Bounds::center).Field("size", &Bounds::size);
  {
    auto b = r.Component<Renderer>("Renderer");
    b.Field("sharedMaterials", &Renderer::sharedMaterials).Field("localBounds", &Renderer::localBounds);
    Property<std::shared_ptr<Material>>(b, "sharedMaterial",
        [](Renderer& x, std::shared_ptr<Material> m) { x.SetSharedMaterial(std::move(m)); });
  }
  r.Component<MeshRenderer>("MeshRenderer").Base<Renderer>();
  r.AssetType<Mesh>("Mesh")
      .Field("blendShapeNames", &Mesh::blendShapeNames)
      .Field("bounds", &Mesh::bounds)
      .Field("vertexCount", &Mesh::vertexCount);
  r.Component<SkinnedMeshRenderer>("SkinnedMeshRenderer").Base<Renderer>()
      .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
  r.Component<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("aspect", &Camera::aspect)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth);

  // ---- effects, timelines, navigation ----
  r.Component<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Pause", &ParticleSystem::Pause)
      .Op("Clear", &ParticleSystem::Clear);

  r.Enum<DirectorWrapMode>("DirectorWrapMode", {{"Hold", 0}, {"Loop", 1}, {"None", 2}});
  r.Enum<DirectorUpdateMode>("DirectorUpdateMode", {{"GameTime", 0}, {"UnscaledGameTime", 1}, {"Manual", 2}});
  r.Struct<TimelineSignal>("TimelineSignal").Field("name", &TimelineSignal::name).Field("time", &TimelineSignal::time);
  r.AssetType<TimelineAsset>("TimelineAsset")
      .Field("duration", &TimelineAsset::duration)
      .Field("signals", &TimelineAsset::signals);
  r.Struct<SignalReaction>("SignalReaction")
      .Field("signal", &SignalReaction::signal)
      .Field("reaction", &SignalReaction::reaction);
  r.Component<PlayableDirector>("PlayableDirector")
      .Field("playableAsset", &PlayableDirector::playableAsset)
      .Field("signalReactions", &PlayableDirector::signalReactions)
      .Field("extrapolationMode", &PlayableDirector::extrapolationMode)
      .Field("timeUpdateMode", &PlayableDirector::timeUpdateMode)
      .Field("playOnAwake", &PlayableDirector::playOnAwake)
      .Field("initialTime", &PlayableDirector::initialTime)
      .OpFn("Play", io::ArgKind::None, [](PlayableDirector& d, const io::Arg&) { d.Play(); })
      .Op("Stop", &PlayableDirector::Stop)
      .Op("Pause", &PlayableDirector::Pause)
      .Op("Resume", &PlayableDirector::Resume);

  {
    auto b = r.Component<NavMeshAgent>("NavMeshAgent");
    b.Field("speed", &NavMeshAgent::speed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("isStopped", &NavMeshAgent::isStopped)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Op("ResetPath", &NavMeshAgent::ResetPath);
    Property<Vec3>(b, "destination", [](NavMeshAgent& a, Vec3 v) { a.SetDestination(v); });
  }
}

}  // namespace eng
