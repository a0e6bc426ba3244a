/*
 * Ties the media module's enums, structs, assets and components to RegisterMediaTypes in one list.
 * How a type is read is set by a separate IO_REGISTER block, such as the one for eng::AudioClip in
 * Audio.cpp.
 */
#include "platform/media/Media.h"

#include "platform/io/Registry.h"

IO_REGISTER_TYPES(eng::RegisterMediaTypes, eng::TextureFormat, eng::Rect, eng::Texture2D, eng::Sprite,
                  eng::AudioClip, eng::AudioSource, eng::AudioListener, eng::AnimatorControllerParameterType,
                  eng::AnimatorConditionMode, eng::AnimatorUpdateMode, eng::AnimatorControllerParameter,
                  eng::AnimationEvent, eng::AnimatorState, eng::AnimatorCondition, eng::AnimatorTransition,
                  eng::AnimatorController, eng::Animator, eng::Material, eng::Bounds, eng::Renderer,
                  eng::MeshRenderer, eng::Mesh, eng::SkinnedMeshRenderer, eng::Camera, eng::ParticleSystem,
                  eng::DirectorWrapMode, eng::DirectorUpdateMode, eng::TimelineSignal, eng::TimelineAsset,
                  eng::SignalReaction, eng::PlayableDirector, eng::NavMeshAgent)
