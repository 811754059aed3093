#pragma once
// The two audio back ends behind platform::AudioBackend.
#include <memory>

namespace platform {

class AudioBackend;

std::unique_ptr<AudioBackend> MakeSdlAudio();
std::unique_ptr<AudioBackend> MakeRecordingAudio();

}  // namespace platform
