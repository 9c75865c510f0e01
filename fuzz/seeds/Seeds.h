#pragma once

// Shared by the seed generator's files: where seeds are written, and the
// database text that tours the statement forms.

#include "foundation/Types.h"

#include <string>
#include <vector>

namespace vost::fuzz {

/// Writes <corpus>/<target>/seed-<what>.
void SaveSeed(const char* target, const std::string& what, const std::vector<u8>& bytes);
/// Database text using every statement form.
const char* TextTourSeed();
/// The seeds of the preferences, cloud folder, device identifier, console
/// line, language file, database load, version and wide-text targets.
void MakeReaderSeeds();
/// The seeds of the scene file, material array, stored texture, font
/// definition and world message targets.
void MakeSceneSeeds();
/// The seeds of the session bus's message readers.
void MakeBusSeeds();

}  // namespace vost::fuzz
