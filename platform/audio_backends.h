#pragma once
// The two audio back ends behind platform::AudioBackend.
#include <memory>

#include "platform/music_device.h"

namespace platform {

std::unique_ptr<AudioBackend> MakeSdlAudio();
std::unique_ptr<AudioBackend> MakeRecordingAudio();

}  // namespace platform
