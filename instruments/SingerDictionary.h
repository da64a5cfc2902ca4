#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// The singer front end's word table: lower-case word (UTF-8, apostrophes
// kept) to its singer phoneme symbols. Loaded from a voice bank's dictionary
// file by the singer front end; the lyric alignment only reads it.
using SingerDictionary = std::unordered_map<std::string, std::vector<std::string>>;
