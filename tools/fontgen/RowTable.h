#pragma once

// The row tables the engine's face classes include: one brace-enclosed row
// per glyph, in glyph order, written here and read back by the check.

#include "FaceLayout.h"

#include <string>
#include <vector>

namespace fontgen {

/// "<dir>/<CLASS>_Rows.inc".
std::string RowTablePath(const std::string& dir, const std::string& className);

bool WriteRowTable(const std::string& path, const SFaceLayout& layout, const std::vector<SRow>& rows);

/// Reads the rows back; false when the file cannot be read or a row is cut.
bool ReadRowTable(const std::string& path, std::vector<SRow>& rows);

/// One hexadecimal code point per line (the coverage script's files).
bool ReadCoverage(const std::string& path, std::vector<int>& codes);

/// Writes the coverage image as a white RGBA PNG whose alpha is the coverage.
bool WriteTilePng(const std::string& path, const std::vector<unsigned char>& alpha, int width, int height);

}  // namespace fontgen
