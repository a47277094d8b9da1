// The web panel's access token: 128 random bits as 32 hex digits, made at
// the first start and kept in a file only its owner may read.
#pragma once

#include <string>

/** Reads the token from `path`, or makes a new one there when the file is
 *  missing or does not hold a token. A file others may read is made
 *  owner-only first. Returns true with *token set; false with *error saying
 *  why (the file cannot be written, no random source). */
bool webTokenLoad(const char* path, std::string* token, std::string* error);
