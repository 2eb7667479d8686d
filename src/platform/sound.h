// Plays a WAVE picture of sound (16-bit or 8-bit PCM) on the default sound
// device without waiting for it to end.
#pragma once

#include <QByteArray>

#include <string>

namespace sv::platform {

// Empty when the sound started; otherwise why it could not.
std::string playwave(const QByteArray &wave, const std::string &device = "default");

} // namespace sv::platform
