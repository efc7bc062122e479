// The per-user key/value store that stands in for the registry: text and 32-bit values under backslashed key paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The store lives in one file, "$XDG_CONFIG_HOME/Velmarn/registry.txt" (XDG_CONFIG_HOME defaults to
// ~/.config). Key paths and value names are matched without regard to case, as the registry does.
// Every change rewrites the file atomically, holding an advisory lock on "registry.txt.lock" from its
// read to its rename, so two processes writing at once lose no value; reads take no lock. A damaged
// file is refused with a log line, moved aside to "registry.txt.damaged" (or ".damaged.N"; the five
// newest copies are kept) and the store starts empty, so every reader gets its defaults. A store that
// is not a regular file (a FIFO, a link to a device) is neither read nor written over.

// Path of the store's file.
std::string KeyValueStorePath();

// True when the key was created or holds a value.
bool StoreKeyExists(const char* keyPath);
// Creates the key (with no values); S_OK, or a file error.
int32_t CreateStoreKey(const char* keyPath);

// Each read gives false and leaves the output alone when the value is missing or of the other type.
bool ReadStoreText(const char* keyPath, const char* valueName, std::string& text);
bool ReadStoreWord(const char* keyPath, const char* valueName, uint32_t& value);
// Raw bytes, the registry's binary values (a stored record, for one).
bool ReadStoreBytes(const char* keyPath, const char* valueName, std::vector<uint8_t>& bytes);

// Each write creates the key when needed and replaces a value of the same name; S_OK or a file error.
int32_t WriteStoreText(const char* keyPath, const char* valueName, const std::string& text);
int32_t WriteStoreWord(const char* keyPath, const char* valueName, uint32_t value);
int32_t WriteStoreBytes(const char* keyPath, const char* valueName, const std::vector<uint8_t>& bytes);

// Reads a text value (empty when missing) and hands it to edit under the store's lock; when edit returns true
// the text it leaves is written before the lock is let go, so a count kept there by two programs loses no step.
// S_OK when written, S_FALSE when edit kept the value, or a file error (edit is not called then).
int32_t EditStoreText(const char* keyPath, const char* valueName, const std::function<bool(std::string& text)>& edit);

// S_OK when removed, S_FALSE when there was nothing to remove.
int32_t DeleteStoreValue(const char* keyPath, const char* valueName);
// Removes the key, its values and every key below it.
int32_t DeleteStoreKey(const char* keyPath);
