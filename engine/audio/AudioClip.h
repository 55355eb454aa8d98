#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"

namespace engine {

// Decoded sound: interleaved float samples in [-1, 1]. Loaded from ".wav" (PCM 8/16-bit,
// mono or stereo) or synthesized from a ".sfx.json" recipe when it loads.
class AudioClip {
 public:
  static constexpr ResourceKind kKind = ResourceKind::Sound;
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file, std::string_view resourcePath);

  // `name` is the clip's name; `file` labels error messages.
  static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name, std::string_view file,
                                            std::string* error);
  static std::shared_ptr<AudioClip> FromRecipe(std::string_view json, std::string name, std::string_view file,
                                               std::string* error);
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels, int frequency);

  // The last part of the resource path ("Sound/get1" -> "get1").
  const std::string& name() const { return m_name; }
  int channels() const { return m_channels; }
  int frequency() const { return m_frequency; }
  int frames() const { return m_frames; }
  float length() const { return static_cast<float>(m_frames) / static_cast<float>(m_frequency); }
  // A recipe loaded while nothing is heard is rendered here, on the first read.
  const std::vector<float>& samples() const;
  bool rendered() const { return m_recipe.empty(); }

  // Nothing will be heard (a headless run): recipes are only read and measured when they load
  // (same length, same errors for a broken file) and rendered if something reads their
  // samples; the mixer leaves them unrendered. Rendering is most of a headless start-up.
  static void SetUnheard(bool on);
  static bool unheard();
  float Peak() const;
  float Rms() const;

  // 16-bit PCM, for looking at what a recipe makes.
  bool WriteWav(const std::filesystem::path& file) const;

 private:
  std::string m_name;
  mutable std::vector<float> m_samples;
  mutable std::string m_recipe, m_recipeFile;  // a recipe not rendered yet
  int m_channels = 1;
  int m_frequency = 44100;
  int m_frames = 0;
};

}  // namespace engine
